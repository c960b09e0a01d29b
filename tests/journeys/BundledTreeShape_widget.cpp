// A user opens the bundled trees with File > Open: each is a tree standing up from the ground, every branch of it
// there, so that the generation editor shows no warning on any generator (a branch the kill ratio removed put
// one on "Branches").
#include "JourneyFixture.h"
#include "SampleTreeKit.h"
#include "generation_editor/GenerationEditorDockWidget.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/FrameVertex.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QColor>

namespace
{
using BundledTreeShapeJourney = CJourneyTest;

// The generation editor's warning badge: an orange triangle on a generator's box (the yellow glow of the
// generators a selected force acts on is another colour).
const QColor c_colWarningBadge(0xEB, 0xAA, 0x14);
} // namespace

TEST_F(BundledTreeShapeJourney, EachSampleOpensStandingWithEveryBranch)
{
    int nStep = 1;
    for (const char* szFile : {"sample_tree.gvm", "sample_tree_force.gvm"})
    {
        SCOPED_TRACE(szFile);
        CTreeWindow* pWindow = OpenSample(szFile);
        ASSERT_NE(nullptr, pWindow);
        const QImage window = GrabWindow();
        SaveStep(qPrintable(QString("%1-opened-%2").arg(nStep++).arg(QString(szFile).section('.', 0, 0))), window);

        // What the generation editor shows: the tree's four generators, none with a warning.
        auto* pEditor = Main().findChild<CGenerationEditorDockWidget*>();
        ASSERT_NE(nullptr, pEditor);
        const QRect rectEditor(pEditor->mapTo(&Main(), QPoint(0, 0)), pEditor->size());
        ASSERT_TRUE(window.rect().contains(rectEditor));
        EXPECT_EQ(CountPixels(window, c_colWarningBadge, 24, rectEditor), 0);
        EXPECT_TRUE(m_vecBoxTexts.empty());

        // The model behind it: the trunk on the root's centre growing up, its twelve branches at 45 degrees.
        const CTreeModel& model = ActiveModel();
        const std::vector<CBranchNode*> vecTrunks = PlacedBranchNodes(FindNamedGenerator(model, "Trunk"));
        ASSERT_EQ(vecTrunks.size(), 1u);
        const std::vector<SFrameVertex>& vecSpine = vecTrunks[0]->m_vecSpine;
        ASSERT_GE(vecSpine.size(), 2u);
        EXPECT_LT(vecSpine.front().m_vecPosition.Length(), 0.01f);
        EXPECT_GT(vecSpine.back().m_vecAxisC.z, 0.999f);
        const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(FindNamedGenerator(model, "Branches"));
        EXPECT_EQ(vecBranches.size(), 12u);
        for (const CBranchNode* pBranch : vecBranches)
            EXPECT_NEAR(pBranch->m_vecSpine.front().m_vecAxisC.z, std::cos(CSampleTreeKit::c_fTreeStartAngle * M_PI),
                        0.02);
    }
}
