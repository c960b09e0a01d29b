// The FBX layer's front: a context for every file, ready (status 1) only for a file the importer accepts, imported
// (status 2) once loaded; only an imported file yields geometry.
#include "fbx/FbxSceneContext.h"
#include "MeshChecker.h"
#include "RayTracingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "assets/Assets.h"
#include "assets/MeshRecords.h"

#include <gtest/gtest.h>

TEST(FbxSceneContext, OnlyFilesTheImporterAcceptsAreReadyAndYieldGeometry)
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
        EXPECT_EQ(lod.Vertices.empty(), !bAccepted);
        EXPECT_EQ(lod.Indices.empty(), !bAccepted);
        EXPECT_TRUE(lod.QuadIndices.empty());
    }
}

// A mesh asset whose level is an FBX file: the skinned Blender strip, posed, goes through the mesh loading into a
// sound level; the Z-up scene's "Leaf" part gives only that mesh, and its childless instance a leaf reference.
TEST(FbxSceneContext, FbxLevelsLoadThroughTheMeshLoadingIntoSoundGeometry)
{
    CRayTracingSysApp sysApp;
    CSysAppScope scope(sysApp);
    for (const std::string strFile : {TestDataPath("fbx/skinned.fbx"), TestDataPath("fbx/scene_zup.fbx") + "#Leaf"})
    {
        SCOPED_TRACE(strFile);
        CAssets::SMesh sMesh;
        sMesh.Lods[0].Filename = strFile;
        LoadMeshFile(sMesh, 0);
        const SMeshLod& lod = sMesh.Lods[0];
        ASSERT_FALSE(lod.Indices.empty());
        std::vector<OxaVec3> vecPositions, vecNormals;
        std::vector<OxaVec2> vecTexCoords;
        for (const SMeshVertex& v : lod.Vertices)
        {
            vecPositions.push_back(v.Position);
            vecNormals.push_back(v.Normal);
            vecTexCoords.push_back(v.TexCoord);
        }
        const CMeshChecker checker(vecPositions, vecNormals, vecTexCoords,
                                   std::vector<uint32_t>(lod.Indices.begin(), lod.Indices.end()));
        EXPECT_TRUE(checker.IndicesInRange());
        EXPECT_TRUE(checker.AllFinite());
        EXPECT_TRUE(lod.Loaded);
        EXPECT_TRUE(sysApp.GetPrintedText().empty()) << sysApp.GetPrintedText();
        ReleaseRayCastState(sMesh);
    }
}
