#include <GL/glew.h>
#include <GL/glu.h>
// The dot handle's look in the 3D view: a camera-facing icon of a fixed size on screen, drawn over everything
// while the view picks and faintly through the mesh in the view's second pass.
#include "forces/TopoHelper.h"

#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTexture.h"

#include <cmath>
#include <memory>

namespace
{
// The icons of the top dot, the bottom dot and any other point, shared by every dot. One that has not loaded
// (no context yet, or the file missing) is tried again at the next draw.
OxaTexture* TopoHelperIcon(int nKind)
{
    static std::unique_ptr<OxaTexture> s_apIcons[3];
    static constexpr const char* c_aszFiles[3] = {"HelperTop.png", "HelperBottom.png", "ControlPoint.png"};
    const int nSlot = nKind == CConversionToolsNode::eHelperTop      ? 0
                      : nKind == CConversionToolsNode::eHelperBottom ? 1
                                                                     : 2;
    std::unique_ptr<OxaTexture>& pIcon = s_apIcons[nSlot];
    if (!pIcon || pIcon->GetTextureId() == 0)
    {
        pIcon = std::make_unique<OxaTexture>();
        pIcon->LoadFromFile(g_pSysApp->GetApplicationDir() + "/../app_data/" + c_aszFiles[nSlot]);
    }
    return pIcon.get();
}
} // namespace

void CTopoHelper::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (pViewState == nullptr || pViewState->m_bSuppressIcons || pViewState->m_bShadowRender ||
        pViewState->m_bCursorDepthProbe || IsHiddenOrConcealed() || g_pSysApp->IsBeautyRender())
        return;
    const SViewState& view = *pViewState;
    // What picks is what was on screen: a dot its owner hid at the last normal draw cannot be picked.
    if (!view.m_bPicking)
        m_bShownInLastDraw = m_pOwner == nullptr || m_pOwner->IsHelperVisible(m_nKind);
    if (!m_bShownInLastDraw)
        return;

    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    const OxaVec3 P(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    const float h = 0.5f * c_fIconPixels * WorldPerPixelAt(view, P) * m_fIconScale;
    const bool bSecondPass = nPass == 1;

    if (glUseProgram != nullptr)
        glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Picked in front of everything, except while the primary button drags it into the mesh.
    const bool bOnTop = view.m_bPicking && !g_pSysApp->MouseAction(0);
    if (bOnTop)
        glDepthRange(0.0, 0.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(view.m_adModelView);
    if (view.m_bPicking)
    {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    }
    OxaTexture* pIcon = TopoHelperIcon(m_nKind);
    if (pIcon != nullptr && pIcon->GetTextureId() != 0)
    {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, pIcon->GetTextureId());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }

    const float fAlpha = bSecondPass ? 0.5f : 1.0f;
    if (IsSelected())
        glColor4f(1.0f, 1.0f, 0.0f, fAlpha);
    else
        glColor4f(m_vecColor.x, m_vecColor.y, m_vecColor.z, fAlpha);
    // Through the mesh at half strength in the second pass.
    if (bSecondPass && !bOnTop)
        glDisable(GL_DEPTH_TEST);

    const OxaVec3 r = view.m_vecCameraRight * h;
    const OxaVec3 u = view.m_vecCameraUp * h;
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(P.x + r.x + u.x, P.y + r.y + u.y, P.z + r.z + u.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(P.x - r.x + u.x, P.y - r.y + u.y, P.z - r.z + u.z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(P.x - r.x - u.x, P.y - r.y - u.y, P.z - r.z - u.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(P.x + r.x - u.x, P.y + r.y - u.y, P.z + r.z - u.z);
    glEnd();

    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The dot's exact place in the middle of the icon.
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    glVertex3f(P.x, P.y, P.z);
    glEnd();
    glPopMatrix();
    if (bOnTop)
        glDepthRange(0.0, 1.0);
    glDepthMask(GL_TRUE);
    glPopAttrib();
}
