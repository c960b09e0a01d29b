// Damaged FBX input: each fault refuses the file or drops the part it spoils, with a text, and never crashes
// (the tests run under the sanitizers); a bounded, seeded run of mutated fixtures must stay as clean.
#include "fbx/FbxAnimation.h"
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxGeometryConverter.h"
#include "fbx/FbxImporter.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"

#include "FbxImportKit.h"
#include "FbxRecordBytes.h"
#include "TempFolder.h"
#include "TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace
{
const char* const TRIANGLE_MESH = "\tModel: 1, \"Model::Tri\", \"Mesh\" {\n\t}\n"
                                  "\tGeometry: 2, \"Geometry::Tri\", \"Mesh\" {\n"
                                  "\t\tVertices: *9 {\n\t\t\ta: 0,0,0, 1,0,0, 0,1,0\n\t\t}\n";

TEST(FbxImportDamageTest, EachFaultRefusesTheFileOrDropsItsPartWithAText)
{
    CTempFolder folder;
    const QByteArray aGood = ReadTestData("fbx/scene_zup.fbx");
    QByteArray aEndPast = aGood;
    const uint32_t uiPast = uint32_t(aGood.size()) + 100;
    std::memcpy(aEndPast.data() + 27, &uiPast, 4);
    std::string strDeep;
    for (int n = 0; n < 70; ++n)
        strDeep += "N: {\n";
    strDeep += std::string(70, '}');
    QByteArray aInts(16, '\0');
    const QByteArray aDeflated = qCompress(aInts).mid(4); // the zlib stream of four ints, stored as five
    // A MiB of zeros from about a KiB: within what zlib can do, beyond 64 times the file.
    const QByteArray aBomb = qCompress(QByteArray(1 << 20, '\0'), 9).mid(4);
    // A 100 MB line: a string that never ends before the line limit.
    std::string strLong = "; FBX 7.4.0 project file\nFBXHeaderExtension:  {\n\tFBXVersion: 7400\n}\nComment: \"";
    strLong.append(size_t(100) << 20, 'x');
    strLong += "\"\n";

    struct SCase
    {
            const char* szName;
            QByteArray aBytes;
            bool bImported;     // false: refused; true: read with the part dropped
            const char* szText; // part of the refusal or of a warning
    };
    const std::vector<SCase> aCases = {
        {"truncated file", aGood.left(aGood.size() / 2), false, "damaged FBX file at byte"},
        {"end offset past the file", aEndPast, false, "end offset"},
        {"binary nesting deeper than 64", FbxDeepNesting(80), false, "nested deeper than 64"},
        {"ASCII nesting deeper than 64", QByteArray::fromStdString("; FBX 7.4.0 project file\n" + strDeep), false,
         "nested deeper than 64"},
        {"inflated size unlike the declared one",
         FbxBinaryHeader() + FbxRecordBytes("A", 1, FbxArrayProperty('i', 5, 1, aDeflated), {}, 27) +
             QByteArray(13, '\0'),
         false, "wrong size"},
        {"arrays inflating beyond 64 times the file",
         FbxBinaryHeader() + FbxRecordBytes("A", 1, FbxArrayProperty('i', 1 << 18, 1, aBomb), {}, 27) +
             QByteArray(13, '\0'),
         false, "more than 64 times the file's size"},
        {"an ASCII array count of 2^40",
         FbxAsciiScene(
             "\tGeometry: 2, \"Geometry::G\", \"Mesh\" {\n\t\tVertices: *1099511627776 {\n\t\t\ta: 0,0,0\n\t\t}\n\t}\n",
             ""),
         false, "more than the rest of the file can hold"},
        {"an ASCII array with fewer values than its count",
         FbxAsciiScene("\tGeometry: 2, \"Geometry::G\", \"Mesh\" {\n\t\tVertices: *4 {\n\t\t\ta: 0,0,0\n\t\t}\n\t}\n",
                       ""),
         false, "fewer values"},
        {"a corner index at the control-point count",
         FbxAsciiScene(std::string(TRIANGLE_MESH) +
                           "\t\tPolygonVertexIndex: *6 {\n\t\t\ta: 0,1,-3,0,1,-4\n\t\t}\n\t}\n",
                       "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n"),
         true, "1 polygons have a corner outside the 3 control points"},
        {"an IndexToDirect index past its array",
         FbxAsciiScene(
             std::string(TRIANGLE_MESH) +
                 "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n"
                 "\t\tLayerElementUV: 0 {\n\t\t\tName: \"uv\"\n\t\t\tMappingInformationType: \"ByPolygonVertex\"\n"
                 "\t\t\tReferenceInformationType: \"IndexToDirect\"\n\t\t\tUV: *6 {\n\t\t\t\ta: 0,0,1,0,0,1\n\t\t\t}\n"
                 "\t\t\tUVIndex: *3 {\n\t\t\t\ta: 0,1,3\n\t\t\t}\n\t\t}\n\t}\n",
             "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n"),
         true, "an index 3 outside its 3 values"},
        {"a cluster index past the points",
         FbxAsciiScene(
             std::string(TRIANGLE_MESH) +
                 "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
                 "\tDeformer: 3, \"Deformer::Skin\", \"Skin\" {\n\t}\n"
                 "\tDeformer: 4, \"SubDeformer::Bone\", \"Cluster\" {\n\t\tIndexes: *2 {\n\t\t\ta: 0,3\n\t\t}\n"
                 "\t\tWeights: *2 {\n\t\t\ta: 1,1\n\t\t}\n\t}\n",
             "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,2\n\tC: \"OO\",4,3\n"),
         true, "names 1 control points outside the 3"},
        {"a shape index past the points",
         FbxAsciiScene(std::string(TRIANGLE_MESH) +
                           "\t\tPolygonVertexIndex: *3 {\n\t\t\ta: 0,1,-3\n\t\t}\n\t}\n"
                           "\tDeformer: 3, \"Deformer::Blend\", \"BlendShape\" {\n\t}\n"
                           "\tDeformer: 4, \"SubDeformer::Up\", \"BlendShapeChannel\" {\n\t\tFullWeights: *1 "
                           "{\n\t\t\ta: 100\n\t\t}\n\t}\n"
                           "\tGeometry: 5, \"Geometry::Up\", \"Shape\" {\n\t\tIndexes: *2 {\n\t\t\ta: 1,7\n\t\t}\n"
                           "\t\tVertices: *6 {\n\t\t\ta: 0,0,1,0,0,1\n\t\t}\n\t}\n",
                       "\tC: \"OO\",1,0\n\tC: \"OO\",2,1\n\tC: \"OO\",3,2\n\tC: \"OO\",4,3\n\tC: \"OO\",5,4\n"),
         true, "moves 1 points outside the 3"},
        {"a parent cycle",
         FbxAsciiScene("\tModel: 1, \"Model::A\", \"Null\" {\n\t}\n\tModel: 2, \"Model::B\", \"Null\" {\n\t}\n",
                       "\tC: \"OO\",1,2\n\tC: \"OO\",2,1\n"),
         true, "would be its own ancestor"},
        {"connections to unknown ids",
         FbxAsciiScene(TRIANGLE_MESH + std::string("\t}\n"), "\tC: \"OO\",1,0\n\tC: \"OO\",77,1\n\tC: \"OO\",2,78\n"),
         true, "2 connections name objects the file does not have"},
        {"a 100 MB ASCII line", QByteArray::fromStdString(strLong), false, "longer than 64 MiB"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        const std::unique_ptr<SFbxImport> pImport = ImportFbx(folder.WriteFile("damaged.fbx", c.aBytes).toStdString());
        ASSERT_EQ(pImport->bImported, c.bImported) << pImport->strError;
        if (c.bImported)
        {
            EXPECT_TRUE(pImport->Warned(c.szText)) << pImport->WarningsText();
        }
        else
        {
            EXPECT_NE(pImport->strError.find(c.szText), std::string::npos) << pImport->strError;
        }
    }

    // What is left of the damaged parts.
    const auto import = [&](const std::string& strCase) {
        const auto it = std::find_if(aCases.begin(), aCases.end(), [&](const SCase& c) { return c.szName == strCase; });
        return ImportFbx(folder.WriteFile("damaged.fbx", it->aBytes).toStdString());
    };
    EXPECT_EQ(import("a corner index at the control-point count")->Node("Tri")->GetMesh()->GetPolygonCount(), 1);
    EXPECT_EQ(import("an IndexToDirect index past its array")->Node("Tri")->GetMesh()->GetElementUV(), nullptr);
    const auto pCluster = import("a cluster index past the points");
    EXPECT_EQ(pCluster->pScene->GetSrcObject<FbxCluster>(0)->Indices(), std::vector<int>{0});
    const auto pShape = import("a shape index past the points");
    const FbxShape* pTarget = pShape->pScene->GetSrcObject<FbxShape>(0);
    ASSERT_EQ(pTarget->GetControlPointsCount(), 3);
    EXPECT_EQ(pTarget->ControlPoints()[1][2], 1.0);
    const auto pCycle = import("a parent cycle");
    EXPECT_EQ(pCycle->Node("A"), nullptr); // under B, which hangs under nothing
    const FbxNode* pA = pCycle->pScene->GetSrcObject<FbxNode>(1);
    EXPECT_STREQ(pA->GetName(), "A");
    EXPECT_EQ(pA->GetParent()->GetParent(), nullptr);
    EXPECT_LT(Distance(pA->EvaluateGlobalTransform().GetT(), FbxVector4(0, 0, 0)), 1e-12);
}

// Exercises what a loaded scene offers; nothing may fault on a mutated file that still imports.
void UseScene(SFbxImport& import)
{
    FbxScene* pScene = import.pScene;
    FbxGeometryConverter(import.pManager).Triangulate(pScene, true);
    FbxAxisSystem::MayaZUp.ConvertScene(pScene);
    std::vector<FbxString> aStacks;
    pScene->FillAnimStackNameArray(aStacks);
    pScene->SetCurrentAnimationStack(pScene->GetSrcObject<FbxAnimStack>(0));
    FbxTime time;
    time.SetSecondDouble(0.2);
    for (int n = 0; n < pScene->GetSrcObjectCount(); ++n)
    {
        FbxObject* pObject = pScene->GetSrcObject(n);
        if (auto* pNode = dynamic_cast<FbxNode*>(pObject))
        {
            AttributeMatrix(pNode, time.Get());
            pNode->GetTarget();
        }
        if (auto* pMesh = dynamic_cast<FbxMesh*>(pObject))
            for (int p = 0; p < pMesh->GetPolygonCount(); ++p)
                for (int c = 0; c < pMesh->GetPolygonSize(p); ++c)
                {
                    FbxVector4 normal;
                    FbxVector2 uv;
                    bool bUnmapped = false;
                    pMesh->GetPolygonVertexNormal(p, c, normal);
                    pMesh->GetPolygonVertexUV(p, c, nullptr, uv, bUnmapped);
                }
        if (auto* pCurve = dynamic_cast<FbxAnimCurve*>(pObject))
            pCurve->Evaluate(time);
        if (auto* pCache = dynamic_cast<FbxCache*>(pObject); pCache && pCache->OpenFileForRead())
        {
            FbxTime start, stop;
            pCache->GetAnimationRange(0, start, stop);
            pCache->CloseFile();
        }
    }
}

TEST(FbxImportDamageTest, ABoundedSeededRunOfMutatedFixturesStaysClean)
{
    CTempFolder folder;
    const char* const aFixtures[] = {"scene_zup.fbx",   "skinned.fbx",    "blendshape.fbx", "animated.fbx",
                                     "scene_ascii.fbx", "transforms.fbx", "animation.fbx"};
    std::vector<QByteArray> aOriginals;
    for (const char* szName : aFixtures)
        aOriginals.push_back(ReadTestData(std::string("fbx/") + szName));
    const char aBytes[] = {'\0', '\xff', '-', '9', ',', '{', '}', '"', '*', '\n', '\x01', '0'};
    std::mt19937 random(170);
    const std::string strPath = folder.FilePathUtf8("mutant.fbx");
    int nImported = 0;
    for (int nMutant = 0; nMutant < 3000; ++nMutant)
    {
        QByteArray a = aOriginals[size_t(nMutant) % aOriginals.size()];
        const int nEdits = 1 + int(random() % 4);
        for (int e = 0; e < nEdits && a.size() > 32; ++e)
        {
            const qsizetype nAt = qsizetype(random() % uint32_t(a.size()));
            const qsizetype nRun = 1 + qsizetype(random() % 16);
            switch (random() % 4)
            {
            case 0:
                a[nAt] = char(a[nAt] ^ char(1u << (random() % 8)));
                break;
            case 1:
                a[nAt] = aBytes[random() % sizeof(aBytes)];
                break;
            case 2:
                a.remove(nAt, nRun);
                break;
            default:
                a.insert(nAt, a.mid(nAt, nRun));
                break;
            }
        }
        folder.WriteFile("mutant.fbx", a);
        std::unique_ptr<SFbxImport> pImport = ImportFbx(strPath);
        if (pImport->bImported)
        {
            ++nImported;
            UseScene(*pImport);
        }
        else
        {
            ASSERT_FALSE(pImport->strError.empty()) << "mutant " << nMutant;
        }
    }
    EXPECT_GT(nImported, 300) << nImported; // the run reaches the scene, not only the record readers
}
} // namespace
