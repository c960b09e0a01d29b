// The scene context's mesh extraction against hand-worked values of the mesh fixtures (tests/data/fbx,
// make_fixtures.py): the part and leaf filters, welding and index offsets, leaf references with their material
// numbers, blend shapes with an in-between target, every skinning type and link mode; and damaged input, from
// the reader or planted in the scene after the import, which never indexes past an array.
#include "fbx/FbxDeformer.h"
#include "fbx/FbxGeometry.h"
#include "fbx/FbxNode.h"
#include "fbx/FbxScene.h"
#include "fbx/FbxSceneContext.h"

#include "FbxImportKit.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "assets/MeshRecords.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr int64_t MESH_SECOND = FbxTime::TICKS_PER_SECOND;

std::unique_ptr<FbxSceneContext> LoadForMesh(const std::string& strPath, bool bStack = false)
{
    std::unique_ptr<FbxSceneContext> pContext = FbxSceneContext::Create(strPath);
    pContext->LoadFile();
    if (bStack)
        pContext->SetCurrentAnimStack();
    return pContext;
}

SMeshLod ExtractLod(FbxSceneContext& context, const std::string& strFilename)
{
    SMeshLod lod;
    lod.Filename = strFilename;
    context.ExtractMesh(lod);
    return lod;
}

void ExpectNearVec(const OxaVec3& v, float x, float y, float z, const std::string& strWhat, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, fTolerance) << strWhat;
    EXPECT_NEAR(v.y, y, fTolerance) << strWhat;
    EXPECT_NEAR(v.z, z, fTolerance) << strWhat;
}

// Indices in range, whole triangles, and every vertex used.
void ExpectWellFormed(const SMeshLod& lod, const std::string& strWhat)
{
    EXPECT_EQ(lod.Indices.size() % 3, 0u) << strWhat;
    std::vector<bool> aUsed(lod.Vertices.size(), false);
    for (int32_t n : lod.Indices)
    {
        ASSERT_TRUE(n >= 0 && size_t(n) < lod.Vertices.size()) << strWhat << ": index " << n;
        aUsed[size_t(n)] = true;
    }
    for (size_t n = 0; n < aUsed.size(); ++n)
        EXPECT_TRUE(aUsed[n]) << strWhat << ": vertex " << n << " unused";
}

// Extraction results of mesh_parts.fbx by node, in the walk's order (see make_fixtures.py).
struct SNodeCounts
{
        const char* szName;
        size_t nVertices;
        size_t nIndices;
};
constexpr SNodeCounts TRUNK{"TRUNK", 4, 6}, TWIG{"Twig", 3, 3}, CROWN{"Crown", 5, 6}, INSTANCE{"Instance", 3, 3};
} // namespace

TEST(FbxMeshExtractionTest, ThePartNameChoosesNodesAndTheirSubtreesAndIndicesFollowEachNodesVertices)
{
    const std::string strPath = FbxFixture("mesh_parts.fbx");
    const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(strPath);
    ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << pContext->GetStatusText();
    const std::vector<SNodeCounts> aAll{TRUNK, TWIG, CROWN, INSTANCE};
    struct SCase
    {
            std::string strSuffix;
            std::vector<SNodeCounts> aNodes;
    };
    for (const SCase& c : {SCase{"", aAll}, SCase{"#", aAll}, SCase{"#trunk", {TRUNK, TWIG}}, SCase{"#Crown", {CROWN}},
                           SCase{"#Twig", {TWIG}}, SCase{"#LeafInstance_3", {}}, SCase{"#Nothing", {}},
                           SCase{"#a#TRUNK", {TRUNK, TWIG}}})
    {
        SCOPED_TRACE(c.strSuffix);
        const SMeshLod lod = ExtractLod(*pContext, strPath + c.strSuffix);
        ExpectWellFormed(lod, c.strSuffix);
        // Each node's indices point into its own vertices only, which follow the earlier nodes'.
        size_t nVertices = 0, nIndices = 0;
        for (const SNodeCounts& node : c.aNodes)
        {
            ASSERT_LE(nIndices + node.nIndices, lod.Indices.size()) << node.szName;
            for (size_t n = nIndices; n < nIndices + node.nIndices; ++n)
            {
                EXPECT_GE(size_t(lod.Indices[n]), nVertices) << node.szName;
                EXPECT_LT(size_t(lod.Indices[n]), nVertices + node.nVertices) << node.szName;
            }
            nVertices += node.nVertices;
            nIndices += node.nIndices;
        }
        EXPECT_EQ(lod.Vertices.size(), nVertices);
        EXPECT_EQ(lod.Indices.size(), nIndices);

        // The leaf references come whatever the part: Bark, Leaf, none, Bark numbered 1, 2, 3, 1.
        ASSERT_EQ(lod.LeafReferences.size(), 4u);
        std::vector<int32_t> aSlots;
        for (const SMeshLeafReference& reference : lod.LeafReferences)
        {
            aSlots.push_back(reference.MaterialSlot);
            EXPECT_EQ(reference.Triangle, -1);
            EXPECT_EQ(reference.Size, 0.0f);
        }
        EXPECT_EQ(aSlots, (std::vector<int32_t>{1, 2, 3, 1}));
        const SMeshLeafReference& first = lod.LeafReferences.front();
        ExpectNearVec(first.Position, 1.0f, 2.0f, 3.0f, "position");
        ExpectNearVec(first.AxisX, 0.0f, 2.0f, 0.0f, "x axis"); // turned 90 degrees about Z, scaled 2
        ExpectNearVec(first.AxisY, -2.0f, 0.0f, 0.0f, "y axis");
        ExpectNearVec(first.AxisZ, 0.0f, 0.0f, 2.0f, "z axis");
    }
}

TEST(FbxMeshExtractionTest, VerticesWeldOnEveryValueButAlphaAndCarryBothUvSetsAndTheColour)
{
    const std::string strPath = FbxFixture("mesh_parts.fbx");
    const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(strPath);
    // The quad's two triangles share an edge: 4 vertices, 6 indices, in the vertex order.
    const SMeshLod trunk = ExtractLod(*pContext, strPath + "#TRUNK");
    ASSERT_EQ(trunk.Vertices.size(), TRUNK.nVertices + TWIG.nVertices);
    for (size_t n = 0; n < TRUNK.nVertices; ++n)
    {
        const SMeshVertex& v = trunk.Vertices[n];
        EXPECT_EQ(v.Normal, OxaVec3(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(v.TexCoord, OxaVec2(v.Position.x, v.Position.y)) << n; // "uvA" follows the positions
        EXPECT_EQ(v.SecondTexCoord, OxaVec2(0.5f, 0.5f));                // "uvB"
        EXPECT_EQ(v.VertexColor, OxaVec3(1.0f, 1.0f, 1.0f));             // no colours: white
        if (n > 0)
        {
            EXPECT_LT(trunk.Vertices[n - 1].Position.x * 2 + trunk.Vertices[n - 1].Position.y,
                      v.Position.x * 2 + v.Position.y);
        }
    }
    ExpectNearVec(trunk.Vertices[TRUNK.nVertices].Position, 0.0f, 0.0f, 2.0f, "the twig at its node");
    EXPECT_EQ(trunk.Vertices[TRUNK.nVertices].Normal, OxaVec3()); // a mesh without normals

    // The crown's corner with another normal is a vertex of its own; two corners differing in alpha only are one.
    const SMeshLod crown = ExtractLod(*pContext, strPath + "#Crown");
    ASSERT_EQ(crown.Vertices.size(), CROWN.nVertices);
    int nAtCorner2 = 0;
    for (const SMeshVertex& v : crown.Vertices)
    {
        if (v.Position == OxaVec3(6.0f, 1.0f, 0.0f))
            ++nAtCorner2;
        if (v.Position == OxaVec3(5.0f, 0.0f, 0.0f))
            ExpectNearVec(v.VertexColor, 0.2f, 0.4f, 0.6f, "colour through the index array");
    }
    EXPECT_EQ(nAtCorner2, 2);
    EXPECT_EQ(crown.Indices[0], crown.Indices[5]); // the same point at alpha 1 and 0.5

    // Normals turn with their node and are not moved: the crown turned 90 degrees about X.
    pContext->GetScene()->FindNodeByName("Crown")->LclRotation.Set(FbxDouble3(90.0, 0.0, 0.0));
    const SMeshLod turned = ExtractLod(*pContext, strPath + "#Crown");
    ASSERT_EQ(turned.Vertices.size(), CROWN.nVertices);
    int nUp = 0, nSide = 0;
    for (const SMeshVertex& v : turned.Vertices)
    {
        nUp += std::fabs(v.Normal.x) < 1e-6f && std::fabs(v.Normal.y + 1.0f) < 1e-6f && std::fabs(v.Normal.z) < 1e-6f;
        nSide += std::fabs(v.Normal.x - 1.0f) < 1e-6f && std::fabs(v.Normal.y) < 1e-6f && std::fabs(v.Normal.z) < 1e-6f;
    }
    EXPECT_EQ(nUp, 4);   // +Z becomes -Y
    EXPECT_EQ(nSide, 1); // +X stays
}

TEST(FbxMeshExtractionTest, ABlendWeightAppliesTheTargetItsFullWeightsPlaceItIn)
{
    // "Morph": "Half" full at 50 lifts point 1 by 1, "Full" full at 100 lifts point 2 by 2. A weight of F[0] takes
    // the first target, F[1] none, 75 the second at 0.75; the mesh loading's context (no stack) none.
    const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(FbxFixture("blend_inbetween.fbx"), true);
    ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << pContext->GetStatusText();
    struct SCase
    {
            int64_t nTime;
            float fPoint1, fPoint2;
    };
    for (const SCase& c : {SCase{0, 0.5f, 0.0f}, SCase{MESH_SECOND / 2, 0.5f, 0.0f}, SCase{MESH_SECOND, 0.0f, 0.0f},
                           SCase{2 * MESH_SECOND, 0.0f, 1.5f}, SCase{3 * MESH_SECOND, 0.0f, 0.0f}})
    {
        SCOPED_TRACE(c.nTime);
        pContext->SetCurrentTime(FbxTime(c.nTime));
        const SMeshLod lod = ExtractLod(*pContext, "");
        ASSERT_EQ(lod.Indices.size(), 3u);
        ExpectNearVec(lod.Vertices[size_t(lod.Indices[0])].Position, 0.0f, 0.0f, 0.0f, "point 0");
        ExpectNearVec(lod.Vertices[size_t(lod.Indices[1])].Position, 1.0f, 0.0f, c.fPoint1, "point 1");
        ExpectNearVec(lod.Vertices[size_t(lod.Indices[2])].Position, 0.0f, 1.0f, c.fPoint2, "point 2");
    }
    const SMeshLod still = ExtractLod(*LoadForMesh(FbxFixture("blend_inbetween.fbx")), "");
    ASSERT_EQ(still.Indices.size(), 3u);
    ExpectNearVec(still.Vertices[size_t(still.Indices[1])].Position, 1.0f, 0.0f, 0.0f, "point 1 without a layer");
}

TEST(FbxMeshExtractionTest, SkinsDeformByTheirTypeAndLinkMode)
{
    // BoneA moves by (2, 0, 0) and weighs points 0, 1, 2 by 1, 0.5, 0.25 (point 3 by 0); BoneB turns 90 degrees
    // about Z and rises 1, and weighs points 1, 2, 3 by 0.5, 0.25, 1. Worked by hand: additive chains the two
    // moves, total one keeps point 2's missing half in place, dual quaternions move point 1 along the screw
    // between the two moves (45 degrees about (-1, -1) and 0.5 up, then BoneA's move), blend mixes by point.
    struct SCase
    {
            const char* szFile;
            std::array<std::array<float, 3>, 4> aPoints;
    };
    const std::array<float, 3> p0{2.0f, 0.0f, 0.0f}, p3{-1.0f, 1.0f, 1.0f};
    const std::array<float, 3> dual1{1.707107f, 1.121320f, 0.5f}, dual2{0.585786f, 2.242641f, 1.0f};
    for (const SCase& c : {SCase{"skin_linear_normalize.fbx", {p0, {{1.5f, 0.5f, 0.5f}}, {{0.5f, 0.5f, 0.5f}}, p3}},
                           SCase{"skin_linear_total1.fbx", {p0, {{1.5f, 0.5f, 0.5f}}, {{0.25f, 0.75f, 0.25f}}, p3}},
                           SCase{"skin_linear_additive.fbx", {p0, {{1.0f, 1.0f, 0.5f}}, {{0.125f, 0.875f, 0.25f}}, p3}},
                           SCase{"skin_dualquaternion_normalize.fbx", {p0, dual1, dual2, p3}},
                           SCase{"skin_blend_normalize.fbx", {p0, {{1.603553f, 0.810660f, 0.5f}}, dual2, p3}}})
    {
        SCOPED_TRACE(c.szFile);
        const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(FbxFixture(c.szFile));
        ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << pContext->GetStatusText();
        auto check = [&](const std::string& strWhen) {
            const SMeshLod lod = ExtractLod(*pContext, "");
            ASSERT_EQ(lod.Indices.size(), 6u); // triangles (0, 1, 3) and (0, 3, 2)
            for (const auto& [nCorner, nPoint] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{5, 2}, std::pair{2, 3}})
            {
                const std::array<float, 3>& e = c.aPoints[size_t(nPoint)];
                ExpectNearVec(lod.Vertices[size_t(lod.Indices[size_t(nCorner)])].Position, e[0], e[1], e[2],
                           strWhen + " point " + std::to_string(nPoint));
            }
        };
        check("as read");
        // Entries the reader would have dropped, planted afterwards: an index past the control points and one
        // below 0 with full weights, and a zero weight on point 1, change nothing.
        const FbxMesh* pMesh = pContext->GetScene()->FindNodeByName("Strip")->GetMesh();
        auto* pSkin = static_cast<FbxSkin*>(pMesh->GetDeformer(0, FbxDeformer::eSkin));
        for (int k = 0; k < pSkin->GetClusterCount(); ++k)
        {
            pSkin->GetCluster(k)->AddControlPointIndex(4, 1.0);
            pSkin->GetCluster(k)->AddControlPointIndex(-1, 1.0);
        }
        pSkin->GetCluster(1)->AddControlPointIndex(0, 0.0);
        pSkin->AddControlPointIndex(9, 1.0);
        check("with bad entries");
    }
}

TEST(FbxMeshExtractionTest, APointOfOneBoneFollowsItRigidlyUnderEverySkinningType)
{
    // BoneB turned about all three axes and moved: point 3, which only BoneB weighs, lands where BoneB's global
    // matrix takes it, whether the skin blends matrices or dual quaternions.
    for (const char* szFile : {"skin_linear_normalize.fbx", "skin_dualquaternion_normalize.fbx"})
    {
        SCOPED_TRACE(szFile);
        const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(FbxFixture(szFile));
        FbxNode* pBone = pContext->GetScene()->FindNodeByName("BoneB");
        pBone->LclRotation.Set(FbxDouble3(30.0, -45.0, 60.0));
        pBone->LclTranslation.Set(FbxDouble3(0.5, -1.0, 2.0));
        const FbxVector4 expected = Apply(FbxMatrix(pBone->EvaluateGlobalTransform()), FbxVector4(1.0, 1.0, 0.0));
        const SMeshLod lod = ExtractLod(*pContext, "");
        ASSERT_EQ(lod.Indices.size(), 6u);
        ExpectNearVec(lod.Vertices[size_t(lod.Indices[2])].Position, float(expected[0]), float(expected[1]),
                      float(expected[2]), "point 3");
    }
}

class FbxMeshExtractionDamageTest : public CRecordingSysAppTest
{
};

TEST_F(FbxMeshExtractionDamageTest, CornersAndElementsOutsideTheirArraysAreDroppedOrWhiteAndTheFacesCounted)
{
    const std::string strPath = FbxFixture("mesh_parts.fbx");
    const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(strPath);
    FbxMesh* pCrown = pContext->GetScene()->FindNodeByName("Crown")->GetMesh();
    // The second triangle names a point past the four, a third one a point below 0, a fourth has two corners.
    pCrown->SetPolygons({0, 1, 2, 2, 3, 4, 0, -1, 2, 0, 1}, {0, 3, 6, 9});
    const_cast<FbxLayerElementVertexColor*>(pCrown->GetElementVertexColor(0))->GetDirectArray().Clear();
    const SMeshLod lod = ExtractLod(*pContext, strPath + "#Crown");
    ExpectWellFormed(lod, "crown");
    ASSERT_EQ(lod.Indices.size(), 3u);
    for (const SMeshVertex& v : lod.Vertices)
        EXPECT_EQ(v.VertexColor, OxaVec3(1.0f, 1.0f, 1.0f));
    EXPECT_NE(m_sysApp.GetPrintedText().find("Mesh [" + strPath + "]: 3 faces with invalid corner indices dropped."),
              std::string::npos)
        << m_sysApp.GetPrintedText();

    // An index array shorter than the corners gives white where it ends, not its first colour.
    const std::unique_ptr<FbxSceneContext> pShort = LoadForMesh(strPath);
    FbxMesh* pShortCrown = pShort->GetScene()->FindNodeByName("Crown")->GetMesh();
    auto* pColors = const_cast<FbxLayerElementVertexColor*>(pShortCrown->GetElementVertexColor(0));
    pColors->GetIndexArray().SetCount(1);
    const SMeshLod shortened = ExtractLod(*pShort, strPath + "#Crown");
    ASSERT_EQ(shortened.Indices.size(), 6u);
    ExpectNearVec(shortened.Vertices[size_t(shortened.Indices[0])].VertexColor, 0.2f, 0.4f, 0.6f, "corner 0");
    for (size_t n = 1; n < 6; ++n)
        EXPECT_EQ(shortened.Vertices[size_t(shortened.Indices[n])].VertexColor, OxaVec3(1.0f, 1.0f, 1.0f)) << n;
}

TEST_F(FbxMeshExtractionDamageTest, TruncatedAndMutatedFixturesEndAtStatusZeroOrAWellFormedLevel)
{
    CTempFolder folder;
    std::mt19937 random(20261231);
    int nCases = 0, nFailed = 0;
    for (const char* szFixture : {"mesh_parts.fbx", "blend_inbetween.fbx", "skin_blend_normalize.fbx",
                                  "skin_linear_additive.fbx", "cache_past_take.fbx", "cache_impossible.fbx",
                                  "scene_zup.fbx", "skinned.fbx", "blendshape.fbx"})
    {
        QFile file(QString::fromStdString(FbxFixture(szFixture)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray aWhole = file.readAll();
        std::vector<QByteArray> aInputs;
        for (int nPart : {1, 3, 5, 7, 9})
            aInputs.push_back(aWhole.left(aWhole.size() * nPart / 10));
        for (int n = 0; n < 12; ++n)
        {
            QByteArray aMutated = aWhole;
            for (int k = 0; k < 4; ++k)
                aMutated[int(random() % uint32_t(aMutated.size()))] = char(random() % 256);
            aInputs.push_back(aMutated);
        }
        // The cache files are read beside the scene.
        for (const char* szCache : {"cache_past_take_early.pc2", "cache_past_take_maya.xml",
                                    "cache_impossible_counted.pc2", "cache_impossible_kept.pc2",
                                    "cache_impossible_outside.xml"})
            QFile::copy(QString::fromStdString(FbxFixture(szCache)), folder.FilePath(szCache));
        for (size_t n = 0; n < aInputs.size(); ++n)
        {
            const std::string strWhat = std::string(szFixture) + " input " + std::to_string(n);
            const std::string strPath = folder.WriteFile("input.fbx", aInputs[n]).toStdString();
            const std::unique_ptr<FbxSceneContext> pContext = LoadForMesh(strPath, true);
            ++nCases;
            if (pContext->GetStatus() == FbxSceneContext::STATUS_NOTHING_TO_IMPORT)
            {
                ++nFailed;
                EXPECT_FALSE(pContext->GetStatusText().empty()) << strWhat;
                EXPECT_TRUE(ExtractLod(*pContext, strPath).Vertices.empty()) << strWhat;
                continue;
            }
            ASSERT_EQ(pContext->GetStatus(), FbxSceneContext::STATUS_IMPORTED) << strWhat;
            for (const std::string& strPart : {std::string(), std::string("#Leaf")})
                ExpectWellFormed(ExtractLod(*pContext, strPath + strPart), strWhat + strPart);
        }
    }
    // Both outcomes were met: the table reaches the extraction, not only the refusals.
    EXPECT_GT(nFailed, 0);
    EXPECT_LT(nFailed, nCases);
}
