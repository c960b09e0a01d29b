// The asset panes' add/remove dialog as a shown window: the names of new and duplicated entries, moving and
// removing rows with their selections, renames taken as typed, the pane selection a row shows, and Escape.
#include "RecordingSysApp.h"
#include "asset_panes/AssetAddRemoveDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <tuple>

namespace
{
class AssetAddRemoveDialogWidget : public ::testing::Test
{
    protected:
        void Open(const std::vector<SAssetEntry>& vecEntries, const char* szItemWord = "Material")
        {
            m_dialog.Setup(4, szItemWord, "Masks");
            m_dialog.m_vecEntries = vecEntries;
            m_dialog.m_fnShowAsset = [this](int nKind, int nValue, bool bByIndex) {
                m_vecShown.emplace_back(nKind, nValue, bByIndex);
            };
            m_dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_dialog, 30000));
            // The focus checks need the dialog to be the active window: a window an earlier test of the same
            // program showed can still hold the activation when the dialog is first exposed.
            m_dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&m_dialog, 30000));
            m_vecShown.clear();
        }
        void SelectRows(std::initializer_list<int> rows)
        {
            m_dialog.m_pwList->clearSelection();
            for (int r : rows)
                m_dialog.m_pwList->item(r)->setSelected(true);
        }
        std::vector<std::string> Names() const
        {
            std::vector<std::string> vecNames;
            for (const SAssetEntry& entry : m_dialog.m_vecEntries)
                vecNames.push_back(entry.Name);
            return vecNames;
        }
        // An in-place editor of the list is shown.
        bool EditorOpen() const
        {
            for (const QLineEdit* pEditor : m_dialog.m_pwList->viewport()->findChildren<QLineEdit*>())
                if (pEditor->isVisible())
                    return true;
            return false;
        }
        std::vector<int> SelectedRows() const
        {
            std::vector<int> vecRows;
            for (int i = 0; i < m_dialog.m_pwList->count(); ++i)
                if (m_dialog.m_pwList->item(i)->isSelected())
                    vecRows.push_back(i);
            return vecRows;
        }

        CNeutralSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CAssetAddRemoveDialog m_dialog{nullptr};
        std::vector<std::tuple<int, int, bool>> m_vecShown;
};

TEST_F(AssetAddRemoveDialogWidget, AddNewNamesTheEntryUniquelyAndOpensItsEditor)
{
    Open({{"Material", 3}, {"Material 2", 4}});
    EXPECT_FALSE(m_dialog.m_pwRemove->isEnabled());
    EXPECT_TRUE(m_dialog.m_pwDuplicate->isEnabled());
    QTest::mouseClick(m_dialog.m_pwAdd, Qt::LeftButton);
    ASSERT_EQ(m_dialog.m_vecEntries.size(), 3u);
    EXPECT_EQ(m_dialog.m_vecEntries[2].Name, "Material 3");
    EXPECT_EQ(m_dialog.m_vecEntries[2].ID, -1);
    EXPECT_EQ(m_dialog.m_vecEntries[2].SourceID, -1);
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(SelectedRows(), std::vector<int>{2});
    // A plain new entry stands for no asset: nothing is shown.
    EXPECT_TRUE(m_vecShown.empty());
}

TEST_F(AssetAddRemoveDialogWidget, UniqueNames)
{
    Open({{"Bark", 1}, {"Bark 2", 2}, {"Leaf ", 3}, {"Leaf 2147483647", 4}, {"Twig 07", 5}});
    const std::pair<const char*, const char*> asCases[] = {
        {"Moss", "Moss"},          {"Bark", "Bark 3"},
        {"Leaf ", "Leaf  2"},      // the empty last word is kept, and is no number
        {"Leaf 2147483647", "Leaf 2147483647 2"}, // one more would not fit in 32 bits
        {"Twig 07", "Twig 8"},
    };
    for (const auto& [szName, szUnique] : asCases)
        EXPECT_EQ(m_dialog.MakeUniqueName(szName), szUnique) << szName;
}

TEST_F(AssetAddRemoveDialogWidget, DuplicatesAreNamedAfterTheirEntryAndCopyTheSameAsset)
{
    Open({{"Bark 5", 12}, {"Moss", 13}});
    for (int i = 0; i < 3; ++i)
    {
        SelectRows({0});
        QTest::mouseClick(m_dialog.m_pwDuplicate, Qt::LeftButton);
        EXPECT_EQ(SelectedRows(), std::vector<int>{1});
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Bark 5", "Bark 5 Copy 3", "Bark 5 Copy 2", "Bark 5 Copy", "Moss"}));
    SelectRows({3});
    QTest::mouseClick(m_dialog.m_pwDuplicate, Qt::LeftButton);
    ASSERT_EQ(m_dialog.m_vecEntries.size(), 6u);
    EXPECT_EQ(m_dialog.m_vecEntries[4].Name, "Bark 5 Copy Copy");
    for (size_t i = 1; i <= 4; ++i)
    {
        EXPECT_EQ(m_dialog.m_vecEntries[i].ID, -1);
        EXPECT_EQ(m_dialog.m_vecEntries[i].SourceID, 12) << i;
    }

    // A duplicate shows its source asset in the pane; a plain new entry shows nothing.
    EXPECT_TRUE(EditorOpen());
    m_vecShown.clear();
    SelectRows({2});
    m_dialog.m_pwList->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    ASSERT_FALSE(m_vecShown.empty());
    EXPECT_EQ(m_vecShown.back(), std::make_tuple(4, 12, false));
    QTest::mouseClick(m_dialog.m_pwAdd, Qt::LeftButton);
    m_vecShown.clear();
    m_dialog.m_pwList->setCurrentRow(6, QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(m_vecShown.empty());
}

TEST_F(AssetAddRemoveDialogWidget, MovingAndRemovingRows)
{
    Open({{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    SelectRows({1, 2});
    QTest::mouseClick(m_dialog.m_pwMoveUp, Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "A", "D"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(m_dialog.m_pwOk->hasFocus());

    // The first two rows: they trade places and only the first stays selected.
    QTest::mouseClick(m_dialog.m_pwMoveUp, Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B", "A", "D"}));
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    QTest::mouseClick(m_dialog.m_pwMoveUp, Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"C", "B", "A", "D"}));
    EXPECT_TRUE(SelectedRows().empty());

    SelectRows({0, 1});
    QTest::mouseClick(m_dialog.m_pwMoveDown, Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));
    SelectRows({3});
    QTest::mouseClick(m_dialog.m_pwMoveDown, Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_TRUE(SelectedRows().empty());
    EXPECT_FALSE(m_dialog.m_pwRemove->isEnabled());

    SelectRows({1, 3});
    QTest::mouseClick(m_dialog.m_pwRemove, Qt::LeftButton);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(SelectedRows(), std::vector<int>{1}); // the row now at the first removed row's place
    SelectRows({0, 1});
    QTest::mouseClick(m_dialog.m_pwRemove, Qt::LeftButton);
    EXPECT_TRUE(m_dialog.m_vecEntries.empty());
}

TEST_F(AssetAddRemoveDialogWidget, RenamesAreTakenAsTyped)
{
    Open({{"A", 1}, {"B", 2}});
    m_dialog.m_pwList->item(1)->setText("A");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "A"}));
    m_dialog.m_pwList->item(0)->setText("");
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "A"}));
    EXPECT_EQ(m_dialog.m_vecEntries[0].ID, 1);
}

TEST_F(AssetAddRemoveDialogWidget, EscapeRejectsTheModalRun)
{
    m_dialog.m_vecEntries = {{"A", 1}};
    QTimer::singleShot(0, [this] {
        QTest::qWaitForWindowExposed(&m_dialog, 30000);
        m_dialog.m_pwList->item(0)->setText("Renamed");
        QTest::keyClick(&m_dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(m_dialog.exec(), 0);
    QTimer::singleShot(0, [this] {
        QTest::qWaitForWindowExposed(&m_dialog, 30000);
        QTest::mouseClick(m_dialog.m_pwOk, Qt::LeftButton);
    });
    EXPECT_EQ(m_dialog.exec(), 1);
}
} // namespace
