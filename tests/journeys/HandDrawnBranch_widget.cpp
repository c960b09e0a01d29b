// A user draws a branch by hand on the bundled sample tree: in freehand editing with the hand-drawing tool, Space
// held and the left button pressed on the trunk, then dragged out; the next frame grows a "Branches" generator
// from the installed hand-drawing template (it shows in the "Generation" dock) with the new branch on the trunk in
// the view; Edit > Undo takes the branch and its generator away again.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <vector>

using HandDrawnBranchJourney = CJourneyTest;

namespace
{
// The trunk's spine point at the fraction of its rings.
OxaVec3 HandDrawnAlongTrunk(const CBranchNode& trunk, float f)
{
    const std::vector<SFrameVertex>& vecRings = trunk.m_sSkin.m_vecRings;
    const float fIndex = f * static_cast<float>(vecRings.size() - 1);
    const size_t i = std::min(static_cast<size_t>(fIndex), vecRings.size() - 2);
    const float w = fIndex - static_cast<float>(i);
    return vecRings[i].m_vecPosition + (vecRings[i + 1].m_vecPosition - vecRings[i].m_vecPosition) * w;
}
} // namespace

TEST_F(HandDrawnBranchJourney, ASpaceStrokeFromTheTrunkGrowsABranchesGenerator)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pTrunks = FindTrunkGenerator(model);
    ASSERT_NE(pTrunks, nullptr);
    auto* pTrunk = dynamic_cast<CBranchNode*>(pTrunks->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    CNodeManipulator& manipulator = display.m_nodeManipulator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit; }, 5000));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    QToolButton* pHandDraw = pPane->m_pFreehandPane->m_pHandDraw;
    ASSERT_NE(pHandDraw, nullptr);
    Click(pHandDraw, pHandDraw->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eFreehandTool == CNodeManipulator::c_nHandDrawTool; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-hand-draw-tool", before);

    // Space held, the left button pressed on the trunk at 40 % of its height and dragged sideways.
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const double dRatio = pView->devicePixelRatioF();
    const auto widgetPoint = [dRatio](const QPoint& pt) {
        return QPoint(static_cast<int>(pt.x() / dRatio), static_cast<int>(pt.y() / dRatio));
    };
    const std::optional<QPoint> ptStart = ProjectToView(display, before, HandDrawnAlongTrunk(*pTrunk, 0.4f));
    ASSERT_TRUE(ptStart.has_value());
    const size_t nGeneratorsBefore = model.m_vecGenerators.size();
    QTest::keyPress(pView, Qt::Key_Space);
    ASSERT_TRUE(g_pSysApp->IsSpaceDown());
    const QPoint ptPress = widgetPoint(*ptStart);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, ptPress);
    pView->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGenerators.size() == nGeneratorsBefore + 1; }, 10000))
        << "no generator from the hand-drawing template";
    for (int i = 1; i <= 8; ++i)
    {
        QTest::mouseMove(pView, ptPress + QPoint(i * 12, -i * 8));
        QTest::qWait(20);
    }
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, ptPress + QPoint(96, -64));
    QTest::keyRelease(pView, Qt::Key_Space);
    CGenerator* pBranches = model.m_vecGenerators.back();
    EXPECT_EQ(pBranches->GetName(), "Branches");
    EXPECT_EQ(pBranches->GetLevel(), pTrunks->GetLevel() + 1);
    EXPECT_TRUE(pBranches->m_bHandDrawn);
    ASSERT_EQ(pBranches->m_vecNodes.size(), 1u);
    EXPECT_EQ(pBranches->m_vecNodes.front()->GetParentNode(), pTrunk);
    EXPECT_FALSE(display.m_bStrokeActive);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage drawn = GrabView();
    SaveStep("2-branch-drawn", drawn);
    EXPECT_TRUE(PointAtGenerator(pBranches, false).has_value()) << "the new generator is not in the Generation dock";
    SaveStep("2b-generation-dock", GrabWindow());
    EXPECT_GT(CountChangedPixels(before, drawn, 16), 50) << "the view does not show the new branch";

    // Edit > Undo takes the branch and its generator back.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGenerators.size() == nGeneratorsBefore; }, 10000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-undone", GrabView());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
