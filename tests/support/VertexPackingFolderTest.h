#pragma once
// A runtime-SDK exporter whose packer folders are the test's own: the host answers the folders set here, the
// exporter packs the kit's geometry, and the exporter's tables are reset after each test, since the exporter is
// the registry's one instance.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"
#include "geoexport/TreeGeometryExportCustomGame.h"

#include <QDir>
#include <gtest/gtest.h>
#include <string>

class CVertexPackingSysApp : public CRecordingSysApp
{
    public:
        std::string GetVertexPackingDir() override { return m_strVertexPacking; }
        std::string GetTexturePackingDir() override { return m_strTexturePacking; }
        bool IsStateFlagSet() override { return m_bStateFlag; }
        std::string m_strVertexPacking;
        std::string m_strTexturePacking;
        bool m_bStateFlag = false;
};

class CVertexPackingFolderTest : public ::testing::Test
{
    protected:
        CVertexPackingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTempFolder m_folder;
        CTreeGeometryKit m_kit;
        CTreeGeometryCustomGameExporter& m_exporter =
            *static_cast<CTreeGeometryCustomGameExporter*>(CTreeGeometryExporter::FindGameExporter("tree.gvsdk"));

        void SetUp() override
        {
            ASSERT_TRUE(QDir().mkpath(m_folder.Path() + "/vertex_packing"));
            m_sysApp.m_strVertexPacking = m_folder.Path().toStdString() + "/vertex_packing/";
            m_exporter.m_pGeometry = &m_kit.Geometry();
        }
        void TearDown() override
        {
            m_exporter.ResetTables();
            m_exporter.m_pGeometry = nullptr;
        }
};
