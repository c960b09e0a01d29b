// The main window shell over a copy of the sample tree in the test's own folder ("trees/tree.gvm"), opened in a
// tree window: the set-up of the tests that run the atlas maker on a real tree. A dialog a test shows is
// destroyed before the shell.
#pragma once

#include "MainWindowTestKit.h"
#include "export_dialog/AtlasMakerDialog.h"
#include "export_dialog/AtlasPreview.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <memory>

class CSampleTreeShellTest : public MainWindowShellTest
{
    protected:
        void SetUp() override
        {
            MainWindowShellTest::SetUp();
            if (HasFatalFailure())
                return;
            Build();
            m_strTree = m_folder.FilePath("trees/tree.gvm");
            ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../samples/sample_tree.gvm", m_strTree));
            m_pWindow = Open(m_strTree);
            ASSERT_NE(m_pWindow, nullptr);
        }
        void TearDown() override
        {
            m_pDialog.reset();
            MainWindowShellTest::TearDown();
        }
        CAssets& TreeAssets() { return m_pWindow->GetTreeModel().GetAssets(); }
        // The atlas maker shown over the tree with its first layout made.
        CAtlasMakerDialog& ShowAtlasMaker()
        {
            m_pDialog = std::make_unique<CAtlasMakerDialog>();
            m_pDialog->show();
            EXPECT_TRUE(QTest::qWaitFor([&]() { return !m_pDialog->m_pAtlasPreview->m_mapEntries.empty(); }, 30000));
            return *m_pDialog;
        }

        QString m_strTree;
        CTreeWindow* m_pWindow = nullptr;
        std::unique_ptr<CAtlasMakerDialog> m_pDialog;
};
