// The cut-out editor's paint mask: where colour and section painting may apply, from the opacity image and the
// "Opacity margin".
#include "imaging/ImageBlur.h"
#include "mesh_tools/CutoutPaintMask.h"

#include <gtest/gtest.h>

namespace
{
// A side x side colour image and an opacity image of the same size whose columns below nOpaqueColumns are opaque.
struct SHalfOpaque
{
        SCutoutEditorState m_state;
        std::vector<bool> m_vecOpacity;
        int m_nSide;

        SHalfOpaque(int nSide, int nOpaqueColumns) : m_nSide(nSide)
        {
            m_state.m_vecColors.assign(size_t(nSide * nSide), 0u);
            m_vecOpacity.resize(size_t(nSide * nSide));
            for (int y = 0; y < nSide; ++y)
                for (int x = 0; x < nSide; ++x)
                    m_vecOpacity[size_t(x + y * nSide)] = x < nOpaqueColumns;
        }
        float At(int x, int y) const { return m_state.m_vecPaintMask[size_t(x + y * m_nSide)]; }
};

TEST(CutoutPaintMask, NegativeMarginPaintsEverywhereAndAnEmptyColourImageKeepsTheMask)
{
    SHalfOpaque half(8, 0);
    SetOpacityMask(half.m_state, half.m_vecOpacity, 8, 8, -1.0f);
    EXPECT_EQ(half.m_state.m_vecPaintMask, std::vector<float>(64, 1.0f));

    SCutoutEditorState noColours;
    noColours.m_vecPaintMask = {0.25f, 0.5f};
    SetOpacityMask(noColours, half.m_vecOpacity, 8, 8, 5.0f);
    EXPECT_EQ(noColours.m_vecPaintMask, (std::vector<float>{0.25f, 0.5f}));
}

TEST(CutoutPaintMask, MarginZeroIsTheSmoothCoverageAndATinyMarginOnlyRaisesIt)
{
    // A 2 x 2 opacity image with its lower-left texel opaque, scaled up to the 8 x 8 colour image.
    SCutoutEditorState state;
    state.m_vecColors.assign(64, 0u);
    const std::vector<bool> vecOpacity = {true, false, false, false};
    SetOpacityMask(state, vecOpacity, 2, 2, 0.0f);
    const std::vector<float> vecCoverage = state.m_vecPaintMask;
    ASSERT_EQ(vecCoverage.size(), 64u);
    EXPECT_FLOAT_EQ(vecCoverage[0], 1.0f);       // deep in the opaque texel
    EXPECT_FLOAT_EQ(vecCoverage[63], 0.0f);      // deep in a transparent one
    EXPECT_FLOAT_EQ(vecCoverage[7 * 8], 0.0f);   // row 0 of the bits is row 0 of the mask: nothing flipped
    int nPartial = 0;
    for (float f : vecCoverage)
    {
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        nPartial += f > 0.05f && f < 0.95f ? 1 : 0;
    }
    EXPECT_GT(nPartial, 0);

    SetOpacityMask(state, vecOpacity, 2, 2, 5e-6f);
    int nRaised = 0;
    for (size_t i = 0; i < vecCoverage.size(); ++i)
    {
        const float fExpected = vecCoverage[i] > 0.03f ? 1.0f : vecCoverage[i];
        EXPECT_FLOAT_EQ(state.m_vecPaintMask[i], fExpected) << i;
        nRaised += vecCoverage[i] > 0.03f && vecCoverage[i] < 1.0f ? 1 : 0;
    }
    EXPECT_GT(nRaised, 0);
}

TEST(CutoutPaintMask, MarginFiveWidensAStraightEdgeByFiveTexelsAndLeavesASoftFringe)
{
    EXPECT_EQ(GaussianBlurKernel(5.0f, 64).size(), 23u);

    // The blurred values beside the edge, before the threshold lifts them.
    SHalfOpaque half(64, 32);
    std::vector<float> vecBlurred(64 * 64);
    for (size_t i = 0; i < vecBlurred.size(); ++i)
        vecBlurred[i] = half.m_vecOpacity[i] ? 1.0f : 0.0f;
    GaussianBlur<SBlurPixel<1>, double>(reinterpret_cast<SBlurPixel<1>*>(vecBlurred.data()), 64, 64, 4 * 64, false,
                                        false, 5.0f);
    const float afNearest[5] = {0.42f, 0.27f, 0.16f, 0.079f, 0.035f};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(vecBlurred[size_t(32 + k + 10 * 64)], afNearest[k], 0.006f) << k;

    SetOpacityMask(half.m_state, half.m_vecOpacity, 64, 64, 5.0f);
    for (int y : {0, 31, 63})
    {
        for (int x = 0; x <= 36; ++x)
            EXPECT_EQ(half.At(x, y), 1.0f) << x << "," << y;
        for (int x = 37; x <= 42; ++x)
        {
            EXPECT_GT(half.At(x, y), 0.0f) << x << "," << y;
            EXPECT_LT(half.At(x, y), 0.03f) << x << "," << y;
        }
        EXPECT_EQ(half.At(43, y), 0.0f); // beyond the kernel's half-width of 11
        EXPECT_EQ(half.At(63, y), 0.0f); // no wrapping: the opaque left edge does not reach the right one
    }

    // The same edge turned across: rows below 32 opaque. Nor does the bottom edge wrap to the top.
    SCutoutEditorState across;
    across.m_vecColors.assign(64 * 64, 0u);
    std::vector<bool> vecRows(64 * 64);
    for (size_t i = 0; i < vecRows.size(); ++i)
        vecRows[i] = i < 32 * 64;
    SetOpacityMask(across, vecRows, 64, 64, 5.0f);
    for (int x : {0, 31, 63})
    {
        EXPECT_EQ(across.m_vecPaintMask[size_t(x + 36 * 64)], 1.0f) << x;
        EXPECT_GT(across.m_vecPaintMask[size_t(x + 37 * 64)], 0.0f) << x;
        EXPECT_LT(across.m_vecPaintMask[size_t(x + 37 * 64)], 0.03f) << x;
        EXPECT_EQ(across.m_vecPaintMask[size_t(x + 63 * 64)], 0.0f) << x;
    }
}

TEST(CutoutPaintMask, AShortOrMissingBitSetReadsAsTransparent)
{
    SCutoutEditorState state;
    state.m_vecColors.assign(16, 0u);
    SetOpacityMask(state, {true}, 4, 4, 0.0f);
    ASSERT_EQ(state.m_vecPaintMask.size(), 16u);
    EXPECT_FLOAT_EQ(state.m_vecPaintMask[0], 1.0f);
    EXPECT_FLOAT_EQ(state.m_vecPaintMask[15], 0.0f);

    // A bit set shrunk from a longer one keeps its storage: the bit just past its end is never read.
    std::vector<bool> vecShrunk(5, true);
    vecShrunk.resize(4);
    SetOpacityMask(state, vecShrunk, 4, 2, 0.0f);
    const std::vector<float> vecFromShrunk = state.m_vecPaintMask;
    SetOpacityMask(state, {true, true, true, true, false, false, false, false}, 4, 2, 0.0f);
    EXPECT_EQ(vecFromShrunk, state.m_vecPaintMask);

    SetOpacityMask(state, {}, 0, 0, 1.0f);
    EXPECT_EQ(state.m_vecPaintMask, std::vector<float>(16, 0.0f));
    SetOpacityMask(state, {true, true, true, true}, 4, 0, 0.0f); // no rows: nothing opaque
    EXPECT_EQ(state.m_vecPaintMask, std::vector<float>(16, 0.0f));
}

TEST(CutoutPaintMask, EveryPartlyCoveredTexelIsRaisedTheFirstIncluded)
{
    // One colour texel over a 2 x 2 opacity image with one opaque texel: a quarter covered.
    SCutoutEditorState state;
    state.m_vecColors.assign(1, 0u);
    const std::vector<bool> vecOpacity = {true, false, false, false};
    SetOpacityMask(state, vecOpacity, 2, 2, 0.0f);
    ASSERT_EQ(state.m_vecPaintMask.size(), 1u);
    EXPECT_GT(state.m_vecPaintMask[0], 0.03f);
    EXPECT_LT(state.m_vecPaintMask[0], 1.0f);
    SetOpacityMask(state, vecOpacity, 2, 2, 5e-6f);
    EXPECT_EQ(state.m_vecPaintMask, std::vector<float>{1.0f});
}
} // namespace
