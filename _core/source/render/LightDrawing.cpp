// The light in the views: its icon in the upper right corner of each view, with the directional intensity under
// it, and the fixed-function light that the objects drawn without shaders are lit by.
#include <GL/glew.h>

#include <GL/glu.h>

#include "render/Light.h"

#include "assets/MeshFileLoading.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float c_fLightIconDistance = 3.1f; // how far the icon's camera stands back
constexpr float c_fLightIconNearPlane = 2.0f;
// Logical pixels; DrawIcon multiplies by the device pixel ratio, so a ratio of 2 gives a square of
// 130.
constexpr int c_nLightIconPixels = 65;

// The order is fixed: InitGraphics fills m_auiIconLists by the same index, and DrawIcon pairs each
// index with its own material.
const char* const c_aszLightIconModels[4] = {"Light.gvh", "LightDiffuse.gvh", "LightAmbient.gvh", "LightSpecular.gvh"};

// Twice the view's far-to-near ratio; a view without a sensible pair keeps a far plane that cannot cut the icon.
float GetLightIconFarPlane(const SViewportCamera& sView)
{
    // Near 1 and far 1000 give 2000. A near plane of 0, a ratio of 5 or less and an overflow to
    // infinity all end at 100.
    const float fFar = sView.m_fClipNear > 0.0f ? 2.0f * sView.m_fClipFar / sView.m_fClipNear : 0.0f;
    return std::isfinite(fFar) && fFar > 10.0f ? fFar : 100.0f;
}

OxaVec3 NormalisedOr(const OxaVec3& v, const OxaVec3& fallback)
{
    // The fallback is returned as it stands, so callers must pass a unit vector.
    const float fLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return fLength > 1e-12f ? v * (1.0f / fLength) : fallback;
}

float DotLight(const OxaVec3& a, const OxaVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The view's right, up and backward directions made orthonormal, right first.
void GetLightIconFrame(const SViewportCamera& sView, OxaVec3& r, OxaVec3& u, OxaVec3& b)
{
    // Right is kept, up loses its part along right, and backward loses its parts along both. If
    // nothing usable is left of backward, the cross product of right and up replaces it, which
    // keeps the frame right-handed.
    r = NormalisedOr(sView.m_vecCameraRight, OxaVec3(1.0f, 0.0f, 0.0f));
    u = sView.m_vecCameraUp;
    u = NormalisedOr(u - r * DotLight(u, r), OxaVec3(0.0f, 0.0f, 1.0f));
    b = -sView.m_vecViewDirection;
    b = NormalisedOr(b - r * DotLight(b, r) - u * DotLight(b, u),
                     OxaVec3(r.y * u.z - r.z * u.y, r.z * u.x - r.x * u.z, r.x * u.y - r.y * u.x));
}

void ReadLightColor(OxaProperty* pColor, float afOut[4])
{
    // Red sits in the lowest byte and alpha in the highest: 0xFF0080FF reads as red 1.0, green
    // 0.502, blue 0.0, alpha 1.0. Without the property the colour is opaque white.
    const uint32_t uiColor = pColor != nullptr ? static_cast<uint32_t>(pColor->GetInt()) : 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        afOut[i] = static_cast<float>((uiColor >> (8 * i)) & 0xFFu) / 255.0f;
}

void SetLightIconMaterial(const float afAmbient[4], const float afDiffuse[4], const float afSpecular[4],
                          const float afEmission[4])
{
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, afAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, afDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afSpecular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afEmission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 60.0f);
}

// A coloured part of the icon: ambient, diffuse, specular and emission as the scales of the colour (alpha 1;
// an emission scale of 0 is black), the current colour the colour itself.
void SetLightIconColorMaterial(const float afColor[4], float fAmbient, float fDiffuse, float fSpecular, float fEmission)
{
    auto scaled = [afColor](float fScale, float(&afOut)[4]) {
        for (int i = 0; i < 3; ++i)
            afOut[i] = fScale * afColor[i];
        afOut[3] = 1.0f;
    };
    float afAmbient[4], afDiffuse[4], afSpecular[4], afEmission[4];
    scaled(fAmbient, afAmbient);
    scaled(fDiffuse, afDiffuse);
    scaled(fSpecular, afSpecular);
    scaled(fEmission, afEmission);
    SetLightIconMaterial(afAmbient, afDiffuse, afSpecular, afEmission);
    // Under lighting the material set above decides the result; the current colour counts only
    // where GL_COLOR_MATERIAL is enabled.
    glColor4fv(afColor);
}
} // namespace

void OxaLight::InitGraphics()
{
    const std::string strSceneObjects = g_pSysApp->GetApplicationDir() + "/../app_data/Scene Objects/";
    m_texLightMap.LoadFromFile(strSceneObjects + "LightMap.dds");
    for (int i = 0; i < 4; ++i)
    {
        // A repeated call replaces the lists, so the old ones are freed first.
        if (m_auiIconLists[i] != 0)
            glDeleteLists(m_auiIconLists[i], 1);
        m_auiIconLists[i] = LoadModelDisplayList(strSceneObjects + c_aszLightIconModels[i]);
    }
    m_textReadout.SetHeight(1.0f);
    m_textReadout.SetAlignment(0); // top left
    if (m_bHdriPending)
        LoadHDRI();
}

void OxaLight::ReleaseGraphics()
{
    // Setting the name back to 0 makes a second call harmless and stops a deleted texture from
    // being taken for a loaded one.
    if (m_uiHdriTexture != 0)
    {
        glDeleteTextures(1, &m_uiHdriTexture);
        m_uiHdriTexture = 0;
    }
}

void OxaLight::Draw(int /*nFlags*/, int nPass, SViewState* pViewState, bool /*bFlag*/)
{
    // Only pass 0 goes on: SetUpFixedFunctionLight takes the next free light at every call, so
    // running it in further passes would occupy a second slot for the same light.
    if (nPass != 0 || pViewState == nullptr || pViewState->m_bSquareRender || g_pSysApp->IsOverlayHidden() ||
        g_pSysApp->IsBeautyRender())
        return;
    // The pointer is null where the driver lacks OpenGL 2.0. A program left bound would bypass the
    // fixed-function lights and materials used below.
    if (glUseProgram != nullptr)
        glUseProgram(0);
    // The icon changes the texture binding, the viewport and the depth range too: all come back with the bits.
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT |
                 GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_TRANSFORM_BIT);
    if (GLEW_VERSION_1_3)
    {
        // With alpha to coverage on, the blended alpha of the icon and its text would also thin
        // out the samples written.
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_MULTISAMPLE);
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Mode 2 shows the icon at all times, mode 1 only while the light is selected, and other
    // values hide it.
    const int nIconMode = pViewState->m_nWindIconMode;
    // An offscreen picture of the model shows no scene-object icons; it still gets the light.
    if (!pViewState->m_bSuppressIcons && (nIconMode == 2 || (nIconMode == 1 && IsSelected())))
    {
        // The software rasteriser was seen not to give back the lights' switches with the enable bits: the icon
        // keeps them itself, so that the lights of the view stay as they were.
        GLboolean abLights[8];
        for (int i = 0; i < 8; ++i)
            abLights[i] = glIsEnabled(GL_LIGHT0 + i);
        DrawIcon(*pViewState);
        for (int i = 0; i < 8; ++i)
            if (abLights[i])
                glEnable(GL_LIGHT0 + i);
            else
                glDisable(GL_LIGHT0 + i);
    }
    // The pop must come before the light is set up: light switches and parameters belong to the
    // saved bits, so a light enabled earlier would be lost here.
    glPopAttrib();
    SetUpFixedFunctionLight();
}

// Matrices are not covered by the attribute stack, so this method pushes and pops them itself. The
// blend function, texture binding and light 7 parameters it changes are given back by the
// glPopAttrib in Draw.
void OxaLight::DrawIcon(const SViewportCamera& sView)
{
    // The viewport origin is the lower left, hence the offsets to the upper right: a view of 800 x
    // 600 at ratio 1 puts the square at 735, 535. Fractions are cut, so ratio 1.5 gives 97 pixels.
    const int nSide = static_cast<int>(g_pSysApp->GetDevicePixelRatio(true) * static_cast<float>(c_nLightIconPixels));
    glViewport(sView.m_nViewportX + sView.m_nViewportWidth - nSide,
               sView.m_nViewportY + sView.m_nViewportHeight - nSide, nSide, nSide);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, 1.0, c_fLightIconNearPlane, GetLightIconFarPlane(sView));
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    OxaVec3 r, u, b;
    GetLightIconFrame(sView, r, u, b);
    // The inverse of the camera frame (axes r, u, b, standing back along b): rows r, u, b.
    const float afIconView[16] = {
        r.x, u.x, b.x, 0.0f, r.y, u.y, b.y, 0.0f, r.z, u.z, b.z, 0.0f, 0.0f, 0.0f, -c_fLightIconDistance, 1.0f};

    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Colour blends as usual, while alpha is added to what the buffer holds, so the icon never
    // lowers the alpha of the picture beneath it.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_ALPHA_TEST);
    for (int i = 0; i < 7; ++i)
        glDisable(GL_LIGHT0 + i);
    // Light 7 alone lights the icon, so its look does not depend on the lights of the scene.
    glEnable(GL_LIGHT7);
    glEnable(GL_CULL_FACE);
    // OpenGL transforms a light position by the modelview matrix current when it is set. The
    // identity fixes this light to the viewer; set after the icon's view matrix, it would turn
    // with the camera.
    glLoadIdentity();
    const float afFromViewer[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT7, GL_POSITION, afFromViewer);
    glLightfv(GL_LIGHT7, GL_AMBIENT, afWhite);
    glLightfv(GL_LIGHT7, GL_DIFFUSE, afWhite);
    glLightfv(GL_LIGHT7, GL_SPECULAR, afWhite);

    glLoadMatrixf(afIconView);
    glPushMatrix();
    const OxaVec4 vecRotation = GetRotation();
    const float fAxisLength =
        std::sqrt(vecRotation.x * vecRotation.x + vecRotation.y * vecRotation.y + vecRotation.z * vecRotation.z);
    // The rotation is an axis in x, y, z and an angle in degrees in w. A zero axis means no
    // rotation and must not reach the division.
    if (fAxisLength > 0.0f)
        glRotatef(vecRotation.w, vecRotation.x / fAxisLength, vecRotation.y / fAxisLength, vecRotation.z / fAxisLength);
    // Being issued last, this turn reaches the vertices first: the model's +Y becomes +Z before
    // the light's own rotation applies.
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glBindTexture(GL_TEXTURE_2D, m_texLightMap.GetTextureId());

    float afDiffuse[4], afAmbient[4], afSpecular[4];
    ReadLightColor(m_apProperties[eDirectionalColor], afDiffuse);
    ReadLightColor(m_apProperties[eAmbientColor], afAmbient);
    ReadLightColor(m_apProperties[eSpecularColor], afSpecular);
    // The body has fixed colours; only the other three parts follow the light's properties.
    const float afBodyAmbient[4] = {0.1941f, 0.2275f, 0.2588f, 1.0f};
    const float afBodyDiffuse[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const float afBodySpecular[4] = {0.3882f, 0.4549f, 0.5176f, 1.0f};
    const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    SetLightIconMaterial(afBodyAmbient, afBodyDiffuse, afBodySpecular, afBlack);
    glCallList(m_auiIconLists[0]);
    SetLightIconColorMaterial(afDiffuse, 0.35f, 0.35f, 1.0f, 0.35f);
    glCallList(m_auiIconLists[1]);
    SetLightIconColorMaterial(afAmbient, 0.35f, 0.35f, 1.0f, 0.35f);
    glCallList(m_auiIconLists[2]);
    // The specular part has no emission, unlike the two before it, which keep 0.35 of their colour
    // even where no light falls on them.
    SetLightIconColorMaterial(afSpecular, 0.25f, 0.5f, 0.5f, 0.0f);
    glCallList(m_auiIconLists[3]);
    glPopMatrix();

    // The readout lies in front of everything in the corner.
    glDepthRange(0.0, 0.001);
    // Without lighting, the colour set by glColor4f reaches the text directly.
    glDisable(GL_LIGHTING);
    if (g_sTextureTextFont.m_bInitialized)
        OxaTextureText::Begin();
    else
        g_pSysApp->Print("<error> OxaTextureText is not initialized.\n");
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glPushMatrix();
    const OxaVec3& vecUp = sView.m_vecCameraUp;
    glTranslatef(-0.7f * vecUp.x, -0.7f * vecUp.y, -0.7f * vecUp.z);
    // Its columns are r, u and b, the inverse of the rotation in afIconView. The two cancel, so
    // the text faces the viewer from every camera direction.
    const float afFacing[16] = {r.x, r.y, r.z, 0.0f, u.x, u.y, u.z, 0.0f, b.x, b.y, b.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    glMultMatrixf(afFacing);
    // The text height of 1.0 from InitGraphics becomes 0.4 units, about 10 of the 65 logical
    // pixels.
    glScalef(0.4f, 0.4f, 0.4f);
    char szReadout[32];
    std::snprintf(szReadout, sizeof(szReadout), "%.2f", GetDirectionalIntensity());
    m_textReadout.Draw(szReadout, 0.0f);
    glPopMatrix();

    glDepthRange(0.0, 1.0);
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glViewport(sView.m_nViewportX, sView.m_nViewportY, sView.m_nViewportWidth, sView.m_nViewportHeight);
}

void OxaLight::SetUpFixedFunctionLight()
{
    // GL_LIGHT0 is not 0, so 0 can stand for "none found". With lights 0 and 1 enabled, the loop
    // settles on GL_LIGHT2.
    GLenum eLight = 0;
    for (int i = 0; i < 8 && eLight == 0; ++i)
        if (!glIsEnabled(GL_LIGHT0 + i))
            eLight = GL_LIGHT0 + i;
    if (eLight == 0)
    {
        g_pSysApp->Print("<warning>More than 8 lights active at once is not supported.\n");
        return;
    }
    // The light stays enabled when Draw returns, so that it reaches the objects drawn afterwards.
    glEnable(eLight);
    glLightfv(eLight, GL_AMBIENT, m_afAmbientColor);
    glLightfv(eLight, GL_DIFFUSE, m_afDiffuseColor);
    glLightfv(eLight, GL_SPECULAR, m_afSpecularColor);
    // The defaults 1, 0, 0 used below mean no falloff with distance: the factor is 1 / (1 + 0 * d
    // + 0 * d * d).
    auto read = [this](ELightProperty eProperty, float fDefault) {
        return m_apProperties[eProperty] != nullptr ? static_cast<float>(m_apProperties[eProperty]->GetFloat())
                                                    : fDefault;
    };
    glLightf(eLight, GL_CONSTANT_ATTENUATION, read(eAttenuationConstant, 1.0f));
    glLightf(eLight, GL_LINEAR_ATTENUATION, read(eAttenuationLinear, 0.0f));
    glLightf(eLight, GL_QUADRATIC_ATTENUATION, read(eAttenuationQuadratic, 0.0f));
    const int nType = m_apProperties[eLightType] != nullptr ? m_apProperties[eLightType]->GetClampedInt() : 1;
    // A fourth component of 1 makes a position, 0 a direction towards the light. Both are
    // transformed by the view's modelview matrix, which DrawIcon has restored by now.
    const float afAtOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afAlongZ[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    switch (nType)
    {
    case 0:
        // A cutoff of 180 switches the spot cone off, clearing what an earlier spotlight may have
        // left in this slot.
        glLightf(eLight, GL_SPOT_CUTOFF, 180.0f);
        glLightfv(eLight, GL_POSITION, afAtOrigin);
        break;
    case 1:
        glLightf(eLight, GL_SPOT_CUTOFF, 180.0f);
        glLightfv(eLight, GL_POSITION, afAlongZ);
        break;
    case 2: {
        const float afDown[3] = {0.0f, 0.0f, -1.0f};
        glLightf(eLight, GL_SPOT_CUTOFF, read(eSpotlightAngle, 45.0f));
        // OpenGL accepts exponents from 0 to 128, so a focus of 0..1 spans the full range; 0.25
        // gives 32.
        glLightf(eLight, GL_SPOT_EXPONENT, read(eSpotlightFocus, 0.25f) * 128.0f);
        glLightfv(eLight, GL_SPOT_DIRECTION, afDown);
        glLightfv(eLight, GL_POSITION, afAtOrigin);
        break;
    }
    default:
        break;
    }
}
