// Mouse input of the tree window's view. The window's own hot spots come first: the current viewport's label,
// the LOD slider and its menu button, the wind panel and its four bars, the light corner and the square below
// it, the lightmap view and the message bar; the focus pick that the Target command arms; the light, fan and
// wind-strength drags with V and G. Everything else goes to the 3D view (navigation, manipulation, painting,
// picking), and "Viewport:Layout" follows the layout the view chose. Hit rectangles come from the last drawn
// overlay and are strict; the label and the lightmap view count their edges as inside.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "render/Light.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/OverlayLayout.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ErrorDialog.h"
#include "wind/Fan.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace
{
// The value of Qt::PointingHandCursor, cast back to Qt::CursorShape where it is used.
constexpr int c_nPointingHandCursor = 13;

// A box whose minimum and maximum are equal contains no point. In these boxes y grows upwards, so
// m_fMinY is the lower edge.
bool InsideStrict(const SOverlayBox& box, float x, float y)
{
    return x > box.m_fMinX && x < box.m_fMaxX && y > box.m_fMinY && y < box.m_fMaxY;
}

float KnobCentre(const SOverlayBox& box)
{
    return 0.5f * (box.m_fMinY + box.m_fMaxY);
}

// Whether the point lies in the triangle, its edges included.
bool InTriangle(const OxaVec2& a, const OxaVec2& b, const OxaVec2& c, float x, float y)
{
    // The sign of the cross product tells on which side of the edge p to q the point lies. For the
    // triangle (0,0), (4,0), (0,4), the point (1,1) gives 4, 8, 4 and is inside, while (5,1) gives
    // a -8 on the second edge and is outside.
    auto side = [x, y](const OxaVec2& p, const OxaVec2& q) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const float d1 = side(a, b);
    const float d2 = side(b, c);
    const float d3 = side(c, a);
    // Only mixed signs mean outside, so either winding works, and a zero, which is a point on an
    // edge's line, counts for neither side.
    const bool bNegative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool bPositive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(bNegative && bPositive);
}

// Stores the float only when it differs, clamped to the property's range.
void StoreClamped(OxaProperty* pProperty, float fValue)
{
    if (pProperty == nullptr)
        return;
    // std::clamp requires that the minimum is not above the maximum.
    const float fClamped = std::clamp(fValue, pProperty->GetMinimum(), pProperty->GetMaximum());
    // The stored value is narrowed to float before the comparison, so that both sides have the
    // precision that is written and an equal value causes no write.
    if (static_cast<float>(pProperty->GetFloat()) != fClamped)
        pProperty->SetAsFloat(fClamped);
}
} // namespace

// Works one way, from the display system to the property, and runs after a press or double click
// has gone to the view. Comparing first avoids a write on every click that leaves the layout
// alone.
void CTreeWindow::SyncLayoutProperty()
{
    OxaProperty* pLayout = GetWindowProperty(WP_LAYOUT);
    if (pLayout != nullptr && pLayout->GetClampedInt() != m_DisplaySystem.m_eLayout)
        pLayout->SetClampedInt(m_DisplaySystem.m_eLayout);
}

// Truncates the position itself, so MouseUp can pass the raw one. Passing whole numbers, as the
// other callers do, changes nothing.
bool CTreeWindow::IsOverMessageBar(float fX, float fY) const
{
    return InsideStrict(m_boxMessageBar, std::trunc(fX), std::trunc(fY));
}

// True also guarantees that the model has a fan. A bar drag goes on without asking again, which is
// why MouseMove tests the fan pointer itself.
bool CTreeWindow::IsWindPanelShown()
{
    CTreeModel& model = GetModel();
    const CFan* pFan = model.m_pFan;
    return !model.m_bWindOff && pFan != nullptr && pFan->m_pEnabled != nullptr && pFan->m_pEnabled->GetClampedBool() &&
           !model.m_sTimelineData.m_bWind;
}

// Two areas count: the wind panel while it is shown, for any button, and the square below the
// light corner, but only while button 0 is up.
bool CTreeWindow::IsOverWindHotSpot(const OxaMouseState& mouseState)
{
    const OxaVec2& vecPosition = mouseState.GetRecord().vecPosition;
    const float x = std::trunc(vecPosition.x);
    const float y = std::trunc(vecPosition.y);
    if (IsWindPanelShown() && InsideStrict(m_boxWindPanel, x, y))
        return true;
    // A press of button 0 in the square belongs to the view, so only the panel can claim it.
    if (g_pSysApp->MouseAction(0))
        return false;
    // With a pixel ratio of 1 and a window of 800 by 600, s is 65: the square covers x above 735
    // and y between 470 and 535. The light corner tested in MouseDown lies above 535.
    const float s = std::trunc(65.0f * g_pSysApp->GetDevicePixelRatio(true));
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    return x > w - s && y > h - 2.0f * s && y < h - s;
}

bool CTreeWindow::IsOnViewportLabel(float x, float y)
{
    CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
    if (pProjection == nullptr)
        return false;
    const SViewportRect rect = m_DisplaySystem.GetViewportRect(m_DisplaySystem.m_nCurrentViewport);
    // The label hangs from the viewport's upper left corner. A viewport with y 300 and height 300
    // has its top at 600, so the label takes y from 586 to 600. A label width of zero is never
    // hit.
    const float fLeft = static_cast<float>(rect.m_nX);
    const float fTop = static_cast<float>(rect.m_nY + rect.m_nHeight);
    const float fWidth = static_cast<float>(pProjection->GetLabelWidth());
    return fWidth > 0.0f && x >= fLeft && x <= fLeft + fWidth && y >= fTop - 14.0f && y <= fTop;
}

// The order of the tests is the order of priority: a hot spot that takes the press returns, and
// only a press that none of them wants reaches the view. The drag flags set here steer MouseMove
// until MouseUp clears them.
void CTreeWindow::MouseDown(OxaMouseState& mouseState)
{
    m_bLightmapPicked = false;
    const SMouseState& mouse = mouseState.GetRecord();
    const float x = std::trunc(mouse.vecPosition.x);
    const float y = std::trunc(mouse.vecPosition.y);
    CTreeModel& model = GetModel();
    if (mouse.nButton == 0 && IsOnViewportLabel(x, y))
    {
        ShowContextMenu(true);
        return;
    }
    // A new press drags no handle that the last one left behind.
    model.m_pHandDrawnStart = nullptr;
    // The focus pick that the navigation-focus command armed takes this press, also when nothing of the model
    // lies under the mouse; the point comes from the pick of the last move over the view.
    if (m_nDragNavigation == 1)
    {
        // The projection is that of the viewport the mouse hovers over, not the current one,
        // because the picked point belongs to it.
        if (m_DisplaySystem.m_bPointUnderMouseValid)
            if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nHoverViewport];
                pProjection != nullptr)
                pProjection->SetFocusPoint(m_DisplaySystem.m_vecPointUnderMouse);
        // One press disarms the command whether or not a point was set. With m_nDragNavigation
        // back at 0, MouseMove stops asking for focus picks.
        m_DisplaySystem.m_bMouseActionActive = false;
        m_nDragNavigation = 0;
        if (m_pViewWidget != nullptr)
            m_pViewWidget->setMouseTracking(false);
        return;
    }
    // Every press inside the slider's box ends here, even one that hits neither the knob nor the
    // menu button. What was hit is told by the hover flags of the last move.
    if (!model.m_bLightmapMode && model.m_bLodEnabled && InsideStrict(m_boxLodSlider, x, y))
    {
        if (g_pSysApp->MouseAction(2) || m_bLodMenuHovered)
        {
            m_bLodKnobDragged = false;
            ShowLodMenu();
        }
        else if (model.m_eLodPreviewMode == 0 && m_bLodKnobHovered)
        {
            m_bLodKnobDragged = true;
            // MouseMove subtracts this offset so that the knob does not jump to the mouse. With
            // the knob at 200 and a press at 206, the offset is 6, and a move to 226 puts the knob
            // at 220.
            m_fLodGrabOffset = y - m_fLodKnobPosition;
            g_pSysApp->RequestRedrawAll();
        }
        else
            m_bLodKnobDragged = false;
        return;
    }
    if (IsOverWindHotSpot(mouseState))
    {
        std::fill(std::begin(m_abWindBarDragged), std::end(m_abWindBarDragged), false);
        if (g_pSysApp->MouseAction(2))
            SlotNewWindMenu();
        else
        {
            // The first hovered bar wins and remembers where it was grabbed. The fourth is handled
            // apart: it follows the change in y, not the position, and so needs no offset.
            for (int nBar = 0; nBar < 3; ++nBar)
                if (m_abWindBarHovered[nBar])
                {
                    m_abWindBarDragged[nBar] = true;
                    m_afWindBarGrabOffset[nBar] = y - KnobCentre(m_aboxWindBars[nBar]);
                    break;
                }
            if (!m_abWindBarDragged[0] && !m_abWindBarDragged[1] && !m_abWindBarDragged[2])
                m_abWindBarDragged[3] = m_abWindBarHovered[3];
        }
        return;
    }
    const float s = std::trunc(65.0f * g_pSysApp->GetDevicePixelRatio(true));
    // The light corner takes every press made while button 0 is up, but only button 2 opens a
    // menu. With button 0 down the press goes on to the tests below.
    if (!g_pSysApp->MouseAction(0) && x > static_cast<float>(m_nWidth) - s && y > static_cast<float>(m_nHeight) - s)
    {
        if (g_pSysApp->MouseAction(2))
            ShowLightMenu(GetTreeModel().m_pLight);
        return;
    }
    if (g_pSysApp->MouseAction(0) && model.m_bLightmapMode)
    {
        OxaProperty* pPercent = GetWindowProperty(WP_LIGHTMAP_VIEW_PERCENT);
        const float v = pPercent != nullptr ? static_cast<float>(pPercent->GetFloat()) : 0.0f;
        const SLightmapViewRect rect =
            ComputeLightmapViewRect(static_cast<float>(m_nWidth), static_cast<float>(m_nHeight), v);
        const float m = rect.m_fMin;
        const float e = rect.m_fMax;
        if (x >= m && x <= e && y >= m && y <= e)
        {
            // The view is a square with the same limits in x and y. With m 20 and e 220, the
            // corner (0.5, 0.25) lands at (120, 70).
            auto place = [m, e](const OxaVec2& p) { return OxaVec2(m + p.x * (e - m), m + p.y * (e - m)); };
            const std::vector<OxaVec2>& vecCorners = model.m_vecLightmapCorners;
            // Three corners make a triangle and each triangle has one owner, so corners 3 to 5
            // belong to owner 1. The two bounds stop the loop at an incomplete last triangle or at
            // the end of the owners.
            for (size_t i = 0; i + 2 < vecCorners.size() && i / 3 < model.m_vecLightmapOwners.size(); i += 3)
            {
                const OxaVec2 a = place(vecCorners[i]);
                const OxaVec2 b = place(vecCorners[i + 1]);
                const OxaVec2 c = place(vecCorners[i + 2]);
                // When two corners coincide, InTriangle would accept any point on the line through
                // them, even far beyond the ends, so such triangles are skipped.
                const bool bDegenerate =
                    (a.x == b.x && a.y == b.y) || (b.x == c.x && b.y == c.y) || (a.x == c.x && a.y == c.y);
                if (bDegenerate || !InTriangle(a, b, c, x, y))
                    continue;
                // The first triangle hit decides. If it has no owner the search ends, and the
                // selection stays as it was.
                OxaDisplayObject* pOwner = model.m_vecLightmapOwners[i / 3];
                if (pOwner == nullptr)
                    break;
                // With Ctrl held the pick adds to the selection; otherwise it replaces it.
                if (!g_pSysApp->IsControlDown())
                    g_pSysApp->SelectAll(false);
                OxaDisplayObject* pSelected = pOwner;
                // Below the node edit mode a hit on a node selects its generator. A node without a
                // generator, or an owner that is no node, is selected itself.
                if (m_DisplaySystem.m_nodeManipulator.m_eEditMode < CNodeManipulator::c_nNodeEdit)
                    if (auto* pNode = dynamic_cast<CNode*>(pOwner); pNode != nullptr && pNode->GetGenerator())
                        pSelected = pNode->GetGenerator();
                pSelected->SetSelected(true);
                g_pSysApp->ActivateTreeWindow(nullptr);
                // The view never saw this press, so the flag makes MouseMove ignore the drag and
                // MouseUp keep the release from the view.
                m_bLightmapPicked = true;
                break;
            }
            return;
        }
    }
    // The release opens the messages.
    if (IsOverMessageBar(x, y))
        return;
    // From here the press is the view's. A drag flag left set would make the next move drag the
    // slider or a bar and keep the release from the view.
    m_bLodKnobDragged = false;
    std::fill(std::begin(m_abWindBarDragged), std::end(m_abWindBarDragged), false);
    m_DisplaySystem.MouseDown(mouseState);
    SyncLayoutProperty();

    // What follows concerns the context menu: button 2 alone opens it, and not while Alt
    // navigation uses that button.
    if (mouse.nButton != 2 || g_pSysApp->IsAltNavigation())
        return;
    if (model.m_pEditNode != nullptr && m_DisplaySystem.m_nodeManipulator.m_eFreehandTool != 6 &&
        g_pSysApp->IsSpaceDown())
        return;
    if (m_DisplaySystem.m_pPlacingObject != nullptr)
    {
        // During a placement the press cancels it in place of opening the menu. A second press
        // then gets the menu.
        m_DisplaySystem.m_pPlacingObject = nullptr;
        m_DisplaySystem.m_nPlacingMode = 0;
        g_pSysApp->RequestRedrawAll();
        return;
    }
    // Static, so it is shared by all calls and windows. If showing the menu handles events before
    // it returns, a press that arrives meanwhile leaves here without building a second menu.
    static bool s_bBuildingMenu = false;
    if (s_bBuildingMenu)
        return;
    s_bBuildingMenu = true;
    ShowContextMenu(false);
    s_bBuildingMenu = false;
}

void CTreeWindow::MouseDoubleClick(OxaMouseState& mouseState)
{
    // Both tests are needed: the hot spot includes the square, which answers even when the panel
    // is hidden. In that case the double click goes on to the view.
    if (IsWindPanelShown() && IsOverWindHotSpot(mouseState))
    {
        // The variance bar's caption promises a gust on a double click.
        if (m_abWindBarHovered[3])
            GetModel().m_sWindConfig.State.GustNow = true;
        return;
    }
    if (m_bMessageBarHovered)
        return;
    m_bLodKnobDragged = false;
    std::fill(m_abWindBarDragged, m_abWindBarDragged + 3, false);
    m_bLightmapPicked = false;
    m_DisplaySystem.MouseDoubleClick(mouseState);
    SyncLayoutProperty();
}

void CTreeWindow::MouseUp(OxaMouseState& mouseState)
{
    const SMouseState& mouse = mouseState.GetRecord();
    // Both the last move and the release must be over the bar, so a drag that ends elsewhere opens
    // nothing. The method does not return here: the rest of the release still runs.
    if (m_bMessageBarHovered && IsOverMessageBar(mouse.vecPosition.x, mouse.vecPosition.y) &&
        m_pMessagesDialog != nullptr)
    {
        m_pMessagesDialog->UpdateMessages();
        const QPoint ptCursor = QCursor::pos();
        // Centres the dialog on the mouse: with the cursor at (500, 400) and a dialog of 300 by
        // 200, its corner goes to (350, 300).
        m_pMessagesDialog->move(ptCursor.x() - m_pMessagesDialog->width() / 2,
                                ptCursor.y() - m_pMessagesDialog->height() / 2);
        m_pMessagesDialog->show();
    }
    g_pSysApp->ShowPropertyHelp(std::string());
    // While this flag is set MouseMove ignores every move. The release that ends the gesture
    // clears it and is itself dropped, so neither the view nor FinishHandleDrag sees it.
    if (m_bEditNodeLost)
    {
        m_bEditNodeLost = false;
        return;
    }
    CTreeModel& model = GetModel();
    if (!g_pSysApp->MouseAction(0) && !g_pSysApp->MouseAction(1))
        model.m_bNavigating = false;
    // The first hot-spot drag under way ends; without one the release is the view's.
    bool* apDrags[] = {&m_bLodKnobDragged,     &m_abWindBarDragged[0], &m_abWindBarDragged[1],
                       &m_abWindBarDragged[2], &m_abWindBarDragged[3], &m_bLightmapPicked};
    // The array holds pointers so that the flag found can be cleared through it. A press that a
    // slider, bar or lightmap pick took was never given to the view, so its release is withheld
    // too.
    bool* const* pActive = std::find_if(std::begin(apDrags), std::end(apDrags), [](bool* p) { return *p; });
    if (pActive != std::end(apDrags))
        **pActive = false;
    else
        m_DisplaySystem.MouseUp(mouseState);
    // Releasing another button while button 0 is still down must not end the stroke.
    if (!g_pSysApp->MouseAction(0))
        FinishHandleDrag();
    const bool bHadHover = model.m_pHoverObject != nullptr;
    // The hover buffers are marked dirty only if something was hovered, which spares the work on
    // an ordinary release.
    model.m_pHoverObject = nullptr;
    if (bHadHover)
        model.m_bHoverBuffersDirty = true;
    g_pSysApp->RequestRedrawAll();
}

// The node is finished before the pointers are cleared, since m_pHandDrawnNode is the only way to
// it here. Without a dragged node only the stroke state is reset.
void CTreeWindow::FinishHandleDrag()
{
    m_DisplaySystem.ResetStroke();
    CTreeModel& model = GetModel();
    // The node whose handle was dragged takes the end of its stroke and shows its control points again.
    if (CNode* pNode = model.m_pHandDrawnNode)
    {
        pNode->FinishStroke();
        pNode->BuildControlPoints();
    }
    model.m_pHandDrawnStart = nullptr;
    model.m_pHandDrawnNode = nullptr;
    model.m_fHandDrawnStrokeValue = -1.0f;
}

// Returns whether the window needs a redraw. The branches are tried in order: hand drawing, focus
// pick, slider, wind panel, message bar, lightmap pick, then the V and G drags and the view. Apart
// from the early return, bRebase always leaves as false, whatever the view wrote to it.
bool CTreeWindow::MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY)
{
    if (m_bEditNodeLost)
        return false;
    // The old hover flags are kept so that a redraw is asked for only when one of them changes.
    const bool bWasLodKnob = m_bLodKnobHovered;
    const bool bWasLodMenu = m_bLodMenuHovered;
    bool abWasBars[4];
    std::copy(std::begin(m_abWindBarHovered), std::end(m_abWindBarHovered), abWasBars);
    const bool bWasOverBar = m_bMessageBarHovered;
    m_bMessageBarHovered = false;
    const SMouseState& mouse = mouseState.GetRecord();
    const float x = std::trunc(mouse.vecPosition.x);
    const float y = std::trunc(mouse.vecPosition.y);
    CTreeModel& model = GetModel();
    // Only a move that drags the view below says the view is being navigated.
    model.m_bNavigating = false;
    // With a button held, a drag that began in the view may cross the slider or the wind panel
    // without being caught by them.
    const bool bGesture = g_pSysApp->MouseAction(0) || g_pSysApp->MouseAction(1);
    const bool bStroke = m_DisplaySystem.m_bStrokeActive;
    bool bRedraw = false;
    const bool bAnyWindDrag =
        std::any_of(std::begin(m_abWindBarDragged), std::end(m_abWindBarDragged), [](bool b) { return b; });

    if (IsHandDrawingActive() && !bStroke)
        bRedraw = m_DisplaySystem.MouseMove(mouseState, bRebase, fDeltaX, fDeltaY, 1.0f);
    else if (m_nDragNavigation != 0)
    {
        // Each move over the view looks for the focus point under the mouse in the next frame.
        m_DisplaySystem.m_nPendingPick = 6;
        m_DisplaySystem.MouseMove(mouseState, bRebase, fDeltaX, fDeltaY, 1.0f);
        bRedraw = true;
    }
    else
    {
        // The bars are cleared on each move and set again below if still hit, so a bar that the
        // mouse has left goes out.
        std::fill(std::begin(m_abWindBarHovered), std::end(m_abWindBarHovered), false);
        // A knob drag under way goes on outside the box; only the start of hovering needs the
        // mouse inside and no button held.
        if (m_bLodKnobDragged ||
            (!model.m_bLightmapMode && model.m_bLodEnabled && InsideStrict(m_boxLodSlider, x, y) && !bGesture))
        {
            // A preview mode other than 0 locks the knob and ends a drag already under way.
            if (model.m_eLodPreviewMode != 0)
                m_bLodKnobDragged = false;
            else if (!m_bLodKnobDragged)
                m_bLodKnobHovered = InsideStrict(m_boxLodKnob, x, y);
            if (!m_bLodKnobDragged)
                m_bLodMenuHovered = InsideStrict(m_boxLodMenu, x, y);
            // The knob's place on the track is turned round, so the upper end gives 0. With the
            // track from 100 to 300, an offset of 6 and y at 156, the fraction is 0.25 and the LOD
            // 0.75. The length test guards the division.
            if (m_bLodKnobDragged && m_fLodSliderEnd > m_fLodSliderStart)
                model.m_fManualLod = 1.0f - std::clamp((y - m_fLodGrabOffset - m_fLodSliderStart) /
                                                           (m_fLodSliderEnd - m_fLodSliderStart),
                                                       0.0f, 1.0f);
            if ((m_bLodKnobHovered || m_bLodMenuHovered) && m_pViewWidget != nullptr)
                m_pViewWidget->setCursor(QCursor(static_cast<Qt::CursorShape>(c_nPointingHandCursor)));
            bRedraw = bWasLodKnob != m_bLodKnobHovered || bWasLodMenu != m_bLodMenuHovered || m_bLodKnobDragged;
        }
        else if (bAnyWindDrag || (IsWindPanelShown() && InsideStrict(m_boxWindPanel, x, y) && !bGesture))
        {
            CFan* pFan = model.m_pFan;
            const bool bGusting = pFan != nullptr && pFan->IsGustingEnabled();
            // Hovering is frozen during a drag. Otherwise the strength bar can always be hovered,
            // the three gust bars only while gusting is enabled, and the break allows one at a
            // time.
            if (!bAnyWindDrag)
                for (int nBar = 0; nBar < 4; ++nBar)
                    if ((nBar == 0 || bGusting) && InsideStrict(m_aboxWindBars[nBar], x, y))
                    {
                        m_abWindBarHovered[nBar] = true;
                        break;
                    }
            const float fBottom = m_boxWindPanel.m_fMinY;
            const float h = m_boxWindPanel.m_fMaxY - m_boxWindPanel.m_fMinY;
            // The fan may be gone while a bar is still being dragged, and a panel without height
            // would make the divisions below fail.
            if (pFan != nullptr && h > 0.0f && bAnyWindDrag)
            {
                // Gives the dragged bar's place as a fraction of the panel's height. With the
                // bottom at 100, a height of 200, an offset of 5 and y at 155, the result is 0.25.
                auto f = [&](int nBar) {
                    return std::clamp((y - m_afWindBarGrabOffset[nBar] - fBottom) / h, 0.0f, 1.0f);
                };
                CSplineProperty* pGust = pFan->m_pGustStrength;
                if (m_abWindBarDragged[0] && pFan->m_pStrength != nullptr)
                    pFan->m_pStrength->SetAsFloat(f(0));
                else if (m_abWindBarDragged[1] && pGust != nullptr)
                {
                    // The gust bar is measured from the strength bar: a place of 0.7 with the
                    // strength at 0.4 gives a gust of 0.3. Dragged below the strength bar the
                    // difference turns negative, and the value stays at 0.026.
                    const float fValue = std::max(0.026f, f(1) - (KnobCentre(m_aboxWindBars[0]) - fBottom) / h);
                    if (pGust->m_fValue != fValue)
                    {
                        // The value is written straight into the member, so the notification must
                        // follow by hand.
                        pGust->m_fValue = fValue;
                        pGust->NotifyValuesChanged();
                    }
                }
                else if (m_abWindBarDragged[2])
                    StoreClamped(pFan->m_pGustFrequency, f(2));
                else if (m_abWindBarDragged[3] && pGust != nullptr && fDeltaY != 0.0f)
                {
                    // Variance changes by the move, not by position: 20 pixels on a panel 200 high
                    // add 0.1.
                    pGust->m_fVariance += fDeltaY / h;
                    pGust->NotifyValuesChanged();
                }
                g_pSysApp->RefreshPropertyBar(false, false);
            }
            bRedraw =
                bAnyWindDrag || !std::equal(std::begin(abWasBars), std::end(abWasBars), std::begin(m_abWindBarHovered));
        }
        else if (IsOverMessageBar(x, y))
            m_bMessageBarHovered = true;
        else if (m_bLightmapPicked)
            ;
        else
        {
            // Reached only when no hot spot holds the mouse, so the slider's highlights left by an
            // earlier move go out.
            m_bLodKnobHovered = false;
            m_bLodMenuHovered = false;
            // V turns the light and G the fan with button 0; G with button 1 changes the wind
            // strength. If both keys are held with button 0, V wins.
            if (g_pSysApp->MouseAction(0) && g_pSysApp->KeyState('V'))
                RotateLightByDrag(fDeltaX, fDeltaY);
            else if (g_pSysApp->MouseAction(0) && g_pSysApp->KeyState('G'))
                RotateFanByDrag(fDeltaX, fDeltaY);
            else if (g_pSysApp->MouseAction(1) && g_pSysApp->KeyState('G'))
                DragWindStrength(model.m_pFan, fDeltaY);
            else
            {
                const SMouseState& stored = GetMouseState();
                // While the left button is down, the second position sets the speed: 0 gives 2.5,
                // 0.6 gives 1.0 and 1 gives 0.
                const float fSpeed = stored.bLeftDown ? 2.5f * (1.0f - stored.vecSecondPosition.x) : 1.0f;
                // A handle under the mouse, none dragged, Space not held: the tree fades to its ghost while the
                // handle is pointed at. The handle that the mouse is over is what a move changes; the gizmo's
                // targets come from a pick in a frame, never from the move itself.
                auto fading = [this]() {
                    const CTransformManipulator& gizmo = m_DisplaySystem.m_transformManipulator;
                    return gizmo.m_nHoverHandle != 0 && gizmo.m_nActiveHandle == 0 && !g_pSysApp->IsSpaceDown();
                };
                // Taken before the view handles the move and compared afterwards, so a fade starts
                // only when the state changes, not on each move over a handle.
                const bool bFadingBefore = fading();
                bRedraw = m_DisplaySystem.MouseMove(mouseState, bRebase, fDeltaX, fDeltaY, fSpeed);
                bRedraw = bRedraw || bWasLodKnob != m_bLodKnobHovered || bWasLodMenu != m_bLodMenuHovered;
                // Asked after the view's turn, so a handle that became active in this very move is
                // taken into account.
                model.m_bNavigating = IsNavigatingDrag();
                if (const bool bFadingAfter = fading(); bFadingAfter != bFadingBefore)
                {
                    // The fade starts from the value shown now, so turning back halfway causes no
                    // jump. It ends a quarter of a second from now.
                    m_fFadeStart = m_fFadeValue;
                    m_fFadeEnd = g_pSysApp->GetElapsedSeconds() + 0.25f;
                    m_fFadeTarget = bFadingAfter ? 0.0f : 1.0f;
                    // The animation tick runs the fade, and it runs only at a requested frame: the view's own
                    // repaint after a move does not reach it.
                    g_pSysApp->RequestRedrawAll();
                }
                bRebase = false;
                bRedraw = bRedraw || bWasOverBar != m_bMessageBarHovered;
                UpdateHoverCursor();
                return bRedraw;
            }
            // Only the V and G drags get here, as the view's branch has returned above. The view's
            // own mouse action is ended, so that it does not go on beside them.
            m_DisplaySystem.m_bMouseActionActive = false;
            bRedraw = true;
        }
    }
    bRedraw = bRedraw || bWasOverBar != m_bMessageBarHovered;
    bRebase = false;
    UpdateHoverCursor();
    return bRedraw;
}

bool CTreeWindow::IsNavigatingDrag()
{
    // Dragging a handle of either manipulator edits the model; it does not move the view.
    if (m_DisplaySystem.m_transformManipulator.m_nActiveHandle != 0 || m_DisplaySystem.m_nodeManipulator.m_bDragging)
        return false;
    // Buttons 0 and 1 navigate by themselves; button 2 does so only with Alt navigation, as it
    // otherwise opens the context menu.
    return g_pSysApp->MouseAction(0) || g_pSysApp->MouseAction(1) ||
           (g_pSysApp->MouseAction(2) && g_pSysApp->IsAltNavigation());
}

void CTreeWindow::UpdateHoverCursor()
{
    // During a focus pick, hand drawing or a stroke the cursor is left alone.
    if (m_nDragNavigation != 0 || IsHandDrawingActive() || m_DisplaySystem.m_bStrokeActive || m_pViewWidget == nullptr)
        return;
    // Dragged bars count as well as hovered ones, because the hover flags are cleared on each move
    // and not set again during a drag.
    const bool bHot =
        m_bLodKnobHovered || m_bLodMenuHovered ||
        std::any_of(std::begin(m_abWindBarHovered), std::end(m_abWindBarHovered), [](bool b) { return b; }) ||
        std::any_of(std::begin(m_abWindBarDragged), std::end(m_abWindBarDragged), [](bool b) { return b; });
    if (bHot)
        m_pViewWidget->setCursor(QCursor(static_cast<Qt::CursorShape>(c_nPointingHandCursor)));
}

void CTreeWindow::MouseWheel(OxaMouseState& mouseState, int nDelta)
{
    // Limited before the cast to 16 bits below: 40000 would wrap to -25536 there and turn the
    // wheel the other way.
    const int nClamped = nDelta > 32767 ? 32767 : nDelta < -32768 ? -32768 : nDelta;
    if (g_pSysApp->KeyState('N'))
    {
        // The wheel scales the drawn normals instead of moving the camera.
        if (OxaProperty* pScale = FindProperty("General Rendering:Normals scale"))
            StoreClamped(pScale, std::max(0.01f, static_cast<float>(pScale->GetFloat()) + nClamped * 0.001f));
        // The bit is set, not flipped, so the normals show while they are being scaled, even if
        // the press of N has just turned them off.
        GetModel().m_uiDrawFlags |= 0x100;
        g_pSysApp->RequestRedrawAll();
        g_pSysApp->DockingBarsChanged();
        g_pSysApp->RequestRedrawAll();
        return;
    }
    if (m_DisplaySystem.MouseWheel(mouseState, static_cast<int16_t>(nClamped)))
        g_pSysApp->RequestRedrawAll();
}

// A sideways move turns the object about the vertical Z axis, an up or down move tilts it. The
// turn is built as one matrix and multiplied onto the object's rotation; its position stays.
void CTreeWindow::RotateByDrag(OxaTransform* pObject, float fDeltaX, float fDeltaY, bool bNegateDirection)
{
    if (pObject == nullptr)
        return;
    // Only the larger part of the move counts; a tie turns about the horizontal axis.
    if (std::fabs(fDeltaX) > std::fabs(fDeltaY))
        fDeltaY = 0.0f;
    else
        fDeltaX = 0.0f;
    OxaMatrix4 matObject;
    // An object that yields no matrix is left untouched.
    if (pObject->GetMatrix(matObject) == nullptr)
        return;
    OxaMatrix3 matTurn;
    // Shift doubles the sideways turn only; the tilt below uses a fixed quarter of the move.
    matTurn.RotateZ(fDeltaX * (g_pSysApp->IsShiftDown() ? 2.0f : 1.0f));
    // The first column of the object's matrix serves as its direction.
    OxaVec3 vecDirection(matObject[0], matObject[1], matObject[2]);
    if (bNegateDirection)
        vecDirection = vecDirection * -1.0f;
    OxaVec3 vecAxis(vecDirection.y, -vecDirection.x, 0.0f); // direction x Z
    // A direction straight up or down has no horizontal axis to tilt about. The length is then
    // zero, and normalizing it would divide by zero.
    if (vecAxis.Length() > 0.0f && fDeltaY != 0.0f)
    {
        vecAxis.Normalize();
        matTurn.RotateAboutAxis(vecAxis, fDeltaY * 0.25f);
    }
    OxaMatrix3 matCurrent;
    // Both matrices are stored by columns, with steps of 4 and 3: row 2 of column 1 is element 6
    // of the large one and element 5 of the small one.
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        for (int nRow = 0; nRow < 3; ++nRow)
            matCurrent[nRow + 3 * nColumn] = matObject[nRow + 4 * nColumn];
    OxaMatrix3 matNew = matTurn;
    // Starting from a copy keeps the fourth column and the last row, which the loops never write.
    OxaMatrix4 matResult = matObject;
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        for (int nRow = 0; nRow < 3; ++nRow)
        {
            // The turn stands on the left of the product, so it acts about the world's axes and
            // not the object's own.
            float fSum = 0.0f;
            for (int k = 0; k < 3; ++k)
                fSum += matNew[nRow + 3 * k] * matCurrent[k + 3 * nColumn];
            matResult[nRow + 4 * nColumn] = fSum;
        }
    pObject->SetMatrix(matResult);
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::RotateLightByDrag(float fDeltaX, float fDeltaY)
{
    // The negated direction reverses the tilt axis, so for equal matrices the same vertical drag
    // tilts the light the opposite way to the fan.
    RotateByDrag(GetModel().m_pLight, fDeltaX, fDeltaY, true);
}

void CTreeWindow::RotateFanByDrag(float fDeltaX, float fDeltaY)
{
    RotateByDrag(GetModel().m_pFan, fDeltaX, fDeltaY, false);
}

void CTreeWindow::DragWindStrength(CFan* pFan, float fDeltaY)
{
    // A drag of 40 pixels changes the strength by 0.1, and StoreClamped holds it within the
    // property's range.
    if (pFan != nullptr && pFan->m_pStrength != nullptr)
        StoreClamped(pFan->m_pStrength, static_cast<float>(pFan->m_pStrength->GetFloat()) + fDeltaY * 0.0025f);
}
