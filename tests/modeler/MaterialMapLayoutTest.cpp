// The material pane's pure parts: the grid of the twelve map rows for a map area's size, the map editor's
// slider conversions and size titles, and the undo label of each map.
#include "asset_panes/AssetMaterialPane.h"

#include <gtest/gtest.h>

namespace
{
using Pane = CAssetMaterialPane;

TEST(MaterialMapLayout, GridForTheAreaSize)
{
    struct SCase
    {
            int w, h;
            int nColumns, nCellWidth, nCellHeight, nMinimumHeight;
            bool bShort6, bShort7;
    };
    const SCase aCases[] = {
        {300, 400, 3, 100, 100, 400, false, false}, // 3 columns come closest to 3 x 4
        {100, 400, 1, 100, 77, 924, false, false},  // two columns of 50 are narrower than 53: one column
        {130, 600, 2, 65, 100, 600, true, true},
        {40, 400, 1, 40, 77, 924, true, true}, // narrower than one cell: still one column
        {1100, 266, 11, 100, 133, 266, false, false}, // eleven columns in two rows, the second holding one map
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Pane::SMapLayout layout = Pane::ComputeMapLayout(c.w, c.h);
        EXPECT_EQ(layout.m_nColumns, c.nColumns);
        EXPECT_EQ(layout.m_nCellWidth, c.nCellWidth);
        EXPECT_EQ(layout.m_nCellHeight, c.nCellHeight);
        EXPECT_EQ(layout.m_nMinimumHeight, c.nMinimumHeight);
        EXPECT_EQ(layout.m_bShortSubsurface, c.bShort6);
        EXPECT_EQ(layout.m_bShortSubsurfaceAmount, c.bShort7);
    }
}

TEST(MaterialMapLayout, RowsKeepGapsBetweenColumns)
{
    const Pane::SMapLayout three = Pane::ComputeMapLayout(300, 400);
    EXPECT_EQ(three.m_aRows[0], QRect(0, 0, 98, 96));
    EXPECT_EQ(three.m_aRows[1], QRect(102, 0, 96, 96));
    EXPECT_EQ(three.m_aRows[2], QRect(202, 0, 98, 96));
    EXPECT_EQ(three.m_aRows[3], QRect(0, 100, 98, 96));
    EXPECT_EQ(three.m_aRows[11], QRect(202, 300, 98, 96));

    const Pane::SMapLayout one = Pane::ComputeMapLayout(100, 400);
    for (int i = 0; i < Pane::c_nMaps; ++i)
        EXPECT_EQ(one.m_aRows[static_cast<size_t>(i)], QRect(0, i * 77, 100, 73)) << i;

    const Pane::SMapLayout two = Pane::ComputeMapLayout(130, 600);
    EXPECT_EQ(two.m_aRows[0], QRect(0, 0, 63, 96));
    EXPECT_EQ(two.m_aRows[1], QRect(67, 0, 63, 96));
    EXPECT_EQ(two.m_aRows[11], QRect(67, 500, 63, 96));
}

TEST(MaterialMapLayout, MapEditorConversions)
{
    EXPECT_EQ(Pane::AdjustmentToSlider(0.25f), 5000);
    EXPECT_EQ(Pane::AdjustmentToSlider(-0.25f), -5000);
    EXPECT_EQ(Pane::AdjustmentToSlider(-0.04f), -2000);
    EXPECT_EQ(Pane::AdjustmentToSlider(0.0f), 0);
    EXPECT_FLOAT_EQ(Pane::SliderToAdjustment(-5000), -0.25f);
    EXPECT_FLOAT_EQ(Pane::SliderToAdjustment(3000), 0.09f);
    EXPECT_FLOAT_EQ(Pane::SliderToAdjustment(10000), 1.0f);

    EXPECT_EQ(Pane::MapSizeTitle(4096, 2048, 1024, 512), "Map  ( 1024 x 512 ) (Orig: 4096 x 2048 )");
    EXPECT_EQ(Pane::MapSizeTitle(4096, 2048, 4096, 2048), "Map  ( 4096 x 2048 )");
    EXPECT_EQ(Pane::MapSizeTitle(16, 16, 16, 16), "Map");
    EXPECT_EQ(Pane::MapSizeTitle(0, 0, 0, 0), "Map");
}

TEST(MaterialMapLayout, UndoLabelsByMap)
{
    const char* const aszLabels[Pane::c_nMaps] = {
        "color change",    "opacity change",  "normal change",          "gloss change",
        "specular change", "metallic change", "subsurfacecolor change", "subsurfaceamount change",
        "ao change",       "height change",   "custom change",          "custom2 change"};
    for (int i = 0; i < Pane::c_nMaps; ++i)
        EXPECT_STREQ(Pane::MapUndoLabel(i), aszLabels[i]) << i;
}
} // namespace
