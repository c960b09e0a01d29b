// The fan icon: a small fan in the top right corner of each view, turned with the wind direction and
// spinning with the wind strength.
#include <GL/glew.h>

#include <GL/glu.h>

#include "wind/Fan.h"

#include "assets/MeshFileLoading.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTexture.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr float c_fFanIconDistance = 3.1f; // how far the icon's camera stands back
constexpr float c_fFanIconNearPlane = 2.0f;

// The far plane of the icon's projection: twice the view's far-to-near ratio, and never so close that it would
// cut the icon.
float GetFanIconFarPlane(const SViewportCamera& sView)
{
    const float fFar = sView.m_fClipNear > 0.0f ? 2.0f * sView.m_fClipFar / sView.m_fClipNear : 0.0f;
    return std::isfinite(fFar) && fFar > 10.0f ? fFar : 100.0f;
}

// The view matrix of a camera whose rotation rows are the view's side axes and its negated viewing direction,
// standing back from the icon along the viewing direction, so that the icon turns with the view. For the
// orthonormal frame of a view this is the inverse of that camera's matrix.
void MakeFanIconModelView(const SViewportCamera& sView, float (&afMatrix)[16])
{
    const OxaVec3& r = sView.m_vecCameraRight;
    const OxaVec3& u = sView.m_vecCameraUp;
    const OxaVec3& d = sView.m_vecViewDirection;
    const float afColumnMajor[16] = {r.x, u.x, -d.x, 0.0f, r.y, u.y, -d.y, 0.0f,
                                     r.z, u.z, -d.z, 0.0f, 0.0f, 0.0f, -c_fFanIconDistance, 1.0f};
    std::copy(std::begin(afColumnMajor), std::end(afColumnMajor), std::begin(afMatrix));
}

void SetFanIconMaterial(float fShade)
{
    const float afShade[4] = {fShade, fShade, fShade, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afShade);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afShade);
}

void SetFanIconLighting()
{
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    for (int i = 0; i < 7; ++i)
        glDisable(GL_LIGHT0 + i);
    const float afPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glEnable(GL_LIGHT7);
    glLightfv(GL_LIGHT7, GL_POSITION, afPosition);
    glLightfv(GL_LIGHT7, GL_AMBIENT, afWhite);
    glLightfv(GL_LIGHT7, GL_DIFFUSE, afWhite);
    glLightfv(GL_LIGHT7, GL_SPECULAR, afWhite);
}
} // namespace

void CFan::InitGraphics()
{
    const std::string strSceneObjects = g_pSysApp->GetApplicationDir() + "/../app_data/Scene Objects/";
    m_uiBodyList = LoadModelDisplayList(strSceneObjects + "Fan.gvh");
    m_uiBladesList = LoadModelDisplayList(strSceneObjects + "FanBlades.gvh");
    if (m_pFanMap == nullptr)
        m_pFanMap = std::make_unique<OxaTexture>();
    m_pFanMap->LoadFromFile(strSceneObjects + "FanMap.dds");
    if (m_pOwner != nullptr)
        FillWindParameters(*this, m_pOwner->m_sWindConfig);
}

void CFan::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    if (nPass != 0 || pViewState == nullptr || pViewState->m_bSuppressIcons || g_pSysApp->IsOverlayHidden() ||
        g_pSysApp->IsBeautyRender())
        return;
    if (m_bRefillPending && m_pOwner != nullptr)
    {
        FillWindParameters(*this, m_pOwner->m_sWindConfig);
        m_bRefillPending = false;
    }
    if (pViewState->m_nAnimation == 0 && m_pEnabled != nullptr && m_pEnabled->GetClampedBool())
    {
        const float t = g_pSysApp->GetElapsedSeconds();
        const float fStrength = m_pOwner != nullptr ? m_pOwner->m_sWindConfig.State.EffectiveStrength : 0.0f;
        m_fBladeAngle = SpinFanBlades(m_fBladeAngle, fStrength, t - m_fLastSpinTime);
        m_fLastSpinTime = t;
    }
    if (IsFanIconShown(pViewState->m_nWindIconMode, IsSelected()))
        DrawIcon(*pViewState);
}

void CFan::DrawIcon(const SViewportCamera& sView)
{
    if (glUseProgram != nullptr)
        glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT |
                 GL_CURRENT_BIT | GL_POLYGON_BIT);
    if (GLEW_VERSION_1_3)
    {
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_MULTISAMPLE);
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);

    const SFanIconPlacement sPlacement = GetFanIconPlacement(sView, g_pSysApp->GetDevicePixelRatio(true));
    glViewport(sPlacement.m_nX, sPlacement.m_nY, sPlacement.m_nSize, sPlacement.m_nSize);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 1.0, c_fFanIconNearPlane, GetFanIconFarPlane(sView));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    float afModelView[16];
    MakeFanIconModelView(sView, afModelView);
    glLoadMatrixf(afModelView);

    SetFanIconLighting();

    // The wind blows along the object's turned +X axis.
    const OxaVec4 vecRotation = GetRotation();
    const float fAxisLength =
        std::sqrt(vecRotation.x * vecRotation.x + vecRotation.y * vecRotation.y + vecRotation.z * vecRotation.z);
    if (fAxisLength > 0.0f)
        glRotatef(vecRotation.w, vecRotation.x / fAxisLength, vecRotation.y / fAxisLength, vecRotation.z / fAxisLength);

    SetFanIconMaterial(1.0f);
    const float afEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afSpecular[4] = {0.352f, 0.352f, 0.352f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64.0f);
    glBindTexture(GL_TEXTURE_2D, m_pFanMap != nullptr ? m_pFanMap->GetTextureId() : 0);

    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glScalef(1.7f, 1.7f, 1.7f);
    if (m_uiBodyList != 0)
        glCallList(m_uiBodyList);
    SetFanIconMaterial(0.4f);
    glRotatef(m_fBladeAngle, 1.0f, 0.0f, 0.0f);
    if (m_uiBladesList != 0)
        glCallList(m_uiBladesList);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Also gives back the viewport and depth range of the view.
    glPopAttrib();
}
