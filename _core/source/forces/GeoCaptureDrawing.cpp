#include <GL/glew.h>
#include <GL/glu.h>
// The capture's look in the 3D view: a camera-facing sprite of a fixed size on screen (the start dot "S", the
// end dot "E"), and from the start dot the line or the point sequence to its buddy.
#include "forces/GeoCapture.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTexture.h"

#include <cmath>
#include <memory>

namespace
{
// The sprites of the three kinds, each loaded at its first draw with a current context.
OxaTexture* CaptureSprite(int nType)
{
    static std::unique_ptr<OxaTexture> s_apSprites[3];
    static bool s_abTried[3] = {};
    const int nSlot = nType == 0 ? 0 : (nType == 1 ? 1 : 2);
    if (!s_abTried[nSlot])
    {
        s_abTried[nSlot] = true;
        static constexpr const char* c_aszFiles[3] = {"HelperStart.png", "HelperEnd.png", "ControlPoint.png"};
        s_apSprites[nSlot] = std::make_unique<OxaTexture>();
        s_apSprites[nSlot]->LoadFromFile(g_pSysApp->GetApplicationDir() + "/../app_data/" + c_aszFiles[nSlot]);
    }
    return s_apSprites[nSlot].get();
}

// World units per pixel at the point: one over the screen distance that the view's right vector covers there;
// 0 when it covers none (or the point cannot be projected).
float CaptureWorldPerPixel(const SViewState& view, const OxaVec3& vecPoint)
{
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    const OxaVec3 vecSide = vecPoint + view.m_vecCameraRight;
    GLdouble a[3] = {};
    GLdouble b[3] = {};
    if (gluProject(vecPoint.x, vecPoint.y, vecPoint.z, view.m_adModelView, view.m_adProjection, anViewport, &a[0],
                   &a[1], &a[2]) != GL_TRUE ||
        gluProject(vecSide.x, vecSide.y, vecSide.z, view.m_adModelView, view.m_adProjection, anViewport, &b[0], &b[1],
                   &b[2]) != GL_TRUE)
        return 0.0f;
    const double dPixels = std::hypot(b[0] - a[0], b[1] - a[1]);
    return dPixels > 0.0 ? static_cast<float>(1.0 / dPixels) : 0.0f;
}
} // namespace

void CGeoCapture::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (pViewState == nullptr || pViewState->m_bSuppressIcons || pViewState->m_bShadowRender ||
        IsHiddenOrConcealed() || g_pSysApp->IsOverlayHidden() || g_pSysApp->IsBeautyRender())
        return;
    const SViewState& view = *pViewState;
    // The second pass shows the dots faintly through the geometry, and only the dots the first pass drew.
    const bool bSeeThrough = nPass == 1;
    if (nPass == 0)
        m_bDrawnThisFrame = true;
    else if (!m_bDrawnThisFrame)
        return;
    else
        m_bDrawnThisFrame = false;

    const OxaVec3 vecPosition = GetTranslation();
    const float fHalf = 30.0f * CaptureWorldPerPixel(view, vecPosition) * m_fSize;
    const bool bBuddySelected = m_pBuddy != nullptr && m_pBuddy->IsSelected();

    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT);
    if (glUseProgram != nullptr)
        glUseProgram(0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(view.m_adModelView);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    if (bSeeThrough)
        glDisable(GL_DEPTH_TEST);

    // The sprite.
    const float fAlpha = bSeeThrough && !bBuddySelected ? 0.25f : 1.0f;
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, fAlpha);
    else if (bBuddySelected)
        glColor4f(1.0f, 1.0f, 1.0f, fAlpha);
    else
        glColor4f(m_vecColor.x, m_vecColor.y, m_vecColor.z, fAlpha);
    OxaTexture* pSprite = CaptureSprite(m_eType);
    const bool bTextured = pSprite != nullptr && pSprite->GetTextureId() != 0;
    if (bTextured)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, pSprite->GetTextureId());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    const OxaVec3 r = view.m_vecCameraRight * fHalf;
    const OxaVec3 u = view.m_vecCameraUp * fHalf;
    const OxaVec3 aCorners[4] = {vecPosition - r - u, vecPosition + r - u, vecPosition + r + u, vecPosition - r + u};
    static constexpr float c_afTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        glTexCoord2f(c_afTexCoords[i][0], c_afTexCoords[i][1]);
        glVertex3f(aCorners[i].x, aCorners[i].y, aCorners[i].z);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    // From a start dot, the way to its buddy: the straight line, or the picked sequence.
    if (m_eType == 0 && m_pBuddy != nullptr)
    {
        const bool bActive = IsSelected() || bBuddySelected;
        float fLineAlpha = bActive ? 1.0f : 0.25f;
        if (bSeeThrough)
            fLineAlpha *= 0.5f;
        glDepthMask(GL_FALSE);
        glLineWidth(7.0f);
        glColor4f(1.0f, 1.0f, bActive ? 0.0f : 1.0f, fLineAlpha);
        glBegin(GL_LINE_STRIP);
        if (m_vecSequence.size() < 2)
        {
            const OxaVec3 vecEnd = m_pBuddy->GetTranslation();
            glVertex3f(vecPosition.x, vecPosition.y, vecPosition.z);
            glVertex3f(vecEnd.x, vecEnd.y, vecEnd.z);
        }
        else
            for (const OxaVec3& p : m_vecSequence)
                glVertex3f(p.x, p.y, p.z);
        glEnd();
        if (bActive && m_vecSequence.size() > 2)
        {
            for (const float fSize : {16.0f, 8.0f})
            {
                glPointSize(fSize);
                if (fSize == 16.0f)
                    glColor4f(0.0f, 0.0f, 0.0f, fLineAlpha);
                else
                    glColor4f(1.0f, 1.0f, 0.0f, fLineAlpha);
                glBegin(GL_POINTS);
                for (size_t i = 1; i + 1 < m_vecSequence.size(); ++i)
                    glVertex3f(m_vecSequence[i].x, m_vecSequence[i].y, m_vecSequence[i].z);
                glEnd();
            }
        }
    }
    glPopMatrix();
    glPopAttrib();
}
