// The main form's menus on a real display: their order, shortcuts and hidden entries, every connection made
// without a warning, the actions that need a tree, the full-screen modes, the web entries and the bundled
// documentation.
#include "MainWindowTestKit.h"
#include "TestArtifacts.h"
#include "property_pane/PropertyBar.h"

#include <QDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <mutex>

namespace
{
// Qt calls a message handler on whichever thread logs, so every append to the list below is made
// under this mutex.
std::mutex g_menuWarningsMutex;
QStringList g_listMenuWarnings;

// qInstallMessageHandler takes a plain function pointer with no user data, so the texts are
// collected in globals. Warnings and anything graver are kept; none of them is passed on to the
// handler that was installed before.
void RecordMenuWarning(QtMsgType eType, const QMessageLogContext&, const QString& strMessage)
{
    if (eType == QtDebugMsg || eType == QtInfoMsg)
        return;
    std::lock_guard<std::mutex> lock(g_menuWarningsMutex);
    g_listMenuWarnings.append(strMessage);
}

QStringList Shortcuts(const QAction* pAction)
{
    QStringList listKeys;
    // PortableText gives the same spelling on every platform and in every language, "Ctrl+Shift+Z"
    // for instance, where the native text may use symbols or translated key names. The expected
    // lists rely on that.
    for (const QKeySequence& sequence : pAction->shortcuts())
        listKeys << sequence.toString(QKeySequence::PortableText);
    return listKeys;
}
} // namespace

// Connections made by name are resolved at run time, and Qt reports a failed one only as a
// warning. The recorder is therefore installed just around Build, where the menus are wired.
TEST_F(MainWindowShellTest, EveryMenuConnectionResolvesWithoutAWarning)
{
    g_listMenuWarnings.clear();
    const QtMessageHandler pfnPrevious = qInstallMessageHandler(&RecordMenuWarning);
    Build();
    // The previous handler goes back before anything is checked, so later tests log as usual and
    // the list no longer grows while it is read without the lock.
    qInstallMessageHandler(pfnPrevious);
    QStringList listConnectWarnings;
    // Other warnings from the start are let through. A text such as "QObject::connect: No such
    // slot ..." is kept by the first word alone; the match is case-sensitive.
    for (const QString& strWarning : g_listMenuWarnings)
        if (strWarning.contains("connect") || strWarning.contains("slot") || strWarning.contains("signal"))
            listConnectWarnings << strWarning;
    EXPECT_TRUE(listConnectWarnings.isEmpty()) << listConnectWarnings.join("\n").toStdString();
}

TEST_F(MainWindowShellTest, MenusShortcutsAndHiddenEntries)
{
    MainWindow& window = Build();
    QStringList listMenus;
    // The qualified name picks the menuBar member of the generated form class; unqualified it
    // would clash with the function QMainWindow::menuBar().
    for (QAction* pAction : window.Ui_MainWindow::menuBar->actions())
        listMenus << pAction->text();
    // The whole list is compared, so a moved, added or renamed menu fails here, and so does a lost
    // mnemonic, the letter after the ampersand.
    EXPECT_EQ(listMenus, (QStringList{"&File", "&Edit", "&Tools", "&Window", "&Help"}));

    struct SShortcutCase
    {
            QAction* pAction;
            QStringList listKeys;
    };
    // Only the first entry spells out its type: that is enough for the braced list to be deduced,
    // and the others convert to it. The order of keys within an entry counts too: Redo must give
    // Ctrl+Y first and Ctrl+Shift+Z second.
    for (const SShortcutCase& c : {SShortcutCase{window.actionUndo, {"Ctrl+Z"}},
                                   {window.actionRedo, {"Ctrl+Y", "Ctrl+Shift+Z"}},
                                   {window.actionSave, {"Ctrl+S"}},
                                   {window.actionSaveAs, {"Ctrl+Shift+S"}},
                                   {window.actionShow_recent_files, {"Ctrl+R"}},
                                   {window.actionCompute_ambient_occlusion, {"O"}},
                                   {window.actionUndo_selection, {"Alt+Z"}},
                                   {window.actionUser_manual, {"F1"}}})
        EXPECT_EQ(Shortcuts(c.pAction), c.listKeys) << c.pAction->objectName().toStdString();

    for (QAction* pHidden : {window.actionCheck_for_updates, window.actionExportSelected,
                             window.actionExport_world_building_data, window.actionSwitch_to_Substances_where_possible,
                             window.actionShop_for_tree_models_2, window.actionSupport_for_UE4_integration_issues,
                             window.actionSupport_for_modeling_issues, window.actionProcess_tree_templates,
                             window.actionCreate_collection_from_selection})
        EXPECT_FALSE(pHidden->isVisible()) << pHidden->objectName().toStdString();
    EXPECT_FALSE(window.actionCheck_for_updates->isEnabled());
    for (QAction* pShown : {window.actionUndo, window.actionNew, window.actionFollow_us_on_Twitter_2})
        EXPECT_TRUE(pShown->isVisible()) << pShown->objectName().toStdString();
    // On macOS the quit role moves the entry into the application menu, so it is checked apart
    // from the visible text.
    EXPECT_EQ(window.actionExit->menuRole(), QAction::QuitRole);
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(MainWindowShellTest, ThePlainKeyORendersAmbientOcclusionOnce)
{
    MainWindow& window = Build();
    // Both work on a tree.
    ASSERT_NE(Open(SaveModel("oak.gvm")), nullptr);
    window.activateWindow();
    // Key presses reach window shortcuts only while the window is active, so the test stops here
    // if activation does not come.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    QSignalSpy spy(window.actionCompute_ambient_occlusion, &QAction::triggered);
    QTest::keyClick(window.GetMdiArea(), Qt::Key_O);
    // Exactly one matters in both directions. If two actions shared the key, Qt would treat it as
    // ambiguous and trigger neither, giving 0; a key handled twice would give 2.
    EXPECT_EQ(spy.count(), 1);
    // Ctrl+Shift+Z is the second of Redo's two keys. The spy counts triggers of the action, so
    // nothing has to be there to redo.
    QSignalSpy redo(window.actionRedo, &QAction::triggered);
    QTest::keyClick(window.GetMdiArea(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(redo.count(), 1);
}

// Walks one window through no tree, one tree and no tree again. The steps build on each other: the
// modified mark set midway is what makes the later close ask its question.
TEST_F(MainWindowShellTest, TreeActionsFollowTheCurrentTree)
{
    MainWindow& window = Build();
    EXPECT_FALSE(window.actionSave->isEnabled());
    EXPECT_FALSE(window.actionCompute_ambient_occlusion->isEnabled());
    EXPECT_TRUE(window.actionOpen->isEnabled());
    EXPECT_TRUE(window.actionNew->isEnabled());
    EXPECT_EQ(window.actionUndo->text(), "Nothing to undo");
    EXPECT_EQ(window.actionRedo->text(), "Nothing to redo");

    CTreeWindow* pTree = Open(SaveModel("oak.gvm"));
    ASSERT_NE(pTree, nullptr);
    EXPECT_TRUE(window.actionSave->isEnabled());
    EXPECT_TRUE(window.actionEdit_Tree_Window_properties->isEnabled());
    EXPECT_FALSE(SubWindows().front()->isWindowModified());
    pTree->SetModified(true);
    // The modified flag belongs to the tree and the mark to its sub window, so the mark is looked
    // at only after this call.
    window.DockingBarsChanged();
    EXPECT_TRUE(SubWindows().front()->isWindowModified());

    // The window's own properties fill the property pane, whose dock comes forward.
    Dock("PropertiesDockWidget")->closeDockWidget();
    window.actionEdit_Tree_Window_properties->trigger();
    EXPECT_FALSE(Dock("PropertiesDockWidget")->isClosed());
    ASSERT_EQ(window.GetPropertyBar()->m_vecSelection.size(), 1u);
    // The selection holds base class pointers, so the tree is cast to that base before the
    // addresses are compared.
    EXPECT_EQ(window.GetPropertyBar()->m_vecSelection.front(), static_cast<OxaPropertyContainer*>(pTree));

    // The tab's close button asks first; kept, the tab stays.
    m_listAnswers = {MessageBoxFlags::c_nCancel};
    window.SlotCloseTab(0);
    EXPECT_EQ(SubWindows().size(), 1);
    // No drops the changes: the tab closes without a save, and the actions return to their state
    // without a tree.
    m_listAnswers = {MessageBoxFlags::c_nNo};
    window.SlotCloseTab(0);
    EXPECT_TRUE(SubWindows().isEmpty());
    EXPECT_FALSE(window.actionSave->isEnabled());
}

// The three modes exclude each other, so each step checks the new tick and that the old one went.
// Going from full screen to the mode without bars must stay full screen and hide the menu bar and
// console; Normal must bring both back.
TEST_F(MainWindowShellTest, FullScreenModesAndTheirChecks)
{
    MainWindow& window = Build();
    EXPECT_TRUE(window.actionNormal->isChecked());
    window.actionFullscreen_2->trigger();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.actionFullscreen_2->isChecked());
    EXPECT_FALSE(window.actionNormal->isChecked());
    EXPECT_TRUE(window.QMainWindow::menuBar()->isVisible());

    window.actionFullscreen_no_bars->trigger();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(window.actionFullscreen_no_bars->isChecked());
    EXPECT_FALSE(window.actionFullscreen_2->isChecked());
    EXPECT_FALSE(window.QMainWindow::menuBar()->isVisible());
    EXPECT_FALSE(Dock("ConsoleDockWidget")->isVisible());

    window.actionNormal->trigger();
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(window.actionNormal->isChecked());
    EXPECT_TRUE(window.QMainWindow::menuBar()->isVisible());
    EXPECT_TRUE(Dock("ConsoleDockWidget")->isVisible());
    // Hidden behind their tabs or closed, the other panes stay as they were.
    EXPECT_TRUE(Dock("TimelineDockWidget")->isClosed());
}

TEST_F(MainWindowShellTest, HelpAndWebEntriesOpenTheirAddressesThroughTheOpener)
{
    MainWindow& window = Build();
    // Three of these entries, the shop and the two support ones, are hidden in the menus but still
    // have to work when triggered from code.
    const QList<QAction*> listEntries = {window.actionVideo_tutorials,
                                         window.actionShop_for_tree_models_2,
                                         window.actionSupport_for_UE4_integration_issues,
                                         window.actionSupport_for_modeling_issues,
                                         window.actionFollow_us_on_Twitter_2,
                                         window.actionYouTube_channel_2,
                                         window.actionFacebook_2,
                                         window.actionWebSite};
    for (QAction* pEntry : listEntries)
        pEntry->trigger();
    ASSERT_EQ(m_listUrls.size(), listEntries.size());
    QSet<QString> setAddresses;
    for (const QUrl& url : m_listUrls)
    {
        EXPECT_EQ(url.host(), "www.example.com") << url.toString().toStdString();
        setAddresses.insert(url.toString());
    }
    // A set drops duplicates, so equal sizes prove that no two entries open the same address. With
    // eight entries and one address used twice, the set would hold seven.
    EXPECT_EQ(setAddresses.size(), listEntries.size());
    // The property pane's help reaches the same opener.
    window.OpenHelpTopic("https://www.example.com/x");
    EXPECT_EQ(m_listUrls.back(), QUrl("https://www.example.com/x"));

    window.actionProcess_tree_templates->trigger();
    EXPECT_TRUE(ConsoleText().contains("INTERNAL: Nothing defined in CMainWindow::SlotProcessTreeTemplates( )"));
}

// FindLocalDocumentation is static and gets the program's folder as an argument, so no window or
// fixture is needed.
TEST(LocalDocumentation, TheReadmeBesideTheProgramsFolderOrInIt)
{
    struct SCase
    {
            const char* m_szName;
            std::vector<const char*> m_vecFiles; // under root/, the program's folder being root/bin
            const char* m_szFound;               // relative to root/, or empty
    };
    const SCase aCases[] = {
        {"the build tree's link in the parent", {"README.md"}, "README.md"},
        {"in the program's folder", {"bin/README.md"}, "bin/README.md"},
        {"the parent's before the folder's", {"README.md", "bin/README.md"}, "README.md"},
        {"a folder of that name is no file", {"README.md/x"}, ""},
        {"nothing", {}, ""},
    };
    for (const SCase& c : aCases)
    {
        // Each case gets its own folder; a README left by an earlier case would otherwise be found
        // by the next.
        CTempFolder folder;
        ASSERT_TRUE(folder.IsValid());
        // The program's folder is made up front because some cases, such as "nothing", put no file
        // in it.
        ASSERT_TRUE(QDir(folder.Path()).mkpath("root/bin"));
        for (const char* szFile : c.m_vecFiles)
            folder.WriteFile(QString("root/") + szFile, "# Docs\n");
        const QString strFound = MainWindow::FindLocalDocumentation(folder.FilePath("root/bin"));
        // The canonical path resolves links, which matters when the temporary folder itself lies
        // behind one. It is empty for a missing file, so it is taken after the files are written.
        // For the third case both files exist and root/README.md is expected.
        const QString strExpected = *c.m_szFound != 0
                                        ? QFileInfo(folder.FilePath(QString("root/") + c.m_szFound)).canonicalFilePath()
                                        : QString();
        EXPECT_EQ(strFound, strExpected) << c.m_szName;
    }
}

TEST_F(MainWindowShellTest, UserManualOpensTheBundledReadmeAsAFileAddress)
{
    m_folder.WriteFile("root/app/README.md", "# Fixture documentation\n");
    MainWindow& window = Build();
    window.actionUser_manual->trigger();
    // The property pane's "Documentation..." asks for the manual's start page: the same file.
    window.OpenManualPage(std::string());
    ASSERT_EQ(m_listUrls.size(), 2);
    const QString strExpected = QFileInfo(m_folder.FilePath("root/app/README.md")).canonicalFilePath();
    for (const QUrl& url : m_listUrls)
    {
        // A bare path without the file scheme would fail here even if its text were right.
        EXPECT_TRUE(url.isLocalFile()) << url.toString().toStdString();
        EXPECT_EQ(url.toLocalFile(), strExpected);
    }
    // A kind's page still goes to the manual's address.
    window.OpenManualPage("branch.html");
    ASSERT_EQ(m_listUrls.size(), 3);
    EXPECT_TRUE(m_listUrls.back().toString().endsWith("/branch.html")) << m_listUrls.back().toString().toStdString();
    // The text view is the fallback for a missing README, so it must not have been created here.
    EXPECT_EQ(window.findChild<QDialog*>("DocumentationView"), nullptr);
}

TEST_F(MainWindowShellTest, UserManualWithoutAReadmeShowsTheCompiledInOneInATextView)
{
    MainWindow& window = Build();
    window.actionUser_manual->trigger();
    EXPECT_TRUE(m_listUrls.isEmpty());
    auto* pView = window.findChild<QDialog*>("DocumentationView");
    ASSERT_NE(pView, nullptr);
    // The view is grabbed as a picture further down, so it is given time to appear on the display
    // first.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(pView, 30000));
    auto* pText = pView->findChild<QTextBrowser*>("DocumentationText");
    ASSERT_NE(pText, nullptr);
    // The README's first heading and its command, rendered from Markdown rather than shown as source.
    const QString strText = pText->toPlainText();
    EXPECT_TRUE(strText.startsWith("GrovanithModeler")) << strText.left(200).toStdString();
    EXPECT_TRUE(strText.contains("./dev run")) << strText.left(400).toStdString();
    // The plain text of a rendered heading has no leading "#". Finding one would mean the Markdown
    // source was shown as it is.
    EXPECT_FALSE(strText.contains("# GrovanithModeler"));
    EXPECT_TRUE(ConsoleText().contains("No README.md beside the program")) << ConsoleText().toStdString();
    SaveTestArtifact(pView->grab().toImage());
    // A second request shows the same view again.
    window.actionUser_manual->trigger();
    // Children are counted by object name, so a second dialog made for the second request would
    // give 2, even if the first were hidden.
    EXPECT_EQ(window.findChildren<QDialog*>("DocumentationView").size(), 1);
}
