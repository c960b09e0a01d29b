/*
 * Renders a material's opacity map off screen through the straighten tables and thresholds the
 * result into a bit image. RenderCutoutOpacity first checks its inputs, then draws into a
 * framebuffer of its own, reads the pixels back and restores the GL state; DrawCutoutTextureQuad
 * supplies the geometry for it. The preview shader takes its inputs from a shared block of floats,
 * so these are written before the shader is activated. The drawing needs a current OpenGL context.
 */
#include <GL/glew.h>

#include "mesh_tools/CutoutOpacityRender.h"

#include "mesh_tools/RenderbufferLimit.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
// Floats of the shared block that the preview shader reads.
constexpr int c_nPreviewMultiplier = 140;
constexpr int c_nPreviewColorMatrix = 178;
// The colour matrix takes sixteen floats from 178 on, so this one follows directly: 178 + 16 =
// 194.
constexpr int c_nPreviewAlphaMatrix = 194;
constexpr int c_nPreviewRectangle = 407;
// The map-preview and normal-map flags, which the view's texture display clears as well.
constexpr int c_nPreviewMapFlag = 163;
constexpr int c_nPreviewNormalFlag = 394;
// A texel is opaque when its grey (read as the blue byte) exceeds this.
constexpr uint8_t c_uOpaqueAbove = 10;

// The coordinate goes out both as generic attribute 4 and as the fixed-function texture
// coordinate. glVertex2f has to come last, because it emits the vertex with the attributes set up
// to then.
void TextureVertex(float x, float y, const OxaVec3& vTexCoord)
{
    glVertexAttrib4f(4, vTexCoord.x, vTexCoord.y, 0.0f, 1.0f);
    glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 1.0f);
    glTexCoord2f(vTexCoord.x, vTexCoord.y);
    glVertex2f(x, y);
}

void WriteOpacityPreviewConstants(const SMaterialMap& opacity)
{
    float afMatrix[16];
    opacity.GetAdjustmentMatrix(afMatrix, true, true);
    for (int i = 0; i < 16; ++i)
    {
        ShaderBlockFloat(c_nPreviewColorMatrix + i) = afMatrix[i];
        ShaderBlockFloat(c_nPreviewAlphaMatrix + i) = afMatrix[i];
    }
    const float afRectangle[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(c_nPreviewRectangle + i) = afRectangle[i];
    for (int i = 0; i < 3; ++i)
        ShaderBlockFloat(c_nPreviewMultiplier + i) = 1.0f;
    ShaderBlockFloat(c_nPreviewMapFlag) = 0.0f;
    ShaderBlockFloat(c_nPreviewNormalFlag) = 0.0f;
}
} // namespace

void DrawCutoutTextureQuad(const SCutoutEditorState& state, bool bForceStraightened)
{
    if (bForceStraightened || state.m_eMode != 0)
    {
        // The shortest table sets the row count, so tables of unequal length are not read past
        // their end. Below two rows nothing is drawn, as r divides by n - 1.
        const size_t n = std::min({state.m_vecStraightenCentre.size(), state.m_vecStraightenPlus.size(),
                                   state.m_vecStraightenMinus.size()});
        if (n < 2)
            return;
        // Strip 0 spans x from 0 to 0.5 between the minus and centre tables, strip 1 from 0.5 to 1
        // between centre and plus. Both read the same centre row at x = 0.5, so they meet without
        // a gap.
        const std::vector<OxaVec3>* apSides[2][2] = {{&state.m_vecStraightenMinus, &state.m_vecStraightenCentre},
                                                     {&state.m_vecStraightenCentre, &state.m_vecStraightenPlus}};
        for (int nStrip = 0; nStrip < 2; ++nStrip)
        {
            const float fLeft = 0.5f * float(nStrip);
            glBegin(GL_TRIANGLE_STRIP);
            for (size_t i = 0; i < n; ++i)
            {
                // Rows are spread evenly over the height: five rows give r = 0, 0.25, 0.5, 0.75
                // and 1.
                const float r = float(i) / float(n - 1);
                TextureVertex(fLeft, r, (*apSides[nStrip][0])[i]);
                TextureVertex(fLeft + 0.5f, r, (*apSides[nStrip][1])[i]);
            }
            glEnd();
        }
        return;
    }
    glBegin(GL_QUADS);
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
        TextureVertex(x, y, OxaVec3(x, y, 0.0f));
    glEnd();
}

SCutoutOpacityImage RenderCutoutOpacity(const SCutoutEditorState& state, int nMaterialId, int nSize,
                                        bool bApplyMask, unsigned int uiMaskTexture)
{
    SCutoutOpacityImage image;
    if (nMaterialId < 0 || nSize <= 0 || g_pSysApp == nullptr)
        return image;
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
    if (pModel == nullptr)
        return image;
    g_pSysApp->MakeOpenGLCurrent();
    CAssets& assets = pModel->GetAssets();
    CAssets::SMaterial* pMaterial = assets.FindMaterial(nMaterialId);
    if (pMaterial == nullptr)
        return image;
    SMaterialMap& opacity = pMaterial->Maps[eChannelOpacity];
    opacity.LoadAtOnce = true;
    assets.RefreshMaterialTextures(*pMaterial);
    // A generated map (a type other than 0) needs no file name; a map of type 0 does.
    if (!opacity.TexEnabled || opacity.LoadFailed || (opacity.Generate.Type == 0 && opacity.TexFilename.empty()))
        return image;

    // The context may refuse targets beyond its limit; 0 means there is no context to render with.
    const int nLimit = QueryRenderbufferLimit();
    if (nLimit <= 0 || nSize > nLimit)
        return image;
    const int nHeight = nSize;
    // Too many rows give the empty image above, whereas the width is clamped: 512 rows at aspect
    // 0.25 give 128 columns, and a tiny aspect still gives one.
    const int nWidth = std::clamp(int(float(nSize) * state.m_fStraightenAspect), 1, nLimit);

    g_pSysApp->MakeOpenGLCurrent();
    QOpenGLFramebufferObjectFormat format;
    format.setMipmap(false);
    format.setSamples(0);
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA);
    QOpenGLFramebufferObject framebuffer(nWidth, nHeight, format);
    if (!framebuffer.isValid() || !framebuffer.bind())
        return image;

    // The failure returns all lie above this point, so each push meets its pop below. The matrices
    // are pushed separately because the attribute stack does not hold them.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // The unit square fills the target exactly, with v = 0 on the bottom row, which glReadPixels
    // returns first. Row 0 of the image is therefore v = 0.
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
    // Rows are read back without padding, matching the buffer of width x height x 4 bytes.
    glPixelStorei(GL_PACK_ROW_LENGTH, nWidth);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLenum eCap : {GL_DEPTH_TEST, GL_ALPHA_TEST, GL_LIGHTING, GL_CULL_FACE, GL_SCISSOR_TEST, GL_BLEND})
        glDisable(eCap);
    glViewport(0, 0, nWidth, nHeight);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, pMaterial->PackedTextures[0]);
    // Clamping keeps straightened coordinates outside 0 to 1 from wrapping round to the opposite
    // border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

    // Shown through the opacity map's adjustment as grey, every other preview input neutral.
    WriteOpacityPreviewConstants(opacity);
    pModel->UsePreviewShader();
    // With fewer than two table rows this draws nothing, and the result is a full-size image
    // without opaque texels rather than the empty image.
    DrawCutoutTextureQuad(state, true);
    g_nConstantBlockLocation = -1;
    // The mask pass below relies on the fixed-function pipeline for its colour, blending and
    // texture environment.
    glUseProgram(0);

    // The overlay is opaque white where the mask clears a cell: drawn black through its alpha, it blanks them.
    if (bApplyMask && uiMaskTexture != 0)
    {
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, uiMaskTexture);
        // Modulating turns an opaque white texel into (0, 0, 0, 1), which replaces the grey below
        // it with 0; a texel of alpha 0 leaves the grey unchanged.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBegin(GL_QUADS);
        // The mask is drawn on the plain square, not through the tables: its cells already lie in
        // straightened space.
        for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
        {
            glTexCoord2f(x, y);
            glVertex2f(x, y);
        }
        glEnd();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    std::vector<uint8_t> vecPixels(size_t(nWidth) * size_t(nHeight) * 4);
    glFinish();
    // This has to run while the framebuffer is still bound, since it reads from the bound target.
    glReadPixels(0, 0, nWidth, nHeight, GL_BGRA, GL_UNSIGNED_BYTE, vecPixels.data());
    glFinish();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    framebuffer.release();

    // Thresholded into bytes in parallel (each texel its own byte), packed into bits afterwards: no two threads
    // ever write one word of the bit set.
    const int nTexels = nWidth * nHeight;
    std::vector<uint8_t> vecOpaque(size_t(nTexels), 0);
#pragma omp parallel for schedule(static)
    // Byte 0 of each BGRA texel is its blue: a value of 10 stays clear, 11 counts as opaque.
    for (int i = 0; i < nTexels; ++i)
        vecOpaque[size_t(i)] = vecPixels[size_t(i) * 4] > c_uOpaqueAbove ? 1 : 0;
    image.m_nWidth = nWidth;
    image.m_nHeight = nHeight;
    image.m_vecBits.assign(size_t(nTexels), false);
    for (int i = 0; i < nTexels; ++i)
        if (vecOpaque[size_t(i)] != 0)
            image.m_vecBits[size_t(i)] = true;
    return image;
}
