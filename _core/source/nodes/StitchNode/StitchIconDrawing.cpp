// The stitch's own pictures in the 3D view: the state icon at the stitch point (usable or not, for generator or
// node editing) and the texture-blend preview panel along the bottom of the view. Both run on the GUI thread with
// a current GL context and leave the GL state, the depth range, the matrices and the shared constant block as
// they found them.
#include <GL/glew.h>

#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaMathConstants.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <GL/glu.h>

#include <array>
#include <cmath>

namespace
{
constexpr float c_fIconHalfPixels = 20.0f;
constexpr float c_fPreviewMargin = 50.0f;
constexpr float c_fPreviewBorder = 5.0f;
// Float of the shared constant block the preview programs read: 1 while the blend pass draws.
constexpr int c_nPreviewFlagFloat = 476;

// The four state icons, each loaded once (again while its texture is still 0).
enum EIcon
{
    eIconGood,
    eIconBad,
    eIconNodeGood,
    eIconNodeBad,
};
CNodeTypeIcon& StateIcon(int nIcon)
{
    static std::array<CNodeTypeIcon, 4> s_aIcons = {
        CNodeTypeIcon("/../app_data/generator_stitch_node_good.tga"),
        CNodeTypeIcon("/../app_data/generator_stitch_node_bad.tga"),
        CNodeTypeIcon("/../app_data/generator_stitch_node_good_node.tga"),
        CNodeTypeIcon("/../app_data/generator_stitch_node_bad_node.tga")};
    return s_aIcons[static_cast<size_t>(nIcon)];
}

// Every triangle of the skin with the vertex's own words on the generic attributes 1 to 9, 0 on 10, opaque
// white on 11, and on 0 the panel point of its texture-space position (extra words 0 and 1).
void DrawPreviewSkin(const CSkin& skin, float fWidth, float fHeightScale)
{
    glBegin(GL_TRIANGLES);
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
    {
        const uint32_t k = skin.m_pIndices[i];
        if (k >= skin.m_uiNumVertices)
            continue;
        const SSkinVertex& v = skin.m_pVertices[k];
        const OxaVec2& uv = skin.m_pVertexData[k].vecAux0;
        glVertexAttrib4fv(1, &v.in_vNormal.x);
        glVertexAttrib4fv(2, &v.in_vBinormal.x);
        glVertexAttrib3fv(3, &v.in_vTangent.x);
        glVertexAttrib4fv(4, &v.in_vTexCoords.x);
        glVertexAttrib4fv(5, &v.in_vLodData.x);
        glVertexAttrib4fv(6, &v.in_vBranchWindAlpha.x);
        glVertexAttrib4fv(7, &v.in_vBranchWindBeta.x);
        glVertexAttrib4fv(8, &v.in_vBranchWindGamma.x);
        glVertexAttrib4fv(9, &v.in_vAnchor.x);
        glVertexAttrib4f(10, 0.0f, 0.0f, 0.0f, 0.0f);
        glVertexAttrib4Nub(11, 255, 255, 255, 255);
        // Without a program the weight word (the blend opacity of the shell) is the vertex's alpha.
        glColor4f(1.0f, 1.0f, 1.0f, v.in_vLodData.w);
        glVertexAttrib4f(0, c_fPreviewMargin + uv.x * fWidth, c_fPreviewMargin + uv.y * fHeightScale, 0.0f, 1.0f);
    }
    glEnd();
}

// Binds the material through the model's asset library and records it as the current one.
void BindPreviewMaterial(CTreeModel* pModel, int nMaterialId)
{
    if (pModel == nullptr)
        return;
    pModel->GetAssets().BindMaterial(nMaterialId);
    pModel->m_nDrawMaterial = nMaterialId;
}

void UsePreviewProgram(const SShaderProgram& program)
{
    if (program.m_uiProgram == 0)
        return;
    glUseProgram(program.m_uiProgram);
    g_nConstantBlockLocation = program.m_nCBLocation;
    UploadConstantBuffer();
}
} // namespace

void CStitchNode::DrawIcon(const SViewportCamera& view)
{
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const bool bSelected = IsSelected();
    if (pModel != nullptr && pModel->m_ucStitchIconsSelectedOnly != 0 && !bSelected &&
        !(m_pGenerator != nullptr && m_pGenerator->IsSelected()))
        return;

    // Half the icon is 20 pixels at the stitch point, whatever the distance.
    float fPerPixel = 0.0f;
    float fPixels = 0.0f;
    GetWorldPerPixel(m_vStitchPoint, view, fPerPixel, fPixels);
    const float fPixel = fPerPixel != 0.0f ? fPerPixel : view.m_fWorldPerPixel;
    const float h = c_fIconHalfPixels * fPixel;

    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    GLdouble adDepthRange[2] = {0.0, 1.0};
    glGetDoublev(GL_DEPTH_RANGE, adDepthRange);
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT |
                 GL_TEXTURE_BIT);
    glUseProgram(0);
    const bool bNodeEditing = g_pSysApp != nullptr && g_pSysApp->GetEditMode() > 0;
    StateIcon(bNodeEditing ? (m_bStitchValid ? eIconNodeGood : eIconNodeBad) : (m_bStitchValid ? eIconGood : eIconBad))
        .Bind();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_TEXTURE_2D);
    if (bSelected)
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthRange(0.0, 0.001);
    const OxaVec3 R = view.m_vecCameraRight * h;
    const OxaVec3 U = view.m_vecCameraUp * h;
    const OxaVec3& P = m_vStitchPoint;
    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(P.x + R.x + U.x, P.y + R.y + U.y, P.z + R.z + U.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(P.x - R.x + U.x, P.y - R.y + U.y, P.z - R.z + U.z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(P.x - R.x - U.x, P.y - R.y - U.y, P.z - R.z - U.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(P.x + R.x - U.x, P.y + R.y - U.y, P.z + R.z - U.z);
    glEnd();
    glDepthRange(adDepthRange[0], adDepthRange[1]);
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(nProgram));
}

void CStitchNode::DrawTexturePreview()
{
    if (m_fUvRangeU == 0.0f || m_fUvRangeV == 0.0f || !m_bStitchValid || g_pSysApp == nullptr)
        return;
    OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem();
    if (pDisplay == nullptr)
        return;
    // The panel is as long as the band's circumference across and as tall as its axis; a band without a
    // circumference has no panel.
    const float fCircumference = c_fPi * (m_fMaxRadius + m_fMinRadius);
    const float a = (m_vAxisEnd - m_vAxisStart).Length() / fCircumference;
    if (!(fCircumference > 0.0f) || !std::isfinite(a))
        return;
    int w = 0;
    int h = 0;
    pDisplay->GetSize(w, h);
    const float Wp = static_cast<float>(w) - 2.0f * c_fPreviewMargin;
    if (!(Wp > 0.0f))
        return;
    const float Hp = Wp * a;
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;

    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    GLdouble adDepthRange[2] = {0.0, 1.0};
    glGetDoublev(GL_DEPTH_RANGE, adDepthRange);
    GLboolean bDepthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthWrites);
    const int32_t nLocation = g_nConstantBlockLocation;
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_POLYGON_BIT | GL_SCISSOR_BIT |
                 GL_TEXTURE_BIT);
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDepthRange(0.0, 0.001);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<double>(w), 0.0, static_cast<double>(h));
    float afOrtho[16];
    glGetFloatv(GL_PROJECTION_MATRIX, afOrtho);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // The black panel, a 5-pixel border round the preview.
    const float fRight = static_cast<float>(w) - c_fPreviewMargin + c_fPreviewBorder;
    const float fTop = Hp + c_fPreviewMargin + c_fPreviewBorder;
    const float fLow = c_fPreviewMargin - c_fPreviewBorder;
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0.5f * static_cast<float>(w), 0.5f * Hp + c_fPreviewMargin);
    glVertex2f(fLow, fLow);
    glVertex2f(fRight, fLow);
    glVertex2f(fRight, fTop);
    glVertex2f(fLow, fTop);
    glVertex2f(fLow, fLow);
    glEnd();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(c_fPreviewMargin), static_cast<GLint>(c_fPreviewMargin), static_cast<GLsizei>(Wp),
              static_cast<GLsizei>(Hp));

    // The block's first matrix becomes the panel's projection for the programs.
    float afSaved[16];
    for (int i = 0; i < 16; ++i)
    {
        afSaved[i] = ShaderBlockFloat(i);
        ShaderBlockFloat(i) = afOrtho[i];
    }
    const float fSavedFlag = ShaderBlockFloat(c_nPreviewFlagFloat);
    ShaderBlockFloat(c_nPreviewFlagFloat) = 0.0f;
    const int nShow = GetOption(StitchProperty::eBandShowTextureBlend);
    const float fHeightScale = Wp * a;

    // The child's blend region in its own material.
    BindPreviewMaterial(pModel, m_nChildMaterialId);
    if (pModel != nullptr)
        UsePreviewProgram(pModel->m_aMeshPrograms[3]);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (nShow == 0 || nShow == 2)
        DrawPreviewSkin(m_skinChildRegion, Wp, fHeightScale);

    // The texture-blend shell over it, in the parent's material through the blend mask.
    glUseProgram(0);
    ShaderBlockFloat(c_nPreviewFlagFloat) = 1.0f;
    BindPreviewMaterial(pModel, m_nParentMaterialId);
    glDisable(GL_ALPHA_TEST);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    BindBlendMaskTexture(GetOption(StitchProperty::eBandMask), 0);
    if (nShow == 0 || nShow == 1)
    {
        if (pModel != nullptr)
            UsePreviewProgram(pModel->m_aBlendPreviewProgram);
        DrawPreviewSkin(m_skinBlendProjection, Wp, fHeightScale);
        g_nConstantBlockLocation = -1;
        glUseProgram(0);
    }

    // Everything back as it was.
    glUseProgram(0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(i) = afSaved[i];
    ShaderBlockFloat(c_nPreviewFlagFloat) = fSavedFlag;
    g_nConstantBlockLocation = nLocation;
    glDepthMask(bDepthWrites);
    glDepthRange(adDepthRange[0], adDepthRange[1]);
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(nProgram));
}
