// Trees opened in the interactive main window on a real display: the tab of a tree window in the MDI area (with its
// OpenGL view), the open commands with their file chooser, and the start page of a new tree.
#include "MainWindowTestKit.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "property_pane/SeasonSelector.h"
#include "shell/LaunchDialog.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/OpenDialog.h"
#include "tool_dialogs/TreeImportDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{
int CountOf(const std::string& strText, const std::string& strPart)
{
    int nCount = 0;
    for (size_t nAt = strText.find(strPart); nAt != std::string::npos; nAt = strText.find(strPart, nAt + 1))
        ++nCount;
    return nCount;
}

// The main window of a user's start, a little smaller than the screen.
class TreeWindowShellTest : public MainWindowShellTest
{
    protected:
        void SetUp() override
        {
            MainWindowShellTest::SetUp();
            Build();
            m_pMain->resize(640, 480);
        }
};

TEST_F(TreeWindowShellTest, AnOpenedTreeIsAMaximisedTabThatFillsTheArea)
{
    const QString strPath = SaveModel("tree.gvm", "Trunk", true);
    m_pMain->LoadTreeFile(strPath, false, false);
    ASSERT_EQ(SubWindows().size(), 1);
    QMdiSubWindow* pSubWindow = SubWindows().front();
    EXPECT_TRUE(pSubWindow->isMaximized());
    EXPECT_EQ(pSubWindow->windowTitle(), "tree.gvm[*]");
    auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(pSubWindow->widget());
    ASSERT_NE(pGroup, nullptr);
    CTreeWindow* pWindow = m_pMain->FindActiveTreeWindow(false);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(pWindow->m_pViewWidget, pGroup->GetView());
    EXPECT_EQ(pGroup->GetView()->GetDisplaySystem(), static_cast<OxaDisplaySystem*>(pWindow));
    EXPECT_EQ(QSettings().value("recentFileList").toStringList(), QStringList{strPath});
    const QList<QTabBar*> listTabBars = m_pMain->GetMdiArea()->findChildren<QTabBar*>();
    ASSERT_EQ(listTabBars.size(), 1);
    EXPECT_EQ(listTabBars.front()->tabToolTip(0), strPath);
    EXPECT_EQ(CountOf(ConsoleText().toStdString(), "does not support 3D rendering"), 0);
    ASSERT_NE(pWindow->m_pSeasonSelector, nullptr);
    EXPECT_EQ(pWindow->m_pSeasonSelector->parentWidget(), m_pMain.get());

    // Generators with outgoing links know they have children; the leaf generator is of an older kind.
    for (CGenerator* pGenerator : pWindow->GetModel().m_vecGenerators)
        EXPECT_EQ(pGenerator->m_bHasDescendants, pGenerator->GetName() != "Leaves") << pGenerator->GetName();
    EXPECT_EQ(CountOf(ConsoleText().toStdString(), "This model uses legacy generators."), 1);
    EXPECT_EQ(CountOf(ConsoleText().toStdString(), "for better peformance"), 1);

    // The view is shown and has drawn: its graphics became ready, and the first frame without a collision pass
    // owed took the request (visibility lookup and ambient occlusion).
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pWindow->m_bGraphicsReadyRequest; }, 10000));
    const QWidget* pViewport = m_pMain->GetMdiArea()->viewport();
    EXPECT_EQ(pSubWindow->size(), pViewport->size());
    const QImage image = m_pMain->grab().toImage();
    SaveTestArtifact(image);
    ASSERT_FALSE(image.isNull());
    const QPoint center = pGroup->GetView()->mapTo(m_pMain.get(), pGroup->GetView()->rect().center());
    EXPECT_NE(image.pixelColor(center * image.devicePixelRatio()), QColor(Qt::transparent));

    // Deleting the tab's widget destroys the window once.
    int nDestroyed = 0;
    QObject::connect(pWindow, &QObject::destroyed, [&nDestroyed]() { ++nDestroyed; });
    delete pGroup;
    EXPECT_EQ(nDestroyed, 1);
    EXPECT_EQ(m_pMain->FindActiveTreeWindow(false), nullptr);
}

TEST_F(TreeWindowShellTest, AFailedOpenLeavesNoTabAndDropsThePathFromTheRecentList)
{
    const QString strModel = SaveModel("fine.gvm");
    m_pMain->LoadTreeFile(strModel, false, false);
    ASSERT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(CountOf(ConsoleText().toStdString(), "legacy generators"), 0);

    const QString strBad = m_folder.WriteFile("trees/bad.gvm", "not a model\n");
    QSettings().setValue("recentFileList", QStringList{"/a.gvm", strBad, "/b.gvm", strBad, "/c.gvm"});
    m_pMain->LoadTreeFile(strBad, false, false);
    EXPECT_EQ(SubWindows().size(), 1);
    EXPECT_EQ(QSettings().value("recentFileList").toStringList(), (QStringList{"/a.gvm", "/b.gvm", "/c.gvm"}));
}

TEST_F(TreeWindowShellTest, OpenCommandsOpenEveryChosenFileInItsOwnTab)
{
    const QStringList listFiles = {SaveModel("one.gvm"), SaveModel("two.gvm"), SaveModel("three.gvm")};
    QString strCaption;
    QString strFilter;
    m_pMain->SetFileChooser([&](MainWindow::EFileChoice, QWidget* pParent, const QString& strGivenCaption,
                                const QString& strGivenFilter, const QString& strStart) {
        strCaption = strGivenCaption;
        strFilter = strGivenFilter;
        return listFiles;
    });
    m_pMain->fileOpen();
    EXPECT_EQ(strCaption, "Open Grovanith Model File");
    EXPECT_TRUE(strFilter.startsWith("Grovanith Files (*.gvm *.gvl);;Grovanith Model Files (*.gvm);;Grovanith "
                                     "Engine Files (*.gve);;"))
        << strFilter.toStdString();
    const QList<QMdiSubWindow*> listSubWindows = SubWindows();
    ASSERT_EQ(listSubWindows.size(), 3);
    EXPECT_EQ(listSubWindows[0]->windowTitle(), "one.gvm[*]");
    EXPECT_EQ(listSubWindows[1]->windowTitle(), "two.gvm[*]");
    EXPECT_EQ(listSubWindows[2]->windowTitle(), "three.gvm[*]");
    EXPECT_EQ(QSettings().value("recentFileList").toStringList(),
              (QStringList{listFiles[2], listFiles[1], listFiles[0]}));
    EXPECT_EQ(QSettings().value("FilterDirectories/" + strFilter).toString(), m_folder.FilePath("trees"));
    for (QMdiSubWindow* pSubWindow : listSubWindows)
    {
        auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(pSubWindow->widget());
        ASSERT_NE(pGroup, nullptr);
        EXPECT_FALSE(static_cast<CTreeWindow*>(pGroup->GetView()->GetDisplaySystem())->IsComputingSuspended());
    }

    m_pMain->SetFileChooser(
        [&](MainWindow::EFileChoice, QWidget*, const QString&, const QString& strGivenFilter, const QString&) {
            strFilter = strGivenFilter;
            return QStringList{listFiles[0]};
        });
    m_pMain->fileOpenComputeDisabled();
    EXPECT_FALSE(strFilter.contains("*.gve"));
    ASSERT_EQ(SubWindows().size(), 4);
    auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(SubWindows().back()->widget());
    ASSERT_NE(pGroup, nullptr);
    EXPECT_TRUE(static_cast<CTreeWindow*>(pGroup->GetView()->GetDisplaySystem())->IsComputingSuspended());

    // Cancelling opens nothing.
    m_pMain->SetFileChooser([](MainWindow::EFileChoice, QWidget*, const QString&, const QString&, const QString&) {
        return QStringList();
    });
    m_pMain->fileOpen();
    EXPECT_EQ(SubWindows().size(), 4);
}

TEST_F(TreeWindowShellTest, PickersRunTheOwnBrowserUnlessNativeIsPreferred)
{
    const QString strModel = SaveModel("picked.gvm");
    m_pMain->SetFileChooser(nullptr);
    QString strSeen;
    QTimer::singleShot(0, [&]() {
        ASSERT_TRUE(QTest::qWaitFor([&]() { return QApplication::activeModalWidget() != nullptr; }, 5000));
        auto* pDialog = qobject_cast<COpenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        strSeen = pDialog->windowTitle();
        pDialog->CurrentClicked(QStringList{strModel});
    });
    EXPECT_EQ(m_pMain->GetOpenFileName(m_pMain.get(), "Pick", "Models (*.gvm)", QString()), strModel);
    EXPECT_EQ(strSeen, "Pick");
    EXPECT_EQ(QSettings().value("OpenDialog/Recents").toStringList(), QStringList{m_folder.FilePath("trees")});

    // With the preference the platform's dialog opens instead (Qt's own form of it here, so that it can be
    // answered).
    QSettings().setValue("preferences/m_bAlwaysUseNativeFileDialog", true);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    bool bNativeSeen = false;
    QTimer::singleShot(0, [&]() {
        ASSERT_TRUE(QTest::qWaitFor([&]() { return QApplication::activeModalWidget() != nullptr; }, 5000));
        QWidget* pModal = QApplication::activeModalWidget();
        bNativeSeen = qobject_cast<QFileDialog*>(pModal) != nullptr;
        qobject_cast<QDialog*>(pModal)->reject();
    });
    EXPECT_TRUE(m_pMain->GetOpenFileNames(m_pMain.get(), "Pick", "Models (*.gvm)", QString()).isEmpty());
    EXPECT_TRUE(bNativeSeen);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    QSettings().remove("preferences/m_bAlwaysUseNativeFileDialog");
}

TEST_F(TreeWindowShellTest, ImportMergesTheChosenPartsIntoTheActiveTree)
{
    // Without a tree nothing is asked.
    int nPicks = 0;
    const QString strOther = SaveModel("other.gvm");
    m_pMain->SetFileChooser(
        [&](MainWindow::EFileChoice, QWidget*, const QString& strCaption, const QString& strFilter, const QString&) {
            ++nPicks;
            EXPECT_EQ(strCaption, "Import Grovanith Model File");
            EXPECT_FALSE(strFilter.contains("*.gve"));
            return QStringList{strOther};
        });
    m_pMain->fileImport();
    EXPECT_EQ(nPicks, 0);

    m_pMain->LoadTreeFile(SaveModel("base.gvm"), false, false);
    ASSERT_EQ(SubWindows().size(), 1);
    CTreeModel* pModel = m_pMain->GetActiveTreeModel(true);
    ASSERT_NE(pModel, nullptr);
    const size_t nBefore = pModel->m_vecGenerators.size();

    // Cancelled options merge nothing; accepted ones bring the other tree's trunk in.
    // The picker processes events before the options dialog runs, so the dialog is looked for until it shows.
    for (bool bAccept : {false, true})
    {
        bool bSeen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            auto* pDialog = qobject_cast<CTreeImportDialog*>(QApplication::activeModalWidget());
            if (pDialog == nullptr)
                return;
            poll.stop();
            bSeen = true;
            EXPECT_EQ(pDialog->windowTitle(), "Tree Import Options");
            if (bAccept)
                pDialog->buttonBox->button(QDialogButtonBox::Ok)->click();
            else
                pDialog->buttonBox->button(QDialogButtonBox::Cancel)->click();
        });
        poll.start();
        m_pMain->fileImport();
        poll.stop();
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(pModel->m_vecGenerators.size(), bAccept ? nBefore + 1 : nBefore);
    }
    EXPECT_EQ(nPicks, 2);
    EXPECT_EQ(m_pMain->FindActiveTreeWindow(false), m_pMain->FindActiveTreeWindow(true));
}

TEST_F(TreeWindowShellTest, NewTreeStartPageFollowsTheStoredKind)
{
    const struct
    {
            const char* m_szNewType; // null: not stored
            bool m_bVfx;
            bool m_bShowOnStart;
    } aCases[] = {
        {"VFX", true, false},
        {"vfx", false, true},
        {"Games", false, false},
        {nullptr, false, true},
    };
    for (const auto& test : aCases)
    {
        SCOPED_TRACE(test.m_szNewType != nullptr ? test.m_szNewType : "(none)");
        QSettings().remove("NewType");
        if (test.m_szNewType != nullptr)
            QSettings().setValue("NewType", test.m_szNewType);
        bool bSeen = false;
        QTimer::singleShot(0, [&]() {
            auto* pDialog = m_pMain->findChild<CLaunchDialog*>();
            ASSERT_NE(pDialog, nullptr);
            bSeen = true;
            EXPECT_TRUE(pDialog->isModal());
            EXPECT_EQ(pDialog->m_pVfxButton->isChecked(), test.m_bVfx);
            EXPECT_EQ(pDialog->m_pGamesButton->isChecked(), !test.m_bVfx);
            EXPECT_FALSE(pDialog->m_pThirdKindButton->isChecked());
            EXPECT_FALSE(pDialog->m_pThirdKindButton->isVisibleTo(pDialog));
            EXPECT_TRUE(pDialog->m_pNewButton->isChecked());
            EXPECT_FALSE(pDialog->m_pRecentButton->isChecked());
            EXPECT_EQ(pDialog->GetCurrentPage(), CLaunchDialog::ePageNew);
            SaveTestArtifact(pDialog->grab().toImage());
            pDialog->m_pShowOnStartCheck->setChecked(test.m_bShowOnStart);
            pDialog->m_pCancelButton->click();
        });
        m_pMain->fileNew();
        EXPECT_TRUE(bSeen);
        EXPECT_EQ(QSettings().value("ShowNewOnStart").toBool(), test.m_bShowOnStart);
        EXPECT_EQ(m_pMain->findChild<CLaunchDialog*>(), nullptr);
    }
}

} // namespace
