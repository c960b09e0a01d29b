// A force in the 3D view: its attenuation circles and its selection point.
#include <GL/glew.h>

#include "forces/ForceObject.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <cmath>

namespace
{
constexpr int c_nIndicatorSelected = 0;
constexpr int c_nIndicatorAlways = 1;
constexpr int c_nIndicatorNever = 2;
constexpr int c_nBandHard = 3; // a band type without a fading part: only its far circle is drawn

void DrawViewCircle(const SViewState& sView, const OxaVec3& vecCentre, float fRadius)
{
    const int n = CForceObject::GetCircleSegments(fRadius);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < n; ++i)
    {
        const float a = c_fTwoPi * static_cast<float>(i) / static_cast<float>(n);
        const OxaVec3 p =
            vecCentre + sView.m_vecCameraRight * (fRadius * std::cos(a)) + sView.m_vecCameraUp * (fRadius * std::sin(a));
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
}

int BandType(OxaProperty* pType)
{
    return pType != nullptr ? pType->GetClampedInt() : 0;
}
} // namespace

bool CForceObject::IsGeometryInModel()
{
    return GetKind() == eForceGeometry && m_pIncludeInModel != nullptr && m_pIncludeInModel->GetClampedBool();
}

int CForceObject::GetCircleSegments(float fRadius)
{
    const float fPoints = 20.0f * fRadius;
    if (!(fPoints >= 25.0f))
        return 24;
    return fPoints >= 400.0f ? 400 : static_cast<int>(fPoints);
}

void CForceObject::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (pViewState == nullptr || nPass != 0)
        return;
    // A shadow and the final picture hold only the Geometry meshes of the tree, which are not drawn here yet.
    if (pViewState->m_bShadowRender || g_pSysApp->IsOverlayHidden() || g_pSysApp->IsBeautyRender())
        return;
    if (IsHiddenOrConcealed() || pViewState->m_bSuppressIcons)
        return;
    if (glUseProgram != nullptr)
        glUseProgram(0);
    if (BandType(m_pAttenuationType) != 0 || BandType(m_pAlignType) != 0)
    {
        const int nIndicator = m_pAttenuationIndicator != nullptr ? m_pAttenuationIndicator->GetInt() : 0;
        if (nIndicator == c_nIndicatorAlways || (nIndicator == c_nIndicatorSelected && IsSelected()))
            DrawAttenuationIndicator(*pViewState);
        else if (nIndicator != c_nIndicatorNever && nIndicator != c_nIndicatorSelected)
            g_pSysApp->Print("<error>Unknown force indicator type [%d].\n", nIndicator);
    }
    if (IsSelected())
        DrawSelectionPoint(*pViewState);
}

void CForceObject::DrawAttenuationIndicator(const SViewState& sView)
{
    if (g_pSysApp->IsBeautyRender() || GetKind() == eForceGeometry)
        return;
    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    const OxaVec3 vecCentre(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLineWidth(1.5f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(sView.m_adModelView);
    const int nType = BandType(m_pAttenuationType);
    if (nType != 0)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 0.5f);
        DrawViewCircle(sView, vecCentre, m_fFar);
        if (nType != c_nBandHard)
            DrawViewCircle(sView, vecCentre, m_fNear);
    }
    const int nAlignType = BandType(m_pAlignType);
    if (nAlignType != 0)
    {
        glColor4f(1.0f, 0.5f, 0.0f, 0.5f);
        DrawViewCircle(sView, vecCentre, m_fAlignFar);
        if (nAlignType != c_nBandHard)
            DrawViewCircle(sView, vecCentre, m_fAlignNear);
    }
    glPopMatrix();
    glPopAttrib();
}

void CForceObject::DrawSelectionPoint(const SViewState& sView)
{
    OxaMatrix4 matLocal;
    GetMatrix(matLocal);
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    glPointSize(3.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(sView.m_adModelView);
    glBegin(GL_POINTS);
    glVertex3f(matLocal.m[12], matLocal.m[13], matLocal.m[14]);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}
