// The season selector's arithmetic without its widgets: where Previous and Next jump among the labels, the slider
// value of a position, and where a label stands and is hit over the slider.
#include "property_pane/SeasonLabelSteps.h"

#include <gtest/gtest.h>

namespace
{
std::vector<SSeasonLabel> SeasonDefaultLabels()
{
    return {{"Spring", 0.0f}, {"Summer", 0.333f}, {"Autumn", 0.666f}, {"Winter", 1.0f}};
}

struct SSeasonStepCase
{
        float m_fSeason;
        bool m_bNext;
        int m_nLabel;
        int m_nSlider;
};
} // namespace

TEST(SeasonLabelSteps, PreviousAndNextJumpToNeighboursAndWrap)
{
    const std::vector<SSeasonLabel> vecLabels = SeasonDefaultLabels();
    const SSeasonStepCase aCases[] = {
        {0.5f, true, 2, 6660},    // Autumn
        {0.5f, false, 1, 3330},   // Summer
        {1.0f, true, 0, 0},       // wraps to Spring
        {0.0f, false, 3, 10000},  // wraps to Winter
        {0.333f, false, 0, 0},    // standing on Summer: its neighbour, not itself
        {0.333f, true, 2, 6660},  // and on to Autumn
        {0.331f, true, 1, 3330},  // 0.002 before Summer: Summer
        {0.3325f, true, 2, 6660}, // within 0.001 of Summer counts as on it
        {0.6655f, true, 3, 10000},
    };
    for (const SSeasonStepCase& c : aCases)
    {
        const int nLabel = FindSeasonLabelStep(vecLabels, c.m_fSeason, c.m_bNext);
        EXPECT_EQ(nLabel, c.m_nLabel) << c.m_fSeason << (c.m_bNext ? " next" : " previous");
        if (nLabel >= 0)
        {
            EXPECT_EQ(SeasonSliderValue(vecLabels[nLabel].m_fPosition, 10000), c.m_nSlider) << c.m_fSeason;
        }
    }
    // A label exactly the tolerance away counts as a neighbour, not as standing on it.
    const std::vector<SSeasonLabel> vecEdges = {{"Before", 0.25f - 0.001f}, {"After", 0.25f + 0.001f}};
    EXPECT_EQ(FindSeasonLabelStep(vecEdges, 0.25f, true), 1);
    EXPECT_EQ(FindSeasonLabelStep(vecEdges, 0.25f, false), 0);
    EXPECT_EQ(FindSeasonLabelStep({}, 0.5f, true), -1);
    EXPECT_EQ(FindSeasonLabelStep({}, 0.5f, false), -1);
    // One label: both ways land on it.
    EXPECT_EQ(FindSeasonLabelStep({{"Only", 0.5f}}, 0.5f, true), 0);
    EXPECT_EQ(FindSeasonLabelStep({{"Only", 0.5f}}, 0.5f, false), 0);
}

TEST(SeasonLabelSteps, SliderValueRoundsToTheNearestStep)
{
    EXPECT_EQ(SeasonSliderValue(0.0f, 10000), 0);
    EXPECT_EQ(SeasonSliderValue(1.0f, 10000), 10000);
    EXPECT_EQ(SeasonSliderValue(0.12345f, 10000), 1235);
    EXPECT_EQ(SeasonSliderValue(0.12344f, 10000), 1234);
}

TEST(SeasonLabelSteps, LabelButtonsStandCentredOverTheirPositionsOneLineAboveTheSlider)
{
    // A slider from x 30 to 229 (200 pixels) with its top at 40; text 40 wide and 14 high.
    EXPECT_EQ(SeasonLabelButtonRect(0.0f, 40, 14, 30, 40, 229), QRect(10, 12, 40, 14));
    EXPECT_EQ(SeasonLabelButtonRect(0.5f, 40, 14, 30, 40, 229), QRect(110, 12, 40, 14));
    EXPECT_EQ(SeasonLabelButtonRect(1.0f, 40, 14, 30, 40, 229), QRect(210, 12, 40, 14));
    // Truncated, not rounded: 0.333 x 200 - 21 + 30 = 75.6.
    EXPECT_EQ(SeasonLabelButtonRect(0.333f, 42, 15, 30, 40, 229).left(), 75);
    EXPECT_EQ(SeasonLabelButtonRect(0.333f, 42, 15, 30, 40, 229).top(), 10);
}

TEST(SeasonLabelSteps, HitAreaLiesOverTheUsableTrackJustAboveTheSlider)
{
    // The track inset: x (229 - 30 - 18) - 20 + 40.
    const QRectF rectStart = SeasonLabelHitRect(0.0f, 40, 30, 40, 229);
    EXPECT_DOUBLE_EQ(rectStart.left(), 20.0);
    EXPECT_DOUBLE_EQ(rectStart.top(), 24.0);
    EXPECT_DOUBLE_EQ(rectStart.width(), 40.0);
    EXPECT_DOUBLE_EQ(rectStart.height(), 16.0);
    EXPECT_DOUBLE_EQ(SeasonLabelHitRect(1.0f, 40, 30, 40, 229).left(), 201.0);
    EXPECT_TRUE(SeasonLabelHitRect(0.5f, 40, 30, 40, 229).contains(QPointF(110.5, 30.0)));
    EXPECT_FALSE(SeasonLabelHitRect(0.5f, 40, 30, 40, 229).contains(QPointF(110.5, 41.0)));
}

TEST(SeasonLabelSteps, SortingOrdersByPosition)
{
    std::vector<SSeasonLabel> vecLabels = SeasonDefaultLabels();
    vecLabels.insert(vecLabels.begin(), {"New", 0.8f});
    SortSeasonLabels(vecLabels);
    std::vector<std::string> vecNames;
    for (const SSeasonLabel& sLabel : vecLabels)
        vecNames.push_back(sLabel.m_strName);
    EXPECT_EQ(vecNames, (std::vector<std::string>{"Spring", "Summer", "Autumn", "New", "Winter"}));
}
