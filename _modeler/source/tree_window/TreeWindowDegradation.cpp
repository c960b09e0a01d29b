// The interactive degradation commands of the tree window: the two root-node switches, the tool bar's fast-edit
// and degradation buttons, the shortcuts into the degradation settings and the extras display toggle.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/TreeWindow.h"

namespace
{
constexpr const char* c_szDegradationEnabled = "Interactive Degradation:Enabled";
constexpr const char* c_szLowDetailNavigation = "Interactive Degradation:Low detail navigation";
// Bones, the two hint bits and normals.
constexpr uint32_t c_uiExtrasMask = 0x1E0;
constexpr int c_nBonesFlag = 0x20;

bool ReadRootBool(CTreeModel& model, const char* szName)
{
    CGenerator* pGenerator = model.m_pRootNode != nullptr ? model.m_pRootNode->GetGenerator() : nullptr;
    OxaProperty* pProperty = pGenerator != nullptr ? pGenerator->FindProperty(szName) : nullptr;
    return pProperty != nullptr && pProperty->GetClampedBool();
}
} // namespace

void CTreeWindow::FinishDegradationCommand()
{
    CTreeModel& model = GetTreeModel();
    // The model decides anew at its next computation whether a degradation is in effect.
    model.m_bDegradedLastTime = false;
    model.m_bLowDetailNavigation = false;
    model.m_bBuffersDirty = true;
    model.m_bSelectionBuffersDirty = true;
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
    g_pSysApp->RequestToolbarRefresh();
}

void CTreeWindow::SlotToggleLowDetailNav()
{
    CTreeModel& model = GetTreeModel();
    if (model.m_pRootNode != nullptr)
        model.m_pRootNode->SetLowDetailNavigation(!ReadRootBool(model, c_szLowDetailNavigation));
    FinishDegradationCommand();
}

void CTreeWindow::SlotToggleInteractiveDegradation()
{
    if (CStartNode* pRoot = GetTreeModel().m_pRootNode)
        pRoot->ToggleInteractiveDegradation();
    FinishDegradationCommand();
}

void CTreeWindow::SlotFastEdit(bool /*bState*/)
{
    SlotToggleInteractiveDegradation();
}

void CTreeWindow::SlotDegradationButton(bool /*bState*/)
{
    if (m_bUpdatingToolbar)
        return;
    CTreeModel& model = GetTreeModel();
    CStartNode* pRoot = model.m_pRootNode;
    if (model.m_bDegradedLastTime || model.m_bLowDetailNavigation)
    {
        // Off for now; the next press brings back what was in effect.
        m_bRestoreLowDetailNav = model.m_bLowDetailNavigation;
        m_bRestoreInteractiveDegradation = model.m_bDegradedLastTime;
        if (pRoot != nullptr)
        {
            pRoot->SetLowDetailNavigation(false);
            pRoot->SetInteractiveDegradation(false);
        }
    }
    else if (pRoot != nullptr)
    {
        pRoot->SetLowDetailNavigation(m_bRestoreLowDetailNav);
        pRoot->SetInteractiveDegradation(m_bRestoreInteractiveDegradation);
    }
    FinishDegradationCommand();
}

namespace
{
void ShowRootSettings(CTreeModel& model, CGenerator* pRoot, const char* szFilter)
{
    // The pane takes the text as its search text at the next idle tick.
    g_pSysApp->SetStatusText(szFilter);
    g_pSysApp->SelectAll(false);
    if (pRoot != nullptr)
        pRoot->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}
} // namespace

void CTreeWindow::SlotEditDegradation()
{
    ShowRootSettings(GetTreeModel(), FindRootMarkedGenerator(), "Degradation:");
}

void CTreeWindow::SlotEditInteractiveDegradation()
{
    // The leading blank matches only the rows under "Interactive Degradation:".
    ShowRootSettings(GetTreeModel(), FindRootMarkedGenerator(), " Degradation:");
}

void CTreeWindow::SlotToggleExtras(bool /*bState*/)
{
    if (m_bUpdatingToolbar)
        return;
    CTreeModel& model = GetTreeModel();
    if ((model.m_uiDrawFlags & c_uiExtrasMask) != 0)
    {
        m_nRestoreExtras = static_cast<int>(model.m_uiDrawFlags & c_uiExtrasMask);
        model.m_uiDrawFlags &= ~c_uiExtrasMask;
    }
    else
    {
        if (m_nRestoreExtras == 0)
            m_nRestoreExtras = c_nBonesFlag;
        model.m_uiDrawFlags |= static_cast<uint32_t>(m_nRestoreExtras) & c_uiExtrasMask;
    }
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->DockingBarsChanged();
    g_pSysApp->RequestToolbarRefresh();
    g_pSysApp->RequestRedrawAll();
}

CGenerator* CTreeWindow::FindRootMarkedGenerator()
{
    for (CGenerator* pGenerator : GetTreeModel().m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->IsRootGenerator())
            return pGenerator;
    return nullptr;
}
