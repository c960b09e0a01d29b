// The FBX reader's deformers: Blender's skin and blend shape against what Blender reported, and the point caches
// of the tree exporter (PC2 and Maya caches) with their time ranges.
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxScene.h"

#include "FbxExportFixture.h"
#include "FbxImportKit.h"
#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace
{
TEST(FbxImportDeformerTest, BlendersSkinHasItsBonesWeightsAndBindMatrices)
{
    const QJsonObject blender = FbxExpected()["blender"].toObject()["skinned.fbx"].toObject();
    const std::unique_ptr<SFbxImport> pImport = ImportFbx(FbxFixture("skinned.fbx"));
    ASSERT_TRUE(pImport->bImported) << pImport->strError;
    EXPECT_TRUE(pImport->aWarnings.empty()) << pImport->WarningsText();
    const FbxNode* pStrip = pImport->Node("Strip");
    ASSERT_NE(pStrip, nullptr);
    const FbxMesh* pMesh = pStrip->GetMesh();
    ASSERT_EQ(pMesh->GetDeformerCount(FbxDeformer::eSkin), 1);
    const auto* pSkin = static_cast<const FbxSkin*>(pMesh->GetDeformer(0, FbxDeformer::eSkin));
    EXPECT_EQ(pSkin->GetSkinningType(), FbxSkin::eLinear);
    ASSERT_EQ(pSkin->GetClusterCount(), 2);
    const int nPoints = pMesh->GetControlPointsCount();
    std::vector<double> aSums(size_t(nPoints), 0.0);
    for (int c = 0; c < 2; ++c)
    {
        const FbxCluster* pCluster = pSkin->GetCluster(c);
        ASSERT_NE(pCluster->GetLink(), nullptr);
        const std::string strBone = pCluster->GetLink()->GetName();
        const QJsonArray weights = blender["weights"].toObject()[QString::fromStdString(strBone)].toArray();
        ASSERT_EQ(weights.size(), nPoints) << strBone;
        std::vector<double> aWeights(size_t(nPoints), 0.0);
        for (int k = 0; k < pCluster->GetControlPointIndicesCount(); ++k)
            aWeights[size_t(pCluster->Indices()[size_t(k)])] = pCluster->Weights()[size_t(k)];
        for (int i = 0; i < nPoints; ++i)
        {
            EXPECT_NEAR(aWeights[size_t(i)], weights[i].toDouble(), 1e-6) << strBone << " " << i;
            aSums[size_t(i)] += aWeights[size_t(i)];
        }
    }
    EXPECT_NE(pSkin->GetCluster(0)->GetLink(), pSkin->GetCluster(1)->GetLink());
    for (int i = 0; i < nPoints; ++i)
        EXPECT_NEAR(aSums[size_t(i)], 1.0, 1e-6) << i;
    // What the matrices mean: each point through its links' moves since binding lands where Blender deforms it
    // (the upper bone is posed).
    const QJsonArray deformed = blender["deformed"].toArray();
    for (int i = 0; i < nPoints; ++i)
    {
        FbxVector4 sum(0, 0, 0);
        for (int c = 0; c < 2; ++c)
        {
            const FbxCluster* pCluster = pSkin->GetCluster(c);
            FbxAMatrix meshBind, linkBind;
            pCluster->GetTransformMatrix(meshBind);
            pCluster->GetTransformLinkMatrix(linkBind);
            const FbxMatrix move = FbxMatrix(meshBind) * FbxMatrix(linkBind.Inverse()) *
                                   FbxMatrix(pCluster->GetLink()->EvaluateGlobalTransform());
            double dWeight = 0.0;
            for (int k = 0; k < pCluster->GetControlPointIndicesCount(); ++k)
                dWeight += pCluster->Indices()[size_t(k)] == i ? pCluster->Weights()[size_t(k)] : 0.0;
            const FbxVector4 p = Apply(move, pMesh->ControlPoints()[size_t(i)]);
            for (int k = 0; k < 3; ++k)
                sum[k] += dWeight * p[k];
        }
        EXPECT_LT(Distance(sum, Vec(deformed[i])), 1e-5) << i;
    }
}

TEST(FbxImportDeformerTest, BlendersShapeKeysBecomeOneChannelWithAnInBetweenTarget)
{
    const QJsonObject keys = FbxExpected()["blender"].toObject()["blendshape.fbx"].toObject()["keys"].toObject();
    const std::unique_ptr<SFbxImport> pImport = ImportFbx(FbxFixture("blendshape.fbx"));
    ASSERT_TRUE(pImport->bImported) << pImport->strError;
    EXPECT_TRUE(pImport->aWarnings.empty()) << pImport->WarningsText();
    const FbxMesh* pMesh = pImport->Node("Blob")->GetMesh();
    ASSERT_EQ(pMesh->GetDeformerCount(FbxDeformer::eBlendShape), 1);
    EXPECT_EQ(pMesh->GetShapeCount(), 2);
    const auto* pBlendShape = static_cast<const FbxBlendShape*>(pMesh->GetDeformer(0, FbxDeformer::eBlendShape));
    ASSERT_EQ(pBlendShape->GetBlendShapeChannelCount(), 1);
    const FbxBlendShapeChannel* pChannel = pBlendShape->GetBlendShapeChannel(0);
    EXPECT_STREQ(pChannel->GetName(), "Morph");
    EXPECT_EQ(pChannel->DeformPercent.Get(), 0.0);
    ASSERT_EQ(pChannel->GetTargetShapeCount(), 2);
    EXPECT_EQ(std::vector<double>(pChannel->GetTargetShapeFullWeights(), pChannel->GetTargetShapeFullWeights() + 2),
              (std::vector<double>{50, 100}));
    EXPECT_EQ(pMesh->GetShapeChannel(0, 0, nullptr), nullptr); // no animation layer, no curve
    // The base mesh is Blender's basis; each target has every control point, where Blender's key has it.
    const QJsonArray basis = keys["Basis"].toArray();
    ASSERT_EQ(pMesh->GetControlPointsCount(), basis.size());
    for (int i = 0; i < basis.size(); ++i)
        EXPECT_LT(Distance(pMesh->ControlPoints()[size_t(i)], Vec(basis[i])), 1e-6) << i;
    for (int t = 0; t < 2; ++t)
    {
        const FbxShape* pShape = pChannel->GetTargetShape(t);
        EXPECT_STREQ(pShape->GetName(), t == 0 ? "Half" : "Full");
        const QJsonArray key = keys[pShape->GetName()].toArray();
        ASSERT_EQ(pShape->GetControlPointsCount(), key.size());
        int nMoved = 0;
        for (int i = 0; i < key.size(); ++i)
        {
            EXPECT_LT(Distance(pShape->ControlPoints()[size_t(i)], Vec(key[i])), 1e-6) << pShape->GetName() << " " << i;
            nMoved += Distance(Vec(key[i]), Vec(basis[i])) > 1e-6;
        }
        EXPECT_EQ(nMoved, 3) << pShape->GetName(); // the file lists only these; the others are the base's
    }
}

TEST(FbxImportDeformerTest, SkinTypesBlendWeightsAndClusterModesAreRead)
{
    const std::string strMesh =
        "\tModel: 1, \"Model::Tri\", \"Mesh\" {\n\t}\n\tModel: 5, \"Model::Bone\", \"LimbNode\" {\n\t}\n"
        "\tModel: 6, \"Model::Holder\", \"Null\" {\n\t}\n"
        "\tGeometry: 2, \"Geometry::Tri\", \"Mesh\" {\n\t\tVertices: *9 {\n\t\t\ta: 0,0,0,1,0,0,0,1,0\n\t\t}\n"
        "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n";
    const std::string strMatrices =
        "\t\tTransform: *16 {\n\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,1,0,-2,1\n\t\t}\n"
        "\t\tTransformLink: *16 {\n\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,0,2,1\n\t\t}\n"
        "\t\tTransformAssociateModel: *16 {\n\t\t\ta: 1,0,0,0,0,1,0,0,0,0,1,0,0,3,0,1\n\t\t}\n";
    const std::string strConnections =
        "\tC: \"OO\",1,0\n\tC: \"OO\",5,0\n\tC: \"OO\",6,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,2\n\tC: \"OO\",4,3\n"
        "\tC: \"OO\",5,4\n\tC: \"OP\",6,4, \"AssociateModel\"\n";
    struct SCase
    {
            const char* szType;
            const char* szMode;
            FbxSkin::EType eType;
            FbxCluster::ELinkMode eMode;
    };
    CTempFolder folder;
    for (const SCase& c : {SCase{"", "", FbxSkin::eLinear, FbxCluster::eNormalize},
                           SCase{"Rigid", "Normalize", FbxSkin::eRigid, FbxCluster::eNormalize},
                           SCase{"DualQuaternion", "Total1", FbxSkin::eDualQuaternion, FbxCluster::eTotalOne},
                           SCase{"Blend", "Additive", FbxSkin::eBlend, FbxCluster::eAdditive}})
    {
        SCOPED_TRACE(c.szType);
        std::string strSkin = "\tDeformer: 3, \"Deformer::Skin\", \"Skin\" {\n";
        if (*c.szType)
            strSkin += std::string("\t\tSkinningType: \"") + c.szType + "\"\n";
        strSkin +=
            "\t\tBlendIndexes: *3 {\n\t\t\ta: 0,2,5\n\t\t}\n\t\tBlendWeights: *3 {\n\t\t\ta: 0.25,0.75,1\n\t\t}\n\t}\n";
        std::string strCluster = "\tDeformer: 4, \"SubDeformer::Bone\", \"Cluster\" {\n";
        if (*c.szMode)
            strCluster += std::string("\t\tMode: \"") + c.szMode + "\"\n";
        strCluster += "\t\tIndexes: *2 {\n\t\t\ta: 0,2\n\t\t}\n\t\tWeights: *2 {\n\t\t\ta: 0.5,1\n\t\t}\n" +
                      strMatrices + "\t}\n";
        const std::unique_ptr<SFbxImport> pImport = ImportFbx(
            folder.WriteFile("skin.fbx", FbxAsciiScene(strMesh + strSkin + strCluster, strConnections)).toStdString());
        ASSERT_TRUE(pImport->bImported) << pImport->strError;
        ASSERT_NE(pImport->Node("Tri"), nullptr);
        const auto* pSkin =
            static_cast<const FbxSkin*>(pImport->Node("Tri")->GetMesh()->GetDeformer(0, FbxDeformer::eSkin));
        ASSERT_NE(pSkin, nullptr);
        EXPECT_EQ(pSkin->GetSkinningType(), c.eType);
        // The blend point 5 lies past the mesh's three.
        ASSERT_EQ(pSkin->GetControlPointIndicesCount(), 2);
        EXPECT_EQ(pSkin->GetControlPointIndices()[1], 2);
        EXPECT_EQ(pSkin->GetControlPointBlendWeights()[1], 0.75);
        EXPECT_TRUE(pImport->Warned("names 1 control points outside the 3")) << pImport->WarningsText();
        const FbxCluster* pCluster = pSkin->GetCluster(0);
        ASSERT_NE(pCluster, nullptr);
        EXPECT_EQ(pCluster->GetLinkMode(), c.eMode);
        EXPECT_EQ(pCluster->GetLink(), pImport->Node("Bone"));
        EXPECT_EQ(pCluster->GetAssociateModel(), pImport->Node("Holder"));
        EXPECT_EQ(pCluster->Weights(), (std::vector<double>{0.5, 1.0}));
        // The file's Transform (the mesh in the link's bind space) times the link gives the mesh's bind matrix.
        FbxAMatrix mesh, link, associate;
        EXPECT_LT(Distance(pCluster->GetTransformMatrix(mesh).GetT(), FbxVector4(1, 0, 0)), 1e-12);
        EXPECT_LT(Distance(pCluster->GetTransformLinkMatrix(link).GetT(), FbxVector4(0, 0, 2)), 1e-12);
        EXPECT_LT(Distance(pCluster->GetTransformAssociateModelMatrix(associate).GetT(), FbxVector4(0, 3, 0)), 1e-12);
    }
}

class FbxImportCacheTest : public CFbxExportTest
{
    protected:
        // The tree exporter's file with a point cache of the format (2 PC2, 0 mcx, 1 mcc), ten frames at 30 fps.
        std::string ExportCached(int32_t nFormat, const std::string& strFolder)
        {
            SExportSettings sSettings = Settings();
            sSettings.AnimationWind = true;
            sSettings.AnimationFPS = 30.0f;
            sSettings.AnimationLength = 10.0f;
            sSettings.FBXCacheFormat = nFormat;
            CTreeGeometryKit kit(sSettings);
            STreeGeometryBatch& batch = kit.AddBatch("Branches");
            for (int n = 0; n < 4; ++n)
                kit.AddVertex(batch, {float(n % 2), float(n / 2), 0.0f});
            kit.AddFace(batch, -1, {0, 1, 3, 2});
            kit.Finish();
            kit.Geometry().FrameCount = 10;
            QDir().mkpath(QString::fromStdString(Path(strFolder)));
            const std::string strFile = strFolder + "/oak.fbx";
            EXPECT_TRUE(Export(kit.Geometry(), strFile));
            return Path(strFile);
        }
};

FbxVertexCacheDeformer* CacheDeformer(const SFbxImport& import)
{
    return import.pScene->GetSrcObject<FbxVertexCacheDeformer>(0);
}

TEST_F(FbxImportCacheTest, PointCachesReadBackWithTheirRangesAndNothingIsWritten)
{
    struct SCase
    {
            int32_t nFormat;
            FbxCache::EFileFormat eFormat;
            const char* szFile;
    };
    for (const SCase& c :
         {SCase{2, FbxCache::eMaxPointCacheV2, "Branches.pc2"}, SCase{0, FbxCache::eMayaCache, "Branches.xml"},
          SCase{1, FbxCache::eMayaCache, "Branches.xml"}})
    {
        const std::string strFolder = "format" + std::to_string(c.nFormat);
        SCOPED_TRACE(strFolder);
        const std::string strPath = ExportCached(c.nFormat, strFolder);
        const std::unique_ptr<SFbxImport> pImport = ImportFbx(strPath);
        ASSERT_TRUE(pImport->bImported) << pImport->strError;
        FbxVertexCacheDeformer* pDeformer = CacheDeformer(*pImport);
        ASSERT_NE(pDeformer, nullptr);
        EXPECT_TRUE(pDeformer->Active.Get());
        EXPECT_EQ(pDeformer->Channel.Get(), "Branches");
        // The deformer sits on the mesh: its first vertex-cache deformer.
        const FbxMesh* pMesh = pImport->Node("Branches") ? pImport->Node("Branches")->GetMesh() : nullptr;
        ASSERT_NE(pMesh, nullptr);
        EXPECT_EQ(pMesh->GetDeformer(0, FbxDeformer::eVertexCache), pDeformer);
        FbxCache* pCache = pDeformer->GetCache();
        ASSERT_NE(pCache, nullptr);
        EXPECT_EQ(pCache->GetCacheFileFormat(), c.eFormat);
        const QString strCacheFolder = QString::fromStdString(Path(strFolder));
        const QStringList aBefore = CTempFolder::FilesBelow(strCacheFolder);
        FbxStatus status;
        EXPECT_FALSE(pCache->ConvertFromMCToPC2(30.0, 0, &status));
        EXPECT_NE(std::string(status.GetErrorString()).find("not converted"), std::string::npos);
        ASSERT_TRUE(pCache->OpenFileForRead(&status)) << status.GetErrorString();
        const int nChannel = pCache->GetChannelIndex(pDeformer->Channel.Get().c_str());
        EXPECT_EQ(nChannel, 0);
        FbxTime start, stop;
        ASSERT_TRUE(pCache->GetAnimationRange(nChannel, start, stop, &status)) << status.GetErrorString();
        EXPECT_EQ(start.Get(), 0);
        EXPECT_EQ(stop.Get(), 9 * (FbxTime::TICKS_PER_SECOND / 30)); // 9/30 s
        EXPECT_FALSE(pCache->GetAnimationRange(1, start, stop));
        EXPECT_TRUE(pCache->CloseFile());
        EXPECT_EQ(CTempFolder::FilesBelow(strCacheFolder), aBefore);
        if (c.eFormat == FbxCache::eMayaCache)
        {
            EXPECT_EQ(pCache->GetChannelIndex("Elsewhere"), -1);
        }

        // Moved with its cache folder, the scene finds the cache by its relative name.
        const QString strMoved = QString::fromStdString(Path(strFolder + "_moved"));
        ASSERT_TRUE(QDir().rename(strCacheFolder, strMoved));
        const std::unique_ptr<SFbxImport> pMoved = ImportFbx((strMoved + "/oak.fbx").toStdString());
        ASSERT_TRUE(pMoved->bImported) << pMoved->strError;
        EXPECT_TRUE(CacheDeformer(*pMoved)->GetCache()->OpenFileForRead(&status)) << status.GetErrorString();
        // A missing cache file cannot be opened, and says which.
        ASSERT_TRUE(QFile::remove(strMoved + "/oak_fpc/Branches/" + c.szFile));
        const std::unique_ptr<SFbxImport> pMissing = ImportFbx((strMoved + "/oak.fbx").toStdString());
        ASSERT_TRUE(pMissing->bImported) << pMissing->strError;
        EXPECT_FALSE(CacheDeformer(*pMissing)->GetCache()->OpenFileForRead(&status));
        EXPECT_NE(std::string(status.GetErrorString()).find(c.szFile), std::string::npos) << status.GetErrorString();
    }
}
} // namespace
