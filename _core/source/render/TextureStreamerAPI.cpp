#include "render/TextureStreamerAPI.h"

#include "render/TextureMapPictures.h"
#include "render/TextureRequest.h"

#include <FreeImage.h>
#include <algorithm>
#include <cmath>
#include <exception>

namespace
{
// Textures never get smaller than this on either side, and levels stop before an edge would drop below it.
constexpr uint64_t c_nTextureMinimumEdge = 16;
constexpr uint64_t c_nTextureLevelMinimumEdge = 18;

// The normal-and-gloss texture: its colour map is a normal map.
constexpr int32_t c_nNormalTextureIndex = 1;

uint64_t TextureNextPowerOfTwo(uint64_t n)
{
    uint64_t nPower = 1;
    while (nPower < n)
        nPower <<= 1;
    return nPower;
}

uint64_t TexturePictureWidth(const ImageBitmapPtr& pPicture)
{
    return pPicture ? FreeImage_GetWidth(pPicture.get()) : 0;
}

uint64_t TexturePictureHeight(const ImageBitmapPtr& pPicture)
{
    return pPicture ? FreeImage_GetHeight(pPicture.get()) : 0;
}

// The two maps' pictures during one load; a part whose picture is dropped on the way becomes a failed part.
struct STexturePictures
{
        ImageBitmapPtr apPicture[2]; // colour, alpha
        bool* apbFailed[2];

        void Drop(int i)
        {
            if (apPicture[i])
                *apbFailed[i] = true;
            apPicture[i].reset();
        }
};

// Brings every picture of another size to w x h with the Catmull-Rom filter, the two maps in parallel.
void RescaleTexturePictures(STexturePictures& pictures, uint64_t nWidth, uint64_t nHeight)
{
    bool abRescaleFailed[2] = {false, false};
#pragma omp parallel for schedule(static)
    for (int i = 0; i < 2; ++i)
    {
        ImageBitmapPtr& pPicture = pictures.apPicture[i];
        if (!pPicture || (TexturePictureWidth(pPicture) == nWidth && TexturePictureHeight(pPicture) == nHeight))
            continue;
        FIBITMAP* pRescaled = nullptr;
        try
        {
            pRescaled = FreeImage_Rescale(pPicture.get(), static_cast<int>(nWidth), static_cast<int>(nHeight),
                                          FILTER_CATMULLROM);
        }
        catch (...)
        {
        }
        pPicture.reset(pRescaled);
        abRescaleFailed[i] = pRescaled == nullptr;
    }
    // Rescaling fails for the pixel types the filter does not take and when memory runs out.
    for (int i = 0; i < 2; ++i)
        if (abRescaleFailed[i])
            *pictures.apbFailed[i] = true;
}

bool IsTexturePixelTypeBlack(FREE_IMAGE_TYPE eType)
{
    return eType == FIT_DOUBLE || eType == FIT_COMPLEX;
}

uint8_t TextureAlphaByte(const uint8_t* pBgra, int32_t nTexSource)
{
    switch (nTexSource)
    {
    case 1:
        return pBgra[2];
    case 2:
        return pBgra[1];
    case 3:
        return pBgra[0];
    case 4:
        return pBgra[3];
    default: {
        const float fLuminance = 0.2126f * pBgra[2] + 0.7152f * pBgra[1] + 0.0722f * pBgra[0];
        return static_cast<uint8_t>(std::min(fLuminance, 255.0f));
    }
    }
}

// Packs the colour picture into blue, green and red and the alpha picture into alpha (both already w x h) and
// measures alpha into the request.
void PackTexturePictures(STextureRequest& request, const STexturePictures& pictures, int nWidth, int nHeight,
                         uint8_t* pPixels)
{
    FIBITMAP* pColor = pictures.apPicture[0].get();
    FIBITMAP* pAlpha = pictures.apPicture[1].get();
    const FREE_IMAGE_TYPE eColorType = pColor ? FreeImage_GetImageType(pColor) : FIT_UNKNOWN;
    const FREE_IMAGE_TYPE eAlphaType = pAlpha ? FreeImage_GetImageType(pAlpha) : FIT_UNKNOWN;
    const bool bAlphaBlack = pAlpha && IsTexturePixelTypeBlack(eAlphaType);
    const int32_t nTexSource = request.AlphaPart.TexSource;
    // Without a colour map: white, or the flat normal (blue, green, red).
    const uint8_t aMissingColor[3] = {255,
                                      static_cast<uint8_t>(request.TextureIndex == c_nNormalTextureIndex ? 128 : 255),
                                      static_cast<uint8_t>(request.TextureIndex == c_nNormalTextureIndex ? 128 : 255)};

    // Alpha is summed in whole bytes, so the mean does not depend on the order in which threads merge.
    uint64_t nAlphaSum = 0;
    int nAlphaMin = 255;
    int nAlphaMax = 0;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nHeight; ++y)
    {
        const BYTE* pColorLine = pColor ? FreeImage_GetScanLine(pColor, y) : nullptr;
        const BYTE* pAlphaLine = pAlpha ? FreeImage_GetScanLine(pAlpha, y) : nullptr;
        uint8_t* pOut = pPixels + static_cast<uint64_t>(y) * static_cast<uint64_t>(nWidth) * 4;
        uint64_t nLineSum = 0;
        int nLineMin = 255;
        int nLineMax = 0;
        for (int x = 0; x < nWidth; ++x, pOut += 4)
        {
            uint8_t aBgra[4];
            if (pColorLine)
                ReadImagePixelBgra(pColorLine, eColorType, x, aBgra);
            else
                std::copy(aMissingColor, aMissingColor + 3, aBgra);
            std::copy(aBgra, aBgra + 3, pOut);

            uint8_t nAlpha = 255;
            if (pAlphaLine && !bAlphaBlack)
            {
                ReadImagePixelBgra(pAlphaLine, eAlphaType, x, aBgra);
                nAlpha = TextureAlphaByte(aBgra, nTexSource);
            }
            pOut[3] = nAlpha;
            nLineSum += nAlpha;
            nLineMin = std::min<int>(nLineMin, nAlpha);
            nLineMax = std::max<int>(nLineMax, nAlpha);
        }
#pragma omp critical(TextureAlphaStatistics)
        {
            nAlphaSum += nLineSum;
            nAlphaMin = std::min(nAlphaMin, nLineMin);
            nAlphaMax = std::max(nAlphaMax, nLineMax);
        }
    }
    const double fPixels = static_cast<double>(nWidth) * static_cast<double>(nHeight);
    request.AlphaPart.AlphaMin = static_cast<float>(nAlphaMin) / 255.0f;
    request.AlphaPart.AlphaMax = static_cast<float>(nAlphaMax) / 255.0f;
    request.AlphaPart.AlphaMean = static_cast<float>(static_cast<double>(nAlphaSum) / 255.0 / fPixels);
}

uint8_t TextureLevelByte(float fValue)
{
    return static_cast<uint8_t>(std::min(static_cast<int>(255.0f * fValue), 255));
}

// Writes the level of half the size of pPrevious (w x h) to pNext from its 2 x 2 blocks: colours by the root of
// the mean of squares (the mean of the light, not of the bytes), normals as their renormalised mean; alpha by
// the mean.
void ReduceTextureLevel(const uint8_t* pPrevious, int nWidth, int nHeight, uint8_t* pNext, bool bNormals)
{
    const int nNextWidth = nWidth / 2;
    const int nNextHeight = nHeight / 2;
    const uint64_t nRowBytes = static_cast<uint64_t>(nWidth) * 4;
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nNextHeight; ++y)
    {
        const uint8_t* pRow0 = pPrevious + static_cast<uint64_t>(2 * y) * nRowBytes;
        const uint8_t* pRow1 = pRow0 + nRowBytes;
        uint8_t* pOut = pNext + static_cast<uint64_t>(y) * static_cast<uint64_t>(nNextWidth) * 4;
        for (int x = 0; x < nNextWidth; ++x, pOut += 4)
        {
            const uint8_t* apBlock[4] = {pRow0 + 8 * x, pRow0 + 8 * x + 4, pRow1 + 8 * x, pRow1 + 8 * x + 4};
            float afMean[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            float afSquares[3] = {0.0f, 0.0f, 0.0f};
            for (const uint8_t* p : apBlock)
                for (int i = 0; i < 4; ++i)
                {
                    const float f = static_cast<float>(p[i]) / 255.0f;
                    afMean[i] += 0.25f * f;
                    if (i < 3)
                        afSquares[i] += 0.25f * f * f;
                }
            if (bNormals)
            {
                float v[3] = {afMean[0] - 0.5f, afMean[1] - 0.5f, afMean[2] - 0.5f};
                const float fLength = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                for (int i = 0; i < 3; ++i)
                    pOut[i] = TextureLevelByte(0.5f + 0.5f * (fLength != 0.0f ? v[i] / fLength : v[i]));
            }
            else
            {
                for (int i = 0; i < 3; ++i)
                    pOut[i] = TextureLevelByte(std::sqrt(afSquares[i]));
            }
            pOut[3] = TextureLevelByte(afMean[3]);
        }
    }
}
} // namespace

CTextureStreamerAPI::~CTextureStreamerAPI() = default;

void CTextureStreamerAPI::ActualLoad(STextureRequest& request, const HeldPictureLookup* pHeld)
{
    request.Loaded = true;
    const bool bNormals = request.TextureIndex == c_nNormalTextureIndex;
    STexturePictures pictures;
    pictures.apbFailed[0] = &request.ColorPart.Failed;
    pictures.apbFailed[1] = &request.AlphaPart.Failed;
    pictures.apPicture[0] = MakeTextureMapPicture(request.ColorPart.TexFilename, request.ColorPart.Generate, bNormals,
                                                  request.ColorPart.LoadedSize, request.ColorPart.Failed, pHeld);
    pictures.apPicture[1] = MakeTextureMapPicture(request.AlphaPart.TexFilename, request.AlphaPart.Generate, false,
                                                  request.AlphaPart.LoadedSize, request.AlphaPart.Failed, pHeld);

    // The output size: the larger width and the larger height of the two pictures (at least 16), scaled into the
    // size limit and each raised to a power of two. Sizes are 64-bit: a large picture under a limit such as
    // 999999 must not wrap the buffer size.
    uint64_t nEdgeX = std::max(TexturePictureWidth(pictures.apPicture[0]), TexturePictureWidth(pictures.apPicture[1]));
    uint64_t nEdgeY =
        std::max(TexturePictureHeight(pictures.apPicture[0]), TexturePictureHeight(pictures.apPicture[1]));
    nEdgeX = std::max(nEdgeX, c_nTextureMinimumEdge);
    nEdgeY = std::max(nEdgeY, c_nTextureMinimumEdge);
    const double fScale =
        std::min(1.0, static_cast<double>(request.MaxResolution) / static_cast<double>(std::max(nEdgeX, nEdgeY)));
    uint64_t nWidth = TextureNextPowerOfTwo(static_cast<uint64_t>(std::max(0.0, std::floor(nEdgeX * fScale))));
    uint64_t nHeight = TextureNextPowerOfTwo(static_cast<uint64_t>(std::max(0.0, std::floor(nEdgeY * fScale))));

    RescaleTexturePictures(pictures, nWidth, nHeight);

    // Levels fit in a third more than the base level.
    const auto fnBytes = [&request](uint64_t nW, uint64_t nH) {
        return request.Levels ? 4 * (4 * nW * nH / 3) : 4 * nW * nH;
    };
    std::vector<uint8_t> vecPixels;
    try
    {
        vecPixels.assign(fnBytes(nWidth, nHeight), 0);
    }
    catch (const std::exception&)
    {
        // No room for the texture: the maps count as failed and the texture is the small one without them.
        pictures.Drop(0);
        pictures.Drop(1);
        nWidth = nHeight = c_nTextureMinimumEdge;
        vecPixels.assign(fnBytes(nWidth, nHeight), 0);
    }

    PackTexturePictures(request, pictures, static_cast<int>(nWidth), static_cast<int>(nHeight), vecPixels.data());
    request.PixelsSize = OxaVec2(static_cast<float>(nWidth), static_cast<float>(nHeight));
    pictures.apPicture[0].reset();
    pictures.apPicture[1].reset();

    // Each smaller level from the one before it, right after it in the buffer.
    uint64_t nOffset = 0;
    while (request.Levels && nWidth >= c_nTextureLevelMinimumEdge && nHeight >= c_nTextureLevelMinimumEdge)
    {
        const uint64_t nLevelBytes = nWidth * nHeight * 4;
        ReduceTextureLevel(vecPixels.data() + nOffset, static_cast<int>(nWidth), static_cast<int>(nHeight),
                           vecPixels.data() + nOffset + nLevelBytes, bNormals);
        nOffset += nLevelBytes;
        nWidth /= 2;
        nHeight /= 2;
    }
    request.Pixels = std::move(vecPixels);
}

void CTextureStreamerAPI::Load(STextureRequest& request, bool /*bImmediate*/)
{
    ActualLoad(request);
}

bool CTextureStreamerAPI::FetchResult(STextureRequest& /*request*/)
{
    return false;
}

uint32_t CTextureStreamerAPI::GetPlaceholderColor(int32_t nTextureIndex)
{
    if (nTextureIndex == 5)
        return 0x80ffffff;
    return nTextureIndex == c_nNormalTextureIndex ? 0xff8080ff : 0xffffffff;
}

void CTextureStreamerAPI::FillSolidPixels(STextureRequest& request, uint32_t uiColor)
{
    const uint8_t aBgra[4] = {static_cast<uint8_t>(uiColor), static_cast<uint8_t>(uiColor >> 8),
                              static_cast<uint8_t>(uiColor >> 16), static_cast<uint8_t>(uiColor >> 24)};
    request.Pixels.resize(c_nTextureMinimumEdge * c_nTextureMinimumEdge * 4);
    for (size_t i = 0; i < request.Pixels.size(); i += 4)
        std::copy(aBgra, aBgra + 4, request.Pixels.begin() + static_cast<std::ptrdiff_t>(i));
    request.PixelsSize = OxaVec2(static_cast<float>(c_nTextureMinimumEdge), static_cast<float>(c_nTextureMinimumEdge));
}
