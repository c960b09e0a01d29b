// Mouse input of the tree window's view: the message bar's clicks, then the 3D view's navigation, picking and
// separators, with "Viewport:Layout" kept in step with the layout the view chose. The overlay's other hot spots
// (LOD slider, wind panel, light corner, lightmap view) and the context menus come with their own parts.
#include "tree_window/TreeWindow.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/ErrorDialog.h"

#include <QCursor>
#include <QWidget>

void CTreeWindow::SyncLayoutProperty()
{
    OxaProperty* pLayout = GetWindowProperty(WP_LAYOUT);
    if (pLayout != nullptr && pLayout->GetClampedInt() != m_DisplaySystem.m_eLayout)
        pLayout->SetClampedInt(m_DisplaySystem.m_eLayout);
}

bool CTreeWindow::IsOverMessageBar(float fX, float fY) const
{
    const float x = static_cast<float>(static_cast<int>(fX));
    const float y = static_cast<float>(static_cast<int>(fY));
    return x > m_boxMessageBar.m_fMinX && x < m_boxMessageBar.m_fMaxX && y > m_boxMessageBar.m_fMinY &&
           y < m_boxMessageBar.m_fMaxY;
}

void CTreeWindow::MouseDown(OxaMouseState& mouseState)
{
    m_bLightmapPicked = false;
    const SMouseState& mouse = mouseState.GetRecord();
    // The focus pick that the navigation-focus command armed takes this press, also when nothing of the model
    // lies under the mouse; the point comes from the pick of the last move over the view.
    if (m_nDragNavigation == 1)
    {
        if (m_DisplaySystem.m_bPointUnderMouseValid)
            if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
                pProjection != nullptr)
                pProjection->SetFocusPoint(m_DisplaySystem.m_vecPointUnderMouse);
        m_DisplaySystem.m_bMouseActionActive = false;
        m_nDragNavigation = 0;
        if (m_pViewWidget != nullptr)
            m_pViewWidget->setMouseTracking(false);
        return;
    }
    // The release opens the messages.
    if (IsOverMessageBar(mouse.vecPosition.x, mouse.vecPosition.y))
        return;
    m_DisplaySystem.MouseDown(mouseState);
    SyncLayoutProperty();
}

void CTreeWindow::MouseDoubleClick(OxaMouseState& mouseState)
{
    if (m_bMessageBarHovered)
        return;
    m_bLightmapPicked = false;
    m_DisplaySystem.MouseDoubleClick(mouseState);
    SyncLayoutProperty();
}

void CTreeWindow::MouseUp(OxaMouseState& mouseState)
{
    const SMouseState& mouse = mouseState.GetRecord();
    if (m_bMessageBarHovered && IsOverMessageBar(mouse.vecPosition.x, mouse.vecPosition.y) &&
        m_pMessagesDialog != nullptr)
    {
        m_pMessagesDialog->UpdateMessages();
        const QPoint ptCursor = QCursor::pos();
        m_pMessagesDialog->move(ptCursor.x() - m_pMessagesDialog->width() / 2,
                                ptCursor.y() - m_pMessagesDialog->height() / 2);
        m_pMessagesDialog->show();
    }
    g_pSysApp->ShowPropertyHelp(std::string());
    if (m_bEditNodeLost)
    {
        m_bEditNodeLost = false;
        return;
    }
    if (m_bLightmapPicked)
        m_bLightmapPicked = false;
    else
        m_DisplaySystem.MouseUp(mouseState);
    CTreeModel& model = GetModel();
    model.m_pHoverObject = nullptr;
    g_pSysApp->RequestRedrawAll();
}

bool CTreeWindow::MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY)
{
    if (m_bEditNodeLost)
        return false;
    const bool bWasOverBar = m_bMessageBarHovered;
    const SMouseState& mouse = mouseState.GetRecord();
    m_bMessageBarHovered = false;
    bool bRedraw = false;
    if (m_nDragNavigation != 0)
    {
        // Each move over the view looks for the focus point under the mouse in the next frame.
        m_DisplaySystem.m_nPendingPick = 6;
        m_DisplaySystem.MouseMove(mouseState, bRebase, fDeltaX, fDeltaY, 1.0f);
        bRedraw = true;
    }
    else if (!g_pSysApp->MouseAction(0) && !g_pSysApp->MouseAction(1) &&
             IsOverMessageBar(mouse.vecPosition.x, mouse.vecPosition.y))
        m_bMessageBarHovered = true;
    else
        bRedraw = m_DisplaySystem.MouseMove(mouseState, bRebase, fDeltaX, fDeltaY, 1.0f);
    return bRedraw || bWasOverBar != m_bMessageBarHovered;
}

void CTreeWindow::MouseWheel(OxaMouseState& mouseState, int nDelta)
{
    const int nClamped = nDelta > 32767 ? 32767 : nDelta < -32768 ? -32768 : nDelta;
    if (m_DisplaySystem.MouseWheel(mouseState, static_cast<int16_t>(nClamped)))
        g_pSysApp->RequestRedrawAll();
}
