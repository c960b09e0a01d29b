// Mouse input of the 3D view: separator drags, the freehand tools under Space, node-handle and transform-handle
// drags, navigation of the viewport under the mouse by its projection, the pick requests that the next frame
// serves (a click selects, a press without a handle starts the plane drag of what lies under it), the wheel with
// the freehand brush settings, and the double clicks that toggle the layout, isolate or frame the scene. No
// handler draws: each asks for a redraw instead.
#include "document/TreeDocument.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/VertexEditor.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace
{
// The window position of the mouse in whole pixels: what the node manipulator's hover and drags take.
void WindowMouse(const OxaMouseState& mouseState, int& x, int& y)
{
    x = static_cast<int>(mouseState.GetRecord().vecPosition.x);
    y = static_cast<int>(mouseState.GetRecord().vecPosition.y);
}
} // namespace

void C3dDisplaySystem::CopyMouseState(const OxaMouseState& mouseState)
{
    if (&mouseState == &m_mouseState)
        return;
    m_mouseState.GetRecord() = mouseState.GetRecord();
    m_mouseState.m_bRequestRotate = mouseState.m_bRequestRotate;
    m_mouseState.m_bRequestPan = mouseState.m_bRequestPan;
}

void C3dDisplaySystem::GetViewportMouse(const OxaMouseState& mouseState, int& x, int& y)
{
    unsigned int uiX = static_cast<unsigned int>(std::max(0.0f, mouseState.GetRecord().vecPosition.x));
    unsigned int uiY = static_cast<unsigned int>(std::max(0.0f, mouseState.GetRecord().vecPosition.y));
    ConvertMouseToProjectionCoordinates(mouseState, uiX, uiY);
    x = static_cast<int>(uiX);
    y = static_cast<int>(uiY);
}

int C3dDisplaySystem::FreehandTool() const
{
    return m_nodeManipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit ? m_nodeManipulator.m_eFreehandTool : 6;
}

bool C3dDisplaySystem::IsSpaceToolActive()
{
    if (!g_pSysApp->IsSpaceDown())
        return false;
    const int nTool = FreehandTool();
    return m_nodeManipulator.m_eEditMode != CNodeManipulator::c_nFreehandEdit || nTool == 3 || nTool == 4;
}

void C3dDisplaySystem::CaptureGridSnap()
{
    const OxaGrid* pGrid = m_apGrids[m_nCurrentViewport];
    if (pGrid == nullptr || pGrid->GetDef() == nullptr)
        return;
    const OxaGridDef& grid = *pGrid->GetDef();
    m_gridSnap.m_bTranslate = grid.m_bTransSnap;
    m_gridSnap.m_fTranslateStep = grid.m_fUnits;
    m_gridSnap.m_bRotate = grid.m_bRotSnap;
    m_gridSnap.m_fRotateStep = grid.m_fRotUnits;
    m_gridSnap.m_bScale = grid.m_bScaleSnap;
    m_gridSnap.m_fScaleStep = grid.m_fScaleUnits;
}

bool C3dDisplaySystem::BeginFreehandPress(int nButton)
{
    if (!g_pSysApp->IsSpaceDown())
        return false;
    CNodeManipulator& manipulator = m_nodeManipulator;
    const int nTool = FreehandTool();
    int x = 0;
    int y = 0;
    WindowMouse(m_mouseState, x, y);
    SViewportCamera* pView = m_apCameras[m_nCurrentViewport];
    const bool bEditNode = m_pTreeModel != nullptr && m_pTreeModel->m_pEditNode != nullptr;
    const auto paintFirstDab = [&]() {
        manipulator.BeginPaintStroke();
        if (manipulator.m_bPainting && manipulator.OnMouseDrag(pView, x, y, 0, 0))
            g_pSysApp->InvalidateGeneration(true, false);
    };
    if (nButton == SMouseState::eButtonRight)
    {
        // The right button paints or brush-selects too (the tools read the button for their inverse).
        if (nTool == CNodeManipulator::c_nVertexEditTool)
            manipulator.BrushSelect(pView, x, y);
        else if (bEditNode && nTool != 6)
            paintFirstDab();
        return true;
    }
    switch (nTool)
    {
    case CNodeManipulator::c_nPaintTool:
        paintFirstDab();
        return true;
    case CNodeManipulator::c_nTrimTool:
        BeginTrimStroke();
        return true;
    case CNodeManipulator::c_nVertexEditTool:
        manipulator.BeginBrushSelect(pView, x, y);
        return true;
    default:
        return false;
    }
}

void C3dDisplaySystem::MouseDown(OxaMouseState& mouseState)
{
    CopyMouseState(mouseState);
    m_bMouseActionActive = false;
    m_transformManipulator.m_nActiveHandle = 0;
    if (!HitTestSeparators(m_mouseState, false))
    {
        m_nCurrentViewport = DetermineProjection(m_mouseState);
        int x = 0;
        int y = 0;
        GetViewportMouse(m_mouseState, x, y);
        CProjection* pProjection = m_apProjections[m_nCurrentViewport];
        SViewportCamera* pView = m_apCameras[m_nCurrentViewport];
        switch (m_mouseState.GetRecord().nButton)
        {
        case SMouseState::eButtonRight:
            BeginFreehandPress(SMouseState::eButtonRight);
            break;
        case SMouseState::eButtonMiddle:
            m_bClickPending = false;
            pProjection->MiddleButtonDown(x, y, &m_mouseState, true);
            break;
        case SMouseState::eButtonLeft:
        {
            if (BeginFreehandPress(SMouseState::eButtonLeft))
            {
                m_bClickPending = false;
                break;
            }
            if (m_nodeManipulator.m_pCurrentHandle != nullptr)
            {
                // The node manipulator takes the drag of its hovered handle from here on.
                int nWindowX = 0;
                int nWindowY = 0;
                WindowMouse(m_mouseState, nWindowX, nWindowY);
                m_nodeManipulator.BeginHandleDrag(nWindowX, nWindowY, pView);
                m_bClickPending = false;
                break;
            }
            if (const int nHandle = m_transformManipulator.BeginDrag(*pView, m_mouseState); nHandle != 0)
            {
                m_transformManipulator.m_nActiveHandle = nHandle;
                m_bClickPending = false;
                break;
            }
            // No handle is under the mouse: the press navigates, and the next frame picks what lies under it.
            const bool bNavigationAction = g_pSysApp->MouseAction(1);
            const bool bSpaceTool = IsSpaceToolActive();
            if (!bNavigationAction)
                m_nPendingPick = bSpaceTool ? 3 : 2;
            pProjection->LeftButtonDown(x, y, &m_mouseState, true);
            m_bClickPending = !(bNavigationAction && !g_pSysApp->IsAltDown());
            break;
        }
        default:
            break;
        }
    }
    g_pSysApp->RequestRedrawAll();
    CaptureGridSnap();
    RefreshManipulator();
}

void C3dDisplaySystem::MouseDoubleClick(OxaMouseState& mouseState)
{
    CopyMouseState(mouseState);
    m_bMouseActionActive = false;
    CProjection* pCurrent = m_apProjections[m_nCurrentViewport];
    switch (m_mouseState.GetRecord().nButton)
    {
    case SMouseState::eButtonMiddle:
    {
        if (pCurrent->m_bLocked)
            return;
        const int nUnder = DetermineProjection(m_mouseState);
        m_nCurrentViewport = nUnder;
        if (m_eLayout != LO_SINGLE)
        {
            m_ePreviousLayout = m_eLayout;
            m_eLayout = LO_SINGLE;
            m_nSingleViewport = nUnder;
        }
        else
        {
            m_eLayout = m_ePreviousLayout;
            m_ePreviousLayout = LO_SINGLE;
            if (m_eLayout != LO_SINGLE)
                m_nCurrentViewport = 2;
            else
            {
                m_ePreviousLayout = LO_FOUR;
                m_nSingleViewport = nUnder;
            }
        }
        m_bViewChanged = true;
        g_pSysApp->RequestRedrawAll();
        break;
    }
    case SMouseState::eButtonLeft:
        if (pCurrent->m_bLocked)
            return;
        if (!m_bPointUnderMouseValid)
            ZoomAll(false);
        else if (g_pSysApp->IsAltDown())
        {
            if (m_pTreeModel != nullptr && m_pTreeModel->m_pEditNode != nullptr)
                m_pTreeModel->ShowOnlyNodes({m_pTreeModel->m_pEditNode}, 0);
        }
        else
            pCurrent->FlyTo(m_vecPointUnderMouse);
        g_pSysApp->RequestRedrawAll();
        break;
    default:
        break;
    }
}

void C3dDisplaySystem::MouseUp(OxaMouseState& mouseState)
{
    if (m_pMouseUpReceiver != nullptr)
    {
        CNode* pReceiver = m_pMouseUpReceiver;
        m_pMouseUpReceiver = nullptr;
        pReceiver->BuildControlPoints();
    }
    CopyMouseState(mouseState);
    m_bMouseActionActive = false;
    m_bDraggingSeparator = false;
    m_nSeparatorHit = 4;
    m_nodeManipulator.m_bPainting = false;
    m_nodeManipulator.m_bSelecting = false;
    EndTrimStroke();
    CNode* pEditNode = m_pTreeModel != nullptr ? m_pTreeModel->m_pEditNode : nullptr;
    // A brush selection recomputes its soft selection once, at the end of the stroke.
    if (m_nodeManipulator.m_fLastSelectDepth >= 0.0f && pEditNode != nullptr)
    {
        pEditNode->EnsureEditData();
        if (CVertexEditor* pEditor = pEditNode->GetVertexEditor(m_nodeManipulator.m_nVertexEditSkin,
                                                                m_nodeManipulator.m_nVertexEditLod, true))
            pEditor->UpdateSoftSelection(false);
        m_nodeManipulator.m_fLastSelectDepth = -1.0f;
    }
    g_pSysApp->RefreshPropertyBar(true, false);

    int x = 0;
    int y = 0;
    GetViewportMouse(m_mouseState, x, y);
    const bool bWasActive = m_nodeManipulator.m_bDragging;
    // Ends the handle drag (and shows every node again when the drag isolated the node under edit).
    m_nodeManipulator.EndHandleDrag();
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    const int nButton = m_mouseState.GetRecord().nButton;
    if (bWasActive)
    {
        RefreshManipulator();
        g_pSysApp->RequestRedrawAll();
    }
    else if (m_transformManipulator.m_nActiveHandle != 0)
    {
        m_bViewChanged = true;
        m_transformManipulator.EndDrag();
        m_transformManipulator.m_nActiveHandle = 0;
        if (pEditNode != nullptr)
            CommitVertexEdits();
        RefreshManipulator();
    }
    else if (nButton == SMouseState::eButtonMiddle)
    {
        m_bClickPending = false;
        pProjection->MiddleButtonUp(x, y, &m_mouseState, true);
    }
    else if (nButton == SMouseState::eButtonLeft)
    {
        const int nTool = FreehandTool();
        if (g_pSysApp->MouseAction(1) || ((nTool == 1 || nTool == 3 || nTool == 4) && g_pSysApp->IsSpaceDown()))
            m_bClickPending = false;
        pProjection->LeftButtonUp(x, y, &m_mouseState, true);
        // A press and release without motion: the next frame picks the object under the mouse.
        if (m_bClickPending)
            m_nPendingPick = m_bSuppressClickPick ? 0 : 1;
        m_bStrokeActive = false;
        OxaBox box;
        bool bCrossing = false;
        if (pProjection->GetSelectionBox(box, bCrossing))
        {
            SelectInBox(box);
            RefreshManipulator();
        }
    }

    g_pSysApp->RequestRedrawAll();
    m_planeDrag = SPlaneDrag();
    int nWindowX = 0;
    int nWindowY = 0;
    WindowMouse(m_mouseState, nWindowX, nWindowY);
    if (m_nodeManipulator.UpdateAtMouse(nWindowX, nWindowY, m_apCameras[m_nCurrentViewport]))
        g_pSysApp->RequestRedrawAll();
    m_bSuppressClickPick = false;
}

bool C3dDisplaySystem::MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY,
                                 float fScale)
{
    m_bClickPending = false;
    const bool bPrimary = g_pSysApp->MouseAction(0);
    const bool bNavigation = g_pSysApp->MouseAction(1);
    const bool bSecondary = g_pSysApp->MouseAction(2);
    if (!bPrimary && !IsSpaceToolActive())
        m_bStrokeActive = false;
    // A jump (the cursor moved by the program or back into the window) is no drag.
    if (std::fabs(fDeltaX) > 300.0f)
    {
        bRebase = true;
        return false;
    }
    CopyMouseState(mouseState);
    const bool bSchemeAlt = g_pSysApp->IsAltNavigation();
    m_bMouseActionActive = bPrimary || bNavigation || (bSecondary && bSchemeAlt);

    int x = 0;
    int y = 0;
    GetViewportMouse(m_mouseState, x, y);
    int nWindowX = 0;
    int nWindowY = 0;
    WindowMouse(m_mouseState, nWindowX, nWindowY);
    const int nUnder = DetermineProjection(m_mouseState);
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    SViewportCamera* pView = m_apCameras[m_nCurrentViewport];
    const int nDx = static_cast<int>(fDeltaX);
    const int nDy = static_cast<int>(fDeltaY);
    const int nTool = FreehandTool();
    const bool bSpace = g_pSysApp->IsSpaceDown();
    const bool bEditNode = m_pTreeModel != nullptr && m_pTreeModel->m_pEditNode != nullptr;
    // The bend and paint tools keep the gizmo out of the way of the node under edit.
    const bool bGizmoAside = m_nodeManipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit && nTool < 2 &&
                             bEditNode;
    bool bChanged = false;

    if (m_nPendingPick >= 4 && m_nPendingPick <= 7)
    {
        pProjection->SetMousePosition(x, y);
        pProjection->MouseMove(x, y, nDx, nDy, &m_mouseState, true, &bRebase);
        bChanged = true;
    }
    else if (bPrimary && m_nSeparatorHit <= 2)
    {
        if (!pProjection->m_bLocked)
        {
            if (m_nSeparatorHit == 0 || m_nSeparatorHit == 2)
                m_fSplitX += fDeltaX / static_cast<float>(std::max(1, m_nWidth));
            if (m_nSeparatorHit == 0 || m_nSeparatorHit == 1)
                m_fSplitY += fDeltaY / static_cast<float>(std::max(1, m_nHeight));
            m_fSplitX = std::clamp(m_fSplitX, 0.1f, 0.9f);
            m_fSplitY = std::clamp(m_fSplitY, 0.1f, 0.9f);
            m_bDraggingSeparator = true;
        }
    }
    else if (bPrimary || bNavigation || bSecondary)
    {
        if (bPrimary && !bNavigation && m_planeDrag.m_bActive)
        {
            // The objects picked at the press follow the mouse on their drag plane.
            pProjection->SetMousePosition(x, y);
            if (!bGizmoAside)
            {
                const int anMouse[2] = {nWindowX, nWindowY};
                MoveAlongDragPlane(m_planeDrag, *pView, anMouse);
                m_bClickPending = false;
            }
        }
        else if (bPrimary || bNavigation || (bSecondary && bSchemeAlt) ||
                 (bSecondary && bEditNode && nTool != 6 && bSpace))
        {
            bool bPainted = false;
            if (m_nodeManipulator.m_bPainting || m_nodeManipulator.m_bSelecting || m_nodeManipulator.m_bDragging ||
                m_nodeManipulator.m_bStrokeActive)
            {
                // The window system merges the moves of a quick drag (the press itself records an undo step and
                // takes a while): a paint stroke walks such a long move pixel by pixel, so that every dab lies
                // near the one before (a dab a brush radius or more away is skipped) and a quick drag paints as a
                // slow one does.
                const int nSteps =
                    m_nodeManipulator.m_bPainting ? std::max({1, std::abs(nDx), std::abs(nDy)}) : 1;
                bool bDabbed = false;
                for (int k = 1; k <= nSteps; ++k)
                    bDabbed = m_nodeManipulator.OnMouseDrag(pView, nWindowX - nDx + nDx * k / nSteps,
                                                            nWindowY - nDy + nDy * k / nSteps, nDx, nDy) ||
                              bDabbed;
                if (bDabbed && m_nodeManipulator.m_bPainting)
                    g_pSysApp->InvalidateGeneration(true, false);
                bPainted = true;
                bChanged = bDabbed;
            }
            if (!bPainted && m_transformManipulator.m_nActiveHandle != 0 && !bGizmoAside)
            {
                m_transformManipulator.Drag(*pView, m_mouseState, fDeltaX, fDeltaY, m_gridSnap);
                SetHandleCursor(m_transformManipulator.m_nActiveHandle, 0);
                g_pSysApp->RequestRedrawAll();
            }
            else if (!bPainted)
            {
                if (!bGizmoAside)
                    m_transformManipulator.UpdateScreenHandles(*pView);
                if (CanNavigate())
                {
                    if (m_bStrokeActive)
                        AddStrokePoint();
                    else if (!IsSpaceToolActive() && !pProjection->m_bLocked)
                    {
                        // A tool's slower motion scales the deltas the navigation receives.
                        const int nScaledDx = static_cast<int>(fDeltaX * fScale);
                        const int nScaledDy = static_cast<int>(fDeltaY * fScale);
                        pProjection->MouseMove(x, y, nScaledDx, nScaledDy, &m_mouseState, true, &bRebase);
                    }
                }
            }
        }
    }
    else
    {
        const bool bHover = m_nodeManipulator.UpdateAtMouse(nWindowX, nWindowY, pView);
        m_pOwner->SetViewCursor(Qt::ArrowCursor);
        bool bHandled = false;
        if (nTool == CNodeManipulator::c_nVertexEditTool && m_nodeManipulator.m_pCurrentHandle != nullptr)
        {
            m_pOwner->SetViewCursor(Qt::PointingHandCursor);
            bChanged = true;
            bHandled = true;
        }
        if (!bHandled)
        {
            if (nUnder != m_nHoverViewport || m_bViewChanged)
                m_transformManipulator.UpdateScreenHandles(*m_apCameras[nUnder]);
            bChanged = bHover;
            if (nUnder != m_nCurrentViewport)
            {
                m_nCurrentViewport = nUnder;
                RefreshManipulator();
                bChanged = true;
            }
            if (m_nodeManipulator.m_pCurrentHandle == nullptr || m_nodeManipulator.m_bDragging || bSpace)
            {
                if (m_transformManipulator.m_uiGizmoMode != 0 && !bHover && !bGizmoAside)
                {
                    const int nBefore = m_transformManipulator.m_nHoverHandle;
                    m_transformManipulator.m_nHoverHandle = m_transformManipulator.PickHandle(nWindowX, nWindowY, false);
                    bChanged = bChanged || m_transformManipulator.m_nHoverHandle != nBefore;
                    SetHandleCursor(m_transformManipulator.m_nHoverHandle, 0);
                }
            }
            else if (!bHover)
                m_pOwner->SetViewCursor(Qt::SizeAllCursor);
        }
    }

    if (m_nSeparatorHit >= 3 && !bPrimary && !bNavigation)
        HitTestSeparators(m_mouseState, true);
    m_nHoverViewport = nUnder;
    m_bViewChanged = false;
    return bPrimary || bNavigation || bSecondary || bChanged;
}

bool C3dDisplaySystem::MouseWheel(OxaMouseState& mouseState, int16_t nDelta)
{
    CopyMouseState(mouseState);
    const int nTool = FreehandTool();
    CNode* pEditNode = m_pTreeModel != nullptr ? m_pTreeModel->m_pEditNode : nullptr;
    if (nTool == CNodeManipulator::c_nVertexEditTool && g_pSysApp->IsSpaceDown())
    {
        if (g_pSysApp->IsShiftDown())
        {
            // The soft selection's reach grows or shrinks by a tenth of a percent per wheel unit.
            if (pEditNode != nullptr)
            {
                pEditNode->EnsureEditData();
                if (CVertexEditor* pEditor = pEditNode->GetVertexEditor(m_nodeManipulator.m_nVertexEditSkin,
                                                                        m_nodeManipulator.m_nVertexEditLod, true))
                {
                    pEditor->UpdateSoftSelection(false);
                    pEditor->m_fFalloffDistance =
                        std::max(0.0f, pEditor->m_fFalloffDistance * (1.0f + static_cast<float>(nDelta) / 1000.0f));
                    pEditor->UpdateSoftSelection(false);
                }
            }
            g_pSysApp->RefreshPropertyBar(true, false);
            g_pSysApp->RequestRedrawAll();
        }
        else
        {
            m_nodeManipulator.m_fSelectionBrushSize = std::clamp(
                m_nodeManipulator.m_fSelectionBrushSize + static_cast<float>(nDelta) / 2000.0f, 0.0f, 1.0f);
            g_pSysApp->RefreshPropertyBar(true, false);
        }
        return true;
    }
    if (nTool == CNodeManipulator::c_nBendTool && g_pSysApp->IsControlDown())
    {
        m_nodeManipulator.m_fRangeWidth =
            std::clamp(m_nodeManipulator.m_fRangeWidth + static_cast<float>(nDelta) * 0.02f * 0.01f, 0.0f, 1.0f);
        int nWindowX = 0;
        int nWindowY = 0;
        WindowMouse(m_mouseState, nWindowX, nWindowY);
        m_nodeManipulator.UpdateAtMouse(nWindowX, nWindowY, m_apCameras[m_nCurrentViewport]);
        g_pSysApp->RequestRedrawAll();
        return true;
    }
    if (IsSpaceToolActive())
        return true;
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    if (!CanNavigate() || pProjection->m_bLocked)
        return false;
    int x = 0;
    int y = 0;
    GetViewportMouse(m_mouseState, x, y);
    pProjection->MouseWheel(x, y, nDelta, &m_mouseState, true);
    m_bViewChanged = true;
    g_pSysApp->RequestRedrawAll();
    return true;
}
