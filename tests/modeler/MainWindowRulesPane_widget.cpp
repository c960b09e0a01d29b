// The main window and the rules pane: the pane follows the active tree (disabled when the last closes), and a
// tree whose rule script is running (its stop question may be open) is not deleted under it: closing its tab
// or the program waits until the run has ended.
#include "MainWindowTestKit.h"
#include "model/TreeModel.h"
#include "scripts/RuleScript.h"
#include "tool_dialogs/ScriptPane.h"
#include "widgets/CodeEdit.h"

namespace
{
using MainWindowRulesPane = MainWindowShellTest;
} // namespace

TEST_F(MainWindowRulesPane, ThePaneFollowsTheActiveTree)
{
    MainWindow& window = Build();
    auto* pPane = window.findChild<CScriptPane*>("Rules");
    ASSERT_NE(pPane, nullptr);
    EXPECT_FALSE(pPane->isEnabled());
    CTreeWindow* pFirst = Open(SaveModel("first.gvm"));
    ASSERT_NE(pFirst, nullptr);
    pFirst->GetModel().m_cRuleScript.m_strScript = "-- first";
    CTreeWindow* pSecond = Open(SaveModel("second.gvm"));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isEnabled(); }, 5000));
    window.ActivateTreeWindow(pFirst);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->m_pScript->toPlainText() == "-- first"; }, 5000));
    for (int i = 0; i < 2; ++i)
        window.actionClose->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return SubWindows().isEmpty(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pPane->isEnabled(); }, 5000));
    EXPECT_TRUE(pPane->m_pScript->toPlainText().isEmpty());
}

TEST_F(MainWindowRulesPane, ClosingATreeWhoseScriptRunsWaitsForTheRun)
{
    MainWindow& window = Build();
    CTreeWindow* pTree = Open(SaveModel("running.gvm"));
    ASSERT_NE(pTree, nullptr);
    ASSERT_EQ(SubWindows().size(), 1);
    CRuleScript& script = pTree->GetModel().m_cRuleScript;
    // The run is further up the stack (its stop question open): the tab stays and the model lives.
    script.m_bRunning = true;
    window.actionClose->trigger();
    QTest::qWait(200);
    ASSERT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(TreeWindowOf(SubWindows().front()), pTree);
    EXPECT_TRUE(script.m_bRunning) << "the model is still there";
    // The program's close waits too.
    window.close();
    QTest::qWait(200);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(SubWindows().size(), 1);
    // The run ends: the tab that was asked to close goes.
    script.m_bRunning = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return SubWindows().isEmpty(); }, 5000));
}
