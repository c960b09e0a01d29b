// A control point in the 3D view: a screen-facing sprite of a fixed size in pixels, drawn over the scene, its
// colour telling main points from handles and selected from unselected points; each handle joined to its main
// point by a white line. While the user draws by hand only the pen tip (the owner's last point) shows.
#include <GL/glew.h>

#include <GL/glu.h>

#include "forces/ControlPoint.h"

#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Node.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTexture.h"

#include <cmath>
#include <memory>
#include <string>

namespace
{
// The two sprites, shared by every control point and loaded once, with the first current context.
struct SControlPointSprites
{
        std::unique_ptr<OxaTexture> m_pPoint;
        std::unique_ptr<OxaTexture> m_pHandDraw;
        bool m_bTried = false;
};

SControlPointSprites& ControlPointSprites()
{
    static SControlPointSprites s_sSprites;
    if (!s_sSprites.m_bTried)
    {
        s_sSprites.m_bTried = true;
        const std::string strFolder = g_pSysApp->GetApplicationDir() + "/../app_data/";
        s_sSprites.m_pPoint = std::make_unique<OxaTexture>();
        s_sSprites.m_pPoint->LoadFromFile(strFolder + "ControlPoint.png");
        s_sSprites.m_pHandDraw = std::make_unique<OxaTexture>();
        s_sSprites.m_pHandDraw->LoadFromFile(strFolder + "ControlPointHandDraw.png");
    }
    return s_sSprites;
}

OxaVec3 ControlPointWorldTranslation(CControlPoint& point)
{
    const OxaMatrix4 mat = point.GetWorldMatrix();
    return OxaVec3(mat.m[12], mat.m[13], mat.m[14]);
}
} // namespace

void CControlPoint::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool bSkip)
{
    if (nPass != 0 || pViewState == nullptr || bSkip)
        return;
    SViewportCamera& view = *pViewState;
    if (view.m_bSuppressIcons || view.m_bShadowRender || view.m_bCursorDepthProbe || IsHiddenOrConcealed() ||
        g_pSysApp->IsBeautyRender())
        return;
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    const bool bHandDrawing = pDisplay != nullptr && pDisplay->IsHandDrawingActive();
    // While drawing by hand only the pen tip shows: the last point of the owner's record.
    if (bHandDrawing)
    {
        const CNode* pOwner = GetOwner(0);
        const SHandDrawnData* pRecord = pOwner != nullptr ? pOwner->m_pHandDrawn : nullptr;
        if (pRecord == nullptr || m_nIndex != static_cast<int>(pRecord->TransformedControlPoints.size()) - 1)
            return;
    }

    const OxaVec3 P = ControlPointWorldTranslation(*this);
    const float fPixel = WorldPerPixelAt(view, P);

    if (glUseProgram != nullptr)
        glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    // Over the scene: the points stay grabbable inside the bark. Seen through the model they stay on top only
    // while no primary drag runs, so that a dragged point sinks into the surface it is placed on.
    const bool bOnTop = !view.m_bSeeThrough || !g_pSysApp->MouseAction(0);
    if (bOnTop)
        glDepthRange(0.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(view.m_adModelView);

    if (view.m_bSeeThrough)
        glEnable(GL_ALPHA_TEST);
    else if (!bHandDrawing)
    {
        glDepthMask(GL_FALSE);
        if (m_pAfter != nullptr)
        {
            const OxaVec3 A = P + m_vecDrawOffset;
            const OxaVec3 B = ControlPointWorldTranslation(*m_pAfter) + m_vecDrawOffset;
            glDisable(GL_TEXTURE_2D);
            glLineWidth(2.0f);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glBegin(GL_LINES);
            glVertex3f(A.x, A.y, A.z);
            glVertex3f(B.x, B.y, B.z);
            glEnd();
        }
    }

    SControlPointSprites& sprites = ControlPointSprites();
    glEnable(GL_TEXTURE_2D);
    if (view.m_bPolygonOffset)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
    }
    float s = 10.0f * fPixel;
    if (bHandDrawing)
        s *= 2.0f;
    glBindTexture(GL_TEXTURE_2D, (bHandDrawing ? sprites.m_pHandDraw : sprites.m_pPoint)->GetTextureId());
    const bool bMain = GetRole() == eRoleAnchor;
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else if (!bMain)
        glColor4f(0.75f, 1.0f, 0.75f, 1.0f);
    else if (bHandDrawing)
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    else
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    if (!bMain)
        s *= 0.75f;

    const OxaVec3 C = P + m_vecDrawOffset;
    const OxaVec3 R = view.m_vecCameraRight * s;
    const OxaVec3 U = view.m_vecCameraUp * s;
    const OxaVec3 aCorners[4] = {C + R + U, C - R + U, C - R - U, C + R - U};
    const float afTexture[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        glTexCoord2f(afTexture[i][0], afTexture[i][1]);
        glVertex3f(aCorners[i].x, aCorners[i].y, aCorners[i].z);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);

    if (bOnTop)
        glDepthRange(0.0, 1.0);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glPopAttrib();
}
