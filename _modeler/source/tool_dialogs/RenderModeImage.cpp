#include "tool_dialogs/RenderModeImage.h"

#include "property_pane/SmallInputWidgets.h"
#include "widgets/ColorButton.h"
#include "widgets/SvgIconEngine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

void SRenderModeImageForm::Setup(QWidget* pRow)
{
    pRow->setObjectName("RenderModeImage");
    pRow->resize(426, 147);
    auto* pOuter = new QVBoxLayout(pRow);
    pOuter->setContentsMargins(4, 4, 4, 4);
    m_pName = new QGroupBox(pRow);
    m_pName->setObjectName("m_pName");
    pOuter->addWidget(m_pName);
    m_pGrid = new QGridLayout(m_pName);
    m_pGrid->setContentsMargins(4, 0, 0, 4);
    m_pGrid->setColumnStretch(1, 1);

    m_pDelete = new QToolButton(m_pName);
    m_pDelete->setObjectName("m_pDelete");
    m_pDelete->setIcon(QIcon(new CSVGIconEngine("x", QColor("#f2f2f2"))));
    m_pGrid->addWidget(m_pDelete, 0, 3);

    m_pGrid->addWidget(new QLabel("Suffix", m_pName), 1, 0);
    m_pSuffix = new QLineEdit(m_pName);
    m_pSuffix->setObjectName("m_pSuffix");
    m_pGrid->addWidget(m_pSuffix, 1, 1);

    m_pGrid->addWidget(new QLabel("RGB", m_pName), 2, 0);
    m_pRGB = new CNoWheelComboBox(m_pName);
    m_pRGB->setObjectName("m_pRGB");
    m_pRGB->setFocusPolicy(Qt::StrongFocus);
    m_pRGB->setMaxVisibleItems(100);
    m_pGrid->addWidget(m_pRGB, 2, 1);
    m_pBackgroundRGB = new CColorButton(Qt::black, m_pName);
    m_pBackgroundRGB->setObjectName("m_pBackgroundRGB");
    m_pBackgroundRGB->setAcceptDrops(true);
    m_pGrid->addWidget(m_pBackgroundRGB, 2, 2);

    m_pGrid->addWidget(new QLabel("Alpha", m_pName), 3, 0);
    m_pAlpha = new CNoWheelComboBox(m_pName);
    m_pAlpha->setObjectName("m_pAlpha");
    m_pGrid->addWidget(m_pAlpha, 3, 1);
    m_pBackgroundAlpha = new CColorButton(Qt::black, m_pName);
    m_pBackgroundAlpha->setObjectName("m_pBackgroundAlpha");
    m_pGrid->addWidget(m_pBackgroundAlpha, 3, 2);
}

CRenderModeImage::CRenderModeImage(QWidget* pParent) : QWidget(pParent), m_pForm(new SRenderModeImageForm)
{
    m_pForm->Setup(this);
}

CRenderModeImage::~CRenderModeImage()
{
    delete m_pForm;
}

void CRenderModeImage::SetPosition(int nPosition)
{
    m_nPosition = nPosition;
    m_pForm->m_pName->setTitle(QString::number(nPosition + 1));
}
