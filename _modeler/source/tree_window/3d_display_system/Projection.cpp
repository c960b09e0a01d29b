#include <GL/glew.h>

#include "tree_window/3d_display_system/Projection.h"

#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/OxaTextureText.h"
#include "oxacommon/OxaXMLInterface.h"

#include <GL/glu.h>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr const char* c_aszProjectionBoxElements[6] = {"m_boxExtents_m_vecMin_0", "m_boxExtents_m_vecMin_1",
                                                       "m_boxExtents_m_vecMin_2", "m_boxExtents_m_vecMax_0",
                                                       "m_boxExtents_m_vecMax_1", "m_boxExtents_m_vecMax_2"};
const OxaVec4 c_colLockedLabel(0.75f, 0.0f, 0.0f, 1.0f);
} // namespace

SViewportBar::SViewportBar() : m_vecMin(FLT_MAX, FLT_MAX), m_vecMax(-FLT_MAX, -FLT_MAX) {}

bool SViewportBar::IsValid() const
{
    return m_vecMin.x != FLT_MAX && m_vecMin.y != FLT_MAX && m_vecMax.x != -FLT_MAX && m_vecMax.y != -FLT_MAX &&
           m_vecMin.x <= m_vecMax.x && m_vecMin.y <= m_vecMax.y;
}

CProjection::CProjection(OxaGrid* pGrid, SViewportCamera* pViewportCamera)
    : m_pGrid(pGrid), m_pViewportCamera(pViewportCamera)
{
}

CProjection::~CProjection() = default;

void CProjection::CaptureViewMatrices(bool bPicking)
{
    SViewportCamera& view = *m_pViewportCamera;
    view.m_bSceneCameraView = false;
    view.m_pSceneCamera = nullptr;

    glGetDoublev(GL_MODELVIEW_MATRIX, view.m_adModelView);
    glGetFloatv(GL_MODELVIEW_MATRIX, view.m_matCamera.m);
    view.m_matView = view.m_matCamera;
    view.m_matView.Invert();

    glGetFloatv(GL_PROJECTION_MATRIX, view.m_afProjection);
    glGetDoublev(GL_PROJECTION_MATRIX, view.m_adProjection);
    if (!bPicking)
        glGetDoublev(GL_PROJECTION_MATRIX, view.m_adPickProjection);

    if (!view.m_bKeepViewport)
    {
        int anViewport[4] = {};
        ReadGlViewport(anViewport);
    }
    view.m_nViewportSizeWidth = static_cast<int>(m_uiWidth);
    view.m_nViewportSizeHeight = static_cast<int>(m_uiHeight);

    const float* m = view.m_matView.m;
    view.m_vecCameraPosition = OxaVec3(m[12], m[13], m[14]);
    view.m_vecCameraRight = OxaVec3(m[0], m[1], m[2]);
    view.m_vecCameraUp = OxaVec3(m[4], m[5], m[6]);
    view.m_vecViewDirection = OxaVec3(-m[8], -m[9], -m[10]);

    // The world length of a pixel a tenth of the way to the far plane.
    const OxaVec3 vecProbe = view.m_vecCameraPosition + view.m_vecViewDirection * (view.m_fClipFar * 0.1f);
    const OxaVec3 vecSide = vecProbe + view.m_vecCameraRight;
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adA[3] = {};
    GLdouble adB[3] = {};
    gluProject(vecProbe.x, vecProbe.y, vecProbe.z, view.m_adModelView, view.m_adProjection, anViewport, &adA[0],
               &adA[1], &adA[2]);
    gluProject(vecSide.x, vecSide.y, vecSide.z, view.m_adModelView, view.m_adProjection, anViewport, &adB[0], &adB[1],
               &adB[2]);
    const double dDistance = std::hypot(adB[0] - adA[0], adB[1] - adA[1]);
    if (dDistance != 0.0)
        view.m_fWorldPerPixel = static_cast<float>(1.0 / dDistance);
}

void CProjection::DrawOverlayLabel(bool bActive, bool bShow)
{
    if (bShow && !g_pSysApp->IsOverlayHidden() && !g_pSysApp->IsBeautyRender())
    {
        const float fScale = g_pSysApp->GetDevicePixelRatio(true);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        gluOrtho2D(0.0, m_uiWidth, 0.0, m_uiHeight);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glDisable(GL_ALPHA_TEST);
        if (GLEW_VERSION_1_3)
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glLineWidth(1.0f);
        if (GLEW_VERSION_2_0)
            glUseProgram(0);

        if (m_rectBarA.IsValid() && m_rectBarB.IsValid())
        {
            glDisable(GL_TEXTURE_2D);
            glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
            for (const SViewportBar* pBar : {&m_rectBarA, &m_rectBarB})
                glRectf(pBar->m_vecMin.x, pBar->m_vecMin.y, pBar->m_vecMax.x, pBar->m_vecMax.y);
        }

        OxaTextureText text;
        text.SetHeight(14.0f * fScale);
        text.SetAlignment(0); // top left at the anchor
        const OxaVec4& col = m_bLocked ? c_colLockedLabel : m_acolLabel[bActive ? 1 : 0];
        std::string strLabel = GetLabel();
        if (m_bLocked)
            strLabel += "-LOCKED!";

        glEnable(GL_TEXTURE_2D);
        const bool bFontReady = g_sTextureTextFont.m_bInitialized;
        if (bFontReady)
            OxaTextureText::Begin();
        else
            ReportMissingTextureTextFont();
        glColor4f(col.x, col.y, col.z, col.w);
        glTranslatef(4.0f * fScale, static_cast<float>(m_uiHeight) - 2.0f * fScale, 0.0f);
        // Without the font the text has no width; measuring or drawing would only repeat the error.
        float fTextWidth = 0.0f;
        if (bFontReady)
        {
            text.Draw(strLabel, 0.0f);
            const OxaBox box = text.GetBounds(strLabel);
            if (box.IsValid())
                fTextWidth = box.m_vecMax.x - box.m_vecMin.x;
        }
        m_nLabelWidth = static_cast<int32_t>(4.0f * fScale + fTextWidth);

        glPopAttrib();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    glGetIntegerv(GL_VIEWPORT, m_pViewportCamera->m_anLabelViewport);
}

bool CProjection::Animate()
{
    if (!m_bAutoRotate)
    {
        m_fLastAnimateTime = -1.0f;
        return false;
    }
    const float fNow = g_pSysApp->GetElapsedSeconds();
    if (m_fLastAnimateTime >= 0.0f)
    {
        // The rates are drag amounts per tenth of a second.
        const float fTenths = (fNow - m_fLastAnimateTime) * 10.0f;
        NavigateBy(m_afAutoRotate[0] * fTenths, m_afAutoRotate[1] * fTenths, m_afAutoRotate[2] * fTenths,
                   m_afAutoRotate[3] * fTenths);
    }
    m_fLastAnimateTime = fNow;
    return true;
}

void CProjection::UpdateGridMousePosition(int x, int y)
{
    OxaGridDef* pGrid = m_pGrid->GetDef();
    OxaVec2 vecT(0.0f, 0.0f);
    if (pGrid->m_nMapWidth > 0 && pGrid->m_nMapHeight > 0)
        vecT = OxaVec2(float(x) / float(pGrid->m_nMapWidth), float(y) / float(pGrid->m_nMapHeight));
    const SGridRect& view = pGrid->m_cView;
    pGrid->m_vecMouse = OxaVec2(view.x0 + (view.x1 - view.x0) * vecT.x, view.y0 + (view.y1 - view.y0) * vecT.y);
}

void CProjection::LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    m_bSelectionDone = false;
    m_bDragged = false;
    m_bNavigate = bNavigate;
    UpdateGridMousePosition(x, y);
    m_nPressX = m_nMouseX = x;
    m_nPressY = m_nMouseY = y;
    m_bLeftButtonDown = true;
}

void CProjection::LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    m_bNavigate = bNavigate;
    m_bLeftButtonDown = false;
}

void CProjection::MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    m_bSelectionDone = false;
    m_bNavigate = bNavigate;
    UpdateGridMousePosition(x, y);
    m_nPressX = m_nMouseX = x;
    m_nPressY = m_nMouseY = y;
    m_bMiddleButtonDown = true;
}

void CProjection::MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate)
{
    m_bNavigate = bNavigate;
    m_bMiddleButtonDown = false;
    m_bSelectionDone = false;
}

void CProjection::MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase)
{
    m_nMouseX = x;
    m_nMouseY = y;
    m_bNavigate = bNavigate;
    m_bDragged = m_bDragged || HasDragStarted();
}

void CProjection::MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate)
{
    m_bNavigate = bNavigate;
}

bool CProjection::HasDragStarted()
{
    return std::abs(m_nPressX - m_nMouseX) > 3 || std::abs(m_nPressY - m_nMouseY) > 3;
}

void CProjection::SetViewportSize(uint32_t uiWidth, uint32_t uiHeight)
{
    // A viewport of no height keeps a square aspect rather than an infinite one.
    m_fAspectRatio = uiHeight != 0 ? static_cast<float>(uiWidth) / static_cast<float>(uiHeight) : 1.0f;
    m_uiWidth = uiWidth;
    m_uiHeight = uiHeight;
}

void CProjection::SetMousePosition(int x, int y)
{
    m_nMouseX = x;
    m_nMouseY = y;
}

void CProjection::SaveXml(OxaXMLInterface& xml)
{
    const float afBox[6] = {m_boxExtents.m_vecMin.x, m_boxExtents.m_vecMin.y, m_boxExtents.m_vecMin.z,
                            m_boxExtents.m_vecMax.x, m_boxExtents.m_vecMax.y, m_boxExtents.m_vecMax.z};
    for (int i = 0; i < 6; ++i)
        xml.WriteChildFloat(c_aszProjectionBoxElements[i], afBox[i]);
    xml.WriteChildInt("m_uiWidth", static_cast<int>(m_uiWidth));
    xml.WriteChildInt("m_uiHeight", static_cast<int>(m_uiHeight));
    xml.WriteChildFloat("m_fAspectRatio", m_fAspectRatio);
    xml.WriteChildBool("m_bShowBackground", m_bShowBackground);
}

bool CProjection::LoadXml(OxaXMLInterface& xml)
{
    float afBox[6] = {};
    for (int i = 0; i < 6; ++i)
        afBox[i] = xml.ReadChildFloat(c_aszProjectionBoxElements[i], i < 3 ? FLT_MAX : -FLT_MAX);
    m_boxExtents = OxaBox(OxaVec3(afBox[0], afBox[1], afBox[2]), OxaVec3(afBox[3], afBox[4], afBox[5]));
    m_uiWidth = static_cast<uint32_t>(xml.ReadChildInt("m_uiWidth", 0));
    m_uiHeight = static_cast<uint32_t>(xml.ReadChildInt("m_uiHeight", 0));
    m_fAspectRatio = xml.ReadChildFloat("m_fAspectRatio", 1.0f);
    m_bShowBackground = xml.ReadChildBool("m_bShowBackground", true);
    return true;
}

void CProjection::ReadGlViewport(int anViewport[4])
{
    static_assert(sizeof(GLint) == sizeof(int));
    glGetIntegerv(GL_VIEWPORT, reinterpret_cast<GLint*>(anViewport));
    SViewportCamera& view = *m_pViewportCamera;
    view.m_nViewportX = anViewport[0];
    view.m_nViewportY = anViewport[1];
    view.m_nViewportWidth = anViewport[2];
    view.m_nViewportHeight = anViewport[3];
}

void CProjection::ApplyPlainPerspective(bool bPicking)
{
    const SViewportCamera& view = *m_pViewportCamera;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(view.m_fFieldOfView, m_fAspectRatio, view.m_fClipNear, view.m_fClipFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m_pViewportCamera->m_bOrthographic = false;
    CaptureViewMatrices(bPicking);
}
