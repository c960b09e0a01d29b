// The tree information dialog on its own: a map shown and written back, the ready values of the choice file
// (with "&" and a comma inside values), and the copy, paste and clear menu with the program's clipboard map.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "tool_dialogs/TreeInfoDialog.h"
#include "widgets/InterfaceCaches.h"
#include "widgets/MenuButton.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace
{
using TInfo = std::map<std::string, std::string>;

// Replaces only the application directory of the recording system object, which lets a test decide
// where the dialog looks for its choice file. The fixture names app/bin as that directory while
// WriteChoices writes to app/app_data, so the file is reached through the directory's parent.
class CChoicesSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string m_strApplicationDir;
};

// What a pop-up menu showed: its entries' texts and whether each was enabled.
struct SMenuSeen
{
        bool m_bSeen = false;
        // Raw action texts, so a value with one ampersand stands here with two. Entry i of this
        // list and entry i of m_listEnabled describe the same action.
        QStringList m_listEntries;
        QList<bool> m_listEnabled;
};

// Runs fnOpen, which pops a menu up, and chooses the enabled entry strEntry in it as a user does (the entry made
// current, Return pressed); with no such entry the menu is closed. Answers what the menu showed.
SMenuSeen ChooseInMenu(const std::function<void()>& fnOpen, const QString& strEntry)
{
    SMenuSeen seen;
    // The answer has to come from a timer started beforehand: fnOpen does not return while the
    // menu is open, and the ticks are delivered by the menu's own event loop.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&]() {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Ticks that arrive before the menu is on screen do nothing, and the timer simply tries
        // again 5 ms later.
        if (pMenu == nullptr || !pMenu->isVisible())
            return;
        // Stopped before the menu is touched, so that no further tick handles the same menu a
        // second time and doubles the recorded entries.
        timer.stop();
        seen.m_bSeen = true;
        QAction* pChosen = nullptr;
        for (QAction* pAction : pMenu->actions())
        {
            if (pAction->isSeparator())
                continue;
            seen.m_listEntries << pAction->text();
            seen.m_listEnabled << pAction->isEnabled();
            // The comparison uses the raw text, so a caller passes "Lichen && moss" to choose the
            // value "Lichen & moss". A disabled entry is recorded but cannot be chosen.
            if (pAction->text() == strEntry && pAction->isEnabled())
                pChosen = pAction;
        }
        if (pChosen == nullptr)
        {
            // Closing is what lets fnOpen return; a menu left open here would hang the test.
            pMenu->close();
            return;
        }
        pMenu->setActiveAction(pChosen);
        QTest::keyClick(pMenu, Qt::Key_Return);
    });
    timer.start();
    fnOpen();
    // When fnOpen opened no menu, the timer may not have fired at all; the result then has m_bSeen
    // false and both lists empty.
    timer.stop();
    return seen;
}

// Gives each test a temporary folder, a system object pointing into it and an empty clipboard map.
// The member order matters: m_scope is constructed from m_sysApp and must follow it, and since
// members are destroyed in reverse, the scope ends while m_sysApp still exists.
class TreeInfoDialogTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            ASSERT_TRUE(QDir(m_folder.Path()).mkpath("app/bin"));
            m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("app/bin");
            // The clipboard map lives for the process: every test starts as the program does.
            g_mapTreeInfoClipboard.clear();
        }
        void TearDown() override { g_mapTreeInfoClipboard.clear(); }
        void WriteChoices(const QByteArray& aText) { m_folder.WriteFile("app/app_data/TreeInfoChoices.ini", aText); }

        CTempFolder m_folder;
        CChoicesSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// Each case builds a dialog from m_mapIn, lets m_fnEdit check and change the fields, and compares
// the complete map from GetInfo. Comparing whole maps catches a key left behind as well as one
// that was lost.
TEST_F(TreeInfoDialogTest, TheFormShowsAMapAndWritesItBack)
{
    const struct
    {
            const char* m_szCase;
            TInfo m_mapIn;
            std::function<void(CTreeInfoDialog&)> m_fnEdit;
            TInfo m_mapOut;
    } aCases[] = {
        {"names and one key of its own, unchanged",
         {{"Names", "Oak"}, {"Age", "40"}},
         [](CTreeInfoDialog& d) {
             EXPECT_EQ(d.m_pNames->text(), "Oak");
             // "Age" is not one of the named fields, so it takes the first free row.
             EXPECT_EQ(d.m_apCustomKeys[0]->text(), "Age");
             EXPECT_EQ(d.m_apCustomValues[0]->text(), "40");
             EXPECT_TRUE(d.m_apCustomKeys[1]->text().isEmpty());
         },
         {{"Names", "Oak"}, {"Age", "40"}}},
        {"an emptied author is removed",
         {{"Author", "Someone"}, {"Height", "12 m"}},
         [](CTreeInfoDialog& d) {
             EXPECT_EQ(d.m_pAuthor->text(), "Someone");
             d.m_pAuthor->clear();
         },
         {{"Height", "12 m"}}},
        {"a value without a key goes under the empty key",
         {},
         [](CTreeInfoDialog& d) { d.m_apCustomValues[2]->setText("loose"); },
         {{"", "loose"}}},
        {"a key without a value is dropped",
         {{"Biome", "Savanna"}},
         [](CTreeInfoDialog& d) { d.m_apCustomKeys[0]->setText("Lonely"); },
         {{"Biome", "Savanna"}}},
        {"every named field and a description of several lines",
         {{"Names", "n"},
          {"ScientificNames", "s"},
          {"SpeciesCategories", "sc"},
          {"ModelCategories", "mc"},
          {"Biome", "b"},
          {"Height", "h"},
          {"Tags", "t"},
          {"Author", "a"},
          {"Description", "one\ntwo"}},
         [](CTreeInfoDialog& d) {
             EXPECT_EQ(d.m_pDescription->toPlainText(), "one\ntwo");
             EXPECT_EQ(d.m_pTags->text(), "t");
             EXPECT_TRUE(d.m_apCustomKeys[0]->text().isEmpty());
         },
         {{"Names", "n"},
          {"ScientificNames", "s"},
          {"SpeciesCategories", "sc"},
          {"ModelCategories", "mc"},
          {"Biome", "b"},
          {"Height", "h"},
          {"Tags", "t"},
          {"Author", "a"},
          {"Description", "one\ntwo"}}},
        {"seven keys of its own all survive, five in the rows in key order",
         {{"k1", "1"}, {"k2", "2"}, {"k3", "3"}, {"k4", "4"}, {"k5", "5"}, {"k6", "6"}, {"k7", "7"}, {"Names", "n"}},
         [](CTreeInfoDialog& d) {
             // The map is sorted by key, so k1 to k5 fill rows 0 to 4. k6 and k7 have no row to
             // show them, yet the expected output still holds both.
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(d.m_apCustomKeys[i]->text(), QString("k%1").arg(i + 1));
             EXPECT_EQ(d.m_apCustomValues[4]->text(), "5");
         },
         {{"k1", "1"}, {"k2", "2"}, {"k3", "3"}, {"k4", "4"}, {"k5", "5"}, {"k6", "6"}, {"k7", "7"}, {"Names", "n"}}},
        {"a row renamed to a key beyond the rows takes that key with the row's value",
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}},
         [](CTreeInfoDialog& d) { d.m_apCustomKeys[0]->setText("f"); },
         {{"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "1"}}},
    };
    // The renaming case in numbers: a to e fill the five rows and f=6 is kept outside them.
    // Renaming row 0 from a to f makes the row's value win, so the result has f=1, no a, and five
    // entries instead of six.
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        CTreeInfoDialog dialog(nullptr, c.m_mapIn);
        c.m_fnEdit(dialog);
        TInfo mapOut;
        dialog.GetInfo(mapOut);
        EXPECT_EQ(mapOut, c.m_mapOut);
    }

    // A map shown after another leaves nothing of the first behind, also of the keys beyond the rows.
    CTreeInfoDialog dialog(nullptr, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}});
    // The first map has six keys on purpose: f has no row, so emptying the visible fields alone
    // would still let it through to GetInfo.
    dialog.SetInfo({{"Tags", "x"}});
    TInfo mapOut;
    dialog.GetInfo(mapOut);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping;
    // a comma inside the initializer would split the macro's arguments.
    EXPECT_EQ(mapOut, (TInfo{{"Tags", "x"}}));
}

TEST_F(TreeInfoDialogTest, TheFormHasItsNamedRowsAndButtons)
{
    CTreeInfoDialog dialog(nullptr, {});
    EXPECT_EQ(dialog.windowTitle(), "Tree Info");
    EXPECT_EQ(dialog.m_pAu->text(), "Author");
    // Widgets and layouts are looked up by object name here, so renaming one in the form breaks
    // this test even if the dialog works the same.
    for (const char* szName : {"m_pNames", "m_pScientific", "m_pSpecies", "m_pModels", "m_pBiome", "m_pHeight",
                               "m_pTags", "m_pAuthor", "m_pCustom1", "m_pCustom5", "m_pCustom5Value"})
        EXPECT_NE(dialog.findChild<QLineEdit*>(szName), nullptr) << szName;
    // Eight named single-line fields plus five rows of a key and a value make 18. The description
    // is a plain text edit and is not counted.
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 18);
    // The form's spacing: 4 between the groups and rows, 2 between a field and its choice button.
    const struct
    {
            const char* m_szLayout;
            int m_nSpacing;
    } aSpacings[] = {{"verticalLayout", 4},    {"horizontalLayout_4", 4}, {"horizontalLayout_2", 2},
                     {"horizontalLayout", 2},  {"horizontalLayout_5", 2}, {"horizontalLayout_6", 2},
                     {"horizontalLayout_3", 2}};
    for (const auto& c : aSpacings)
    {
        const auto* pLayout = dialog.findChild<QBoxLayout*>(c.m_szLayout);
        ASSERT_NE(pLayout, nullptr) << c.m_szLayout;
        EXPECT_EQ(pLayout->spacing(), c.m_nSpacing) << c.m_szLayout;
    }
    const auto* pForm = dialog.findChild<QFormLayout*>("formLayout_2");
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(pForm->horizontalSpacing(), 4);
    EXPECT_EQ(pForm->verticalSpacing(), 4);
    // The bottom row: the clipboard button at the left, the spacer taking the room, OK and Cancel at the right.
    const auto* pBottom = dialog.findChild<QBoxLayout*>("horizontalLayout_4");
    // pBottom needs no null check of its own, since the loop above has already asserted that
    // horizontalLayout_4 exists.
    EXPECT_EQ(pBottom->stretch(1), 1);
    EXPECT_FALSE(dialog.m_pTagChoice->icon().isNull());
    EXPECT_FALSE(dialog.m_pCopyPaste->icon().isNull());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Only a failure to save the picture fails the test; the picture's content is not compared
    // with anything.
    EXPECT_FALSE(SaveTestArtifact(dialog.grab().toImage()).isEmpty());
}

TEST_F(TreeInfoDialogTest, ChoicesAreAppendedAfterACommaAndAnAmpersandStaysSingle)
{
    // A bare comma separates values in the file, while quotes hold "Dry, hot" together as one
    // value.
    WriteChoices("[General]\nTagChoices=first, second, Lichen & moss\nBiomeChoices=\"Dry, hot\", Wet\n");
    CTreeInfoDialog dialog(nullptr, {});
    SMenuSeen seen = ChooseInMenu([&]() { dialog.m_pTagChoice->click(); }, "first");
    // Qt reads a single ampersand in an action's text as a shortcut mark, so the menu shows it
    // doubled. The field must still receive it single, as checked after the third choice.
    EXPECT_EQ(seen.m_listEntries, (QStringList{"first", "second", "Lichen && moss"}));
    ChooseInMenu([&]() { dialog.m_pTagChoice->click(); }, "second");
    // The first choice went into an empty field without a leading comma; the second was added
    // after ", ".
    EXPECT_EQ(dialog.m_pTags->text(), "first, second");
    ChooseInMenu([&]() { dialog.m_pTagChoice->click(); }, "Lichen && moss");
    EXPECT_EQ(dialog.m_pTags->text(), "first, second, Lichen & moss");
    // A value may be chosen twice; a quoted value keeps its comma; closing the menu changes nothing.
    ChooseInMenu([&]() { dialog.m_pTagChoice->click(); }, "first");
    EXPECT_EQ(dialog.m_pTags->text(), "first, second, Lichen & moss, first");
    seen = ChooseInMenu([&]() { dialog.m_pBiomeChoice->click(); }, "Dry, hot");
    EXPECT_EQ(seen.m_listEntries, (QStringList{"Dry, hot", "Wet"}));
    EXPECT_EQ(dialog.m_pBiome->text(), "Dry, hot");
    ChooseInMenu([&]() { dialog.m_pBiomeChoice->click(); }, QString());
    EXPECT_EQ(dialog.m_pBiome->text(), "Dry, hot");
}

TEST_F(TreeInfoDialogTest, AMissingOrBrokenChoiceFileOrKeyOffersNothing)
{
    const struct
    {
            const char* m_szCase;
            const char* m_szFile; // null: no file
    } aCases[] = {
        {"no file", nullptr},
        {"no such key", "[General]\nTagChoices=a, b\n"},
        {"not an ini file", "\x01\x02[General\n=\n\xff\xfe"},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(c.m_szCase);
        // The cases share one folder, so the file of the previous case has to go first. The result
        // is ignored because the first case has nothing to remove.
        QFile::remove(m_folder.FilePath("app/app_data/TreeInfoChoices.ini"));
        if (c.m_szFile != nullptr)
            WriteChoices(c.m_szFile);
        CTreeInfoDialog dialog(nullptr, {{"Height", "tall"}});
        // The entry "a" exists only under TagChoices. If the height button read the wrong key, the
        // entry would be listed and chosen, changing "tall".
        const SMenuSeen seen = ChooseInMenu([&]() { dialog.m_pHeightChoice->click(); }, "a");
        EXPECT_TRUE(seen.m_listEntries.isEmpty());
        EXPECT_EQ(dialog.m_pHeight->text(), "tall");
    }
}

TEST_F(TreeInfoDialogTest, TheShippedChoiceFileOffersEveryList)
{
    // Uses the running test program's own directory instead of the temporary one, so this test
    // depends on the choice file being in place relative to the built binary.
    m_sysApp.m_strApplicationDir = QCoreApplication::applicationDirPath().toStdString();
    CTreeInfoDialog dialog(nullptr, {});
    QStringList listAll;
    for (CMenuToolButton* pButton : {dialog.m_pSpeciesChoice, dialog.m_pModelChoice, dialog.m_pBiomeChoice,
                                     dialog.m_pHeightChoice, dialog.m_pTagChoice})
    {
        const SMenuSeen seen = ChooseInMenu([&]() { pButton->click(); }, QString());
        EXPECT_FALSE(seen.m_listEntries.isEmpty()) << pButton->objectName().toStdString();
        listAll << seen.m_listEntries;
    }
    // Across all five lists there must be a value with an ampersand, doubled in the menu, and one
    // containing a comma, so both special cases occur in real data.
    EXPECT_TRUE(listAll.filter("&&").size() >= 1);
    EXPECT_TRUE(listAll.filter(", ").size() >= 1);
}

TEST_F(TreeInfoDialogTest, CopyMergesIntoTheClipboardMapAndPasteRestoresIt)
{
    QApplication::clipboard()->setText("before");
    CTreeInfoDialog first(nullptr, {{"Height", "20 m"}, {"Names", "Oak"}});
    // The clipboard map is empty, so Paste is disabled; ChooseInMenu then closes the menu and the
    // form keeps "Oak".
    SMenuSeen seen = ChooseInMenu([&]() { first.m_pCopyPaste->click(); }, "Paste");
    EXPECT_EQ(seen.m_listEntries, (QStringList{"Copy", "Paste", "Clear"}));
    EXPECT_EQ(seen.m_listEnabled, (QList<bool>{true, false, true}));
    EXPECT_EQ(first.m_pNames->text(), "Oak");

    ChooseInMenu([&]() { first.m_pCopyPaste->click(); }, "Copy");
    // Names comes before Height although the map sorts Height first, so the text does not follow
    // the map's key order.
    EXPECT_EQ(QApplication::clipboard()->text(), "Names:Oak\nHeight:20 m\n");
    EXPECT_EQ(g_mapTreeInfoClipboard, (TInfo{{"Height", "20 m"}, {"Names", "Oak"}}));

    // A later copy without a height keeps the earlier height for Paste.
    CTreeInfoDialog second(nullptr, {{"Names", "Elm"}, {"Own", "x"}});
    seen = ChooseInMenu([&]() { second.m_pCopyPaste->click(); }, "Copy");
    EXPECT_EQ(seen.m_listEnabled, (QList<bool>{true, true, true}));
    // The text is written from the merged map, not from the second form alone: Names is
    // overwritten with Elm, Own is added, and Height remains from the first copy.
    EXPECT_EQ(QApplication::clipboard()->text(), "Names:Elm\nHeight:20 m\nOwn:x\n");
    CTreeInfoDialog third(nullptr, {{"Author", "me"}});
    ChooseInMenu([&]() { third.m_pCopyPaste->click(); }, "Paste");
    TInfo mapOut;
    third.GetInfo(mapOut);
    // Author is gone, which shows that Paste replaces the form's content instead of merging into
    // it.
    EXPECT_EQ(mapOut, (TInfo{{"Height", "20 m"}, {"Names", "Elm"}, {"Own", "x"}}));

    ChooseInMenu([&]() { third.m_pCopyPaste->click(); }, "Clear");
    // Emptied so that the check below cannot be affected by the entries of the previous GetInfo.
    mapOut.clear();
    third.GetInfo(mapOut);
    EXPECT_TRUE(mapOut.empty());
    // An empty form copies nothing to the system clipboard's text, though the map keeps its entries.
    g_mapTreeInfoClipboard.clear();
    QApplication::clipboard()->setText("kept");
    ChooseInMenu([&]() { third.m_pCopyPaste->click(); }, "Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}
} // namespace
