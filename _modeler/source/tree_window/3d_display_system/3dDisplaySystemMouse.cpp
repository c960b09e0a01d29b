// Mouse input of the 3D view: separator drags, navigation of the viewport under the mouse by its projection, the
// pick requests that the next frame serves (a click selects, a press without a handle starts the plane drag of
// what lies under it), the wheel, and the double clicks that toggle the layout or frame the scene.
#include "document/TreeDocument.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"

#include <algorithm>
#include <cmath>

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

bool C3dDisplaySystem::IsSpaceToolActive()
{
    if (!g_pSysApp->IsSpaceDown())
        return false;
    const int nTool = g_pSysApp->GetFreehandTool();
    return m_nodeManipulator.m_eEditMode != CNodeManipulator::c_nFreehandEdit || nTool == 3 || nTool == 4;
}

bool C3dDisplaySystem::BeginFreehandPress()
{
    CNodeManipulator& manipulator = m_nodeManipulator;
    if (manipulator.m_eEditMode != CNodeManipulator::c_nFreehandEdit || !g_pSysApp->IsSpaceDown())
        return false;
    const SMouseState& mouse = m_mouseState.GetRecord();
    const int x = static_cast<int>(mouse.vecPosition.x);
    const int y = static_cast<int>(mouse.vecPosition.y);
    SViewportCamera* pView = m_apCameras[m_nCurrentViewport];
    if (manipulator.m_eFreehandTool == CNodeManipulator::c_nPaintTool)
    {
        manipulator.BeginPaintStroke();
        if (!manipulator.m_bPainting)
            return false;
        if (manipulator.OnMouseDrag(pView, x, y, 0, 0))
            g_pSysApp->InvalidateGeneration(true, false);
        return true;
    }
    if (manipulator.m_eFreehandTool == CNodeManipulator::c_nVertexEditTool)
    {
        manipulator.BeginBrushSelect(pView, x, y);
        return manipulator.m_bSelecting;
    }
    return false;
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
        switch (m_mouseState.GetRecord().nButton)
        {
        case SMouseState::eButtonMiddle:
            m_bClickPending = false;
            pProjection->MiddleButtonDown(x, y, &m_mouseState, true);
            break;
        case SMouseState::eButtonLeft:
        {
            if (BeginFreehandPress())
            {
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
        // With Alt the point under the mouse is left alone: isolating the node under edit comes with the
        // model's isolate command.
        if (!m_bPointUnderMouseValid)
            ZoomAll(false);
        else if (!g_pSysApp->IsAltDown())
            pCurrent->FlyTo(m_vecPointUnderMouse);
        g_pSysApp->RequestRedrawAll();
        break;
    default:
        break;
    }
}

void C3dDisplaySystem::MouseUp(OxaMouseState& mouseState)
{
    CopyMouseState(mouseState);
    m_bMouseActionActive = false;
    m_bDraggingSeparator = false;
    m_nSeparatorHit = 4;
    g_pSysApp->RefreshPropertyBar(true, false);

    int x = 0;
    int y = 0;
    GetViewportMouse(m_mouseState, x, y);
    const bool bWasActive = m_nodeManipulator.m_bDragging;
    m_nodeManipulator.m_bDragging = false;
    m_nodeManipulator.m_bPainting = false;
    m_nodeManipulator.m_bSelecting = false;
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    const int nButton = m_mouseState.GetRecord().nButton;
    if (bWasActive)
        RefreshManipulator();
    else if (m_transformManipulator.m_nActiveHandle != 0)
    {
        m_bViewChanged = true;
        m_transformManipulator.m_nActiveHandle = 0;
        RefreshManipulator();
    }
    else if (nButton == SMouseState::eButtonMiddle)
    {
        m_bClickPending = false;
        pProjection->MiddleButtonUp(x, y, &m_mouseState, true);
    }
    else if (nButton == SMouseState::eButtonLeft)
    {
        const int nTool = g_pSysApp->GetFreehandTool();
        if (g_pSysApp->MouseAction(1) ||
            (m_nodeManipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit &&
             (nTool == 1 || nTool == 3 || nTool == 4) && g_pSysApp->IsSpaceDown()))
            m_bClickPending = false;
        pProjection->LeftButtonUp(x, y, &m_mouseState, true);
        // A press and release without motion: the next frame picks the object under the mouse.
        if (m_bClickPending)
            m_nPendingPick = m_bSuppressClickPick ? 0 : 1;
        m_bStrokeActive = false;
    }

    g_pSysApp->RequestRedrawAll();
    m_planeDrag = SPlaneDrag();
    if (m_nodeManipulator.UpdateAtMouse(static_cast<int>(m_mouseState.GetRecord().vecPosition.x),
                                        static_cast<int>(m_mouseState.GetRecord().vecPosition.y),
                                        m_apCameras[m_nCurrentViewport]))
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
    const int nUnder = DetermineProjection(m_mouseState);
    CProjection* pProjection = m_apProjections[m_nCurrentViewport];
    const int nDx = static_cast<int>(fDeltaX);
    const int nDy = static_cast<int>(fDeltaY);
    bool bChanged = false;
    (void)fScale; // the navigations move by whole pixels; a tool's slower motion has no projection setting yet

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
    else if (bPrimary && (m_nodeManipulator.m_bPainting || m_nodeManipulator.m_bSelecting))
    {
        // A paint stroke or a brush selection follows the mouse instead of navigating.
        const SMouseState& mouse = m_mouseState.GetRecord();
        const int nToX = static_cast<int>(mouse.vecPosition.x);
        const int nToY = static_cast<int>(mouse.vecPosition.y);
        // The window system merges the moves of a quick drag (the press itself records an undo step and takes
        // a while): a paint stroke walks such a long move pixel by pixel, so that every dab lies near the one
        // before (a dab a brush radius or more away is skipped) and a quick drag paints as a slow one does.
        const int nSteps = m_nodeManipulator.m_bPainting ? std::max({1, std::abs(nDx), std::abs(nDy)}) : 1;
        bool bDabbed = false;
        for (int k = 1; k <= nSteps; ++k)
            bDabbed = m_nodeManipulator.OnMouseDrag(m_apCameras[m_nCurrentViewport], nToX - nDx + nDx * k / nSteps,
                                                    nToY - nDy + nDy * k / nSteps, nDx, nDy) ||
                      bDabbed;
        if (bDabbed)
            g_pSysApp->InvalidateGeneration(true, false);
        bChanged = true;
    }
    else if (bPrimary || bNavigation || bSecondary)
    {
        if (bPrimary && !bNavigation && m_planeDrag.m_bActive)
        {
            // The objects picked at the press follow the mouse on their drag plane.
            pProjection->SetMousePosition(x, y);
            const int anMouse[2] = {static_cast<int>(m_mouseState.GetRecord().vecPosition.x),
                                    static_cast<int>(m_mouseState.GetRecord().vecPosition.y)};
            MoveAlongDragPlane(m_planeDrag, *m_apCameras[m_nCurrentViewport], anMouse);
            m_bClickPending = false;
        }
        else if ((bPrimary || bNavigation || (bSecondary && bSchemeAlt)) && CanNavigate() && !m_bStrokeActive &&
                 !IsSpaceToolActive() && !pProjection->m_bLocked)
            pProjection->MouseMove(x, y, nDx, nDy, &m_mouseState, true, &bRebase);
    }
    else
    {
        const bool bHover = m_nodeManipulator.UpdateAtMouse(static_cast<int>(m_mouseState.GetRecord().vecPosition.x),
                                                            static_cast<int>(m_mouseState.GetRecord().vecPosition.y),
                                                            m_apCameras[m_nCurrentViewport]);
        bChanged = bHover;
        if (nUnder != m_nCurrentViewport)
        {
            m_nCurrentViewport = nUnder;
            RefreshManipulator();
            bChanged = true;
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
