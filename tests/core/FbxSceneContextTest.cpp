// The FBX layer's front: a context for every file, ready (status 1) only for a file the importer accepts, imported
// (status 2) once loaded; taking meshes out is not built yet, so no file yields geometry.
#include "fbx/FbxSceneContext.h"
#include "TempFolder.h"
#include "TestData.h"
#include "assets/MeshRecords.h"

#include <gtest/gtest.h>

TEST(FbxSceneContext, OnlyFilesTheImporterAcceptsAreReadyAndNoneYieldsGeometryYet)
{
    CTempFolder folder;
    const std::string strCut = folder.WriteFile("leaf.fbx", "Kaydara FBX Binary  ").toStdString();
    const std::string strFbx = TestDataPath("fbx/scene_zup.fbx");
    for (const std::string& strName : {strFbx, strCut, folder.FilePathUtf8("missing.fbx"), std::string()})
    {
        SCOPED_TRACE(strName);
        std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(strName);
        ASSERT_NE(pContext, nullptr);
        EXPECT_EQ(pContext->GetFileName(), strName);
        const bool bAccepted = strName == strFbx;
        EXPECT_EQ(pContext->GetStatus(), bAccepted ? FbxSceneContext::STATUS_IMPORTER_READY : FbxSceneContext::STATUS_NOTHING_TO_IMPORT);
        EXPECT_EQ(pContext->GetStatusText().empty(), bAccepted) << pContext->GetStatusText();
        const int nLoaded = bAccepted ? FbxSceneContext::STATUS_IMPORTED : FbxSceneContext::STATUS_NOTHING_TO_IMPORT;
        pContext->LoadFile();
        EXPECT_EQ(pContext->GetStatus(), nLoaded);
        pContext->LoadFile(); // a second call changes nothing
        EXPECT_EQ(pContext->GetStatus(), nLoaded);
        SMeshLod lod;
        lod.Filename = strName + "#Leaf";
        pContext->ExtractMesh(lod);
        EXPECT_TRUE(lod.Vertices.empty() && lod.Indices.empty() && lod.QuadIndices.empty());
    }
}
