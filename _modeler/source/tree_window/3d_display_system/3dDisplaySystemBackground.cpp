// The background of each viewport: a picture loaded once into a half-float texture (full frame, letterboxed,
// stretched or a spherical panorama that turns with the view), the ambient environment or the solid colour,
// drawn with the model's environment program behind the scene, and the constants the shaders read of it.
#include <GL/glew.h>

#include "model/TreeModel.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaImageBitmap.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaSysApp.h"
#include "render/LightHdri.h"
#include "render/ShaderProgram.h"
#include "tables/CoreTables.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"

#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
constexpr int c_nBackgroundProgram = 4; // the model's environment program
constexpr int c_nBackgroundSolidFloat = 416;

// Gives the smallest power of two that is not below the value: 1500 becomes 2048, 1024 stays 1024,
// and both 0 and 1 give 1, so a zero side has to be caught by the caller.
int NextPowerOfTwo(size_t nValue)
{
    size_t nPower = 1;
    while (nPower < nValue)
        nPower <<= 1;
    return static_cast<int>(nPower);
}

// Sends one grey pixel through the routine that also converts the picture rows, so a solid colour
// and a picture pixel of equal value come out alike.
float BackgroundSrgbToLinear(float c)
{
    float afPixel[3] = {c, c, c};
    ClampAndLineariseRows(afPixel, 1, 1, 3, true);
    return afPixel[0];
}

// Fills 16 floats from nFirst on; the diagonal falls on offsets 0, 5, 10 and 15.
void WriteIdentity(int nFirst)
{
    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(nFirst + i) = i % 5 == 0 ? 1.0f : 0.0f;
}
} // namespace

OxaVec2 C3dDisplaySystem::GetBackgroundImageScale(int nStyle, int nViewWidth, int nViewHeight, int nImageWidth,
                                                  int nImageHeight)
{
    // A side of zero counts as 1, which keeps the divisions below finite.
    const float fImageWidth = static_cast<float>(std::max(nImageWidth, 1));
    const float fImageHeight = static_cast<float>(std::max(nImageHeight, 1));
    if (nStyle == 4)
        return OxaVec2(1.0f, 1.0f);
    // A negative x comes from no other branch, so it marks this style. The y value is the
    // picture's height over width: 2048 x 1024 gives 0.5.
    if (nStyle == 5)
        return OxaVec2(-1.0f, fImageHeight / fImageWidth);
    const float ax = static_cast<float>(nViewWidth) / fImageWidth;
    const float ay = static_cast<float>(nViewHeight) / fImageHeight;
    // A view of no size keeps the picture as it is.
    if (!(ax > 0.0f) || !(ay > 0.0f))
        return OxaVec2(1.0f, 1.0f);
    // The smaller component is 1 here. A 1600 x 900 view of a 1000 x 1000 picture has ax 1.6 and
    // ay 0.9, which gives (1.78, 1).
    OxaVec2 o = ay > ax ? OxaVec2(1.0f, ay / ax) : OxaVec2(ax / ay, 1.0f);
    if (nStyle == 2)
    {
        // Style 2 makes the larger component 1 instead, with the ratio unchanged: (1.78, 1)
        // becomes (1, 0.5625).
        const float fLarger = std::max(o.x, o.y);
        o = OxaVec2(o.x / fLarger, o.y / fLarger);
    }
    return o;
}

float C3dDisplaySystem::WriteBackgroundConstants(const SViewportCamera& view, bool bImageBound)
{
    // Orthographic views are forced to style 1, whatever style is chosen, so they show the solid
    // colour and no picture.
    const int d = view.m_bOrthographic ? 1 : m_nBackgroundStyle;
    WriteIdentity(178);
    if (bImageBound)
    {
        // Floats 183 and 187 lie inside the identity just written, at offsets 5 and 9. Contrast 0
        // gives a factor of 1, -0.5 gives 0.5 and 0.5 gives 3, so positive values act four times
        // as strongly. With contrast and brightness both 0 the matrix stays an identity, as it
        // does when no picture is bound.
        const float c = m_fPanoramaContrast;
        ShaderBlockFloat(183) = (c < 0.0f ? c : 4.0f * c) + 1.0f;
        ShaderBlockFloat(187) = m_fPanoramaBrightness;
    }
    WriteIdentity(194);
    ShaderBlockFloat(173) = 0.0f;
    // Radians become turns: a rotation of pi is stored as 0.5.
    ShaderBlockFloat(174) = m_fPanoramaRotation / 6.2831855f;
    const OxaVec2 vecScale = GetBackgroundImageScale(d, view.m_nViewportSizeWidth, view.m_nViewportSizeHeight,
                                                     m_nBackgroundWidth, m_nBackgroundHeight);
    ShaderBlockFloat(175) = vecScale.x;
    ShaderBlockFloat(176) = vecScale.y;

    // Only the three colour channels are made linear; the fourth is passed on unchanged.
    const float afLinear[4] = {BackgroundSrgbToLinear(m_colBackground.x), BackgroundSrgbToLinear(m_colBackground.y),
                               BackgroundSrgbToLinear(m_colBackground.z), m_colBackground.w};
    for (int i = 0; i < 4; ++i)
        ShaderBlockFloat(426 + i) = afLinear[i];
    // Style 0 leaves these slots as they are, so the values already in the block keep their
    // effect; the other styles overwrite them with the flat colour.
    if (d != 0)
        for (int nSlot : {110, 114, 118})
            for (int i = 0; i < 4; ++i)
                ShaderBlockFloat(nSlot + i) = afLinear[i];
    // Written for every style: the float is shared with the photo's output flag, which is 1 while a photo sample
    // draws, and a left-over 1 would paint a gradient or picture background in the plain clear colour.
    ShaderBlockFloat(c_nBackgroundSolidFloat) = d == 1 ? 1.0f : 0.0f;
    // This has to follow the loop above, which has just put the colour into floats 118 to 121; for
    // the solid style they end up as -1, -1, -1, 0.
    if (d == 1)
    {
        const float afGround[4] = {-1.0f, -1.0f, -1.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
            ShaderBlockFloat(118 + i) = afGround[i];
    }

    // Light labels over a dark solid background.
    const bool bDark = d == 1 && afLinear[0] < 0.13f;
    const OxaVec4 colInactive = bDark ? OxaVec4(0.75f, 0.75f, 0.75f, 1.0f) : OxaVec4(0.25f, 0.25f, 0.25f, 1.0f);
    const OxaVec4 colActive = bDark ? OxaVec4(0.8f, 0.8f, 0.5f, 1.0f) : OxaVec4(0.25f, 0.25f, 0.15f, 1.0f);
    // The label colours go to each projection that exists, not just to the one being drawn.
    for (CProjection* pProjection : m_apProjections)
        if (pProjection != nullptr)
        {
            pProjection->m_acolLabel[0] = colInactive;
            pProjection->m_acolLabel[1] = colActive;
        }
    // The result is the blue part of the active label colour: 0.5 over a dark solid background,
    // otherwise 0.15.
    return colActive.z;
}

float C3dDisplaySystem::BindBackgroundTextures(SViewportCamera& view)
{
    const int d = view.m_bOrthographic ? 1 : m_nBackgroundStyle;
    // A picture style whose texture failed to load still keeps its style number, but draws with
    // the blank texture and without contrast or brightness.
    const bool bImage = d > 1 && m_uiBackgroundTexture != 0;
    glActiveTexture(GL_TEXTURE0);
    if (bImage)
    {
        glBindTexture(GL_TEXTURE_2D, m_uiBackgroundTexture);
        // Repeating sideways lets a turned panorama run on across its seam, while clamping
        // vertically keeps the top and bottom rows from blending into each other. This replaces
        // the vertical repeat set at loading.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLEW_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    }
    else
        glBindTexture(GL_TEXTURE_2D, m_uiBlankTexture);
    return WriteBackgroundConstants(view, bImage);
}

void C3dDisplaySystem::ReleaseBackgroundImage()
{
    if (m_uiBackgroundTexture != 0)
        glDeleteTextures(1, &m_uiBackgroundTexture);
    m_uiBackgroundTexture = 0;
    // A size of 1 x 1 keeps the scale computation valid while no picture is loaded.
    m_nBackgroundWidth = 1;
    m_nBackgroundHeight = 1;
}

void C3dDisplaySystem::LoadBackgroundImage()
{
    // The old picture goes first, so each early return below leaves the state of no picture rather
    // than a stale one.
    ReleaseBackgroundImage();
    ImageBitmapPtr pLoaded = LoadImageBitmap(m_strBackgroundImage, true);
    if (!pLoaded)
    {
        // A bare name is looked for beside the light presets, which share their pictures with the background.
        m_strBackgroundImage = g_pSysApp->GetApplicationDir() + "/../app_data/light_presets/" + m_strBackgroundImage;
        pLoaded = LoadImageBitmap(m_strBackgroundImage, true);
    }
    if (!pLoaded)
        return;
    ImageBitmapPtr pRgbf;
    // A bitmap that already holds float RGB is taken over without a copy; any other is converted
    // and its source freed at once, before the further large buffers are made.
    if (FreeImage_GetImageType(pLoaded.get()) == FIT_RGBF)
        pRgbf = std::move(pLoaded);
    else
    {
        pRgbf.reset(FreeImage_ConvertToRGBF(pLoaded.get()));
        pLoaded.reset();
    }
    if (!pRgbf)
        return;
    const size_t nWidth = FreeImage_GetWidth(pRgbf.get());
    const size_t nHeight = FreeImage_GetHeight(pRgbf.get());
    GLint nMaxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &nMaxSide);
    const size_t nPowerWidth = static_cast<size_t>(NextPowerOfTwo(nWidth));
    const size_t nPowerHeight = static_cast<size_t>(NextPowerOfTwo(nHeight));
    // The rounded sides are compared, as they are the ones uploaded. Zero sides need their own
    // test because rounding turns them into 1, and a reported limit of 0 skips the comparison.
    if (nWidth == 0 || nHeight == 0 ||
        (nMaxSide > 0 && (nPowerWidth > static_cast<size_t>(nMaxSide) || nPowerHeight > static_cast<size_t>(nMaxSide))))
    {
        g_pSysApp->Print("<warning>The background image %s (%zu x %zu) is larger than the largest texture (%d) of "
                         "this graphics system.\n",
                         m_strBackgroundImage.c_str(), nWidth, nHeight, static_cast<int>(nMaxSide));
        return;
    }
    // Rows may be padded: each is converted in place through its own scan line.
    const bool bSrgb = !IsLinearImageName(m_strBackgroundImage);
    // The rows don't depend on each other, so they can be converted in parallel.
    const int nRows = static_cast<int>(nHeight);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nRows; ++y)
        ClampAndLineariseRows(reinterpret_cast<float*>(FreeImage_GetScanLine(pRgbf.get(), y)), static_cast<int>(nWidth),
                              1, 3, bSrgb);
    // Rescaling comes after the conversion so that the filter averages linear values, not sRGB
    // ones.
    ImageBitmapPtr pScaled(
        FreeImage_Rescale(pRgbf.get(), static_cast<int>(nPowerWidth), static_cast<int>(nPowerHeight), FILTER_BILINEAR));
    if (!pScaled)
        return;
    std::vector<float> vecPixels(nPowerWidth * nPowerHeight * 3);
    for (size_t y = 0; y < nPowerHeight; ++y)
        std::memcpy(vecPixels.data() + y * nPowerWidth * 3, FreeImage_GetScanLine(pScaled.get(), static_cast<int>(y)),
                    nPowerWidth * 3 * sizeof(float));
    // The size before rounding is kept because the aspect ratio depends on it: a 1500 x 1000
    // picture is stored as 2048 x 1024, which would give 2 instead of 1.5.
    m_nBackgroundWidth = static_cast<int>(nWidth);
    m_nBackgroundHeight = static_cast<int>(nHeight);
    glGenTextures(1, &m_uiBackgroundTexture);
    glBindTexture(GL_TEXTURE_2D, m_uiBackgroundTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded; the default minifying filter needs mipmaps and would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    if (GLEW_EXT_texture_filter_anisotropic)
    {
        GLfloat fMaxAnisotropy = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fMaxAnisotropy);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fMaxAnisotropy);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, static_cast<GLsizei>(nPowerWidth), static_cast<GLsizei>(nPowerHeight), 0,
                 GL_RGB, GL_FLOAT, vecPixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void C3dDisplaySystem::HandleBackgroundImage(CProjection* pProjection)
{
    // Batch work without OpenGL keeps the pending picture for a frame that can upload it.
    if (!m_strBackgroundImage.empty() && g_pSysApp->IsGpuWorkAllowed())
    {
        // Loading comes before the visibility test, so a pending picture is taken even when this
        // projection shows no background. The name is cleared after a failure too, so a bad file
        // is tried once and not on every frame.
        LoadBackgroundImage();
        m_strBackgroundImage.clear();
    }
    if (pProjection == nullptr || !pProjection->m_bShowBackground || pProjection->m_pViewportCamera == nullptr)
        return;
    SViewportCamera& R = *pProjection->m_pViewportCamera;
    // Everything the background writes into the constant block is given back afterwards (but float 101): the
    // matrices, the camera and the ambient slots belong to the scene drawn after it.
    const std::array<OxaVec4, c_nShaderConstantRegisters> aKeptBlock = g_aShaderConstantBlock;

    for (int i = 0; i < 16; ++i)
        ShaderBlockFloat(32 + i) = R.m_matCamera.m[i];
    // Multiplies projection by camera, both stored by columns, into floats 0 to 15. Float 12 (c =
    // 3, r = 0), for example, sums projection elements 0, 4, 8 and 12 times camera elements 12 to
    // 15.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += R.m_afProjection[k * 4 + r] * R.m_matCamera.m[c * 4 + k];
            ShaderBlockFloat(c * 4 + r) = fSum;
        }
    if (m_pTreeModel != nullptr)
    {
        for (int i = 0; i < 16; ++i)
            ShaderBlockFloat(48 + i) = m_pTreeModel->m_matAxisConversion.m[i];
        m_pTreeModel->SetShaderTransform(R);
    }

    if (R.m_bOrthographic)
    {
        for (int i = 0; i < 4; ++i)
            ShaderBlockFloat(123 + i) = 0.0f;
        for (int i = 0; i < 3; ++i)
            ShaderBlockFloat(98 + i) = 0.0f;
        ShaderBlockFloat(101) = 1.0f;
    }

    // Must run after the block was copied and before the upload below, since it also writes the
    // background's constants.
    BindBackgroundTextures(R);
    const SShaderProgram* pProgram =
        m_pTreeModel != nullptr && m_pTreeModel->m_aMeshPrograms[c_nBackgroundProgram].m_uiProgram != 0
            ? &m_pTreeModel->m_aMeshPrograms[c_nBackgroundProgram]
            : nullptr;
    // Without its program the quads would fill the view with the current colour: the clear colour stays.
    if (pProgram != nullptr)
    {
        glUseProgram(pProgram->m_uiProgram);
        g_nConstantBlockLocation = pProgram->m_nCBLocation;
        UploadConstantBuffer();

        glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_DEPTH_BUFFER_BIT);
        // With culling off, the faces show whichever way their corners wind.
        glDisable(GL_CULL_FACE);
        // Without depth writes the background can't hide the scene drawn after it.
        glDepthMask(GL_FALSE);
        glBegin(GL_QUADS);
        if (!R.m_bOrthographic)
        {
            const float s = GetBackgroundCubeHalfSize(R.m_fClipNear, R.m_fClipFar);
            static const signed char s_aacCube[24][3] = {
                {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
                {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1},
                {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}};
            for (const auto& ac : s_aacCube)
                glVertex3f(ac[0] * s, ac[1] * s, ac[2] * s);
        }
        else if (pProjection->m_pGrid != nullptr)
        {
            // The visible grid rectangle is placed in space by the view matrix; its points have z
            // = 0, so the matrix's third column drops out. Without a grid no corners are sent and
            // nothing is drawn.
            const SGridRect& rect = pProjection->m_pGrid->GetDef()->m_cView;
            const float aafCorners[4][2] = {
                {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1}, {rect.x0, rect.y1}};
            const float* m = R.m_matView.m;
            for (const auto& af : aafCorners)
                glVertex3f(m[0] * af[0] + m[4] * af[1] + m[12], m[1] * af[0] + m[5] * af[1] + m[13],
                           m[2] * af[0] + m[6] * af[1] + m[14]);
        }
        glEnd();
        glDepthMask(GL_TRUE);
        glPopAttrib();
        g_nConstantBlockLocation = 0;
        glUseProgram(0);
    }

    g_aShaderConstantBlock = aKeptBlock;
    ShaderBlockFloat(101) = 1.0f;
}
