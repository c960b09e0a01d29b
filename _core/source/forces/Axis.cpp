/*
 * Draws the three axis lines and their labels with fixed-function OpenGL in a small square
 * viewport near the upper right corner of the view. Draw first filters by pass, render kind and
 * indicator mode, then takes the square from GetCornerViewport and sets up a small camera that
 * copies the main camera's orientation but not its position. Lines come first, labels after, and
 * the view's viewport, scissor and matrices are put back at the end. It needs a current GL
 * context.
 */
#include <GL/glew.h>

#include "forces/Axis.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"

#include <GL/glu.h>

#include <cmath>

namespace
{
constexpr double c_dCornerFieldOfView = 20.0;
constexpr float c_fCornerDistance = 3.1f;
// Half the corner view's height at the origin is 3.1 * tan(10 degrees), about 0.547, so line ends
// at 0.28 and label anchors at 0.36 stay inside the square however the scene is turned.
constexpr float c_fLineLength = 0.28f;
constexpr float c_fLabelDistance = 0.36f;
constexpr float c_fAlpha = 0.7f;
} // namespace

CAxis::CAxis(CTreeModel* pModel) : m_pModel(pModel)
{
    m_text.SetHeight(1.0f);
    m_text.SetKeepMatrix(true);
    m_text.SetAlignment(9);
}

SGuid CAxis::GetClassGuid() const
{
    // {8f4a48d1-9a45-4726-afd6-ed3c141022c3}
    return SGuid::FromHalves(0x8f4a48d19a454726ull, 0xafd6ed3c141022c3ull);
}

void CAxis::InitGraphics()
{
    m_text.SetHeight(10.0f);
    m_text.SetAlignment(3);
}

// Works in device pixels with y counted upwards, as glViewport does. For a viewport of 800 by 600
// at (0, 0) and ratio 1 the size is 65, x is 800 - 130 + 13 = 683 and y is 600 - 65 - 16 = 519,
// which leaves 52 pixels free on the right and 16 above.
CAxis::SCornerViewport CAxis::GetCornerViewport(int nX, int nY, int nWidth, int nHeight, float fPixelRatio)
{
    SCornerViewport corner;
    corner.m_nSize = static_cast<int>(65.0f * fPixelRatio);
    const int v = corner.m_nSize;
    corner.m_nX = nX + nWidth - 2 * v + static_cast<int>(0.2f * static_cast<float>(v));
    corner.m_nY = nY + nHeight - v - static_cast<int>(0.25f * static_cast<float>(v));
    return corner;
}

void CAxis::Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag)
{
    // Every early return lies before the first push, so the attribute and matrix stacks stay
    // balanced. The null test has to come before the reads of the view state.
    if (nPass != 0 || pViewState == nullptr || pViewState->m_bShadowRender || g_pSysApp->IsOverlayHidden() ||
        g_pSysApp->IsBeautyRender())
        return;
    const int nMode = pViewState->m_nAxisIndicatorMode;
    if (nMode != 2 && !(nMode == 1 && IsSelected()))
        return;

    // The lines and labels rely on the fixed-function pipeline, which a shader program left bound
    // would replace.
    if (GLEW_VERSION_2_0)
        glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_ALPHA_TEST);
    if (GLEW_ARB_multisample)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);

    const SCornerViewport corner =
        GetCornerViewport(pViewState->m_nViewportX, pViewState->m_nViewportY, pViewState->m_nViewportWidth,
                          pViewState->m_nViewportHeight, g_pSysApp->GetDevicePixelRatio(true));
    glViewport(corner.m_nX, corner.m_nY, corner.m_nSize, corner.m_nSize);
    // The scissor of the viewport would cut a corner view that reaches past it; the corner lies inside anyway.
    glScissor(corner.m_nX, corner.m_nY, corner.m_nSize, corner.m_nSize);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A near distance of 0 or below would spoil the division, so 0.1 stands in. The near plane at
    // 2 lies in front of the whole indicator, whose nearest label anchor is 3.1 - 0.36 = 2.74
    // away.
    const float fNear = pViewState->m_fClipNear > 0.0f ? pViewState->m_fClipNear : 0.1f;
    gluPerspective(c_dCornerFieldOfView, 1.0, 2.0, 2.0 * static_cast<double>(pViewState->m_fClipFar / fNear));

    // The small view's camera has the main camera's orientation (right, up and back as the rows of its rotation)
    // and sits c_fCornerDistance behind the origin; its inverse is the model-view.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    const OxaVec3& r = pViewState->m_vecCameraRight;
    const OxaVec3& u = pViewState->m_vecCameraUp;
    const OxaVec3 b = pViewState->m_vecViewDirection * -1.0f;
    const GLfloat afModelView[16] = {
        r.x, u.x, b.x, 0.0f, r.y, u.y, b.y, 0.0f, r.z, u.z, b.z, 0.0f, 0.0f, 0.0f, -c_fCornerDistance, 1.0f};
    glLoadMatrixf(afModelView);
    // In front of everything the scene drew into the corner.
    glDepthRange(0.0, 0.01);

    // A second attribute level, so that line colour and enables are undone before the matrices are
    // restored.
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBegin(GL_LINES);
    glColor4f(1.0f, 0.0f, 0.0f, c_fAlpha);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(c_fLineLength, 0.0f, 0.0f);
    glColor4f(0.0f, 1.0f, 0.0f, c_fAlpha);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, c_fLineLength, 0.0f);
    glColor4f(0.0f, 0.0f, 1.0f, c_fAlpha);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, c_fLineLength);
    glEnd();

    m_text.SetAlignment(4);
    if (g_sTextureTextFont.m_bInitialized)
    {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_sTextureTextFont.m_uiTexture);
        glListBase(g_sTextureTextFont.m_uiListBase);
    }
    else
        ReportMissingTextureTextFont();
    struct SLabel
    {
            const char* m_szText;
            OxaVec3 m_vecAt;
    };
    const SLabel aLabels[3] = {{"X", OxaVec3(c_fLabelDistance, 0.0f, 0.0f)},
                               {"Y", OxaVec3(0.0f, c_fLabelDistance, 0.0f)},
                               {"Z", OxaVec3(0.0f, 0.0f, c_fLabelDistance)}};
    // The labels face the viewer (the small camera's rotation undone) and their glyphs are pixels high: one
    // unit of text is one pixel of the corner view at the origin's distance.
    const float fPixel = 2.0f * c_fCornerDistance * static_cast<float>(std::tan(c_dCornerFieldOfView * M_PI / 360.0)) /
                         static_cast<float>(corner.m_nSize > 0 ? corner.m_nSize : 1);
    const GLfloat afFacing[16] = {r.x, r.y, r.z, 0.0f, u.x,  u.y,  u.z,  0.0f,
                                  b.x, b.y, b.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i)
    {
        glColor4f(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, c_fAlpha);
        glPushMatrix();
        // OpenGL applies the last of these first: the glyph is scaled, turned to face the viewer
        // and then moved to its axis end. Any other order would scale or turn the offset too.
        glTranslatef(aLabels[i].m_vecAt.x, aLabels[i].m_vecAt.y, aLabels[i].m_vecAt.z);
        glMultMatrixf(afFacing);
        // With a square of 65 pixels, fPixel is 2 * 3.1 * tan(10 degrees) / 65, about 0.0168, so
        // text of height 10 comes out about 10 pixels high.
        glScalef(fPixel, fPixel, fPixel);
        m_text.Draw(aLabels[i].m_szText, 0.0f);
        glPopMatrix();
    }
    glPopAttrib();

    // Each pop acts on the stack of the current matrix mode, so the mode is chosen before it. The
    // model-view mode is left active.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // GL_ENABLE_BIT covers neither depth range nor the viewport and scissor rectangles, hence the
    // explicit resets before the last pop.
    glDepthRange(0.0, 1.0);
    glViewport(pViewState->m_nViewportX, pViewState->m_nViewportY, pViewState->m_nViewportWidth,
               pViewState->m_nViewportHeight);
    glScissor(pViewState->m_nViewportX, pViewState->m_nViewportY, pViewState->m_nViewportWidth,
              pViewState->m_nViewportHeight);
    glPopAttrib();
}
