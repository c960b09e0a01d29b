/*
 * Turns an environment picture into one tall float array of roughness levels, working on the CPU
 * apart from a warning printed through g_pSysApp. LoadHdriImage produces bounded linear pixels;
 * ComputeHdriStack then squares them into a map, builds a blurred stack from it and prefilters
 * levels 1 to 7 by sampling that stack. Failure travels as an empty vector or picture, which
 * ComputeHdriStack tests after the resampling and blurring stages. The functions keep no state
 * between calls, and the parallel loops write separate rows or elements, so they need no locks.
 */
#include "render/LightHdri.h"

#include "imaging/ImageBlur.h"
#include "oxacommon/OxaImageBitmap.h"
#include "oxacommon/OxaSysApp.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
constexpr float c_fHdriPi = 3.14159265358979f;
// Lies just under 65504, the largest 16-bit float, because the light stores its texture as
// GL_RGB16F.
constexpr float c_fHdriMaxValue = 65000.0f;

// A float RGB FreeImage picture holding the rows; null when FreeImage cannot allocate it.
ImageBitmapPtr MakeRgbFloatBitmap(const std::vector<float>& vecRgb, int nWidth, int nHeight)
{
    // vecRgb must hold at least nWidth × nHeight × 3 floats, as the row copies below do not check
    // its size.
    ImageBitmapPtr pBitmap(FreeImage_AllocateT(FIT_RGBF, nWidth, nHeight));
    if (!pBitmap)
        return pBitmap;
    const size_t nRowFloats = static_cast<size_t>(nWidth) * 3;
    // Rows are addressed through FreeImage_GetScanLine, so the bitmap's own row pitch need not
    // equal the packed row length of the vector.
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(FreeImage_GetScanLine(pBitmap.get(), y), vecRgb.data() + static_cast<size_t>(y) * nRowFloats,
                    nRowFloats * sizeof(float));
    return pBitmap;
}

// Copies the pixels into a tightly packed vector. The bitmap must be non-null and of type
// FIT_RGBF: a row is read as three floats per pixel whatever its real type, so LoadHdriImage
// converts other types first.
std::vector<float> ReadRgbFloatBitmap(FIBITMAP* pBitmap)
{
    const int nWidth = static_cast<int>(FreeImage_GetWidth(pBitmap));
    const int nHeight = static_cast<int>(FreeImage_GetHeight(pBitmap));
    const size_t nRowFloats = static_cast<size_t>(nWidth) * 3;
    std::vector<float> vecRgb(nRowFloats * static_cast<size_t>(nHeight));
    for (int y = 0; y < nHeight; ++y)
        std::memcpy(vecRgb.data() + static_cast<size_t>(y) * nRowFloats, FreeImage_GetScanLine(pBitmap, y),
                    nRowFloats * sizeof(float));
    return vecRgb;
}

// Rows nFirst .. nFirst + nCount − 1 of a picture copied into the columns from nColumn of another.
void CopyHdriColumns(const SHdriImage& source, int nFirstColumn, int nColumns, std::vector<float>& vecTarget,
                     int nTargetWidth, int nTargetColumn)
{
    // The same columns are taken from each row; the caller must keep nFirstColumn + nColumns
    // within the source width and nTargetColumn + nColumns within the target width. Both pictures
    // share the source's height.
    for (int y = 0; y < source.m_nHeight; ++y)
    {
        const float* pSource = source.m_vecRgb.data() + (static_cast<size_t>(y) * source.m_nWidth + nFirstColumn) * 3;
        float* pTarget = vecTarget.data() + (static_cast<size_t>(y) * nTargetWidth + nTargetColumn) * 3;
        std::copy(pSource, pSource + static_cast<size_t>(nColumns) * 3, pTarget);
    }
}

// Mirrors the 32 bits of the index about the binary point, giving a fraction from 0 up. Indices 1,
// 2 and 3 give 0.5, 0.25 and 0.75, so successive points keep falling into the gaps left by earlier
// ones.
float RadicalInverseBase2(uint32_t uiBits)
{
    // Swaps the two halves, then neighbouring bits, pairs, nibbles and bytes; together the five
    // swaps reverse the whole word, so 1 becomes 0x80000000.
    uiBits = (uiBits << 16u) | (uiBits >> 16u);
    uiBits = ((uiBits & 0x55555555u) << 1u) | ((uiBits & 0xAAAAAAAAu) >> 1u);
    uiBits = ((uiBits & 0x33333333u) << 2u) | ((uiBits & 0xCCCCCCCCu) >> 2u);
    uiBits = ((uiBits & 0x0F0F0F0Fu) << 4u) | ((uiBits & 0xF0F0F0F0u) >> 4u);
    uiBits = ((uiBits & 0x00FF00FFu) << 8u) | ((uiBits & 0xFF00FF00u) >> 8u);
    // The factor is 2^-32, so 0x80000000 becomes 0.5. The product is formed in double because a
    // float cannot hold all 32 bits.
    return static_cast<float>(static_cast<double>(uiBits) * 2.3283064365386963e-10);
}
} // namespace

bool IsLinearImageName(const std::string& strPath)
{
    const size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos)
        return false;
    // The text after the dot may be empty or contain a slash, as in "a.b/sky"; neither matches, so
    // the picture counts as sRGB.
    std::string strExtension = strPath.substr(nDot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII names can be where char is signed.
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return strExtension == "hdr" || strExtension == "exr";
}

void ClampAndLineariseRows(float* pPixels, int nWidth, int nHeight, int nStride, bool bSrgb)
{
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nHeight; ++y)
    {
        float* pRow = pPixels + static_cast<size_t>(y) * nWidth * nStride;
        for (int x = 0; x < nWidth; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // Only the first three floats of a pixel are touched, so with a stride of 4 the
                // fourth keeps its value.
                float& fValue = pRow[static_cast<size_t>(x) * nStride + c];
                // NaN fails both comparisons of a plain clamp; it is taken as black.
                float fClamped = fValue > 0.0f ? std::min(fValue, c_fHdriMaxValue) : 0.0f;
                // The clamp comes first so that std::pow never sees a negative base or NaN. An
                // sRGB value of 0.5 becomes (0.555 / 1.055)^2.4, about 0.214; values up to 0.04045
                // use the straight segment of the curve.
                if (bSrgb)
                    fClamped = fClamped <= 0.04045f ? fClamped / 12.92f : std::pow((fClamped + 0.055f) / 1.055f, 2.4f);
                fValue = fClamped;
            }
    }
}

SHdriImage LoadHdriImage(const std::string& strPath, int nMaxSide)
{
    SHdriImage image;
    ImageBitmapPtr pLoaded = LoadImageBitmap(strPath, true);
    if (!pLoaded)
        return image;
    const size_t nWidth = FreeImage_GetWidth(pLoaded.get());
    const size_t nHeight = FreeImage_GetHeight(pLoaded.get());
    if (nWidth == 0 || nHeight == 0)
        return image;
    // Compared as size_t before any narrowing, so the later casts to int cannot overflow, even
    // when the caller passes INT_MAX as the limit.
    if (nWidth > static_cast<size_t>(nMaxSide) || nHeight > static_cast<size_t>(nMaxSide))
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<warning>The image %s (%zu x %zu) is larger than the largest texture (%d) of this "
                             "graphics system.\n",
                             strPath.c_str(), nWidth, nHeight, nMaxSide);
        return image;
    }
    ImageBitmapPtr pRgbf;
    // A picture that is already float RGB is moved rather than copied; otherwise the original is
    // released right after conversion, so both are not held while the vector is filled.
    if (FreeImage_GetImageType(pLoaded.get()) == FIT_RGBF)
        pRgbf = std::move(pLoaded);
    else
    {
        pRgbf.reset(FreeImage_ConvertToRGBF(pLoaded.get()));
        pLoaded.reset();
    }
    if (!pRgbf)
        return image;
    // The sizes are set only once conversion has succeeded, so the failure returns above leave a
    // picture of 0 × 0 with no pixels.
    image.m_nWidth = static_cast<int>(nWidth);
    image.m_nHeight = static_cast<int>(nHeight);
    image.m_vecRgb = ReadRgbFloatBitmap(pRgbf.get());
    ClampAndLineariseRows(image.m_vecRgb.data(), image.m_nWidth, image.m_nHeight, 3, !IsLinearImageName(strPath));
    return image;
}

std::vector<float> RescaleRgbFloat(const std::vector<float>& vecRgb, int nWidth, int nHeight, int nNewWidth,
                                   int nNewHeight)
{
    // An unchanged size returns an exact copy without passing through the filter; level 0 of the
    // blur stack relies on this to stay sharp.
    if (nWidth == nNewWidth && nHeight == nNewHeight)
        return vecRgb;
    ImageBitmapPtr pSource = MakeRgbFloatBitmap(vecRgb, nWidth, nHeight);
    if (!pSource)
        return {};
    ImageBitmapPtr pScaled(FreeImage_Rescale(pSource.get(), nNewWidth, nNewHeight, FILTER_BILINEAR));
    if (!pScaled)
        return {};
    return ReadRgbFloatBitmap(pScaled.get());
}

std::vector<float> ResampleHdriEnvironment(const SHdriImage& image, int nSize)
{
    const int nWidth = image.m_nWidth;
    const int nHeight = image.m_nHeight;
    // Rejects sizes that do not match the pixel count, since the column copies below index the
    // vector without checks.
    if (nWidth <= 0 || nHeight <= 0 || image.m_vecRgb.size() < static_cast<size_t>(nWidth) * nHeight * 3)
        return {};
    // Right half, the whole picture, left half: the map's edges then blend across the seam as its middle does.
    const int nHalf = nWidth / 2;
    // The right half takes the extra column of an odd width: a width of 5 gives 3 + 5 + 2 = 10, so
    // the extended row is always exactly twice the picture.
    const int nRightHalf = nWidth - nHalf;
    const int nExtended = nRightHalf + nWidth + nHalf;
    std::vector<float> vecExtended(static_cast<size_t>(nExtended) * nHeight * 3);
    CopyHdriColumns(image, nHalf, nRightHalf, vecExtended, nExtended, 0);
    CopyHdriColumns(image, 0, nWidth, vecExtended, nExtended, nRightHalf);
    CopyHdriColumns(image, 0, nHalf, vecExtended, nExtended, nRightHalf + nWidth);
    // Twice the width is scaled to 2 × nSize, so the picture itself shrinks to nSize columns. A
    // 2048 × 1024 picture becomes 4096 wide, then 256 × 128 for a side of 128.
    const std::vector<float> vecWide = RescaleRgbFloat(vecExtended, nExtended, nHeight, 2 * nSize, nSize);
    if (vecWide.empty())
        return {};
    std::vector<float> vecEnvironment(static_cast<size_t>(nSize) * nSize * 3);
    // Skips the wrapped right half. For that example it is 64 columns, each covering 16 extended
    // ones, which is 1024 and so the picture's own first column.
    const int nCut = nSize / 2;
    for (int y = 0; y < nSize; ++y)
    {
        const float* pRow = vecWide.data() + (static_cast<size_t>(y) * 2 * nSize + nCut) * 3;
        std::copy(pRow, pRow + static_cast<size_t>(nSize) * 3,
                  vecEnvironment.data() + static_cast<size_t>(y) * nSize * 3);
    }
    return vecEnvironment;
}

std::vector<float> BuildHdriBlurStack(const std::vector<float>& vecEnvironment, int nSize)
{
    const size_t nLevelFloats = static_cast<size_t>(nSize) * nSize * 3;
    if (vecEnvironment.size() != nLevelFloats)
        return {};
    std::vector<float> vecStack(nLevelFloats * c_nHdriLevels);
    for (int k = 0; k < c_nHdriLevels; ++k)
    {
        int nReduced = nSize >> k;
        // For a side of 128 the levels shrink to 128, 64, 32, 16, 8, 4, 3 and 3 texels; without
        // the floor the last two would be 2 and 1.
        if (nReduced < 4)
            nReduced = 3;
        std::vector<float> vecLevel = RescaleRgbFloat(RescaleRgbFloat(vecEnvironment, nSize, nSize, nReduced, nReduced),
                                                      nReduced, nReduced, nSize, nSize);
        if (vecLevel.size() != nLevelFloats)
            return {};
        // Smooths the patches left by enlarging a tiny picture; level 0 was never reduced and is
        // left alone. The cast requires SBlurPixel<3> to be exactly three packed floats.
        if (k > 0)
            GaussianBlur<SBlurPixel<3>, double>(reinterpret_cast<SBlurPixel<3>*>(vecLevel.data()), nSize, nSize,
                                                nSize * static_cast<int>(sizeof(SBlurPixel<3>)), true, false, 1.25f);
        std::copy(vecLevel.begin(), vecLevel.end(), vecStack.begin() + static_cast<std::ptrdiff_t>(k * nLevelFloats));
    }
    return vecStack;
}

std::vector<std::array<float, 2>> MakeHdriSamplePoints(int nCount)
{
    // A negative count gives an empty set instead of a huge allocation, and the loop below then
    // does not run.
    std::vector<std::array<float, 2>> vecPoints(static_cast<size_t>(std::max(nCount, 0)));
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nCount; ++i)
        vecPoints[i] = {static_cast<float>(i) / static_cast<float>(nCount),
                        RadicalInverseBase2(static_cast<uint32_t>(i))};
    return vecPoints;
}

OxaVec3 SampleHdriStack(const std::vector<float>& vecStack, int nSize, float fLevel, const OxaVec3& l)
{
    const float fLevelClamped = std::max(fLevel, 0.0f);
    // Level 2.3 blends levels 2 and 3 with f = 0.3. Level 9 gives nLower 6 and f capped at 1,
    // which is level 7 alone, so nLower + 1 never leaves the stack.
    const int nLower = std::min(static_cast<int>(std::floor(fLevelClamped)), c_nHdriLevels - 2);
    const float f = std::min(fLevelClamped - static_cast<float>(nLower), 1.0f);
    // Both angles come from ratios, so l need not have unit length. Longitude 0 is +y and grows
    // towards +x, which must agree with the way PrefilterHdriLevel builds its normals.
    const float fLatitude = std::atan2(l.z, std::sqrt(l.x * l.x + l.y * l.y));
    const float fLongitude = std::atan2(l.x, l.y);
    const int nRow =
        std::clamp(static_cast<int>((fLatitude / c_fHdriPi + 0.5f) * static_cast<float>(nSize)), 0, nSize - 1);
    // With a side of 128, +y lands in column 64, while -y at longitude π gives 128 and wraps to 0.
    int nColumn = static_cast<int>((fLongitude / (2.0f * c_fHdriPi) + 0.5f) * static_cast<float>(nSize)) % nSize;
    if (nColumn < 0)
        nColumn += nSize;
    const float* a = vecStack.data() + ((static_cast<size_t>(nLower) * nSize + nRow) * nSize + nColumn) * 3;
    const float* b = vecStack.data() + ((static_cast<size_t>(nLower + 1) * nSize + nRow) * nSize + nColumn) * 3;
    return OxaVec3(a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2]));
}

void PrefilterHdriLevel(const std::vector<float>& vecStack, int nSize, float fRoughness,
                        const std::vector<std::array<float, 2>>& vecSamples, std::vector<float>& vecOut)
{
    // Clears the output before the parallel loop starts; vecOut must therefore not be the vector
    // passed as vecStack.
    vecOut.assign(static_cast<size_t>(nSize) * nSize * 3, 0.0f);
    const float fAlpha = fRoughness * fRoughness;
    const float fAlpha2 = fAlpha * fAlpha;
    const float fSampleCount = static_cast<float>(vecSamples.size());
    const float fTexelAngle = c_fHdriPi / (6.0f * static_cast<float>(nSize) * static_cast<float>(nSize));
    const int nSamples = static_cast<int>(vecSamples.size());
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nSize; ++i)
    {
        // Dividing by nSize - 1 puts the first and last rows exactly on the poles, so nSize must
        // be at least 2. Longitude divides by nSize instead, because its end would repeat column
        // 0.
        const float fLatitude = (static_cast<float>(i) / static_cast<float>(nSize - 1) - 0.5f) * c_fHdriPi;
        for (int j = 0; j < nSize; ++j)
        {
            const float fLongitude = (static_cast<float>(j) / static_cast<float>(nSize) - 0.5f) * 2.0f * c_fHdriPi;
            const OxaVec3 n(std::sin(fLongitude) * std::cos(fLatitude), std::cos(fLongitude) * std::cos(fLatitude),
                            std::sin(fLatitude));
            // Near a pole the normal is almost parallel to z and their cross product vanishes, so
            // x takes over. With a side of 128 this applies to the two rows nearest each pole.
            const OxaVec3 up =
                std::fabs(std::sin(fLatitude)) < 0.999f ? OxaVec3(0.0f, 0.0f, 1.0f) : OxaVec3(1.0f, 0.0f, 0.0f);
            OxaVec3 t(up.y * n.z - up.z * n.y, up.z * n.x - up.x * n.z, up.x * n.y - up.y * n.x);
            const float fTangentLength = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
            if (fTangentLength > 0.0f)
                t = OxaVec3(t.x / fTangentLength, t.y / fTangentLength, t.z / fTangentLength);
            const OxaVec3 b(n.y * t.z - n.z * t.y, n.z * t.x - n.x * t.z, n.x * t.y - n.y * t.x);
            double adSum[3] = {0.0, 0.0, 0.0};
            double dWeight = 0.0;
            for (int s = 0; s < nSamples; ++s)
            {
                const float u = vecSamples[s][0];
                const float v = vecSamples[s][1];
                // Maps v to the tilt of the half vector: v = 0 gives no tilt, and a larger
                // roughness spreads the rest wider. At roughness 1 the squared cosine is simply 1
                // - v.
                const float fCosTheta = std::sqrt((1.0f - v) / (1.0f + (fAlpha2 - 1.0f) * v));
                const float fSinTheta = std::sqrt(std::max(0.0f, 1.0f - fCosTheta * fCosTheta));
                const float fPsi = 2.0f * c_fHdriPi * u;
                const float fHx = fSinTheta * std::cos(fPsi);
                const float fHy = fSinTheta * std::sin(fPsi);
                const OxaVec3 h(t.x * fHx + b.x * fHy + n.x * fCosTheta, t.y * fHx + b.y * fHy + n.y * fCosTheta,
                                t.z * fHx + b.z * fHy + n.z * fCosTheta);
                const float fNdotH = n.x * h.x + n.y * h.y + n.z * h.z;
                // Reflects the normal about the half vector, taking the viewer to look straight
                // along the normal. At roughness 1 this makes fNdotL equal 1 - 2v, so samples with
                // v above 0.5 fall below the horizon and are skipped.
                const OxaVec3 l(2.0f * fNdotH * h.x - n.x, 2.0f * fNdotH * h.y - n.y, 2.0f * fNdotH * h.z - n.z);
                const float fNdotL = n.x * l.x + n.y * l.y + n.z * l.z;
                if (fNdotL <= 0.0f)
                    continue;
                const float c = std::clamp(fNdotH, 0.0f, 1.0f);
                const float d = (c * c * (fAlpha - 1.0f) + 1.0f) * (c * c * (fAlpha - 1.0f) + 1.0f);
                // The two floors keep the quotient finite at roughness 0, where both fAlpha and,
                // for an untilted sample, d are zero.
                const float fPdf = std::max(fAlpha, 1e-5f) / std::max(d, 1e-10f);
                const float fSampleAngle = 1.0f / (fSampleCount * fPdf);
                // A sample standing for a wider angle reads a blurrier level, which hides the
                // noise of few samples. With 256 samples, side 128 and roughness 1, fPdf is 1 and
                // the level is 0.707 × log2(122), about 4.9.
                const float fLevel = std::max(0.0f, 0.707f * std::log2(fSampleAngle / fTexelAngle));
                const OxaVec3 colour = SampleHdriStack(vecStack, nSize, fLevel, l);
                adSum[0] += colour.x * fNdotL;
                adSum[1] += colour.y * fNdotL;
                adSum[2] += colour.z * fNdotL;
                dWeight += fNdotL;
            }
            float* pTexel = vecOut.data() + (static_cast<size_t>(i) * nSize + j) * 3;
            // Dividing by the summed weights keeps a uniform environment at its own colour. The
            // zero test covers an empty sample set, which yields black.
            for (int c = 0; c < 3; ++c)
                pTexel[c] = dWeight > 0.0 ? static_cast<float>(adSum[c] / dWeight) : 0.0f;
        }
    }
}

std::vector<float> ComputeHdriStack(const SHdriImage& image, int nSize)
{
    const std::vector<float> vecEnvironment = ResampleHdriEnvironment(image, nSize);
    if (vecEnvironment.empty())
        return {};
    const std::vector<float> vecBlurred = BuildHdriBlurStack(vecEnvironment, nSize);
    if (vecBlurred.empty())
        return {};
    const std::vector<std::array<float, 2>> vecSamples = MakeHdriSamplePoints(c_nHdriSamples);
    std::vector<float> vecStack = vecBlurred;
    const size_t nLevelFloats = vecEnvironment.size();
    std::copy(vecEnvironment.begin(), vecEnvironment.end(), vecStack.begin());
    std::vector<float> vecLevel;
    for (int k = 1; k < c_nHdriLevels; ++k)
    {
        // Reads from vecBlurred, not from the stack being filled, so no level is filtered from one
        // already prefiltered. Level 7 has roughness 1.
        PrefilterHdriLevel(vecBlurred, nSize, static_cast<float>(k) / 7.0f, vecSamples, vecLevel);
        GaussianBlur<SBlurPixel<3>, double>(reinterpret_cast<SBlurPixel<3>*>(vecLevel.data()), nSize, nSize,
                                            nSize * static_cast<int>(sizeof(SBlurPixel<3>)), true, false, 2.0f);
        std::copy(vecLevel.begin(), vecLevel.end(), vecStack.begin() + static_cast<std::ptrdiff_t>(k * nLevelFloats));
    }
    return vecStack;
}
