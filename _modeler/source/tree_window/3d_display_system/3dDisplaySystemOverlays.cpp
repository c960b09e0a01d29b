// The overlays the 3D view draws over each viewport's scene: the height ruler with its size figure, the focus
// lines, the camera's viewport hook, the node manipulator, the transform manipulator with its readouts and the
// force debug marks.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/HeightRuler.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/3d_display_system/TransformManipulatorMath.h"
#include "tree_window/TreeWindow.h"

#include <GL/glu.h>

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// Colours blend as usual by source alpha, while alpha adds up. Drawing alpha 0.5 over an opaque
// pixel gives 0.5 + 1, clamped to 1, so the target stays opaque. With the colour factors used for
// alpha as well, it would drop to 0.5 * 0.5 + 1 * 0.5 = 0.75.
void SeparateBlend()
{
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
}

// Works from the matrices and viewport stored in the camera record, not from the current GL
// matrices, so it may be called between matrix pushes. The result is in window pixels counted from
// the bottom left and includes the viewport's own offset. False means the outputs must not be
// used.
bool ProjectToWindow(const SViewportCamera& view, const OxaVec3& p, double& dX, double& dY)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    double dZ = 0.0;
    return gluProject(p.x, p.y, p.z, view.m_adModelView, view.m_adProjection, anViewport, &dX, &dY, &dZ) == GL_TRUE;
}

// An orthographic projection over the viewport's pixels with an identity model-view, undone by EndPixels.
void BeginPixels(const SViewportCamera& view)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, view.m_nViewportSizeWidth, 0.0, view.m_nViewportSizeHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

// Pairs with BeginPixels, one call for one call. GL guarantees only two levels on the projection
// stack, so the pair must not be nested. The matrix mode is left at model-view, which the drawing
// code after it relies on.
void EndPixels()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

// GL reads the sixteen floats column by column, so a translation sits in elements 12 to 14.
void MultMatrix(const OxaMatrix4& mat)
{
    glMultMatrixf(mat.m);
}
} // namespace

// Draws in a fixed order, later overlays over earlier ones: ruler, focus lines, camera hook,
// manipulators, force marks. The ruler and focus lines restore their own enable switches, whereas
// lighting and texturing switched off after the camera hook stay off when this returns.
void C3dDisplaySystem::DrawViewportOverlays(SViewportCamera& view)
{
    if (IsHeightRulerShown())
        DrawHeightRuler(view);
    // The point under the mouse belongs to the current viewport, so the other viewports get no
    // focus lines.
    if (m_nDrawnViewport == m_nCurrentViewport && m_bShowFocusLines && !m_bRenderingSquare)
        DrawFocusLines(view);
    glUseProgram(0);
    if (view.m_pCamera != nullptr)
        view.m_pCamera->DrawInViewport(&view);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // A beauty render still gets the camera's hook above, but none of the editing aids below.
    if (g_pSysApp->IsBeautyRender())
        return;
    const bool bCurrent = m_nDrawnViewport == m_nCurrentViewport;
    if (!g_pSysApp->IsManipulatorHidden())
    {
        m_nodeManipulator.Draw(&view, bCurrent);
        // While the bend or paint tool works on a node, the transform manipulator is left out.
        // Both conditions are needed: with the tool chosen but no node under edit, the manipulator
        // still draws.
        const bool bFreehandEditing = m_nodeManipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit &&
                                      (m_nodeManipulator.m_eFreehandTool == CNodeManipulator::c_nBendTool ||
                                       m_nodeManipulator.m_eFreehandTool == CNodeManipulator::c_nPaintTool);
        if (!(bFreehandEditing && m_pTreeModel != nullptr && m_pTreeModel->m_pEditNode != nullptr))
            DrawTransformManipulator(view);
    }
    if (m_pTreeModel != nullptr && m_pTreeModel->m_bShowForceDebug && !m_pTreeModel->m_vecForceDebugMarks.empty())
        DrawForceDebugMarks(view);
}

// Decides for DrawHeightRuler, which uses the tree model without testing it, so every new caller
// of the ruler must ask here first. The checks on the model come first because the bounding box is
// read from it at the end.
bool C3dDisplaySystem::IsHeightRulerShown() const
{
    if (m_bRenderingSquare || !m_bShowHeight || m_pTreeModel == nullptr || m_pTreeModel->m_bConcealed)
        return false;
    if (IsRenderingImage() || g_pSysApp->IsBeautyRender())
        return false;
    // The ruler runs along z, so a view onto the XY plane would see it end on, as a point.
    const CProjection* pProjection = m_apProjections[m_nDrawnViewport];
    if (pProjection != nullptr && const_cast<CProjection*>(pProjection)->GetProjectionType() == CProjection::eXYPlane)
        return false;
    // An empty or non-finite box gives no height to measure and would send the ruler's vertices
    // and ticks to useless positions.
    const OxaBox& box = m_pTreeModel->GetBoundingBox();
    return box.IsValid() && std::isfinite(box.m_vecMax.x) && std::isfinite(box.m_vecMax.z);
}

// Draws the ruler in the plane y = 0: a vertical line from the ground to the top of the model's
// box, its ticks, and a thicker foot line back to the origin. The size figure and the height label
// follow only when the size indicator is above 0. Call it only when IsHeightRulerShown returns
// true.
void C3dDisplaySystem::DrawHeightRuler(SViewportCamera& view)
{
    const OxaBox& box = m_pTreeModel->GetBoundingBox();
    const OxaGrid* pGrid = m_apGrids[m_nCurrentViewport];
    // Without a grid the ruler falls back to a unit of 1 and a mid grey.
    const int nUnit = pGrid != nullptr ? pGrid->GetDef()->m_nSpacing : 1;
    const OxaVec4 vecColor = pGrid != nullptr ? pGrid->GetDef()->m_vecGridColor : OxaVec4(0.4f, 0.4f, 0.4f, 1.0f);
    const float fIndicator = g_pSysApp->GetSizeIndicator();
    const float fMaxZ = box.m_vecMax.z;
    const SHeightRuler ruler = LayOutHeightRuler(box.m_vecMax.x, fMaxZ, nUnit, fIndicator);

    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    SeparateBlend();
    glDisable(GL_LINE_SMOOTH);
    glLineWidth(2.0f);
    glUseProgram(0);
    glColor4f(vecColor.x, vecColor.y, vecColor.z, vecColor.w);
    glBegin(GL_LINES);
    glVertex3f(ruler.m_fRulerX, 0.0f, 0.0f);
    glVertex3f(ruler.m_fRulerX, 0.0f, fMaxZ);
    for (const float fTick : ruler.m_vecTicks)
    {
        glVertex3f(ruler.m_fRulerX, 0.0f, fTick);
        glVertex3f(ruler.m_fRulerX + ruler.m_fTick, 0.0f, fTick);
    }
    glEnd();
    glLineWidth(3.0f);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(ruler.m_fRulerX, 0.0f, 0.0f);
    glEnd();
    // The top is projected here, but the label is drawn after the figure, so that the text lies
    // over it.
    double dTopX = 0.0;
    double dTopY = 0.0;
    const bool bTop = ProjectToWindow(view, OxaVec3(ruler.m_fRulerX, 0.0f, fMaxZ), dTopX, dTopY);

    if (fIndicator > 0.0f)
    {
        // The figure stands at the ruler's foot, turned to face the camera about the vertical.
        const float S = fIndicator / 0.945f;
        // S is the side of the textured quad along z and H its width, half of that. An indicator
        // of 1.89 gives S = 2 and H = 1: the quad runs from -0.066 to 1.934 in z and from -0.084
        // to 0.916 across, so it reaches slightly below the ground.
        const float H = 0.5f * S;
        OxaVec3 vecRight(view.m_vecCameraRight.x, view.m_vecCameraRight.y, 0.0f);
        // Looking along the vertical can leave a right vector without a horizontal part. It is
        // then not normalised, which would divide by 0, and atan2(0, 0) below gives an angle of 0.
        if (vecRight.x != 0.0f || vecRight.y != 0.0f)
            vecRight = vecRight.Normalized();
        glPushMatrix();
        glTranslatef(ruler.m_fRulerX, 0.0f, 0.0f);
        // atan2 returns radians and glRotatef takes degrees, hence the factor 180 / pi. With the
        // camera's right along +y the angle is 90 degrees, which turns the quad from the x axis
        // onto the y axis.
        glRotatef(std::atan2(vecRight.y, vecRight.x) * 57.29578f, 0.0f, 0.0f, 1.0f);
        // The quad's transparent parts would otherwise write depth and hide what is drawn behind
        // them later. The depth mask is not in the attribute groups pushed above, so it is
        // switched back by hand.
        glDepthMask(GL_FALSE);
        glColor4f(vecColor.x, vecColor.y, vecColor.z, vecColor.w);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, ruler.m_bSmall ? m_texSquirrel.GetTextureId() : m_texMan.GetTextureId());
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex3f(-0.084f * H, 0.0f, -0.033f * S);
        glTexCoord2f(1.0f, 0.0f);
        glVertex3f(0.916f * H, 0.0f, -0.033f * S);
        glTexCoord2f(1.0f, 1.0f);
        glVertex3f(0.916f * H, 0.0f, 0.967f * S);
        glTexCoord2f(0.0f, 1.0f);
        glVertex3f(-0.084f * H, 0.0f, 0.967f * S);
        glEnd();
        glDisable(GL_TEXTURE_2D);
        glDepthMask(GL_TRUE);
        glPopMatrix();

        if (bTop)
        {
            BeginPixels(view);
            m_text.SetAlignment(10);
            m_text.SetHeight(12.0f);
            glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
            glRasterPos2f(0.0f, 0.0f);
            // The viewport's offset is taken off because the pixel projection starts at 0 in the
            // viewport's own corner.
            glTranslatef(static_cast<float>(dTopX - view.m_nViewportX), static_cast<float>(dTopY - view.m_nViewportY),
                         0.0f);
            if (g_sTextureTextFont.m_bInitialized)
            {
                OxaTextureText::Begin();
                m_text.Draw(ruler.m_strLabel, 0.0f);
            }
            EndPixels();
        }
    }
    glPopAttrib();
}

// Draws four lines from the point under the mouse to the corners of the ground box at z = 0. They
// are drawn twice, first wide and coloured, then narrow and white, which leaves a coloured edge of
// one pixel on either side of the white core.
void C3dDisplaySystem::DrawFocusLines(SViewportCamera& /*view*/)
{
    // Lines toward an empty ground box would run to the empty-box values, far off screen: none then.
    if (!m_boxGround.IsValid())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    SeparateBlend();
    // Without depth writes the wide lines leave nothing in the depth buffer that could reject the
    // white lines running along the same path.
    glDepthMask(GL_FALSE);
    const OxaVec3& p = m_vecPointUnderMouse;
    const OxaVec3& lo = m_boxGround.m_vecMin;
    const OxaVec3& hi = m_boxGround.m_vecMax;
    const auto lines = [&]() {
        glBegin(GL_LINES);
        const float afCorners[4][2] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
        for (const auto& afCorner : afCorners)
        {
            glVertex3f(p.x, p.y, p.z);
            glVertex3f(afCorner[0], afCorner[1], 0.0f);
        }
        glEnd();
    };
    // The cast gives null when the owner is missing or of another type, and the lines then keep
    // the yellow edge.
    auto* pWindow = dynamic_cast<CTreeWindow*>(m_pOwner);
    if (pWindow != nullptr && pWindow->m_nDragNavigation == 1)
        glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
    else
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    glLineWidth(4.0f);
    lines();
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glLineWidth(2.0f);
    lines();
    glPopAttrib();
}

// Draws either the translate and scale handles or the rotation rings, by the bits of the gizmo
// mode; translate or scale wins when both are set. The size is updated for this viewport first,
// since both branches draw with it. The readouts come last, in the current viewport only.
void C3dDisplaySystem::DrawTransformManipulator(SViewportCamera& view)
{
    CTransformManipulator& gizmo = m_transformManipulator;
    gizmo.UpdateSize(view);
    if (gizmo.m_vecTargets.empty())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    // Clip planes left on by the scene would cut the gizmo. The pushed enable group brings them
    // back at the end.
    for (int i = 0; i < 6; ++i)
        glDisable(GL_CLIP_PLANE0 + i);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glUseProgram(0);
    if (gizmo.m_bSmoothManipulatorLines)
    {
        SeparateBlend();
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_POINT_SMOOTH);
    }
    else
        glDisable(GL_BLEND);
    glLineWidth(2.0f);
    gizmo.m_fManipulatorAlpha = 1.0f;
    const float A = gizmo.m_fManipulatorAlpha;
    const uint32_t uiMode = gizmo.m_uiGizmoMode;
    glMatrixMode(GL_MODELVIEW);
    if ((uiMode & CTransformManipulator::c_uiTranslateOrScale) != 0)
    {
        // The parts behind the scene show faintly, then the whole gizmo over what is in front.
        glPushMatrix();
        // The drag offset is applied after the gizmo's matrix in code, so it is measured along the
        // gizmo's own axes.
        MultMatrix(gizmo.m_matDraw);
        glTranslatef(gizmo.m_vecDragOffset.x, gizmo.m_vecDragOffset.y, gizmo.m_vecDragOffset.z);
        glDisable(GL_DEPTH_TEST);
        gizmo.DrawHandles(0.3f);
        glEnable(GL_DEPTH_TEST);
        gizmo.DrawHandles(1.0f);
        glDisable(GL_DEPTH_TEST);
        glPopMatrix();
    }
    else if ((uiMode & CTransformManipulator::c_uiRotate) != 0)
    {
        const OxaVec3& p = gizmo.m_vecPosition;
        const float r = gizmo.m_fSize;
        const OxaVec3& v = view.m_vecViewDirection;
        const OxaVec3& u = view.m_vecCameraRight;
        const int nActive = gizmo.m_nActiveHandle;
        const int nHover = gizmo.m_nHoverHandle;
        // A handle being dragged takes the highlight alone. Hovering counts only while no handle
        // is active, so dragging one ring across another does not light the second.
        const auto lit = [&](int nHandle) { return nActive == nHandle || (nActive == 0 && nHover == nHandle); };
        glPointSize(3.0f);
        glColor4f(1.0f, 1.0f, 1.0f, A);
        glBegin(GL_POINTS);
        glVertex3f(p.x, p.y, p.z);
        glEnd();
        OxaVec3 avecRim[30];
        // The rim starts at the camera's right and turns about the view direction in 30 steps of
        // 12 degrees, a full 360, so the disc faces the viewer. Point 5 lies 60 degrees round.
        for (int i = 0; i < 30; ++i)
            avecRim[i] = p + TransformDirection(u * r, RotationAbout(v, static_cast<float>(i) * 12.0f));
        const bool bDisc = lit(CTransformManipulator::eRotateTumble);
        const float fGrey = bDisc ? 0.75f : 0.25f;
        glColor4f(fGrey, fGrey, fGrey, 0.15f * A);
        // Culling is off for the fan so that the disc fills whichever way its rim winds.
        glDisable(GL_CULL_FACE);
        glBegin(GL_TRIANGLE_FAN);
        for (const OxaVec3& q : avecRim)
            glVertex3f(q.x, q.y, q.z);
        glEnd();
        glEnable(GL_CULL_FACE);
        if (bDisc)
        {
            glColor4f(1.0f, 1.0f, 0.0f, A);
            glLineWidth(4.0f);
        }
        else
            glColor4f(0.75f, 0.75f, 0.75f, A);
        glBegin(GL_LINE_LOOP);
        for (const OxaVec3& q : avecRim)
            glVertex3f(q.x, q.y, q.z);
        glEnd();
        glLineWidth(2.0f);
        // Only the half of each ring that faces the viewer.
        const OxaVec3 n = Cross(u, view.m_vecCameraUp).Normalized();
        // The plane passes through the gizmo's position p: a point q is kept when n.x * q.x + n.y
        // * q.y + n.z * q.z - Dot(n, p) is not negative. GL transforms the plane by the model-view
        // matrix current at glClipPlane, so this must come before the gizmo's matrix is multiplied
        // in. The disc and rim above are drawn unclipped.
        const GLdouble adPlane[4] = {n.x, n.y, n.z, -static_cast<double>(Dot(n, p))};
        glClipPlane(GL_CLIP_PLANE0, adPlane);
        glEnable(GL_CLIP_PLANE0);
        glPushMatrix();
        MultMatrix(gizmo.m_matDraw);
        glTranslatef(gizmo.m_vecDragOffset.x, gizmo.m_vecDragOffset.y, gizmo.m_vecDragOffset.z);
        static const uint32_t s_auiBits[3] = {CTransformManipulator::c_uiAxisX, CTransformManipulator::c_uiAxisY,
                                              CTransformManipulator::c_uiAxisZ};
        static const float s_afColors[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int nAxis = 0; nAxis < 3; ++nAxis)
        {
            // A ring is drawn only when its axis bit is set in the mode.
            if ((uiMode & s_auiBits[nAxis]) == 0)
                continue;
            if (lit(CTransformManipulator::eRotateX + nAxis))
            {
                glColor4f(1.0f, 1.0f, 0.0f, A);
                glLineWidth(4.0f);
            }
            else
                glColor4f(s_afColors[nAxis][0], s_afColors[nAxis][1], s_afColors[nAxis][2], A);
            glBegin(GL_LINE_LOOP);
            for (int i = 0; i < 30; ++i)
            {
                // The line loop closes itself, so the angle stops at 29/30 of a turn and no point
                // is repeated.
                const float a = static_cast<float>(i) / 30.0f * 2.0f * static_cast<float>(M_PI);
                const float c = r * std::cos(a);
                const float s = r * std::sin(a);
                if (nAxis == 0)
                    glVertex3f(0.0f, c, s);
                else if (nAxis == 1)
                    glVertex3f(c, 0.0f, s);
                else
                    glVertex3f(c, s, 0.0f);
            }
            glEnd();
            glLineWidth(2.0f);
        }
        glPopMatrix();
        glDisable(GL_CLIP_PLANE0);
    }
    if (gizmo.m_bShowText && m_nDrawnViewport == m_nCurrentViewport && view.m_nViewportSizeWidth != 0 &&
        view.m_nViewportSizeHeight != 0)
        DrawManipulatorTexts(view);
    glPopAttrib();
}

// Writes the readouts around the gizmo's projected position: the relative one 25 pixels above, the
// absolute one 25 below, both only while a handle is active, and the hover label 50 above. The
// different offsets keep all three apart when they show together.
void C3dDisplaySystem::DrawManipulatorTexts(SViewportCamera& view)
{
    CTransformManipulator& gizmo = m_transformManipulator;
    OxaTextureText text;
    text.SetAlignment(9);
    text.SetHeight(8.0f);
    // This replaces the text stored in the gizmo, not just the one drawn, since one absolute value
    // cannot describe several targets.
    if (gizmo.m_vecTargets.size() >= 2)
        gizmo.m_strAbsoluteReadout = "a[multiple selections]";
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    if (g_sTextureTextFont.m_bInitialized)
    {
        SeparateBlend();
        glEnable(GL_TEXTURE_2D);
        OxaTextureText::Begin();
    }
    else
        g_pSysApp->Print("<error> OxaTextureText is not initialized.\n");
    double dX = 0.0;
    double dY = 0.0;
    if (ProjectToWindow(view, gizmo.m_vecPosition, dX, dY))
    {
        BeginPixels(view);
        // The projected position counts from the window's corner, the pixel projection from the
        // viewport's. In a viewport starting at x = 400, a projected x of 650 becomes 250.
        const float x = static_cast<float>(dX - view.m_nViewportX);
        const float y = static_cast<float>(dY - view.m_nViewportY);
        if (gizmo.m_nActiveHandle != 0)
        {
            if (!gizmo.m_strRelativeReadout.empty())
                DrawManipulatorLabel(text, x, y + 25.0f, gizmo.m_strRelativeReadout);
            if (!gizmo.m_strAbsoluteReadout.empty())
                DrawManipulatorLabel(text, x, y - 25.0f, gizmo.m_strAbsoluteReadout);
        }
        if (gizmo.m_nHoverHandle != 0)
            DrawManipulatorLabel(text, x, y + 50.0f, gizmo.HoverLabel());
        EndPixels();
    }
    glPopAttrib();
}

// Draws each mark as a line from its position along its direction, with a point at the start.
// Depth testing is off, so the order of drawing alone decides what lies on top: black outline
// before colour, line before point, and later marks over earlier ones.
void C3dDisplaySystem::DrawForceDebugMarks(SViewportCamera& view)
{
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_POINT_BIT);
    glUseProgram(0);
    SeparateBlend();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDepthMask(GL_FALSE);
    auto* pWindow = dynamic_cast<CTreeWindow*>(m_pOwner);
    for (const SForceDebugMark& mark : m_pTreeModel->m_vecForceDebugMarks)
    {
        const OxaVec3 a(mark.m_afPosition[0], mark.m_afPosition[1], mark.m_afPosition[2]);
        const OxaVec3 b = a + OxaVec3(mark.m_afDirection[0], mark.m_afDirection[1], mark.m_afDirection[2]);
        // The outline takes the mark's own alpha, so a faint mark gets an equally faint outline.
        // It is 3 pixels wider: a line of width 2 lies over a black one of 5, which shows 1.5
        // pixels on each side.
        const float fOutline = mark.m_afColor[3];
        glDisable(GL_TEXTURE_2D);
        glLineWidth(mark.m_fLineWidth + 3.0f);
        glColor4f(0.0f, 0.0f, 0.0f, fOutline);
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
        glLineWidth(mark.m_fLineWidth);
        glColor4fv(mark.m_afColor);
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
        glPointSize(mark.m_fPointSize + 3.0f);
        glColor4f(0.0f, 0.0f, 0.0f, fOutline);
        glBegin(GL_POINTS);
        glVertex3f(a.x, a.y, a.z);
        glEnd();
        glPointSize(mark.m_fPointSize);
        glColor4fv(mark.m_afColor);
        glBegin(GL_POINTS);
        glVertex3f(a.x, a.y, a.z);
        glEnd();
        // Labels go to the window's overlay texts; without an owner window there is nowhere to show them.
        double dAx = 0.0;
        double dAy = 0.0;
        double dBx = 0.0;
        double dBy = 0.0;
        // The label goes to the tip of the mark. Comparing the two projected ends tells whether
        // the mark points right or left on screen, which chooses the first argument. A mark
        // pointing straight at the viewer has equal x values and takes the second choice.
        if (!mark.m_strLabel.empty() && pWindow != nullptr && ProjectToWindow(view, a, dAx, dAy) &&
            ProjectToWindow(view, b, dBx, dBy))
            pWindow->AddOverlayText(dBx > dAx ? 3 : 5, mark.m_afLabelColor, mark.m_strLabel, static_cast<float>(dBx),
                                    static_cast<float>(dBy), 18.0f);
    }
    glDepthMask(GL_TRUE);
    glPopAttrib();
}
