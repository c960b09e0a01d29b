// The start page's new-tree templates as the build tree holds them: each opens into a batch main window as a new
// untitled tree of its wind mode and computes its trunk; the start page's New asks for its kind's file.
#include "SampleTreeKit.h"
#include "TempFolder.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "oxacommon/OxaProperty.h"
#include "shell/LaunchDialog.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "wind/Fan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

namespace
{
int64_t PinnedTemplateTime()
{
    return 2024;
}

class NewTreeTemplatesTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
            m_pfnPreviousTime = CGenerator::SetTimeSource(&PinnedTemplateTime);
            m_pWindow = std::make_unique<MainWindow>(false, false);
        }
        void TearDown() override
        {
            m_pWindow.reset();
            CGenerator::SetTimeSource(m_pfnPreviousTime);
            CLaunchDialog::SetTreeOpener(nullptr);
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        CTempFolder m_folder;
        CGenerator::TimeSource m_pfnPreviousTime = nullptr;
        std::unique_ptr<MainWindow> m_pWindow;
};
} // namespace

TEST_F(NewTreeTemplatesTest, EachOpensAsANewTreeOfItsWindMode)
{
    // The test programs live in the build tree's bin/, beside the linked app_data/.
    const QString strBuildTree = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..");
    for (const auto& [szKind, nMode] : {std::pair{"Games", 1}, std::pair{"VFX", 0}})
    {
        SCOPED_TRACE(szKind);
        const QString strPath = NewTreeTemplatePath(szKind);
        ASSERT_TRUE(QFileInfo(strPath).isFile()) << strPath.toStdString();
        EXPECT_TRUE(QDir::cleanPath(strPath).startsWith(strBuildTree + "/app_data/new_trees/")) << strPath.toStdString();

        m_pWindow->LoadTreeFile(strPath, true, false);
        auto* pTree = dynamic_cast<CTreeWindow*>(m_pWindow->GetActiveTreeDocument());
        ASSERT_NE(pTree, nullptr);
        EXPECT_EQ(pTree->GetName(), "New Grovanith");
        EXPECT_EQ(pTree->GetFilePath(), "");
        CTreeModel& model = pTree->GetModel();
        OxaProperty* pMode = model.m_pFan != nullptr ? model.m_pFan->FindProperty("Settings:Mode") : nullptr;
        ASSERT_NE(pMode, nullptr);
        EXPECT_EQ(pMode->GetClampedInt(), nMode);

        model.ComputeSynchronously(1);
        const CGenerator* pTrunk = nullptr;
        for (const CGenerator* pGenerator : model.m_vecGenerators)
            if (pGenerator->GetName() == "Trunk")
                pTrunk = pGenerator;
        ASSERT_NE(pTrunk, nullptr);
        const std::vector<CBranchNode*> vecNodes = CSampleTreeKit::BranchNodes(*pTrunk);
        ASSERT_EQ(vecNodes.size(), 1u);
        // Seven rings of six vertices.
        EXPECT_EQ(vecNodes[0]->m_sSkin.m_cSkin.m_uiNumVertices, 42u);
    }
}

TEST_F(NewTreeTemplatesTest, StartPageNewOpensTheKindsTemplateAsNew)
{
    // The call the page makes, recorded.
    std::vector<std::pair<QString, bool>> vecOpened;
    CLaunchDialog::SetTreeOpener(
        [&vecOpened](const QString& strPath, bool bAsNew) { vecOpened.emplace_back(strPath, bAsNew); });
    {
        CLaunchDialog dialog(nullptr);
        dialog.m_pVfxButton->click();
        dialog.m_pCreateButton->click();
    }
    ASSERT_EQ(vecOpened.size(), 1u);
    EXPECT_EQ(vecOpened[0].first, NewTreeTemplatePath("VFX"));
    EXPECT_TRUE(vecOpened[0].second);
    EXPECT_EQ(QSettings().value("NewType").toString(), "VFX");

    // The page's own call: the main window opens the template as a new tree.
    CLaunchDialog::SetTreeOpener(nullptr);
    CLaunchDialog dialog(nullptr);
    dialog.m_pVfxButton->click();
    dialog.m_pCreateButton->click();
    auto* pTree = dynamic_cast<CTreeWindow*>(m_pWindow->GetActiveTreeDocument());
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(pTree->GetName(), "New Grovanith");
    EXPECT_EQ(pTree->GetFilePath(), "");
    OxaProperty* pMode = pTree->GetModel().m_pFan->FindProperty("Settings:Mode");
    ASSERT_NE(pMode, nullptr);
    EXPECT_EQ(pMode->GetClampedInt(), 0);
}
