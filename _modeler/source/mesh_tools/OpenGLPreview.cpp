/*
 * Paints a picture of a mask, a roughness image or one map of a material over a checkerboard, and
 * lets the mouse change the view of it. The setters store a mode and an untyped pointer to a
 * record that the widget does not own, then ask for a repaint; paintGL picks the drawing method by
 * that mode, which also tells what to cast the pointer to. The handlers and the drawing share
 * m_afView, which SetImageProjection bounds while painting. Masks and roughness images share one
 * texture, rebuilt when marked dirty, while a material map is drawn from the material's own packed
 * textures. Qt makes the context current for painting; the destructor has to do so itself.
 */
#include "mesh_tools/OpenGLPreview.h"

#include "assets/Assets.h"
#include "geometry/TexturePackingGl.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaSysApp.h"
#include "tables/CoreTables.h"
#include "tree_window/TreeViewStatics.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Floats of the shader constant block the map picture must leave at 0.
constexpr int c_nBlockMapPreviewFlag = 163;
constexpr int c_nBlockNormalMapFlag = 394;

// The image modes' frame for an image scaled sx by sy into the view: the half extents of the orthographic view (the
// view's longer side reaching past 1) and the zoom, with the zoom (at least 1) and the pan in afView[0..2] clamped so
// that the image covers the view wherever it can. The projection is set and the model-view matrix is the identity.
struct SImageFrame
{
        // The callers unpack these three by position with a structured binding, so reordering the
        // fields would swap values without a compile error.
        float ex;
        float ey;
        float z;
};

// MaterialMap mode's program: the map's part of its packed texture through the map's adjustments (the shared
// material sampling of the views: normalisation, contrast, brightness, saturation, tint, inversion, output range),
// kept in sRGB since the picture is looked at, times the tint.
const char* const c_szMapVertexSource = R"(#version 120
varying vec2 v_vTexCoords;
void main()
{
    v_vTexCoords = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// The bracketed line is a placeholder and not GLSL, so the source cannot be compiled until it is
// replaced; AdjustMap, which main calls, is not defined in this string. The map number arrives as
// a float and is rounded back to an integer.
const char* const c_szMapFragmentSource = R"(#version 120
[[MATERIAL_SAMPLING]]
uniform sampler2D g_samMap;
uniform float g_fMap;
uniform float g_fSecondPart;
uniform vec3 g_vTint;
varying vec2 v_vTexCoords;
void main()
{
    vec4 vTexel = texture2D(g_samMap, v_vTexCoords);
    int nMap = int(g_fMap + 0.5);
    vec3 vValue = g_fSecondPart > 0.5 ? vec3(AdjustMap(nMap, vec3(vTexel.a)).r) : AdjustMap(nMap, vTexel.rgb);
    gl_FragColor = vec4(vValue * g_vTint, 1.0);
}
)";

// Only the ratio of sx to sy shapes the frame. The image is the square from -1 to 1, and the view
// is widened past it along one axis. A 400 by 200 image in a 200 by 200 view gives sx 0.5 and sy
// 1, so ex is 1 and ey is 2: the image fills the width and half of the height.
SImageFrame SetImageProjection(float afView[], float sx, float sy)
{
    const float ex = sy > sx ? 1.0f : sx / sy;
    const float ey = sy > sx ? sy / sx : 1.0f;
    const float z = std::max(1.0f, afView[0]);
    afView[0] = z;
    // The pan is stored as a fraction of the half extent, before zooming. With z 2 and ex 1 the
    // limit is 0.5, which DrawMaterialMap turns into a shift of 0.5 * 1 * 2 = 1, exactly the z -
    // ex by which the image overhangs the view. Where the image does not overhang, the limit is 0
    // and the image stays centred on that axis.
    const float fLimitX = std::max(z - ex, 0.0f) / (ex * z);
    const float fLimitY = std::max(z - ey, 0.0f) / (ey * z);
    afView[1] = std::clamp(afView[1], -fLimitX, fLimitX);
    afView[2] = std::clamp(afView[2], -fLimitY, fLimitY);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-ex, ex, -ey, ey, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return {ex, ey, z};
}
} // namespace

COpenGLPreview::COpenGLPreview(QWidget* pParent) : QOpenGLWidget(pParent)
{
}

COpenGLPreview::~COpenGLPreview()
{
    // Without a context there is nothing to make current, so the GL names are left alone and only
    // the overlay object is deleted, by the last line.
    if ((m_uiGLName != 0 || m_uiMeshList != 0 || m_uiMapProgram != 0 || m_pOverlay != nullptr) && context() != nullptr)
    {
        makeCurrent();
        if (m_uiGLName != 0)
            glDeleteTextures(1, &m_uiGLName);
        delete m_pOverlay;
        // Cleared so that the delete at the end, which serves the case without a context, does not
        // free the overlay a second time.
        m_pOverlay = nullptr;
        if (m_uiMeshList != 0)
            glDeleteLists(m_uiMeshList, 1);
        if (m_uiMapProgram != 0)
            glDeleteProgram(m_uiMapProgram);
        doneCurrent();
    }
    delete m_pOverlay;
}

// The same nine floats serve every mode. Read as an image view, the identity matrix means zoom 1
// in element 0 and no pan in elements 1 and 2.
void COpenGLPreview::ResetView()
{
    const float afIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::copy(afIdentity, afIdentity + 9, m_afView);
}

// Keeps the pointer and not a copy, so the material must stay alive while it is shown. The dirty
// flag is not touched because this mode does not use the widget's own image texture.
void COpenGLPreview::SetMaterialMap(const void* pMaterial, int nMap, bool bUseMapColor, bool bFitZoom)
{
    m_eMode = eMaterialMap;
    m_pData = pMaterial;
    // DrawMaterialMap indexes the material's maps with this number unchecked, so it is brought
    // into range here.
    m_nMapIndex = std::clamp(nMap, 0, static_cast<int>(c_nMaterialChannelCount) - 1);
    m_bUseMapColor = bUseMapColor;
    m_bFitZoom = bFitZoom;
    ResetView();
    // The preferred height depends on the mode and on the image, so the layout has to ask for it
    // again.
    updateGeometry();
    update();
}

// Two maps share each packed texture, one in the colour channels and one in the alpha. Maps 0 and
// 1 are both in texture 0, while texture 4 holds map 10 in its colour and map 8 in its alpha. The
// table must have an entry for each material channel, and it has to agree with IsSecondPartMap.
int COpenGLPreview::PackedTextureOfMap(int nMap)
{
    static const int c_anTexture[12] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 4, 5};
    return c_anTexture[std::clamp(nMap, 0, static_cast<int>(c_nMaterialChannelCount) - 1)];
}

bool COpenGLPreview::IsSecondPartMap(int nMap)
{
    return nMap == 1 || nMap == 3 || nMap == 5 || nMap == 7 || nMap == 8 || nMap == 9;
}

void COpenGLPreview::SetMask(const void* pMask)
{
    m_eMode = eMask;
    m_pData = pMask;
    // The texture may still hold the pixels of an earlier mask or roughness image, so DrawImage
    // has to upload again.
    m_bDirty = true;
    ResetView();
    updateGeometry();
    update();
}

void COpenGLPreview::SetRoughness(const void* pRoughness)
{
    m_eMode = eDisplacement;
    m_pData = pRoughness;
    m_bDirty = true;
    ResetView();
    updateGeometry();
    update();
}

// Returns the record's own pixels, not a copy, or null with both sizes 0 when there is no usable
// image. The file name is handed out even when the pixels are missing, which lets DrawImage tell
// an image that did not load from one that was never chosen. With no record, or in another mode,
// the caller's file name pointer is left as it was, so it should start as null.
const float* COpenGLPreview::GetImage(int& nWidth, int& nHeight, const std::string** ppFilename) const
{
    nWidth = 0;
    nHeight = 0;
    const float* pValues = nullptr;
    if (m_pData == nullptr)
        return nullptr;
    if (m_eMode == eDisplacement)
    {
        const auto* pRecord = static_cast<const CAssets::SRoughness*>(m_pData);
        pValues = pRecord->ImageData.Get();
        nWidth = pRecord->ImageWidth;
        nHeight = pRecord->ImageHeight;
        if (ppFilename != nullptr)
            *ppFilename = &pRecord->Filename;
    }
    else if (m_eMode == eMask)
    {
        const auto* pRecord = static_cast<const CAssets::SMask*>(m_pData);
        pValues = pRecord->ImageData.Get();
        nWidth = pRecord->ImageWidth;
        nHeight = pRecord->ImageHeight;
        if (ppFilename != nullptr)
            *ppFilename = &pRecord->Filename;
    }
    if (pValues == nullptr || nWidth <= 0 || nHeight <= 0)
    {
        nWidth = 0;
        nHeight = 0;
        return nullptr;
    }
    return pValues;
}

// The widget is at least as high as it is wide and grows only for upright images. At width 200, a
// 100 by 150 image gives k 1.5 and height 300, while a 400 by 200 image gives k 0.5, which is
// raised to 1 for height 200.
int COpenGLPreview::heightForWidth(int nWidth) const
{
    if (!isVisible())
        return nWidth;
    float k = 1.0f;
    int nImageWidth = 0;
    int nImageHeight = 0;
    // The cast is valid only in mask mode, so the mode is tested before the record is read.
    const bool bImageMask =
        m_eMode == eMask && m_pData != nullptr && static_cast<const CAssets::SMask*>(m_pData)->Type == 2;
    if ((m_eMode == eDisplacement || bImageMask) && GetImage(nImageWidth, nImageHeight, nullptr) != nullptr)
        k = static_cast<float>(nImageHeight) / static_cast<float>(nImageWidth);
    return static_cast<int>(static_cast<float>(nWidth) * std::max(1.0f, k) + 0.5f);
}

void COpenGLPreview::initializeGL()
{
    // Needs the current context that Qt provides here. It fills in the GL function pointers, and
    // some can stay null on an old driver, which is why the painting code tests glUseProgram and
    // glCreateProgram before calling them.
    glewInit();
    // GLEW's set-up may leave an error flag behind; the drawing starts clean.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    LoadOverlay();
}

void COpenGLPreview::resizeGL(int nWidth, int nHeight)
{
    // Qt reports logical pixels but glViewport wants device pixels: at a ratio of 1.5, a width of
    // 101 becomes 152.
    const double dRatio = devicePixelRatioF();
    m_nWidth = static_cast<int>(nWidth * dRatio + 0.5);
    m_nHeight = static_cast<int>(nHeight * dRatio + 0.5);
}

// Centres the largest square in the view, so that a mark drawn in it is not stretched: a 300 by
// 200 view gives a 200 square starting at x 50. The caller has to set the full viewport again
// afterwards.
void COpenGLPreview::SetSquareViewport()
{
    const int s = std::min(m_nWidth, m_nHeight);
    glViewport((m_nWidth - s) / 2, (m_nHeight - s) / 2, s, s);
}

void COpenGLPreview::paintGL()
{
    const double dRatio = devicePixelRatioF();
    // Worked out again at each paint, since RenderInto can ask for a size that differs from the
    // widget's.
    m_nWidth = m_nForcedWidth > 0 ? m_nForcedWidth : static_cast<int>(width() * dRatio + 0.5);
    m_nHeight = m_nForcedHeight > 0 ? m_nForcedHeight : static_cast<int>(height() * dRatio + 0.5);
    const int w = m_nWidth;
    const int h = m_nHeight;

    // Saves the enable and lighting state only. Matrices, viewport and texture settings are not
    // covered by these bits, so the drawing methods put back what they change there. Those methods
    // return to this one on every path, so the matching pop is reached.
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    for (GLenum eCap : {GL_LIGHTING, GL_CULL_FACE, GL_DEPTH_TEST, GL_NORMALIZE, GL_TEXTURE_2D, GL_ALPHA_TEST,
                        GL_COLOR_MATERIAL, GL_BLEND})
        glDisable(eCap);
    if (glUseProgram != nullptr)
        glUseProgram(0);
    glViewport(0, 0, w, h);
    const float fBackground = 56.0f / 255.0f;
    glClearColor(fBackground, fBackground, fBackground, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin one pixel in from the lower left corner.
    glOrtho(-1, w - 1, -1, h - 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The checkerboard of 7-pixel cells behind everything.
    const float fCell = 76.0f / 255.0f;
    glColor3f(fCell, fCell, fCell);
    // The cell count is rounded, not rounded up: a width of 100 gives 14 cells, and the narrow
    // strip left over keeps the background colour. Only every second cell is drawn, as the cleared
    // background serves for the others.
    const int nx = static_cast<int>(w / 7.0f + 0.5f);
    const int ny = static_cast<int>(h / 7.0f + 0.5f);
    glBegin(GL_QUADS);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            if ((i + j) % 2 == 1)
            {
                glVertex2i(i * 7, j * 7);
                glVertex2i(i * 7 + 7, j * 7);
                glVertex2i(i * 7 + 7, j * 7 + 7);
                glVertex2i(i * 7, j * 7 + 7);
            }
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // While the export progress is shown, the picture is left out and only the checkerboard is
    // painted.
    const bool bExportShown = g_pSysApp != nullptr && !g_pSysApp->IsStateFlagSet() && !g_pSysApp->IsBatchMode() &&
                              g_pSysApp->IsExportProgressShown();
    if (!bExportShown && IsImageMode())
        DrawImage();
    else if (!bExportShown && m_eMode == eMaterial)
        DrawMaterial();
    else if (!bExportShown && m_eMode == eMaterialMap)
        DrawMaterialMap();
    else if (!bExportShown && m_eMode == eMesh)
        DrawMesh();
    glPopAttrib();
}

// Calls paintGL directly, without Qt's preparation, so the caller must have made the context
// current and bound the target. The sizes are device pixels, and a size of 0 or less falls back to
// the widget's own.
void COpenGLPreview::RenderInto(int nWidth, int nHeight)
{
    m_nForcedWidth = nWidth;
    m_nForcedHeight = nHeight;
    paintGL();
    m_nForcedWidth = 0;
    m_nForcedHeight = 0;
}

void COpenGLPreview::DrawMaterialMap()
{
    auto* pMaterial = const_cast<CAssets::SMaterial*>(static_cast<const CAssets::SMaterial*>(m_pData));
    CTreeModel* pModel = g_pSysApp != nullptr ? g_pSysApp->GetActiveTreeModel(true) : nullptr;
    if (pMaterial == nullptr || pModel == nullptr)
        return;
    const SMaterialMap& sMap = pMaterial->Maps[m_nMapIndex];
    // Tested before the check for an empty map, so a failed load shows the mark and does not look
    // like a map without a picture.
    if (sMap.LoadFailed)
    {
        SetSquareViewport();
        DrawMissingMark();
        glViewport(0, 0, m_nWidth, m_nHeight);
        return;
    }
    if (!sMap.TexEnabled || (sMap.Generate.Type == 0 && sMap.TexFilename.empty()))
        return;
    // Must come before the texture name is read, as the refresh may build or replace the packed
    // textures. It takes a material it can change, hence the const_cast above.
    pModel->GetAssets().RefreshMaterialTextures(*pMaterial);
    const int nTexture = PackedTextureOfMap(m_nMapIndex);
    const GLuint uiTexture = pMaterial->PackedTextures[nTexture];
    if (uiTexture == 0)
        return;

    // A map whose size is not known yet may have 0 here; the lower bound of 1 avoids a division by
    // zero.
    const float fSizeX = std::max(1.0f, sMap.TexSizeX);
    const float fSizeY = std::max(1.0f, sMap.TexSizeY);
    const float sx = static_cast<float>(m_nWidth) / fSizeX;
    const float sy = static_cast<float>(m_nHeight) / fSizeY;
    if (m_bFitZoom)
    {
        // This is how much longer the view is than the image along one axis. At 2 the whole map is
        // shown at zoom 1; at 4 the zoom becomes 4 and the strip fills the view, cropped along its
        // length. The zoom is set at each paint, so with this option on it replaces whatever was
        // there.
        const float q = std::max(sx, sy) / std::max(std::min(sx, sy), 1e-6f);
        m_afView[0] = q < 3.0f ? 1.0f : q;
    }
    const auto [ex, ey, z] = SetImageProjection(m_afView, sx, sy);
    // Scaling is issued first, so it also multiplies the pan; the limits in SetImageProjection
    // count on this order.
    glScalef(z, z, 1.0f);
    glTranslatef(m_afView[1] * ex, m_afView[2] * ey, 0.0f);

    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    // Clamping keeps the filter from blending in texels of the opposite edge at the border. The
    // wrap mode is stored in the texture, which belongs to the material, so it is set back to
    // repeat after drawing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The second map of a pair lives in the alpha: shown as grey, its colour the map's one value.
    const bool bSecond = IsSecondPartMap(m_nMapIndex);
    float afTint[3] = {1.0f, 1.0f, 1.0f};
    if (m_bUseMapColor)
    {
        afTint[0] = sMap.ColorX;
        afTint[1] = bSecond ? sMap.ColorX : sMap.ColorY;
        afTint[2] = bSecond ? sMap.ColorX : sMap.ColorZ;
    }
    // The map is shown as the views use it: through its adjustments. Without the program (no GLSL) the plain
    // texture is the best picture there is.
    if (m_uiMapProgram == 0 && !m_bMapProgramFailed && glCreateProgram != nullptr)
    {
        // Linked at the first paint that needs it, when a context is sure to be current. A failure
        // is remembered so that the link is not tried again at every repaint.
        m_uiMapProgram = TexturePackingGl::LinkProgram(c_szMapVertexSource, c_szMapFragmentSource);
        m_bMapProgramFailed = m_uiMapProgram == 0;
    }
    if (m_uiMapProgram != 0)
    {
        // The program must be in use before the uniforms are set, since glUniform calls act on the
        // current program.
        glUseProgram(m_uiMapProgram);
        TexturePackingGl::SetMaterialUniforms(m_uiMapProgram, *pMaterial, true);
        glUniform1i(glGetUniformLocation(m_uiMapProgram, "g_samMap"), 0);
        glUniform1f(glGetUniformLocation(m_uiMapProgram, "g_fMap"), static_cast<float>(m_nMapIndex));
        glUniform1f(glGetUniformLocation(m_uiMapProgram, "g_fSecondPart"), bSecond ? 1.0f : 0.0f);
        glUniform3fv(glGetUniformLocation(m_uiMapProgram, "g_vTint"), 1, afTint);
    }
    else if (bSecond)
    {
        // Without the program, the fixed pipeline multiplies the texture's alpha, spread over red,
        // green and blue, by the current colour. Plain modulation would show the colour channels,
        // which belong to the other map of the pair.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
    }
    else
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Tints the fixed pipeline only. The shader does not read the vertex colour and takes g_vTint
    // instead, so the tint is not applied twice.
    glColor4f(afTint[0], afTint[1], afTint[2], 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    if (m_uiMapProgram != 0)
        glUseProgram(0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The normal-map flag shares its float with the render modes' clip-below-ground switch.
    ShaderBlockFloat(c_nBlockNormalMapFlag) = 0.0f;
    ShaderBlockFloat(c_nBlockMapPreviewFlag) = 0.0f;
}

// Draws in plain -1 to 1 coordinates and leaves both matrices at identity. The triangles do not
// all wind the same way, so face culling must be off, as paintGL leaves it.
void COpenGLPreview::DrawMissingMark()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.4f, 0.6f, 1.0f);
    glColor4f(0.8f, 0.2f, 0.2f, 1.0f);
    static const float c_afCross[7][6] = {
        {-1, 1, -0.3f, 1, -0.3f, 0},   {-1, -1, -0.3f, -1, -0.3f, 0}, {1, 1, 0.3f, 1, 0.3f, 0},
        {1, -1, 0.3f, -1, 0.3f, 0},    {0.3f, 1, 0.3f, -1, -0.3f, 0}, {-0.3f, 1, -0.3f, 0, 0, 0.5f},
        {-0.3f, -1, -0.3f, 0, 0, -0.5f}};
    glBegin(GL_TRIANGLES);
    for (const auto& afTriangle : c_afCross)
        for (int i = 0; i < 3; ++i)
            glVertex2f(afTriangle[2 * i], afTriangle[2 * i + 1]);
    glEnd();
    glLoadIdentity();
}

void COpenGLPreview::DrawImage()
{
    if (m_pData == nullptr)
        return;
    int nImageWidth = 0;
    int nImageHeight = 0;
    const std::string* pFilename = nullptr;
    const float* pValues = GetImage(nImageWidth, nImageHeight, &pFilename);
    if (pValues == nullptr)
    {
        // A name without pixels means the image could not be had, so the mark is drawn; with no
        // name the checkerboard stays bare.
        if (pFilename != nullptr && !pFilename->empty())
        {
            SetSquareViewport();
            DrawMissingMark();
            glViewport(0, 0, m_nWidth, m_nHeight);
        }
        return;
    }
    if (m_uiGLName == 0 || m_bDirty)
    {
        const size_t nCount = static_cast<size_t>(nImageWidth) * static_cast<size_t>(nImageHeight);
        std::vector<unsigned char> vecBytes(nCount);
        // Values outside 0 to 1 are clamped and fractions are cut off: 0.5 becomes 127, 1.2
        // becomes 255 and -0.1 becomes 0.
        for (size_t i = 0; i < nCount; ++i)
            vecBytes[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(pValues[i] * 255.0f), 0, 255));
        if (m_uiGLName == 0)
            glGenTextures(1, &m_uiGLName);
        glBindTexture(GL_TEXTURE_2D, m_uiGLName);
        // The rows are packed without padding. With GL's default alignment of 4, a 5-pixel row
        // would be read as 8 bytes, which skews the picture and reads past the end of the buffer.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Has to be set before the upload, which is what triggers building the smaller levels. The
        // minifying filter below needs them, and without them the texture would be incomplete and
        // not be drawn.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, nImageWidth, nImageHeight, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                     vecBytes.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_bDirty = false;
    }

    const float sx = static_cast<float>(m_nWidth) / static_cast<float>(nImageWidth);
    const float sy = static_cast<float>(m_nHeight) / static_cast<float>(nImageHeight);
    const auto [ex, ey, z] = SetImageProjection(m_afView, sx, sy);
    glTranslatef(m_afView[1] * ex, m_afView[2] * ey, 0.0f);
    glScalef(z, z, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_uiGLName);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void COpenGLPreview::mousePressEvent(QMouseEvent* pEvent)
{
    // The start of a drag is kept in logical widget pixels, and each move is measured from the
    // position before it.
    m_nLastX = static_cast<int>(std::lround(pEvent->position().x()));
    m_nLastY = static_cast<int>(std::lround(pEvent->position().y()));
    if (m_eMode == eMesh && pEvent->button() == Qt::RightButton)
        RunMeshMenu(pEvent->globalPosition().toPoint());
}

void COpenGLPreview::mouseMoveEvent(QMouseEvent* pEvent)
{
    const int x = static_cast<int>(std::lround(pEvent->position().x()));
    const int y = static_cast<int>(std::lround(pEvent->position().y()));
    const float dx = static_cast<float>(x - m_nLastX);
    const float dy = static_cast<float>(y - m_nLastY);
    m_nLastX = x;
    m_nLastY = y;
    if (m_eMode == eMesh)
    {
        setCursor(Qt::SizeAllCursor);
        RotateMeshView(dx, dy);
    }
    if (m_eMode == eMaterial)
    {
        setCursor(Qt::SizeAllCursor);
        TurnMaterialView(dx, dy);
    }
    if (IsImageMode())
    {
        // A move event has no single button of its own, so the held buttons are read from the set.
        const Qt::MouseButtons eButtons = pEvent->buttons();
        const bool bLeft = eButtons.testFlag(Qt::LeftButton);
        const bool bMiddle = eButtons.testFlag(Qt::MiddleButton);
        if (bLeft && bMiddle)
        {
            setCursor(Qt::SizeVerCursor);
            // A drag of 100 pixels changes the zoom by 1, and the floor of 1 keeps the image from
            // getting smaller than its fitted size.
            m_afView[0] = std::max(1.0f, m_afView[0] + (g_bReverseZooming ? -0.01f : 0.01f) * dy);
        }
        else if (bLeft || bMiddle)
        {
            setCursor(Qt::SizeAllCursor);
            // The view is 2 units across, and dividing by the zoom makes the pan finer when zoomed
            // in. In a widget 200 wide at zoom 2, a 50-pixel drag adds 1 * 50 / 200 = 0.25. The
            // limits are applied at the next paint, not here.
            const float k = (g_bReversePanning ? -2.0f : 2.0f) / std::max(1.0f, m_afView[0]);
            m_afView[1] += k * dx / static_cast<float>(std::max(1, width()));
            // Subtracted because Qt counts y downwards and OpenGL upwards.
            m_afView[2] -= k * dy / static_cast<float>(std::max(1, height()));
        }
    }
    update();
}

void COpenGLPreview::mouseReleaseEvent(QMouseEvent*)
{
    // Undoes the cursor that the move handler set during the drag.
    setCursor(Qt::ArrowCursor);
    update();
}

void COpenGLPreview::mouseDoubleClickEvent(QMouseEvent*)
{
    // For an image this alone is the default view; the mesh and material modes then fill the same
    // floats with their own.
    ResetView();
    if (m_eMode == eMesh)
        SetDefaultMeshView(m_afView);
    if (m_eMode == eMaterial)
        SetDefaultMaterialView(m_afView);
    update();
}

void COpenGLPreview::wheelEvent(QWheelEvent* pEvent)
{
    if (IsImageMode())
    {
        // A usual wheel notch is 120, so it changes the zoom by 0.12. Turning the wheel forward
        // lowers the zoom unless reverse zooming is on.
        const float fStep = -0.001f * static_cast<float>(pEvent->angleDelta().y());
        m_afView[0] = std::max(1.0f, m_afView[0] + (g_bReverseZooming ? -fStep : fStep));
    }
    update();
}
