/*
 * Turns summed float samples into a finished 8-bit picture and supplies the size, aperture and
 * depth arithmetic around the render. FinishPhoto first averages the samples in place and blends
 * in blur by distance from the focus. ProcessPhoto then reads that photo and applies, in this
 * order, bloom and exposure, tone mapping, the display curve, brightness and contrast, saturation,
 * vignette, sepia and dithering. The functions keep no state between calls, and their pixel loops
 * run in parallel by row because a row writes to its own output alone.
 */
#include "tool_dialogs/RenderPhotoPipeline.h"

#include "imaging/ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace
{
// Ordered-dither thresholds from 0 to 63, read through PhotoBayerIndex.
constexpr int c_anPhotoBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

// Pictures this large would overflow the bitmap's own 32-bit arithmetic; they are refused before asking.
bool PhotoFitsBitmap(int nWidth, int nHeight, int nBytesPerPixel)
{
    if (nWidth < 1 || nHeight < 1)
        return false;
    // The product is formed in 64 bits so that it cannot wrap before the comparison. At 12 bytes a
    // pixel, 8192 x 8192 passes with 805,306,368 bytes, while 16384 x 16384 is refused.
    const uint64_t uiBytes = uint64_t(nWidth) * uint64_t(nHeight) * uint64_t(nBytesPerPixel);
    return uiBytes < uint64_t(std::numeric_limits<int32_t>::max());
}

float PhotoClamp01(float x)
{
    return std::clamp(x, 0.0f, 1.0f);
}

float PhotoSrgbToLinear(float x)
{
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

// Weights for linear light. They add up to 1, so a grey colour has its own value as luminance.
float PhotoLuminance(const float (&c)[3])
{
    return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
}

// Valid for FIT_RGBF bitmaps, whose pixels are three floats; rows still have to be stepped by the
// pitch.
SBlurPixel<3>* PhotoRgbfPixels(FIBITMAP* pBitmap)
{
    return reinterpret_cast<SBlurPixel<3>*>(FreeImage_GetBits(pBitmap));
}
} // namespace

// Cases 1 and 5 derive one factor from the luminance and scale the three channels alike, which
// keeps their ratios; the other curves treat each channel separately. c_fPhotoPreScale enters from
// case 3 on, including the default.
void ToneMapPhotoColor(int nTonemapper, float (&c)[3])
{
    const float p = c_fPhotoPreScale;
    switch (nTonemapper)
    {
    case 0:
        for (float& x : c)
            x = x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f) * 1.0704218f;
        break;
    case 1: {
        // A black pixel has L = 0 and would lead to 0 / 0, so it is set to 0 directly.
        const float L = PhotoLuminance(c);
        const float fScale =
            L != 0.0f ? L * (2.51f * L + 0.03f) / (L * (2.43f * L + 0.59f) + 0.14f) * 1.0704218f / L : 0.0f;
        for (float& x : c)
            x = L != 0.0f ? x * fScale : 0.0f;
        break;
    }
    case 2:
        for (float& x : c)
            x = std::pow(x / (x + 0.155f) * 1.019f, 2.2f) * 1.1010625f;
        break;
    case 3:
        for (float& x : c)
        {
            const float y = 2.0f * p * x;
            // The subtraction puts black at zero: for y = 0 the fraction is 0.004 / 0.06, or
            // 0.0667.
            x = ((y * (0.15f * y + 0.05f) + 0.004f) / (y * (0.15f * y + 0.5f) + 0.06f) - 0.06666666f) * 2.5094516f;
        }
        break;
    case 4:
        for (float& x : c)
        {
            const float y = p * x;
            // Reaches 1 at y = 2.4 and tends to 1.4166666 beyond it; PhotoDisplayCurve clamps the
            // excess.
            x = y / (y + 1.0f) * 1.4166666f;
        }
        break;
    case 5: {
        const float L = PhotoLuminance(c);
        const float y = p * L;
        for (float& x : c)
            x = L != 0.0f ? x * (y / (y + 1.0f)) * 1.4166666f / L : 0.0f;
        break;
    }
    default:
        for (float& x : c)
            x *= p;
        break;
    }
}

// Approximates the sRGB encoding with three square roots instead of a power: 0.25 gives about
// 0.537. The coefficients add up to 1, so white stays white.
float PhotoDisplayCurve(float x)
{
    x = PhotoClamp01(x);
    const float r2 = std::sqrt(x);
    const float r4 = std::sqrt(r2);
    const float r8 = std::sqrt(r4);
    return PhotoClamp01(0.5851224f * r2 + 0.7831404f * r4 - 0.3682627f * r8);
}

// In C++ the remainder of a negative number is negative, so 8 is added and the remainder taken
// again: -1 maps to 7.
int PhotoBayerIndex(int nRow, int nColumn)
{
    return c_anPhotoBayer[((nRow % 8) + 8) % 8][((nColumn % 8) + 8) % 8];
}

// Returns a new bitmap and leaves pPhoto unchanged. Null means no photo, a size that is refused or
// a failed allocation.
FIBITMAP* ProcessPhoto(FIBITMAP* pPhoto, const SPhotoEffects& e, bool bForDisplay)
{
    if (pPhoto == nullptr)
        return nullptr;
    const int W = static_cast<int>(FreeImage_GetWidth(pPhoto));
    const int H = static_cast<int>(FreeImage_GetHeight(pPhoto));
    // 12 bytes is one pixel of three floats. The 24-bit result is smaller, so this check covers it
    // as well.
    if (!PhotoFitsBitmap(W, H, 12))
        return nullptr;

    // The tenth power spreads the cutoff over a wide brightness range: 0 admits any non-negative
    // pixel, 0.75 needs about 5.6 and 1 needs 100.
    const float fThreshold = std::pow(e.m_fBloomCutoff, 10.0f) * 100.0f;
    // Blur counts twice, so amount 0.5 with blur 0.1 gives a strength of 0.05. If either is zero,
    // the bloom pass is skipped.
    const float fBloom = e.m_fBloomAmount * e.m_fBloomBlur * e.m_fBloomBlur * 10.0f;
    const bool bBloom = fBloom > 0.0f;
    const float b = e.m_fBrightness;
    // Brightness acts as an exponent on values from 0 to 1: 0.5 gives 0.75, which lightens, and
    // -0.5 gives 3.5, which darkens.
    const float g = b > 0.0f ? 1.0f - b * b : 1.0f + 10.0f * b * b;
    // Squaring with the sign kept makes the wheel gentle near zero: -1 gives factor 0 (grey), 0
    // gives 1 and 1 gives 2.
    const float s = 1.0f + e.m_fSaturation * std::fabs(e.m_fSaturation);
    const float C = e.m_fContrast;
    // Contrast -1 gives slope 0, a flat middle grey, and 1 gives slope 3.
    const float c = C < 0.0f ? 1.0f - C * C : 1.0f + 2.0f * C * C;
    const float v = e.m_fVignette;
    const float a = e.m_fSepia;
    const float afSepia[3] = {PhotoSrgbToLinear(e.m_afSepiaColor[0]), PhotoSrgbToLinear(e.m_afSepiaColor[1]),
                              PhotoSrgbToLinear(e.m_afSepiaColor[2])};
    // Scales the distance from the centre so that the corner of a square picture comes out at
    // about 1.
    const float q = 2.0f / static_cast<float>(std::max(W, H)) / 1.414f;
    const unsigned int uiPhotoPitch = FreeImage_GetPitch(pPhoto);

    FIBITMAP* pBright = nullptr;
    if (bBloom)
    {
        pBright = FreeImage_AllocateT(FIT_RGBF, W, H);
        if (pBright == nullptr)
            return nullptr;
        const unsigned int uiBrightPitch = FreeImage_GetPitch(pBright);
#pragma omp parallel for schedule(static)
        for (int y = 0; y < H; ++y)
        {
            const float* pIn = reinterpret_cast<const float*>(FreeImage_GetBits(pPhoto) + size_t(y) * uiPhotoPitch);
            float* pOut = reinterpret_cast<float*>(FreeImage_GetBits(pBright) + size_t(y) * uiBrightPitch);
            for (int x = 0; x < W; ++x)
            {
                const float* pPixel = pIn + 3 * x;
                // The brightest channel decides for the whole pixel. The test uses the photo's own
                // values, before exposure.
                const bool bLit = std::max({pPixel[0], pPixel[1], pPixel[2]}) >= fThreshold;
                for (int k = 0; k < 3; ++k)
                    pOut[3 * x + k] = bLit ? std::sqrt(std::max(pPixel[k], 0.0f)) : 0.0f;
            }
        }
        // The blur size follows the shorter side: 1000 x 600 with blur 0.1 gives 30.
        const float fSize = static_cast<float>(std::min(W, H)) * 0.5f * e.m_fBloomBlur;
        ApproximateGaussianBlur<SBlurPixel<3>, double>(PhotoRgbfPixels(pBright), W, H, static_cast<int>(uiBrightPitch),
                                                       fSize);
    }

    FIBITMAP* pResult = FreeImage_Allocate(W, H, 24);
    if (pResult == nullptr)
    {
        if (pBright != nullptr)
            FreeImage_Unload(pBright);
        return nullptr;
    }
    const unsigned int uiResultPitch = FreeImage_GetPitch(pResult);
    const unsigned int uiBrightPitch = pBright != nullptr ? FreeImage_GetPitch(pBright) : 0;
    const int nTonemapper = e.m_nTonemapper;
    const float fExposure = e.m_fExposure;

#pragma omp parallel for schedule(static)
    for (int y = 0; y < H; ++y)
    {
        const float* pIn = reinterpret_cast<const float*>(FreeImage_GetBits(pPhoto) + size_t(y) * uiPhotoPitch);
        const float* pGlow =
            pBright != nullptr ? reinterpret_cast<const float*>(FreeImage_GetBits(pBright) + size_t(y) * uiBrightPitch)
                               : nullptr;
        // FreeImage keeps the bottom row first; display output wants the top row first, so the
        // last source row goes to row 0.
        const int nRow = bForDisplay ? H - 1 - y : y;
        BYTE* pOut = FreeImage_GetBits(pResult) + size_t(nRow) * uiResultPitch;
        for (int x = 0; x < W; ++x)
        {
            float col[3];
            for (int k = 0; k < 3; ++k)
            {
                // Exposure scales the photo but not the glow added below, so bloom strength does
                // not change with it.
                col[k] = pIn[3 * x + k] * fExposure;
                if (pGlow != nullptr)
                    col[k] += pGlow[3 * x + k] * fBloom;
            }
            ToneMapPhotoColor(nTonemapper, col);
            for (float& ch : col)
                ch = PhotoDisplayCurve(ch);
            for (float& ch : col)
                ch = PhotoClamp01((std::pow(ch, g) - 0.5f) * c + 0.5f);
            {
                // A factor below 1 mixes towards the grey value Y; above 1 it pushes the channels
                // away from it, hence the clamp.
                const float Y = 0.299f * col[0] + 0.587f * col[1] + 0.114f * col[2];
                for (float& ch : col)
                    ch = PhotoClamp01(Y * (1.0f - s) + ch * s);
            }
            {
                const int dx = x - W / 2;
                const int dy = y - H / 2;
                const float t = PhotoClamp01(std::sqrt(float(dx * dx + dy * dy)) * q);
                // The darkening grows with the square of the distance. At the corner of a square
                // picture, vignette 0.1 gives k = 0.1 and a factor of 0.99 * 0.9 * 0.9, about
                // 0.80; vignette 1 gives black.
                const float k = v * t * t;
                const float fDim = (1.0f - k * v) * (1.0f - k) * (1.0f - k);
                for (float& ch : col)
                    ch *= fDim;
            }
            {
                const float Y = 0.299f * col[0] + 0.587f * col[1] + 0.114f * col[2];
                for (int k = 0; k < 3; ++k)
                {
                    float fTone;
                    // The tone runs from black to the sepia colour at Y = 0.5 and on to white at
                    // 1. At Y = 0.75, u is 0.5, halfway between sepia and white.
                    if (Y < 0.5f)
                        fTone = 2.0f * Y * afSepia[k];
                    else
                    {
                        const double u = 2.0 * (double(Y) - 0.5);
                        fTone = static_cast<float>(double(afSepia[k]) * (1.0 - u) + u);
                    }
                    col[k] = col[k] * (1.0f - a) + fTone * a;
                }
            }
            // In byte steps the offset runs from about -1.99 to -0.02, so a value of 0.5 (127.5)
            // comes out as 125, 126 or 127 depending on the pixel's position.
            const float fDither = float(PhotoBayerIndex(y, x)) * 0.03125f / 255.0f - 0.0078125f;
            BYTE abBytes[3];
            for (int k = 0; k < 3; ++k)
            {
                const float fByte = std::trunc((col[k] + fDither) * 255.0f);
                // fByte == fByte is false for NaN, which becomes 0. The limits come before the
                // cast because converting an out-of-range float to BYTE is undefined.
                abBytes[k] = fByte >= 255.0f ? 255 : (fByte <= 0.0f || !(fByte == fByte) ? 0 : BYTE(fByte));
            }
            BYTE* pPixel = pOut + 3 * x;
            if (bForDisplay)
            {
                pPixel[0] = abBytes[0];
                pPixel[1] = abBytes[1];
                pPixel[2] = abBytes[2];
            }
            else
            {
                // FreeImage's 24-bit layout for saving has blue first.
                pPixel[0] = abBytes[2];
                pPixel[1] = abBytes[1];
                pPixel[2] = abBytes[0];
            }
        }
    }
    if (pBright != nullptr)
        FreeImage_Unload(pBright);
    return pResult;
}

// Half the side of the sample grid, which grows with the picture and the blur. For 500 x 400 and
// blur 0.25, 22.36 * 0.25 * 8 is cut to 44; the final render doubles it to 88. The result is at
// least 1.
int PhotoGridHalfSize(int nWidth, int nRenderHeight, float fMaxBlurFactor, bool bPreview)
{
    int N = static_cast<int>(std::sqrt(static_cast<float>(std::max(nWidth, nRenderHeight))) * fMaxBlurFactor * 8.0f);
    if (!bPreview)
        N <<= 1;
    return N < 2 ? 1 : N;
}

// Tests the (2N + 1) x (2N + 1) points of a grid from -1 to 1 and keeps those inside the shape.
// With N = 1 the circle keeps 5 of 9. A shape number outside 1 to 6 counts as a circle.
std::vector<SApertureOffset> PhotoApertureSamples(int nShape, int N, int nWidth, int nRenderHeight)
{
    static constexpr int c_anCorners[7] = {0, 8, 7, 6, 5, 4, 3};
    const int nCorners = nShape >= 1 && nShape <= 6 ? c_anCorners[nShape] : 0;
    std::vector<float> vecCornerX, vecCornerY;
    // The first corner is stored again at the end, so that edge e can run to e + 1 without
    // wrapping. For a circle the single entry is not read.
    for (int k = 0; k <= nCorners; ++k)
    {
        const float fAngle = 2.0f * 3.14159265f * float(k) / float(nCorners);
        vecCornerX.push_back(std::cos(fAngle));
        vecCornerY.push_back(std::sin(fAngle));
    }
    std::vector<SApertureOffset> vecSamples;
    N = std::max(N, 1);
    for (int i = -N; i <= N; ++i)
    {
        for (int j = -N; j <= N; ++j)
        {
            const float u = float(j) / float(N);
            const float v = float(i) / float(N);
            bool bInside;
            if (nCorners == 0)
                bInside = std::sqrt(u * u + v * v) <= 1.0f;
            else
            {
                // Seen from a point inside the polygon, the edges span 360 degrees together; from
                // outside they span less. The tolerance below absorbs float rounding.
                float fSum = 0.0f;
                for (int e = 0; e < nCorners; ++e)
                {
                    const float ax = vecCornerX[e] - u, ay = vecCornerY[e] - v;
                    const float bx = vecCornerX[e + 1] - u, by = vecCornerY[e + 1] - v;
                    const float fProduct = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
                    // A point exactly on a corner has no angle to the edges that meet there.
                    // Skipping them leaves the sum short of 360, so the point is left out.
                    if (fProduct == 0.0f)
                        continue;
                    const float fCos = (ax * bx + ay * by) / fProduct;
                    // Rounding can push the cosine past 1 or -1, where acos would return NaN.
                    if (fCos >= 1.0f)
                        continue;
                    fSum += fCos <= -1.0f ? 180.0f : std::acos(fCos) * 180.0f / 3.14159265f;
                }
                bInside = std::fabs(fSum - 360.0f) <= 0.01f;
            }
            if (!bInside)
                continue;
            // Offsets are fractions of the picture, so the longer axis is reduced to keep the blur
            // shape undistorted: at 1000 x 500, u is halved and both axes span the same number of
            // pixels.
            if (nWidth >= nRenderHeight)
                vecSamples.push_back({u * float(nRenderHeight) / float(nWidth), v});
            else
                vecSamples.push_back({u, v * float(nWidth) / float(nRenderHeight)});
        }
    }
    return vecSamples;
}

// Shrinks a view to at most M per side, keeping its ratio, and does not enlarge it: 8192 x 4096
// with M = 4096 gives 4096 x 2048.
SPhotoSize LimitPhotoViewSize(SPhotoSize view, int M)
{
    float vw = float(std::max(view.m_nWidth, 1));
    float vh = float(std::max(view.m_nHeight, 1));
    const float m = float(M);
    if (vw > m)
    {
        // The other side is worked out first, since it needs the old vw.
        vh = std::trunc(vh * m / vw);
        vw = m;
        if (vh > m)
        {
            vw = std::trunc(vw * m / vh);
            vh = m;
        }
    }
    else if (vh > m)
    {
        vw = std::trunc(m * vw / vh);
        vh = m;
    }
    return {int(vw), int(vh)};
}

// Replaces implausible driver answers. The 0 that stands for no context becomes 4096, and values
// above a million become 16384.
int PhotoRenderbufferLimit(int nReported)
{
    if (nReported <= 9)
        return 4096;
    if (nReported >= 1000001)
        return 16384;
    return nReported;
}

// The leading side sets the other from the view's ratio. If that exceeds M, it is held at M and
// the leader follows: a 1000 x 2000 view with width 3000 asks for height 6000, so M = 4096 yields
// 2048 x 4096.
SPhotoSize KeepPhotoAspect(double dWidth, double dHeight, SPhotoSize view, int M, bool bWidthLeads)
{
    const float vw = float(std::max(view.m_nWidth, 1));
    const float vh = float(std::max(view.m_nHeight, 1));
    int w, h;
    if (bWidthLeads)
    {
        w = int(std::trunc(dWidth));
        h = int(float(w) * vh / vw);
        if (h > M)
        {
            w = int(vw * float(M) / vh);
            h = M;
        }
    }
    else
    {
        h = int(std::trunc(dHeight));
        w = int(float(h) * vw / vh);
        if (w > M)
        {
            w = M;
            h = int(vh * float(M) / vw);
        }
    }
    return {w, h};
}

// Fits the photo's shape into the preview; the tighter axis fills it. 1000 x 500 in a 500 x 500
// preview gives 500 x 250. The shorter side may be cut to 0, so the caller has to raise it.
SPhotoSize PhotoPreviewRenderSize(int W, int H, int pw, int ph)
{
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    const float rx = float(W) / float(pw);
    const float ry = float(H) / float(ph);
    if (rx > ry)
        return {pw, int(float(ph) * ry / rx)};
    return {int(float(pw) * rx / ry), ph};
}

// Returns a taller height when the photo is wider than the fixed frame: 1600 x 400 with an 800 x
// 600 frame gives 1200. The result is not below H.
int PhotoRenderHeight(int W, int H, SPhotoSize view, SPhotoSize fixed)
{
    if (view == fixed || fixed.m_nWidth < 1 || fixed.m_nHeight < 1 || H < 1)
        return H;
    const float fAspect = float(fixed.m_nWidth) / float(fixed.m_nHeight);
    if (float(W) / float(H) <= fAspect)
        return H;
    return std::max(H, int(float(W) / fAspect + 0.5f));
}

// Undoes the perspective depth mapping: z = 0 gives n and z = 1 gives f.
float PhotoDepthToDistance(float z, float n, float f)
{
    return 2.0f * n * f / (f + n - (f - n) * (2.0f * z - 1.0f));
}

// Rounds to the nearest index and clamps it: fraction 1 of 100 pixels gives 100, which becomes 99.
int PhotoPixelAt(int nSize, float fFraction)
{
    const int n = int(float(nSize) * fFraction + 0.5f);
    return std::clamp(n, 0, std::max(nSize - 1, 0));
}

// The folder is removed before the dot is searched, so a dot in a folder name is not mistaken for
// an extension. "trees/oak.v2.xyz" gives "oak.v2.png", and an empty path gives ".png".
std::string PhotoDefaultName(const std::string& strModelPath)
{
    std::string strName = strModelPath;
    const size_t nSlash = strName.find_last_of("/\\");
    if (nSlash != std::string::npos)
        strName.erase(0, nSlash + 1);
    const size_t nDot = strName.rfind('.');
    if (nDot != std::string::npos)
        strName.erase(nDot);
    return strName + ".png";
}

// Expects the sum of nSamples renders in pPhoto and overwrites it with the average. If the working
// copy cannot be made, it returns false and the photo is unchanged. Without a depth image it just
// averages.
bool FinishPhoto(FIBITMAP* pPhoto, FIBITMAP* pDepth, float d, float fRangeFactor, int nSamples)
{
    const int W = int(FreeImage_GetWidth(pPhoto));
    const int H = int(FreeImage_GetHeight(pPhoto));
    FIBITMAP* pCopy = FreeImage_Clone(pPhoto);
    if (pCopy == nullptr)
        return false;
    const unsigned int uiPitch = FreeImage_GetPitch(pPhoto);
    GaussianBlur<SBlurPixel<3>, float>(PhotoRgbfPixels(pCopy), W, H, int(FreeImage_GetPitch(pCopy)), false, false,
                                       2.0f);
    const int nDepthWidth = pDepth != nullptr ? int(FreeImage_GetWidth(pDepth)) : 0;
    const int nDepthHeight = pDepth != nullptr ? int(FreeImage_GetHeight(pDepth)) : 0;
    const unsigned int uiDepthPitch = pDepth != nullptr ? FreeImage_GetPitch(pDepth) : 0;
    const unsigned int uiCopyPitch = FreeImage_GetPitch(pCopy);
    const float fScale = 1.0f / float(std::max(nSamples, 1));
#pragma omp parallel for schedule(static)
    for (int y = 0; y < H; ++y)
    {
        float* pRow = reinterpret_cast<float*>(FreeImage_GetBits(pPhoto) + size_t(y) * uiPitch);
        const float* pBlur = reinterpret_cast<const float*>(FreeImage_GetBits(pCopy) + size_t(y) * uiCopyPitch);
        // The depth image may differ in size from the photo, so the nearest earlier row is picked;
        // 64-bit arithmetic keeps the product from overflowing.
        const int nDepthRow = nDepthHeight > 0 ? std::min(int(int64_t(y) * nDepthHeight / H), nDepthHeight - 1) : 0;
        const float* pDepthRow =
            nDepthWidth > 0
                ? reinterpret_cast<const float*>(FreeImage_GetBits(pDepth) + size_t(nDepthRow) * uiDepthPitch)
                : nullptr;
        for (int x = 0; x < W; ++x)
        {
            float f = 0.0f;
            if (pDepthRow != nullptr)
            {
                const float z = pDepthRow[std::min(int(int64_t(x) * nDepthWidth / W), nDepthWidth - 1)];
                // The blend grows with distance from the focus d relative to the pixel's own
                // distance: d = 10 and z = 20 give 0.5, then raised to fRangeFactor. A z of 0
                // would divide by zero and counts as fully blurred.
                f = z != 0.0f ? std::pow(std::clamp(std::fabs(z - d) / z, 0.0f, 1.0f), fRangeFactor) : 1.0f;
            }
            for (int k = 0; k < 3; ++k)
                pRow[3 * x + k] = (pRow[3 * x + k] * (1.0f - f) + pBlur[3 * x + k] * f) * fScale;
        }
    }
    FreeImage_Unload(pCopy);
    return true;
}
