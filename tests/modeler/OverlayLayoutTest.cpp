// The overlay's layout without a display: the status lines, the statistics rows, the safe frame and the spans of
// the LOD slider and the wind panel.
#include "model/TreeModel.h"
#include "tree_window/OverlayLayout.h"

#include <cfloat>
#include <gtest/gtest.h>

namespace
{
// Fills small state structs with fixed numbers, passes them to the overlay's layout functions and
// compares the returned text, counts and pixel positions, so no window or GL context is involved.
// One SStatusState is changed step by step, so its later checks also show which setting wins while
// earlier ones remain on. The other tests give each call its own arguments and work by plain
// arithmetic: centring, scaling, clamping and the treatment of empty input.
TEST(OverlayLayoutTest, StatusLinesInTheirOrderWithTheTimingLineOrItsReplacements)
{
    SStatusState state;
    state.m_nThreads = 1;
    state.m_fComputeMs = 12.5f;
    state.m_fDrawMs = 3.25f;
    state.m_fDistance = 7.0f;
    auto lines = BuildStatusLines(state);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].m_strText, "[1 cpu thread], Last Compute 12.50 ms (draw time 3.25 ms), distance 7.00");
    state.m_nThreads = 4;
    state.m_bOrthographic = true;
    // An orthographic view drops the distance from the timing line, and the plural follows the
    // thread count.
    EXPECT_EQ(BuildStatusLines(state)[0].m_strText, "[4 cpu threads], Last Compute 12.50 ms (draw time 3.25 ms)");

    state.m_bComputeProgress = true;
    state.m_strProgress = "Computing Trunk [.....     ]";
    EXPECT_EQ(BuildStatusLines(state)[0].m_strText, state.m_strProgress);
    state.m_bComputingSuspended = true;
    state.m_bStreaming = true;
    // The percentage is cut off, not rounded: 42.7 gives 42%.
    state.m_fStreamingProgress = 0.427f;
    state.m_bConserveMemory = true;
    state.m_bCollisionRunning = true;
    state.m_bAllGeometryVisible = false;
    lines = BuildStatusLines(state);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].m_strText, "Computing disabled - press F11 to resume");
    EXPECT_FLOAT_EQ(lines[0].m_colText.y, 0.75f);
    EXPECT_EQ(lines[1].m_strText, "Streaming textures from disk (42%)...");
    EXPECT_EQ(lines[2].m_strText, "Conserve graphics card memory: on");
    EXPECT_EQ(lines[3].m_strText, "Computing collision solution");
    EXPECT_EQ(lines[3].m_nCopies, 2);
    EXPECT_EQ(lines[4].m_strText, "Some geometry hidden by view menu options");
}

// A box counts as empty when it is inverted on a single axis: the second one has min z 1 above max
// z 0, and the result is still the length of (3, 4, 0), 5. The valid box has its centre at (1, 1,
// 2), one unit from (1, 1, 1).
TEST(OverlayLayoutTest, TheDistanceOfAnEmptyBoxIsToTheOrigin)
{
    EXPECT_FLOAT_EQ(DistanceToBoxCenter(OxaVec3(3, 4, 0), OxaBox()), 5.0f);
    EXPECT_FLOAT_EQ(DistanceToBoxCenter(OxaVec3(3, 4, 0), OxaBox(OxaVec3(0, 0, 1), OxaVec3(1, 1, 0))), 5.0f);
    EXPECT_FLOAT_EQ(DistanceToBoxCenter(OxaVec3(1, 1, 1), OxaBox(OxaVec3(0, 0, 0), OxaVec3(2, 2, 4))), 1.0f);
}

TEST(OverlayLayoutTest, StatisticsRowsSkipEmptyKindsAndSubtractThePostProcessingForTheModel)
{
    SModelStatistics record;
    // Kinds 0 and 1 share the branches row, 1,000,000 + 234,567, while kinds left at zero produce
    // no row.
    record.m_anKindCounts[0] = 1000000;
    record.m_anKindCounts[1] = 234567;
    record.m_anKindPrimitives[0] = 4;
    record.m_anKindCounts[6] = 1000;
    record.m_anKindPrimitives[6] = 7;
    record.m_nTotalB = 12; // bones
    // With false the 120 is taken off the fronds row, 1,000 - 120 = 880, and so off the total too.
    // With true, further down, both stay whole and the suffix changes to match.
    const auto rows = BuildStatisticsRows(record, false, 120, 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].m_strLabel, "branches:");
    EXPECT_EQ(rows[0].m_strValue, "1,234,567");
    EXPECT_EQ(rows[0].m_strSuffix, " tris");
    EXPECT_EQ(rows[1].m_strLabel, "fronds/fins:");
    EXPECT_EQ(rows[1].m_strValue, "880");
    EXPECT_EQ(rows[1].m_strSuffix, " quads (after post)");
    EXPECT_EQ(rows[2].m_strLabel, "TOTAL:");
    EXPECT_EQ(rows[2].m_strValue, "1,235,447"); // 1,235,567 less 120; bones are no polygons
    EXPECT_EQ(rows[2].m_nLabelCopies, 3);
    EXPECT_EQ(rows[3].m_strLabel, "bones:");
    EXPECT_TRUE(rows[3].m_bGapBefore);

    const auto selected = BuildStatisticsRows(record, true, 120, 0);
    EXPECT_EQ(selected[1].m_strValue, "1,000");
    EXPECT_EQ(selected[1].m_strSuffix, " quads (before post)");
    EXPECT_EQ(selected[2].m_strValue, "1,235,567");

    // A lone root counts as no selection, but a root with a second generator does, and so does a
    // nonzero third argument by itself.
    EXPECT_FALSE(UsesSelectionStatistics(0, false, 0));
    EXPECT_FALSE(UsesSelectionStatistics(1, true, 0)) << "the root generator alone";
    EXPECT_TRUE(UsesSelectionStatistics(1, false, 0));
    EXPECT_TRUE(UsesSelectionStatistics(2, true, 0));
    EXPECT_TRUE(UsesSelectionStatistics(0, false, 1));
}

TEST(OverlayLayoutTest, SafeFrameAndSliderSpans)
{
    // The 16:9 frame is limited by the width here: 1000 * 1080 / 1920 = 562.5, and the remaining
    // 437.5 is split evenly, which puts y at 218.75. The tall frame mirrors this in x.
    const SSafeFrame frame = ComputeSafeFrame(1920, 1080, 1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(frame.m_fWidth, 1000.0f);
    EXPECT_FLOAT_EQ(frame.m_fHeight, 562.5f);
    EXPECT_FLOAT_EQ(frame.m_fX, 0.0f);
    EXPECT_FLOAT_EQ(frame.m_fY, 218.75f);
    const SSafeFrame tall = ComputeSafeFrame(1080, 1920, 1000.0f, 1000.0f);
    EXPECT_FLOAT_EQ(tall.m_fWidth, 562.5f);
    EXPECT_FLOAT_EQ(tall.m_fHeight, 1000.0f);
    EXPECT_FLOAT_EQ(tall.m_fX, 218.75f);
    // A view with either side zero must give a frame of zero size.
    for (const auto& [w, h] : {std::pair{0.0f, 100.0f}, std::pair{100.0f, 0.0f}})
    {
        const SSafeFrame none = ComputeSafeFrame(1920, 1080, w, h);
        EXPECT_EQ(none.m_fWidth, 0.0f);
        EXPECT_EQ(none.m_fHeight, 0.0f);
    }

    EXPECT_FLOAT_EQ(GetSliderBaseHeight(0, 0.5f, 601), 300.5f);
    // 0.3 of 600, one less than the height passed; the 9 below ignores the share and gives 0.5.
    EXPECT_FLOAT_EQ(GetSliderBaseHeight(1, 0.3f, 601), 180.0f);
    EXPECT_FLOAT_EQ(GetSliderBaseHeight(9, 0.3f, 601), 0.5f);
    const SSliderSpan lod = ComputeLodSliderSpan(1.0f, 300.0f);
    EXPECT_FLOAT_EQ(lod.m_fBottom, 35.5f);
    EXPECT_FLOAT_EQ(lod.m_fTop, 260.0f);
    const SSliderSpan lod2 = ComputeLodSliderSpan(2.0f, 300.0f);
    EXPECT_FLOAT_EQ(lod2.m_fBottom, 71.0f);
    // Doubling the scale doubles the bottom, 35.5 to 71, but raises the top only to 357.5.
    EXPECT_FLOAT_EQ(lod2.m_fTop, 260.0f * 1.375f);

    const SWindPanelSpan wind = ComputeWindPanelSpan(1.0f, 300.0f, 600.0f, 800.0f, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(wind.m_fBottom, 308.0f);
    EXPECT_FLOAT_EQ(wind.m_fTop, 600.0f - 128.5f);
    EXPECT_FLOAT_EQ(wind.m_fColumnX, 778.0f);
    const float R = wind.m_fTop - wind.m_fBottom;
    EXPECT_FLOAT_EQ(wind.m_fStrengthKnob, 308.0f + 0.5f * R);
    // The gust knob sits at strength plus gust, 0.5 + 0.25 of the span. In the last call 0.75 +
    // 0.5 would be 1.25, so it is held at the top.
    EXPECT_FLOAT_EQ(wind.m_fGustKnob, 308.0f + 0.75f * R);
    EXPECT_FLOAT_EQ(ComputeWindPanelSpan(1.0f, 300.0f, 600.0f, 800.0f, 0.75f, 0.5f).m_fGustKnob, wind.m_fTop)
        << "a gust pushed above the top sits at the top";
}

TEST(OverlayLayoutTest, TheLightmapViewTakesItsShareOfTheShorterSide)
{
    // Wide: 3 % of the height in, the share of the height; tall: of the width; square: of the height.
    struct SCase
    {
            float m_fWidth, m_fHeight, m_fShare, m_fMin, m_fMax;
    };
    // The share runs from a tenth to the whole of 97 % of the shorter side: share 0 gives 0.1 *
    // 0.97 * 240 = 23.28, share 1 gives 232.8, and 0.5 becomes 0.1 + 0.9 * 0.5 = 0.55.
    for (const SCase& c : {SCase{320.0f, 240.0f, 1.0f, 7.2f, 232.8f}, SCase{320.0f, 240.0f, 0.0f, 7.2f, 23.28f},
                           SCase{200.0f, 500.0f, 0.5f, 6.0f, 0.55f * 0.97f * 200.0f},
                           SCase{400.0f, 400.0f, 0.3f, 12.0f, 0.37f * 0.97f * 400.0f}})
    {
        const SLightmapViewRect rect = ComputeLightmapViewRect(c.m_fWidth, c.m_fHeight, c.m_fShare);
        EXPECT_FLOAT_EQ(rect.m_fMin, c.m_fMin) << c.m_fWidth << " x " << c.m_fHeight;
        EXPECT_FLOAT_EQ(rect.m_fMax, c.m_fMax) << c.m_fWidth << " x " << c.m_fHeight;
    }
}
} // namespace
