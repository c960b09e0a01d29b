#pragma once
// The fixture of the FBX exporter's tests: a recording host whose size indicator and model paths the test sets,
// a temporary folder, the FBX file identity fixed (the same scene gives the same bytes) and the global time mode
// put back afterwards. Export writes a kit's geometry through the registered "fbx" exporter; Read reads a written
// file into m_view.
#include "FbxFileView.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TreeGeometryKit.h"

#include <gtest/gtest.h>
#include <string>

class CFbxExportSysApp : public CRecordingSysApp
{
    public:
        float GetSizeIndicator() override { return m_fSizeIndicator; }
        std::string GetModelFilePath(CTreeModel*) override { return m_strModelPath; }

        float m_fSizeIndicator = 6.0f;
        std::string m_strModelPath;
};

class CFbxExportTest : public ::testing::Test
{
    public:
        // The kit settings with the scene kept in the exporter's own axes (no conversion on write).
        static SExportSettings Settings();

    protected:
        void SetUp() override;
        void TearDown() override;

        // Exports the geometry to the file of that name in the folder (an absolute path as it is).
        bool Export(CTreeGeometry& geometry, const std::string& strName);
        // Reads the file of that name in the folder into m_view.
        bool Read(const std::string& strName);
        std::string Path(const std::string& strName) const { return m_folder.FilePathUtf8(QString::fromStdString(strName)); }

        CFbxExportSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTempFolder m_folder;
        CFbxFileView m_view;
};
