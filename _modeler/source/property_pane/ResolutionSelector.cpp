#include "property_pane/ResolutionSelector.h"

#include "forces/Axis.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/Sliders.h"
#include "render/Light.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
QString Tr(const char* szText)
{
    return QCoreApplication::translate("CResolutionSelector", szText);
}

QPushButton* MakeResolutionButton(QGroupBox* pRibbon, QHBoxLayout* pLayout, const char* szName, const char* szText)
{
    auto* pButton = new QPushButton(pRibbon);
    pButton->setObjectName(QString::fromLatin1(szName));
    pButton->setCheckable(true);
    pButton->setAutoExclusive(true);
    pButton->setText(Tr(szText));
    pLayout->addWidget(pButton);
    return pButton;
}
} // namespace

CResolutionSelector::CResolutionSelector(QWidget* pParent, CTreeWindow* pWindow)
    : CClickAwayDialog(pParent), m_pForm(new SResolutionSelectorForm), m_pWindow(pWindow)
{
    SResolutionSelectorForm& f = *m_pForm;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CResolutionSelector"));
    resize(410, 193);

    f.verticalLayout_2 = new QVBoxLayout(this);
    f.verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    f.verticalLayout_2->setSpacing(4);
    f.verticalLayout_2->setContentsMargins(4, 4, 4, 4);

    f.Ribbon = new QGroupBox(this);
    f.Ribbon->setObjectName(QStringLiteral("Ribbon"));
    f.horizontalLayout_2 = new QHBoxLayout(f.Ribbon);
    f.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.horizontalLayout_2->setSpacing(0);
    f.horizontalLayout_2->setContentsMargins(4, 4, 4, 4);
    f.m_pHigh = MakeResolutionButton(f.Ribbon, f.horizontalLayout_2, "m_pHigh", "High");
    f.m_pHigh->setChecked(true);
    f.m_pMedium = MakeResolutionButton(f.Ribbon, f.horizontalLayout_2, "m_pMedium", "Medium");
    f.m_pLow = MakeResolutionButton(f.Ribbon, f.horizontalLayout_2, "m_pLow", "Low");
    f.m_pDraft = MakeResolutionButton(f.Ribbon, f.horizontalLayout_2, "m_pDraft", "Draft");
    f.verticalLayout_2->addWidget(f.Ribbon);

    f.LodGroup = new QGroupBox(this);
    f.LodGroup->setObjectName(QStringLiteral("LodGroup"));
    f.LodGroup->setCheckable(true);
    f.verticalLayout = new QVBoxLayout(f.LodGroup);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.verticalLayout->setSpacing(16);
    f.verticalLayout->setContentsMargins(4, 8, 4, 4);
    f.horizontalLayout_4 = new QHBoxLayout();
    f.horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    f.horizontalLayout_4->setSpacing(4);
    f.label = new QLabel(f.LodGroup);
    f.label->setObjectName(QStringLiteral("label"));
    f.horizontalLayout_4->addWidget(f.label);
    f.m_pLod = new CLodSlider(f.LodGroup);
    f.m_pLod->setObjectName(QStringLiteral("m_pLod"));
    f.m_pLod->SetLevelCount(3);
    f.m_pLod->setMaximum(10000);
    f.m_pLod->setOrientation(Qt::Horizontal);
    f.horizontalLayout_4->addWidget(f.m_pLod);
    f.label_2 = new QLabel(f.LodGroup);
    f.label_2->setObjectName(QStringLiteral("label_2"));
    f.horizontalLayout_4->addWidget(f.label_2);
    f.verticalLayout->addLayout(f.horizontalLayout_4);
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.horizontalLayout->setSpacing(4);
    f.m_pLodStyle = new QComboBox(f.LodGroup);
    f.m_pLodStyle->setObjectName(QStringLiteral("m_pLodStyle"));
    f.m_pLodStyle->addItems({QString(), QString(), QString()});
    f.horizontalLayout->addWidget(f.m_pLodStyle);
    f.horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.m_pEditLOD = new QPushButton(f.LodGroup);
    f.m_pEditLOD->setObjectName(QStringLiteral("m_pEditLOD"));
    f.horizontalLayout->addWidget(f.m_pEditLOD);
    f.verticalLayout->addLayout(f.horizontalLayout);
    f.verticalLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    f.verticalLayout_2->addWidget(f.LodGroup);

    setWindowTitle(Tr("Resolution / LOD"));
    f.Ribbon->setTitle(Tr("Resolution"));
    f.LodGroup->setTitle(Tr("Dynamic LOD"));
    f.label->setText(Tr("High"));
    f.label_2->setText(Tr("Low"));
    f.m_pLodStyle->setItemText(0, Tr("Manual"));
    f.m_pLodStyle->setItemText(1, Tr("Screen area close"));
    f.m_pLodStyle->setItemText(2, Tr("Screen area far"));
    f.m_pEditLOD->setText(Tr("Edit LOD Properties..."));
    QMetaObject::connectSlotsByName(this);

    // The style sheet draws the four buttons as one segmented ribbon by these names.
    f.m_pHigh->setObjectName(QStringLiteral("LeftRibbon"));
    f.m_pMedium->setObjectName(QStringLiteral("MiddleRibbon"));
    f.m_pLow->setObjectName(QStringLiteral("MiddleRibbon"));
    f.m_pDraft->setObjectName(QStringLiteral("RightRibbon"));
    style()->unpolish(this);
    style()->polish(this);
    ensurePolished();

    connect(f.m_pHigh, SIGNAL(clicked()), this, SLOT(High()));
    connect(f.m_pMedium, SIGNAL(clicked()), this, SLOT(Medium()));
    connect(f.m_pLow, SIGNAL(clicked()), this, SLOT(Low()));
    connect(f.m_pDraft, SIGNAL(clicked()), this, SLOT(Draft()));
    connect(f.m_pEditLOD, SIGNAL(clicked()), this, SLOT(EditLod()));
    connect(f.LodGroup, SIGNAL(clicked()), this, SLOT(LodEnabled()));
    connect(f.m_pLod, SIGNAL(valueChanged(int)), this, SLOT(LodSlider(int)));
    connect(f.m_pLodStyle, SIGNAL(currentIndexChanged(int)), this, SLOT(LodStyle(int)));
    f.m_pLod->installEventFilter(this);

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(100);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, SIGNAL(timeout()), this, SLOT(CheckLodTimer()));
}

CResolutionSelector::~CResolutionSelector()
{
    delete m_pForm;
}

namespace
{
// The level style of a combo index: 1 screen area close, 2 screen area far, else manual.
int LodStyleOfIndex(int nIndex)
{
    return nIndex == 1 || nIndex == 2 ? nIndex : 0;
}
} // namespace

CTreeModel& CResolutionSelector::Model() const
{
    return m_pWindow->GetTreeModel();
}

void CResolutionSelector::SetResolutionLevel(float fLevel)
{
    Model().SetResolution(fLevel);
    m_pWindow->UpdateResolutionIcon();
    g_pSysApp->RequestRedrawAll();
}

void CResolutionSelector::High()
{
    SetResolutionLevel(0.0f);
}

void CResolutionSelector::Medium()
{
    SetResolutionLevel(0.333f);
}

void CResolutionSelector::Low()
{
    SetResolutionLevel(0.667f);
}

void CResolutionSelector::Draft()
{
    SetResolutionLevel(1.0f);
}

void CResolutionSelector::LodEnabled()
{
    if (CStartNode* pRoot = Model().m_pRootNode)
        pRoot->ToggleLodEnabled();
    g_pSysApp->RequestRedrawAll();
}

void CResolutionSelector::LodSlider(int nValue)
{
    const CLodSlider* pLod = m_pForm->m_pLod;
    const int nRange = pLod->maximum() - pLod->minimum();
    if (nRange > 0)
        Model().m_fManualLod = static_cast<float>(nValue - pLod->minimum()) / static_cast<float>(nRange);
    g_pSysApp->RequestRedrawAll();
}

void CResolutionSelector::LodStyle(int nIndex)
{
    Model().m_eLodPreviewMode = LodStyleOfIndex(nIndex);
    g_pSysApp->RequestRedrawAll();
    m_pTimer->start();
}

int CResolutionSelector::CurrentLevelSliderValue() const
{
    const CLodSlider* pLod = m_pForm->m_pLod;
    return static_cast<int>(static_cast<float>(pLod->maximum() - pLod->minimum()) * Model().m_fLodPosition) +
           pLod->minimum();
}

void CResolutionSelector::CheckLodTimer()
{
    if (!isVisible())
        return;
    m_pForm->m_pLod->setValue(CurrentLevelSliderValue());
    if (m_pForm->m_pLodStyle->currentIndex() != 0)
        m_pTimer->start();
}

void CResolutionSelector::EditLod()
{
    CTreeModel& model = Model();
    if (model.m_pLight != nullptr)
        model.m_pLight->SetSelected(false);
    if (model.m_pFan != nullptr)
        model.m_pFan->SetSelected(false);
    if (model.m_pAxis != nullptr)
        model.m_pAxis->SetSelected(false);
    model.SelectAll(false);
    m_pWindow->m_DisplaySystem.ClearSelection();
    if (model.m_pRootNode != nullptr && model.m_pRootNode->GetGenerator() != nullptr)
        model.m_pRootNode->GetGenerator()->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
    g_pSysApp->SetStatusText("Dynamic LOD:");
}

void CResolutionSelector::showEvent(QShowEvent* pEvent)
{
    const CTreeModel& model = Model();
    SResolutionSelectorForm& f = *m_pForm;
    f.LodGroup->setChecked(model.m_bLodEnabled);
    f.m_pLod->SetLevelCount(model.m_nLodCount >= 2 ? model.m_nLodCount : 1);
    f.m_pLod->update();
    f.m_pLod->setValue(CurrentLevelSliderValue());
    // Auto-exclusive buttons cannot all be unchecked while exclusive: a level between the four checks none.
    QPushButton* const apButtons[] = {f.m_pHigh, f.m_pMedium, f.m_pLow, f.m_pDraft};
    const float afLevels[] = {0.0f, 0.333f, 0.667f, 1.0f};
    for (QPushButton* pButton : apButtons)
    {
        pButton->setAutoExclusive(false);
        pButton->setChecked(false);
    }
    for (int i = 0; i < 4; ++i)
        if (model.m_fResolution == afLevels[i])
            apButtons[i]->setChecked(true);
    for (QPushButton* pButton : apButtons)
        pButton->setAutoExclusive(true);
    f.m_pLodStyle->setCurrentIndex(LodStyleOfIndex(model.m_eLodPreviewMode));
    m_pTimer->start();
    CClickAwayDialog::showEvent(pEvent);
}

bool CResolutionSelector::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pForm->m_pLod && m_pForm->m_pLodStyle->currentIndex() != 0)
    {
        const QEvent::Type eType = pEvent->type();
        if (eType == QEvent::MouseButtonPress || eType == QEvent::MouseMove || eType == QEvent::MouseButtonDblClick)
            return true;
    }
    return CClickAwayDialog::eventFilter(pWatched, pEvent);
}
