/*
 * Gives each test a fixed year and file ID before it exports and takes them away afterwards, as
 * they are static state of the exporter that would reach later tests. Export and Read resolve
 * names in the same temporary folder, so a file written by one is found by the other under the
 * same name.
 */
#include "FbxExportFixture.h"

#include "fbx/FbxExporter.h"
#include "fbx/FbxTime.h"
#include "geoexport/TreeGeometryExporter.h"

void CFbxExportTest::SetUp()
{
    FbxExporter::SFileIdentity identity;
    identity.nYear = 2021;
    identity.aFileId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    FbxExporter::SetFixedIdentityForTests(&identity);
}

void CFbxExportTest::TearDown()
{
    FbxExporter::SetFixedIdentityForTests(nullptr);
    FbxTime::SetGlobalTimeMode(FbxTime::eFrames30);
}

SExportSettings CFbxExportTest::Settings()
{
    SExportSettings sSettings = CTreeGeometryKit::MakeSettings();
    sSettings.FBXAxis = 2;
    return sSettings;
}

bool CFbxExportTest::Export(CTreeGeometry& geometry, const std::string& strName)
{
    // Only the extension matters for this lookup; no such file is needed.
    CTreeGeometryExporter* pExporter = CTreeGeometryExporter::FindExporter("tree.fbx");
    EXPECT_NE(pExporter, nullptr);
    if (pExporter == nullptr)
        return false;
    return pExporter->Export(&geometry, !strName.empty() && strName.front() == '/' ? strName : Path(strName));
}

bool CFbxExportTest::Read(const std::string& strName)
{
    const bool bOk = m_view.Read(Path(strName));
    EXPECT_TRUE(bOk) << m_view.GetError();
    return bOk;
}
