// A user opens the sample tree, the tool bar follows the model's draw flags, and the switch to node editing
// shows on the edit buttons.
#include "JourneyFixture.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "tree_window/TreeWindow.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using ToolBarStateJourney = CJourneyTest;

TEST_F(ToolBarStateJourney, TheToolBarFollowsTheDrawFlagsAndTheEditMode)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    SaveStep("1-opened", GrabWindow());

    // A model shows its leaves, and the action says so after a refresh.
    CTreeModel& model = ActiveModel();
    QAction* pLeaves = nullptr;
    for (QAction* pAction : pWindow->m_vecDrawFlagActions)
        if (pAction->text() == "Leaves\t1")
            pLeaves = pAction;
    ASSERT_NE(pLeaves, nullptr);
    pLeaves->setChecked(false);
    g_pSysApp->RequestToolbarRefresh();
    EXPECT_TRUE(QTest::qWaitFor([pLeaves]() { return pLeaves->isChecked(); }, 5000));

    // The leaves are switched off in the model (a geometry category): after a refresh their action shows
    // unchecked.
    model.m_uiDrawMask &= ~0x3u;
    g_pSysApp->RequestToolbarRefresh();
    pLeaves->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([pLeaves]() { return !pLeaves->isChecked(); }, 5000));
    SaveStep("2-leaves-off", GrabWindow());

    // Node editing through the switch checks the middle edit button and no other.
    ASSERT_EQ(pWindow->m_DisplaySystem.m_nodeManipulator.m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    pWindow->SlotAllowNodeEditing();
    EXPECT_EQ(pWindow->m_DisplaySystem.m_nodeManipulator.m_eEditMode, CNodeManipulator::c_nNodeEdit);
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    EXPECT_EQ(pWindow->m_pNodeButton->objectName(), "MiddleRibbon");
    EXPECT_TRUE(pWindow->m_pNodeButton->isChecked());
    EXPECT_FALSE(pWindow->m_pGeneratorButton->isChecked());
    EXPECT_FALSE(pWindow->m_pFreehandButton->isChecked());
    SaveStep("3-node-edit", GrabWindow());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
