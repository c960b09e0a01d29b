#pragma once
// The interactive main window on a real display, in a temporary folder and settings store of its own: the
// application folder root/app/bin inside it with the build's app_data linked beside it (icons and style) and a
// samples folder three levels up; every message box, file dialog and web address recorded and answered by the
// test instead of a person. Model files are saved in its trees folder.
#include "GlContextFixture.h"
#include "TempFolder.h"
#include "docking/DockManager.h"
#include "docking/DockWidget.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "shell/mainwindow.h"
#include "tables/MessageTable.h"
#include "tool_dialogs/MessageBox.h"
#include "tree_window/TreeViewStatics.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ConsoleView.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/ErrorDialog.h"
#include "widgets/MessageBoxFlags.h"
#include "widgets/ViewPreferences.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct SMessageBoxSeen
{
        int m_nKind;
        QString m_strText;
        int m_nButtons;
        int m_nDefault;
};

struct SFileChoiceSeen
{
        MainWindow::EFileChoice m_eChoice;
        QString m_strCaption;
        QString m_strFilter;
        QString m_strStart;
};

class MainWindowShellTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            for (const char* szFolder : {"settings", "trees", "samples", "root/app/bin"})
                ASSERT_TRUE(QDir(m_folder.Path()).mkpath(szFolder));
            // The application's data beside the folder, as an installation has it: without the shaders a tree
            // window's first frame would stop at the shader error dialog.
            for (const char* szData : {"app_data", "render_modes", "standard_shaders"})
                ASSERT_TRUE(QFile::link(QCoreApplication::applicationDirPath() + "/../" + szData,
                                        m_folder.FilePath(QString("root/app/") + szData)))
                    << szData;
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            QSettings().clear();
            QSettings().setValue("ShowNewOnStart", false);
            // The views without multisampling: the test display's software renderer takes minutes over the first
            // multisampled frame of a shaded tree.
            QSettings().setValue("preferences/m_nSamples", 0);
            m_strCurrent = QDir::currentPath();
            m_font = QApplication::font();
            MainWindow::SetApplicationDirOverride(m_folder.FilePathUtf8("root/app/bin"));
            // Nothing here may wait for a person: each box is recorded and answered from the queue, else with its
            // default button.
            MainWindow::SetMessageBoxHook([this](int nKind, const QString& strText, int nButtons, int nDefault) {
                m_vecBoxes.push_back({nKind, strText, nButtons, nDefault});
                return m_listAnswers.isEmpty() ? nDefault : m_listAnswers.takeFirst();
            });
        }
        void TearDown() override
        {
            // Tree windows drew with the display's OpenGL driver.
            KeepGlDriverLoaded();
            m_pMain.reset();
            MainWindow::SetMessageBoxHook(nullptr);
            MainWindow::SetModifierQuery(nullptr);
            MainWindow::SetApplicationDirOverride("");
            // The process-wide preferences a window read go back to their defaults.
            g_bReversePanning = false;
            g_bReverseRotating = false;
            g_bReverseZooming = false;
            g_nSelectionStyle = 0;
            g_eWindowMessageStyle = 0;
            g_bWindowMessageFull = true;
            QDir::setCurrent(m_strCurrent);
            qApp->setStyleSheet(QString());
            QApplication::setFont(m_font);
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        // A main window as a user starts it without a file; file choices are recorded and answered from the
        // queue (nothing chosen when it is empty), web addresses recorded.
        MainWindow& Build()
        {
            m_pMain.reset();
            m_pMain = std::make_unique<MainWindow>(true, true);
            m_pMain->SetFileChooser([this](MainWindow::EFileChoice eChoice, QWidget*, const QString& strCaption,
                                           const QString& strFilter, const QString& strStart) {
                m_vecChoices.push_back({eChoice, strCaption, strFilter, strStart});
                return m_listChosen.isEmpty() ? QStringList() : m_listChosen.takeFirst();
            });
            m_pMain->SetUrlOpener([this](const QUrl& url) { m_listUrls.append(url); });
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pMain.get(), 30000));
            return *m_pMain;
        }

        // A model of the root, a trunk generator named szTrunk and, with bLeaf, an older leaf generator "Leaves"
        // below the trunk, saved as "trees/<szName>".
        QString SaveModel(const char* szName, const char* szTrunk = "Trunk", bool bLeaf = false)
        {
            CTreeWindow window;
            window.AddDisplayObject(&window.GetModel());
            CTreeModel& model = window.GetModel();
            CGenerator* pTrunk = CreateGenerator(&model, model.GetNodeTemplate("Branch"));
            pTrunk->SetName(szTrunk);
            LinkGenerators(&model, model.m_pRootNode->GetGenerator(), pTrunk);
            if (bLeaf)
            {
                CGenerator* pLeaf = CreateGenerator(&model, model.GetNodeTemplate("Leaf"));
                pLeaf->SetName("Leaves");
                LinkGenerators(&model, pTrunk, pLeaf);
            }
            const QString strPath = m_folder.FilePath(QString("trees/") + szName);
            EXPECT_TRUE(window.SaveModelFile(strPath.toStdString()));
            return strPath;
        }
        // Opens the file in a new tab and answers its tree window (the current one).
        CTreeWindow* Open(const QString& strPath)
        {
            m_pMain->LoadTreeFile(strPath, false, false);
            return m_pMain->FindActiveTreeWindow(false);
        }
        QList<QMdiSubWindow*> SubWindows() const
        {
            return m_pMain->GetMdiArea()->subWindowList(QMdiArea::CreationOrder);
        }
        static CTreeWindow* TreeWindowOf(QMdiSubWindow* pSubWindow)
        {
            auto* pGroup = qobject_cast<CDisplaySystemGroupWidget*>(pSubWindow->widget());
            return pGroup != nullptr ? dynamic_cast<CTreeWindow*>(pGroup->GetView()->GetDisplaySystem()) : nullptr;
        }
        ads::CDockWidget* Dock(const char* szName) const { return m_pMain->GetDockManager()->findDockWidget(szName); }
        // Answers the next real message box as soon as it runs (from a zero-delay timer, since the box is modal).
        void AnswerTheNextBox(QTimer& timer, std::function<void(CMessageBox* pBox)> fnAnswer)
        {
            timer.setInterval(0);
            QObject::connect(&timer, &QTimer::timeout, [&timer, fnAnswer]() {
                if (auto* pBox = qobject_cast<CMessageBox*>(QApplication::activeModalWidget()))
                {
                    timer.stop();
                    fnAnswer(pBox);
                }
            });
            timer.start();
        }
        QString ConsoleText() const { return m_pMain->GetConsoleView()->toPlainText(); }
        std::vector<QString> BoxTexts() const
        {
            std::vector<QString> vecTexts;
            for (const SMessageBoxSeen& box : m_vecBoxes)
                vecTexts.push_back(box.m_strText);
            return vecTexts;
        }

        CTempFolder m_folder;
        QString m_strCurrent;
        QFont m_font;
        std::unique_ptr<MainWindow> m_pMain;
        std::vector<SMessageBoxSeen> m_vecBoxes;
        QList<int> m_listAnswers;
        std::vector<SFileChoiceSeen> m_vecChoices;
        QList<QStringList> m_listChosen;
        QList<QUrl> m_listUrls;
};
