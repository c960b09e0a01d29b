// The main form's commands on a loaded tree, one table row per action with its effect on the model, the document
// or the windows; and the window as it first opens: a centre of half the screen, whole dock titles, ribbon
// labels above their buttons, a stored geometry kept on the screen.
#include "MainWindowTestKit.h"
#include "export_dialog/CombinedExportDialog.h"
#include "property_pane/PropertyBar.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <algorithm>

namespace
{
// Returns the first generator of that name in list order, or null. The command tests read a change
// from it: after a rename "Stem" is found, and after an undo or a revert "Trunk" is found again.
CGenerator* FindGenerator(CTreeModel& model, const std::string& strName)
{
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator->GetName() == strName)
            return pGenerator;
    return nullptr;
}

// A change the user makes and the Edit menu records: the trunk renamed.
void RenameTrunk(MainWindow& window, CTreeModel& model, const char* szName)
{
    CGenerator* pTrunk = FindGenerator(model, "Trunk");
    // Without a generator called "Trunk" the last one in the list is renamed instead, so the list
    // must not be empty.
    if (pTrunk == nullptr)
        pTrunk = model.m_vecGenerators.back();
    // Saved before the name changes, because the step has to hold the old name for the undo. The
    // text "rename" comes back in the menu as "Undo rename".
    window.SaveUndoState(pTrunk, "rename", false);
    pTrunk->SetName(szName);
    // The step closes when the event loop has the control again.
    QTest::qWait(20);
}
} // namespace

// Runs every row on a freshly built window with a newly opened tree: prepare, trigger the action,
// check. Answers to message boxes are laid down in m_listAnswers beforehand, and the boxes shown
// are read from m_vecBoxes afterwards.
TEST_F(MainWindowShellTest, EachMenuCommandDoesWhatItSays)
{
    struct SCase
    {
            const char* m_szName;
            // A pointer to a member names the action before any window exists; the loop binds it
            // to the window of its row.
            QAction* Ui_MainWindow::*m_pAction;
            // Prepares the tree (and the answers); then, after the action, checks its effect.
            std::function<void(MainWindow&, CTreeWindow&)> m_fnBefore;
            // Gets the window but not the tree window, which a close or a revert may have taken
            // away. Every row must set it, as it is called without the test made for m_fnBefore.
            std::function<void(MainWindow&)> m_fnAfter;
    };
    // Shared by the two functions of one row through a reference, so it is declared before the
    // table and outlives it.
    qsizetype nConsoleBefore = 0;
    const std::vector<SCase> vecCases = {
        {"close, not modified", &Ui_MainWindow::actionClose, {},
         [this](MainWindow&) { EXPECT_TRUE(SubWindows().isEmpty()); }},
        {"close, modified and kept", &Ui_MainWindow::actionClose,
         [this](MainWindow& window, CTreeWindow& tree) {
             RenameTrunk(window, tree.GetModel(), "Stem");
             // Cancel at the question must stop the close, so the sub-window is still there
             // afterwards.
             m_listAnswers = {MessageBoxFlags::c_nCancel};
         },
         [this](MainWindow&) {
             EXPECT_EQ(SubWindows().size(), 1);
             ASSERT_FALSE(m_vecBoxes.empty());
             EXPECT_TRUE(m_vecBoxes.back().m_strText.contains("has been modified"));
         }},
        {"save", &Ui_MainWindow::actionSave,
         [](MainWindow& window, CTreeWindow& tree) { RenameTrunk(window, tree.GetModel(), "Stem"); },
         [this](MainWindow&) {
             CTreeWindow* pTree = TreeWindowOf(SubWindows().front());
             EXPECT_FALSE(pTree->IsModified());
             EXPECT_FALSE(SubWindows().front()->isWindowModified());
             // The file is read into a second tree window, so the new name is looked for in what
             // was written and not in the tree still in memory.
             CTreeWindow reread;
             reread.AddDisplayObject(&reread.GetModel());
             ASSERT_TRUE(reread.OpenModelFile(pTree->GetFilePath(), true));
             EXPECT_NE(FindGenerator(reread.GetModel(), "Stem"), nullptr);
         }},
        {"undo", &Ui_MainWindow::actionUndo,
         [](MainWindow& window, CTreeWindow& tree) {
             RenameTrunk(window, tree.GetModel(), "Stem");
             EXPECT_EQ(window.actionUndo->text(), "Undo rename");
             // Checked before the undo, so the preparation is known to have reached both the menu
             // text and the window's modified mark.
             EXPECT_TRUE(window.GetMdiArea()->currentSubWindow()->isWindowModified());
         },
         [this](MainWindow& window) {
             EXPECT_NE(FindGenerator(TreeWindowOf(SubWindows().front())->GetModel(), "Trunk"), nullptr);
             EXPECT_EQ(window.actionUndo->text(), "Nothing to undo");
             EXPECT_EQ(window.actionRedo->text(), "Redo rename");
             // Redo brings the change back, a second redo finds nothing.
             window.actionRedo->trigger();
             // The redo runs in the same window, right after the undo. With one step recorded, the
             // second trigger finds none and only the menu text is left to check.
             EXPECT_NE(FindGenerator(TreeWindowOf(SubWindows().front())->GetModel(), "Stem"), nullptr);
             window.actionRedo->trigger();
             EXPECT_EQ(window.actionRedo->text(), "Nothing to redo");
         }},
        {"undo with nothing to undo", &Ui_MainWindow::actionUndo, {},
         [this](MainWindow& window) {
             EXPECT_NE(FindGenerator(TreeWindowOf(SubWindows().front())->GetModel(), "Trunk"), nullptr);
             // An undo without a step must not mark the tree as modified either.
             EXPECT_FALSE(TreeWindowOf(SubWindows().front())->IsModified());
             EXPECT_EQ(window.actionUndo->text(), "Nothing to undo");
         }},
        {"undo selection", &Ui_MainWindow::actionUndo_selection,
         [](MainWindow& window, CTreeWindow& tree) {
             CTreeModel& model = tree.GetModel();
             // The trunk is selected first and the first generator second, so one step back has to
             // end at the trunk. This needs the two to be different generators.
             for (CGenerator* pSelect : {FindGenerator(model, "Trunk"), model.m_vecGenerators.front()})
             {
                 window.SelectAll(false);
                 pSelect->SetSelected(true);
                 window.ActivateTreeWindow(nullptr);
                 // Each selection gets its turn of the event loop before the next one replaces it,
                 // so there are two states to go back and forth between.
                 QTest::qWait(30);
             }
         },
         [this](MainWindow& window) {
             CTreeModel& model = TreeWindowOf(SubWindows().front())->GetModel();
             CGenerator* pTrunk = FindGenerator(model, "Trunk");
             EXPECT_TRUE(pTrunk->IsSelected());
             EXPECT_FALSE(model.m_vecGenerators.front()->IsSelected());
             // The property bar must follow the restored selection: exactly one entry, compared as
             // the base class pointer its list holds.
             ASSERT_EQ(window.GetPropertyBar()->m_vecSelection.size(), 1u);
             EXPECT_EQ(window.GetPropertyBar()->m_vecSelection.front(), static_cast<OxaPropertyContainer*>(pTrunk));
             window.actionRedo_selection->trigger();
             EXPECT_FALSE(pTrunk->IsSelected());
             EXPECT_TRUE(model.m_vecGenerators.front()->IsSelected());
             // At the newest selection a further redo changes nothing.
             window.actionRedo_selection->trigger();
             EXPECT_TRUE(model.m_vecGenerators.front()->IsSelected());
         }},
        {"revert to saved", &Ui_MainWindow::actionRevert_to_saved,
         [this](MainWindow& window, CTreeWindow& tree) {
             RenameTrunk(window, tree.GetModel(), "Stem");
             m_listAnswers = {MessageBoxFlags::c_nYes};
         },
         [this](MainWindow&) {
             ASSERT_EQ(SubWindows().size(), 1);
             // Looked up again after the action instead of kept from before it, as a revert may
             // put another window in place of the old one.
             CTreeWindow* pTree = TreeWindowOf(SubWindows().front());
             EXPECT_NE(FindGenerator(pTree->GetModel(), "Trunk"), nullptr);
             EXPECT_FALSE(pTree->IsModified());
             ASSERT_FALSE(m_vecBoxes.empty());
             EXPECT_TRUE(m_vecBoxes.back().m_strText.startsWith("Revert to the saved file [oak.gvm]?"));
         }},
        {"revert answered No", &Ui_MainWindow::actionRevert_to_saved,
         [this](MainWindow& window, CTreeWindow& tree) {
             RenameTrunk(window, tree.GetModel(), "Stem");
             // The refusal must leave the unsaved name in the tree, where the row above finds the
             // saved one.
             m_listAnswers = {MessageBoxFlags::c_nNo};
         },
         [this](MainWindow&) {
             ASSERT_EQ(SubWindows().size(), 1);
             EXPECT_NE(FindGenerator(TreeWindowOf(SubWindows().front())->GetModel(), "Stem"), nullptr);
         }},
        {"about", &Ui_MainWindow::actionAbout_Grovanith_Modeler, {},
         [this](MainWindow&) {
             // Exactly one box can be asked for because the loop empties the list after opening
             // the tree and before the action.
             ASSERT_EQ(m_vecBoxes.size(), 1u);
             EXPECT_TRUE(m_vecBoxes.front().m_strText.startsWith("Grovanith Modeler"));
             EXPECT_TRUE(m_vecBoxes.front().m_strText.contains(CTreeDocument::c_szFileVersion));
         }},
        {"clear ambient occlusion", &Ui_MainWindow::actionClear_ambient_occlusion,
         [this, &nConsoleBefore](MainWindow&, CTreeWindow&) { nConsoleBefore = ConsoleText().size(); },
         [this, &nConsoleBefore](MainWindow&) {
             EXPECT_TRUE(m_vecBoxes.empty());
             const QString strNew = ConsoleText().mid(nConsoleBefore);
             EXPECT_FALSE(strNew.contains("error", Qt::CaseInsensitive)) << strNew.toStdString();
         }},
        {"exit, modified and kept", &Ui_MainWindow::actionExit,
         [this](MainWindow& window, CTreeWindow& tree) {
             RenameTrunk(window, tree.GetModel(), "Stem");
             // Cancelling has to stop the whole exit: the window stays visible, the tree stays
             // open and the question is asked once.
             m_listAnswers = {MessageBoxFlags::c_nCancel};
         },
         [this](MainWindow& window) {
             EXPECT_TRUE(window.isVisible());
             EXPECT_EQ(SubWindows().size(), 1);
             ASSERT_EQ(m_vecBoxes.size(), 1u);
         }},
    };
    for (const SCase& c : vecCases)
    {
        SCOPED_TRACE(c.m_szName);
        // A new window for each row keeps undo steps, selections and open trees of one row out of
        // the next.
        MainWindow& window = Build();
        CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
        ASSERT_NE(pTree, nullptr);
        // Boxes shown while the tree was opened are dropped, so the counts in the checks belong to
        // the action.
        m_vecBoxes.clear();
        if (c.m_fnBefore)
            c.m_fnBefore(window, *pTree);
        (window.*c.m_pAction)->trigger();
        c.m_fnAfter(window);
        // An answer that was not used up must not reply to a question of the next row.
        m_listAnswers.clear();
        m_vecBoxes.clear();
    }
}

// The dialog is modal, so the trigger returns only when it has closed. A timer set up before works
// the dialog from inside its event loop and copies what it sees into local variables, which are
// checked afterwards.
TEST_F(MainWindowShellTest, ExportOpensTheDialogOverTheTreeAndCancelWritesNothing)
{
    MainWindow& window = Build();
    ASSERT_NE(Open(SaveModel("oak.gvm")), nullptr);
    bool bShown = false;
    bool bStillOpen = false;
    QString strFileType;
    std::vector<CTreeModel*> vecTrees;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The cast gives null until the export dialog is the active modal window; the timer then
        // simply tries again 20 ms later.
        if (auto* pDialog = qobject_cast<CCombinedExportDialog*>(QApplication::activeModalWidget()))
        {
            // Stopped before any button is clicked, so a further tick cannot enter this function
            // again while a click is being handled.
            timer.stop();
            bShown = pDialog->isVisible();
            // Copied while the dialog is open, since it cannot be relied on once the trigger has
            // returned.
            vecTrees = pDialog->GetTrees();
            // "Export" asks for the file; a cancelled question keeps the dialog open.
            pDialog->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
            // Both parts are needed: the dialog is still visible, and the cancelled question has
            // left no output path behind.
            bStillOpen = pDialog->isVisible() && pDialog->GetOutputPath().isEmpty();
            strFileType = pDialog->m_pFileType->currentText();
            // Without this click the dialog would stay open and the trigger below would not
            // return.
            pDialog->m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
        }
    });
    timer.start();
    window.actionExport->trigger();
    EXPECT_TRUE(bShown);
    ASSERT_EQ(vecTrees.size(), 1u);
    EXPECT_EQ(vecTrees.front(), &TreeWindowOf(SubWindows().front())->GetModel());
    EXPECT_TRUE(bStillOpen);
    // The file question proposed the tree's name with the chosen type's extension; nothing was written.
    ASSERT_EQ(m_vecChoices.size(), 1u);
    EXPECT_EQ(m_vecChoices.front().m_eChoice, MainWindow::EFileChoice::eSave);
    EXPECT_EQ(m_vecChoices.front().m_strCaption, "Export Mesh");
    EXPECT_EQ(m_vecChoices.front().m_strFilter, strFileType);
    // Cuts the extension out of a filter with a single pattern. In "Mesh (*.obj)" the "(*." stands
    // at 5, so mid(8) gives "obj)" and chopped(1) gives "obj"; the proposed path must then end in
    // "/oak.obj".
    const QString strExtension = strFileType.mid(strFileType.indexOf("(*.") + 3).chopped(1);
    EXPECT_TRUE(m_vecChoices.front().m_strStart.endsWith("/oak." + strExtension))
        << m_vecChoices.front().m_strStart.toStdString() << " for " << strFileType.toStdString();
    // The tree saved at the start is the one file allowed in the folder.
    EXPECT_EQ(QDir(m_folder.FilePath("trees")).entryList(QDir::Files).size(), 1);
    // Without a tree the command does nothing.
    window.actionClose->trigger();
    // Called directly, because triggering a disabled action does nothing and would not reach the
    // command's code.
    window.SlotExport();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Measures the window as it is laid out, without setting any size first. The limits are derived
// from the screen and the panes, so the test holds on displays of different widths.
TEST_F(MainWindowShellTest, TheFirstStartLeavesTheCentreHalfTheScreenWithWholeTitles)
{
    MainWindow& window = Build();
    ASSERT_NE(Open(SaveModel("oak.gvm")), nullptr);
    // The layout settles in the event loop, so the sizes are read only after it has run for a
    // while.
    QTest::qWait(50);
    const QRect rcScreen = window.screen()->availableGeometry();
    // The multiplication comes first to keep the integer division exact enough: 1280 * 9 / 10 is
    // 1152, while 9 / 10 alone would be 0.
    EXPECT_GE(window.width(), rcScreen.width() * 9 / 10);
    // Half the screen. On the test display's narrower screen the side columns cannot shrink below their widest
    // pane's least width, so the centre gets everything else (less the splitters and frames).
    auto widestLeast = [&window](std::initializer_list<const char*> lstDocks) {
        int nWidest = 0;
        // Panes in one column share its width, so the widest counts and not the sum: least widths
        // of 200 and 260 give 260. A dock that is not found adds nothing.
        for (const char* szDock : lstDocks)
            if (const auto* pDock = window.findChild<QDockWidget*>(szDock))
                nWidest = std::max(nWidest, pDock->minimumSizeHint().width());
        return nWidest;
    };
    const int nSides = widestLeast({"GenerationDockWidget", "PropertiesDockWidget"}) +
                       widestLeast({"MaterialDockWidget", "MaterialSetDockWidget", "MeshDockWidget",
                                    "DisplacementDockWidget", "ConsoleDockWidget"});
    // A screen of 1920 asks for a centre of 960. At 1280, with side columns of 500 together, it is
    // 1280 - 500 - 40 = 740.
    EXPECT_GE(window.GetMdiArea()->width(),
              rcScreen.width() >= 1600 ? rcScreen.width() / 2 : rcScreen.width() - nSides - 40)
        << "centre " << window.GetMdiArea()->width() << " of " << rcScreen.width();
    // The side panes keep their widths when a tree's tab asks for room.
    const int nCentre = window.GetMdiArea()->width();
    // A second tree opens another tab in the centre; the centre's width must be the same to the
    // pixel afterwards.
    ASSERT_NE(Open(SaveModel("ash.gvm")), nullptr);
    QTest::qWait(100);
    EXPECT_EQ(window.GetMdiArea()->width(), nCentre);

    // Every dock tab shows its whole title.
    int nTabs = 0;
    // The tab bars of docked panes are direct children of the main window. The restriction leaves
    // out the bars inside the panes and the document area.
    for (QTabBar* pBar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; pBar->isVisible() && i < pBar->count(); ++i)
        {
            ++nTabs;
            EXPECT_EQ(pBar->elideMode(), Qt::ElideNone);
            // Turning elision off is not enough, as a tab narrower than its text would still cut
            // it. The measured width has to hold the whole text as well.
            EXPECT_GE(pBar->tabRect(i).width(), pBar->fontMetrics().horizontalAdvance(pBar->tabText(i)))
                << pBar->tabText(i).toStdString();
            EXPECT_FALSE(pBar->tabText(i).startsWith("Asset")) << pBar->tabText(i).toStdString();
        }
    // The checks in the loop pass if no visible tab is found, so a least number is required.
    EXPECT_GT(nTabs, 2);

    // The ribbon's group titles lie above their buttons.
    int nGroups = 0;
    for (QGroupBox* pGroup : window.GetMdiArea()->findChildren<QGroupBox*>())
    {
        // Hidden groups have no layout to rely on, and a group without a title has no label to
        // collide with.
        if (!pGroup->isVisible() || pGroup->title().isEmpty())
            continue;
        ++nGroups;
        // The label is not a widget of its own, so its rectangle is asked from the style, with an
        // option filled in by hand as the group box would draw itself.
        QStyleOptionGroupBox option;
        option.initFrom(pGroup);
        option.text = pGroup->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect rcLabel =
            pGroup->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, pGroup);
        // Only direct children: their geometry is in the group's own coordinates, the same as the
        // label's rectangle. Buttons nested deeper would be measured from another origin.
        for (QPushButton* pButton : pGroup->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (pButton->isVisible())
            {
                EXPECT_FALSE(rcLabel.intersects(pButton->geometry()))
                    << pGroup->title().toStdString() << " over " << pButton->text().toStdString() << ": label "
                    << rcLabel.y() << "+" << rcLabel.height() << " button at " << pButton->geometry().y();
            }
    }
    // Makes sure the overlap check really ran on the ribbon and did not skip every group.
    EXPECT_GE(nGroups, 5);
}

// The first window stores a position that is mostly off the screen, and a second one built
// afterwards has to come up within it.
TEST_F(MainWindowShellTest, AStoredGeometryOffTheScreenComesBackOntoIt)
{
    {
        MainWindow& window = Build();
        const QRect rcScreen = window.screen()->availableGeometry();
        // Only a corner of 100 by 50 pixels or so stays visible. With a right edge at 1919 the
        // window starts at 1819 and, being 900 wide, reaches to 2718.
        window.setGeometry(rcScreen.right() - 100, rcScreen.bottom() - 50, 900, 700);
        QSettings().setValue("MainWindow/Geometry", window.saveGeometry());
        // Stored as not maximized, to go with the geometry of an ordinary window.
        QSettings().setValue("MainWindow/Maximized", false);
    }
    MainWindow& window = Build();
    const QRect rcScreen = window.screen()->availableGeometry();
    // The whole rectangle must lie within the available area, so a window that is merely touching
    // the screen again does not pass.
    EXPECT_TRUE(rcScreen.contains(window.geometry())) << window.geometry().x() << "," << window.geometry().y();
}

