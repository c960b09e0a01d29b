#include "widgets/InterfaceColors.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(CurveEditorPalette, DarkThemeGivesLightTangentLines)
{
    SCurveEditorPalette palette;
    ApplyCurveEditorTheme(palette, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    EXPECT_EQ(palette.m_vecTangentLine, OxaVec4(0.7f, 0.7f, 0.7f, 1.0f));
    EXPECT_EQ(palette.m_vecWindow, OxaVec4(51 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1.0f));
    EXPECT_GT(palette.m_vecBackground.x, palette.m_vecWindow.x); // 150 % lighter
    EXPECT_EQ(palette.m_vecGrid.w, 1.0f);
    EXPECT_FLOAT_EQ(palette.m_vecGrid.x, (palette.m_vecBackground.x + palette.m_vecWindow.x) / 2);
    EXPECT_FLOAT_EQ(palette.m_vecCurveShadow.x, palette.m_vecWindow.x * 0.95f);
    EXPECT_EQ(palette.m_vecCurveShadow.w, 0.2f);
}

TEST(CurveEditorPalette, LightThemeTangentIsHalfTheGrid)
{
    SCurveEditorPalette palette;
    ApplyCurveEditorTheme(palette, QColor(200, 200, 200));
    EXPECT_FLOAT_EQ(palette.m_vecTangentLine.x, palette.m_vecGrid.x / 2);
    EXPECT_EQ(palette.m_vecTangentLine.w, 1.0f);
    // The fixed entries are untouched by the theme.
    EXPECT_EQ(palette.m_vecVarianceBand, SCurveEditorPalette().m_vecVarianceBand);
}

TEST(CurveEditorPalette, CurveColourCode)
{
    const SCurveEditorPalette p;
    const struct
    {
            unsigned int uiFlags;
            bool bProfile;
            bool bSecond;
            OxaVec4 vecColor;
    } aCases[] = {
        {0x10 | 0x1000, true, false, p.m_vecCurveKindC}, // the first test wins
        {0x10000 | 0x1000, true, false, OxaVec4(0.8f, 0.4f, 0.3f, 1.0f)},
        {0x1000 | 0x20000, true, true, p.m_vecCurveKindD},
        {0x20000, true, false, p.m_vecCurveKindE},
        {0, true, true, p.m_vecCurveDefault},
        {0, true, false, p.m_vecCurveKindB},
        {0x800, false, false, p.m_vecCurveKindA},
        {0x10, false, false, p.m_vecCurveDefault}, // profile flags do not colour parent curves
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CurveEditorCurveColor(p, c.uiFlags, c.bProfile, c.bSecond), c.vecColor) << std::hex << c.uiFlags;
}

TEST(CurveButtonColors, FlagsAndDisabledState)
{
    EXPECT_EQ(SplineButtonCurveColor(0x10 | 0x800, true, false), QColor(150, 150, 150));
    EXPECT_EQ(SplineButtonCurveColor(0x10 | 0x1000, true, true), QColor(230, 180, 0));
    EXPECT_EQ(SplineButtonCurveColor(0x10000, true, true), QColor(204, 102, 76));
    EXPECT_EQ(SplineButtonCurveColor(0x1000, true, true), QColor(69, 106, 242));
    EXPECT_EQ(SplineButtonCurveColor(0, true, true), QColor(124, 149, 164));
    EXPECT_EQ(SplineButtonCurveColor(0x40000, true, true), QColor(157, 192, 113));
    EXPECT_EQ(SplineButtonCurveColor(0x800, false, true), QColor(180, 0, 180));
    EXPECT_EQ(SplineButtonCurveColor(0x10, false, true), QColor(157, 192, 113));
}

TEST(GenerationEditorColors, HotSpotsNearTheLowerCorners)
{
    EXPECT_TRUE(IsOverGenerationEditorHotSpot({-1.98f, -1.875f}));
    EXPECT_TRUE(IsOverGenerationEditorHotSpot({1.98f + 0.6f, -1.875f}));
    EXPECT_FALSE(IsOverGenerationEditorHotSpot({1.98f, -1.875f + 0.7f}));
    EXPECT_FALSE(IsOverGenerationEditorHotSpot({0.0f, -1.875f}));
}
