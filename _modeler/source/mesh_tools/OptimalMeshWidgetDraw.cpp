// The cut-out view's painting and its brushes: the overlay textures, the background texture through the preview
// shader, the meshes, markers, anchors, overlays and brush; the mask, colour and section strokes.
#include "mesh_tools/OptimalMeshWidget.h"

#include "assets/MaterialRecords.h"
#include "mesh_tools/CutoutMarker.h"
#include "mesh_tools/CutoutOpacityRender.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
    // GLEW's entry points are process-wide and loaded by the first view that comes up; this view may be the first.
    void EnsureCutoutViewEntryPoints()
    {
        // Three entry points stand for the whole table: once they are loaded, later paints return
        // here at once. glewInit needs a current GL context, which paintGL has.
        if (glVertexAttrib4f != nullptr && glUseProgram != nullptr && glBlendFuncSeparate != nullptr)
            return;
        // GLEW reads this flag inside glewInit, so it has to be set first. With it, entry points
        // the driver provides but does not advertise are loaded too.
        glewExperimental = GL_TRUE;
        glewInit();
        // glewInit can leave an error behind on some contexts. Draining the queue keeps that error
        // from being blamed on a later GL call.
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

// Null without an application object or without an active tree model, so callers test the result
// before they use the preview shader or look up meshes.
CTreeModel* CutoutViewModel()
{
    return g_pSysApp != nullptr ? g_pSysApp->GetActiveTreeModel(false) : nullptr;
}


void CutoutViewColour(const float af[4])
{
    glColor4f(af[0], af[1], af[2], af[3]);
}

// Channel 0 is the lowest byte: for 0xff204080 channels 0 to 3 give 0x80, 0x40, 0x20 and 0xff. On
// a little-endian machine that is the R, G, B, A byte order in which the overlay images are
// uploaded.
uint8_t CutoutByte(uint32_t uiColor, int nChannel)
{
    return uint8_t((uiColor >> (8 * nChannel)) & 0xffu);
}

// The preview shader's inputs: both colour-adjustment matrices identity and the whole texture. Every caller sets
// the multiplier next, so it is left to them.
void ResetCutoutPreviewConstants()
{
    // Two 4 x 4 blocks stored back to back, 178 to 193 and 194 to 209. The remainder test picks
    // elements 0, 5, 10 and 15, the diagonal.
    for (int nBase : {178, 194})
        for (int i = 0; i < 16; ++i)
            ShaderBlockFloat(nBase + i) = (i % 5 == 0) ? 1.0f : 0.0f;
    ShaderBlockFloat(407) = 0.0f;
    ShaderBlockFloat(408) = 1.0f;
    ShaderBlockFloat(409) = 0.0f;
    ShaderBlockFloat(410) = 1.0f;
}

// Call it after ResetCutoutPreviewConstants, which writes identity over both matrix blocks and
// would undo it.
void SetCutoutPreviewMatrix(int nBase, const float afMatrix[16])
{
    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(nBase + i) = afMatrix[i];
}

void SetCutoutMultiplier(float fR, float fG, float fB)
{
    ShaderBlockFloat(140) = fR;
    ShaderBlockFloat(141) = fG;
    ShaderBlockFloat(142) = fB;
}

// Texture coordinates equal positions, so the square covers view space from 0 to 1 and the first
// row of an uploaded image lies at the bottom. The caller's modelview matrix must be
// view-to-screen.
void DrawCutoutUnitSquare()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
}

// Draws the three edges of each triangle, so an edge shared by two triangles is drawn twice and a
// translucent colour comes out denser there: alpha 0.2 twice covers 0.36. One or two indices left
// over at the end are ignored.
void DrawCutoutTriangleLines(const std::vector<OxaVec3>& vecVertices, const std::vector<int>& vecIndices)
{
    glBegin(GL_LINES);
    for (size_t i = 0; i + 2 < vecIndices.size(); i += 3)
        for (int k = 0; k < 3; ++k)
        {
            const int a = vecIndices[i + size_t(k)];
            const int b = vecIndices[i + size_t((k + 1) % 3)];
            // A negative index turns into a huge one here, so one test per end covers both ways off the list.
            if (size_t(a) >= vecVertices.size() || size_t(b) >= vecVertices.size())
                continue;
            glVertex2f(vecVertices[size_t(a)].x, vecVertices[size_t(a)].y);
            glVertex2f(vecVertices[size_t(b)].x, vecVertices[size_t(b)].y);
        }
    glEnd();
}
// Binds an overlay texture, made at its first use, with the texel-exact sampling the painted grids need.
void BindOverlayTexture(GLuint& uiTexture)
{
    // The name is created in the caller's variable, and the texture stays bound on return so that
    // the caller can upload into it and then unbind it. Nearest filtering without mipmaps also
    // makes the texture complete with level 0 alone.
    if (uiTexture == 0)
        glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}
} // namespace

void COptimalMeshWidget::DrawTextureQuad(bool bForceStraightened)
{
    DrawCutoutTextureQuad(m_sState, bForceStraightened);
}

void COptimalMeshWidget::DrawMarker(bool bOutline, float fX, float fY, float fRadius, const float afColor[4])
{
    // The marker scales by the application's ratio; the view's own ratio decides the size on its surface.
    const float fApplication = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
    // A marker of radius 10 on a view of ratio 2 under an application ratio of 1 is passed on as
    // 20 and scaled by 1, giving 20 view pixels. An application ratio of zero or less leaves the
    // radius unscaled.
    const float fScale = fApplication > 0.0f ? PixelRatio() / fApplication : 1.0f;
    DrawCutoutMarker(bOutline, fX, fY, fRadius * fScale, afColor);
}

// Rebuilds an overlay when its changed flag is set or its texture does not exist yet. The colour
// image is put together in a local copy, so a stroke in progress can be previewed without touching
// the state; ApplyStroke makes the lasting change.
void COptimalMeshWidget::UpdateOverlayTextures()
{
    SCutoutEditorState& s = m_sState;
    if (s.m_bColorChanged || m_uiColorTexture == 0)
    {
        std::vector<uint32_t> vecImage;
        if (s.m_eMode == 9)
        {
            // The section image is fixed at 65536 texels and starts opaque black. A shorter layer
            // leaves the rest black, a longer one is cut, and an invalid layer index shows plain
            // black.
            vecImage.assign(65536, 0xff000000u);
            if (s.m_nLayer >= 0 && size_t(s.m_nLayer) < s.m_vecLayers.size())
            {
                const std::vector<uint8_t>& vecLayer = s.m_vecLayers[size_t(s.m_nLayer)];
                const long nCount = long(std::min(vecLayer.size(), vecImage.size()));
#pragma omp parallel for schedule(static)
                for (long i = 0; i < nCount; ++i)
                {
                    const float f = float(vecLayer[size_t(i)]) / 255.0f;
                    // Layer values map to a ramp from black to light red: 0 gives (0, 0, 0) and
                    // 255 gives (255, 127, 127), with alpha full throughout.
                    vecImage[size_t(i)] = uint32_t(int(255.0f * f)) | (uint32_t(int(127.0f * f)) << 8) |
                                          (uint32_t(int(127.0f * f)) << 16) | 0xff000000u;
                }
            }
        }
        else
            vecImage = s.m_vecColors;
        if (!vecImage.empty())
        {
            if (!s.m_vecStrokeWeights.empty())
            {
                const long nCount = long(std::min(vecImage.size(), s.m_vecStrokeWeights.size()));
                // An empty paint mask permits painting everywhere. A mask shorter than the image
                // permits nothing past its end.
                const bool bNoLimit = s.m_vecPaintMask.empty();
#pragma omp parallel for schedule(static)
                for (long i = 0; i < nCount; ++i)
                {
                    const size_t n = size_t(i);
                    if (!bNoLimit && (n >= s.m_vecPaintMask.size() || s.m_vecPaintMask[n] <= 0.0f))
                        continue;
                    // The preview mixes old and paint colour by the stroke weight: old 100, paint
                    // 200 and weight 0.25 give 125. Alpha is forced to full here, whereas
                    // ApplyStroke keeps the stored alpha.
                    const float w = s.m_vecStrokeWeights[n];
                    uint32_t uiResult = 0xff000000u;
                    for (int c = 0; c < 3; ++c)
                    {
                        const float fOld = float(CutoutByte(vecImage[n], c));
                        const float fPaint = float(CutoutByte(s.m_uiPaintColor, c));
                        uiResult |= uint32_t(int(fOld + (fPaint - fOld) * w) & 0xff) << (8 * c);
                    }
                    vecImage[n] = uiResult;
                }
            }
            // The upload reads side times side words from the vector, so this side must not be
            // larger than the square root of its size.
            const size_t nSide = CutoutImageSide(vecImage.size());
            BindOverlayTexture(m_uiColorTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(nSide), GLsizei(nSide), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         vecImage.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        s.m_bColorChanged = false;
    }
    if (s.m_bMaskChanged || m_uiMaskTexture == 0)
    {
        const size_t nSide = CutoutImageSide(s.m_vecMask.size());
        // Kept cells become white with alpha 0 and masked-out cells white with alpha 255.
        // Modulated by the overlay colour, kept cells vanish and masked-out ones take that colour.
        std::vector<uint32_t> vecImage(nSide * nSide);
        const long nCount = long(vecImage.size());
        // A vector<bool> is read only here; each texel writes its own word.
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nCount; ++i)
            vecImage[size_t(i)] = s.m_vecMask[size_t(i)] ? 0x00ffffffu : 0xffffffffu;
        BindOverlayTexture(m_uiMaskTexture);
        // An empty mask keeps everything: one clear texel shows nothing.
        const uint32_t uiClear = 0x00ffffffu;
        if (nSide == 0)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &uiClear);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(nSide), GLsizei(nSide), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         vecImage.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        s.m_bMaskChanged = false;
    }
}

// Draws either the height map or the colour and opacity passes. Each pass resets the shader
// constants before setting its own matrix and multiplier, because the previous pass's values would
// otherwise stay in the shared block.
void COptimalMeshWidget::DrawBackground()
{
    CTreeModel* pModel = CutoutViewModel();
    const CAssets::SMaterial* pMaterial = m_sState.m_pMaterial;
    if (pModel == nullptr || pMaterial == nullptr)
        return;
    const float afBorder[4] = {0.0f, 0.6f, 0.6f, 1.0f};
    const float afNoBorder[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float afMatrix[16];
    // The texture's alpha stays out of the framebuffer: the view shows colour times opacity on the opaque clear,
    // as the window composes it and as a grab of the view reads it, instead of letting what lies behind the view
    // show through transparent texels.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    // Draws one pass with the constants already in the block, so they must be complete before the
    // call. Texture unit 0 is selected first because the bind and the parameter calls act on the
    // active unit.
    auto drawWith = [&](uint32_t uiTexture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, uiTexture);
        // Clamping to a coloured border makes places where the quad samples beyond the texture
        // show up in teal rather than repeat the image.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afBorder);
        pModel->UsePreviewShader();
        DrawTextureQuad(false);
        // Wrap mode and border belong to the texture object, not to this view, so they are set
        // back to repeat and a clear border for other users of the material's texture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, afNoBorder);
    };

    if (m_sState.m_bShowHeight)
    {
        const SMaterialMap& map = pMaterial->Maps[eChannelHeight];
        ResetCutoutPreviewConstants();
        map.GetAdjustmentMatrix(afMatrix, true, true);
        SetCutoutPreviewMatrix(194, afMatrix);
        // The height and opacity passes put the map's single ColorX into all three multipliers,
        // which keeps them grey; the colour pass uses three separate values.
        SetCutoutMultiplier(map.ColorX, map.ColorX, map.ColorX);
        drawWith(pMaterial->PackedTextures[5]);
    }
    else
    {
        bool bColorDrawn = false;
        if (m_sState.m_bShowColor)
        {
            const SMaterialMap& map = pMaterial->Maps[eChannelColor];
            ResetCutoutPreviewConstants();
            map.GetAdjustmentMatrix(afMatrix, false, false);
            SetCutoutPreviewMatrix(178, afMatrix);
            SetCutoutMultiplier(map.ColorX, map.ColorY, map.ColorZ);
            drawWith(pMaterial->PackedTextures[0]);
            bColorDrawn = true;
        }
        if (m_sState.m_bShowOpacity)
        {
            const SMaterialMap& map = pMaterial->Maps[eChannelOpacity];
            ResetCutoutPreviewConstants();
            map.GetAdjustmentMatrix(afMatrix, true, true);
            SetCutoutPreviewMatrix(194, afMatrix);
            SetCutoutMultiplier(map.ColorX, map.ColorX, map.ColorX);
            // Over a drawn colour pass the opacity multiplies what is there: colour 0.8 under
            // opacity 0.5 leaves 0.4, and opacity 0 leaves black. Without a colour pass there is
            // nothing to multiply, so opacity is drawn unblended as a grey image.
            if (bColorDrawn)
            {
                glEnable(GL_BLEND);
                glBlendFunc(GL_DST_COLOR, GL_ZERO);
            }
            drawWith(pMaterial->PackedTextures[0]);
            glDisable(GL_BLEND);
        }
    }
    // Both the mask and the program have to be put back here: what follows is drawn with the fixed
    // pipeline and writes alpha as well.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Shows the material's other cut-out meshes behind the edited one. A negative
// m_nOtherMeshesExceptId turns this off; otherwise it is the ID of the mesh to leave out. IDs the
// assets do not know are passed over.
void COptimalMeshWidget::DrawOtherMeshes()
{
    CTreeModel* pModel = CutoutViewModel();
    const CAssets::SMaterial* pMaterial = m_sState.m_pMaterial;
    if (pModel == nullptr || pMaterial == nullptr || m_sState.m_nOtherMeshesExceptId < 0)
        return;
    std::vector<int> vecIds;
    if (pMaterial->CutoutMeshID >= 0)
        vecIds.push_back(pMaterial->CutoutMeshID);
    vecIds.insert(vecIds.end(), pMaterial->SupplementalCutoutMeshIDs.begin(),
                  pMaterial->SupplementalCutoutMeshIDs.end());
    const float fRatio = PixelRatio();
    for (int nId : vecIds)
    {
        if (nId == m_sState.m_nOtherMeshesExceptId)
            continue;
        const SMeshInfo* pInfo = pModel->GetAssets().GetMeshInfo(nId);
        if (pInfo == nullptr)
            continue;
        const SMeshLod& lod = pInfo->Lods[0];
        // Vertices are placed at their texture coordinates, which are view space under the matrix
        // paintGL loaded. The same triangles are sent twice, first filled and then as outlines.
        auto emitTriangles = [&] {
            for (size_t i = 0; i + 2 < lod.Indices.size(); i += 3)
                for (int k = 0; k < 3; ++k)
                {
                    const size_t n = size_t(lod.Indices[i + size_t(k)]);
                    if (n < lod.Vertices.size())
                        glVertex2f(lod.Vertices[n].TexCoord.x, lod.Vertices[n].TexCoord.y);
                }
        };
        glColor4f(1.0f, 0.3f, 0.0f, 0.3f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glBegin(GL_TRIANGLES);
        emitTriangles();
        glEnd();
        glColor4f(1.0f, 0.2f, 0.0f, 0.4f);
        glLineWidth(2.0f * fRatio);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glBegin(GL_TRIANGLES);
        emitTriangles();
        glEnd();
        // Polygon mode is global state: left at lines, the filled triangles and overlay quads
        // drawn next would come out as outlines.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
}

void COptimalMeshWidget::DrawUVWarnings()
{
    std::vector<int> vecFlagged;
    if (!FindUVWarnings(&vecFlagged) || vecFlagged.empty())
        return;
    const SCutoutEditorState& s = m_sState;
    // The flagged indices must refer to this same list: the tessellated vertices when a
    // tessellation exists, the plain mesh vertices otherwise.
    const std::vector<OxaVec3>& vecVertices = s.m_vecTessIndices.empty() ? s.m_vecMeshVertices : s.m_vecTessVertices;
    // Reports an index off the list instead of skipping it. The loops below then send a default
    // point in its place, so three vertices still go out per triangle and the following triangles
    // keep their corners.
    auto corner = [&](size_t i, OxaVec3& p) {
        const int n = vecFlagged[i];
        if (n < 0 || size_t(n) >= vecVertices.size())
            return false;
        p = vecVertices[size_t(n)];
        return true;
    };
    // The textured pass needs a tree model and a material; the flat yellow pass after it is drawn
    // without them too.
    CTreeModel* pModel = CutoutViewModel();
    if (pModel != nullptr && s.m_pMaterial != nullptr)
    {
        const SMaterialMap& map = s.m_pMaterial->Maps[eChannelOpacity];
        float afMatrix[16];
        ResetCutoutPreviewConstants();
        map.GetAdjustmentMatrix(afMatrix, true, true);
        SetCutoutPreviewMatrix(194, afMatrix);
        const float m = map.ColorX;
        SetCutoutMultiplier(0.8f * m, 0.7f * m, 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, s.m_pMaterial->PackedTextures[0]);
        pModel->UsePreviewShader();
        // The material fill blends at alpha 0.3. The program's own alpha (attribute 5's 0.2 on the opaque grey of
        // the opacity) then only adds to the framebuffer's alpha, which the clear left at 1.
        const float fFillAlpha = 0.3f;
        glBlendColor(fFillAlpha, fFillAlpha, fFillAlpha, fFillAlpha);
        glBlendFuncSeparate(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_ONE, GL_ONE);
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i + 2 < vecFlagged.size(); i += 3)
            for (size_t k = 0; k < 3; ++k)
            {
                OxaVec3 p;
                if (!corner(i + k, p))
                    p = OxaVec3();
                // Positions are in straightened view space, so each corner is mapped back to the
                // texture to sample the material there. Between the corners the coordinates are
                // interpolated linearly.
                const OxaVec3 t = StraightenedToTexture(p.x, p.y);
                // The attributes must be set before glVertex2f, which emits the vertex with
                // whatever values are current.
                glVertexAttrib2f(4, t.x, t.y);
                glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 0.2f);
                glVertex2f(p.x, p.y);
            }
        glEnd();
        // Returns to the blend function paintGL set, which the flat fill and the later lines,
        // markers and overlays rely on.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glUseProgram(0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.8f, 0.7f, 0.0f, 0.2f);
    glBegin(GL_TRIANGLES);
    for (size_t i = 0; i + 2 < vecFlagged.size(); i += 3)
        for (size_t k = 0; k < 3; ++k)
        {
            OxaVec3 p;
            if (!corner(i + k, p))
                p = OxaVec3();
            glVertex2f(p.x, p.y);
        }
    glEnd();
}

// Expects the view-to-screen matrix as modelview and no shader program in use. Texel and colour
// are multiplied, so the alpha in afColor sets the strength of the whole overlay. A texture not
// yet created draws nothing.
void COptimalMeshWidget::DrawOverlay(unsigned int uiTexture, const float afColor[4])
{
    if (uiTexture == 0)
        return;
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    CutoutViewColour(afColor);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    DrawCutoutUnitSquare();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

// Works in view pixels: the modelview is identity and points go through ToScreen, so line widths
// and handle sizes do not grow with the zoom. The matrix is not put back here; paintGL pops it.
void COptimalMeshWidget::DrawStraightenTool()
{
    const SCutoutEditorState& s = m_sState;
    const float fRatio = PixelRatio();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The strips index all three curves with one counter, so the shortest list sets the count.
    const size_t nCount =
        std::min({s.m_vecStraightenCentre.size(), s.m_vecStraightenPlus.size(), s.m_vecStraightenMinus.size()});
    glColor4f(0.0f, 1.0f, 1.0f, 0.4f);
    // The band is drawn as two strips that meet on the centre curve, first minus to centre, then
    // centre to plus.
    for (int nSide = 0; nSide < 2; ++nSide)
    {
        glBegin(GL_TRIANGLE_STRIP);
        for (size_t i = 0; i < nCount; ++i)
        {
            const OxaVec3 a = ToScreen(nSide == 0 ? s.m_vecStraightenMinus[i] : s.m_vecStraightenCentre[i]);
            const OxaVec3 b = ToScreen(nSide == 0 ? s.m_vecStraightenCentre[i] : s.m_vecStraightenPlus[i]);
            glVertex2f(a.x, a.y);
            glVertex2f(b.x, b.y);
        }
        glEnd();
    }
    glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
    glLineWidth(2.0f * fRatio);
    glBegin(GL_LINE_STRIP);
    for (size_t i = 0; i < s.m_vecStraightenCentre.size(); ++i)
    {
        const OxaVec3 p = ToScreen(s.m_vecStraightenCentre[i]);
        glVertex2f(p.x, p.y);
    }
    glEnd();
    const float afActive[4] = {1.0f, 1.0f, 0.0f, 0.75f};
    const float afPlain[4] = {1.0f, 1.0f, 1.0f, 0.75f};
    for (int i = 0; i < 5; ++i)
    {
        const OxaVec3 p = ToScreen(s.m_avStraighten[i]);
        DrawMarker(true, p.x, p.y, i == 0 ? 10.0f : 7.0f, i == s.m_nActivePoint ? afActive : afPlain);
    }
}

// Layers go from bottom to top: other meshes, tessellation, mesh, warnings, points and anchors,
// overlays, brush. The meshes and overlays are given in view space under the view-to-screen
// matrix; the part between push and pop is in view pixels.
void COptimalMeshWidget::DrawEditing()
{
    SCutoutEditorState& s = m_sState;
    const float fRatio = PixelRatio();
    DrawOtherMeshes();

    glColor4f(0.0f, 1.0f, 1.0f, 0.2f);
    glLineWidth(fRatio);
    DrawCutoutTriangleLines(s.m_vecTessVertices, s.m_vecTessIndices);
    glColor4f(0.0f, 1.0f, 1.0f, 1.0f);
    glLineWidth(2.0f * fRatio);
    DrawCutoutTriangleLines(s.m_vecMeshVertices, s.m_vecMeshIndices);

    DrawUVWarnings();

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Point 0 is the pivot. Without points a default vector stands in, which the anchor labels
    // below use as their direction.
    const OxaVec3 vecPivot = s.m_vecPoints.empty() ? OxaVec3() : s.m_vecPoints[0];
    if (s.m_eMode >= 1 && s.m_eMode <= 7 && !s.m_vecPoints.empty())
    {
        // The quarter turn makes angle 0 point straight up. The line is 2 view units long, more
        // than the unit square's diagonal of about 1.41, so from a pivot inside the square it
        // reaches past the edge.
        const float fAngle = s.m_fAngle + float(M_PI) / 2.0f;
        const OxaVec3 a = ToScreen(vecPivot);
        const OxaVec3 b = ToScreen(vecPivot + OxaVec3(2.0f * std::cos(fAngle), 2.0f * std::sin(fAngle), 0.0f));
        glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex2f(a.x, a.y);
        glVertex2f(b.x, b.y);
        glEnd();
    }

    const float afHighlight[4] = {1.0f, 1.0f, 0.0f, 0.75f};
    const float afPivot[4] = {1.0f, 1.0f, 1.0f, 0.75f};
    const float afPoint[4] = {1.0f, 0.0f, 0.0f, 0.75f};
    for (size_t i = 0; i < s.m_vecPoints.size(); ++i)
    {
        // The selection flags may be fewer than the points, so the index is tested before the flag
        // is read; a point without a flag counts as unselected.
        const bool bHighlight =
            (s.m_eMode == 1 && i < s.m_vecSelectedPoints.size() && s.m_vecSelectedPoints[i]) ||
            (s.m_eMode == 2 && s.m_nActivePoint == int(i));
        const OxaVec3 p = ToScreen(s.m_vecPoints[i]);
        DrawMarker(true, p.x, p.y, i == 0 ? 10.0f : 7.0f, bHighlight ? afHighlight : (i == 0 ? afPivot : afPoint));
    }

    if (!s.m_vecAnchors.empty())
    {
        m_Text.SetHeight(20.0f);
        m_Text.SetAlignment(4);
        const bool bFont = g_sTextureTextFont.m_bInitialized;
        if (bFont)
        {
            glEnable(GL_TEXTURE_2D);
            OxaTextureText::Begin();
        }
        else if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error> OxaTextureText is not initialized.\n");
        // Anchors are stored in pairs, the first point at the even index and the second after it,
        // with one ID per pair at i / 2. An odd anchor left at the end gets neither label nor
        // line, but the marker loop still shows it.
        for (size_t i = 0; i + 1 < s.m_vecAnchors.size(); i += 2)
        {
            OxaVec3 p = s.m_vecAnchors[i];
            const OxaVec3 vecToPivot(vecPivot.x - p.x, vecPivot.y - p.y, 0.0f);
            const float fLength = vecToPivot.Length();
            // The label moves 0.035 view units from the anchor towards the pivot: anchor (0.5,
            // 0.6) and pivot (0.5, 0.1) give (0.5, 0.565). An anchor exactly on the pivot has no
            // direction and would divide by zero, so its label stays put.
            if (fLength > 0.0f)
                p = p + vecToPivot * (0.035f / fLength);
            const OxaVec3 q = ToScreen(p);
            const int nId = i / 2 < s.m_vecAnchorIds.size() ? s.m_vecAnchorIds[i / 2] : 1;
            char szId[16];
            std::snprintf(szId, sizeof(szId), "%d", nId);
            // The dark copy, one pixel right and down, goes first so that the green text covers it
            // and it reads as a shadow.
            glPushMatrix();
            glTranslatef(q.x + 1.0f, q.y - 1.0f, 0.0f);
            glColor4f(0.0f, 0.0f, 0.0f, 0.75f);
            m_Text.Draw(szId, 0.0f);
            glPopMatrix();
            glPushMatrix();
            glTranslatef(q.x, q.y, 0.0f);
            glColor4f(0.5f, 1.0f, 0.5f, 1.0f);
            m_Text.Draw(szId, 0.0f);
            glPopMatrix();
        }
        // The lines and markers need texturing off and this blend function, so the state is set
        // again after the text drawing.
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        for (size_t i = 0; i + 1 < s.m_vecAnchors.size(); i += 2)
        {
            const OxaVec3 a = ToScreen(s.m_vecAnchors[i]);
            const OxaVec3 b = ToScreen(s.m_vecAnchors[i + 1]);
            glVertex2f(a.x, a.y);
            glVertex2f(b.x, b.y);
        }
        glEnd();
        const float afFirst[4] = {0.0f, 1.0f, 0.0f, 0.75f};
        const float afSecond[4] = {1.0f, 1.0f, 1.0f, 0.75f};
        // Counting down puts lower indices on top, so the first point of a pair covers its second
        // where they overlap. The test before the decrement ends the unsigned counter at 0 and
        // also handles an empty list.
        for (size_t n = s.m_vecAnchors.size(); n-- > 0;)
        {
            const bool bFirst = n % 2 == 0;
            const bool bHighlight =
                (s.m_eMode == 1 && n < s.m_vecSelectedAnchors.size() && s.m_vecSelectedAnchors[n]) ||
                (s.m_eMode == 6 && s.m_nActiveAnchor == int(n));
            const OxaVec3 p = ToScreen(s.m_vecAnchors[n]);
            DrawMarker(true, p.x, p.y, bFirst ? 7.0f : 5.25f, bHighlight ? afHighlight : (bFirst ? afFirst : afSecond));
        }
    }
    // Brings back the view-to-screen matrix, without which the overlays would be drawn as a square
    // one pixel wide.
    glPopMatrix();

    const float afMask[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    DrawOverlay(m_uiMaskTexture, afMask);
    if (s.m_eMode == 8 || s.m_eMode == 9)
    {
        const float afColorOverlay[4] = {1.0f, 1.0f, 1.0f, 0.6f};
        DrawOverlay(m_uiColorTexture, afColorOverlay);
    }
    DrawBrush();
}

// Draws the current tool's cursor at the last mouse position, in view pixels. It replaces the
// modelview matrix without restoring it, so it has to come last in DrawEditing.
void COptimalMeshWidget::DrawBrush()
{
    const SCutoutEditorState& s = m_sState;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    const float r = BrushRadius();
    const float fRatio = PixelRatio();
    // DrawMarker multiplies by the pixel ratio; the brush radius is in view pixels already.
    const float fLogical = fRatio > 0.0f ? r / fRatio : r;
    const float x = s.m_vecMouseLast.x;
    const float y = s.m_vecMouseLast.y;
    const float afRemovePoints[4] = {1.0f, 0.0f, 0.0f, 0.75f};
    const float afMaskOut[4] = {1.0f, 0.5f, 0.0f, 0.75f};
    const float afMaskIn[4] = {1.0f, 0.25f, 0.0f, 0.75f};
    const float afRemoveAnchors[4] = {0.0f, 1.0f, 0.0f, 0.75f};
    switch (s.m_eMode)
    {
    case 3:
        DrawMarker(false, x, y, fLogical, afRemovePoints);
        break;
    case 4:
        DrawMarker(false, x, y, fLogical, afMaskOut);
        break;
    case 5:
        DrawMarker(false, x, y, fLogical, afMaskIn);
        break;
    case 7:
        DrawMarker(false, x, y, fLogical, afRemoveAnchors);
        break;
    case 8:
    case 9: {
        const float afOuter[4] = {CutoutByte(s.m_uiPaintColor, 0) / 255.0f, CutoutByte(s.m_uiPaintColor, 1) / 255.0f,
                                  CutoutByte(s.m_uiPaintColor, 2) / 255.0f, 0.25f};
        const float afInner[4] = {afOuter[0], afOuter[1], afOuter[2], CutoutByte(s.m_uiPaintColor, 3) / 255.0f};
        // The outer circle lies inside the stroke's full reach, (1 + falloff) times the radius.
        // With radius 40 and falloff 0.5 the circles are at 50 and 20 and PaintStroke reaches 60;
        // at 50 its weight is 0.25 squared, about 0.06. Inside the inner circle the weight is 1.
        DrawMarker(false, x, y, (1.0f + s.m_fBrushFalloff / 2.0f) * fLogical, afOuter);
        DrawMarker(false, x, y, (1.0f - s.m_fBrushFalloff) * fLogical, afInner);
        break;
    }
    case 1:
        // The selection frame appears only for a drag that took hold of neither a point nor an
        // anchor.
        if (s.m_bDragging && s.m_nActivePoint < 0 && s.m_nActiveAnchor < 0)
        {
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
            glBegin(GL_LINE_LOOP);
            glVertex2f(s.m_vecMouseDown.x, s.m_vecMouseDown.y);
            glVertex2f(s.m_vecMouseLast.x, s.m_vecMouseDown.y);
            glVertex2f(s.m_vecMouseLast.x, s.m_vecMouseLast.y);
            glVertex2f(s.m_vecMouseDown.x, s.m_vecMouseLast.y);
            glEnd();
        }
        break;
    default:
        break;
    }
}

void COptimalMeshWidget::paintGL()
{
    EnsureCutoutViewEntryPoints();
    CTreeModel* pModel = CutoutViewModel();
    const float W = ViewWidth();
    const float H = ViewHeight();
    glViewport(0, 0, GLsizei(W), GLsizei(H));
    glClearColor(0.35f, 0.35f, 0.35f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The transform serves the input as well; the drawing needs the preview shader and the material's textures,
    // which belong to a tree window.
    UpdateStraighten();
    UpdateViewTransform();
    SizeSelections();
    if (pModel == nullptr)
        return;
    UpdateOverlayTextures();

    // The attribute stack does not hold the matrices themselves, so projection and modelview are
    // pushed separately below and popped before the attributes.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    for (GLenum eCap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_NORMALIZE, GL_TEXTURE_2D, GL_ALPHA_TEST, GL_BLEND,
                        GL_COLOR_MATERIAL, GL_MULTISAMPLE})
        glDisable(eCap);
    glUseProgram(0);
    glEnable(GL_LINE_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit becomes one view pixel with the origin at the bottom left, the same space ToScreen
    // and the mouse positions use.
    glOrtho(0.0, double(W), 0.0, double(H), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
    // Squares are 7 view pixels wide and the count is rounded: a width of 800 gives 114 columns,
    // covering 798 pixels. Rows start alternately at column 1 and column 0, and the clear colour
    // supplies the other squares.
    const int nColumns = int(std::lround(W / 7.0f));
    const int nRows = int(std::lround(H / 7.0f));
    glBegin(GL_QUADS);
    for (int r = 0; r < nRows; ++r)
        for (int c = (r + 1) % 2; c < nColumns; c += 2)
        {
            const float x = float(c) * 7.0f;
            const float y = float(r) * 7.0f;
            glVertex2f(x, y);
            glVertex2f(x + 7.0f, y);
            glVertex2f(x + 7.0f, y + 7.0f);
            glVertex2f(x, y + 7.0f);
        }
    glEnd();

    glLoadMatrixf(m_mViewToScreen.m);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawBackground();

    glLoadMatrixf(m_mViewToScreen.m);
    glEnable(GL_BLEND);
    // Alpha is added rather than mixed, so the framebuffer stays at the 1 the clear wrote. Mixing
    // it like the colours would turn an overlay of alpha 0.5 into 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (m_sState.m_eMode == 0)
        DrawStraightenTool();
    else
        DrawEditing();

    // Each stack is popped under its own matrix mode, so the mode is selected before each pop.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void COptimalMeshWidget::StampCellRange(const OxaVec3& c, float fReach, size_t n, int& nC0, int& nC1, int& nR0,
                                        int& nR1) const
{
    // The callers test each cell against the reach, so the box only has to hold it; a range that lies off the image
    // on one side comes out empty (first past last).
    const OxaVec3 lo = ToView(OxaVec3(c.x - fReach, c.y - fReach, 0.0f));
    const OxaVec3 hi = ToView(OxaVec3(c.x + fReach, c.y + fReach, 0.0f));
    // Taking the smaller and larger of both corners makes the order of the mapped corners
    // irrelevant. With n = 256, x from 0.1 to 0.2 gives columns 25 to 51; from 1.1 on, the first
    // is at least 281 and the last 255, so the loop does not run. With n = 0 the last is -1.
    nC0 = std::max(int(std::floor(std::min(lo.x, hi.x) * float(n))), 0);
    nC1 = std::min(int(std::floor(std::max(lo.x, hi.x) * float(n))), int(n) - 1);
    nR0 = std::max(int(std::floor(std::min(lo.y, hi.y) * float(n))), 0);
    nR1 = std::min(int(std::floor(std::max(lo.y, hi.y) * float(n))), int(n) - 1);
}

void COptimalMeshWidget::PaintMask(bool bKeep, const OxaVec3& a, const OxaVec3& b)
{
    SCutoutEditorState& s = m_sState;
    const float r = BrushRadius();
    const size_t n = CutoutImageSide(s.m_vecMask.size());
    // An empty mask (n = 0) gives every stamp an empty cell range.
    if (r > 0.0f)
    {
        // Stamps overlap because a step is about half a radius or less: a move of 30 across and 10
        // up with radius 20 gives k = 4, five stamps about 8 pixels apart. At least 1 keeps the
        // division by k valid when the mouse has not moved.
        const int k = std::max(1, int(2.0f * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) / r));
        for (int i = 0; i <= k; ++i)
        {
            const OxaVec3 c = a + (b - a) * (float(i) / float(k));
            int nC0, nC1, nR0, nR1; // all four set by StampCellRange
            StampCellRange(c, r, n, nC0, nC1, nR0, nR1);
            for (int row = nR0; row <= nR1; ++row)
                for (int col = nC0; col <= nC1; ++col)
                {
                    // The cell's centre is taken to view pixels and measured there, so the brush
                    // is round on the screen whatever the aspect and zoom.
                    const OxaVec3 t =
                        ToScreen(OxaVec3((float(col) + 0.5f) / float(n), (float(row) + 0.5f) / float(n), 0.0f));
                    const float fX = t.x - c.x;
                    const float fY = t.y - c.y;
                    if (std::sqrt(fX * fX + fY * fY) < r)
                        s.m_vecMask[size_t(row) * n + size_t(col)] = bKeep;
                }
        }
    }
    s.m_bMaskChanged = true;
    emit PivotMoved();
}

void COptimalMeshWidget::PaintStroke(const OxaVec3& a, const OxaVec3& b)
{
    SCutoutEditorState& s = m_sState;
    const float r = BrushRadius();
    // The falloff spreads the soft edge to both sides of the radius: weight 1 up to ri, dropping
    // to 0 at ro.
    const float ri = (1.0f - s.m_fBrushFalloff) * r;
    const float ro = (1.0f + s.m_fBrushFalloff) * r;
    // Empty weights mean that no stroke is under way. The first call sizes them to the colour
    // image, and later calls of the same stroke add to them.
    if (s.m_vecStrokeWeights.empty())
        s.m_vecStrokeWeights.assign(s.m_vecColors.size(), 0.0f);
    const size_t n = CutoutImageSide(s.m_vecStrokeWeights.size());
    // Without a colour image (n = 0) every stamp's cell range is empty.
    if (ro > 0.0f)
    {
        // The added 1 keeps the division valid when a falloff of 1 shrinks ri to 0. With ri = 20,
        // a move of 50 across and 13 up gives 63 / 21 = 3, doubled to k = 6.
        const int k = std::max(1, 2 * int((std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) / (ri + 1.0f)));
        for (int i = 0; i <= k; ++i)
        {
            const OxaVec3 c = a + (b - a) * (float(i) / float(k));
            int nC0, nC1, nR0, nR1; // all four set by StampCellRange
            StampCellRange(c, ro, n, nC0, nC1, nR0, nR1);
            for (int row = nR0; row <= nR1; ++row)
                for (int col = nC0; col <= nC1; ++col)
                {
                    const OxaVec3 t = ToScreen(OxaVec3(float(col) / float(n), float(row) / float(n), 0.0f));
                    const float fX = t.x - c.x;
                    const float fY = t.y - c.y;
                    const float fDist = std::sqrt(fX * fX + fY * fY);
                    if (fDist >= ro)
                        continue;
                    float& w = s.m_vecStrokeWeights[size_t(row) * n + size_t(col)];
                    // With falloff 0, ri equals ro and every cell that got this far is taken here,
                    // so the division by ro - ri below is not reached with zero.
                    if (fDist < ri)
                        w = 1.0f;
                    else
                    {
                        // Radius 40 and falloff 0.5 give ri = 20 and ro = 60; a cell at distance
                        // 40 gets 0.5 squared, 0.25. Taking the maximum keeps overlapping stamps
                        // from building up, so crossing a place twice in one stroke does not
                        // strengthen it.
                        const float t2 = 1.0f - (fDist - ri) / (ro - ri);
                        w = std::max(w, t2 * t2);
                    }
                }
        }
    }
    s.m_bColorChanged = true;
    emit PivotMoved();
}

// Writes the gathered weights into the stored image for good, into the colours in tool 8 and into
// the current layer in tool 9. It leaves the weights as they are; the caller has to clear them, or
// the preview would mix the stroke in a second time.
void COptimalMeshWidget::ApplyStroke()
{
    SCutoutEditorState& s = m_sState;
    const bool bNoLimit = s.m_vecPaintMask.empty();
    const std::vector<float>& vecWeights = s.m_vecStrokeWeights;
    auto permitted = [&](size_t i) { return bNoLimit || (i < s.m_vecPaintMask.size() && s.m_vecPaintMask[i] > 0.0f); };
    if (s.m_eMode == 8)
    {
        const long nCount = long(std::min(s.m_vecColors.size(), vecWeights.size()));
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nCount; ++i)
        {
            const size_t n = size_t(i);
            if (!permitted(n))
                continue;
            // Alpha is carried over from the stored colour; the paint changes just the lower three
            // bytes.
            uint32_t uiResult = s.m_vecColors[n] & 0xff000000u;
            for (int c = 0; c < 3; ++c)
            {
                const float fOld = float(CutoutByte(s.m_vecColors[n], c));
                const float fPaint = float(CutoutByte(s.m_uiPaintColor, c));
                uiResult |= uint32_t(int(fOld + (fPaint - fOld) * vecWeights[n]) & 0xff) << (8 * c);
            }
            s.m_vecColors[n] = uiResult;
        }
    }
    else if (s.m_eMode == 9 && s.m_nLayer >= 0)
    {
        // Missing layers up to the chosen index are added as zeros, sized like the colour image:
        // with no layers yet, index 2 adds three.
        while (s.m_vecLayers.size() <= size_t(s.m_nLayer))
            s.m_vecLayers.emplace_back(s.m_vecColors.size(), uint8_t(0));
        std::vector<uint8_t>& vecLayer = s.m_vecLayers[size_t(s.m_nLayer)];
        // A layer holds one value per cell, so just channel 0 of the paint colour counts. Old 10,
        // paint 250 and weight 0.25 give 70.
        const float fPaint = float(CutoutByte(s.m_uiPaintColor, 0));
        const long nCount = long(std::min(vecLayer.size(), vecWeights.size()));
#pragma omp parallel for schedule(static)
        for (long i = 0; i < nCount; ++i)
        {
            const size_t n = size_t(i);
            if (!permitted(n))
                continue;
            const float fOld = float(vecLayer[n]);
            vecLayer[n] = uint8_t(int(fOld + (fPaint - fOld) * vecWeights[n]));
        }
    }
}
