#pragma once
// Test kit of the cut-out editor's dialog tests (header only).
//   COptimalMeshDialogSettingsTest   settings kept in a temporary folder, cleared and put back after each test.
//   COptimalMeshDialogTest           those settings and a tree model whose only mesh record, "Leaf", is embedded and
//                                    has its default cut-out levels.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "assets/Assets.h"
#include "model/TreeModel.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <string>

class COptimalMeshDialogSettingsTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.FilePath("settings"));
        }
        void TearDown() override
        {
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
};

class COptimalMeshDialogTest : public COptimalMeshDialogSettingsTest
{
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE(COptimalMeshDialogSettingsTest::SetUp());
            CAssets& assets = m_model.GetAssets();
            assets.m_asMeshes.clear();
            std::string strName = "Leaf";
            const int nIndex = assets.AddMesh(strName, -1);
            assets.RebuildIdMaps();
            m_pMesh = &assets.m_asMeshes[static_cast<size_t>(nIndex)];
            m_pMesh->Embedded = true;
            m_pMesh->InitDefaultCutouts();
        }

        CTreeModel m_model;
        CAssets::SMesh* m_pMesh = nullptr;
};
