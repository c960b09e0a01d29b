// The main window's "Tree info..." command on a real tree window: OK replaces the root node's map under one undo
// step that Edit > Undo takes back, Cancel changes nothing, and the file saved afterwards holds the new items.
#include "MainWindowTestKit.h"
#include "ModelFileText.h"

#include "tool_dialogs/TreeInfoDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <pugixml.hpp>

namespace
{
using TInfo = std::map<std::string, std::string>;

class MainWindowTreeInfoTest : public MainWindowShellTest
{
    protected:
        // Runs the command; fnAnswer sees the dialog once it shows and answers it. True when it showed.
        bool RunTreeInfo(const std::function<void(CTreeInfoDialog&)>& fnAnswer)
        {
            bool bShown = false;
            QTimer timer;
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [&]() {
                auto* pDialog = qobject_cast<CTreeInfoDialog*>(QApplication::activeModalWidget());
                if (pDialog == nullptr)
                    return;
                timer.stop();
                bShown = true;
                fnAnswer(*pDialog);
                if (pDialog->isVisible())
                    pDialog->reject();
            });
            timer.start();
            m_pMain->TreeInfo();
            timer.stop();
            return bShown;
        }
};

TEST_F(MainWindowTreeInfoTest, OkReplacesTheRootMapUnderOneUndoStepAndCancelChangesNothing)
{
    Build();
    // Without a tree window nothing is asked.
    EXPECT_FALSE(RunTreeInfo([](CTreeInfoDialog&) {}));

    CTreeWindow* pWindow = Open(SaveModel("info.gvm"));
    ASSERT_NE(pWindow, nullptr);
    CStartNode* pRoot = pWindow->GetModel().m_pRootNode;
    ASSERT_NE(pRoot, nullptr);
    const TInfo mapBefore{{"Names", "Oak"}, {"Author", "Old"}, {"a", "1"}, {"b", "2"},
                          {"c", "3"},       {"d", "4"},        {"e", "5"}, {"f", "6"}};
    pRoot->m_mapTreeInfo = mapBefore;
    const size_t nSteps = pWindow->GetUndoStack().size();

    // Cancel, Escape and closing, with fields edited, change nothing and record nothing.
    const std::function<void(CTreeInfoDialog&)> afnLeave[] = {
        [](CTreeInfoDialog& dialog) { dialog.buttonBox->button(QDialogButtonBox::Cancel)->click(); },
        [](CTreeInfoDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](CTreeInfoDialog& dialog) { dialog.close(); },
    };
    for (const auto& fnLeave : afnLeave)
    {
        EXPECT_TRUE(RunTreeInfo([&](CTreeInfoDialog& dialog) {
            dialog.m_pAuthor->setText("Someone else");
            fnLeave(dialog);
        }));
        EXPECT_EQ(pRoot->m_mapTreeInfo, mapBefore);
        EXPECT_EQ(pWindow->GetUndoStack().size(), nSteps);
    }

    // OK: the shown map comes back with the edits; the keys beyond the five rows stay.
    EXPECT_TRUE(RunTreeInfo([](CTreeInfoDialog& dialog) {
        EXPECT_EQ(dialog.m_pNames->text(), "Oak");
        dialog.m_pAuthor->setText("Ann");
        dialog.m_pNames->clear();
        dialog.m_pTags->setText("Evergreen");
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    }));
    const TInfo mapAfter{
        {"Author", "Ann"}, {"Tags", "Evergreen"}, {"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"},
        {"f", "6"}};
    EXPECT_EQ(pRoot->m_mapTreeInfo, mapAfter);
    ASSERT_EQ(pWindow->GetUndoStack().size(), nSteps + 1);
    EXPECT_EQ(CTreeDocument::GetNewestLabel(pWindow->GetUndoStack()), "file info");

    // The saved file holds the new items.
    const QString strSaved = m_folder.FilePath("trees/info-saved.gvm");
    ASSERT_TRUE(pWindow->SaveModelFile(strSaved.toStdString()));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(ReadModelFileText(strSaved.toStdString()).c_str()));
    TInfo mapSaved;
    for (const pugi::xpath_node& item : document.select_nodes("//TreeInfo/Item"))
        mapSaved[item.node().attribute("Key").value()] = item.node().attribute("Value").value();
    EXPECT_EQ(mapSaved, mapAfter);

    // Edit > Undo brings the old map back.
    m_pMain->SlotUndo();
    EXPECT_EQ(pWindow->GetModel().m_pRootNode->m_mapTreeInfo, mapBefore);
}
} // namespace
