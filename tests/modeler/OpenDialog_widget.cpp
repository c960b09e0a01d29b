// The program's own file-open dialog over a temporary folder tree with its own settings store: navigation,
// choosing files, bookmarks, the stored view state, the search menu, the native hand-over, and the pickers'
// run of it with the recent folders and stored geometry.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "tool_dialogs/OpenDialog.h"
#include "tool_dialogs/OpenFileDialogs.h"
#include "widgets/DirectoryView.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Stands in for the application so a test can choose the application folder. The dialog builds the
// target of its "Samples" bookmark from that folder, so the expected path depends on the string
// set here.
class COpenSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string m_strApplicationDir;
};

// Gives each test a fresh folder tree and an empty settings store inside the same temporary
// folder. The dialog reads and writes its state through default-constructed QSettings, so
// redirecting the defaults in SetUp is enough to isolate it.
class OpenDialogWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // A fatal failure here ends SetUp and skips the test body, so no test runs without a
            // valid temporary folder.
            ASSERT_TRUE(m_folder.IsValid());
            // The format and path must be set before the first QSettings is constructed, because
            // setPath does not affect objects that already exist. In any other order the clear
            // below would empty the user's own store.
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            QSettings().clear();
            QDir(m_folder.Path()).mkpath("root/a");
            QDir(m_folder.Path()).mkpath("root/b");
            m_folder.WriteFile("root/a/x.gvm", "<GrovanithModel/>");
            m_folder.WriteFile("root/file.txt", "t");
            m_folder.WriteFile("root/leaf.png", "p");
            m_strRoot = m_folder.FilePath("root");
            // Only the path matters: the fixture does not create "bin", and the bookmark test
            // compares strings.
            m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("bin");
        }
        void TearDown() override
        {
            // The native dialog callback is static and outlives a dialog. The one set by the
            // hand-over test captures the fixture, so it is dropped before the fixture goes.
            COpenDialog::SetNativeDialog(nullptr);
            // Cleared while the INI format is still the default; after the next line, QSettings()
            // would open the platform's native store instead.
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        static CDirectoryView& Browser(COpenDialog& dialog) { return *dialog.GetForm()->m_pDirectoryView; }
        // The assertion leaves only this helper, so after a timeout the calling test carries on
        // and its own expectations fail as well.
        static void WaitForBrowser(COpenDialog& dialog)
        {
            // A hang check: loading the tiny folder took over 10 s while the whole suite loaded the machine.
            ASSERT_TRUE(QTest::qWaitFor([&]() { return !Browser(dialog).IsLoading(); }, 30000));
            QTest::qWait(20); // the browser's recompute after 10 ms
        }
        // The item's centre, once the browser's timer has taken the scan's results and laid the item out.
        static QPoint Centre(COpenDialog& dialog, const QString& strPath)
        {
            // Polling with qWait keeps events and timers running, which the layout needs. A
            // timeout is not reported here: the caller gets the centre of whatever rectangle there
            // is, and the expectations after the click show the failure.
            QDeadlineTimer deadline(10000);
            while (!Browser(dialog).GetItemRect(strPath).isValid() && !deadline.hasExpired())
                QTest::qWait(10);
            return Browser(dialog).GetItemRect(strPath).center();
        }
        // The dialog shown in the icon view over the folder.
        std::unique_ptr<COpenDialog> Show(const QString& strFilter = QString())
        {
            // Stored before the dialog is constructed, since a new dialog takes its view type from
            // the settings.
            QSettings().setValue("OpenDialog/Type", 1);
            auto pDialog = std::make_unique<COpenDialog>("Open Tree", strFilter, m_strRoot, nullptr);
            // As the pickers run it: modal, so its keys are a modal dialog's.
            pDialog->m_bRunsExec = true;
            // show() instead of exec() returns at once, so the test drives the events itself.
            pDialog->show();
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(pDialog.get(), 30000));
            WaitForBrowser(*pDialog);
            return pDialog;
        }

        CTempFolder m_folder;
        COpenSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        QString m_strRoot;
};

TEST_F(OpenDialogWidget, NavigatesAndChoosesFiles)
{
    auto pDialog = Show();
    COpenDialog& dialog = *pDialog;
    SOpenDialogForm& form = *dialog.GetForm();
    EXPECT_EQ(dialog.windowTitle(), "Open Tree");
    EXPECT_EQ(Browser(dialog).GetCurrentDirectory(), m_strRoot);
    EXPECT_EQ(form.m_pSort->currentText(), "Name Asc");
    EXPECT_FALSE(form.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_FALSE(form.m_pBack->isEnabled());
    EXPECT_TRUE(form.m_pUp->isEnabled());

    // A typed path that does not exist changes nothing.
    form.m_pCustomPath->setText(m_strRoot + "/missing");
    QTest::keyClick(form.m_pCustomPath, Qt::Key_Return);
    EXPECT_EQ(Browser(dialog).GetCurrentDirectory(), m_strRoot);
    // Return in a dialog can also trigger its default button; the empty result shows that nothing
    // was accepted.
    EXPECT_TRUE(dialog.GetResultPaths().isEmpty());

    // A selection enables Ok.
    QTest::mouseClick(&Browser(dialog), Qt::LeftButton, Qt::NoModifier, Centre(dialog, m_strRoot + "/file.txt"));
    EXPECT_TRUE(form.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());

    // A double-click on a folder opens it and enables Back.
    QTest::mouseDClick(&Browser(dialog), Qt::LeftButton, Qt::NoModifier, Centre(dialog, m_strRoot + "/a"));
    EXPECT_EQ(Browser(dialog).GetCurrentDirectory(), m_strRoot + "/a");
    EXPECT_TRUE(form.m_pBack->isEnabled());
    // Back history holds the folder just left. The steps below go root, a, back to root, forward
    // to a, so the test ends in the folder that holds x.gvm.
    EXPECT_EQ(dialog.GetBackHistory(), QStringList{m_strRoot});
    EXPECT_TRUE(dialog.isVisible());
    WaitForBrowser(dialog);
    form.m_pBack->click();
    EXPECT_EQ(Browser(dialog).GetCurrentDirectory(), m_strRoot);
    EXPECT_TRUE(form.m_pForward->isEnabled());
    form.m_pForward->click();
    EXPECT_EQ(Browser(dialog).GetCurrentDirectory(), m_strRoot + "/a");
    // The next click needs the items of "a" laid out, not just the directory changed.
    WaitForBrowser(dialog);

    // A double-click on a file accepts with exactly that path.
    QTest::mouseDClick(&Browser(dialog), Qt::LeftButton, Qt::NoModifier, Centre(dialog, m_strRoot + "/a/x.gvm"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetResultPaths(), QStringList{m_strRoot + "/a/x.gvm"});

    // Up is disabled at the top of the file system.
    auto pTop = std::make_unique<COpenDialog>("Open", QString(), "/", nullptr);
    EXPECT_FALSE(pTop->GetForm()->m_pUp->isEnabled());
}

TEST_F(OpenDialogWidget, OkWithAFolderAmongTheFilesOpensIt)
{
    auto pDialog = Show();
    COpenDialog& dialog = *pDialog;
    // Needed for the Ctrl-clicks below to add to the selection.
    dialog.SetMultiple(true);
    QTest::mouseClick(&Browser(dialog), Qt::LeftButton, Qt::NoModifier, Centre(dialog, m_strRoot + "/file.txt"));
    QTest::mouseClick(&Browser(dialog), Qt::LeftButton, Qt::ControlModifier, Centre(dialog, m_strRoot + "/b"));
    // Fatal, because the rest only means something with a file and a folder selected together.
    ASSERT_EQ(Browser(dialog).GetSelectedFiles().size(), 2);
    dialog.GetForm()->buttonBox->button(QDialogButtonBox::Ok)->click();
    // The folder wins over the file: Ok navigates into it, returns no paths and leaves the dialog
    // open.
    EXPECT_EQ(Browser(dialog).GetCurrentDirectory(), m_strRoot + "/b");
    EXPECT_TRUE(dialog.GetResultPaths().isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    // Two files accept together.
    dialog.ChangeDir(m_strRoot);
    WaitForBrowser(dialog);
    // A plain click starts a new selection and the Ctrl-click extends it, so the result is exactly
    // these two files.
    QTest::mouseClick(&Browser(dialog), Qt::LeftButton, Qt::NoModifier, Centre(dialog, m_strRoot + "/file.txt"));
    QTest::mouseClick(&Browser(dialog), Qt::LeftButton, Qt::ControlModifier, Centre(dialog, m_strRoot + "/leaf.png"));
    dialog.GetForm()->buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.GetResultPaths(), (QStringList{m_strRoot + "/file.txt", m_strRoot + "/leaf.png"}));
}

TEST_F(OpenDialogWidget, BookmarksAndStoredState)
{
    // Entries have the form name@@@path. "Samples" gets its path from the application folder and
    // not the stored "/x"; "a@@@b@@@c" splits into three parts and is dropped; "Mine" is kept as
    // stored. Three entries therefore give two bookmarks.
    QSettings().setValue("OpenDialog/Bookmarks", QStringList{"Samples@@@/x", "a@@@b@@@c", "Mine@@@" + m_strRoot});
    {
        auto pDialog = Show();
        QListWidget* pBookmarks = pDialog->GetForm()->m_pBookmarks;
        ASSERT_EQ(pBookmarks->count(), 2);
        EXPECT_EQ(pBookmarks->item(0)->text(), "Samples");
        EXPECT_EQ(pBookmarks->item(0)->data(Qt::UserRole).toString(), m_folder.FilePath("bin") + "/../../../Samples");
        EXPECT_EQ(pBookmarks->item(1)->data(Qt::UserRole).toString(), m_strRoot);

        // A folder dragged across the list and out takes no bookmark with it; a bookmark dragged out goes.
        pBookmarks->item(1)->setSelected(true);
        pDialog->BookmarkDragEntered(pDialog->GetForm()->m_pCurrent);
        pDialog->BookmarkDragLeft();
        EXPECT_EQ(pBookmarks->count(), 2);
        // What a drag carries is fixed on entry: "Mine" is selected now and "Samples" only
        // afterwards, so leaving removes "Mine" alone and the count goes from 2 to 1.
        pDialog->BookmarkDragEntered(pBookmarks);
        pBookmarks->item(0)->setSelected(true); // selected after the drag began: not carried
        pDialog->BookmarkDragLeft();
        ASSERT_EQ(pBookmarks->count(), 1);
        EXPECT_EQ(pBookmarks->item(0)->text(), "Samples");

        // Brings the count back to 2, which the stored list and the next dialog are checked
        // against.
        pDialog->AddBookmark();
        pDialog->GetForm()->m_pSort->setCurrentIndex(2); // "Size Desc"
        pDialog->GetForm()->m_pViewDetailed->click();
    }
    // The dialog was destroyed at the end of the block above, so these reads include anything it
    // stored on the way out.
    QSettings settings;
    EXPECT_EQ(settings.value("OpenDialog/Sort").toInt(), 2);
    EXPECT_EQ(settings.value("OpenDialog/Type").toInt(), 2);
    EXPECT_EQ(settings.value("OpenDialog/IconSize").toInt(), 100);
    const QStringList astrStored = settings.value("OpenDialog/Bookmarks").toStringList();
    ASSERT_EQ(astrStored.size(), 2);
    EXPECT_TRUE(astrStored[0].startsWith("Samples@@@"));

    // Constructed directly, because Show() would overwrite the stored view type with 1.
    COpenDialog next("Open", QString(), m_strRoot, nullptr);
    // The sort order was stored as 2, yet a new dialog starts from "Name Asc"; the view type and
    // bookmarks do carry over.
    EXPECT_EQ(next.GetForm()->m_pSort->currentText(), "Name Asc");
    EXPECT_TRUE(next.GetForm()->m_pViewDetailed->isChecked());
    EXPECT_EQ(next.GetForm()->m_pBookmarks->count(), 2);
}

TEST_F(OpenDialogWidget, SearchMenuAndNativeHandOver)
{
    auto pDialog = Show();
    COpenDialog& dialog = *pDialog;
    QLineEdit* pFilter = dialog.GetForm()->m_pwUserFilter;
    pFilter->setFocus();
    QTest::keyClicks(pFilter, "file");
    // Filtering finishes after the keystrokes, so the list is polled. The comparison is repeated
    // below so that a failure prints the actual paths.
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return Browser(dialog).GetItemPaths(true) == QStringList{m_strRoot + "/file.txt"}; }));
    EXPECT_EQ(Browser(dialog).GetItemPaths(true), QStringList{m_strRoot + "/file.txt"});
    // Created without a parent, so the test owns the menu.
    std::unique_ptr<QMenu> pMenu(dialog.CreateSearchMenu(nullptr));
    QStringList astrTexts;
    for (QAction* pAction : pMenu->actions())
        if (!pAction->isSeparator())
            astrTexts << pAction->text();
    EXPECT_EQ(astrTexts, (QStringList{"All", "None", "Filename", "Names", "Scientific names", "Species categories",
                                      "Model categories", "Biome", "Height", "Tags", "Author", "Description"}));
    // Indexes into actions() count separators too, which works here because "All" and "None" come
    // before any separator. With every field off, "file" matches nothing.
    pMenu->actions()[1]->trigger(); // "None"
    EXPECT_TRUE(QTest::qWaitFor([&]() { return Browser(dialog).GetItemPaths(true).isEmpty(); }));
    pMenu->actions()[0]->trigger(); // "All"
    EXPECT_TRUE(
        QTest::qWaitFor([&]() { return Browser(dialog).GetItemPaths(true) == QStringList{m_strRoot + "/file.txt"}; }));
    EXPECT_EQ(Browser(dialog).GetItemPaths(true), QStringList{m_strRoot + "/file.txt"});

    // A cancelled native dialog rejects; a chosen file accepts with it.
    bool bAskedMultiple = true;
    COpenDialog::SetNativeDialog(
        [&](QWidget*, const QString&, const QString& strFolder, const QString&, bool bMultiple) {
            bAskedMultiple = bMultiple;
            EXPECT_EQ(strFolder, m_strRoot);
            return QStringList();
        });
    dialog.GetForm()->m_pUseNative->click();
    EXPECT_FALSE(bAskedMultiple);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.GetResultPaths().isEmpty());
    COpenDialog::SetNativeDialog([&](QWidget*, const QString&, const QString&, const QString&, bool) {
        return QStringList{m_strRoot + "/leaf.png"};
    });
    dialog.GetForm()->m_pUseNative->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetResultPaths(), QStringList{m_strRoot + "/leaf.png"});
}

TEST_F(OpenDialogWidget, PickersRememberFoldersAndGeometry)
{
    // Each pick chooses a file of a fresh folder, through the running modal dialog.
    QStringList astrFolders;
    // Twenty picks exceed the sixteen recent folders kept. Prepending puts the newest first, so
    // the expected list runs from f19 down to f4.
    for (int i = 0; i < 20; ++i)
    {
        const QString strFolder = m_folder.FilePath(QString("picks/f%1").arg(i));
        QDir().mkpath(strFolder);
        m_folder.WriteFile(QString("picks/f%1/t.gvm").arg(i), "x");
        astrFolders.prepend(strFolder);
        // Queued before RunOpenDialog, which blocks in its modal loop; the timer fires inside that
        // loop and ends the dialog by choosing a file. The folder is captured by value, the rest
        // by reference.
        QTimer::singleShot(0, [&, strFolder]() {
            ASSERT_TRUE(QTest::qWaitFor(
                [&]() { return qobject_cast<COpenDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000));
            auto* pDialog = qobject_cast<COpenDialog*>(QApplication::activeModalWidget());
            pDialog->CurrentClicked(QStringList{strFolder + "/t.gvm"});
        });
        EXPECT_EQ(RunOpenDialog(nullptr, "Open", "Models (*.gvm)", strFolder, true), QStringList{strFolder + "/t.gvm"});
    }
    EXPECT_EQ(QSettings().value("OpenDialog/Recents").toStringList(), astrFolders.mid(0, 16));

    // Cancelled: nothing chosen, the geometry and splitters still stored; the left column is 200 wide on show.
    QSettings().remove("OpenDialog/Geometry");
    int nLeftWidth = 0;
    QTimer::singleShot(0, [&]() {
        ASSERT_TRUE(QTest::qWaitFor(
            [&]() { return qobject_cast<COpenDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000));
        auto* pDialog = qobject_cast<COpenDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitFor([&]() { return !pDialog->GetForm()->m_pDirectoryView->IsLoading(); }, 30000));
        QTest::qWait(30);
        // Measured while the dialog is up; if the lambda stops early, the width stays 0 and the
        // check for 200 fails.
        nLeftWidth = pDialog->GetForm()->m_pLeftSplitter->width();
        SaveTestArtifact(pDialog->grab().toImage(), "OpenDialogWidget.Browser");
        pDialog->GetForm()->buttonBox->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_TRUE(RunOpenDialog(nullptr, "Open", QString(), m_strRoot, false).isEmpty());
    EXPECT_EQ(nLeftWidth, 200);
    QSettings settings;
    EXPECT_FALSE(settings.value("OpenDialog/Geometry").toByteArray().isEmpty());
    for (const char* szKey : {"OpenDialog/MainSplitter1", "OpenDialog/MainSplitter2", "OpenDialog/LeftSplitter1",
                              "OpenDialog/LeftSplitter2", "OpenDialog/LeftSplitter3"})
        EXPECT_TRUE(settings.contains(szKey)) << szKey;
    EXPECT_EQ(settings.value("OpenDialog/MainSplitter1").toInt(), 200);
    EXPECT_EQ(settings.value("OpenDialog/Recents").toStringList().size(), 16);
}
} // namespace
