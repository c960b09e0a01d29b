// The scene passes of one viewport: the world-matrix walk of the frame, the fixed render states and their display
// list, the two passes over the display objects with their GL error checks, the ground disc under the tree and
// the order of a viewport's scene.
#include <GL/glew.h>

#include "document/TreeDocument.h"
#include "forces/Axis.h"
#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Float positions in the shader constant block: the view's fog start distance, fog scale, fog exponent and a
// zero; the float the background binding overwrites.
constexpr int c_nRenderFogFirstFloat = 446;
constexpr int c_nRenderBackgroundFloat = 416;
// The float that makes the tree show its vertex colours in place of its material colour.
constexpr int c_nRenderVertexColorFloat = 473;
// The model's mesh program that draws the ground.
constexpr int c_nRenderGroundProgram = 2;

// The first object check of the process drains what start-up left pending without reporting it; shared by every
// display system.
bool s_bFirstObjectCheckDone = false;

void RenderSwitch(GLenum eCapability, bool bEnable)
{
    if (bEnable)
        glEnable(eCapability);
    else
        glDisable(eCapability);
}

// The scene light, the wind fan and the axis: the special objects of the scene.
bool IsSpecialObject(OxaDisplayObject* pObject)
{
    return dynamic_cast<OxaLight*>(pObject) != nullptr || dynamic_cast<CFan*>(pObject) != nullptr ||
           dynamic_cast<CAxis*>(pObject) != nullptr;
}
} // namespace

void C3dDisplaySystem::ResetFirstObjectGlErrorCheck()
{
    s_bFirstObjectCheckDone = false;
}

void C3dDisplaySystem::UpdateWorldMatrices(OxaDisplayObject* pObject, const OxaMatrix4& matParentWorld)
{
    if (pObject->IsSelected())
        ++m_nSelectedObjects;
    OxaMatrix4 matLocal;
    pObject->GetMatrix(matLocal);
    const OxaMatrix4 matWorld = MultiplyMatrix4x4(matParentWorld, matLocal);
    pObject->SetWorldMatrix(matWorld);
    // The model keeps its nodes' matrices itself.
    if (pObject->IsTraversalLeaf())
        return;
    for (OxaDisplayObject* pChild : pObject->GetChildren())
        UpdateWorldMatrices(pChild, matWorld);
}

void C3dDisplaySystem::ApplyRenderStates()
{
    for (GLenum eLight = GL_LIGHT0; eLight <= GL_LIGHT7; ++eLight)
        glDisable(eLight);
    for (GLenum ePlane = GL_CLIP_PLANE0; ePlane <= GL_CLIP_PLANE5; ++ePlane)
        glDisable(ePlane);
    if (m_nInitialize != 1)
    {
        RenderSwitch(GL_LIGHTING, m_bLighting);
        glPolygonMode(GL_FRONT_AND_BACK, m_bWireframe ? GL_LINE : GL_FILL);
        RenderSwitch(GL_BLEND, m_bBlending);
        RenderSwitch(GL_CULL_FACE, m_bBackfaceCulling);
        RenderSwitch(GL_LINE_SMOOTH, m_bLineSmooth);
        glLineWidth(std::max(1.0f, m_fLineWidth));
        RenderSwitch(GL_POINT_SMOOTH, m_bPointSmooth);
        glPointSize(std::max(1.0f, m_fPointSize));
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, m_bTwoSidedLighting ? GL_TRUE : GL_FALSE);
        RenderSwitch(GL_ALPHA_TEST, m_bAlphaTest);
        // The reference is fixed: the view's alpha-test setting does not reach the alpha function.
        glAlphaFunc(GL_GREATER, 0.1f);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &m_colAmbient.x);
        if (!m_bRenderingSquare)
        {
            // A directional light from the viewer: its position is given with the identity model-view.
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            const GLfloat afPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
            const GLfloat afDirection[3] = {0.0f, 0.0f, -1.0f};
            glLightfv(GL_LIGHT0, GL_AMBIENT, &m_colLightAmbient.x);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, &m_colLightDiffuse.x);
            glLightfv(GL_LIGHT0, GL_SPECULAR, &m_colLightSpecular.x);
            glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
            glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180.0f);
            glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
            glLightfv(GL_LIGHT0, GL_POSITION, afPosition);
            glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, afDirection);
        }
        if (m_uiDisplayList == 0)
            BuildRenderStateList();
        glCallList(m_uiDisplayList);
        // The state list turns every light off, so the head light comes on after it.
        if (!m_bRenderingSquare && m_bHeadlight)
            glEnable(GL_LIGHT0);
        if (m_bSeparateSpecular)
            glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
        RenderSwitch(GL_TEXTURE_2D, m_bTextureMapping);
    }
    if (m_bStencilMark)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 1);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    }
}

void C3dDisplaySystem::BuildRenderStateList()
{
    m_uiDisplayList = glGenLists(1);
    glNewList(m_uiDisplayList, GL_COMPILE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_NORMALIZE);
    glShadeModel(GL_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glDepthMask(GL_TRUE);
    for (GLenum eLight = GL_LIGHT0; eLight <= GL_LIGHT7; ++eLight)
        glDisable(eLight);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    glDisable(GL_TEXTURE_1D);
    if (GLEW_EXT_texture3D || GLEW_VERSION_1_2)
        glDisable(GL_TEXTURE_3D);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    const GLfloat afFogColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glFogfv(GL_FOG_COLOR, afFogColor);
    glFogf(GL_FOG_START, 0.0f);
    glFogf(GL_FOG_END, 1.0f);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    for (GLenum ePlane = GL_CLIP_PLANE0; ePlane <= GL_CLIP_PLANE5; ++ePlane)
        glDisable(ePlane);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEndList();
}

bool C3dDisplaySystem::IsRenderingImage() const
{
    if (g_pSysApp->IsOverlayHidden())
        return true;
    // Batch tools render thumbnails through windows the application's services do not know.
    const auto* pWindow = dynamic_cast<const CTreeWindow*>(m_pOwner);
    return pWindow != nullptr && pWindow->m_bRenderingImage;
}

bool C3dDisplaySystem::IsSwitchedOutOfView(OxaDisplayObject* pObject) const
{
    if (dynamic_cast<OxaLight*>(pObject) != nullptr)
        return !m_bShowLight || IsRenderingImage();
    if (dynamic_cast<CFan*>(pObject) != nullptr)
    {
        const int nVisibility = g_pSysApp->GetFanVisibility();
        return !(nVisibility == 0 || (nVisibility == 1 && m_pTreeModel != nullptr && m_pTreeModel->IsWindOn()));
    }
    if (dynamic_cast<CAxis*>(pObject) != nullptr)
        return !m_bShowAxisIndicator;
    return false;
}

void C3dDisplaySystem::RenderObject(OxaDisplayObject* pObject, SViewportCamera& view, bool bSpecialObjects, int nPass)
{
    if (!bSpecialObjects && IsSpecialObject(pObject))
        return;
    OxaMatrix4 matLocal;
    const bool bLocalMatrix = pObject->GetMatrix(matLocal) != nullptr;
    if (m_bPrintSceneGraph)
        g_pSysApp->Print("[%s]\n", pObject->GetName().c_str());

    const bool bSwitchedOff = IsSwitchedOutOfView(pObject);
    const bool bShown = !pObject->IsHiddenOrConcealed();
    const bool bChildren = !bSwitchedOff && (bShown || !pObject->IsExcluded()) && !pObject->IsTraversalLeaf();
    if (!bShown && !bChildren)
        return;
    // The children are drawn under the object's matrix too, also below a hidden object.
    glPushMatrix();
    if (bLocalMatrix)
        glMultMatrixf(matLocal.m);
    if (bShown && !bSwitchedOff)
        pObject->Draw(10000000, nPass, &view, false);
    if (m_bCheckGLErrors)
    {
        for (GLenum eError = glGetError(); eError != GL_NO_ERROR; eError = glGetError())
            if (s_bFirstObjectCheckDone)
                m_pOwner->PrintError("OpenGL error 0x%x [%s] detected after rendering [%s]\n", eError,
                                     reinterpret_cast<const char*>(gluErrorString(eError)),
                                     pObject->GetName().c_str());
        s_bFirstObjectCheckDone = true;
    }
    if (bChildren)
        for (OxaDisplayObject* pChild : pObject->GetChildren())
            RenderObject(pChild, view, bSpecialObjects, nPass);
    glPopMatrix();
}

void C3dDisplaySystem::RenderViewport(SViewportCamera& view)
{
    // Fog from a fraction of the far distance to the far distance.
    const float fFar = view.m_fClipFar - 1.0f;
    const float fStart = fFar * m_fFogStart;
    const float fSpan = fFar - fStart;
    ShaderBlockFloat(c_nRenderFogFirstFloat) = fStart;
    ShaderBlockFloat(c_nRenderFogFirstFloat + 1) = m_fFogStart < 1.0f && fSpan > 0.0f ? 1.0f / fSpan : 0.0f;
    ShaderBlockFloat(c_nRenderFogFirstFloat + 2) = m_fFogExponent;
    ShaderBlockFloat(c_nRenderFogFirstFloat + 3) = 0.0f;
    // Colours painted on the tree are seen while they are painted, in this viewport's scene only.
    ShaderBlockFloat(c_nRenderVertexColorFloat) = m_nodeManipulator.IsPaintingVertexColors() ? 1.0f : 0.0f;
    if (m_bPrintSceneGraph && m_nDrawnViewport == m_nCurrentViewport)
        g_pSysApp->Print("----Scene graph begin----\n");
    if (!m_transformManipulator.m_vecTargets.empty() && m_transformManipulator.m_nActiveHandle == 0)
        RefreshManipulator();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    RenderScenePasses(view, true);
    ShaderBlockFloat(c_nRenderVertexColorFloat) = 0.0f;
    // The viewport's overlays follow the scene here.
    DrawViewportOverlays(view);
}

void C3dDisplaySystem::RenderObjects(SViewportCamera& view)
{
    RenderScenePasses(view, false);
}

void C3dDisplaySystem::FillSceneObjectState(SViewportCamera& view, bool bShadow)
{
    view.m_fHandleSize = SViewportCamera::c_fBaseHandlePixels * view.m_fIconScale;
    const SMouseState& mouse = m_mouseState.GetRecord();
    view.m_nCursorX = static_cast<int>(mouse.vecPosition.x);
    view.m_nCursorY = static_cast<int>(mouse.vecPosition.y);
    view.m_bShadowRender = bShadow;
    view.m_bSuppressIcons = m_pTreeModel != nullptr && m_pTreeModel->m_bOffscreenRender;
    view.m_bLightmapLayout = m_pTreeModel != nullptr && m_pTreeModel->m_bLightmapMode;
    view.m_bImageRender = IsRenderingImage();
    view.m_bVisibilityRender = m_pTreeModel != nullptr && m_pTreeModel->m_bVisibilityRender;
}

void C3dDisplaySystem::RenderScenePasses(SViewportCamera& view, bool bSpecialObjects)
{
    FillSceneObjectState(view, false);
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        RenderObject(pObject, view, bSpecialObjects, 0);
    if (!m_bRenderingSquare)
        DrawGroundShadow(view);
    m_pOwner->UploadAmbientColors();
    for (OxaDisplayObject* pObject : m_vecDisplayObjects)
        RenderObject(pObject, view, bSpecialObjects, 1);
}

C3dDisplaySystem::SGroundDisc C3dDisplaySystem::ComputeGroundDisc(const OxaBox& box)
{
    const OxaVec3& vecMin = box.m_vecMin;
    const OxaVec3& vecMax = box.m_vecMax;
    const bool bValid = vecMin.x != FLT_MAX && vecMin.y != FLT_MAX && vecMin.z != FLT_MAX && vecMax.x != -FLT_MAX &&
                        vecMax.y != -FLT_MAX && vecMax.z != -FLT_MAX && vecMax.x >= vecMin.x &&
                        vecMax.y >= vecMin.y && vecMax.z >= vecMin.z;
    SGroundDisc sDisc;
    float fSize = 0.0f;
    if (bValid)
    {
        sDisc.m_fCenterX = 0.5f * (vecMin.x + vecMax.x);
        sDisc.m_fCenterY = 0.5f * (vecMin.y + vecMax.y);
        fSize = std::max({vecMax.x - vecMin.x, vecMax.y - vecMin.y, vecMax.z - vecMin.z});
    }
    // Limited as a float first: a huge box must not overflow the integer.
    sDisc.m_nSegments = static_cast<int>(std::clamp(std::floor(5.0f * fSize), 20.0f, 1000.0f));
    sDisc.m_fRadius = 3.0f * fSize;
    return sDisc;
}

void C3dDisplaySystem::DrawGroundShadow(SViewportCamera& view)
{
    if (!m_bRenderGround || !m_bShowGround)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    glEnable(GL_CULL_FACE);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);

    const SGroundDisc sDisc = ComputeGroundDisc(m_boxGround);
    if (m_pTreeModel != nullptr)
        m_pTreeModel->SetShaderTransform(view);
    const float fKeptBackground = ShaderBlockFloat(c_nRenderBackgroundFloat);
    BindBackgroundTextures(view);
    if (m_pTreeModel != nullptr && m_pTreeModel->m_aMeshPrograms[c_nRenderGroundProgram].m_uiProgram != 0)
    {
        const SShaderProgram& sGround = m_pTreeModel->m_aMeshPrograms[c_nRenderGroundProgram];
        glUseProgram(sGround.m_uiProgram);
        g_nConstantBlockLocation = sGround.m_nCBLocation;
        UploadConstantBuffer();
    }
    else
        glColor4f(0.0f, 0.0f, 0.0f, 0.3f); // without the program a plain shadow, not the current colour

    // Attribute 4 fades the disc from 1 at its centre to 0 at its rim; the last ring vertex closes it.
    const int n = sDisc.m_nSegments;
    glBegin(GL_TRIANGLE_FAN);
    glVertexAttrib2f(4, 1.0f, 1.0f);
    glVertex3f(sDisc.m_fCenterX, sDisc.m_fCenterY, -0.0f);
    glTexCoord2f(0.0f, 0.0f);
    for (int i = 0; i < n; ++i)
    {
        const float a = static_cast<float>(i) / static_cast<float>(n - 1) * 2.0f * static_cast<float>(M_PI);
        glVertexAttrib2f(4, 0.0f, 0.0f);
        glVertex3f(sDisc.m_fCenterX + sDisc.m_fRadius * std::cos(a), sDisc.m_fCenterY + sDisc.m_fRadius * std::sin(a),
                   -0.0f);
    }
    glEnd();

    g_nConstantBlockLocation = 0;
    glUseProgram(0);
    ShaderBlockFloat(c_nRenderBackgroundFloat) = fKeptBackground;
    glPopAttrib();
}
