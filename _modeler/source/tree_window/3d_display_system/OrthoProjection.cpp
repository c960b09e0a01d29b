/*
 * Shows the scene flat along one axis, with the grid's view rectangle m_cView as the view state
 * that panning, zooming, fitting and restoring all change. Each plane supplies only an axis
 * mapping and the matching rotation; the shared code works in (u, v, w) and maps back to world
 * space for selection boxes and dropped cameras. Mouse handlers let the base class act first, then
 * refresh and snap the grid's mouse point and update the drag mode that DrawOverlayLabel draws
 * from. SetExtents has to run before ZoomExtents, which reads the stored box, and it sets the
 * depth that Apply uses for picking.
 */
#include <GL/glew.h>

#include "tree_window/3d_display_system/OrthoProjection.h"

#include "forces/SceneCamera.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaXMLInterface.h"
#include "tree_window/TreeViewStatics.h"

#include <GL/glu.h>
#include <cfloat>
#include <cmath>

namespace
{
// The nearest whole number, halves away from zero.
float RoundHalfAway(float f)
{
    // Truncating and then looking at the remainder treats both signs alike: -2.5 truncates to -2,
    // the remainder is 0.5, and the result is -3. Adding 0.5 up front could instead push a value
    // just below a half over the edge.
    const float fWhole = std::trunc(f);
    if (std::fabs(f - fWhole) >= 0.5f)
        return fWhole + (f < 0.0f ? -1.0f : 1.0f);
    return fWhole;
}

bool IsFiniteRect(const SGridRect& rect)
{
    return std::isfinite(rect.x0) && std::isfinite(rect.y0) && std::isfinite(rect.x1) && std::isfinite(rect.y1);
}

// Whether a grid state read from a saved camera can stand as the view: every number read finite and a proper view
// rectangle. The rectangles of no zoom or fit yet are the finite empty rectangle; the zoom history is not saved.
bool IsUsableGridState(const OxaGridDef& grid)
{
    const float afValues[] = {
        grid.m_fDensity,       grid.m_fUnits,         grid.m_fGridDensity, grid.m_vecMouse.x,
        grid.m_vecMouse.y,     grid.m_vecAnchor.x,    grid.m_vecAnchor.y,  grid.m_vecGridColor.x,
        grid.m_vecGridColor.y, grid.m_vecGridColor.z, grid.m_fRotUnits,    grid.m_fScaleUnits,
        grid.m_fNearClip,      grid.m_fFarClip,       grid.m_fUnitsScale,  grid.m_fZoomThreshhold};
    for (const float f : afValues)
        if (!std::isfinite(f))
            return false;
    for (const SGridRect* pRect : {&grid.m_cTarget, &grid.m_cOriginal, &grid.m_cZoom})
        if (!IsFiniteRect(*pRect))
            return false;
    return grid.m_cView.IsValid();
}

// The rectangle refitted about its centre to e = height / width, keeping its height; the old one when the result
// is no proper rectangle.
SGridRect RefitToAspect(const SGridRect& rect, float e)
{
    // With x from 0 to 4, y from 0 to 2 and e = 1, the centre is 2 and the half width 1, so x
    // becomes 1 to 3 while y stays.
    const float fCentre = (rect.x0 + rect.x1) * 0.5f;
    const float fHalf = (rect.y1 - rect.y0) / e * 0.5f;
    const SGridRect result{fCentre - fHalf, rect.y0, fCentre + fHalf, rect.y1};
    // Also an infinite width (a map of no height) is kept out: nothing could be drawn or picked in it.
    return result.IsValid() ? result : rect;
}
} // namespace

void COrthoProjection::Apply(bool bPicking)
{
    OxaGridDef* pGrid = m_pGrid->GetDef();
    SViewportCamera& view = *m_pViewportCamera;
    // No projection for drawing is loaded further down, so the one in force after this call is the
    // one the scene gets.
    pGrid->Draw2D();
    if (bPicking)
    {
        const SGridRect& rect = pGrid->m_cView;
        int anViewport[4] = {};
        ReadGlViewport(anViewport);
        glMatrixMode(GL_PROJECTION);
        // The matrix stack serves as scratch space: the pick projection is built on a pushed copy,
        // read back into the viewport camera and popped, which leaves the drawing projection
        // untouched.
        glPushMatrix();
        glLoadIdentity();
        // OpenGL multiplies on the right, so the pick matrix must come before glOrtho to act on
        // its result. It narrows the volume to 6 by 6 pixels around the mouse, and the viewport
        // origin is added because gluPickMatrix expects window coordinates.
        gluPickMatrix(m_nMouseX + anViewport[0], m_nMouseY + anViewport[1], 6.0, 6.0, anViewport);
        // Before any extents there is no depth: glOrtho refuses equal planes, so the grid's far clip stands in.
        const double dDepth = m_fDepth > 0.0f ? m_fDepth : pGrid->m_fFarClip;
        glOrtho(rect.x0, rect.x1, rect.y0, rect.y1, -dDepth, dDepth);
        glGetDoublev(GL_PROJECTION_MATRIX, view.m_adPickProjection);
        // The pop has to precede the switch to GL_MODELVIEW, since it acts on the stack of the
        // current matrix mode.
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    view.m_bOrthographic = true;
    ApplyAxisRotation();
    CaptureViewMatrices(bPicking);
}

void CXZPlane::ApplyAxisRotation() const
{
    // Turns world (x, y, z) into (x, z, -y), exactly what CXZPlane::WorldToPlane returns: (1, 2,
    // 3) becomes (1, 3, -2). The two must stay in step, or picking and selection would disagree
    // with the picture.
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
}

void CYZPlane::ApplyAxisRotation() const
{
    // The rotation issued last reaches the points first: the turn about z makes (1, 2, 3) into (2,
    // -1, 3), then the turn about x gives (2, 3, 1), the same as CYZPlane::WorldToPlane.
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
}

void COrthoProjection::DrawOverlayLabel(bool bActive, bool bShow)
{
    const OxaGridDef* pGrid = m_pGrid->GetDef();
    if (pGrid->m_nDragMode != 0)
    {
        glPushAttrib(GL_ENABLE_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        // The rectangle uses immediate mode and fixed colours, so a shader left bound would
        // override them. The entry point exists only from OpenGL 2.0 on.
        if (GLEW_VERSION_2_0)
            glUseProgram(0);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit per pixel, because MouseMove stores the corners of m_cZoom as mouse coordinates
        // and not as grid coordinates.
        glOrtho(0.0, pGrid->m_nMapWidth, 0.0, pGrid->m_nMapHeight, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The inner push adds GL_LINE_BIT so that the line widths set below are undone too; each
        // push has its own pop at the end of the block.
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
        const SGridRect& box = pGrid->m_cZoom;
        // The corners may come in any order, as a drag to the left or downward makes x1 or y1 the
        // smaller; a line loop draws the same rectangle either way.
        auto outline = [&box]() {
            glBegin(GL_LINE_LOOP);
            glVertex2f(box.x0, box.y0);
            glVertex2f(box.x1, box.y0);
            glVertex2f(box.x1, box.y1);
            glVertex2f(box.x0, box.y1);
            glEnd();
        };
        if (pGrid->m_nDragMode == 2)
        {
            // A dark halo under the yellow line keeps the rectangle visible on a light background.
            glLineWidth(2.0f);
            glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
            outline();
            glLineWidth(1.0f);
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        }
        else
        {
            glLineWidth(1.0f);
            glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        }
        outline();
        glPopAttrib();
        glPopAttrib();
    }
    CProjection::DrawOverlayLabel(bActive, bShow);
}

void COrthoProjection::SetExtents(const OxaBox& box)
{
    // Stored before the depth test, so ZoomExtents sees the new box even when the depth is left
    // alone.
    m_boxExtents = box;
    const OxaVec3 vecMin = WorldToPlane(box.m_vecMin);
    const OxaVec3 vecMax = WorldToPlane(box.m_vecMax);
    // Both ends count by absolute value because a mapping may negate w. In the xz plane, y from -3
    // to 10 gives w = 3 and -10, hence a depth of 40.
    const float fDepth = 4.0f * std::max(std::fabs(vecMin.z), std::fabs(vecMax.z));
    // An empty box or one flat at w = 0 gives no volume to look into (glOrtho refuses equal planes): the depth
    // stays as it was.
    if (!std::isfinite(fDepth) || !(fDepth > 0.0f))
        return;
    m_fDepth = fDepth;
    OxaGridDef* pGrid = m_pGrid->GetDef();
    pGrid->m_fNearClip = -m_fDepth;
    pGrid->m_fFarClip = m_fDepth;
}

void COrthoProjection::ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    const OxaVec3 vecMin = WorldToPlane(m_boxExtents.m_vecMin);
    const OxaVec3 vecMax = WorldToPlane(m_boxExtents.m_vecMax);
    m_pGrid->GetDef()->FitRect(OxaVec2(std::min(vecMin.x, vecMax.x), std::min(vecMin.y, vecMax.y)),
                               OxaVec2(std::max(vecMin.x, vecMax.x), std::max(vecMin.y, vecMax.y)));
}

void COrthoProjection::ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin)
{
    const OxaVec3 vecA = WorldToPlane(box.m_vecMin);
    const OxaVec3 vecB = WorldToPlane(box.m_vecMax);
    // The margin scales the size about the centre: u from 2 to 6 with a margin of 1.5 has centre 4
    // and half width 3, so 1 to 7 is fitted.
    const OxaVec2 vecCentre((vecA.x + vecB.x) * 0.5f, (vecA.y + vecB.y) * 0.5f);
    const OxaVec2 vecHalf(fMargin * std::fabs(vecB.x - vecA.x) * 0.5f, fMargin * std::fabs(vecB.y - vecA.y) * 0.5f);
    m_pGrid->GetDef()->FitRect(vecCentre - vecHalf, vecCentre + vecHalf);
}

bool COrthoProjection::GetSelectionBox(OxaBox& box, bool& bCrossing)
{
    // Set by LeftButtonUp once a selection drag ends. Until then both output arguments are left
    // untouched.
    if (!m_bSelectionDone)
        return false;
    const OxaVec2& p = m_vecPressPoint;
    const OxaVec2& q = m_vecReleasePoint;
    // A drag from (0, 5) to (4, 1) is not crossing; the reverse drag is, and so is one with no
    // movement along u or v, since both comparisons are strict.
    bCrossing = !(q.x > p.x && p.y > q.y);
    const OxaVec3 vecA = PlaneToWorld(OxaVec3(std::min(p.x, q.x), std::min(p.y, q.y), -FLT_MAX));
    const OxaVec3 vecB = PlaneToWorld(OxaVec3(std::max(p.x, q.x), std::max(p.y, q.y), FLT_MAX));
    // The mapping may turn w around: order each world axis.
    box = OxaBox(OxaVec3(std::min(vecA.x, vecB.x), std::min(vecA.y, vecB.y), std::min(vecA.z, vecB.z)),
                 OxaVec3(std::max(vecA.x, vecB.x), std::max(vecA.y, vecB.y), std::max(vecA.z, vecB.z)));
    return true;
}

OxaVec2 COrthoProjection::SnappedGridPoint() const
{
    const OxaGridDef* pGrid = m_pGrid->GetDef();
    // This is the position the grid last recorded, which is why the release and move handlers call
    // UpdateGridMousePosition before asking for the snapped point.
    const OxaVec2 vecPoint = pGrid->m_vecMouse;
    const float fStep = pGrid->m_fDensity * pGrid->m_fUnits;
    // A step of nothing (or not a number) has no points to snap to.
    if (!pGrid->m_bTransSnap || !std::isfinite(fStep) || fStep == 0.0f)
        return vecPoint;
    // With a density of 0.5 and units of 10 the step is 5, so 12.6 becomes 2.52 steps, rounds to 3
    // and snaps to 15.
    return OxaVec2(RoundHalfAway(vecPoint.x / fStep) * fStep, RoundHalfAway(vecPoint.y / fStep) * fStep);
}

void COrthoProjection::LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::LeftButtonDown(x, y, pState, bNavigate);
    m_vecPressPoint = SnappedGridPoint();
    if (m_bMiddleButtonDown || !bNavigate)
        return;
    // Drag mode 1 is the zoom box and 2 the selection rectangle; LeftButtonUp and DrawOverlayLabel
    // test the same numbers.
    m_pGrid->GetDef()->BeginDrag(x, y, g_pSysApp->IsShiftDown() ? 1 : 2);
}

void COrthoProjection::LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::LeftButtonUp(x, y, pState, bNavigate);
    OxaGridDef* pGrid = m_pGrid->GetDef();
    UpdateGridMousePosition(x, y);
    m_vecReleasePoint = SnappedGridPoint();
    if (bNavigate && HasDragStarted())
    {
        if (pGrid->m_nDragMode == 1)
        {
            // The zoom box is completed by the grid itself, so the return skips the mode reset
            // below.
            pGrid->EndDrag();
            return;
        }
        if (pGrid->m_nDragMode == 2)
            m_bSelectionDone = true;
    }
    pGrid->m_nDragMode = 0;
}

void COrthoProjection::MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MiddleButtonDown(x, y, pState, bNavigate);
    // Cancels a rectangle in progress: a later left release finds mode 0 and neither zooms nor
    // selects.
    m_pGrid->GetDef()->m_nDragMode = 0;
    m_vecPressPoint = SnappedGridPoint();
}

void COrthoProjection::MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MiddleButtonUp(x, y, pState, bNavigate);
    m_pGrid->GetDef()->m_nDragMode = 0;
    UpdateGridMousePosition(x, y);
    m_vecReleasePoint = SnappedGridPoint();
}

void COrthoProjection::MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase)
{
    CProjection::MouseMove(x, y, dx, dy, pState, bNavigate, pRebase);
    UpdateGridMousePosition(x, y);
    m_vecMovePoint = SnappedGridPoint();
    if (!bNavigate)
        return;
    OxaGridDef* pGrid = m_pGrid->GetDef();
    // A plane view has a fixed direction, so the rotate gesture is free to stretch the rectangle.
    if (g_pSysApp->IsRotateGesture())
    {
        // The rectangle's free corner follows the mouse.
        pGrid->m_cZoom.x1 = static_cast<float>(x);
        pGrid->m_cZoom.y1 = static_cast<float>(y);
    }
    else if (g_pSysApp->IsPanGesture(false))
    {
        Pan(dx, dy);
    }
    else if (g_pSysApp->IsZoomGesture(false))
    {
        // The two settings combine: scheme two flips dy alone and reversed zooming flips both, so
        // with both on dy keeps its sign and only dx is negated.
        int nDy = g_pSysApp->IsControlSchemeTwo() ? -dy : dy;
        int nDx = dx;
        if (g_bReverseZooming)
        {
            nDx = -nDx;
            nDy = -nDy;
        }
        pGrid->Zoom(nDx, nDy);
    }
}

void COrthoProjection::Pan(int dx, int dy)
{
    OxaGridDef* pGrid = m_pGrid->GetDef();
    if (g_bReversePanning)
    {
        dx = -dx;
        dy = -dy;
    }
    const SGridRect& view = pGrid->m_cView;
    // The shift is the dragged share of the map times the view's size, negated so the content
    // follows the mouse: 40 of 400 pixels in a view 20 wide moves it by -2. A map size of zero
    // yields an infinity or NaN, which the check below rejects.
    const float fShiftX = (view.x1 - view.x0) * (-static_cast<float>(dx) / static_cast<float>(pGrid->m_nMapWidth));
    const float fShiftY = (view.y1 - view.y0) * (-static_cast<float>(dy) / static_cast<float>(pGrid->m_nMapHeight));
    SGridRect cand{view.x0 + fShiftX, view.y0 + fShiftY, view.x1 + fShiftX, view.y1 + fShiftY};
    // Written so that a coordinate that is not a number also rejects the move.
    if (!(cand.x0 < cand.x1) || !(cand.y0 < cand.y1))
        return;
    const float S = pGrid->m_fZoomThreshhold;
    bool bWidened = false;
    if (cand.x1 - cand.x0 < S)
    {
        // Grows the view slightly past the threshold so rounding cannot leave it short: with S = 1
        // and a width of 0.4, e is 0.301 and the new width 1.002.
        const float e = (S - (cand.x1 - cand.x0)) * 0.5f + 0.001f * S;
        cand.x0 -= e;
        cand.x1 += e;
        bWidened = true;
    }
    if (cand.y1 - cand.y0 < S)
    {
        const float e = (S - (cand.y1 - cand.y0)) * 0.5f + 0.001f * S;
        cand.y0 -= e;
        cand.y1 += e;
        bWidened = true;
    }
    if (!cand.IsValid())
        return;
    pGrid->m_cView = cand;
    // A plain shift keeps the proportions, but widening may have changed one axis alone, so the
    // aspect has to be restored.
    if (bWidened)
        pGrid->FitToWindowAspect();
}

void COrthoProjection::MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate)
{
    CProjection::MouseWheel(x, y, nDelta, pState, bNavigate);
    // Reversed zooming and the alternate scheme cancel each other: a delta of 120 gives 60 when
    // both or neither are on, and -60 when just one is.
    const int k = g_bReverseZooming == g_pSysApp->IsAlternateControlScheme() ? 2 : -2;
    m_pGrid->GetDef()->Zoom(0, static_cast<int>(nDelta) / k);
}

void COrthoProjection::SetViewportSize(uint32_t uiWidth, uint32_t uiHeight)
{
    CProjection::SetViewportSize(uiWidth, uiHeight);
    OxaGridDef* pGrid = m_pGrid->GetDef();
    pGrid->m_nMapWidth = static_cast<int>(uiWidth);
    pGrid->m_nMapHeight = static_cast<int>(uiHeight);
    const float e = pGrid->m_nMapWidth < 1
                        ? 1.0f
                        : static_cast<float>(pGrid->m_nMapHeight) / static_cast<float>(pGrid->m_nMapWidth);
    // Earlier views are refitted as well, so that each one matches the new window shape when it is
    // used again.
    for (SGridRect& rect : pGrid->m_vecHistory)
        rect = RefitToAspect(rect, e);
    pGrid->m_cView = RefitToAspect(pGrid->m_cView, e);
}

void COrthoProjection::SaveXml(OxaXMLInterface& xml)
{
    CProjection::SaveXml(xml);
    if (g_pSysApp->IsRestoringSnapshot())
        return; // undo and redo leave the view where it is
    if (m_strSavedCamera.empty())
        return;
    xml.AppendChild("SavedCamera");
    xml.WriteChildString("m_strSavedCamera", m_strSavedCamera);
    xml.GoToParent();
}

bool COrthoProjection::LoadXml(OxaXMLInterface& xml)
{
    CProjection::LoadXml(xml);
    if (g_pSysApp->IsRestoringSnapshot())
        return true;
    // Only the text is taken over here; the view itself changes when RestoreSavedCamera is called.
    // A model without this element still loads successfully.
    if (xml.GoToChild("SavedCamera"))
    {
        m_strSavedCamera = xml.ReadChildString("m_strSavedCamera", m_strSavedCamera);
        xml.GoToParent();
    }
    return true;
}

void COrthoProjection::SaveCamera()
{
    OxaMasterXMLInterface xml;
    xml.NewDocument("Grid", "SavedCamera");
    m_pGrid->SaveXml(xml);
    m_strSavedCamera = xml.SaveToString();
}

void COrthoProjection::RestoreSavedCamera()
{
    if (m_strSavedCamera.empty())
        return;
    OxaMasterXMLInterface xml;
    if (!xml.LoadFromString(m_strSavedCamera))
        return;
    // Read into a copy first, so that a damaged state never reaches the view.
    OxaGridDef* pGrid = m_pGrid->GetDef();
    // Starting from the live state means that whatever LoadXml does not set keeps its present
    // value.
    OxaGridDef loaded = *pGrid;
    loaded.LoadXml(xml);
    if (!IsUsableGridState(loaded))
        return;
    *pGrid = loaded;
}

void COrthoProjection::DropCamera(CSceneCamera* pCamera, const OxaBox& boxScene)
{
    const SGridRect& view = m_pGrid->GetDef()->m_cView;
    pCamera->SetName(GetDroppedCameraName());
    // Type 1 goes with the width, height and depth set here; the perspective view drops its camera
    // with type 0 and a field of view.
    pCamera->m_pType->SetClampedInt(1);
    pCamera->m_pWidth->SetAsFloat(view.x1 - view.x0);
    pCamera->m_pHeight->SetAsFloat(view.y1 - view.y0);
    float fDepth = 0.0f;
    float fCentre = 0.0f;
    if (boxScene.IsValid())
    {
        // In the xz plane, y from -3 to 10 gives w = 3 and -10: the depth is 13 and the centre
        // -3.5, which PlaneToWorld turns back into y = 3.5. Without a valid scene box both stay 0.
        const float fA = WorldToPlane(boxScene.m_vecMin).z;
        const float fB = WorldToPlane(boxScene.m_vecMax).z;
        fDepth = std::fabs(fB - fA);
        fCentre = (fA + fB) * 0.5f;
    }
    pCamera->m_pDepth->SetAsFloat(fDepth);
    pCamera->SetTranslation(PlaneToWorld(OxaVec3((view.x0 + view.x1) * 0.5f, view.y0, fCentre)));
    pCamera->SetRotation(GetDroppedCameraRotation());
}
