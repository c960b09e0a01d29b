/*
 * Builds the widget tree of the point generation pop-up in code: a notice label above a centred
 * column that holds the density slider and three method buttons. The constructor does the work,
 * and MakeMethodButton gives the three buttons the same look. No signal is connected here, so the
 * public widget pointers are how other code reaches the slider and the buttons. Those widgets
 * belong to Qt's parent chain and are deleted with the dialog.
 */
#include "mesh_tools/AutoGenerationDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "property_pane/Sliders.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// The object name is set apart from the visible text, so a button can be looked up by name even if
// its caption changes.
QToolButton* MakeMethodButton(const char* szName, const char* szText, const char* szIcon, QWidget* pParent)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(szName);
    pButton->setText(szText);
    pButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The icon folder is found relative to the application's directory. Without g_pSysApp the
    // prefix is empty and the path starts at "/../app_data".
    const std::string strFolder =
        (g_pSysApp != nullptr ? g_pSysApp->GetApplicationDir() : std::string()) + "/../app_data/Asset Bars/";
    pButton->setIcon(QIcon(QString::fromStdString(strFolder + szIcon)));
    pButton->setIconSize(QSize(32, 32));
    return pButton;
}
} // namespace

CAutoGenerationDialog::CAutoGenerationDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("CAutoGenerationDialog");
    setWindowTitle("Generate Points");
    resize(318, 212);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setObjectName("verticalLayout_2");
    pOuter->setContentsMargins(4, 4, 4, 4);
    auto* pGroup = new QGroupBox(this);
    pGroup->setObjectName("groupBox");
    pOuter->addWidget(pGroup);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->setObjectName("verticalLayout_3");
    pGroupLayout->setContentsMargins(4, 4, 4, 4);
    m_pLabel = new QLabel("Generating points will replace any existing points.\nFor best results, first use "
                          "straighten tool.",
                          pGroup);
    m_pLabel->setObjectName("label_5");
    m_pLabel->setAlignment(Qt::AlignCenter);
    // With word wrap off, the line break in the text is the only one, so the label's width keeps
    // each sentence line whole.
    m_pLabel->setWordWrap(false);
    pGroupLayout->addWidget(m_pLabel);

    // The row is created without a parent; addLayout hands it to the group's layout further down.
    // Equal stretches before and after the column keep it centred.
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName("horizontalLayout_2");
    pRow->setContentsMargins(0, 8, 0, 0);
    pRow->addStretch(1);
    auto* pColumn = new QVBoxLayout;
    pColumn->setObjectName("verticalLayout");
    auto* pDensityRow = new QHBoxLayout;
    pDensityRow->setObjectName("horizontalLayout");
    auto* pDensityLabel = new QLabel("Point density", pGroup);
    pDensityLabel->setObjectName("label_4");
    m_pGenerateVertices = new CClickSlider(Qt::Horizontal, pGroup);
    m_pGenerateVertices->setObjectName("m_pGenerateVertices");
    // The range has to be set before the value: a slider starts with a maximum of 99 and would
    // clamp 2500 to it. The start value is a quarter of the range, and a page step moves by one
    // hundredth of it.
    m_pGenerateVertices->setRange(0, 10000);
    m_pGenerateVertices->setPageStep(100);
    m_pGenerateVertices->setValue(2500);
    pDensityRow->addWidget(pDensityLabel);
    pDensityRow->addWidget(m_pGenerateVertices);
    pColumn->addLayout(pDensityRow);
    m_pGenerateSlicesLR =
        MakeMethodButton("m_pGenerateSlicesLR", "Generate slices with center line", "SlicesCenter.png", pGroup);
    m_pGenerateSlices = MakeMethodButton("m_pGenerateSlices", "Generate slices", "Slices.png", pGroup);
    m_pGenerateAdaptive = MakeMethodButton("m_pGenerateAdaptive", "Generate adaptive points", "Adaptive.png", pGroup);
    pColumn->addWidget(m_pGenerateSlicesLR);
    pColumn->addWidget(m_pGenerateSlices);
    pColumn->addWidget(m_pGenerateAdaptive);
    pColumn->addStretch(1);
    pRow->addLayout(pColumn);
    pRow->addStretch(1);
    pGroupLayout->addLayout(pRow);
    // Opens at the smallest size its layouts allow.
    resize(0, 0);
}
