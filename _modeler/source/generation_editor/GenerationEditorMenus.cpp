// The generation editor's pop-up menus: the selection menu, the background menu, the layout entries both share
// and the template entries of the "Add" menus. Each menu is built fresh when it opens, so that it shows the
// selection, the clipboard, the forces and the template folder of that moment; one runner opens them all.
#include "generation_editor/GenerationEditor.h"

#include "generation_editor/DefaultGeneratorPlaces.h"

#include "document/TreeDocument.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "oxacommon/PropertySnapshot.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeWindow.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QRegularExpression>
#include <map>
#include <pugixml.hpp>

namespace
{
constexpr const char* c_szBatchedLeafKey = "BatchedLeaf";
constexpr const char* c_szLeafMeshKey = "Leaf Mesh";

CGenerationEditor::MenuRunner& MenuRunnerSlot()
{
    static CGenerationEditor::MenuRunner runner;
    return runner;
}

// What the selection menu offers depends on these, gathered over the selected generators before it is built.
struct SSelectionFacts
{
        bool m_bAnySelected = false;
        bool m_bOneSelected = false;
        bool m_bAnyCanHaveChildren = false;
        bool m_bAllBatchedLeaves = true;
        bool m_bAllLeafMeshes = true;
        bool m_bAnyHandDrawn = false;
        bool m_bAnySupportsHandDrawing = false;
        bool m_bLegacySpineOrSubDiv = false;
        bool m_bLegacyLeaf = false;
        bool m_bClipboardFilled = false;
        bool m_bPasteIntoAllowed = false;
};

// The object clipboard holds a document with a root element.
bool ClipboardFilled()
{
    if (!g_xmlGeneratorClipboard.IsUsable())
        return false;
    for (pugi::xml_node child : g_xmlGeneratorClipboard.GetCurrentElement().root().children())
        if (child.type() == pugi::node_element)
            return true;
    return false;
}

SSelectionFacts GatherSelectionFacts(CTreeModel* pModel, CTreeWindow* pWindow)
{
    SSelectionFacts sFacts;
    if (pModel == nullptr || pWindow == nullptr)
        return sFacts;
    std::vector<CGenerator*> vecSelected;
    pModel->GetSelectedGenerators(vecSelected);
    sFacts.m_bAnySelected = !vecSelected.empty();
    sFacts.m_bOneSelected = vecSelected.size() == 1;
    for (CGenerator* pGenerator : vecSelected)
    {
        CNode* pType = pGenerator->m_pTemplateNode;
        const std::string strKey = pType != nullptr ? pType->GetSkinTypedClassName(pGenerator) : std::string();
        sFacts.m_bAnyCanHaveChildren |= pType != nullptr && pType->CanHaveChildren();
        sFacts.m_bAllBatchedLeaves &= strKey == c_szBatchedLeafKey;
        sFacts.m_bAllLeafMeshes &= strKey == c_szLeafMeshKey;
        sFacts.m_bAnyHandDrawn |= pGenerator->m_bHandDrawn;
        sFacts.m_bAnySupportsHandDrawing |= pType != nullptr && pType->SupportsHandDrawing();
    }
    HasLegacyGenerators(pModel, sFacts.m_bLegacySpineOrSubDiv, sFacts.m_bLegacyLeaf);
    sFacts.m_bClipboardFilled = ClipboardFilled();
    sFacts.m_bPasteIntoAllowed = pWindow->IsSingleGeneratorCopy() && sFacts.m_bAnySelected;
    return sFacts;
}

QAction* AddEntry(QMenu& menu, const QString& strText, QObject* pReceiver, const char* szSlot, bool bEnabled = true)
{
    QAction* pAction = menu.addAction(strText, pReceiver, szSlot);
    pAction->setEnabled(bEnabled);
    return pAction;
}

QAction* AddTickable(QMenu& menu, const QString& strText, QObject* pReceiver, const char* szSlot, bool bTicked)
{
    QAction* pAction = menu.addAction(strText, pReceiver, szSlot);
    pAction->setCheckable(true);
    pAction->setChecked(bTicked);
    return pAction;
}

QIcon ApplicationIcon(const char* szRelative)
{
    return QIcon(QString::fromStdString(g_pSysApp->GetApplicationDir() + szRelative));
}

// The forces whose geometry the generators give, with their places in the model's force list.
std::vector<std::pair<int, CForceObject*>> GeometryForces(CTreeModel* pModel)
{
    std::vector<std::pair<int, CForceObject*>> vecForces;
    if (pModel == nullptr)
        return vecForces;
    for (size_t i = 0; i < pModel->m_vecForces.size(); ++i)
    {
        CForceObject* pForce = pModel->m_vecForces[i];
        if (pForce != nullptr && pForce->GetKind() == CForceObject::eForceGeometry &&
            pForce->m_nSource == CForceObject::eMeshSourceGenerators)
            vecForces.emplace_back(static_cast<int>(i), pForce);
    }
    return vecForces;
}

void FillGeometryForceActions(QMenu& menu, QObject* pReceiver, CTreeModel* pModel, bool bIcons)
{
    const std::vector<std::pair<int, CForceObject*>> vecForces = GeometryForces(pModel);
    if (vecForces.empty())
    {
        menu.setEnabled(false);
        return;
    }
    const std::pair<const char*, const char*> aGroups[] = {{"Add selected to", SLOT(SlotAddToForce())},
                                                           {"Remove selected from", SLOT(SlotRemoveFromForce())},
                                                           {"Replace with selected in", SLOT(SlotReplaceInForce())}};
    for (const auto& [szTitle, szSlot] : aGroups)
    {
        QMenu* pGroup = menu.addMenu(QString::fromLatin1(szTitle));
        for (const auto& [nIndex, pForce] : vecForces)
        {
            QAction* pAction = pGroup->addAction(QString::fromStdString(pForce->GetName()), pReceiver, szSlot);
            pAction->setData(nIndex);
            if (bIcons)
                CTreeWindow::SetForceActionIcon(
                    pAction, pForce->GetKind(),
                    pForce->m_pColor != nullptr ? static_cast<uint32_t>(pForce->m_pColor->GetInt()) : 0u);
        }
    }
}
} // namespace

QAction* CGenerationEditor::RunMenu(QMenu& menu)
{
    if (g_pSysApp->IsBatchMode())
        return nullptr;
    if (MenuRunnerSlot())
        return MenuRunnerSlot()(menu);
    return menu.exec(QCursor::pos());
}

void CGenerationEditor::SetMenuRunner(MenuRunner runner)
{
    MenuRunnerSlot() = std::move(runner);
}

void CGenerationEditor::FillTemplateMenu(QMenu* pMenu, const std::string& strFolder)
{
    if (pMenu == nullptr)
        return;
    const std::string& strListed = strFolder.empty() ? m_strTemplateFolder : strFolder;
    const QDir folder(QString::fromStdString(strListed));
    if (!strListed.empty() && folder.exists())
    {
        // In the file system's order: a folder's own order is how its author arranged the templates.
        const QFileInfoList listEntries = folder.entryInfoList(
            QDir::Dirs | QDir::Files | QDir::Readable | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : listEntries)
        {
            const QString strName = entry.fileName();
            if (strName == QStringLiteral(".") || strName == QStringLiteral(".."))
                continue;
            const QString strPath = folder.absolutePath() + "/" + strName;
            const QString strExtension = strName.section('.', -1).toUpper();
            if (entry.isDir())
            {
                QMenu* pSubMenu = pMenu->addMenu(QString(strName).remove(QRegularExpression(QStringLiteral("_*"))));
                FillTemplateMenu(pSubMenu, strPath.toStdString());
            }
            else if (strName.contains('.') && strExtension == QStringLiteral("GVT"))
            {
                QString strText = QString(strName).remove(QRegularExpression(QStringLiteral("^_*")));
                strText.replace('_', ' ').remove(QStringLiteral(".gvt"));
                QAction* pAction = pMenu->addAction(strText, this, SLOT(SlotAddTemplate()));
                pAction->setData(strPath);
            }
            else if (strName.contains('.') && strExtension == QStringLiteral("SEP"))
                pMenu->addSeparator();
        }
    }
    if (strListed != m_strTemplateFolder)
        return;

    pMenu->addSeparator();
    QMenu* pDefaults = pMenu->addMenu(QStringLiteral("Default generator"));
    if (m_pModel != nullptr)
    {
        // By display name in byte order; of two templates with one name the later one counts.
        std::map<std::string, int> mapTemplates;
        const int nCount = static_cast<int>(m_pModel->m_vecNodeTemplates.size());
        for (int i = 0; i < nCount; ++i)
            if (const CNode* pTemplate = m_pModel->GetNodeTemplate(i))
                mapTemplates[pTemplate->GetDisplayName()] = i;
        // Disabled rather than hidden: a type that cannot grow below the generator it would be linked under
        // would give an empty box there.
        bool bUsable = true;
        const CGenerator* pParent = DefaultGeneratorParent(*m_pModel, bUsable);
        const CNode* pParentType = pParent != nullptr ? pParent->m_pTemplateNode : nullptr;
        for (const auto& [strName, nIndex] : mapTemplates)
        {
            QAction* pAction = pDefaults->addAction(QString::fromStdString(strName), this, SLOT(SlotAddDefault()));
            pAction->setData(nIndex);
            const CNode* pTemplate = m_pModel->GetNodeTemplate(nIndex);
            pAction->setEnabled(bUsable && pTemplate != nullptr && IsOfferedUnder(*pTemplate, pParentType));
        }
    }
    pMenu->addAction(QStringLiteral("From file..."), this, SLOT(SlotAddTemplateFromFile()));
}

std::unique_ptr<QMenu> CGenerationEditor::BuildSelectionMenu(bool bToolbar)
{
    auto pMenu = std::make_unique<QMenu>();
    QMenu& menu = *pMenu;
    CTreeWindow* pWindow = GetActiveTreeWindow();
    const SSelectionFacts sFacts = GatherSelectionFacts(m_pModel, pWindow);

    if (sFacts.m_bAnyCanHaveChildren)
        FillTemplateMenu(menu.addMenu(tr("Add geometry to selected")), std::string());
    AddEntry(menu, tr("Save selected as template..."), this, SLOT(SlotSaveAsTemplate()), sFacts.m_bAnySelected);
    menu.addSeparator();
    if (sFacts.m_bLegacySpineOrSubDiv || sFacts.m_bLegacyLeaf)
    {
        AddEntry(menu, tr("Upgrade legacy generator(s)..."), this, SLOT(SlotUpgradeLegacyGenerators()));
        menu.addSeparator();
    }
    AddEntry(menu, tr("Make geometry force from selected"), this, SLOT(SlotAddGeneratorMeshForce()));
    FillGeometryForceActions(*menu.addMenu(tr("Geometry force actions")), this, m_pModel, pWindow != nullptr);
    menu.addSeparator();
    menu.addSeparator();

    QMenu* pHand = menu.addMenu(tr("Hand drawing"));
    const bool bHandDrawnEdits = sFacts.m_bAnyHandDrawn && sFacts.m_bAnySupportsHandDrawing;
    AddEntry(*pHand, tr("Clear"), this, SLOT(SlotClearHandDrawn()), bHandDrawnEdits);
    pHand->addSeparator();
    AddEntry(*pHand, tr("Draw into selected\tT"), this, SLOT(SlotTarget()), bHandDrawnEdits)
        ->setIcon(ApplicationIcon("/../app_data/Generation Toolbar/target.png"));
    AddEntry(*pHand, tr("Toggle lock on selected\tL"), this, SLOT(SlotToggleLock()), bHandDrawnEdits)
        ->setIcon(ApplicationIcon("/../app_data/Generation Toolbar/lock.png"));
    pHand->addSeparator();
    AddEntry(*pHand, tr("Convert to hand drawn"), this, SLOT(SlotConvertToHandDrawn()),
             sFacts.m_bAnySupportsHandDrawing);
    menu.addSeparator();
    AddEntry(menu, tr("Toggle visibility\tH"), this, SLOT(SlotToggleVisibility()));
    menu.addSeparator();
    AddEntry(menu, tr("Clear node edits"), this, SLOT(SlotClearNodeEdits()));
    AddEntry(menu, tr("Select nodes with edits"), this, SLOT(SlotSelectNodesWithEdits()));
    AddEntry(menu, tr("Select and reveal hidden nodes"), this, SLOT(SlotSelectAndRevealHiddenNodes()));
    menu.addSeparator();
    AddEntry(menu, tr("Clear freehand edits"), this, SLOT(SlotClearFreehandEdits()));
    menu.addSeparator();
    AddEntry(menu, tr("Randomize selected"), this, SLOT(SlotRandomize()));

    QMenu* pVariance = menu.addMenu(tr("Variance"));
    AddEntry(*pVariance, tr("Clear"), this, SLOT(SlotClearVariances()));
    pVariance->addSeparator();
    AddEntry(*pVariance, tr("All uniform"), this, SLOT(SlotUniformVariances()));
    AddEntry(*pVariance, tr("All gaussian"), this, SLOT(SlotGaussianVariances()));
    AddEntry(*pVariance, tr("All cohesive"), this, SLOT(SlotCohesiveVariances()));
    AddEntry(*pVariance, tr("All blended"), this, SLOT(SlotBlendedVariances()));
    menu.addSeparator();

    // The "like selected" commands compare with one generator: with several selected they have no reference.
    QMenu* pSelect = menu.addMenu(tr("Select"));
    const bool bOneSelected = sFacts.m_bOneSelected;
    AddEntry(*pSelect, tr("All like selected\tShift+L"), this, SLOT(SlotSelectAllLike()), bOneSelected);
    AddEntry(*pSelect, tr("All like selected, same color"), this, SLOT(SlotSelectAllLikeSameColor()), bOneSelected);
    AddEntry(*pSelect, tr("All like selected at this level"), this, SLOT(SlotSelectAllLikeLevel()), bOneSelected);
    pSelect->addSeparator();
    AddEntry(*pSelect, tr("All descendants\tShift+D"), this, SLOT(SlotSelectAllDescendants()), bOneSelected);
    AddEntry(*pSelect, tr("All descendants like selected"), this, SLOT(SlotSelectAllLikeDescendants()),
             bOneSelected);
    AddEntry(*pSelect, tr("All descendants like selected, same color"), this,
             SLOT(SlotSelectAllLikeDescendantsSameColor()), bOneSelected);
    menu.addSeparator();

    AddEntry(menu, tr("Cut\tCtrl+X"), this, SLOT(SlotCut()));
    AddEntry(menu, tr("Copy\tCtrl+C"), this, SLOT(SlotCopy()));
    AddEntry(menu, tr("Paste\tCtrl+V"), this, SLOT(SlotPaste()), sFacts.m_bClipboardFilled);
    AddEntry(menu, tr("Paste into\tCtrl+Shift+V"), this, SLOT(SlotPasteInto()), sFacts.m_bPasteIntoAllowed);
    if (!g_strSettingsClipboardKind.empty())
    {
        const bool bTarget =
            m_pModel != nullptr &&
            m_pModel->PastePropertyToSelection(
                g_strSettingsClipboardKind == "All" ? std::string() : g_strSettingsClipboardKind, nullptr, true);
        AddEntry(menu, tr("Paste '%1'").arg(QString::fromStdString(g_strSettingsClipboardKind)), this,
                 SLOT(SlotPasteProperties()), bTarget);
    }
    AddEntry(menu, tr("Duplicate\tCtrl+D"), this, SLOT(SlotDuplicate()));
    menu.addSeparator();
    AddEntry(menu, tr("Rename\tF2"), this, SLOT(SlotRename()), sFacts.m_bAnySelected);
    AddEntry(menu, tr("Delete\tDel"), this, SLOT(SlotDelete()), sFacts.m_bAnySelected);

    QMenu* pColors = menu.addMenu(tr("Icon colors"));
    AddEntry(*pColors, tr("Background..."), this, SLOT(SlotSetBackgroundColor()), sFacts.m_bAnySelected);
    AddEntry(*pColors, tr("Reset"), this, SLOT(SlotResetBackgroundColor()));
    pColors->addSeparator();
    AddEntry(*pColors, tr("Foreground..."), this, SLOT(SlotSetForegroundColor()), sFacts.m_bAnySelected);
    AddEntry(*pColors, tr("Reset"), this, SLOT(SlotResetForegroundColor()));

    if (sFacts.m_bAllBatchedLeaves)
        AddEntry(menu, tr("Convert to 'Leaf Mesh'"), this, SLOT(SlotConvertToLeafMesh()));
    else if (sFacts.m_bAllLeafMeshes)
        AddEntry(menu, tr("Convert to 'Batched Leaves'"), this, SLOT(SlotConvertToBatchedLeaf()));
    if (!bToolbar)
    {
        menu.addSeparator();
        AddLayoutEntries(&menu);
    }
    menu.addSeparator();
    AddEntry(menu, tr("Revert to saved"), this, SLOT(RevertSelected()));
    return pMenu;
}

std::unique_ptr<QMenu> CGenerationEditor::BuildBackgroundMenu(bool bToolbar)
{
    auto pMenu = std::make_unique<QMenu>();
    QMenu& menu = *pMenu;
    if (!bToolbar)
    {
        FillTemplateMenu(menu.addMenu(tr("Add geometry")), std::string());
        menu.addSeparator();
    }
    AddLayoutEntries(&menu);
    menu.addSeparator();
    if (!bToolbar)
        AddEntry(menu, tr("Randomize"), this, SLOT(SlotRandomize()));
    AddEntry(menu, tr("Paste\tCtrl+V"), this, SLOT(SlotPaste()), GetActiveTreeWindow() != nullptr && ClipboardFilled());
    menu.addSeparator();
    AddTickable(menu, tr("Show all names"), this, SLOT(SlotShowAllNames()), s_bShowAllNames);
    AddTickable(menu, tr("Show selected names"), this, SLOT(SlotShowSelectedNames()), !s_bShowAllNames);
    menu.addSeparator();
    const char* aszTimes[] = {"No statistics", "Total time", "Average time", "Polygon count"};
    for (int nMode = 0; nMode < 4; ++nMode)
        AddTickable(menu, tr(aszTimes[nMode]), this, SLOT(SlotTimes()), m_nTimes == nMode)->setData(nMode);
    menu.addSeparator();
    AddEntry(menu, tr("Revert all to saved"), this, SLOT(RevertAll()));
    return pMenu;
}

void CGenerationEditor::AddLayoutEntries(QMenu* pMenu)
{
    if (pMenu == nullptr)
        return;
    AddEntry(*pMenu, tr("Zoom all\tA"), this, SLOT(SlotZoomAll()));
    AddEntry(*pMenu, tr("Layout generators"), this, SLOT(SlotArrangeGenerators()));
    QMenu* pStyle = pMenu->addMenu(tr("Style"));
    AddTickable(*pStyle, tr("Standard"), this, SLOT(SlotStandard()), !s_bCompact);
    AddTickable(*pStyle, tr("Compact"), this, SLOT(SlotCompact()), s_bCompact);
    QMenu* pOrientation = pMenu->addMenu(tr("Orientation"));
    AddTickable(*pOrientation, tr("Portrait"), this, SLOT(SlotOrganize()), !s_bLandscape && !s_bAutoOrient)
        ->setData(0);
    AddTickable(*pOrientation, tr("Landscape"), this, SLOT(SlotOrganize()), s_bLandscape && !s_bAutoOrient)
        ->setData(1);
    AddTickable(*pOrientation, tr("Automatic"), this, SLOT(SlotOrganize()), s_bAutoOrient)->setData(2);
    AddEntry(*pMenu, tr("Make all generator names unique"), this, SLOT(SlotUniqueNames()));
}

void CGenerationEditor::ShowSelectionMenu(bool bToolbar)
{
    // Without a model the commands have nothing to act on; batch mode has nobody to choose.
    if (m_pModel == nullptr || g_pSysApp->IsBatchMode())
        return;
    std::unique_ptr<QMenu> pMenu = BuildSelectionMenu(bToolbar);
    RunMenu(*pMenu);
}

void CGenerationEditor::ShowBackgroundMenu(bool bToolbar)
{
    // Without a model the commands have nothing to act on; batch mode has nobody to choose.
    if (m_pModel == nullptr || g_pSysApp->IsBatchMode())
        return;
    std::unique_ptr<QMenu> pMenu = BuildBackgroundMenu(bToolbar);
    RunMenu(*pMenu);
}
