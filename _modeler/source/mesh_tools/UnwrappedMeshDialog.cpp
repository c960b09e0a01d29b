#include "mesh_tools/UnwrappedMeshDialog.h"

#include "geometry/UnwrapSettings.h"
#include "mesh_tools/RenderbufferLimit.h"
#include "oxacommon/OxaSysApp.h"
#include "widgets/DoubleSpinBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

CUnwrappedMeshDialog* g_pUnwrappedMeshDialog = nullptr;

namespace
{
QFormLayout* MakeUnwrapFormLayout(QWidget* pParent)
{
    auto* pLayout = new QFormLayout(pParent);
    pLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLayout->setSpacing(5);
    pLayout->setContentsMargins(5, 5, 5, 5);
    return pLayout;
}

bool UnwrapRefillAllowed()
{
    return g_pSysApp == nullptr || !g_pSysApp->IsStateFlagSet();
}
} // namespace

CUnwrappedMeshDialog::CUnwrappedMeshDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    // A new dialog is a new instance of the settings: the form's values.
    ResetUnwrapSettings();
    setObjectName("UnwrappedMeshDialog");
    resize(633, 315);
    setWindowTitle("Export Unwrapped Mesh");
    auto* pLayout = new QVBoxLayout(this);
    m_pMainLayout = new QHBoxLayout();
    pLayout->addLayout(m_pMainLayout, 1);

    m_pOptions = new QGroupBox("Options", this);
    m_pOptions->setObjectName("m_pOptions");
    QFormLayout* pOptions = MakeUnwrapFormLayout(m_pOptions);
    auto* pLayoutRow = new QHBoxLayout();
    m_pTypeAtlas = new QRadioButton("Atlas", m_pOptions);
    m_pTypeAtlas->setObjectName("m_pTypeAtlas");
    m_pTypeUDIM = new QRadioButton("UDIM", m_pOptions);
    m_pTypeUDIM->setObjectName("m_pTypeUDIM");
    pLayoutRow->addWidget(m_pTypeAtlas);
    pLayoutRow->addWidget(m_pTypeUDIM);
    pOptions->addRow("Layout", pLayoutRow);
    m_pSizeLabel = new QLabel("Size", m_pOptions);
    m_pSizeLabel->setObjectName("m_pSizeLabel");
    m_pSize = new CDoubleSpinBox(m_pOptions);
    m_pSize->setObjectName("m_pSize");
    m_pSize->setDecimals(0);
    m_pSize->setRange(SUnwrapSettings::c_nMinimumSize, SUnwrapSettings::c_nDefaultMaximumSize);
    m_pSize->setValue(512);
    pOptions->addRow(m_pSizeLabel, m_pSize);
    auto* pFavor = new QHBoxLayout();
    auto* pSurface = new QLabel("surface", m_pOptions);
    pSurface->setObjectName("m_pAtlasFavorSurface");
    pSurface->setMinimumWidth(40);
    m_pAtlasFavorSlider = new QSlider(Qt::Horizontal, m_pOptions);
    m_pAtlasFavorSlider->setObjectName("m_pAtlasFavorSlider");
    m_pAtlasFavorSlider->setRange(0, 100);
    m_pAtlasFavorSlider->setValue(25);
    m_pAtlasFavorSlider->setMinimumWidth(75);
    auto* pTexture = new QLabel("texture", m_pOptions);
    pTexture->setObjectName("m_pAtlasFavorTexture");
    pTexture->setMinimumWidth(40);
    pFavor->addWidget(pSurface);
    pFavor->addWidget(m_pAtlasFavorSlider);
    pFavor->addWidget(pTexture);
    pOptions->addRow("Area to favor", pFavor);
    auto* pControlBy = new QVBoxLayout();
    m_pControlGeometryType = new QRadioButton("Geometry type", m_pOptions);
    m_pControlGeometryType->setObjectName("m_pControlGeometryType");
    m_pControlMaterial = new QRadioButton("Material", m_pOptions);
    m_pControlMaterial->setObjectName("m_pControlMaterial");
    m_pControlGenerator = new QRadioButton("Generator", m_pOptions);
    m_pControlGenerator->setObjectName("m_pControlGenerator");
    for (QRadioButton* pButton : {m_pControlGeometryType, m_pControlMaterial, m_pControlGenerator})
        pControlBy->addWidget(pButton);
    pOptions->addRow("Control by", pControlBy);
    // The two sets of radio buttons are exclusive each on its own.
    auto* pLayoutGroup = new QButtonGroup(this);
    pLayoutGroup->addButton(m_pTypeAtlas);
    pLayoutGroup->addButton(m_pTypeUDIM);
    auto* pControlGroup = new QButtonGroup(this);
    for (QRadioButton* pButton : {m_pControlGeometryType, m_pControlMaterial, m_pControlGenerator})
        pControlGroup->addButton(pButton);
    m_pMainLayout->addWidget(m_pOptions, 1);

    m_pControls = new QGroupBox("Control", this);
    m_pControls->setObjectName("m_pControls");
    m_pMainLayout->addWidget(m_pControls, 3);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName("buttonBox");
    connect(buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    pLayout->addWidget(buttonBox);

    for (QRadioButton* pButton : {m_pControlGeometryType, m_pControlMaterial, m_pControlGenerator})
        connect(pButton, SIGNAL(clicked()), this, SLOT(RefillControls()));
    for (QRadioButton* pButton : {m_pTypeAtlas, m_pTypeUDIM})
        connect(pButton, SIGNAL(clicked()), this, SLOT(UpdateType()));
    connect(m_pSize, &CDoubleSpinBox::valueChanged, this, [this](double fValue) {
        if (!m_bShowing)
            GetUnwrapSettings().SetSize(fValue);
    });
    connect(m_pAtlasFavorSlider, &QSlider::valueChanged, this, [this](int nValue) {
        if (!m_bShowing)
            GetUnwrapSettings().m_nFavorSlider = nValue;
    });
    ShowSettings();
}

CUnwrappedMeshDialog::~CUnwrappedMeshDialog()
{
    if (g_pUnwrappedMeshDialog == this)
        g_pUnwrappedMeshDialog = nullptr;
}

void CUnwrappedMeshDialog::ShowSettings()
{
    const SUnwrapSettings& settings = GetUnwrapSettings();
    m_bShowing = true;
    m_pTypeAtlas->setChecked(settings.m_bAtlas);
    m_pTypeUDIM->setChecked(!settings.m_bAtlas);
    m_pSizeLabel->setText(settings.m_bAtlas ? "Size" : "Tile Size");
    m_pSize->setMaximum(settings.m_nMaximumSize);
    m_pSize->setValue(settings.m_nSize);
    m_pAtlasFavorSlider->setValue(settings.m_nFavorSlider);
    m_pControlGeometryType->setChecked(settings.m_eControlMode == SUnwrapSettings::eControlGeometryType);
    m_pControlMaterial->setChecked(settings.m_eControlMode == SUnwrapSettings::eControlMaterial);
    m_pControlGenerator->setChecked(settings.m_eControlMode == SUnwrapSettings::eControlGenerator);
    m_bShowing = false;
    RebuildRows();
}

void CUnwrappedMeshDialog::RebuildRows()
{
    // A fresh group in the same place: the rows of the old one go with it.
    auto* pControls = new QGroupBox("Control", this);
    pControls->setObjectName("m_pControls");
    delete m_pMainLayout->replaceWidget(m_pControls, pControls); // the old group's layout item is ours
    delete m_pControls;
    m_pControls = pControls;
    m_pMainLayout->setStretch(0, 1);
    m_pMainLayout->setStretch(1, 3);
    SUnwrapSettings& settings = GetUnwrapSettings();
    if (settings.m_vecRows.empty())
        return;
    QFormLayout* pForm = MakeUnwrapFormLayout(m_pControls);
    auto* pHeader = new QHBoxLayout();
    for (const char* szTitle : {"Action", "Scale"})
    {
        auto* pLabel = new QLabel(szTitle, m_pControls);
        pLabel->setAlignment(Qt::AlignCenter);
        pHeader->addWidget(pLabel);
    }
    pForm->addRow(pHeader);
    auto* pLine = new QFrame(m_pControls);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pForm->addRow(pLine);
    for (size_t i = 0; i < settings.m_vecRows.size(); ++i)
    {
        const SUnwrapSettings::SRow& row = settings.m_vecRows[i];
        auto* pRow = new QHBoxLayout();
        pRow->setContentsMargins(0, 0, 0, 0);
        pRow->setSpacing(5);
        auto* pAction = new QComboBox(m_pControls);
        pAction->addItems({"Stacked", "Unwrapped"});
        pAction->setCurrentIndex(row.m_bUnwrapped ? 1 : 0);
        auto* pScale = new QSlider(Qt::Horizontal, m_pControls);
        pScale->setRange(0, 1000);
        pScale->setValue(row.m_nScale);
        pRow->addWidget(pAction, 1);
        pRow->addWidget(pScale, 1);
        pForm->addRow(QString::fromStdString(row.m_strName), pRow);
        connect(pAction, qOverload<int>(&QComboBox::currentIndexChanged), this, [i](int nIndex) {
            if (i < GetUnwrapSettings().m_vecRows.size())
                GetUnwrapSettings().m_vecRows[i].m_bUnwrapped = nIndex == 1;
        });
        connect(pScale, &QSlider::valueChanged, this, [i](int nValue) {
            if (i < GetUnwrapSettings().m_vecRows.size())
                GetUnwrapSettings().m_vecRows[i].m_nScale = nValue;
        });
    }
}

void CUnwrappedMeshDialog::UpdateType()
{
    GetUnwrapSettings().SetLayout(m_pTypeAtlas->isChecked());
    ShowSettings();
}

void CUnwrappedMeshDialog::RefillControls()
{
    const int eMode = m_pControlMaterial->isChecked()
                          ? SUnwrapSettings::eControlMaterial
                          : (m_pControlGenerator->isChecked() ? SUnwrapSettings::eControlGenerator
                                                              : SUnwrapSettings::eControlGeometryType);
    GetUnwrapSettings().SetControlMode(eMode);
    ShowSettings();
}

void CUnwrappedMeshDialog::SetTreeModel(CTreeModel* pModel)
{
    GetUnwrapSettings().SetTreeModel(pModel, QueryRenderbufferLimit(), UnwrapRefillAllowed());
    ShowSettings();
}

void CUnwrappedMeshDialog::ResetForAtlas(double fSize, bool bFavorTexture)
{
    GetUnwrapSettings().ResetForAtlas(fSize, bFavorTexture, UnwrapRefillAllowed());
    ShowSettings();
}
