// The manipulator painted into the active viewport after the scene: the trim stroke being captured, the bend
// tool's range, rings, twist arc and bend point, the paint brush's circles and strength slider, the vertex
// selection cursor and every handle. The shapes' points come from the GL-free placement routines; this file only
// draws them, and every GL change is inside a push and pop of attributes and matrices.
#include <GL/glew.h>

#include <GL/glu.h>

#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/VertexEditor.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"

#include <cmath>

namespace
{
constexpr float c_afCurrent[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float c_afLightBlue[4] = {0.447f, 0.733f, 1.0f, 1.0f};
constexpr float c_afPaleBlue[4] = {0.8f, 0.9f, 1.0f, 1.0f};
// Three floats, not four, so this and the grey must not go to ManipulatorColour, which reads
// af[3]. SetHandleColor scales them by its dimming factor and supplies the alpha itself.
constexpr float c_afNodeEditOrange[3] = {1.0f, 0.714f, 0.122f};
constexpr float c_afHandleGrey[3] = {0.831f, 0.867f, 0.827f};
constexpr float c_afOutline[4] = {0.1f, 0.1f, 0.1f, 1.0f};

void ManipulatorColour(const float* af)
{
    glColor4f(af[0], af[1], af[2], af[3]);
}

// Window coordinates relative to the viewport, for the gluOrtho2D projection of the viewport.
void ManipulatorWindowVertex(const SViewState& view, const OxaVec3& v)
{
    // Depth is dropped. With the viewport's left edge at window x 200, a point at x 250 lands at
    // 50.
    glVertex2f(v.x - static_cast<float>(view.m_nViewportX), v.y - static_cast<float>(view.m_nViewportY));
}

// Projection and modelview of window pixels over the viewport; PopWindowProjection restores both.
void PushWindowProjection(const SViewState& view)
{
    // The modelview mode is left current on return. The projection stack is guaranteed to be only
    // two deep, so these pairs are kept apart instead of nested: DrawSelectionCursor closes its
    // own before Draw opens the one for the window-space handles.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<double>(view.m_nViewportWidth), 0.0, static_cast<double>(view.m_nViewportHeight));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Must match one PushWindowProjection. It ends in modelview mode whatever mode was current before
// the push; inside the 3-D part of Draw, GL_TRANSFORM_BIT brings the caller's mode back.
void PopWindowProjection()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void ManipulatorWorldVertex(const OxaVec3& v)
{
    glVertex3f(v.x, v.y, v.z);
}
} // namespace

// Gives the two colours that alternate along the stroke. Kind 5 pairs light grey 0.8 with dark
// grey 0.2; the other kinds pair their table colour with black. A kind outside 0 to 5, such as 6,
// falls back to white and black without touching the table.
void CNodeManipulator::GetTrimStrokeColours(int nKind, float afA[4], float afB[4])
{
    static constexpr float c_aafA[6][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.5f, 1.0f},
                                           {1.0f, 0.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f},
                                           {0.0f, 0.5f, 1.0f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}};
    const bool bKnown = nKind >= 0 && nKind < 6;
    for (int i = 0; i < 4; ++i)
    {
        afA[i] = bKnown ? c_aafA[nKind][i] : 1.0f;
        afB[i] = nKind == 5 ? (i == 3 ? 1.0f : 0.2f) : (i == 3 ? 1.0f : 0.0f);
    }
}

// Also sets line width and point size, which the callers' outlines rely on. Handles are recognised
// by address, so pass the handle itself and not a copy. The current handle wins over the twist
// handle, and both ignore dimming; for the rest a dimmed orange becomes 0.4, 0.286, 0.049.
void CNodeManipulator::SetHandleColor(const SManipulatorHandle& handle) const
{
    glLineWidth(3.0f);
    glPointSize(6.0f);
    if (&handle == m_pCurrentHandle)
    {
        ManipulatorColour(c_afCurrent);
        return;
    }
    if (&handle == &m_hTwist)
    {
        ManipulatorColour(c_afLightBlue);
        return;
    }
    const float* af = m_eEditMode == c_nNodeEdit ? c_afNodeEditOrange : c_afHandleGrey;
    const float f = handle.m_bDimmed ? 0.4f : 1.0f;
    glColor4f(af[0] * f, af[1] * f, af[2] * f, 1.0f);
}

// Paints in layers, later ones over earlier ones where the depth test is off. The stroke comes
// before the node checks, so it shows even with no node to edit or while manipulation is
// suspended.
void CNodeManipulator::Draw(const SViewState* pView, bool bActiveViewport)
{
    if (pView == nullptr || !bActiveViewport)
        return;
    const SViewState& view = *pView;

    // 1. The trim stroke being captured.
    if (m_bStrokeActive && !m_vecStrokePoints.empty())
    {
        float afA[4];
        float afB[4];
        // A held Shift overrides the selected trim kind with kind 5 for the colours.
        GetTrimStrokeColours(g_pSysApp->IsShiftDown() ? 5 : m_eTrimKind, afA, afB);
        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT |
                     GL_COLOR_BUFFER_BIT);
        PushWindowProjection(view);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_LINE_STIPPLE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glLineWidth(4.0f);
        for (int nPass = 0; nPass < 2; ++nPass)
        {
            // The two patterns are complements: the first pass covers pixels 0 to 7 of each 16,
            // the second 8 to 15. The stipple counter restarts at glBegin and runs on through the
            // strip, so both passes stay in phase and leave no gaps.
            glLineStipple(1, nPass == 0 ? 0x00FF : 0xFF00);
            ManipulatorColour(nPass == 0 ? afA : afB);
            glBegin(GL_LINE_STRIP);
            // The points go in without subtracting the viewport origin, unlike those sent through
            // ManipulatorWindowVertex, so they are taken as already relative to the viewport.
            for (const OxaVec2& p : m_vecStrokePoints)
                glVertex2f(p.x, p.y);
            glEnd();
        }
        PopWindowProjection();
        glPopAttrib();
    }

    // 2 to 4. The vertex editor, the suspended state, the handles refreshed from their nodes.
    FollowGeometryGroup();
    CNode* pNode = EditNode();
    if (pNode == nullptr || g_pSysApp->IsManipulationSuspended())
        return;
    if (m_bLoadBendRange)
        UpdateHandles(&view, false);
    // The nodes are handed the address of this member copy and not of the caller's view, so the
    // pointer does not depend on the caller's object.
    m_view = view;
    // A non-zero gizmo value leaves the handles of m_vecHandles neither updated here nor drawn
    // below; the fixed handles are still drawn. The loop indexes and rereads the size because the
    // vector itself is passed to the call. A node owning three handles is called three times.
    if (m_nArtDirectorGizmo == 0)
        for (size_t i = 0; i < m_vecHandles.size(); ++i)
            if (CNode* pOwner = m_vecHandles[i].m_pOwner)
                pOwner->UpdateManipulators(m_vecHandles, &m_view);

    // 5. The 3-D state of the manipulator.
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT);
    // Clip planes left on by the scene would cut the handles. GL_TRANSFORM_BIT saves both their
    // enables and their equations, so DrawBendRing may overwrite plane 0.
    for (GLenum ePlane = GL_CLIP_PLANE0; ePlane <= GL_CLIP_PLANE5; ++ePlane)
        glDisable(ePlane);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_BLEND);
    // Colour blends as usual, but alpha is added. A smoothed edge of alpha 0.5 over a destination
    // alpha of 1 stays at 1 in a fixed-point buffer, where the usual factors would lower it to
    // 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnable(GL_LINE_SMOOTH);
    // The current program is not part of the attribute stack, so it is saved by hand. A return
    // added between here and the end of the method would leave the scene without its shader and
    // the stacks unbalanced.
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    glUseProgram(0);

    // 6. Pixel scales.
    UpdatePixelScales(view);

    // 7. The bend range.
    if (m_bBendGizmoDrawn && (m_nEnabledFixedHandles & 16) != 0 && pNode->CanBend())
    {
        // The range is drawn twice, wide in black and then narrow in colour. A 5 pixel line under
        // a 1 pixel line leaves a 2 pixel rim on each side; the start point gets 4 pixels from
        // sizes 18 and 10.
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT);
        glDisable(GL_DEPTH_TEST);
        glPointSize(15.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glLineWidth(5.0f);
        pNode->DrawBendRange(true, m_fRangeStart, m_fRangeEnd, m_fCurvature, 2, 15);
        const bool bCurrent = m_pCurrentHandle == &m_hSlideRange;
        ManipulatorColour(bCurrent ? c_afCurrent : c_afPaleBlue);
        glPointSize(8.0f);
        glLineWidth(1.0f);
        pNode->DrawBendRange(bCurrent, m_fRangeStart, m_fRangeEnd, m_fCurvature, 1, 12);
        glPointSize(18.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_POINTS);
        ManipulatorWorldVertex(m_vecRangeStartPoint);
        glEnd();
        glPointSize(10.0f);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_POINTS);
        ManipulatorWorldVertex(m_vecRangeStartPoint);
        glEnd();
        glPopAttrib();
    }

    // 8. The bend rings.
    if (m_bBendGizmoDrawn && m_hRingX.m_bShown && s_bBendGizmo && (m_nEnabledFixedHandles & 14) != 0)
    {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glLineWidth(6.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        // A radius in pixels turned into world units: at 0.02 units per pixel, 40 pixels become
        // 0.8.
        const float R = 40.0f * m_fWorldPerPixelRing;
        // The second round puts a point on each vertex, which fills the notches that wide line
        // segments leave at their joints.
        for (GLenum eMode : {static_cast<GLenum>(GL_LINE_STRIP), static_cast<GLenum>(GL_POINTS)})
        {
            glPointSize(6.0f);
            glBegin(eMode);
            for (int i = 0; i < 64; ++i)
            {
                // Dividing by 63 makes the last of the 64 points fall on the first, which closes
                // the circle, since a line strip does not close itself.
                const float a = 6.28318531f * static_cast<float>(i) / 63.0f;
                // The circle is spanned by the camera's right and up vectors, so it faces the
                // viewer however the rings are turned.
                ManipulatorWorldVertex(m_hRingX.m_vecPosition +
                            (view.m_vecCameraRight * std::cos(a) + view.m_vecCameraUp * std::sin(a)) * R);
            }
            glEnd();
        }
        // Pointers to the members, because the colour choice compares addresses with
        // m_pCurrentHandle.
        SManipulatorHandle* const apRings[3] = {&m_hRingX, &m_hRingY, &m_hRingZ};
        // Pass is the outer loop so that all black outlines are down before any coloured line;
        // otherwise one ring's outline would cover another ring's colour where they cross.
        for (int nPass = 0; nPass < 2; ++nPass)
            for (int nAxis = 0; nAxis < 3; ++nAxis)
                if (apRings[nAxis]->m_bShown)
                    DrawBendRing(*apRings[nAxis], nAxis, view, nPass);
        glEnable(GL_DEPTH_TEST);
    }

    // 9. The paint brush.
    if (m_eEditMode != c_nGeneratorEdit && m_eFreehandTool == c_nPaintTool && AcceptsPaintMode(*pNode, m_ePaintMode))
    {
        SBrushShape shape;
        PlaceBrushOutlines(view, shape);
        // While Space is down the circles lose their highlight and the strength slider is hidden.
        const bool bSpace = g_pSysApp->IsSpaceDown();
        glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_POINT_BIT);
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_LINE_STIPPLE);
        glLineWidth(2.0f);
        const auto loop = [](const std::vector<OxaVec3>& vecPoints) {
            glBegin(GL_LINE_LOOP);
            for (const OxaVec3& v : vecPoints)
                ManipulatorWorldVertex(v);
            glEnd();
        };
        const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        ManipulatorColour(m_pCurrentHandle == &m_hBrushSize && !bSpace ? c_afCurrent : afWhite);
        // Each circle is drawn twice with complementary stipples, so its two colours alternate
        // every 8 pixels and it stays visible on light and dark surfaces.
        glLineStipple(1, 0xFF00);
        loop(shape.vecOuter);
        ManipulatorColour(afBlack);
        glLineStipple(1, 0x00FF);
        loop(shape.vecOuter);
        ManipulatorColour(m_pCurrentHandle == &m_hBrushFalloff && !bSpace ? c_afCurrent : afBlack);
        glLineStipple(1, 0xFF00);
        loop(shape.vecInner);
        ManipulatorColour(c_afLightBlue);
        glLineStipple(1, 0x00FF);
        loop(shape.vecInner);
        if (!m_bPainting && !bSpace)
        {
            const bool bCurrent = m_pCurrentHandle == &m_hBrushStrength;
            // The same two end points serve as the track line or as its end dots, depending on the
            // mode.
            const auto segment = [&shape](GLenum eMode) {
                glBegin(eMode);
                ManipulatorWorldVertex(shape.vecTrackStart);
                ManipulatorWorldVertex(shape.vecTrackEnd);
                glEnd();
            };
            ManipulatorColour(bCurrent ? c_afCurrent : afBlack);
            glLineWidth(1.0f);
            glLineStipple(1, 0xFF00);
            segment(GL_LINES);
            glPointSize(9.0f);
            segment(GL_POINTS);
            ManipulatorColour(c_afLightBlue);
            glPointSize(6.0f);
            segment(GL_POINTS);
            glLineWidth(2.0f);
            glLineStipple(1, 0x00FF);
            segment(GL_LINES);
            // The knob's 15 pixel point under an 11 pixel one leaves a 2 pixel rim, and that rim
            // is what turns yellow when the slider is current.
            glPointSize(15.0f);
            ManipulatorColour(bCurrent ? c_afCurrent : afBlack);
            glBegin(GL_POINTS);
            ManipulatorWorldVertex(shape.vecKnob);
            glEnd();
            glPointSize(11.0f);
            ManipulatorColour(c_afLightBlue);
            glBegin(GL_POINTS);
            ManipulatorWorldVertex(shape.vecKnob);
            glEnd();
        }
        glPopAttrib();
    }

    // 10. The vertex selection.
    if (m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nVertexEditTool && pNode->HasEditableGeometry() &&
        !view.m_bDragging && pNode->m_pEditData != nullptr)
        if (CVertexEditor* pEditor = pNode->GetVertexEditor(m_nVertexEditSkin, m_nVertexEditLod, false))
        {
            // Without an existing editor neither the selection nor the cursor is drawn.
            pEditor->DrawSelection();
            DrawSelectionCursor(view);
        }

    // 11. The window-space handles.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    PushWindowProjection(view);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    if (m_nArtDirectorGizmo == 0)
        for (SManipulatorHandle& handle : m_vecHandles)
        {
            if (!IsHandleActive(handle))
                continue;
            // Handles of other nodes and those with a fixed bit are not drawn by this loop.
            // Emptying their outlines keeps shapes placed earlier from lingering in them.
            if (handle.m_pOwner != pNode || handle.m_nFixedBit != 0)
            {
                handle.m_vecOutline.clear();
                handle.m_vecWorldOutline.clear();
                continue;
            }
            if (handle.m_nShape == 4)
            {
                DrawArcHandle(handle, view);
                continue;
            }
            const bool bDisk = handle.m_nShape == 6;
            if (!bDisk && handle.m_nShape != 5)
                continue;
            // The placement fills m_vecOutline and decides whether there is anything to draw, so
            // it must come before the outline is read.
            if (!(bDisk ? PlaceNodeDiskOutline(handle, view) : PlaceArrowOutline(handle, view)))
                continue;
            SetHandleColor(handle);
            const std::vector<OxaVec3>& p = handle.m_vecOutline;
            glBegin(bDisk ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP);
            for (const OxaVec3& v : p)
                ManipulatorWindowVertex(view, v);
            glEnd();
            glLineWidth(3.0f);
            ManipulatorColour(c_afOutline);
            // The fill order is not the perimeter order. A disk's fan starts at its centre p[0],
            // so the outline runs from the last point down to p[1]. An arrow's strip zigzags
            // between its sides, so the edge is walked as 0, 1, 3, 5, 4, 2, which needs at least
            // six points.
            glBegin(GL_LINE_LOOP);
            if (bDisk)
                for (size_t k = p.size(); k-- > 1;)
                    ManipulatorWindowVertex(view, p[k]);
            else
                for (size_t k : {0u, 1u, 3u, 5u, 4u, 2u})
                    ManipulatorWindowVertex(view, p[k]);
            glEnd();
        }
    if (m_hMoveRotate.m_bShown && IsHandleActive(m_hMoveRotate))
        DrawDiskHandle(m_hMoveRotate, view);
    if (m_bBendGizmoDrawn)
    {
        if (m_bShowBendGizmo)
        {
            // Places the twist arc before it is drawn. The bend point further down is drawn even
            // when m_bShowBendGizmo is off.
            PlaceTwistHandle(view);
            DrawArcHandle(m_hTwist, view);
            if (m_hRangeSize.m_bShown)
                DrawDiskHandle(m_hRangeSize, view);
        }
        DrawDiskHandle(m_hBendPoint, view);
    }
    PopWindowProjection();
    glPopAttrib();

    // Undoes the switch to fixed-function drawing made before the pixel scales were updated.
    glUseProgram(static_cast<GLuint>(nProgram));
    glPopAttrib();
}

void CNodeManipulator::DrawArcHandle(SManipulatorHandle& handle, const SViewState& view)
{
    // A fixed bit of zero means the handle has no enable bit and is not filtered here.
    if (handle.m_nFixedBit != 0 && (m_nEnabledFixedHandles & handle.m_nFixedBit) == 0)
        return;
    if (!PlaceArcOutline(handle, view))
        return;
    SetHandleColor(handle);
    const std::vector<OxaVec3>& p = handle.m_vecOutline;
    glBegin(GL_QUAD_STRIP);
    for (const OxaVec3& v : p)
        ManipulatorWindowVertex(view, v);
    glEnd();
    // Only the colour changes; the outline keeps the 3 pixel width from SetHandleColor.
    ManipulatorColour(c_afOutline);
    glBegin(GL_LINE_LOOP);
    for (size_t k = 0; k < p.size(); k += 2)
        ManipulatorWindowVertex(view, p[k]);
    // The strip stores its two edges as alternating points. The loop goes out along the even ones
    // and back along the odd ones: six points give 0, 2, 4, 5, 3, 1. This needs an even count, and
    // the test against 2 keeps the unsigned index from wrapping.
    for (size_t k = p.size(); k >= 2; k -= 2)
        ManipulatorWindowVertex(view, p[k - 1]);
    glEnd();
}

void CNodeManipulator::DrawDiskHandle(SManipulatorHandle& handle, const SViewState& view)
{
    if ((handle.m_nFixedBit != 0 && (m_nEnabledFixedHandles & handle.m_nFixedBit) == 0) || EditNode() == nullptr)
        return;
    if (!PlaceFixedDiskOutline(handle, view))
        return;
    SetHandleColor(handle);
    // Replaces the general handle colour, and with it any dimming, unless the handle is current.
    // SetHandleColor is still needed for the current colour and the line width.
    if (&handle != m_pCurrentHandle)
    {
        if (&handle == &m_hMoveRotate && m_eEditMode == c_nNodeEdit)
            glColor4f(c_afNodeEditOrange[0], c_afNodeEditOrange[1], c_afNodeEditOrange[2], 1.0f);
        else
            ManipulatorColour(c_afLightBlue);
    }
    const std::vector<OxaVec3>& p = handle.m_vecOutline;
    glBegin(GL_QUAD_STRIP);
    for (const OxaVec3& v : p)
        ManipulatorWindowVertex(view, v);
    glEnd();
    ManipulatorColour(c_afOutline);
    glBegin(GL_LINE_LOOP);
    // Only the odd points, one edge of the strip, get an outline: six points give 5, 3, 1.
    for (size_t k = p.size(); k >= 2; k -= 2)
        ManipulatorWindowVertex(view, p[k - 1]);
    glEnd();
}

// Pass 0 computes the outline that pass 1 reuses, so pass 0 must run first for each ring in a
// frame. Unlike the arc and disk handles, a ring whose fixed bit is zero is not drawn.
void CNodeManipulator::DrawBendRing(SManipulatorHandle& ring, int nAxis, const SViewState& view, int nPass)
{
    if ((m_nEnabledFixedHandles & ring.m_nFixedBit) == 0 || EditNode() == nullptr)
        return;
    if (nPass == 0)
        PlaceRingOutline(ring, nAxis, view);
    SetHandleColor(ring);
    glDisable(GL_CULL_FACE);
    // Only the half facing the viewer remains.
    const OxaVec3 n = Cross(view.m_vecCameraRight, view.m_vecCameraUp);
    // Keeps points whose distance from the ring's centre along n is not negative. With n (0, 0, 1)
    // and the centre at z 5 the plane is (0, 0, 1, -5): z 6 gives 1 and stays, z 4 gives -1 and is
    // cut. GL transforms the plane by the modelview current at this call, so it must not run under
    // the window projection.
    const double adPlane[4] = {n.x, n.y, n.z, -static_cast<double>(Dot(n, ring.m_vecPosition))};
    glClipPlane(GL_CLIP_PLANE0, adPlane);
    glEnable(GL_CLIP_PLANE0);
    glDisable(GL_DEPTH_TEST);
    const bool bCurrent = &ring == m_pCurrentHandle;
    // 6 pixels of black under 2 of blue leave a 2 pixel rim. A current ring is yellow in both
    // passes and so appears as one solid 6 pixel line.
    glLineWidth(nPass == 0 ? 6.0f : 2.0f);
    if (bCurrent)
        ManipulatorColour(c_afCurrent);
    else if (nPass == 0)
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    else
        ManipulatorColour(c_afLightBlue);
    glBegin(GL_LINE_LOOP);
    for (const OxaVec3& v : ring.m_vecWorldOutline)
        ManipulatorWorldVertex(v);
    glEnd();
    glPointSize(nPass == 0 ? 6.0f : 2.0f);
    glBegin(GL_POINTS);
    for (const OxaVec3& v : ring.m_vecWorldOutline)
        ManipulatorWorldVertex(v);
    glEnd();
    glDisable(GL_CLIP_PLANE0);
    glEnable(GL_DEPTH_TEST);
}

// Shows the selection brush around the mouse while Space is held. It enables blending but sets no
// blend function, so it uses the one Draw has set.
void CNodeManipulator::DrawSelectionCursor(const SViewState& view)
{
    if (!g_pSysApp->IsSpaceDown())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glLineWidth(2.0f);
    PushWindowProjection(view);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    const float fX = static_cast<float>(m_nMouseX - view.m_nViewportX);
    const float fY = static_cast<float>(m_nMouseY - view.m_nViewportY);
    // The radius in pixels grows linearly with the brush size: 0 gives 10, 0.5 gives 105 and 1
    // gives 200.
    const float R = 10.0f + 190.0f * m_fSelectionBrushSize;
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < 64; ++i)
    {
        // Here the division is by 64, since a line loop adds the closing segment itself.
        const float a = 6.28318531f * static_cast<float>(i) / 64.0f;
        glVertex2f(fX + R * std::cos(a), fY + R * std::sin(a));
    }
    glEnd();
    // The sign's centre sits up and to the right, about 1.2 R from the mouse and so outside the
    // circle.
    const float cx = fX + 0.85f * R;
    const float cy = fY + 0.85f * R;
    // Control or Shift shows a plus, Alt or mouse action 2 a minus; plus wins when both apply, and
    // with none of them no sign is drawn.
    const bool bPlus = g_pSysApp->IsControlDown() || g_pSysApp->IsShiftDown();
    if (bPlus || g_pSysApp->IsAltDown() || g_pSysApp->MouseAction(2))
    {
        glBegin(GL_LINES);
        glVertex2f(cx - 4.0f, cy);
        glVertex2f(cx + 4.0f, cy);
        if (bPlus)
        {
            glVertex2f(cx, cy - 4.0f);
            glVertex2f(cx, cy + 4.0f);
        }
        glEnd();
    }
    PopWindowProjection();
    glPopAttrib();
}
