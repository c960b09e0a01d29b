// A user opens the bundled sample tree with File > Open and looks at it.
#include "JourneyFixture.h"
#include "model/TreeModel.h"
#include "tree_window/TreeWindow.h"

using OpenSampleJourney = CJourneyTest;

TEST_F(OpenSampleJourney, TheSampleTreeOpensComputedInItsView)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    const QImage view = GrabView();
    SaveStep("1-opened-view", view);
    SaveStep("1-opened-window", GrabWindow());
    ASSERT_FALSE(view.isNull());
    EXPECT_GT(view.width(), 200);
    EXPECT_GT(view.height(), 200);
    EXPECT_TRUE(ActiveModel().m_bComputedOnce);
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
