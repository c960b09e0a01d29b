#include "property_pane/PropertyBar.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBarFilters.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/SplineEditorDialog.h"
#include "property_pane/StiColor.h"
#include "property_pane/StiNumber.h"
#include "property_pane/StiSpline.h"
#include "property_pane/StiProperty.h"
#include "property_pane/StiSimpleRows.h"
#include "property_pane/VarianceSettingsDialog.h"
#include "render/Light.h"
#include "shell/LaunchDialog.h"
#include "shell/mainwindow.h"
#include "widgets/FlowLayout.h"
#include "widgets/InterfaceTexts.h"
#include "widgets/SvgIconEngine.h"
#include "wind/Fan.h"
#include "wind/WindWizard.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

const char* const SPropertyBarHelpAddresses::c_szVideoTutorials = "https://www.grovanith.com/learn/videos";
const char* const SPropertyBarHelpAddresses::c_szShop = "https://www.grovanith.com/store";
const char* const SPropertyBarHelpAddresses::c_szForum = "https://forum.grovanith.com";

namespace
{
QPushButton* MakePropertyBarShortcut(QWidget* pParent, const QString& strText, const QString& strIcon)
{
    auto* pButton = new QPushButton(strText, pParent);
    pButton->setObjectName(QStringLiteral("SimpleModeButton"));
    pButton->setIcon(MakeSvgIcon(strIcon));
    return pButton;
}

QToolButton* MakePropertyBarModeButton(QWidget* pParent, const QString& strText, const QString& strName, const QString& strIcon,
                            const QColor& tint, const QString& strTip)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setText(strText);
    pButton->setObjectName(strName);
    pButton->setIcon(MakeSvgIcon(strIcon, tint));
    pButton->setToolTip(strTip);
    pButton->setCheckable(true);
    return pButton;
}

// The model of the active tree window; null without one.
CTreeModel* PropertyBarActiveModel()
{
    return g_pSysApp->GetActiveDisplaySystem() != nullptr ? g_pSysApp->GetActiveTreeModel(true) : nullptr;
}

void SelectOnlyForPropertyBar(OxaPropertyContainer* pObject)
{
    g_pSysApp->SelectAll(false);
    if (pObject != nullptr)
        pObject->SetSelected(true);
}

// The material slot (an index among the node type's multi-material records) of the record whose property this
// is, for a generator or a node under edit; -1 when the property is no multi-material row of either.
int MaterialSlotOfProperty(OxaPropertyContainer* pObject, const OxaProperty* pProperty, CTreeModel*& pModel)
{
    // The property of each record: a generator's derived property, or the node's edit property.
    auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
    auto* pNode = pGenerator == nullptr ? dynamic_cast<CNode*>(pObject) : nullptr;
    const CNode* pType = pGenerator != nullptr ? pGenerator->m_pTemplateNode : pNode;
    const CGenerator* pOwner = pGenerator != nullptr ? pGenerator : pNode != nullptr ? pNode->GetGenerator() : nullptr;
    if (pType == nullptr || pOwner == nullptr || pOwner->GetTreeModel() == nullptr)
        return -1;
    pModel = pOwner->GetTreeModel();
    const std::vector<SPropertyRecord>& vecRecords = pType->GetPropertyRecords();
    int nSlot = 0;
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        if (!vecRecords[i].IsMultiMaterial())
            continue;
        const OxaProperty* pRecordProperty = nullptr;
        if (pNode != nullptr)
            pRecordProperty = pNode->GetRecordEditProperty(static_cast<int>(i));
        else if (i < pGenerator->GetDerivedProperties().size())
            pRecordProperty = pGenerator->GetDerivedProperties()[i];
        if (pRecordProperty == pProperty)
            return nSlot;
        ++nSlot;
    }
    return -1;
}

// A force-strength curve names its force by its label; a Geometry force with several behaviours shows the
// chosen behaviour after it.
std::string ForceBehaviorSuffix(OxaProperty* pProperty, const std::string& strLabel)
{
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return {};
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    OxaPropertyContainer* pOwner = CStiProperty::GetLiveOwner(pProperty);
    if (!pCurve->HasOption(CSplineProperty::eOptionEnabled) || pOwner == nullptr)
        return {};
    CGenerator* pGenerator = dynamic_cast<CGenerator*>(pOwner);
    if (pGenerator == nullptr)
        if (auto* pNode = dynamic_cast<CNode*>(pOwner))
            pGenerator = pNode->GetGenerator();
    CForceObject* pForce = pGenerator != nullptr ? pGenerator->FindForceByName(strLabel) : nullptr;
    if (pForce == nullptr)
        return {};
    std::vector<SForceBehavior> vecBehaviors;
    pForce->GetBehaviors(vecBehaviors);
    if (vecBehaviors.size() < 2)
        return {};
    for (const SForceBehavior& behavior : vecBehaviors)
        if (behavior.m_nHiddenId == pCurve->m_nForceBehaviorID)
            return " [" + behavior.m_strName + "]";
    return {};
}

bool IsShownInPropertyBar(OxaPropertyContainer* pObject, OxaProperty* pProperty)
{
    auto* pBaseObject = dynamic_cast<CGrovanithBaseObject*>(pObject);
    return pBaseObject == nullptr || pBaseObject->IsPropertyVisible(pProperty);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction

CPropertyBar::CPropertyBar(QWidget* pParent) : QWidget(pParent)
{
    setObjectName(QStringLiteral("Properties"));
    setMinimumSize(375, 500);
    resize(400, 500);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(4, 4, 4, 4);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(4, 0, 4, 4);

    BuildRibbon();
    m_pTabGroup = new QButtonGroup(this);
    m_pTabGroup->setExclusive(true);
    BuildFilterBar();

    m_pToolbox = new CScrollableToolbox(this);
    m_pToolbox->setFrameStyle(QFrame::NoFrame);
    m_pToolbox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_pToolbox->setObjectName(QStringLiteral("Toolbox"));
    m_pToolbox->hide();

    BuildNoSelectionPane();

    m_pFreehandPane = new CFreehandWidget(this);
    m_pFreehandPane->setObjectName(QStringLiteral("Freehand"));
    m_pFreehandPane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pFreehandPane->setContentsMargins(0, 0, 0, 0);
    m_pFreehandPane->hide();

    pLayout->addWidget(m_pRibbon, 0);
    pLayout->addWidget(m_pFilterBar, 0);
    pLayout->addWidget(m_pNoSelectionPane, 0);
    pLayout->addWidget(m_pToolbox, 1);
    pLayout->addWidget(m_pFreehandPane, 1);

    QSettings settings;
    m_mapFavorites = ReadPropertyFavorites(settings);
}

CPropertyBar::~CPropertyBar() = default;

void CPropertyBar::BuildRibbon()
{
    m_pRibbon = new QWidget(this);
    m_pRibbon->setObjectName(QStringLiteral("Ribbon"));
    m_pRibbon->setContentsMargins(4, 4, 4, 4);
    m_pRibbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* pRibbonLayout = new QHBoxLayout(m_pRibbon);
    pRibbonLayout->setContentsMargins(0, 0, 0, 0);
    pRibbonLayout->setSpacing(4);

    m_pName = new QLabel(QStringLiteral("Nothing selected"), m_pRibbon);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    m_pName->setEnabled(false);
    m_pRenameButton = new QPushButton(m_pRibbon);
    m_pRenameButton->setIcon(MakeSvgIcon(QStringLiteral("pencil")));
    m_pRenameButton->setToolTip(QStringLiteral("Edit name..."));
    m_pRenameButton->setEnabled(false);
    m_pRenameButton->hide();
    connect(m_pRenameButton, SIGNAL(clicked()), this, SLOT(SlotNameChanged()));
    pRibbonLayout->addWidget(m_pName);
    pRibbonLayout->addWidget(m_pRenameButton);
    pRibbonLayout->addStretch(1);

    auto* pModes = new QHBoxLayout();
    pModes->setContentsMargins(0, 0, 0, 0);
    pModes->setSpacing(0);
    m_pGeneratorButton = MakePropertyBarModeButton(
        m_pRibbon, QStringLiteral("Generator"), QStringLiteral("LeftRibbon"), QStringLiteral("generator"),
        Qt::transparent,
        QStringLiteral("All property edits apply to the selected generator(s).  This mode affects all of the "
                       "individuals nodes\ncreated by the generator(s) and allows parent curve editing.\n\nHot key: "
                       "Tab"));
    m_pNodeButton = MakePropertyBarModeButton(
        m_pRibbon, QStringLiteral("Node"), QStringLiteral("MiddleRibbon"), QStringLiteral("nodes"), QColor("#cc9966"),
        QStringLiteral("All property edits apply to the selected node(s).  Property edits in this mode are offsets to "
                       "the\nthe value computed by the generator and should be used for fine tuning only.\n\nHot key: "
                       "Tab"));
    m_pFreehandButton = MakePropertyBarModeButton(
        m_pRibbon, QStringLiteral("Freehand"), QStringLiteral("RightRibbon"), QStringLiteral("freehand"),
        QColor("#72bbff"),
        QStringLiteral("Use the freehand tools to shape and edit individual nodes manually.\n\nHot key: Tab"));
    for (QToolButton* pButton : {m_pGeneratorButton, m_pNodeButton, m_pFreehandButton})
    {
        pModes->addWidget(pButton);
        connect(pButton, SIGNAL(clicked()), this, SLOT(SlotEditModeChanged()));
    }
    pRibbonLayout->addLayout(pModes);
}

void CPropertyBar::BuildFilterBar()
{
    m_pFilterBar = new QWidget(this);
    m_pFilterBar->setObjectName(QStringLiteral("m_pFilterBar"));
    m_pFilterBar->setContentsMargins(0, 4, 0, 0);
    auto* pBarLayout = new QVBoxLayout(m_pFilterBar);
    pBarLayout->setContentsMargins(0, 0, 0, 0);
    pBarLayout->setSpacing(0);
    m_pTabLayout = new CFlowLayout(nullptr, 5, 2, 2);
    pBarLayout->addLayout(m_pTabLayout);

    auto* pSearchLayout = new QHBoxLayout();
    pSearchLayout->setContentsMargins(2, 2, 2, 10);
    pSearchLayout->setSpacing(0);
    m_pFilterString = new QLineEdit(m_pFilterBar);
    m_pFilterString->setObjectName(QStringLiteral("m_pFilterString"));
    m_pFilterString->setPlaceholderText(QStringLiteral("Search properties..."));
    m_pFilterString->addAction(MakeSvgIcon(QStringLiteral("magnifying-glass")), QLineEdit::LeadingPosition);
    m_pClearAction = m_pFilterString->addAction(MakeSvgIcon(QStringLiteral("backspace")), QLineEdit::TrailingPosition);
    m_pClearAction->setVisible(false);
    connect(m_pClearAction, SIGNAL(triggered()), this, SLOT(ClearFilter()));
    connect(m_pFilterString, SIGNAL(textEdited(QString)), this, SLOT(SlotFilterChanged(QString)));
    pSearchLayout->addWidget(m_pFilterString);
    pBarLayout->addLayout(pSearchLayout);
    m_pFilterBar->hide();
}

void CPropertyBar::BuildNoSelectionPane()
{
    m_pNoSelectionPane = new QWidget(this);
    m_pNoSelectionPane->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pNoSelectionPane->setContentsMargins(0, 8, 0, 0);
    m_pNoSelectionPane->setObjectName(QStringLiteral("m_pNoSelectionContainer"));
    auto* pLayout = new QVBoxLayout(m_pNoSelectionPane);
    pLayout->setContentsMargins(0, 0, 0, 0);

    struct SButton
    {
            const char* m_szText;
            const char* m_szIcon;
            const char* m_szSlot;
            int m_nRow;
            int m_nColumn;
            int m_nColumnSpan;
    };
    auto addBox = [&](const QString& strTitle, std::initializer_list<SButton> buttons) {
        auto* pBox = new QGroupBox(strTitle, m_pNoSelectionPane);
        auto* pGrid = new QGridLayout(pBox);
        for (const SButton& b : buttons)
        {
            QPushButton* pButton = MakePropertyBarShortcut(pBox, QString::fromLatin1(b.m_szText), QString::fromLatin1(b.m_szIcon));
            pGrid->addWidget(pButton, b.m_nRow, b.m_nColumn, 1, b.m_nColumnSpan);
            connect(pButton, SIGNAL(clicked()), this, b.m_szSlot);
        }
        pLayout->addWidget(pBox);
        return pBox;
    };
    m_pEditBox = addBox(QStringLiteral("Edit"),
                        {{"Wind", "wind", SLOT(SlotEditWindProperties()), 0, 0, 1},
                         {"Lighting", "sun", SLOT(SlotEditLightProperties()), 0, 1, 1},
                         {"Global properties", "tree", SLOT(SlotEditModelProperties()), 1, 0, 1},
                         {"Window properties", "app-window", SLOT(SlotEditWindowProperties()), 1, 1, 1}});
    m_pActionsBox = addBox(QStringLiteral("Actions"),
                           {{"Wind wizard...", "wind-wizard", SLOT(SlotWindWizard()), 0, 0, 1},
                            {"Compute AO", "circle-half-tilt", SLOT(SlotAO()), 0, 1, 1},
                            {"Randomize", "dice-five", SLOT(SlotRandomize()), 1, 0, 1},
                            {"Export...", "export", SLOT(SlotExport()), 1, 1, 1}});
    addBox(QStringLiteral("File"), {{"New...", "file-plus", SLOT(SlotNew()), 0, 0, 1},
                                    {"Open...", "folder-open", SLOT(SlotOpen()), 0, 1, 1},
                                    {"Browse samples...", "file-search", SLOT(SlotBrowseSamples()), 2, 0, -1}});
    addBox(QStringLiteral("Help"), {{"Documentation...", "book-open-text", SLOT(SlotDocumentation()), 0, 0, 1},
                                    {"Video tutorials...", "youtube-logo", SLOT(SlotSimpleVideoTutorials()), 0, 1, 1},
                                    {"Forum...", "chat", SLOT(SlotForum()), 2, 0, 1},
                                    {"Shop for models...", "shopping-cart", SLOT(SlotShop()), 2, 1, 1}});
    pLayout->addStretch(1);
    m_pEditBox->setEnabled(false);
    m_pActionsBox->setEnabled(false);
}

void CPropertyBar::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    const Qt::ToolButtonStyle eStyle = g_pSysApp->GetDevicePixelRatio(false) * 400.0f <= static_cast<float>(width())
                                           ? Qt::ToolButtonTextBesideIcon
                                           : Qt::ToolButtonIconOnly;
    for (QToolButton* pButton : {m_pGeneratorButton, m_pNodeButton, m_pFreehandButton})
        pButton->setToolButtonStyle(eStyle);
}

// ---------------------------------------------------------------------------------------------------------------
// Selection, modes and rows

void CPropertyBar::SlotEditModeChanged()
{
    QObject* pSender = sender();
    for (QToolButton* pButton : {m_pGeneratorButton, m_pNodeButton, m_pFreehandButton})
        pButton->setChecked(pButton == pSender);
    const int nMode = m_pNodeButton->isChecked() ? 1 : m_pFreehandButton->isChecked() ? 2 : 0;
    // The tree window switches and then has the shell refresh this pane.
    g_pSysApp->SetEditMode(nMode, 0.0f);
}

void CPropertyBar::RefreshHeader(const std::vector<OxaPropertyContainer*>& vecSelection)
{
    m_vecSelection = vecSelection;
    m_strClassName.clear();
    if (!m_vecSelection.empty())
    {
        m_strClassName = m_vecSelection.front()->GetClassName();
        for (OxaPropertyContainer* pObject : m_vecSelection)
            if (pObject->GetClassName() != m_strClassName)
            {
                m_strClassName.clear();
                break;
            }
    }
    RebuildTabs();

    const int nMode = g_pSysApp->GetEditMode();
    m_pGeneratorButton->setChecked(nMode == 0);
    m_pNodeButton->setChecked(nMode == 1);
    m_pFreehandButton->setChecked(nMode == 2);

    Rebuild();

    m_pName->setText(QStringLiteral("Nothing selected"));
    m_pName->setEnabled(false);
    m_pRenameButton->hide();
    m_pRenameButton->setEnabled(false);
    if (m_vecSelection.empty())
        m_pToolbox->Clear();
    else
    {
        OxaPropertyContainer* pFirst = m_vecSelection.front();
        const std::string strName = pFirst->GetName();
        if (!strName.empty())
        {
            if (auto* pNode = dynamic_cast<CNode*>(pFirst))
            {
                // Nodes go by their generator's name; they are renamed through it.
                const CGenerator* pGenerator = pNode->GetGenerator();
                const std::string strGenerator = pGenerator != nullptr ? pGenerator->GetName() : strName;
                m_pName->setText(QString::fromStdString(strGenerator + (m_vecSelection.size() > 1 ? " nodes" : " node")));
            }
            else
            {
                m_pName->setText(QString::fromStdString(strName));
                if (strName != "Fan" && strName != "Tree" && strName != "Light")
                {
                    m_pRenameButton->show();
                    m_pRenameButton->setEnabled(true);
                }
            }
        }
        m_pName->setEnabled(true);
    }
    m_strHeader = m_pName->text();
    setWindowTitle(m_vecSelection.size() >= 2
                       ? QStringLiteral("Properties (%1 selected)").arg(static_cast<qulonglong>(m_vecSelection.size()))
                       : QStringLiteral("Properties"));
}

void CPropertyBar::ShowFreehandTool()
{
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    CNodeManipulator* pManipulator = pDisplay != nullptr ? pDisplay->GetNodeManipulator() : nullptr;
    if (pManipulator == nullptr)
        return;
    m_pFreehandPane->m_bUpdating = true;
    for (int i = 0; i < eFreehandButtonCount; ++i)
        m_pFreehandPane->GetModeButton(i)->setChecked(false);
    const SFreehandPage page = FreehandPageForTool(g_pSysApp->GetFreehandTool(), pManipulator->m_ePaintMode);
    if (QToolButton* pButton = m_pFreehandPane->GetModeButton(page.m_nButton))
    {
        pButton->setChecked(true);
        m_pFreehandPane->m_pStack->setCurrentIndex(page.m_nPage);
    }
    m_pFreehandPane->m_bUpdating = false;
    m_pFreehandPane->UpdateGUI();
}

void CPropertyBar::ForgetRowPopups()
{
    if (CSplineEditorDialog* pCurveEditor = GetSharedSplineEditorDialog())
        pCurveEditor->Forget();
    if (CVarianceSettingsDialog* pVariance = CVarianceSettingsDialog::GetShared())
        pVariance->Forget();
}

void CPropertyBar::Rebuild()
{
    ForgetRowPopups();
    m_pToolbox->m_bNodeEditMode = g_pSysApp->GetEditMode() != 0;
    m_pToolbox->Clear();

    const int nMode = g_pSysApp->GetEditMode();
    if (m_vecSelection.empty() && nMode != 2)
    {
        m_pToolbox->hide();
        m_pFreehandPane->hide();
        const bool bWindow = g_pSysApp->GetActiveDisplaySystem() != nullptr;
        m_pEditBox->setEnabled(bWindow);
        m_pActionsBox->setEnabled(bWindow);
        m_pNoSelectionPane->show();
    }
    else if (nMode == 2)
    {
        m_pToolbox->Clear();
        m_pToolbox->hide();
        m_pNoSelectionPane->hide();
        m_pFreehandPane->show();
        ShowFreehandTool();
    }
    else
    {
        m_pFreehandPane->hide();
        m_pNoSelectionPane->hide();
        m_pToolbox->show();
        m_pFilterBar->show();
    }

    // What the rows show must include edits still waiting in their containers.
    for (OxaPropertyContainer* pObject : m_vecSelection)
        if (pObject->IsDirty() && !pObject->IsApplyingChanges())
            pObject->RunChangePass();

    // Same-named visible properties: the first object makes the entries, the others join existing ones.
    std::map<std::string, std::vector<OxaProperty*>> mapByName;
    for (size_t i = 0; i < m_vecSelection.size(); ++i)
    {
        OxaPropertyContainer* pObject = m_vecSelection[i];
        for (int k = 0; k < pObject->GetPropertyCount(); ++k)
        {
            OxaProperty* pProperty = pObject->GetProperty(k);
            if (pProperty == nullptr || !IsShownInPropertyBar(pObject, pProperty))
                continue;
            const std::string strName = pProperty->GetDisplayName();
            if (i == 0)
                mapByName[strName].push_back(pProperty);
            else if (auto it = mapByName.find(strName); it != mapByName.end())
                it->second.push_back(pProperty);
        }
    }

    m_mapRows.clear();
    const CPropertyFilter filter(m_strFilter);
    if (!m_vecSelection.empty())
    {
        OxaPropertyContainer* pFirst = m_vecSelection.front();
        bool bSlotShown = false;
        for (int k = 0; k < pFirst->GetPropertyCount(); ++k)
        {
            OxaProperty* pProperty = pFirst->GetProperty(k);
            if (pProperty == nullptr)
                continue;
            const std::string strName = pProperty->GetDisplayName();
            if (strName.find("Reserved:") != std::string::npos || !filter.Passes(strName))
                continue;
            auto it = mapByName.find(strName);
            if (it == mapByName.end() || it->second.size() != m_vecSelection.size())
                continue;
            if (auto* pRow = qobject_cast<CStiProperty*>(GetOrCreateRow(strName, it->second.front())))
                pRow->m_vecProperties = it->second;
            // Assets dropped on the view go to the material slot the pane shows: its first material row. A
            // pane showing none keeps the slot of the last one, so that a drop after a tab change still lands.
            if (!bSlotShown && pProperty->IsMultiProperty())
            {
                CTreeModel* pModel = nullptr;
                if (const int nSlot = MaterialSlotOfProperty(pFirst, pProperty, pModel); nSlot >= 0)
                {
                    pModel->m_nCurrentMaterialSlot = nSlot;
                    bSlotShown = true;
                }
            }
        }
    }

    if (!m_pToolbox->m_strHighlightedProperty.empty())
    {
        for (CScrollableToolboxItem* pItem : m_pToolbox->GetItems())
            if (CScrollableToolboxItem* pRow = pItem->FindByPropertyName(m_pToolbox->m_strHighlightedProperty))
            {
                m_pToolbox->m_pHighlightedItem = pRow;
                break;
            }
        m_pToolbox->m_strHighlightedProperty.clear();
    }
}

CScrollableToolboxItem* CPropertyBar::AcquireRow(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return m_pToolbox->AcquireItem<CStiProperty>();
    if (pProperty->IsSplineProperty())
        return m_pToolbox->AcquireItem<CStiSpline>();
    if (pProperty->IsMultiProperty())
        return m_pToolbox->AcquireItem<CStiMultiGroup>();
    switch (pProperty->GetType())
    {
        case OxaProperty::eTypeBoolean:
        {
            OxaPropertyContainer* pOwner = CStiProperty::GetLiveOwner(pProperty);
            if (pOwner != nullptr && pOwner->IsActionProperty(pProperty))
                return m_pToolbox->AcquireItem<CStiButton>();
            return m_pToolbox->AcquireItem<CStiCheckbox>();
        }
        case OxaProperty::eTypeInteger:
        case OxaProperty::eTypeReal:
            return m_pToolbox->AcquireItem<CStiNumber>();
        case OxaProperty::eTypeString:
        case OxaProperty::eTypeFilename:
        case OxaProperty::eTypeFolder:
            return m_pToolbox->AcquireItem<CStiString>();
        case OxaProperty::eTypeColor:
            return m_pToolbox->AcquireItem<CStiColor>();
        case OxaProperty::eTypeUvPatch:
            return m_pToolbox->AcquireItem<CStiUvPatchButton>();
        default:
            return m_pToolbox->AcquireItem<CStiProperty>();
    }
}

CScrollableToolboxItem* CPropertyBar::GetOrCreateRow(const std::string& strPath, OxaProperty* pProperty)
{
    if (auto it = m_mapRows.find(strPath); it != m_mapRows.end())
        return it->second;
    CScrollableToolboxItem* pParent = nullptr;
    std::string strLabel = strPath;
    if (const size_t nColon = strPath.rfind(':'); nColon != std::string::npos)
    {
        pParent = GetOrCreateRow(strPath.substr(0, nColon), nullptr);
        strLabel = strPath.substr(nColon + 1);
    }
    CScrollableToolboxItem* pItem = AcquireRow(pProperty);
    strLabel += ForceBehaviorSuffix(pProperty, strLabel);
    pItem->m_strLabel = QString::fromStdString(strLabel);
    m_mapRows[strPath] = pItem;
    if (pParent != nullptr)
    {
        pItem->m_pParent = pParent;
        pItem->SetToolbox(pParent->m_pToolbox);
        pParent->m_lstSubItems.append(pItem);
    }
    else
        m_pToolbox->AddItem(pItem);
    return pItem;
}

// ---------------------------------------------------------------------------------------------------------------
// Shortcut pane

void CPropertyBar::SlotNameChanged()
{
    g_pSysApp->RenameDialog();
}

void CPropertyBar::SlotEditWindProperties()
{
    if (CTreeModel* pModel = PropertyBarActiveModel())
        SelectOnlyForPropertyBar(pModel->m_pFan);
}

void CPropertyBar::SlotEditLightProperties()
{
    if (CTreeModel* pModel = PropertyBarActiveModel())
        SelectOnlyForPropertyBar(pModel->m_pLight);
}

void CPropertyBar::SlotEditModelProperties()
{
    CTreeModel* pModel = PropertyBarActiveModel();
    if (pModel == nullptr)
        return;
    CGenerator* pRoot = nullptr;
    for (CGenerator* pGenerator : pModel->m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsRootGenerator())
        {
            pRoot = pGenerator;
            break;
        }
    SelectOnlyForPropertyBar(pRoot);
}

void CPropertyBar::SlotEditWindowProperties()
{
    g_pSysApp->ShowWindowProperties();
}

void CPropertyBar::SlotWindWizard()
{
    CTreeModel* pModel = PropertyBarActiveModel();
    if (pModel != nullptr && pModel->m_pFan != nullptr)
        RunWindWizard(*pModel->m_pFan);
}

void CPropertyBar::SlotAO()
{
    g_pSysApp->ComputeAmbientOcclusion();
}

void CPropertyBar::SlotRandomize()
{
    if (CTreeModel* pModel = PropertyBarActiveModel())
        pModel->RandomizeGenerators(false);
}

void CPropertyBar::SlotExport()
{
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->SlotExport();
}

void CPropertyBar::SlotNew()
{
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->fileNew();
}

void CPropertyBar::SlotOpen()
{
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->fileOpen();
}

void CPropertyBar::SlotBrowseSamples()
{
    QWidget* pParent = dynamic_cast<MainWindow*>(g_pSysApp);
    CLaunchDialog dialog(pParent != nullptr ? pParent : window());
    const bool bVfx = QSettings().value("NewType").toString() == QStringLiteral("VFX");
    dialog.m_pVfxButton->setChecked(bVfx);
    dialog.m_pGamesButton->setChecked(!bVfx);
    dialog.m_pNewButton->setChecked(false);
    dialog.m_pRecentButton->setChecked(false);
    dialog.m_pSamplesButton->setChecked(true);
    dialog.ChangeTab();
    dialog.exec();
    QSettings().setValue("ShowNewOnStart", dialog.m_pShowOnStartCheck->isChecked());
}

void CPropertyBar::SlotDocumentation()
{
    g_pSysApp->OpenManualPage(std::string());
}

void CPropertyBar::SlotSimpleVideoTutorials()
{
    g_pSysApp->OpenHelpTopic(SPropertyBarHelpAddresses::c_szVideoTutorials);
}

void CPropertyBar::SlotShop()
{
    g_pSysApp->OpenHelpTopic(SPropertyBarHelpAddresses::c_szShop);
}

void CPropertyBar::SlotForum()
{
    g_pSysApp->OpenHelpTopic(SPropertyBarHelpAddresses::c_szForum);
}
