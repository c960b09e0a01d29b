// The tree window's slots whose whole work fits in a few lines, and the switch between generator and node editing.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

namespace
{
void RedrawAll()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

// The generator's first node instance (its list may hold empty slots); null when it has none.
CNode* FirstNode(const CGenerator& generator)
{
    for (CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr)
            return pNode;
    return nullptr;
}

// Empty slots are skipped, and the search ends at the first selected node.
bool HoldsSelectedNode(const CGenerator& generator)
{
    for (CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr && pNode->IsSelected())
            return true;
    return false;
}

// Writes 0 for true and 1 for false. A null property is ignored, so the toggles below can pass on
// the lookup result unchecked.
void FlipBoolProperty(OxaProperty* pProperty)
{
    if (pProperty != nullptr)
        pProperty->SetInt(pProperty->GetClampedBool() ? 0 : 1);
}
} // namespace

// Switches from generator editing to node editing or back, carrying the selection across: a
// generator hands over to one of its nodes, and a node to its generator. The tool bar and
// manipulator are refreshed last, once mode and selection are settled.
void CTreeWindow::SlotAllowNodeEditing()
{
    CTreeModel& model = GetTreeModel();
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    if (manipulator.m_eEditMode <= CNodeManipulator::c_nGeneratorEdit)
    {
        // The node already under edit takes precedence. Otherwise the search runs over the
        // selected generators and passes those without a node, so with two selected and the first
        // one empty, the second supplies the node.
        CNode* pNode = model.m_pEditNode;
        for (size_t i = 0; pNode == nullptr && i < model.m_vecGenerators.size(); ++i)
            if (CGenerator* pGenerator = model.m_vecGenerators[i]; pGenerator != nullptr && pGenerator->IsSelected())
                pNode = FirstNode(*pGenerator);
        manipulator.SetNodeEditMode(true);
        if (pNode != nullptr)
        {
            // The node is edited as itself now, not through its generator.
            for (CGenerator* pGenerator : model.m_vecGenerators)
                if (pGenerator != nullptr && pGenerator->IsSelected())
                    pGenerator->SetSelected(false);
            pNode->SetSelected(true);
        }
        // The model and the display system must name the same node, so both are set together. When
        // no node was found both receive null, and the mode has still changed.
        model.SetEditNode(pNode);
        m_DisplaySystem.m_pEditNode = pNode;
    }
    else if (model.m_pEditNode != nullptr)
    {
        // The mode switch selects the node's generator and keeps the node under edit for the way back.
        manipulator.SetGeneratorEditMode();
        // The generator is selected after the mode switch, because that switch deselects
        // everything.
        if (CGenerator* pGenerator = model.m_pEditNode->GetGenerator(); pGenerator != nullptr)
            pGenerator->SetSelected(true);
    }
    else
    {
        // Looked up before the mode switch deselects everything.
        CGenerator* pOfSelectedNode = nullptr;
        for (CGenerator* pGenerator : model.m_vecGenerators)
            if (pGenerator != nullptr && HoldsSelectedNode(*pGenerator))
            {
                // With selected nodes in several generators, the first generator in the model's
                // order wins and the rest are not selected.
                pOfSelectedNode = pGenerator;
                break;
            }
        manipulator.SetGeneratorEditMode();
        if (pOfSelectedNode != nullptr)
            pOfSelectedNode->SetSelected(true);
    }
    UpdateToolBarState();
    m_DisplaySystem.RefreshManipulator();
    m_DisplaySystem.UpdateManipulatorAtMouse();
    RedrawAll();
}

void CTreeWindow::SlotRename()
{
    g_pSysApp->RenameDialog();
}

// Suspending only sets the flag; resuming also asks for a full recompute, since single changes
// made in between are not tracked here.
void CTreeWindow::SlotToggleDisableCompute()
{
    CTreeModel& model = GetTreeModel();
    const bool bWasSuspended = model.m_bSuspendCompute;
    model.m_bSuspendCompute = !bWasSuspended;
    // What changed while computing was off is recomputed at the next draw.
    if (bWasSuspended)
        model.m_bFullRecompute = true;
    RedrawAll();
}

// The slot reacts only to a true state, so a toggle going back to false does not open the
// properties.
void CTreeWindow::SlotWindowProperties(bool bState)
{
    if (bState)
        g_pSysApp->ShowWindowProperties();
}

void CTreeWindow::SlotViewportDisableBackground()
{
    // The flag belongs to the current viewport's projection, so other viewports keep theirs.
    // During a scene camera view the slot holds the temporary projection, and a change made to it
    // is lost when that view ends.
    if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport])
        pProjection->m_bShowBackground = !pProjection->m_bShowBackground;
    RedrawAll();
}

// The model's own flag is flipped and the incoming state ignored, so each call toggles whatever
// the sender reports.
void CTreeWindow::SlotScribed(bool /*bState*/)
{
    GetTreeModel().m_bScribed = !GetTreeModel().m_bScribed;
    RedrawAll();
}

// Cutting and copying share one routine and differ only in its last argument.
void CTreeWindow::SlotCut()
{
    CopySelection(nullptr, true);
}

void CTreeWindow::SlotCopy()
{
    CopySelection(nullptr, false);
}

void CTreeWindow::SlotPaste()
{
    PasteObjects(nullptr);
}

void CTreeWindow::ToggleOverlay()
{
    FlipBoolProperty(GetWindowProperty(WP_SHOW_OVERLAY));
}

void CTreeWindow::ToggleLight()
{
    FlipBoolProperty(GetWindowProperty(WP_SHOW_LIGHT));
}

void CTreeWindow::ToggleHeightIndicator()
{
    FlipBoolProperty(GetWindowProperty(WP_SHOW_HEIGHT));
}

void CTreeWindow::ToggleAxisIndicator()
{
    FlipBoolProperty(GetWindowProperty(WP_SHOW_AXIS_INDICATOR));
}

void CTreeWindow::ToggleGrid()
{
    FlipBoolProperty(GetWindowProperty(WP_SHOW_GRID));
}

void CTreeWindow::ToggleGroundShadow()
{
    FlipBoolProperty(GetWindowProperty(WP_SHOW_GROUND));
}

void CTreeWindow::SlotClearBackgroundImage()
{
    if (OxaProperty* pImage = GetWindowProperty(WP_BACKGROUND_IMAGE))
        pImage->SetString(std::string());
}

void CTreeWindow::SlotAO()
{
    g_pSysApp->ComputeAmbientOcclusion();
}

void CTreeWindow::SlotExport()
{
    // The cast yields null when the application object is absent or is not the main window, and
    // the export is then skipped.
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->SlotExport();
}

void CTreeWindow::SlotToggleViewLock()
{
    // The lock is kept per projection, so only the current viewport is locked or released; an
    // empty slot is passed over.
    if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport])
        pProjection->m_bLocked = !pProjection->m_bLocked;
    RedrawAll();
}

void CTreeWindow::SlotSaveCamera()
{
    // The projection stores its camera itself, which means that SlotRestoreCamera brings it back
    // only while the same projection is in the current viewport.
    if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport])
        pProjection->SaveCamera();
    RedrawAll();
}

void CTreeWindow::SlotRestoreCamera()
{
    if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport])
        pProjection->RestoreSavedCamera();
    RedrawAll();
}

void CTreeWindow::SlotAddCameraFbx()
{
    g_pSysApp->SlotImportCamera();
}

void CTreeWindow::SlotToggleBeautyRender()
{
    m_bBeautyRender = !m_bBeautyRender;
    RedrawAll();
}

void CTreeWindow::SlotReport()
{
    // Without a node under edit there is nothing to report and the slot does nothing.
    if (CNode* pNode = GetTreeModel().m_pEditNode)
        pNode->PrintDebugInfo();
}
