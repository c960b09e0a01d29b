// The freehand pane's decisions without widgets: the message for each page and node, the bend cursor steps,
// the curve-fit scalar of "More" and "Fewer", and the slider conversions.
#include "property_pane/FreehandPaneRules.h"

#include "nodes/core/NodeEditData.h"

#include <functional>
#include <gtest/gtest.h>

TEST(FreehandPaneRules, MessageForEachPageAndNode)
{
    SFreehandModeFacts able;
    able.m_bHasNode = true;
    able.m_bCanDisplace = able.m_bCanHoldFeatures = able.m_bCanPaintColors = able.m_bComputesVertexColors = true;
    able.m_bCanBend = able.m_bHasEditableGeometry = true;
    struct SCase
    {
            int nPage;
            std::function<void(SFreehandModeFacts&)> fnChange;
            const char* szMessage;
            bool bRefresh;
    };
    const SCase aCases[] = {
        {eFreehandPageBend, [](SFreehandModeFacts&) {}, "", true},
        {eFreehandPageTrim, [](SFreehandModeFacts& f) { f.m_bHasNode = false; }, "", true},
        {eFreehandPageHandDraw, [](SFreehandModeFacts& f) { f.m_bHasNode = false; }, "", true},
        {eFreehandPageClickPlace, [](SFreehandModeFacts& f) { f.m_bHasNode = false; }, "", true},
        {eFreehandPageBend, [](SFreehandModeFacts& f) { f.m_bHasNode = false; }, "Please select a node", false},
        {eFreehandPageTrim, [](SFreehandModeFacts& f) { f.m_bGrowth = true; f.m_bHasNode = false; },
         "Please select a node", false},
        {eFreehandPageTrim, [](SFreehandModeFacts& f) { f.m_bGrowth = true; }, "Disable growth to use freehand editing",
         false},
        {eFreehandPageDisplacement, [](SFreehandModeFacts& f) { f.m_bGrowth = true; f.m_bCanDisplace = false; },
         "Disable growth to use freehand editing", false},
        {eFreehandPageDisplacement, [](SFreehandModeFacts& f) { f.m_bCanDisplace = false; },
         "The current node cannot be displaced", true},
        {eFreehandPageFeatures, [](SFreehandModeFacts& f) { f.m_bCanHoldFeatures = false; },
         "The current node cannot contain feature vertices", true},
        {eFreehandPageColors, [](SFreehandModeFacts& f) { f.m_bCanPaintColors = false; f.m_bComputesVertexColors = false; },
         "The current node cannot be painted", true},
        {eFreehandPageColors, [](SFreehandModeFacts& f) { f.m_bComputesVertexColors = false; },
         "Enable vertex colors on the 'Tree' generator", true},
        {eFreehandPageBend, [](SFreehandModeFacts& f) { f.m_bCanBend = false; },
         "The selected node cannot be bent with this tool", true},
        {eFreehandPageVertexEdit, [](SFreehandModeFacts& f) { f.m_bHasEditableGeometry = false; },
         "Vertex editing is not available for the selected node", true},
    };
    for (const SCase& c : aCases)
    {
        SFreehandModeFacts facts = able;
        facts.m_nPage = c.nPage;
        c.fnChange(facts);
        const SFreehandModeMessage message = FreehandModeMessage(facts);
        EXPECT_EQ(message.m_strText.toStdString(), c.szMessage) << c.nPage;
        EXPECT_EQ(message.m_bRefreshPage, c.bRefresh) << c.szMessage;
    }
}

TEST(FreehandPaneRules, BendCursorCurveFitAndSliders)
{
    EXPECT_EQ(SteppedBendIndex(0, 3, -1), 0);
    EXPECT_EQ(SteppedBendIndex(3, 3, 1), 3);
    EXPECT_EQ(SteppedBendIndex(2, 3, 1), 3);
    EXPECT_EQ(SteppedBendIndex(5, 3, -1), 3) << "a cursor past the list comes back within it";
    EXPECT_DOUBLE_EQ(ScaledCurveFitValue(2.0, 2.0, true), 3.0);
    EXPECT_DOUBLE_EQ(ScaledCurveFitValue(2.0, 1.5, true), 2.5);
    EXPECT_DOUBLE_EQ(ScaledCurveFitValue(2.0, 2.0, false), 1.0);
    EXPECT_DOUBLE_EQ(ScaledCurveFitValue(2.0, 1.5, false), 0.5);
    EXPECT_EQ(SliderPositionOf(0.275f, 99), 27);
    EXPECT_EQ(SliderPositionOf(0.25f, 999), 250);
    EXPECT_EQ(SettingOfSlider(99, 99), 1.0f);
    EXPECT_EQ(SettingOfSlider(0, 0), 0.0f);
}

TEST(FreehandPaneRules, ClickRowTexts)
{
    SClickPlacement sClick;
    sClick.m_nGroup = 3;
    sClick.m_fStart = 0.125f;
    sClick.m_fAngle = 0.5f;
    sClick.m_nFirstIndex = 21;
    EXPECT_EQ(ClickRowText(sClick).toStdString(), "ID: 3\t(p: 0.13, r: 0.50)");
    sClick.m_bOnSurface = true;
    EXPECT_EQ(ClickRowText(sClick).toStdString(), "ID: 3\t(tri: 21)");
}
