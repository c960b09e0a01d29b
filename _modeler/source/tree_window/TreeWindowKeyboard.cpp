// The tree window's keys: the view hands its key events here. One map is chosen by the modifiers (Shift before
// Ctrl before Alt before none); a key without an entry only redraws.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/RenderModeListing.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ViewPreferences.h"
#include "wind/Fan.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace
{
// The root generator's "Subdivision:Level".
constexpr uint32_t c_uiSubdivisionLevelIndex = 46;
// A node's state bit that Shift+T flips on the node under edit.
constexpr uint32_t c_uiShiftTStateBit = 1u << 26;
// The N key flips this bit in the model's m_uiDrawFlags. MouseWheel, in the mouse file, sets the
// same bit as a plain 0x100, so the two must change together.
constexpr uint32_t c_uiNormalsFlag = 0x100;
// The draw-flag actions the keys 1 to 5 trigger (the proxies action, index 4, has no key).
constexpr int c_anDrawFlagActionOfKey[] = {0, 1, 2, 3, 5};

void RedrawAfterKey()
{
    g_pSysApp->RequestRedrawAll();
}
} // namespace

// Each modifier block returns on every path, so a press runs exactly one map. Shift+Ctrl+C, for
// example, is looked up in the Shift map, has no entry there and only redraws; it copies nothing.
// The modifiers are asked of the application object, not of the event.
void CTreeWindow::KeyPress(QKeyEvent* pEvent)
{
    // Auto-repeat is dropped because many entries are toggles, which would flicker while the key
    // is held. It also means that plus, minus and the brackets move one step per press.
    if (pEvent == nullptr || pEvent->isAutoRepeat())
        return;
    CTreeModel& model = GetTreeModel();
    CNodeManipulator& manipulator = m_DisplaySystem.m_nodeManipulator;
    const int nKey = pEvent->key();
    // Looked up on each press but used only by plus and minus. It stays null when there is no
    // root-marked generator, and those two keys then only redraw.
    OxaProperty* pSubdivisionLevel = nullptr;
    if (CGenerator* pRoot = FindRootMarkedGenerator())
        pSubdivisionLevel = pRoot->GetPropertyByIndex(c_uiSubdivisionLevelIndex);

    if (g_pSysApp->IsShiftDown())
    {
        switch (nKey)
        {
        case Qt::Key_Space:
            SlotFreehandEdit();
            return;
        // Plus stands in the Shift map and minus in the map without modifiers, as a US keyboard
        // types them. A plus that arrives without Shift, as from the number pad, ends in the last
        // map's default.
        case Qt::Key_Plus:
            if (pSubdivisionLevel != nullptr)
                pSubdivisionLevel->SetClampedInt(pSubdivisionLevel->GetClampedInt() + 1);
            RedrawAfterKey();
            return;
        // Without a projection in the current viewport, or without a saved camera in it, the key
        // does nothing and requests no redraw.
        case Qt::Key_Greater:
            if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
                pProjection != nullptr && pProjection->HasSavedCamera())
            {
                pProjection->RestoreSavedCamera();
                RedrawAfterKey();
            }
            return;
        // Listed so that they do not reach the default: these two do nothing at all, not even
        // redraw.
        case Qt::Key_A:
        case Qt::Key_F12:
            return;
        case Qt::Key_F:
            FocusEditNodeWithSiblings();
            return;
        case Qt::Key_T:
            if (CNode* pNode = model.m_pEditNode)
                pNode->SetState(c_uiShiftTStateBit, !pNode->TestState(c_uiShiftTStateBit));
            return;
        case Qt::Key_W:
            // Any style other than 0 goes back to 0, so the key alternates between 0 and 1
            // whatever value it finds.
            g_nSelectionStyle = g_nSelectionStyle == 0 ? 1 : 0;
            model.MarkSelectionDisplayStale();
            RedrawAfterKey();
            return;
        // Qt reports the shifted key by its own code: tilde here, QuoteLeft in the map without
        // modifiers. Both entries call the same slot, so Shift makes no difference on a US layout.
        case Qt::Key_AsciiTilde:
            SlotToggleHighlighting();
            return;
        // Qt delivers Shift+Tab as Backtab. It makes the same call as Tab, so Shift does not
        // reverse the cycle.
        case Qt::Key_Backtab:
            CycleEditMode();
            return;
        default:
            RedrawAfterKey();
            return;
        }
    }

    if (g_pSysApp->IsControlDown())
    {
        // Qt's digit codes are consecutive, so the subtraction gives a number from zero: Ctrl+1
        // passes 0 and Ctrl+9 passes 8. Ctrl+0 is outside the range and falls to the default.
        if (nKey >= Qt::Key_1 && nKey <= Qt::Key_9)
        {
            SelectRenderModeByNumber(nKey - Qt::Key_1);
            return;
        }
        switch (nKey)
        {
        case Qt::Key_Space:
            SlotFreehandEdit();
            return;
        case Qt::Key_C:
            CopySelection(nullptr, false);
            return;
        case Qt::Key_X:
            CopySelection(nullptr, true);
            return;
        case Qt::Key_V:
            PasteObjects(nullptr);
            return;
        case Qt::Key_D:
            // Ctrl+D is the counterpart of plain D, which lowers the resolution. In both, the icon
            // is updated after the model has changed, so that it can show the new state.
            model.RaiseResolution();
            UpdateResolutionIcon();
            return;
        case Qt::Key_F:
            model.ShowAllNodes();
            return;
        case Qt::Key_G:
            // Clearing the selection first leaves the fan as the only thing selected. Without a
            // fan the selection is cleared all the same.
            g_pSysApp->SelectAll(false);
            if (model.m_pFan != nullptr)
                model.m_pFan->SetSelected(true);
            g_pSysApp->SetStatusText("");
            g_pSysApp->ActivateTreeWindow(nullptr);
            return;
        case Qt::Key_F1:
            // isHidden is asked, not isVisible: a widget whose parent is not on screen is not
            // visible either, though nobody hid it.
            if (m_pRibbon != nullptr)
                m_pRibbon->setVisible(m_pRibbon->isHidden());
            return;
        default:
            RedrawAfterKey();
            return;
        }
    }

    if (g_pSysApp->IsAltDown())
    {
        if (nKey == Qt::Key_S)
            SlotSeasonMouse();
        else
            RedrawAfterKey();
        return;
    }

    if (nKey >= Qt::Key_1 && nKey <= Qt::Key_5)
    {
        // The table skips the action without a key: key 5 gives table index 4, which holds action
        // 5. The action is triggered rather than its effect called, so a checkable action also
        // changes its check mark.
        const size_t nAction = static_cast<size_t>(c_anDrawFlagActionOfKey[nKey - Qt::Key_1]);
        // A list that is shorter than the table, or an entry that is null, makes the key do
        // nothing.
        if (nAction < m_vecDrawFlagActions.size() && m_vecDrawFlagActions[nAction] != nullptr)
            m_vecDrawFlagActions[nAction]->trigger();
        return;
    }
    switch (nKey)
    {
    case Qt::Key_Space:
        SlotFreehandEdit();
        return;
    case Qt::Key_Minus:
        if (pSubdivisionLevel != nullptr)
        {
            // Stops at zero: 3 becomes 2, 2 becomes 1, and 1, 0 or anything negative becomes 0.
            const int nLevel = pSubdivisionLevel->GetClampedInt();
            pSubdivisionLevel->SetClampedInt(nLevel < 2 ? 0 : nLevel - 1);
        }
        RedrawAfterKey();
        return;
    case Qt::Key_QuoteLeft:
        SlotToggleHighlighting();
        return;
    case Qt::Key_0:
        SlotToggleGeoCaptures();
        return;
    case Qt::Key_6:
        SlotToggleForces();
        return;
    case Qt::Key_7:
        SlotToggleCollisionObjects();
        return;
    case Qt::Key_8:
        if (model.m_pFan != nullptr)
            CFan::ToggleWind(model.m_pFan->FindProperty("Settings:Enabled"));
        return;
    case Qt::Key_9:
        SlotToggleProjectors();
        return;
    case Qt::Key_A:
        manipulator.m_nArtDirectorGizmo = manipulator.m_nArtDirectorGizmo == 0 ? 1 : 0;
        RedrawAfterKey();
        return;
    case Qt::Key_C:
        model.ConcealOuterLevel();
        return;
    case Qt::Key_D:
        model.LowerResolution();
        UpdateResolutionIcon();
        return;
    case Qt::Key_E:
        SelectRotateTool();
        return;
    case Qt::Key_F:
        FocusEditNode();
        return;
    case Qt::Key_H:
        model.ApplyVisibilityAction(0);
        return;
    case Qt::Key_N:
        m_nRestoreExtras = 0;
        // The exclusive or turns the normals on and off in turn. The docking bars are told only
        // after the bit has its new value.
        model.m_uiDrawFlags ^= c_uiNormalsFlag;
        RedrawAfterKey();
        g_pSysApp->DockingBarsChanged();
        return;
    case Qt::Key_Q:
        ToggleManipulatorSpace();
        return;
    case Qt::Key_R:
        SelectScaleTool();
        return;
    case Qt::Key_S:
        manipulator.m_bPainting = !manipulator.m_bPainting;
        return;
    case Qt::Key_W:
        // A held primary button is a drag: W then stays out of its way.
        if (!g_pSysApp->MouseAction(0))
            SelectTranslateTool();
        return;
    case Qt::Key_X:
        model.ExposeNextLevel();
        return;
    case Qt::Key_Y:
        m_DisplaySystem.m_transformManipulator.OrientSelectionToLookVector(OxaVec3(0.0f, 0.0f, 1.0f),
                                                                           -g_pSysApp->GetLookVector());
        return;
    case Qt::Key_Z:
        SlotZoomSmart();
        return;
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
        // One press moves the value by 0.01 and the ends hold: 0.995 with the right bracket gives
        // 1.0, not 1.005. The manipulator under the mouse is then updated, since the mouse itself
        // has not moved.
        manipulator.m_fPaintSetValue =
            std::clamp(manipulator.m_fPaintSetValue + (nKey == Qt::Key_BracketLeft ? -0.01f : 0.01f), 0.0f, 1.0f);
        m_DisplaySystem.UpdateManipulatorAtMouse();
        return;
    case Qt::Key_Backslash:
        if (CNode* pNode = model.m_pEditNode)
            pNode->PrintDebugInfo();
        return;
    case Qt::Key_Escape:
        // Drops a waiting pick and a placement in progress. The placed object and its mode are
        // reset together, as the right press in MouseDown does.
        m_DisplaySystem.m_nPendingPick = 0;
        m_DisplaySystem.m_pPlacingObject = nullptr;
        m_DisplaySystem.m_nPlacingMode = 0;
        RedrawAfterKey();
        return;
    case Qt::Key_Tab:
        CycleEditMode();
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        SlotDelete();
        return;
    case Qt::Key_Left:
        model.SelectRelative(2);
        return;
    case Qt::Key_Up:
        model.SelectRelative(4);
        return;
    case Qt::Key_Right:
        model.SelectRelative(1);
        return;
    case Qt::Key_Down:
        model.SelectRelative(0);
        return;
    case Qt::Key_F2:
        g_pSysApp->RenameDialog();
        return;
    case Qt::Key_F11:
        SlotToggleDisableCompute();
        return;
    default:
        RedrawAfterKey();
        return;
    }
}

// A null event still refreshes the manipulator. The refresh comes before the update at the mouse
// position, and the closing redraw follows both, also when the key was Space.
void CTreeWindow::KeyRelease(QKeyEvent* pEvent)
{
    if (pEvent != nullptr && pEvent->key() != Qt::Key_Space)
        RedrawAfterKey();
    m_DisplaySystem.RefreshManipulator();
    m_DisplaySystem.UpdateManipulatorAtMouse();
    RedrawAfterKey();
}

// The number counts from zero among the names that IsRenderModeFileName accepts. The method only
// records the choice in the model and marks the shaders stale. A negative number, a missing folder
// or a number past the last file changes nothing.
void CTreeWindow::SelectRenderModeByNumber(int nNumber)
{
    const QString strFolder = QString::fromStdString(g_pSysApp->GetRenderModesDir());
    if (nNumber < 0 || !QDir(strFolder).exists())
        return;
    // The render-mode menu's listing (by file name, whatever order the file system keeps), so that the keys
    // pick what the menu's hints say.
    int nCounted = 0;
    for (const QString& strName : ListRenderModeEntries(strFolder, false))
    {
        // The order of the two tests matters: a name that is no render mode is skipped before the
        // counter moves. With entries "x", "a", "b", of which "x" is rejected, number 1 passes "a"
        // at count 0 and takes "b" at count 1.
        if (!IsRenderModeFileName(strName) || nCounted++ != nNumber)
            continue;
        CTreeModel& model = GetTreeModel();
        model.m_strRenderMode = strName.toStdString();
        // The file name carries the mode's traits: the markers are looked for anywhere in it, in
        // upper or lower case.
        model.m_bScribed = strName.contains("_scribed", Qt::CaseInsensitive);
        const bool bLightmap = strName.contains("_lightmap", Qt::CaseInsensitive);
        // A recompute is requested only when the lightmap mode really changes. The shaders are
        // marked stale on every choice, even of the same file.
        if (bLightmap != model.m_bLightmapMode)
        {
            model.m_bLightmapMode = bLightmap;
            model.m_bRecomputePending = true;
        }
        model.m_bShadersStale = true;
        RedrawAfterKey();
        return;
    }
}
