// One frame of a tree window: the per-frame shader constants, the model update, the shadow depth map from the
// light, the viewports of the 3D view and the work that follows them with the context current.
#include <GL/glew.h>

#include "forces/Anchor.h"
#include "generation_editor/GenerationEditor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "shell/mainwindow.h"
#include "tables/CoreTables.h"
#include "tree_window/FrameConstants.h"
#include "tree_window/TreeWindow.h"
#include "tree_window/3d_display_system/3dCamera.h"
#include "tree_window/3d_display_system/Navigation.h"
#include "tree_window/3d_display_system/Projection.h"
#include "widgets/DisplaySystemWidget.h"

#include <chrono>
#include <cmath>

namespace
{
// Constant-block floats the frame writes.
constexpr int c_nShadowMatrixFloat = 48;
constexpr int c_nLightDirectionFloat = 106;
constexpr int c_nSkyColorFloat = 110;
constexpr int c_nHorizonColorFloat = 114;
constexpr int c_nGroundColorFloat = 118;
constexpr int c_nAmbientIntensityFloat = 122;
constexpr int c_nLinearLightColorFloat = 123;
constexpr int c_nRawLightColorFloat = 131;
constexpr int c_nShadowBiasFloat = 374;
constexpr int c_nShadowTexelFloat = 375;
constexpr int c_nDepthPassFloat = 376;
constexpr int c_nShadowsOnFloat = 377;
constexpr int c_nGroundShadowWeightFloat = 397;
constexpr int c_nFrameEndFloat = 446;
// The model's draw flag of depth shadows.
constexpr uint32_t c_uiDrawDepthShadows = 0x800;
// Texture units of the shadow map and of the wind noise.
constexpr GLenum c_eShadowTextureUnit = GL_TEXTURE6;
constexpr GLenum c_eWindNoiseTextureUnit = GL_TEXTURE7;

unsigned int GenerateShadowFramebuffer()
{
    GLuint uiFramebuffer = 0;
    if (glGenFramebuffers != nullptr)
        glGenFramebuffers(1, &uiFramebuffer);
    return uiFramebuffer;
}

void WriteFloats(int nFirst, const OxaVec4& vec)
{
    ShaderBlockFloat(nFirst) = vec.x;
    ShaderBlockFloat(nFirst + 1) = vec.y;
    ShaderBlockFloat(nFirst + 2) = vec.z;
    ShaderBlockFloat(nFirst + 3) = vec.w;
}

OxaProperty* LightProperty(const CTreeModel& model, OxaLight::ELightProperty eProperty)
{
    return model.m_pLight != nullptr ? model.m_pLight->GetLightProperty(eProperty) : nullptr;
}

float LightFloat(const CTreeModel& model, OxaLight::ELightProperty eProperty, float fDefault)
{
    OxaProperty* pProperty = LightProperty(model, eProperty);
    return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : fDefault;
}

// A light colour, packed; opaque white without the property.
uint32_t LightColor(const CTreeModel& model, OxaLight::ELightProperty eProperty)
{
    OxaProperty* pProperty = LightProperty(model, eProperty);
    return pProperty != nullptr ? static_cast<uint32_t>(pProperty->GetInt()) : 0xffffffffu;
}

// The light's matrix; the identity without a light.
OxaMatrix4 LightMatrix(CTreeModel& model)
{
    OxaMatrix4 mat;
    if (model.m_pLight != nullptr)
        model.m_pLight->GetMatrix(mat);
    return mat;
}

// The matrix times a rotation about its own x (nAxis 0) or y (1) axis, in degrees.
OxaMatrix4 RotateAboutOwnAxis(const OxaMatrix4& mat, int nAxis, float fDegrees)
{
    const float fRadians = fDegrees * 3.14159265358979f / 180.0f;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    OxaMatrix4 matRotation;
    if (nAxis == 0)
    {
        matRotation.m[5] = c;
        matRotation.m[6] = s;
        matRotation.m[9] = -s;
        matRotation.m[10] = c;
    }
    else
    {
        matRotation.m[0] = c;
        matRotation.m[2] = -s;
        matRotation.m[8] = s;
        matRotation.m[10] = c;
    }
    return MultiplyMatrix4x4(mat, matRotation);
}
} // namespace

unsigned int (*CTreeWindow::ms_pfnCreateShadowFramebuffer)() = &GenerateShadowFramebuffer;

int CTreeWindow::GetTransparencyMode()
{
    OxaProperty* pProperty = GetWindowProperty(WP_TRANSPARENCY);
    return pProperty != nullptr ? pProperty->GetClampedInt() : 0;
}

bool CTreeWindow::UpdateScreenshotAssist()
{
    CTreeModel& model = GetModel();
    float* pafRecord = model.m_aRenderValues;
    const float fWasEnabled = pafRecord[0];
    auto value = [this](int nId) {
        OxaProperty* pProperty = GetWindowProperty(nId);
        return pProperty != nullptr ? static_cast<float>(pProperty->GetFloat()) : 0.0f;
    };
    OxaProperty* pEnabled = GetWindowProperty(WP_SCREENSHOT_ASSIST_ENABLED);
    OxaProperty* pSeed = GetWindowProperty(WP_SCREENSHOT_ASSIST_ENABLED + 1);
    pafRecord[0] = pEnabled != nullptr && pEnabled->GetClampedBool() ? 1.0f : 0.0f;
    pafRecord[1] = value(85) * 0.5f;
    pafRecord[2] = value(86);
    pafRecord[3] = value(87);
    for (int i = 0; i < 4; ++i)
        pafRecord[4 + i] = value(89 + i);
    pafRecord[8] = static_cast<float>(pSeed != nullptr ? pSeed->GetClampedInt() : 0) / 0.47f;
    pafRecord[9] = value(88);
    pafRecord[10] = 0.0f;
    pafRecord[11] = 0.0f;
    model.m_nScreenshotAssist = pafRecord[0] > 0.0f ? 1 : 0;

    if (!model.m_bShadersStale && pafRecord[0] == fWasEnabled)
        return false;
    model.LoadShaders();
    return true;
}

void CTreeWindow::WriteLightConstants()
{
    CTreeModel& model = GetModel();
    const OxaMatrix4 matLight = LightMatrix(model);
    OxaVec3 vecDirection = TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, -1.0f), matLight) -
                           TransformPointByMatrix4(OxaVec3(0.0f, 0.0f, 0.0f), matLight);
    const float fLength = vecDirection.Length();
    if (fLength > 0.0f)
        vecDirection = vecDirection * (1.0f / fLength);
    WriteFloats(c_nLightDirectionFloat, OxaVec4(vecDirection, 1.0f));

    const float fIntensity = model.m_pLight != nullptr ? model.m_pLight->GetDirectionalIntensity() : 1.0f;
    const uint32_t uiColor = LightColor(model, OxaLight::eDirectionalColor);
    const OxaVec4 vecLinear = UnpackLinearColor(uiColor);
    WriteFloats(c_nRawLightColorFloat, UnpackColor(uiColor));
    WriteFloats(c_nLinearLightColorFloat,
                OxaVec4(vecLinear.x * fIntensity, vecLinear.y * fIntensity, vecLinear.z * fIntensity, vecLinear.w));
}

void CTreeWindow::UploadAmbientColors()
{
    const CTreeModel& model = GetModel();
    WriteFloats(c_nSkyColorFloat, UnpackLinearColor(LightColor(model, OxaLight::eAmbientSky)));
    WriteFloats(c_nHorizonColorFloat, UnpackLinearColor(LightColor(model, OxaLight::eAmbientHorizon)));
    WriteFloats(c_nGroundColorFloat, UnpackLinearColor(LightColor(model, OxaLight::eAmbientGround)));
    ShaderBlockFloat(c_nAmbientIntensityFloat) = LightFloat(model, OxaLight::eAmbientIntensity, 0.0f);
}

void CTreeWindow::RecreateShadowBuffer()
{
    if (!m_bRecreateShadows)
        return;
    GLint nEntryFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nEntryFramebuffer);
    if (m_nShadowFramebuffer != 0 && glDeleteFramebuffers != nullptr)
        glDeleteFramebuffers(1, &m_nShadowFramebuffer);
    if (m_nShadowTexture != 0)
        glDeleteTextures(1, &m_nShadowTexture);
    m_nShadowFramebuffer = 0;
    m_nShadowTexture = 0;
    GetModel().m_uiShadowTexture = 0;

    OxaProperty* pQuality = LightProperty(GetModel(), OxaLight::eShadowsQuality);
    m_nShadowSize = GetShadowMapSize(pQuality != nullptr ? pQuality->GetClampedInt() : 0);

    glGenTextures(1, &m_nShadowTexture);
    if (m_nShadowTexture == 0)
    {
        g_pSysApp->Print("<warning> Failed to create shadow buffer texture (depth shadows disabled)\n.");
        m_bShadowsValid = false;
        m_bRecreateShadows = false;
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_nShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, m_nShadowSize, m_nShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
    const GLfloat afBorder[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afBorder);

    m_nShadowFramebuffer = ms_pfnCreateShadowFramebuffer();
    if (m_nShadowFramebuffer == 0)
    {
        g_pSysApp->Print("<error>Failed to create depth shadow framebuffer -- depth shadows disabled.\n");
        m_bShadowsValid = false;
    }
    else
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_nShadowFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_nShadowTexture, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const GLenum eStatus = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        m_bShadowsValid = eStatus == GL_FRAMEBUFFER_COMPLETE;
        if (eStatus == GL_FRAMEBUFFER_UNSUPPORTED)
            g_pSysApp->Print("<warning>OpenGL framebuffer configuration not supported -- depth shadows disabled.\n");
        else if (eStatus != GL_FRAMEBUFFER_COMPLETE)
            g_pSysApp->Print("<error>Failed to create depth shadow framebuffer and attach it to texture -- depth "
                             "shadows disabled.\n");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The back buffer of the default framebuffer; a framebuffer object of the widget or a test has its
        // colour attachment there instead.
        const GLenum eColorBuffer = nEntryFramebuffer != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));
        glDrawBuffer(eColorBuffer);
        glReadBuffer(eColorBuffer);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    if (nEntryFramebuffer != 0)
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));
    m_bRecreateShadows = false;
}

void CTreeWindow::RenderDepthShadows()
{
    CTreeModel& model = GetModel();
    const bool bDepthShadows = (model.m_uiDrawFlags & c_uiDrawDepthShadows) != 0;
    const float fBias = LightFloat(model, OxaLight::eShadowsBias, 0.0f);
    if (!bDepthShadows)
    {
        ShaderBlockFloat(c_nShadowBiasFloat) = fBias;
        ShaderBlockFloat(c_nShadowTexelFloat) = 1.0f / static_cast<float>(m_nShadowSize);
        ShaderBlockFloat(c_nDepthPassFloat) = 0.0f;
        ShaderBlockFloat(c_nShadowsOnFloat) = 0.0f;
    }
    else if (m_bShadowsValid)
    {
        ShaderBlockFloat(c_nShadowBiasFloat) = fBias;
        ShaderBlockFloat(c_nShadowTexelFloat) = 1.0f / static_cast<float>(m_nShadowSize);
        ShaderBlockFloat(c_nDepthPassFloat) = 0.0f;
        ShaderBlockFloat(c_nShadowsOnFloat) = 1.0f;

        model.m_bShadowPass = true;
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        if (GLEW_VERSION_1_3)
        {
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            glDisable(GL_MULTISAMPLE);
        }

        // Through an image sequence the region only grows, so the ground under the tree keeps its framing.
        if (model.m_bRenderingSequence)
            m_boxShadowRegion.ExpandToInclude(model.GetBoundingBox());
        else
            m_boxShadowRegion = model.GetBoundingBox();
        const SShadowSphere sphere = ComputeShadowSphere(model.GetBoundingBox());
        const float r = sphere.m_fRadius;
        const OxaVec3 vecLight(ShaderBlockFloat(c_nLightDirectionFloat), ShaderBlockFloat(c_nLightDirectionFloat + 1),
                               ShaderBlockFloat(c_nLightDirectionFloat + 2));
        const OxaVec3 vecEye = sphere.m_vecCenter - vecLight * r - vecLight;

        OxaMatrix4 matLight = LightMatrix(model);
        if (ShaderBlockFloat(c_nPhotoFocusDistanceFloat) > 0.0f)
        {
            const float fSpread = ShaderBlockFloat(c_nPhotoLightJitterFloat);
            const float fAboutX = ShaderBlockFloat(c_nPhotoApertureXFloat) * fSpread;
            const float fAboutY = ShaderBlockFloat(c_nPhotoApertureYFloat) * fSpread;
            if (fAboutX != 0.0f)
                matLight = RotateAboutOwnAxis(matLight, 0, fAboutX);
            if (fAboutY != 0.0f)
                matLight = RotateAboutOwnAxis(matLight, 1, fAboutY);
        }

        GLint nEntryFramebuffer = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nEntryFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_nShadowFramebuffer);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glViewport(0, 0, m_nShadowSize, m_nShadowSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_DEPTH_BUFFER_BIT);

        // The light's camera: its orientation, placed at the eye point; the view is its inverse.
        OxaMatrix4 matView = matLight;
        matView.m[12] += vecEye.x;
        matView.m[13] += vecEye.y;
        matView.m[14] += vecEye.z;
        matView.Invert();
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-r, r, -r, r, 1.0, 4.0 * r);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadMatrixf(matView.m);

        OxaMatrix4 matProjection;
        OxaMatrix4 matModelView;
        glGetFloatv(GL_PROJECTION_MATRIX, matProjection.m);
        glGetFloatv(GL_MODELVIEW_MATRIX, matModelView.m);
        CTreeModel::OrthonormalizeRows3(matModelView);
        model.m_matLightProjection = matProjection;
        model.m_matLightViewProjection = MultiplyMatrix4x4(matProjection, matModelView);

        ShaderBlockFloat(c_nDepthPassFloat) = 1.0f;
        m_DisplaySystem.RenderSquare(static_cast<unsigned int>(m_nShadowSize));
        ShaderBlockFloat(c_nDepthPassFloat) = 0.0f;

        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(nEntryFramebuffer));
        const GLenum eColorBuffer = nEntryFramebuffer != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK;
        glDrawBuffer(eColorBuffer);
        glReadBuffer(eColorBuffer);
        glPopAttrib();

        const GLfloat afBorder[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glBindTexture(GL_TEXTURE_2D, m_nShadowTexture);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afBorder);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(c_eShadowTextureUnit);
        glBindTexture(GL_TEXTURE_2D, m_nShadowTexture);
        glActiveTexture(GL_TEXTURE0);
        model.m_uiShadowTexture = m_nShadowTexture;
        model.m_bShadowPass = false;

        if (CDisplaySystemWidget::HasDrawableSize())
        {
            glViewport(0, 0, m_nWidth, m_nHeight);
            glScissor(0, 0, m_nWidth, m_nHeight);
        }
    }
    else
    {
        // No map to sample: the shaders must not read the deleted one.
        ShaderBlockFloat(c_nShadowsOnFloat) = 0.0f;
    }
    if (bDepthShadows)
        ShaderBlockFloat(c_nGroundShadowWeightFloat) = LightFloat(model, OxaLight::eShadowsGroundWeight, 0.0f);
    if (m_bShadowsValid)
        for (int i = 0; i < 16; ++i)
            ShaderBlockFloat(c_nShadowMatrixFloat + i) = model.m_matLightViewProjection.m[i];
}

void CTreeWindow::SyncManipulatorMode()
{
    CTransformManipulator& gizmo = m_DisplaySystem.m_transformManipulator;
    // The gizmo's handles light up under the mouse before any button is pressed: the view follows the mouse while
    // there is a gizmo (and while it waits for a navigation focus point). So do the overlay's hot spots that the
    // last frame drew: the LOD knob and its menu button, the wind panel's bars and the message bar, which a press
    // takes only where the pointer lit them up.
    if (m_pViewWidget != nullptr)
    {
        const auto drawn = [](const SOverlayBox& box) { return box.m_fMaxX > box.m_fMinX && box.m_fMaxY > box.m_fMinY; };
        const CTreeModel& model = GetModel();
        const bool bHotSpots = (!model.m_bLightmapMode && model.m_bLodEnabled &&
                                (drawn(m_boxLodKnob) || drawn(m_boxLodMenu))) ||
                               (IsWindPanelShown() && drawn(m_boxWindPanel)) || drawn(m_boxMessageBar);
        if (const bool bTrack = !gizmo.m_vecTargets.empty() || m_nDragNavigation == 1 || bHotSpots;
            m_pViewWidget->hasMouseTracking() != bTrack)
            m_pViewWidget->setMouseTracking(bTrack);
    }
    if (!gizmo.m_bModeChanged)
        return;
    gizmo.m_bModeChanged = false;
    if (OxaProperty* pMode = GetWindowProperty(WP_MANIPULATOR_MODE); pMode != nullptr)
    {
        const int nMode = GetManipulatorModeOfGizmo(gizmo.m_uiGizmoMode);
        if (pMode->GetClampedInt() != nMode)
            pMode->SetClampedInt(nMode);
    }
    g_pSysApp->RefreshPropertyBar(true, false);
}

bool CTreeWindow::IsViewUnplaced()
{
    CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nCurrentViewport];
    auto* pCamera = pProjection != nullptr ? dynamic_cast<C3dCamera*>(pProjection->GetCamera()) : nullptr;
    if (pCamera == nullptr || pCamera->GetNavigation() == nullptr)
        return false;
    OxaMatrix4 matCamera;
    pCamera->GetMatrix(matCamera);
    const OxaVec3 vecEye(matCamera.m[12], matCamera.m[13], matCamera.m[14]);
    return (vecEye - pCamera->GetNavigation()->GetPivot()).Length() < 1e-6f;
}

void CTreeWindow::FrameUnseenView()
{
    // A view whose camera sits on its own pivot (a model written without a placed view, as the bundled samples
    // and new-tree templates are) sees nothing of the tree: it is framed at once, on what the scene holds, and once
    // more when the first computation of the window's tree has finished. A placed camera is judged on the computed
    // tree: one that sees none of its bounds (turned away from it, or with the tree beyond its far plane) is
    // framed then too.
    if (m_bViewFramed)
        return;
    if (IsViewUnplaced())
    {
        m_DisplaySystem.ZoomAll(true);
        m_bFrameAfterCompute = true;
    }
    CTreeModel& model = GetModel();
    if (!model.m_bComputeFinished)
        return;
    m_bViewFramed = true;
    const OxaBox& boxTree = model.GetBoundingBox();
    if (m_bFrameAfterCompute ||
        (boxTree.IsValid() && !m_DisplaySystem.ViewportMaySee(m_DisplaySystem.m_nCurrentViewport, boxTree)))
        m_DisplaySystem.ZoomAll(true);
}

void CTreeWindow::SlotZoomSmart()
{
    const CTreeModel& model = GetModel();
    int nSelected = model.m_nSelectedGenerators + model.m_nSelectedForces + model.m_nSelectedCollisionObjects +
                    model.m_nSelectedControlPoints;
    for (const CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr)
            nSelected += pGenerator->m_nSelectedNodes;
    if (nSelected != 0)
        m_DisplaySystem.ZoomSelected(false);
    else
        m_DisplaySystem.ZoomAll(false);
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::SlotNavigationFocus()
{
    if (m_DisplaySystem.m_transformManipulator.m_vecTargets.empty())
    {
        m_nDragNavigation = 1;
        m_DisplaySystem.m_nPendingPick = 6;
        // The point is looked for while the mouse moves over the view with no button held; the view hears
        // such moves only while it tracks the mouse, so it does until the press that takes the point.
        if (m_pViewWidget != nullptr)
            m_pViewWidget->setMouseTracking(true);
    }
    else if (CProjection* pProjection = m_DisplaySystem.m_apProjections[m_DisplaySystem.m_nHoverViewport];
             pProjection != nullptr)
        pProjection->SetFocusPoint(m_DisplaySystem.m_vecPointUnderMouse);
    g_pSysApp->RequestRedrawAll();
}

void CTreeWindow::Draw()
{
    // A view whose context has no loaded entry points (a widget made before the GL set-up) draws nothing.
    if (!IsGlContextCurrent() || glActiveTexture == nullptr || glBindFramebuffer == nullptr)
        return;
    // The one bitmap font of the process comes through the generation editor; it needs a current context.
    if (const MainWindow* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp); pMainWindow != nullptr)
        if (CGenerationEditor* pEditor = pMainWindow->GetGenerationEditor(); pEditor != nullptr)
            pEditor->LoadFont();
    CTreeModel& model = GetModel();
    g_pSysApp->GetExportManager();
    if (!g_pSysApp->IsStateFlagSet() && !g_pSysApp->IsBatchMode() && g_pSysApp->IsExportProgressShown())
        return;
    const auto frameStart = std::chrono::steady_clock::now();

    // Constants. The reload request is taken first: the reload clears it, and it also renews the shadow buffer.
    const bool bShaderReloadRequest = model.m_bShadersStale;
    UpdateScreenshotAssist();
    if (model.m_bComputeFinished)
        m_DisplaySystem.m_nodeManipulator.m_bRefreshHandles = true;
    // A drag changed a brush or bend setting: the property bar shows the new values.
    if (m_DisplaySystem.m_nodeManipulator.m_bBrushSettingsChanged)
    {
        m_DisplaySystem.m_nodeManipulator.m_bBrushSettingsChanged = false;
        g_pSysApp->RefreshPropertyBar(true, false);
    }
    for (GLenum ePlane = GL_CLIP_PLANE0; ePlane <= GL_CLIP_PLANE5; ++ePlane)
        glDisable(ePlane);
    glDisable(GL_STENCIL_TEST);
    WriteLightConstants();
    UploadAmbientColors();

    // Transparency.
    const int nTransparency = GetTransparencyMode();
    const STransparencySwitches switches = GetTransparencySwitches(nTransparency);
    model.m_eTransparencyStyle = nTransparency;
    if (GLEW_VERSION_1_3)
    {
        if (switches.m_bAlphaToCoverage)
        {
            glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
            glEnable(GL_MULTISAMPLE);
        }
        else
            glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    }
    m_DisplaySystem.m_bAlphaTest = switches.m_bAlphaTest;
    m_DisplaySystem.m_bBlending = switches.m_bBlending;
    m_DisplaySystem.m_bWireframe = false;

    // The wind noise and the grids.
    glActiveTexture(c_eWindNoiseTextureUnit);
    glBindTexture(GL_TEXTURE_2D, m_texWindNoise.GetTextureId());
    glActiveTexture(GL_TEXTURE0);
    OxaGrid* pActiveGrid = m_DisplaySystem.m_apGrids[m_DisplaySystem.m_nCurrentViewport];
    const bool bSavedGridShown = pActiveGrid->GetDef()->m_bEnableRendering;
    OxaProperty* pShowGrid = GetWindowProperty(WP_SHOW_GRID);
    OxaProperty* pGridToAll = GetWindowProperty(WP_GRID_CHANGES_TO_ALL);
    const bool bGridsToAll = pGridToAll != nullptr && pGridToAll->GetClampedBool();
    m_DisplaySystem.m_bGridChangesToAll = bGridsToAll;
    auto setGrids = [&](bool bShown) {
        if (bGridsToAll)
            for (OxaGrid* pGrid : m_DisplaySystem.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = bShown;
        else
            pActiveGrid->GetDef()->m_bEnableRendering = bShown;
    };
    setGrids(!m_bRenderingImage && pShowGrid != nullptr && pShowGrid->GetClampedBool());

    // The model.
    FrameUnseenView();
    model.AdvanceWind(model.m_bWindOff);
    model.UpdateBeforeDraw(m_DisplaySystem.m_apCameras[m_DisplaySystem.m_nCurrentViewport]);
    FrameUnseenView();

    // Depth shadows.
    RecreateShadowBuffer();
    RenderDepthShadows();
    m_DisplaySystem.m_boxGround =
        (model.m_uiDrawFlags & c_uiDrawDepthShadows) != 0 && m_bShadowsValid ? m_boxShadowRegion
                                                                             : model.GetBoundingBox();
    if (bShaderReloadRequest)
        m_bRecreateShadows = true;

    m_DisplaySystem.Draw();
    glDepthFunc(GL_LEQUAL);
    if (m_DisplaySystem.IsSpaceToolActive() && model.m_pHandDrawnStart == nullptr)
        CreateHandDrawnNode();
    // New shadows want the buffers again, not a computation: the model's rebuild mark asks the next frame to
    // compute the tree, and a frame whose shadows stay unmade would compute it on every frame.
    if (m_bRecreateShadows)
        model.m_bRebuildBuffers = true;

    // The frame's own time: from its start to the end of the scene, the overlay that shows it left out.
    m_fFrameDrawMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    WriteFloats(c_nFrameEndFloat, OxaVec4(0.0f, 0.0f, 1.0f, 0.0f));
    if (!m_bRenderingImage && !g_pSysApp->IsBeautyRender())
        DrawOverlay();
    SyncManipulatorMode();
    setGrids(bSavedGridShown);
    model.m_vecOverlayMessages.clear();

    if (m_bRefreshManipulator)
    {
        m_DisplaySystem.RefreshManipulator();
        m_bRefreshManipulator = false;
    }
    if (m_bGraphicsReadyRequest && !model.m_bCollisionPending)
    {
        m_bGraphicsReadyRequest = false;
        model.m_bLodDirty = true;
        OxaProperty* pAoQuality = LightProperty(model, OxaLight::eAoQuality);
        model.RenderVisibilityLookup(pAoQuality != nullptr ? pAoQuality->GetClampedInt() : 1);
        model.ComputeAmbientOcclusion();
        g_pSysApp->RequestRedrawAll();
    }
    if (m_bReplaceAnchors)
    {
        g_pSysApp->RequestRedrawAll();
        if (!model.m_bRecomputePending)
        {
            for (CAnchor* pAnchor : m_vecAnchors)
                if (pAnchor != nullptr)
                    pAnchor->PlaceOnTarget();
            m_DisplaySystem.RefreshManipulator();
            m_bReplaceAnchors = false;
            g_pSysApp->RequestRedrawAll();
        }
    }
    model.m_bStitchPreviewNotice = false;
    model.m_vecNotices.clear();
}
