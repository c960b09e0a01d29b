// A user opens the bundled sample tree, selects the trunk generator in the generation editor and presses the
// ribbon's "Freehand": the property pane shows the freehand pane. "Bend" shows its page with the sliders at the
// tool's settings; "Vertex" > "Edit" and then "All" select every vertex of the trunk; "Hand Draw" > "Convert to
// hand drawn" makes the trunk hand drawn, and Edit > Undo names that step.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/VertexEditor.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/Sliders.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using FreehandPaneJourney = CJourneyTest;

TEST_F(FreehandPaneJourney, BendVertexSelectionAndHandDrawnConversionFromThePane)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    SaveStep("1-opened", GrabWindow());

    CTreeModel& model = ActiveModel();
    CGenerator* pTrunks = FindTrunkGenerator(model);
    ASSERT_NE(pTrunks, nullptr);
    CNode* pTrunk = pTrunks->m_vecNodes.front();
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));

    // The ribbon's "Freehand": the pane shows in place of the rows.
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pTrunk);
    CPropertyBar* pBar = PropertyPane();
    ASSERT_NE(pBar, nullptr);
    CFreehandWidget* pPane = pBar->m_pFreehandPane;
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->isVisible(); }, 5000));
    SaveStep("2-freehand-pane", GrabWindow());

    // "Bend": its page, the sliders at the manipulator's bend size and curvature, no message.
    manipulator.m_fRangeWidth = 0.4f;
    manipulator.m_fCurvature = 0.7f;
    Click(pPane->m_pBend, pPane->m_pBend->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pStack->currentIndex() == 3; }, 5000));
    EXPECT_EQ(manipulator.m_eFreehandTool, CNodeManipulator::c_nBendTool);
    EXPECT_EQ(pPane->m_pwBendBrushSize->value(), 400);
    EXPECT_EQ(pPane->m_pwBendBrushCurvature->value(), 699) << "trunc(999 x 0.7 + 0.5)";
    EXPECT_TRUE(pPane->m_pStack->isEnabled());
    EXPECT_FALSE(pPane->m_pwModeMessage->isVisible());
    EXPECT_TRUE(pPane->m_pwBendBrushSize->isVisible());
    SaveStep("3-bend-page", GrabWindow());

    // "Vertex" > "Edit", then "All": every vertex of the trunk's record is selected.
    Click(pPane->m_pVertexEdit, pPane->m_pVertexEdit->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pStack->currentIndex() == 5; }, 5000));
    EXPECT_EQ(manipulator.m_eFreehandTool, CNodeManipulator::c_nVertexEditTool);
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pwVertexSelectAll->isEnabled() && pPane->m_pwVertexSelectAll->isVisible(); }, 5000));
    Click(pPane->m_pwVertexSelectAll, pPane->m_pwVertexSelectAll->rect().center());
    CVertexEditor* pEditor = pTrunk->GetVertexEditor(manipulator.m_nVertexEditSkin, manipulator.m_nVertexEditLod, false);
    ASSERT_NE(pEditor, nullptr);
    ASSERT_FALSE(pEditor->m_vecStates.empty());
    EXPECT_EQ(pEditor->m_nSelectedCount, static_cast<int>(pEditor->m_vecStates.size()));
    for (const SVertexState& sState : pEditor->m_vecStates)
        ASSERT_TRUE(sState.bSelected);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-vertices-selected", GrabWindow());

    // "Hand Draw" > "Convert to hand drawn": the trunk is hand drawn, with its undo step.
    Click(pPane->m_pHandDraw, pPane->m_pHandDraw->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pStack->currentIndex() == 4; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pwConvertButton->isEnabled(); }, 5000));
    Click(pPane->m_pwConvertButton, pPane->m_pwConvertButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTrunk->m_pHandDrawn != nullptr; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main().actionUndo->text().contains(QStringLiteral("Toggle hand drawn")); }, 5000))
        << Main().actionUndo->text().toStdString();
    SaveStep("5-hand-drawn", GrabWindow());
}
