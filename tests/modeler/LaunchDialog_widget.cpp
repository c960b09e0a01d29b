// The start page: a new tree from its kind's template, the recent and sample lists, and the kind buttons.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "shell/LaunchDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
class CLaunchSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return m_strApplicationDir; }
        std::string m_strApplicationDir;
};

class LaunchDialogWidget : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            QSettings().clear();
            // The application folder three levels below the samples folder's parent.
            QDir(m_folder.Path()).mkpath("a/b/bin");
            QDir(m_folder.Path()).mkpath("a/b/app_data/new_trees");
            QDir(m_folder.Path()).mkpath("samples");
            m_sysApp.m_strApplicationDir = m_folder.FilePathUtf8("a/b/bin");
            CLaunchDialog::SetTreeOpener([this](const QString& strPath, bool bAsNew) {
                m_vecOpened.emplace_back(strPath, bAsNew);
            });
        }
        void TearDown() override
        {
            CLaunchDialog::SetTreeOpener(nullptr);
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        static void ShowPage(CLaunchDialog& dialog, QPushButton* pButton)
        {
            for (QPushButton* pSidebar : {dialog.m_pNewButton, dialog.m_pRecentButton, dialog.m_pSamplesButton})
                pSidebar->setChecked(pSidebar == pButton);
            dialog.ChangeTab();
        }

        CTempFolder m_folder;
        CLaunchSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        std::vector<std::pair<QString, bool>> m_vecOpened;
};

TEST_F(LaunchDialogWidget, NewTreeOpensTheKindsTemplateOrWarns)
{
    EXPECT_EQ(NewTreeTemplatePath("VFX"), m_folder.FilePath("a/b/bin") + "/../app_data/new_trees/VFX.gvm");
    m_folder.WriteFile("a/b/app_data/new_trees/VFX.gvm", "<GrovanithModel/>");

    CLaunchDialog dialog(nullptr);
    dialog.show();
    ShowPage(dialog, dialog.m_pNewButton);
    EXPECT_EQ(dialog.GetCurrentPage(), CLaunchDialog::ePageNew);
    dialog.m_pVfxButton->click();
    EXPECT_FALSE(dialog.m_pGamesButton->isChecked());
    dialog.m_pCreateButton->click();
    ASSERT_EQ(m_vecOpened.size(), 1u);
    EXPECT_EQ(m_vecOpened[0].first, NewTreeTemplatePath("VFX"));
    EXPECT_TRUE(m_vecOpened[0].second);
    EXPECT_EQ(QSettings().value("NewType").toString(), "VFX");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(m_sysApp.GetMessageBoxes().empty());

    // No Games template: a warning naming the path, nothing opened or stored, the page stays.
    CLaunchDialog second(nullptr);
    second.show();
    ShowPage(second, second.m_pNewButton);
    second.m_pGamesButton->click();
    second.m_pCreateButton->click();
    EXPECT_EQ(m_vecOpened.size(), 1u);
    const auto vecBoxes = m_sysApp.GetMessageBoxes();
    ASSERT_EQ(vecBoxes.size(), 1u);
    EXPECT_EQ(vecBoxes[0].m_strKind, "warning");
    EXPECT_EQ(vecBoxes[0].m_strText,
              "New tree template [" + NewTreeTemplatePath("Games").toStdString() + "] not found.");
    EXPECT_EQ(vecBoxes[0].m_nButtons, 1);
    EXPECT_EQ(QSettings().value("NewType").toString(), "VFX");
    EXPECT_TRUE(second.isVisible());
    EXPECT_EQ(second.GetCurrentPage(), CLaunchDialog::ePageNew);
}

TEST_F(LaunchDialogWidget, RecentAndSamplePagesListAndOpenFiles)
{
    QSettings().setValue("recentFileList", QStringList{"/trees/one.gvm", "/trees/two.gvm"});
    m_folder.WriteFile("samples/Birch.gvm", "x");
    m_folder.WriteFile("samples/alder.gvm", "x");
    m_folder.WriteFile("samples/readme.txt", "x");

    CLaunchDialog dialog(nullptr);
    dialog.resize(520, 320);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    ShowPage(dialog, dialog.m_pRecentButton);
    EXPECT_EQ(dialog.GetCurrentPage(), CLaunchDialog::ePageRecent);
    EXPECT_FALSE(dialog.m_pThirdKindButton->isVisible());
    ASSERT_EQ(dialog.m_pRecentList->count(), 2);
    EXPECT_EQ(dialog.m_pRecentList->item(0)->data(Qt::UserRole).toString(), "/trees/one.gvm");
    EXPECT_EQ(dialog.m_pRecentList->item(1)->text(), "two.gvm");

    ShowPage(dialog, dialog.m_pSamplesButton);
    EXPECT_EQ(dialog.GetCurrentPage(), CLaunchDialog::ePageSamples);
    EXPECT_TRUE(dialog.m_pThirdKindButton->isVisible());
    ASSERT_EQ(dialog.m_pSamplesList->count(), 2);
    EXPECT_EQ(dialog.m_pSamplesList->item(0)->text(), "alder.gvm");
    EXPECT_EQ(dialog.m_pSamplesList->item(1)->data(Qt::UserRole).toString(),
              QDir(m_folder.FilePath("samples")).canonicalPath() + "/Birch.gvm");
    QTest::qWait(30);
    SaveTestArtifact(dialog.grab().toImage());

    ShowPage(dialog, dialog.m_pNewButton);
    EXPECT_FALSE(dialog.m_pThirdKindButton->isVisible());

    // Choosing a recent file opens it through the main window and closes the page.
    ShowPage(dialog, dialog.m_pRecentButton);
    emit dialog.m_pRecentList->itemActivated(dialog.m_pRecentList->item(1));
    ASSERT_EQ(m_vecOpened.size(), 1u);
    EXPECT_EQ(m_vecOpened[0].first, "/trees/two.gvm");
    EXPECT_FALSE(m_vecOpened[0].second);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}
} // namespace
