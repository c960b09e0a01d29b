#include "imaging/StreakMap.h"
#include "imaging/HalfFloat.h"

#include <FreeImage.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
bool IsStreakOpacityUsable(FIBITMAP* pOpacity)
{
    if (pOpacity == nullptr || FreeImage_GetImageType(pOpacity) != FIT_BITMAP)
        return false;
    const unsigned nBpp = FreeImage_GetBPP(pOpacity);
    return (nBpp == 24 || nBpp == 32) && FreeImage_GetWidth(pOpacity) > 0 && FreeImage_GetHeight(pOpacity) > 0 &&
           uint64_t(FreeImage_GetWidth(pOpacity)) * FreeImage_GetHeight(pOpacity) <= 0xffffffffull;
}

inline int StreakOpacityByte(const BYTE* pRow, int64_t x, int64_t nBytesPerPixel)
{
    return pRow[x * nBytesPerPixel + FI_RGBA_GREEN];
}
} // namespace

void MakeStreakMap(FIBITMAP* pOpacity, std::vector<int32_t>& vecMap)
{
    if (!IsStreakOpacityUsable(pOpacity))
    {
        vecMap.clear();
        return;
    }
    const int64_t w = FreeImage_GetWidth(pOpacity);
    const int64_t h = FreeImage_GetHeight(pOpacity);
    const int64_t nBytesPerPixel = FreeImage_GetBPP(pOpacity) / 8;
    // The passes work in the map itself: each entry the nearest opaque pixel's column and row and the squared
    // distance to it, so that no step divides an index.
    vecMap.resize(size_t(w * h * 3));
    int32_t* const pMap = vecMap.data();

#pragma omp parallel for schedule(static)
    for (int64_t y = 0; y < h; ++y)
    {
        const BYTE* pRow = FreeImage_GetScanLine(pOpacity, int(y));
        for (int64_t x = 0; x < w; ++x)
        {
            int32_t* pEntry = pMap + 3 * (y * w + x);
            pEntry[0] = int32_t(x);
            pEntry[1] = int32_t(y);
            pEntry[2] = StreakOpacityByte(pRow, x, nBytesPerPixel) > 64 ? 0 : StreakUnreached;
        }
    }

    // The passes are sweeps: a pixel reads the new values of the neighbours visited before it and the old values
    // of those visited after it. They run on one thread: rows side by side would make the map depend on the
    // threads' timing wherever two opaque pixels are about as near. Once four passes in a row (one of each
    // direction) changed nothing, no later pass can, and the rest are skipped.
    // A pixel's step reads only its own entry and its eight neighbours', and leaves its entry no farther than any
    // neighbour's nearest pixel: stepping it again before one of those nine entries changes changes nothing. So
    // a run of pixels in a row (a tile) is stepped only when a change was made in it or in a tile beside, above or
    // below it since its own last steps began; the others are passed over, and the map is the sweeps' map.
    static const int s_aNeighbours[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    constexpr int64_t c_nTileWidth = 32;
    const int64_t nTilesX = (w + c_nTileWidth - 1) / c_nTileWidth;
    // Per tile: the stamp its last steps began with, and the stamp of the last steps that changed an entry in it.
    // Every tile's steps take the next stamp; all start at 0, so the first pass steps every tile.
    std::vector<uint32_t> vecStepped(size_t(nTilesX * h), 0);
    std::vector<uint32_t> vecChanged(size_t(nTilesX * h), 0);
    uint32_t uiStamp = 0;
    const auto stepPixel = [&](int64_t x, int64_t y) {
        int32_t* pEntry = pMap + 3 * (y * w + x);
        int64_t nBest = pEntry[2];
        if (nBest <= 1)
            return false;
        bool bChanged = false;
        for (const auto& offset : s_aNeighbours)
        {
            const int64_t nx = x + offset[0];
            const int64_t ny = y + offset[1];
            if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                continue;
            const int32_t* pNeighbour = pMap + 3 * (ny * w + nx);
            if (pNeighbour[2] == StreakUnreached)
                continue;
            const int64_t dx = x - int64_t(pNeighbour[0]);
            const int64_t dy = y - int64_t(pNeighbour[1]);
            // Saturates below the unreached mark on pictures wider than 32768 pixels.
            const int64_t d = std::min<int64_t>(dx * dx + dy * dy, StreakUnreached - 1);
            if (d < nBest)
            {
                nBest = d;
                pEntry[0] = pNeighbour[0];
                pEntry[1] = pNeighbour[1];
                pEntry[2] = int32_t(d);
                bChanged = true;
            }
        }
        return bChanged;
    };
    int nUnchangedPasses = 0;
    for (int nPass = 0; nPass < 16 && nUnchangedPasses < 4; ++nPass)
    {
        const bool bBottomUp = nPass % 4 <= 1;
        const bool bRightToLeft = nPass % 2 == 0;
        bool bChanged = false;
        for (int64_t k = 0; k < h; ++k)
        {
            const int64_t y = bBottomUp ? h - 1 - k : k;
            const int64_t y0 = std::max<int64_t>(y - 1, 0);
            const int64_t y1 = std::min<int64_t>(y + 1, h - 1);
            for (int64_t j = 0; j < nTilesX; ++j)
            {
                const int64_t t = bRightToLeft ? nTilesX - 1 - j : j;
                const size_t nTile = size_t(y * nTilesX + t);
                uint32_t uiLastChange = 0;
                for (int64_t ny = y0; ny <= y1; ++ny)
                    for (int64_t nt = std::max<int64_t>(t - 1, 0); nt <= std::min(t + 1, nTilesX - 1); ++nt)
                        uiLastChange = std::max(uiLastChange, vecChanged[size_t(ny * nTilesX + nt)]);
                if (uiLastChange < vecStepped[nTile])
                    continue;
                vecStepped[nTile] = ++uiStamp;
                const int64_t x0 = t * c_nTileWidth;
                const int64_t x1 = std::min(x0 + c_nTileWidth, w) - 1;
                bool bTileChanged = false;
                if (bRightToLeft)
                    for (int64_t x = x1; x >= x0; --x)
                        bTileChanged = stepPixel(x, y) || bTileChanged;
                else
                    for (int64_t x = x0; x <= x1; ++x)
                        bTileChanged = stepPixel(x, y) || bTileChanged;
                if (bTileChanged)
                {
                    vecChanged[nTile] = uiStamp;
                    bChanged = true;
                }
            }
        }
        nUnchangedPasses = bChanged ? 0 : nUnchangedPasses + 1;
    }
}

void ApplyStreakMap(FIBITMAP* pTarget, FIBITMAP* pOpacity, const std::vector<int32_t>& vecMap)
{
    if (pTarget == nullptr || !IsStreakOpacityUsable(pOpacity))
        return;
    const int64_t w = FreeImage_GetWidth(pOpacity);
    const int64_t h = FreeImage_GetHeight(pOpacity);
    if (int64_t(FreeImage_GetWidth(pTarget)) != w || int64_t(FreeImage_GetHeight(pTarget)) != h ||
        int64_t(vecMap.size()) != w * h * 3)
        return;
    const FREE_IMAGE_TYPE eType = FreeImage_GetImageType(pTarget);
    const unsigned nBpp = FreeImage_GetBPP(pTarget);
    bool bHalf = false;
    int64_t nChannels = 0;
    if (eType == FIT_BITMAP && (nBpp == 24 || nBpp == 32))
        nChannels = nBpp / 8;
    else if (eType == FIT_RGB16 || eType == FIT_RGBA16)
    {
        bHalf = true;
        nChannels = eType == FIT_RGB16 ? 3 : 4;
    }
    else
        return;
    const int64_t nPixelBytes = bHalf ? nChannels * 2 : nChannels;
    const int64_t nOpacityBytes = FreeImage_GetBPP(pOpacity) / 8;

    // Colour of partly covered pixels divided by their coverage; alpha stays.
#pragma omp parallel for schedule(static)
    for (int64_t y = 0; y < h; ++y)
    {
        const BYTE* pOpacityRow = FreeImage_GetScanLine(pOpacity, int(y));
        BYTE* pRow = FreeImage_GetScanLine(pTarget, int(y));
        for (int64_t x = 0; x < w; ++x)
        {
            const int nGreen = StreakOpacityByte(pOpacityRow, x, nOpacityBytes);
            if (nGreen <= 0)
                continue;
            const float a = float(nGreen) / 255.0f;
            BYTE* pPixel = pRow + x * nPixelBytes;
            for (int ch = 0; ch < 3; ++ch)
            {
                if (bHalf)
                {
                    uint16_t uiHalf;
                    std::memcpy(&uiHalf, pPixel + 2 * ch, 2);
                    const float v = std::min(std::max(HalfToFloat(uiHalf) / a, 0.0f), 1.0f);
                    uiHalf = FloatToHalf(v);
                    std::memcpy(pPixel + 2 * ch, &uiHalf, 2);
                }
                else
                {
                    const float v = std::trunc(float(pPixel[ch]) / a);
                    pPixel[ch] = v < 1.0f ? 0 : v >= 255.0f ? 255 : BYTE(v);
                }
            }
        }
    }

    // Every pixel that is not opaque takes all bytes of its nearest opaque pixel. Only opaque pixels are read
    // and only the others written, so rows never race, whatever map the caller passes.
#pragma omp parallel for schedule(static)
    for (int64_t y = 0; y < h; ++y)
    {
        const BYTE* pOpacityRow = FreeImage_GetScanLine(pOpacity, int(y));
        BYTE* pRow = FreeImage_GetScanLine(pTarget, int(y));
        for (int64_t x = 0; x < w; ++x)
        {
            if (StreakOpacityByte(pOpacityRow, x, nOpacityBytes) > 64)
                continue;
            const int64_t i = y * w + x;
            const int64_t nx = vecMap[size_t(3 * i)];
            const int64_t ny = vecMap[size_t(3 * i + 1)];
            if ((nx == x && ny == y) || nx < 0 || nx >= w || ny < 0 || ny >= h)
                continue;
            if (StreakOpacityByte(FreeImage_GetScanLine(pOpacity, int(ny)), nx, nOpacityBytes) <= 64)
                continue;
            std::memcpy(pRow + x * nPixelBytes, FreeImage_GetScanLine(pTarget, int(ny)) + nx * nPixelBytes,
                        size_t(nPixelBytes));
        }
    }
}
