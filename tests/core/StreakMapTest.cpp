#include "imaging/StreakMap.h"
#include "imaging/HalfFloat.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace StreakMapTestKit
{
struct SBitmapUnloader
{
        void operator()(FIBITMAP* p) const { FreeImage_Unload(p); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, SBitmapUnloader>;

// An opacity picture whose green bytes come from greens (row-major); the other bytes carry noise that must
// not matter.
BitmapPtr OpacityPicture(int w, int h, const std::vector<int>& greens)
{
    BitmapPtr bitmap(FreeImage_Allocate(w, h, 32));
    for (int y = 0; y < h; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(bitmap.get(), y);
        for (int x = 0; x < w; ++x)
        {
            row[4 * x + FI_RGBA_GREEN] = BYTE(greens[size_t(y * w + x)]);
            row[4 * x + FI_RGBA_RED] = 200;
            row[4 * x + FI_RGBA_BLUE] = 100;
            row[4 * x + 3] = 7;
        }
    }
    return bitmap;
}

BYTE* Pixel(FIBITMAP* bitmap, int x, int y, int nBytes) { return FreeImage_GetScanLine(bitmap, y) + x * nBytes; }

std::vector<int32_t> Entry(const std::vector<int32_t>& map, int w, int x, int y)
{
    const size_t i = size_t(y * w + x) * 3;
    return {map[i], map[i + 1], map[i + 2]};
}
// The map of the sixteen sweeps as written, every pixel stepped in every pass: bottom-up for passes 0, 1 (mod 4),
// right to left on even passes.
std::vector<int32_t> SweepsMap(int w, int h, const std::vector<int>& greens)
{
    std::vector<int32_t> reference(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = size_t(y * w + x) * 3;
            reference[i] = x;
            reference[i + 1] = y;
            reference[i + 2] = greens[size_t(y * w + x)] > 64 ? 0 : StreakUnreached;
        }
    const int aOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int nPass = 0; nPass < 16; ++nPass)
        for (int k = 0; k < h; ++k)
            for (int j = 0; j < w; ++j)
            {
                const int y = nPass % 4 <= 1 ? h - 1 - k : k;
                const int x = nPass % 2 == 0 ? w - 1 - j : j;
                int32_t* pEntry = &reference[size_t(y * w + x) * 3];
                if (pEntry[2] <= 1)
                    continue;
                for (const auto& offset : aOffsets)
                {
                    const int nx = x + offset[0];
                    const int ny = y + offset[1];
                    if (nx < 0 || nx >= w || ny < 0 || ny >= h)
                        continue;
                    const int32_t* pNeighbour = &reference[size_t(ny * w + nx) * 3];
                    if (pNeighbour[2] == StreakUnreached)
                        continue;
                    const int32_t d = (x - pNeighbour[0]) * (x - pNeighbour[0]) + (y - pNeighbour[1]) * (y - pNeighbour[1]);
                    if (d < pEntry[2])
                    {
                        pEntry[0] = pNeighbour[0];
                        pEntry[1] = pNeighbour[1];
                        pEntry[2] = d;
                    }
                }
            }
    return reference;
}
} // namespace StreakMapTestKit

using namespace StreakMapTestKit;

TEST(StreakMapTest, HalfConversionRoundsHalfwayAwayFromZero)
{
    EXPECT_EQ(FloatToHalf(1.0f), 0x3c00);
    EXPECT_EQ(FloatToHalf(1.0f + std::ldexp(1.0f, -11)), 0x3c01); // ties-to-even would give 0x3c00
    EXPECT_EQ(FloatToHalf(-(1.0f + std::ldexp(1.0f, -11))), 0xbc01);
    EXPECT_EQ(FloatToHalf(std::ldexp(1.0f, -25)), 0x0001); // halfway between 0 and the smallest subnormal
    EXPECT_EQ(FloatToHalf(std::ldexp(1.0f, -26)), 0x0000);
    EXPECT_EQ(FloatToHalf(65504.0f), 0x7bff);
    EXPECT_EQ(FloatToHalf(65519.0f), 0x7bff);
    EXPECT_EQ(FloatToHalf(65520.0f), 0x7c00); // overflow gives infinity
    EXPECT_EQ(FloatToHalf(-1e9f), 0xfc00);
    EXPECT_TRUE(std::isnan(HalfToFloat(FloatToHalf(std::nanf("")))));
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x3555), 0.333251953125f);
    // Every half that is a number survives the round trip.
    int nBad = 0;
    for (uint32_t h = 0; h < 0x10000; ++h)
        if ((h & 0x7c00) != 0x7c00 || (h & 0x3ff) == 0)
            nBad += FloatToHalf(HalfToFloat(uint16_t(h))) != h;
    EXPECT_EQ(nBad, 0);
}

TEST(StreakMapTest, MapFindsNearestOpaquePixel)
{
    // One opaque pixel in the middle of 9 x 9: every pixel points at it with its squared distance.
    std::vector<int> greens(81, 10);
    greens[4 * 9 + 4] = 255;
    BitmapPtr opacity = OpacityPicture(9, 9, greens);
    std::vector<int32_t> map{1, 2, 3};
    MakeStreakMap(opacity.get(), map);
    ASSERT_EQ(map.size(), 81u * 3);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(Entry(map, 9, x, y), (std::vector<int32_t>{4, 4, (x - 4) * (x - 4) + (y - 4) * (y - 4)}))
                << x << "," << y;

    // 65 is opaque, 64 is not.
    BitmapPtr threshold = OpacityPicture(3, 1, {65, 64, 0});
    MakeStreakMap(threshold.get(), map);
    EXPECT_EQ(map, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 0, 0, 4}));

    // Nothing above 64: every entry unreached, pointing at itself.
    BitmapPtr faint = OpacityPicture(4, 2, {0, 1, 32, 64, 64, 0, 5, 20});
    MakeStreakMap(faint.get(), map);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Entry(map, 4, x, y), (std::vector<int32_t>{x, y, StreakUnreached}));

    // An unusable picture leaves an empty map: none, or one of floats.
    MakeStreakMap(nullptr, map);
    EXPECT_TRUE(map.empty());
    map = {1, 2, 3};
    BitmapPtr floats(FreeImage_AllocateT(FIT_FLOAT, 2, 2));
    MakeStreakMap(floats.get(), map);
    EXPECT_TRUE(map.empty());
}

TEST(StreakMapTest, ApplyDividesAndCopies8Bit)
{
    // Row 0: opaque at 128, then transparent; row 1: partly covered (32) and clear.
    BitmapPtr opacity = OpacityPicture(3, 2, {128, 0, 0, 32, 0, 64});
    std::vector<int32_t> map;
    MakeStreakMap(opacity.get(), map);
    for (int nBpp : {24, 32})
    {
        const int nBytes = nBpp / 8;
        BitmapPtr target(FreeImage_Allocate(3, 2, nBpp));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
            {
                BYTE* p = Pixel(target.get(), x, y, nBytes);
                p[0] = 10, p[1] = 20, p[2] = 200;
                if (nBytes == 4)
                    p[3] = BYTE(77 + x + 3 * y);
            }
        ApplyStreakMap(target.get(), opacity.get(), map);
        // Opaque pixel: divided by 128/255, truncated and clamped; alpha not divided.
        const BYTE* opaque = Pixel(target.get(), 0, 0, nBytes);
        EXPECT_EQ(opaque[0], 19);
        EXPECT_EQ(opaque[1], 39);
        EXPECT_EQ(opaque[2], 255);
        if (nBytes == 4)
        {
            EXPECT_EQ(opaque[3], 77);
        }
        // Every other pixel is a copy of it, alpha included.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(std::memcmp(Pixel(target.get(), x, y, nBytes), opaque, size_t(nBytes)), 0) << nBpp << " " << x << "," << y;
    }

    // Nothing opaque: only green 1..64 is divided, nothing is copied.
    BitmapPtr faint = OpacityPicture(4, 1, {0, 32, 64, 1});
    MakeStreakMap(faint.get(), map);
    BitmapPtr target(FreeImage_Allocate(4, 1, 24));
    for (int x = 0; x < 4; ++x)
    {
        BYTE* p = Pixel(target.get(), x, 0, 3);
        p[0] = 10, p[1] = 20, p[2] = 30;
    }
    ApplyStreakMap(target.get(), faint.get(), map);
    const int aExpected[4][3] = {{10, 20, 30}, {79, 159, 239}, {39, 79, 119}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x)
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(Pixel(target.get(), x, 0, 3)[ch], aExpected[x][ch]) << x << " " << ch;
}

TEST(StreakMapTest, ApplyIgnoresMapEntriesOutsideThePicture)
{
    // A caller's map may point anywhere. Column 2 of row 0 is past the row: in memory it is row 1's first pixel,
    // which is opaque, so reading it would copy that pixel. An entry outside the picture copies nothing.
    BitmapPtr opacity = OpacityPicture(2, 2, {0, 0, 255, 0});
    BitmapPtr target(FreeImage_Allocate(2, 2, 32));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            std::memset(Pixel(target.get(), x, y, 4), 10 + 40 * (x + 2 * y), 4);
    // Every pixel its own nearest (nothing copied) but pixel (1, 0), which names column 2.
    std::vector<int32_t> map = {0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 1, 0};
    ApplyStreakMap(target.get(), opacity.get(), map);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(Pixel(target.get(), x, y, 4)[1], 10 + 40 * (x + 2 * y)) << x << "," << y;

    // Each pixel reads its own entry, whatever its row; an entry naming a pixel that is not opaque (64) copies
    // nothing. Row 0: opaque, clear, 64; row 1: clear, opaque, clear.
    BitmapPtr mixed = OpacityPicture(3, 2, {255, 0, 64, 0, 255, 0});
    BitmapPtr colours(FreeImage_Allocate(3, 2, 32));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            std::memset(Pixel(colours.get(), x, y, 4), 10 + 40 * (x + 3 * y), 4);
    // (1, 0) takes (0, 0), (0, 1) takes (1, 1), (2, 1) names (2, 0); the opaque ones point at themselves.
    map = {0, 0, 0, 0, 0, 1, 2, 0, 0, 1, 1, 2, 1, 1, 0, 2, 0, 1};
    ApplyStreakMap(colours.get(), mixed.get(), map);
    const int aExpected[2][3] = {{10, 10, 255}, {170, 170, 210}}; // 64 is covered in part: divided
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel(colours.get(), x, y, 4)[1], aExpected[y][x]) << x << "," << y;
}

TEST(StreakMapTest, ApplyOnHalfFloats)
{
    BitmapPtr opacity = OpacityPicture(2, 1, {128, 0});
    std::vector<int32_t> map;
    MakeStreakMap(opacity.get(), map);
    for (FREE_IMAGE_TYPE eType : {FIT_RGB16, FIT_RGBA16})
    {
        const int nChannels = eType == FIT_RGB16 ? 3 : 4;
        BitmapPtr target(FreeImage_AllocateT(eType, 2, 1));
        uint16_t* p = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(target.get(), 0));
        const float aValues[4] = {0.25f, 0.1f, 0.8f, 0.5f};
        for (int ch = 0; ch < nChannels; ++ch)
            p[ch] = FloatToHalf(aValues[ch]);
        ApplyStreakMap(target.get(), opacity.get(), map);
        const float a = 128.0f / 255.0f;
        EXPECT_EQ(p[0], FloatToHalf(HalfToFloat(FloatToHalf(0.25f)) / a));
        EXPECT_EQ(p[1], FloatToHalf(HalfToFloat(FloatToHalf(0.1f)) / a));
        EXPECT_EQ(HalfToFloat(p[2]), 1.0f); // 0.8 at opacity 0.5 is clamped, not 1.6
        if (nChannels == 4)
        {
            EXPECT_EQ(p[3], FloatToHalf(0.5f));
        }
        EXPECT_EQ(std::memcmp(p, p + nChannels, size_t(nChannels) * 2), 0);
    }
    // A size that does not match leaves the target alone: another width, or another height.
    BitmapPtr other(FreeImage_Allocate(3, 1, 24));
    std::memset(FreeImage_GetScanLine(other.get(), 0), 9, 9);
    ApplyStreakMap(other.get(), opacity.get(), map);
    EXPECT_EQ(FreeImage_GetScanLine(other.get(), 0)[0], 9);
    BitmapPtr taller(FreeImage_Allocate(2, 2, 24));
    for (int y = 0; y < 2; ++y)
        std::memset(FreeImage_GetScanLine(taller.get(), y), 9, 6);
    ApplyStreakMap(taller.get(), opacity.get(), map);
    EXPECT_EQ(FreeImage_GetScanLine(taller.get(), 0)[0], 9);
}

TEST(StreakMapTest, SameMapOnOneAndEightThreads)
{
    const int w = 37, h = 29;
    std::vector<int> greens(size_t(w * h), 0);
    greens[size_t(20 * w + 11)] = 200;
    BitmapPtr opacity = OpacityPicture(w, h, greens);
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<int32_t>> runs(2);
    omp_set_num_threads(1);
    MakeStreakMap(opacity.get(), runs[0]);
    omp_set_num_threads(8);
    MakeStreakMap(opacity.get(), runs[1]);
    omp_set_num_threads(nPrevious);
    EXPECT_EQ(runs[0], runs[1]);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(Entry(runs[1], w, x, y)[2], (x - 11) * (x - 11) + (y - 20) * (y - 20)) << x << "," << y;
}

// Many opaque pixels over a picture of several tiles: where two are about as near the sweep's answer depends on
// the visiting order, so on any number of threads the map must be the one of the plain sweeps, pass by pass.
TEST(StreakMapTest, ManySourcesGiveTheSweepsMapOnAnyNumberOfThreads)
{
    const int w = 203, h = 150;
    std::vector<int> greens(size_t(w * h), 0);
    uint32_t uiState = 12345u;
    for (int n = 0; n < 40; ++n)
    {
        uiState = uiState * 1664525u + 1013904223u;
        greens[size_t(uiState >> 8) % greens.size()] = 255;
    }
    BitmapPtr opacity = OpacityPicture(w, h, greens);

    const std::vector<int32_t> reference = SweepsMap(w, h, greens);

    const int nPrevious = omp_get_max_threads();
    for (int nThreads : {1, 3, 8})
    {
        omp_set_num_threads(nThreads);
        std::vector<int32_t> map;
        MakeStreakMap(opacity.get(), map);
        EXPECT_TRUE(map == reference) << nThreads << " threads";
    }
    omp_set_num_threads(nPrevious);
}

// Cut-out shapes as an atlas holds them: small squares on narrow pictures many runs of pixels wide, and discs
// and rings of many sizes, some touching the picture's edges. The nearest opaque pixel of a pixel is often found
// late, through changes beside it, above or below it in an earlier or the same pass: every pixel whose
// neighbours changed must be stepped again, wherever it lies in its row.
TEST(StreakMapTest, CutOutShapesGiveTheSweepsMap)
{
    uint32_t uiState = 1u;
    const auto next = [&uiState](uint32_t n) {
        uiState = uiState * 1664525u + 1013904223u;
        return int((uiState >> 8) % n);
    };
    const auto check = [](int w, int h, const std::vector<int>& greens) {
        BitmapPtr opacity = OpacityPicture(w, h, greens);
        const std::vector<int32_t> reference = SweepsMap(w, h, greens);
        std::vector<int32_t> map;
        MakeStreakMap(opacity.get(), map);
        ASSERT_EQ(map.size(), reference.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(Entry(map, w, x, y), Entry(reference, w, x, y)) << w << " x " << h << " at " << x << "," << y;
    };
    for (int nPicture = 0; nPicture < 40; ++nPicture)
    {
        const int w = 40 + next(120), h = 3 + next(40);
        std::vector<int> greens(size_t(w * h), 0);
        for (int n = 1 + next(6); n > 0; --n)
        {
            const int cx = next(uint32_t(w)), cy = next(uint32_t(h)), r = next(4);
            for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
                for (int x = std::max(0, cx - r); x <= std::min(w - 1, cx + r); ++x)
                    greens[size_t(y * w + x)] = 255;
        }
        check(w, h, greens);
    }
    const int w = 241, h = 173;
    std::vector<int> greens(size_t(w * h), 0);
    for (int n = 0; n < 30; ++n)
    {
        const int cx = next(uint32_t(w)), cy = next(uint32_t(h)), r = 2 + next(22);
        const bool bRing = n % 3 == 0;
        for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(w - 1, cx + r); ++x)
            {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (d2 <= r * r && (!bRing || d2 >= (r - 2) * (r - 2)))
                    greens[size_t(y * w + x)] = 65 + next(191);
            }
    }
    check(w, h, greens);
}
