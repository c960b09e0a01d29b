// The FBX reader on files of other programs: which files it accepts, Blender's binary scene against assimp's ASCII
// of it, node transforms against assimp's and Blender's world positions, the axis conversion, and animation.
#include "fbx/FbxAnimation.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxImporter.h"
#include "fbx/FbxMaterial.h"
#include "fbx/FbxRecordReader.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"

#include "AssimpRunner.h"
#include "FbxImportKit.h"
#include "TempFolder.h"
#include "TestData.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
QByteArray FixtureBytes(const std::string& strName)
{
    return ReadTestData("fbx/" + strName);
}

// The mesh nodes of a scene with their polygon and corner counts, depth-first.
struct SMeshCounts
{
        std::string strName;
        int nControlPoints, nPolygons, nCorners;
        bool operator==(const SMeshCounts& o) const
        {
            return strName == o.strName && nPolygons == o.nPolygons && nCorners == o.nCorners;
        }
};

std::vector<SMeshCounts> MeshCounts(const SFbxImport& import)
{
    std::vector<SMeshCounts> aCounts;
    for (const std::string& strPath : import.Tree())
    {
        const FbxNode* pNode = import.Node(strPath.substr(strPath.find('/') + 1));
        if (const FbxMesh* pMesh = pNode->GetMesh())
            aCounts.push_back({pNode->GetName(), pMesh->GetControlPointsCount(), pMesh->GetPolygonCount(),
                               pMesh->GetPolygonVertexCount()});
    }
    return aCounts;
}

TEST(FbxImportTest, BinaryAndAsciiSevenAreAcceptedAndEverythingElseIsRefusedWithAText)
{
    CTempFolder folder;
    QByteArray a6100 = FixtureBytes("scene_zup.fbx");
    const uint32_t uiOld = 6100;
    std::memcpy(a6100.data() + 23, &uiOld, 4);
    QByteArray aAscii6 = FixtureBytes("transforms.fbx");
    aAscii6.replace("; FBX 7.4.0", "; FBX 6.1.0").replace("FBXVersion: 7400", "FBXVersion: 6100");
    struct SCase
    {
            const char* szName;
            std::string strPath;
            bool bAccepted;
            const char* szText; // part of the refusal
            int nMajor, nMinor;
    };
    const SCase aCases[] = {
        {"binary 7400", FbxFixture("scene_zup.fbx"), true, "", 7, 4},
        {"binary 7500, 64-bit records", FbxFixture("scene_zup_7500.fbx"), true, "", 7, 5},
        {"ASCII 7.4", FbxFixture("transforms.fbx"), true, "", 7, 4},
        {"ASCII 7.5", FbxFixture("scene_ascii.fbx"), true, "", 7, 5},
        {"OBJ text", folder.WriteFile("mesh.fbx", "# a mesh\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n").toStdString(),
         false, "not an FBX file", 0, 0},
        {"empty file", folder.WriteFile("empty.fbx", "").toStdString(), false, "not an FBX file", 0, 0},
        {"cut magic", folder.WriteFile("cut.fbx", "Kaydara FBX Bin").toStdString(), false, "not an FBX file", 0, 0},
        {"binary 6100", folder.WriteFile("old.fbx", a6100).toStdString(), false, "version 6100", 0, 0},
        {"ASCII 6.1", folder.WriteFile("old_ascii.fbx", aAscii6).toStdString(), false, "version 6100", 0, 0},
        {"missing file", folder.FilePathUtf8("missing.fbx"), false, "cannot open", 0, 0},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::unique_ptr<SFbxImport> pImport = ImportFbx(c.strPath);
        EXPECT_EQ(pImport->bInitialized, c.bAccepted) << pImport->strError;
        EXPECT_EQ(pImport->bImported, c.bAccepted) << pImport->strError;
        if (!c.bAccepted)
        {
            EXPECT_NE(pImport->strError.find(c.szText), std::string::npos) << pImport->strError;
        }
        else
        {
            FbxManager* pManager = FbxManager::Create();
            FbxImporter* pImporter = FbxImporter::Create(pManager, "");
            ASSERT_TRUE(pImporter->Initialize(c.strPath.c_str()));
            int nMajor = 0, nMinor = 0, nRevision = 0;
            pImporter->GetFileVersion(nMajor, nMinor, nRevision);
            EXPECT_EQ(nMajor, c.nMajor);
            EXPECT_EQ(nMinor, c.nMinor);
            pManager->Destroy();
        }
        // The scene context gives the same answer, with the importer's text.
        const std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(c.strPath);
        EXPECT_EQ(pContext->GetStatus(),
                  c.bAccepted ? FbxSceneContext::STATUS_IMPORTER_READY : FbxSceneContext::STATUS_NOTHING_TO_IMPORT);
        EXPECT_EQ(pContext->GetStatusText().find(c.szText) != std::string::npos, true) << pContext->GetStatusText();
    }
    // The 64-bit records give the scene of the 32-bit ones.
    EXPECT_EQ(ImportFbx(FbxFixture("scene_zup_7500.fbx"))->Tree(), ImportFbx(FbxFixture("scene_zup.fbx"))->Tree());
    // The content decides, never the name: the ASCII file under a binary-looking name, and an OBJ name.
    EXPECT_TRUE(ImportFbx(folder.WriteFile("mesh.obj", FixtureBytes("scene_ascii.fbx")).toStdString())->bImported);
}

TEST(FbxImportTest, AttributesPropertiesAndSettingsComeAsTheFileGivesThem)
{
    const std::string strBefore =
        "Definitions:  {\n\tObjectType: \"Model\" {\n\t\tPropertyTemplate: \"FbxNode\" {\n\t\t\tProperties70:  {\n"
        "\t\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\",3\n\t\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", "
        "\"A\",2,2,2\n"
        "\t\t\t\tP: \"InheritType\", \"enum\", \"\", \"\",1\n\t\t\t}\n\t\t}\n\t}\n}\n"
        "GlobalSettings:  {\n\tProperties70:  {\n\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",2\n\t\tP: "
        "\"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",1\n\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",-1\n"
        "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
        "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",2.54\n\t\tP: \"TimeMode\", \"enum\", \"\", \"\",14\n"
        "\t\tP: \"CustomFrameRate\", \"double\", \"Number\", \"\",12.5\n\t\tP: \"TimeSpanStart\", \"KTime\", \"Time\", "
        "\"\",0\n"
        "\t\tP: \"TimeSpanStop\", \"KTime\", \"Time\", \"\",92372316000\n\t\tP: \"DefaultCamera\", \"KString\", \"\", "
        "\"\", \"Shot\"\n\t}\n}\n";
    const std::string strObjects =
        "\tModel: 1, \"Model::Shot\", \"Camera\" {\n\t\tProperties70:  {\n\t\t\tP: \"Lcl Translation\", \"Lcl "
        "Translation\", \"\", \"A\",0,-5,1\n\t\t}\n\t}\n"
        "\tNodeAttribute: 2, \"NodeAttribute::Shot\", \"Camera\" {\n\t\tProperties70:  {\n"
        "\t\t\tP: \"FieldOfView\", \"FieldOfView\", \"\", \"A\",40\n\t\t\tP: \"AspectWidth\", \"double\", \"Number\", "
        "\"\",1920\n"
        "\t\t}\n\t\tTypeFlags: \"Camera\"\n\t}\n"
        "\tModel: 3, \"Model::Aim\", \"Null\" {\n\t\tProperties70:  {\n\t\t\tP: \"RotationOrder\", \"enum\", \"\", "
        "\"\",0\n"
        "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1,1,1\n\t\t}\n\t}\n"
        "\tNodeAttribute: 4, \"NodeAttribute::Aim\", \"Null\" {\n\t}\n"
        "\tModel: 5, \"Model::Switcher\", \"CameraSwitcher\" {\n\t}\n"
        "\tNodeAttribute: 6, \"NodeAttribute::Switcher\", \"CameraSwitcher\" {\n\t\tProperties70:  {\n"
        "\t\t\tP: \"CameraIndex\", \"Integer\", \"\", \"A\",2\n\t\t}\n\t}\n"
        "\tModel: 7, \"Model::Bone\", \"LimbNode\" {\n\t}\n"
        "\tNodeAttribute: 8, \"NodeAttribute::Bone\", \"LimbNode\" {\n\t\tProperties70:  {\n\t\t\tP: \"Size\", "
        "\"double\", \"Number\", \"\",5\n"
        "\t\t}\n\t\tTypeFlags: \"Skeleton\"\n\t}\n"
        "\tModel: 9, \"Model::Old\", \"Null\" {\n\t\tProperties70:  {\n\t\t\tP: \"InheritType\", \"enum\", \"\", "
        "\"\",0\n"
        "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",1,0,0\n\t\t}\n\t}\n"
        "\tModel: 10, \"Model::OldChild\", \"Null\" {\n\t\tProperties70:  {\n\t\t\tP: \"InheritType\", \"enum\", \"\", "
        "\"\",2\n"
        "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",0,1,0\n\t\t}\n\t}\n";
    const std::string strConnections =
        "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,0\n\tC: \"OO\",4,3\n\tC: \"OO\",5,0\n\tC: \"OO\",6,5\n"
        "\tC: \"OO\",7,0\n\tC: \"OO\",8,7\n\tC: \"OO\",9,0\n\tC: \"OO\",10,9\n\tC: \"OP\",3,1, \"LookAtProperty\"\n";
    CTempFolder folder;
    const std::unique_ptr<SFbxImport> pImport = ImportFbx(
        folder.WriteFile("attributes.fbx", FbxAsciiScene(strObjects, strConnections, strBefore)).toStdString());
    ASSERT_TRUE(pImport->bImported) << pImport->strError;

    const FbxNode* pShot = pImport->Node("Shot");
    const FbxNode* pAim = pImport->Node("Aim");
    ASSERT_TRUE(pShot && pAim);
    const FbxNodeAttribute* pCamera = pShot->GetNodeAttribute();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetAttributeType(), FbxNodeAttribute::eCamera);
    EXPECT_EQ(pCamera->GetNode(0), pShot);
    EXPECT_EQ(pCamera->FindProperty("FieldOfView").GetDouble(), 40.0);
    EXPECT_EQ(pCamera->FindProperty("AspectWidth").GetDouble(), 1920.0);
    EXPECT_EQ(pShot->GetTarget(), pAim);
    EXPECT_EQ(pAim->GetTarget(), nullptr);
    EXPECT_EQ(pAim->GetNodeAttribute()->GetAttributeType(), FbxNodeAttribute::eNull);
    const FbxNodeAttribute* pSwitcher = pImport->Node("Switcher")->GetNodeAttribute();
    EXPECT_EQ(pSwitcher->GetAttributeType(), FbxNodeAttribute::eCameraSwitcher);
    EXPECT_EQ(pSwitcher->FindProperty("CameraIndex").GetInt(), 2);
    const auto* pBone = dynamic_cast<const FbxSkeleton*>(pImport->Node("Bone")->GetNodeAttribute());
    ASSERT_NE(pBone, nullptr);
    EXPECT_EQ(pBone->GetSkeletonType(), FbxSkeleton::eLimbNode);
    EXPECT_EQ(pBone->Size.Get(), 5.0);

    // The template gives what an object leaves out, unmarked, so a scene written again writes only the file's own.
    EXPECT_EQ(pShot->RotationOrder.Get(), FbxNode::eEulerYXZ);
    EXPECT_EQ(pAim->RotationOrder.Get(), FbxNode::eEulerXYZ);
    EXPECT_EQ(pShot->LclScaling.Get(), FbxDouble3(2, 2, 2));
    EXPECT_FALSE(pShot->LclScaling.Slot()->bSet);
    EXPECT_TRUE(pShot->LclTranslation.Slot()->bSet);
    EXPECT_EQ(pAim->LclScaling.Get(), FbxDouble3(1, 1, 1));

    const FbxGlobalSettings& settings = pImport->pScene->GetGlobalSettings();
    EXPECT_EQ(settings.GetAxisSystem(), FbxAxisSystem::MayaZUp);
    EXPECT_EQ(settings.GetSystemUnit().GetScaleFactor(), 2.54);
    EXPECT_EQ(settings.GetTimeMode(), FbxTime::eCustom);
    EXPECT_EQ(settings.GetFrameRate(), 12.5);
    FbxTimeSpan span;
    settings.GetTimelineDefaultTimeSpan(span);
    EXPECT_EQ(span.GetStop().Get(), 2 * FbxTime::TICKS_PER_SECOND);
    EXPECT_EQ(settings.GetDefaultCamera(), "Shot");
    pImport->pScene->GetGlobalSettings().SetDefaultCamera("Producer Top");
    EXPECT_EQ(settings.GetDefaultCamera(), "Producer Top");

    // Other inherit types are said once and read as the plain product.
    int nInherit = 0;
    for (const std::string& strWarning : pImport->aWarnings)
        nInherit += strWarning.find("inherit type") != std::string::npos;
    EXPECT_EQ(nInherit, 1) << pImport->WarningsText();
    EXPECT_TRUE(pImport->Warned("\"Old\"")) << pImport->WarningsText();
    EXPECT_LT(Distance(pImport->Node("OldChild")->EvaluateGlobalTransform().GetT(), FbxVector4(1, 2, 0)),
              1e-12); // under the scale 2
}

TEST(FbxImportTest, BlendersBinaryAndAssimpsAsciiOfOneSceneAgree)
{
    const std::unique_ptr<SFbxImport> pBinary = ImportFbx(FbxFixture("scene_zup.fbx"));
    const std::unique_ptr<SFbxImport> pAscii = ImportFbx(FbxFixture("scene_ascii.fbx"));
    ASSERT_TRUE(pBinary->bImported && pAscii->bImported) << pBinary->strError << pAscii->strError;
    EXPECT_TRUE(pBinary->aWarnings.empty()) << pBinary->WarningsText();
    EXPECT_TRUE(pAscii->aWarnings.empty()) << pAscii->WarningsText();
    const std::vector<std::string> aTree{"/Trunk", "Trunk/Leaf", "Trunk/LeafInstance_3"};
    EXPECT_EQ(pBinary->Tree(), aTree);
    EXPECT_EQ(pAscii->Tree(), aTree);
    const std::vector<SMeshCounts> aBinary = MeshCounts(*pBinary), aAscii = MeshCounts(*pAscii);
    EXPECT_EQ(aBinary, aAscii);
    // Blender's counts of points and faces; assimp writes one control point per corner.
    const QJsonObject blender = FbxExpected()["blender"].toObject()["scene_zup.fbx"].toObject()["objects"].toObject();
    int nCorners = 0, nPolygons = 0;
    for (size_t n = 0; n < aBinary.size(); ++n)
    {
        const QJsonObject object = blender[QString::fromStdString(aBinary[n].strName)].toObject();
        EXPECT_EQ(aBinary[n].nControlPoints, object["points"].toInt()) << aBinary[n].strName;
        EXPECT_EQ(aBinary[n].nPolygons, object["polygons"].toInt()) << aBinary[n].strName;
        EXPECT_EQ(aBinary[n].nCorners, object["corners"].toInt()) << aBinary[n].strName;
        EXPECT_EQ(aAscii[n].nControlPoints, aAscii[n].nCorners) << aAscii[n].strName;
        nCorners += aBinary[n].nCorners;
        nPolygons += aBinary[n].nPolygons;
    }
    for (const SFbxImport* pImport : {pBinary.get(), pAscii.get()})
    {
        const FbxNode* pInstance = pImport->Node("LeafInstance_3");
        ASSERT_NE(pInstance, nullptr);
        EXPECT_EQ(pInstance->GetChildCount(), 0);
        ASSERT_GE(pInstance->GetMaterialCount(), 1);
        EXPECT_STREQ(pInstance->GetMaterial(0)->GetName(), "Bark");
        EXPECT_STREQ(pImport->Node("Leaf")->GetMaterial(0)->GetName(), "Leaf");
        EXPECT_EQ(pInstance->GetMesh()->GetNode(0), pInstance);
    }
    // Every corner lands at the same place in both files.
    for (const char* szNode : {"Trunk", "Leaf", "LeafInstance_3"})
    {
        const FbxNode* pA = pBinary->Node(szNode);
        const FbxNode* pB = pAscii->Node(szNode);
        const FbxMesh* pMeshA = pA->GetMesh();
        const FbxMesh* pMeshB = pB->GetMesh();
        for (int p = 0; p < pMeshA->GetPolygonCount(); ++p)
            for (int c = 0; c < pMeshA->GetPolygonSize(p); ++c)
            {
                const FbxVector4 a =
                    Apply(AttributeMatrix(pA), pMeshA->ControlPoints()[size_t(pMeshA->GetPolygonVertex(p, c))]);
                const FbxVector4 b =
                    Apply(AttributeMatrix(pB), pMeshB->ControlPoints()[size_t(pMeshB->GetPolygonVertex(p, c))]);
                EXPECT_LT(Distance(a, b), 1e-5) << szNode << " polygon " << p << " corner " << c;
            }
    }
    const QString strAssimp = FindAssimp();
    if (strAssimp.isEmpty())
        GTEST_SKIP() << "assimp (package assimp-utils) is not installed: its counts are not compared";
    for (const char* szFile : {"scene_zup.fbx", "scene_ascii.fbx"})
    {
        const SAssimpReport report = ReadWithAssimp(strAssimp, QString::fromStdString(FbxFixture(szFile)));
        ASSERT_TRUE(report.bRan) << report.strText;
        EXPECT_EQ(report.nVertices, nCorners) << szFile;
        EXPECT_EQ(report.nFaces, nPolygons) << szFile;
    }
}

TEST(FbxImportTest, GlobalTransformsPlacePointsWhereAssimpAndBlenderDo)
{
    // Hand-written nodes, one per rotation order, pivot, offset and a three-deep chain, against assimp's world
    // positions (UnitScaleFactor 1, Y up, no conversion).
    const QJsonObject transforms = FbxExpected()["transforms"].toObject();
    const QJsonArray probe = transforms["probe"].toArray();
    const QJsonObject worlds = transforms["world"].toObject();
    const std::unique_ptr<SFbxImport> pImport = ImportFbx(FbxFixture("transforms.fbx"));
    ASSERT_TRUE(pImport->bImported) << pImport->strError;
    EXPECT_TRUE(pImport->aWarnings.empty()) << pImport->WarningsText();
    ASSERT_EQ(worlds.size(), 11);
    for (auto it = worlds.begin(); it != worlds.end(); ++it)
    {
        const FbxNode* pNode = pImport->Node(it.key().toStdString());
        ASSERT_NE(pNode, nullptr) << it.key().toStdString();
        for (int i = 0; i < 3; ++i)
        {
            const FbxVector4 local(probe[i * 3].toDouble(), probe[i * 3 + 1].toDouble(), probe[i * 3 + 2].toDouble());
            const FbxVector4 expected = Vec(it.value().toArray()[i]);
            const FbxVector4 world = Apply(AttributeMatrix(pNode), local);
            EXPECT_LT(Distance(world, expected), 1e-5)
                << it.key().toStdString() << " point " << i << ": " << world[0] << " " << world[1] << " " << world[2];
        }
    }
    // Blender's scene: the file's points through their nodes, where Blender has them (before any conversion; the
    // file is Z up, as the system's world).
    const QJsonObject blender = FbxExpected()["blender"].toObject()["scene_zup.fbx"].toObject()["objects"].toObject();
    const std::unique_ptr<SFbxImport> pScene = ImportFbx(FbxFixture("scene_zup.fbx"));
    ASSERT_TRUE(pScene->bImported) << pScene->strError;
    for (const char* szNode : {"Trunk", "Leaf", "LeafInstance_3"})
    {
        const FbxNode* pNode = pScene->Node(szNode);
        const QJsonArray world = blender[szNode].toObject()["world"].toArray();
        ASSERT_EQ(world.size(), pNode->GetMesh()->GetControlPointsCount()) << szNode;
        for (int i = 0; i < world.size(); ++i)
            EXPECT_LT(
                Distance(Apply(AttributeMatrix(pNode), pNode->GetMesh()->ControlPoints()[size_t(i)]), Vec(world[i])),
                1e-5)
                << szNode << " " << i;
    }
}

TEST(FbxImportTest, TheConversionToZUpTurnsYUpScenesAndLeavesUnitsAlone)
{
    const QJsonObject blender = FbxExpected()["blender"].toObject()["scene_yup.fbx"].toObject()["objects"].toObject();
    for (const char* szFile : {"scene_yup.fbx", "scene_zup.fbx"})
    {
        SCOPED_TRACE(szFile);
        const std::unique_ptr<SFbxImport> pImport = ImportFbx(FbxFixture(szFile));
        ASSERT_TRUE(pImport->bImported) << pImport->strError;
        FbxScene* pScene = pImport->pScene;
        const bool bYUp = std::string(szFile) == "scene_yup.fbx";
        EXPECT_EQ(pScene->GetGlobalSettings().GetAxisSystem() == FbxAxisSystem::MayaYUp, bYUp);
        // The file says metres (100 cm a unit); positions stay in the file's units.
        EXPECT_EQ(pScene->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), 100.0);
        const FbxNode* pTrunk = pImport->Node("Trunk");
        const FbxVector4 blenderFirst = Vec(blender["Trunk"].toObject()["world"].toArray()[0]);
        const FbxVector4 before = Apply(AttributeMatrix(pTrunk), pTrunk->GetMesh()->ControlPoints()[0]);
        if (bYUp) // Blender's (x, y, z) written as (x, z, -y)
        {
            EXPECT_LT(Distance(before, FbxVector4(blenderFirst[0], blenderFirst[2], -blenderFirst[1])), 1e-5);
        }
        FbxAxisSystem::MayaZUp.ConvertScene(pScene);
        EXPECT_EQ(pScene->GetGlobalSettings().GetAxisSystem(), FbxAxisSystem::MayaZUp);
        EXPECT_EQ(pScene->HasRootConversion(), bYUp);
        // A point at +Y of the file's world is at +Z, as far away; control points stay in their node's space.
        const FbxVector4 up = Apply(pScene->GetRootNode()->EvaluateGlobalTransform(), FbxVector4(0.0, 2.5, 0.0));
        EXPECT_LT(Distance(up, bYUp ? FbxVector4(0.0, 0.0, 2.5) : FbxVector4(0.0, 2.5, 0.0)), 1e-12);
        for (const char* szNode : {"Trunk", "Leaf", "LeafInstance_3"})
        {
            const FbxNode* pNode = pImport->Node(szNode);
            const QJsonArray world = blender[szNode].toObject()["world"].toArray();
            for (int i = 0; i < world.size(); ++i)
                EXPECT_LT(Distance(Apply(AttributeMatrix(pNode), pNode->GetMesh()->ControlPoints()[size_t(i)]),
                                   Vec(world[i])),
                          1e-5)
                    << szNode << " " << i;
        }
        EXPECT_EQ(pScene->GetGlobalSettings().GetSystemUnit().GetScaleFactor(), 100.0);
    }
}

TEST(FbxImportTest, CurvesAnimateTransformsOnTheCurrentStacksLayer)
{
    const std::unique_ptr<SFbxImport> pImport = ImportFbx(FbxFixture("animation.fbx"));
    ASSERT_TRUE(pImport->bImported) << pImport->strError;
    EXPECT_TRUE(pImport->aWarnings.empty()) << pImport->WarningsText();
    FbxScene* pScene = pImport->pScene;
    std::vector<FbxString> aStacks;
    pScene->FillAnimStackNameArray(aStacks);
    EXPECT_EQ(aStacks, (std::vector<FbxString>{"Walk", "Idle"})); // file order
    FbxAnimStack* pWalk = pScene->GetSrcObject<FbxAnimStack>(0);
    ASSERT_NE(pWalk, nullptr);
    FbxAnimLayer* pLayer = pWalk->GetSrcObject<FbxAnimLayer>(0);
    ASSERT_NE(pLayer, nullptr);
    EXPECT_STREQ(pLayer->GetName(), "WalkBase");
    EXPECT_EQ(pWalk->GetLocalTimeSpan().GetStop().Get(), FbxTime::TICKS_PER_SECOND);
    const FbxTakeInfo* pIdle = pScene->GetTakeInfo("Idle");
    ASSERT_NE(pIdle, nullptr);
    EXPECT_EQ(pIdle->mLocalTimeSpan.GetStart().Get(), FbxTime::TICKS_PER_SECOND / 2);
    EXPECT_EQ(pIdle->mLocalTimeSpan.GetStop().Get(), 2 * FbxTime::TICKS_PER_SECOND);
    EXPECT_EQ(pScene->GetTakeInfo("Run"), nullptr);

    FbxNode* pMover = pImport->Node("Mover");
    ASSERT_NE(pMover, nullptr);
    FbxAnimCurve* pX = pMover->LclTranslation.GetCurve(pLayer, "X");
    ASSERT_NE(pX, nullptr);
    EXPECT_EQ(pMover->LclTranslation.GetCurve(pLayer, "d|X"), pX);
    EXPECT_EQ(pX->KeyGetCount(), 2);
    const auto at = [](double dSeconds) {
        FbxTime time;
        time.SetSecondDouble(dSeconds);
        return time;
    };
    struct SCase
    {
            const char* szChannel;
            double dSeconds;
            float fValue;
    };
    // Linear 0 -> 10; constant 1 -> 3 holds; cubic 0 -> 1 with slopes 2 and 0 per second:
    // h10(u) * 2 + h01(u) at u = 0.5 is 0.125 * 2 + 0.5, at u = 0.25 0.140625 * 2 + 0.15625.
    for (const SCase& c : {SCase{"X", 0.5, 5.0f}, SCase{"X", -1.0, 0.0f}, SCase{"X", 2.0, 10.0f}, SCase{"X", 0.0, 0.0f},
                           SCase{"X", 1.0, 10.0f}, SCase{"Y", 0.5, 1.0f}, SCase{"Y", 0.999, 1.0f},
                           SCase{"Y", 1.0, 3.0f}, SCase{"Z", 0.5, 0.75f}, SCase{"Z", 0.25, 0.4375f}})
    {
        EXPECT_NEAR(pMover->LclTranslation.GetCurve(pLayer, c.szChannel)->Evaluate(at(c.dSeconds)), c.fValue, 1e-6)
            << c.szChannel << " " << c.dSeconds;
    }
    // No curve: on another property, or on the other stack's layer.
    EXPECT_EQ(pMover->LclRotation.GetCurve(pLayer), nullptr);
    EXPECT_EQ(pMover->LclTranslation.GetCurve(pScene->GetSrcObject<FbxAnimStack>(1)->GetSrcObject<FbxAnimLayer>(0)),
              nullptr);

    // Without a current stack the transform is static; with one the curves move it.
    EXPECT_LT(Distance(pMover->EvaluateGlobalTransform(at(0.5)).GetT(), FbxVector4(0, 0, 0)), 1e-12);
    pScene->SetCurrentAnimationStack(pWalk);
    EXPECT_EQ(pScene->GetCurrentAnimationLayer(), pLayer);
    EXPECT_LT(Distance(pMover->EvaluateGlobalTransform(at(0.5)).GetT(), FbxVector4(5, 1, 0.75)), 1e-6);
    EXPECT_LT(Distance(pMover->EvaluateGlobalTransform().GetT(), FbxVector4(0, 0, 0)), 1e-12); // no time: static

    // Blender's node moving over ten frames: every frame where Blender has it.
    const QJsonObject animated = FbxExpected()["blender"].toObject()["animated.fbx"].toObject();
    const std::unique_ptr<SFbxImport> pBlender = ImportFbx(FbxFixture("animated.fbx"));
    ASSERT_TRUE(pBlender->bImported) << pBlender->strError;
    pBlender->pScene->SetCurrentAnimationStack(pBlender->pScene->GetSrcObject<FbxAnimStack>(0));
    const FbxNode* pNode = pBlender->Node("Mover");
    ASSERT_NE(pNode, nullptr);
    const double dRate = animated["fps"].toDouble();
    EXPECT_EQ(pBlender->pScene->GetGlobalSettings().GetFrameRate(), dRate);
    for (const QJsonValue& frame : animated["frames"].toArray())
    {
        const int nFrame = frame.toObject()["frame"].toInt();
        const FbxAMatrix global = pNode->EvaluateGlobalTransform(at(nFrame / dRate));
        const QJsonArray rows = frame.toObject()["world"].toArray(); // Blender's column-vector rows
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(global.Get(c, r), rows[r].toArray()[c].toDouble(), 1e-5)
                    << "frame " << nFrame << " " << r << c;
    }
}
} // namespace
