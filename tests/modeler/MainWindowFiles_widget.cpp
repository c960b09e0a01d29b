// The recent-file list and its menu, the start page on its recent page, and where the file dialogs start and what
// they remember per filter.
#include "MainWindowTestKit.h"
#include "shell/LaunchDialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QTabBar>
#include <QTimer>

namespace
{
QStringList RecentList()
{
    return QSettings().value("recentFileList").toStringList();
}

// The entries of the recent-files menu: the actions between the separator and the "&Recent files" entry.
QList<QAction*> RecentEntries(MainWindow& window)
{
    QList<QAction*> listEntries;
    bool bInside = false;
    for (QAction* pAction : window.menuRecents->actions())
    {
        if (pAction == window.actionRecentFiles)
            break;
        if (bInside)
            listEntries << pAction;
        bInside = bInside || pAction->isSeparator();
    }
    return listEntries;
}

void RecordCurrent(MainWindow& window, const QString& strPath)
{
    std::string strFile = strPath.toStdString();
    window.SetCurrentFile(strFile);
}
} // namespace

TEST_F(MainWindowShellTest, TheRecentFileListAndItsMenu)
{
    MainWindow& window = Build();
    // No entries: the greyed placeholder.
    EXPECT_TRUE(RecentEntries(window).isEmpty());
    EXPECT_TRUE(window.actionRecentFiles->isVisible());
    EXPECT_FALSE(window.actionRecentFiles->isEnabled());
    EXPECT_EQ(window.actionRecentFiles->text(), "&Recent files");

    RecordCurrent(window, "/t/a.gvm");
    RecordCurrent(window, "/t/b.gvm");
    RecordCurrent(window, "/t/a.gvm");
    EXPECT_EQ(RecentList(), (QStringList{"/t/a.gvm", "/t/b.gvm"}));
    std::string strBackslashes = "\\t\\b.gvm";
    window.SetCurrentFile(strBackslashes);
    EXPECT_EQ(strBackslashes, "/t/b.gvm");
    EXPECT_EQ(RecentList(), (QStringList{"/t/b.gvm", "/t/a.gvm"}));
    EXPECT_FALSE(window.actionRecentFiles->isVisible());

    QStringList listSeventeen;
    for (int i = 1; i <= 17; ++i)
    {
        listSeventeen.prepend(QString("/t/f%1.gvm").arg(i));
        RecordCurrent(window, listSeventeen.front());
    }
    EXPECT_EQ(RecentList(), listSeventeen.mid(0, 16));
    const QList<QAction*> listEntries = RecentEntries(window);
    ASSERT_EQ(listEntries.size(), 16);
    EXPECT_EQ(listEntries[0]->text(), "&1 /t/f17.gvm");
    EXPECT_EQ(listEntries[8]->text(), "&9 /t/f9.gvm");
    EXPECT_EQ(listEntries[9]->text(), "   /t/f8.gvm");
    EXPECT_EQ(listEntries[15]->text(), "   /t/f2.gvm");
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(listEntries[i]->data().toString(), listSeventeen[i]);

    // A long path is shortened in its middle below the limit; its data keeps the whole path.
    const QString strLong = "/t/" + QString(290, 'x') + "/long.gvm";
    ASSERT_GE(strLong.size(), 300);
    RecordCurrent(window, strLong);
    const QAction* pLong = RecentEntries(window).front();
    const QFontMetrics metrics(window.menuFile->font());
    EXPECT_TRUE(pLong->text().contains("...")) << pLong->text().toStdString();
    EXPECT_TRUE(pLong->text().startsWith("&1 /t/xx"));
    EXPECT_TRUE(pLong->text().endsWith("x/long.gvm"));
    EXPECT_LT(metrics.boundingRect(pLong->text()).width(), 400);
    EXPECT_GE(metrics.boundingRect(pLong->text() + "xxxx").width(), 396); // shortened no further than needed
    // The middle character goes, then the left and the right half give up characters in turn (left first): of
    // an entry text of odd length the right part keeps as many characters as the left, or one more.
    const QString strEntry = "&1 " + strLong;
    ASSERT_EQ(strEntry.size() % 2, 1);
    const qsizetype nLeft = pLong->text().indexOf("...");
    const qsizetype nRight = pLong->text().size() - nLeft - 3;
    EXPECT_TRUE(nRight == nLeft || nRight == nLeft + 1) << nLeft << " " << nRight;
    EXPECT_TRUE(strEntry.startsWith(pLong->text().left(nLeft)));
    EXPECT_TRUE(strEntry.endsWith(pLong->text().right(nRight)));
    EXPECT_EQ(pLong->data().toString(), strLong);
    // A short one is left whole.
    EXPECT_EQ(RecentEntries(window)[1]->text(), "&2 /t/f17.gvm");
}

TEST_F(MainWindowShellTest, AnEntryOpensItsTreeAndADeletedFileLeavesTheList)
{
    MainWindow& window = Build();
    const QString strOak = SaveModel("oak.gvm");
    const QString strGone = SaveModel("gone.gvm");
    RecordCurrent(window, strOak);
    RecordCurrent(window, strGone);
    ASSERT_TRUE(QFile::remove(strGone));
    // The list is checked against the disk only when an entry fails.
    EXPECT_EQ(RecentList(), (QStringList{strGone, strOak}));

    RecentEntries(window).front()->trigger();
    EXPECT_TRUE(SubWindows().isEmpty());
    EXPECT_EQ(RecentList(), QStringList{strOak});
    ASSERT_EQ(RecentEntries(window).size(), 1);

    RecentEntries(window).front()->trigger();
    ASSERT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(SubWindows().front()->windowTitle(), "oak.gvm[*]");
    const QList<QTabBar*> listTabBars = window.GetMdiArea()->findChildren<QTabBar*>();
    ASSERT_EQ(listTabBars.size(), 1);
    EXPECT_EQ(listTabBars.front()->tabToolTip(0), strOak);
}

TEST_F(MainWindowShellTest, TheStartPageOpensOnItsRecentPage)
{
    MainWindow& window = Build();
    for (const bool bShowOnStart : {true, false})
    {
        int nPage = -1;
        QTimer answerer;
        answerer.setInterval(0);
        QObject::connect(&answerer, &QTimer::timeout, [&]() {
            auto* pStartPage = qobject_cast<CLaunchDialog*>(QApplication::activeModalWidget());
            if (pStartPage == nullptr)
                return;
            answerer.stop();
            nPage = pStartPage->GetCurrentPage();
            pStartPage->m_pShowOnStartCheck->setChecked(bShowOnStart);
            pStartPage->reject();
        });
        answerer.start();
        window.actionShow_recent_files->trigger();
        EXPECT_EQ(nPage, CLaunchDialog::ePageRecent);
        EXPECT_EQ(QSettings().value("ShowNewOnStart").toBool(), bShowOnStart);
    }
}

TEST_F(MainWindowShellTest, OpenDialogsStartWhereTheFilterLastChoseAFile)
{
    MainWindow& window = Build();
    const QString strFilter = "Models (*.gvm)";
    const QString strKey = "FilterDirectories/" + strFilter;
    const QString strSamples = QFileInfo(m_folder.FilePath("samples")).canonicalFilePath();

    // Nothing stored: the samples folder three levels above the application, with the proposed name.
    window.GetOpenFileName(&window, "Pick", strFilter, QString());
    window.GetOpenFileName(&window, "Pick", strFilter, "oak.gvm");
    ASSERT_EQ(m_vecChoices.size(), 2u);
    EXPECT_EQ(m_vecChoices[0].m_eChoice, MainWindow::EFileChoice::eOpenOne);
    EXPECT_EQ(m_vecChoices[0].m_strCaption, "Pick");
    EXPECT_EQ(m_vecChoices[0].m_strFilter, strFilter);
    EXPECT_EQ(m_vecChoices[0].m_strStart, strSamples);
    EXPECT_EQ(m_vecChoices[1].m_strStart, strSamples + "/oak.gvm");
    // Cancelled: no key changed.
    EXPECT_FALSE(QSettings().contains(strKey));

    // A choice remembers its absolute folder for the filter; the next dialog starts there.
    ASSERT_TRUE(QDir(m_folder.Path()).mkpath("trees/deep"));
    m_listChosen = {{m_folder.FilePath("trees/deep/../deep/a.gvm")}};
    EXPECT_EQ(window.GetOpenFileName(&window, "Pick", strFilter, QString()),
              m_folder.FilePath("trees/deep/../deep/a.gvm"));
    EXPECT_EQ(QSettings().value(strKey).toString(), m_folder.FilePath("trees/deep"));
    window.GetOpenFileNames(&window, "Pick", strFilter, QString());
    EXPECT_EQ(m_vecChoices.back().m_eChoice, MainWindow::EFileChoice::eOpenMany);
    EXPECT_EQ(m_vecChoices.back().m_strStart, m_folder.FilePath("trees/deep"));
    // Another filter string has its own folder.
    window.GetOpenFileName(&window, "Pick", "Meshes (*.obj)", QString());
    EXPECT_EQ(m_vecChoices.back().m_strStart, strSamples);

    // A proposed name with a folder starts in that folder, whatever is stored.
    window.GetOpenFileName(&window, "Pick", strFilter, "/x/y/oak.gvm");
    EXPECT_EQ(m_vecChoices.back().m_strStart, "/x/y/");
    window.GetOpenFileName(&window, "Pick", strFilter, "C:\\x\\oak.gvm");
    EXPECT_EQ(m_vecChoices.back().m_strStart, "C:\\x\\");

    // Several files: the first one's folder is remembered, and a start that does not exist falls back to the
    // samples beside the application.
    m_listChosen = {{m_folder.FilePath("trees/b.gvm"), m_folder.FilePath("trees/deep/c.gvm")}};
    EXPECT_EQ(window.GetOpenFileNames(&window, "Pick", strFilter, QString()).size(), 2);
    EXPECT_EQ(QSettings().value(strKey).toString(), m_folder.FilePath("trees"));
    window.GetOpenFileNames(&window, "Pick", strFilter, "missing.gvm");
    EXPECT_EQ(m_vecChoices.back().m_strStart, m_folder.FilePath("root/app/bin") + "/../samples/");
    window.GetOpenFileName(&window, "Pick", strFilter, "missing.gvm");
    EXPECT_EQ(m_vecChoices.back().m_strStart, m_folder.FilePath("trees") + "/missing.gvm");

    // The services of the core go the same way.
    m_listChosen = {{m_folder.FilePath("trees/deep/d.gvm")}};
    EXPECT_EQ(static_cast<OxaSysApp&>(window).GetOpenFileName("Pick", strFilter.toStdString(), ""),
              m_folder.FilePathUtf8("trees/deep/d.gvm"));
    EXPECT_EQ(QSettings().value(strKey).toString(), m_folder.FilePath("trees/deep"));
}

TEST_F(MainWindowShellTest, TheSaveDialogStartsAtHomeOrTheRememberedFolder)
{
    MainWindow& window = Build();
    const QString strFilter = "Grovanith Model Files (*.gvm)";
    const QString strKey = "FilterDirectories/" + strFilter;
    const QStringList listKeysBefore = QSettings().allKeys();

    window.GetSaveFileName(&window, "Save", strFilter, "tree");
    window.GetSaveFileName(&window, "Save", strFilter, QString());
    ASSERT_EQ(m_vecChoices.size(), 2u);
    EXPECT_EQ(m_vecChoices[0].m_eChoice, MainWindow::EFileChoice::eSave);
    EXPECT_EQ(m_vecChoices[0].m_strStart, QDir::homePath() + "/tree");
    EXPECT_EQ(m_vecChoices[1].m_strStart, QDir::homePath());
    EXPECT_EQ(QSettings().allKeys(), listKeysBefore);

    window.GetSaveFileName(&window, "Save", strFilter, "/x/y/oak");
    EXPECT_EQ(m_vecChoices.back().m_strStart, "/x/y/oak");

    m_listChosen = {{m_folder.FilePath("trees/deep/oak.gvm")}};
    EXPECT_EQ(window.GetSaveFileName(&window, "Save", strFilter, "tree"), m_folder.FilePath("trees/deep/oak.gvm"));
    EXPECT_EQ(QSettings().value(strKey).toString(), m_folder.FilePath("trees/deep"));
    window.GetSaveFileName(&window, "Save", strFilter, "tree");
    EXPECT_EQ(m_vecChoices.back().m_strStart, m_folder.FilePath("trees/deep") + "/tree");
    // An empty folder stored is a folder stored.
    QSettings().setValue(strKey, QString());
    window.GetSaveFileName(&window, "Save", strFilter, "tree");
    EXPECT_EQ(m_vecChoices.back().m_strStart, "/tree");

    // The core's service is the same dialog, cancelled here.
    EXPECT_EQ(static_cast<OxaSysApp&>(window).GetSaveFileName("Save", strFilter.toStdString(), "dump.cpp"), "");
    EXPECT_EQ(m_vecChoices.back().m_strStart, "/dump.cpp");
}
