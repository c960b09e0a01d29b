// The generation editor in the interactive main window: it shows the model of the active tree window and nothing
// once the last tree has closed.
#include "GenerationEditor.h"
#include "MainWindowTestKit.h"

#include "generators/Generator.h"

TEST_F(MainWindowShellTest, TheGenerationEditorFollowsTheActiveTree)
{
    MainWindow& window = Build();
    CGenerationEditor* pEditor = window.GetGenerationEditor();
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->GetModel(), nullptr);

    CTreeWindow* pOak = Open(SaveModel("oak.gvm", "Oak trunk"));
    ASSERT_NE(pOak, nullptr);
    EXPECT_EQ(pEditor->GetModel(), &pOak->GetTreeModel());
    CTreeWindow* pAsh = Open(SaveModel("ash.gvm", "Ash trunk", true));
    ASSERT_NE(pAsh, nullptr);
    ASSERT_NE(pAsh, pOak);
    ASSERT_EQ(pEditor->GetModel(), &pAsh->GetTreeModel());
    EXPECT_TRUE(pEditor->m_bFitPending);
    // Arranged: the trunk stands one level above the root, the leaves one above the trunk.
    pEditor->SlotArrangeGenerators();
    for (const CGenerator* pGenerator : pAsh->GetTreeModel().m_vecGenerators)
        EXPECT_EQ(pGenerator->m_vecCollapseTarget.y, 4.0f * static_cast<float>(pGenerator->GetLevel()))
            << pGenerator->GetName();
    EXPECT_GE(pEditor->m_boxGraph[3], 8.0f + 2.15f);

    m_listAnswers = {MessageBoxFlags::c_nNo, MessageBoxFlags::c_nNo};
    window.SlotCloseTab(1);
    EXPECT_EQ(pEditor->GetModel(), &pOak->GetTreeModel());
    window.SlotCloseTab(0);
    EXPECT_TRUE(SubWindows().isEmpty());
    EXPECT_EQ(pEditor->GetModel(), nullptr);
}
