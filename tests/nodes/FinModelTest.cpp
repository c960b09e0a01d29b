// Fins on a computed trunk: the built-in fin mesh stood on the trunk's surface against what its values mean (the
// fin stands radially out of the trunk, its width goes round the trunk), the attach failure, the stages (flip,
// mesh selectors, growth preview, season, levels of detail) and the hooks (handles, buffers, export items,
// collision record and knock-out).
#include "FinnedTrunk.h"
#include "LeafMeshRig.h"
#include "MeshChecker.h"
#include "SampleTreeKit.h"
#include "ScopedThreadCount.h"
#include "VertexBufferSlots.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "assets/MeshRecords.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/FinNode/FinNode.h"
#include "nodes/FinNode/FinNodeTemplate.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/ManipulatorHandle.h"
#include "geometry/TreeGeometry.h"
#include "model/CollisionRecords.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <vector>

namespace
{
constexpr float c_fPi = std::numbers::pi_v<float>;

class CFinSysApp : public CLeafMeshSysApp
{
    public:
        int GetEditMode() override { return m_nEditMode; }
        int GetActiveWindType() override { return m_nWindType; }

        int m_nEditMode = 0;
        int m_nWindType = 9;
};

// A trunk with fins of the built-in mesh.
struct SFinTree
{
        explicit SFinTree(int nCount = 6) : m_pFins(AddTrunkFins(m_kit, nCount)) {}
        bool Set(const std::string& strName, float fValue) { return m_kit.Set(m_pFins, strName, fValue); }
        // Computes the tree; the fins.
        std::vector<CFinNode*> Compute()
        {
            m_pTrunk = m_kit.ComputeTrunk();
            return Fins();
        }
        std::vector<CFinNode*> Fins() const
        {
            std::vector<CFinNode*> vec;
            for (CNode* pNode : m_pFins->m_vecNodes)
                if (auto* pFin = dynamic_cast<CFinNode*>(pNode))
                    vec.push_back(pFin);
            return vec;
        }

        CSampleTreeKit m_kit;
        CGenerator* m_pFins;
        CBranchNode* m_pTrunk = nullptr;
};

std::vector<float> FinSkinWords(const CSkin& skin)
{
    const float* p = reinterpret_cast<const float*>(skin.m_pVertices);
    std::vector<float> vecWords(p, p + skin.m_uiNumVertices * (sizeof(SSkinVertex) / 4));
    for (uint32_t i = 0; i < skin.m_uiNumIndices; ++i)
        vecWords.push_back(static_cast<float>(skin.m_pIndices[i]));
    return vecWords;
}

bool FinSameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The message ids reported to the generator's collector.
std::vector<int32_t> FinReportedIds(const CGenerator* pGenerator)
{
    std::vector<int32_t> vecIds;
    for (const std::vector<SMessageReport>& vecThread : pGenerator->m_sMessageCollector.m_vecThreadReports)
        for (const SMessageReport& s : vecThread)
            vecIds.push_back(s.m_nId);
    for (const SMessageReport& s : pGenerator->m_sMessageCollector.m_vecOverflowReports)
        vecIds.push_back(s.m_nId);
    for (const SMergedMessage& s : pGenerator->m_sMessageCollector.m_vecMergedMessages)
        if (!s.m_setReporters.empty())
            vecIds.push_back(s.m_nId);
    return vecIds;
}
} // namespace

class FinModelTest : public ::testing::Test
{
    protected:
        CFinSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

// For the mesh vertex (x, y, 0): the surface point is the trunk's frame point at the fin's position and the angle
// a0 - h sx x (turns, h half the size), and the vertex stands 2 pi r h y out of its hit on the trunk's skin along
// the frame's outward axis. A size of 1 spans half the trunk (the fin's two sides then lie on one line through
// the axis); smaller fins are sound meshes.
TEST_F(FinModelTest, BuiltInFinStandsRadiallyOutOfTheTrunk)
{
    struct SCase
    {
            float fSize, fScaleX, fScaleY;
    };
    for (const SCase& c : {SCase{1.0f, 1.0f, 1.0f}, SCase{0.3f, 1.0f, 1.0f}, SCase{0.2f, 2.0f, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << "size " << c.fSize << " scale " << c.fScaleX << ", " << c.fScaleY);
        SFinTree tree;
        ASSERT_NE(tree.m_pFins, nullptr);
        ASSERT_TRUE(tree.Set("Fins:Size", c.fSize));
        ASSERT_TRUE(tree.Set("Deformation:Scale:X", c.fScaleX));
        ASSERT_TRUE(tree.Set("Deformation:Scale:Y", c.fScaleY));
        const std::vector<CFinNode*> vecFins = tree.Compute();
        ASSERT_NE(tree.m_pTrunk, nullptr);
        ASSERT_EQ(vecFins.size(), 6u);
        const SMeshLod& sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
        const float h = 0.5f * c.fSize;
        for (CFinNode* pFin : vecFins)
        {
            SCOPED_TRACE(pFin->m_uiSeedId);
            ASSERT_TRUE(pFin->TestState(CNode::c_uiStateValidPosition));
            EXPECT_EQ(pFin->GetMeshIndex(), CFinNode::c_nDefaultMesh);
            const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
            ASSERT_EQ(front.m_uiNumVertices, sMesh.Vertices.size());
            ASSERT_EQ(front.m_uiNumIndices, sMesh.Indices.size());
            if (h * c.fScaleX < 0.5f)
            {
                EXPECT_TRUE(CMeshChecker(front).IsSound());
            }
            const float r = pFin->m_fAttachRadius;
            ASSERT_GT(r, 0.0f);
            const float t = pFin->GetClampedStartPercent();
            const float a0 = pFin->GetAngleWithEdit();
            for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            {
                const OxaVec3 m = sMesh.Vertices[i].Position;
                const SSkinVertex& v = front.m_pVertices[i];
                OxaVec3 P;
                OxaMatrix3 F, G;
                float fDistance = 0.0f, fRadius = 0.0f;
                SWeldPoint sHint;
                ASSERT_TRUE(tree.m_pTrunk->EvaluateFrame(-1, P, F, G, fDistance, t, a0 - h * c.fScaleX * m.x, fRadius,
                                                         &sHint, pFin->m_uiSeedId, tree.m_pFins, 0));
                EXPECT_LT((v.in_vAnchor.GetXYZ() - P).Length(), 1e-5f * (1.0f + P.Length())) << i;
                const OxaVec3 Y = F.GetColumn(1);
                SSkinVertex sHit;
                SSkinVertexData sData;
                ASSERT_TRUE(tree.m_pTrunk->RayCastAttach(P + Y * (3.0f * r), Y * -1.0f, sHit, sData,
                                                         pFin->m_uiSeedId, nullptr, 0.0f, -1.0f));
                const OxaVec3 vecOut = v.in_vPosition.GetXYZ() - sHit.in_vPosition.GetXYZ();
                EXPECT_LT((vecOut - Y * (2.0f * c_fPi * r * h * c.fScaleY * m.y)).Length(), 1e-3f * r) << i;
                // The fin's face lies across the trunk: its normal runs along the trunk's axis.
                EXPECT_GT(std::fabs(Dot(v.in_vNormal.GetXYZ(), F.GetColumn(2))), 0.999f) << i;
            }
        }
    }
}

TEST_F(FinModelTest, SameSkinsOnOneAndFourThreadsAndOnASecondCompute)
{
    std::vector<float> vecFirst;
    for (int nThreads : {1, 4})
    {
        CScopedThreadCount threads(nThreads);
        SFinTree tree;
        const std::vector<CFinNode*> vecFins = tree.Compute();
        ASSERT_EQ(vecFins.size(), 6u);
        std::vector<float> vecWords;
        for (CFinNode* pFin : vecFins)
        {
            const std::vector<float> v = FinSkinWords(pFin->GetLodRecord(0)->m_cFront);
            vecWords.insert(vecWords.end(), v.begin(), v.end());
        }
        if (vecFirst.empty())
            vecFirst = vecWords;
        EXPECT_TRUE(FinSameBits(vecWords, vecFirst)) << nThreads << " threads";
        CFinNode* pFin = vecFins[2];
        const std::vector<float> vecBefore = FinSkinWords(pFin->GetLodRecord(0)->m_cFront);
        pFin->ComputePlacement();
        pFin->ComputeGeometry();
        EXPECT_TRUE(FinSameBits(vecBefore, FinSkinWords(pFin->GetLodRecord(0)->m_cFront)));
        EXPECT_TRUE(FinReportedIds(tree.m_pFins).empty());
    }
}

// Fold and curl of single mesh points, as a table: where the point goes and what becomes of the frame's normal.
TEST_F(FinModelTest, FoldAndCurlMoveMeshPointsAsTheyMean)
{
    SFinTree tree;
    ASSERT_TRUE(tree.Set("Deformation:Fold", 0.5f));
    // The fold's profile curve at 0 everywhere: a fold that bends nothing still lifts z (kept as the type has it).
    auto* pFold = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Deformation:Fold"));
    ASSERT_NE(pFold, nullptr);
    pFold->AllocateProfileSpline();
    pFold->GetProfileSpline()->SetPreset(2);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_FALSE(vecFins.empty());
    const CFinNode& fin = *vecFins.front();
    struct SCase
    {
            OxaVec3 p;
            float F, C;
            OxaVec3 vecExpected;
            OxaVec3 vecNormal; // the frame's normal (0, 0, 1) afterwards
    };
    const float s = std::sqrt(0.5f);
    const SCase aCases[] = {
        {OxaVec3(0.3f, 1.0f, 0.0f), 0.0f, 1.0f, OxaVec3(0.3f, 0.0f, 0.0f), OxaVec3(0.0f, s, s)},
        {OxaVec3(-0.2f, 1.0f, 0.0f), 0.0f, 1.0f, OxaVec3(-0.2f, 0.0f, 0.0f), OxaVec3(0.0f, s, s)},
        {OxaVec3(0.4f, 0.25f, 0.0f), 0.0f, 1.0f, OxaVec3(0.4f, 0.24377f, 0.0f),
         OxaVec3(0.0f, -std::sin(c_fPi / 16.0f), std::cos(c_fPi / 16.0f))},
        {OxaVec3(-0.3f, 0.5f, 0.1f), 0.5f, 0.0f, OxaVec3(-0.3f, 0.5f, 0.2f), OxaVec3(0.0f, 0.0f, 1.0f)},
        {OxaVec3(0.3f, 0.5f, 0.1f), 0.5f, 0.0f, OxaVec3(0.3f, 0.5f, 0.195f), OxaVec3(0.0f, 0.0f, 1.0f)},
        {OxaVec3(0.3f, 0.5f, 0.1f), 0.0f, 0.0f, OxaVec3(0.3f, 0.5f, 0.1f), OxaVec3(0.0f, 0.0f, 1.0f)},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z << " F " << c.F << " C " << c.C);
        OxaVec3 p = c.p;
        OxaVec3 aFrame[3] = {OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f)};
        fin.FoldAndCurl(p, c.F, c.C, aFrame);
        EXPECT_LT((p - c.vecExpected).Length(), 1e-5f);
        EXPECT_LT((aFrame[0] - c.vecNormal).Length(), 1e-5f);
    }
    // Curl turns do not depend on x.
    OxaVec3 aLeft[3] = {OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f)};
    OxaVec3 aRight[3] = {aLeft[0], aLeft[1], aLeft[2]};
    OxaVec3 pLeft(-0.4f, 0.6f, 0.0f), pRight(0.4f, 0.6f, 0.0f);
    fin.FoldAndCurl(pLeft, 0.0f, 0.7f, aLeft);
    fin.FoldAndCurl(pRight, 0.0f, 0.7f, aRight);
    EXPECT_LT((aLeft[0] - aRight[0]).Length(), 1e-6f);
}

// A fin whose parent cannot give a frame under every vertex: message 56 and no fin at all.
TEST_F(FinModelTest, AFinThatCannotAttachBuildsNothing)
{
    SFinTree tree(1);
    // Turned a quarter turn, the fin's height runs along the trunk, far beyond its end.
    ASSERT_TRUE(tree.Set("Orientation:Start angle", 0.5f));
    ASSERT_TRUE(tree.Set("Fins:Size", 1000.0f));
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    CFinNode& fin = *vecFins.front();
    const std::vector<int32_t> vecIds = FinReportedIds(tree.m_pFins);
    EXPECT_NE(std::find(vecIds.begin(), vecIds.end(), CFinNode::c_nMessageAttachFailed), vecIds.end());
    for (const CSkin* pSkin : {&fin.GetLodRecord(0)->m_cFront, &fin.GetLodRecord(0)->m_cBack})
    {
        EXPECT_EQ(pSkin->m_uiNumVertices, 0u);
        EXPECT_EQ(pSkin->m_uiNumIndices, 0u);
        EXPECT_EQ(pSkin->m_uiNumQuadIndices, 0u);
    }
    EXPECT_FALSE(fin.TestState(CNode::c_uiStateValidPosition));
    std::vector<CSkin*> vecSkins;
    fin.CollectVertexBufferSkins(0, vecSkins, true);
    EXPECT_TRUE(vecSkins.empty());
    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    geometry.CurrentLod = 0;
    fin.AddToGeometry(&geometry);
    EXPECT_TRUE(geometry.Items.empty());
    CollisionMap mapCollision;
    fin.RestoreCollisionPositions(mapCollision, false);
    EXPECT_TRUE(mapCollision.empty());
}

TEST_F(FinModelTest, FlipFollowsTheSiblingDrawAndMirrorsTheFin)
{
    SFinTree tree(12);
    ASSERT_TRUE(tree.Set("Fins:Size", 0.3f));
    const std::vector<CFinNode*> vecPlain = tree.Compute();
    ASSERT_EQ(vecPlain.size(), 12u);
    for (CFinNode* pFin : vecPlain)
        EXPECT_FALSE(pFin->IsFlipped()) << "flip off never flips";
    ASSERT_TRUE(tree.Set("Fins:Flip", 1.0f));
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 12u);
    int nFlipped = 0;
    const SMeshLod& sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
    for (CFinNode* pFin : vecFins)
    {
        const uint32_t s = pFin->m_uiSeedId;
        const bool bExpected = RandomTable[(s * 11u) % 9999u + 1u] < 0.5f;
        EXPECT_EQ(pFin->IsFlipped(), bExpected) << s;
        if (!pFin->IsFlipped())
            continue;
        ++nFlipped;
        // Mirrored in x: vertex i stands where the unflipped fin's mirror vertex would, its winding reversed.
        const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
        const float a0 = pFin->GetAngleWithEdit();
        for (uint32_t i = 0; i + 2 < front.m_uiNumIndices; i += 3)
        {
            EXPECT_EQ(front.m_pIndices[i + 1], static_cast<uint32_t>(sMesh.Indices[i + 2]));
            EXPECT_EQ(front.m_pIndices[i + 2], static_cast<uint32_t>(sMesh.Indices[i + 1]));
        }
        OxaVec3 P;
        OxaMatrix3 F, G;
        float fDistance = 0.0f, fRadius = 0.0f;
        const uint32_t k = 0;
        ASSERT_TRUE(tree.m_pTrunk->EvaluateFrame(-1, P, F, G, fDistance, pFin->GetClampedStartPercent(),
                                                 a0 + 0.15f * sMesh.Vertices[k].Position.x, fRadius, nullptr, s,
                                                 tree.m_pFins, 0));
        EXPECT_LT((front.m_pVertices[k].in_vAnchor.GetXYZ() - P).Length(), 1e-4f);
        EXPECT_TRUE(CMeshChecker(front).IsSound());
    }
    EXPECT_GT(nFlipped, 0);
    EXPECT_LT(nFlipped, 12);
}

// "Peeling bark (up and down)" builds each fin as "all up" or "all down" by its sibling index, the same on every
// rebuild.
TEST_F(FinModelTest, UpAndDownPeelingFollowsTheSiblingIndex)
{
    std::vector<std::vector<float>> aStyles[3];
    for (int nStyle : {1, 2, 3})
    {
        SFinTree tree(8);
        ASSERT_TRUE(tree.Set("Orientation:Style", static_cast<float>(nStyle)));
        ASSERT_TRUE(tree.Set("Orientation:Start angle", 0.2f));
        for (CFinNode* pFin : tree.Compute())
            aStyles[nStyle - 1].push_back(FinSkinWords(pFin->GetLodRecord(0)->m_cFront));
        if (nStyle == 3)
        {
            ASSERT_EQ(aStyles[2].size(), 8u);
            int nUp = 0;
            for (CFinNode* pFin : tree.Fins())
            {
                const uint32_t s = pFin->m_uiSeedId;
                const bool bUp = RandomTable[static_cast<uint32_t>(static_cast<float>(s) * 17.6f) % 9999u + 1u] < 0.5f;
                nUp += bUp ? 1 : 0;
            }
            EXPECT_GT(nUp, 0);
            EXPECT_LT(nUp, 8);
            for (size_t i = 0; i < tree.Fins().size(); ++i)
            {
                const uint32_t s = tree.Fins()[i]->m_uiSeedId;
                const bool bUp = RandomTable[static_cast<uint32_t>(static_cast<float>(s) * 17.6f) % 9999u + 1u] < 0.5f;
                EXPECT_TRUE(FinSameBits(aStyles[2][i], aStyles[bUp ? 0 : 1][i])) << s;
                // A rebuild makes the same choice.
                tree.Fins()[i]->ComputeGeometry();
                EXPECT_TRUE(FinSameBits(aStyles[2][i], FinSkinWords(tree.Fins()[i]->GetLodRecord(0)->m_cFront)));
            }
        }
    }
    EXPECT_FALSE(FinSameBits(aStyles[0][0], aStyles[1][0])) << "up and down differ";
}

TEST_F(FinModelTest, MeshLevelsFallBackToTheFinestThatHasVertices)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Fins:Resolution:Mesh LOD offset", 2.0f));
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    SMeshInfo sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1];
    sMesh.Lods.resize(3);
    sMesh.Lods[1] = sMesh.Lods[0];
    sMesh.Lods[2] = sMesh.Lods[0];
    bool bDefault = true;
    EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, 0.0f, bDefault), 2);
    EXPECT_FALSE(bDefault);
    sMesh.Lods[2].Vertices.clear();
    EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, 0.0f, bDefault), 1);
    sMesh.Lods[1].Vertices.clear();
    EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, 0.0f, bDefault), 0);
    // Offset 0 at full resolution: the finest level.
    ASSERT_TRUE(tree.Set("Fins:Resolution:Mesh LOD offset", 0.0f));
    tree.Compute();
    sMesh.Lods[1] = sMesh.Lods[0];
    sMesh.Lods[2] = sMesh.Lods[0];
    EXPECT_EQ(tree.Fins()[0]->ChooseMeshLevel(sMesh, 0.0f, bDefault), 0);
}

TEST_F(FinModelTest, VertexColoursFromTheRowsOnlyWhileTheModelComputesThem)
{
    SFinTree tree(2);
    ASSERT_TRUE(tree.Set("Vertex Color:Red:Style", 0.0f));
    ASSERT_TRUE(tree.Set("Vertex Color:Red:Value", 0.5f));
    ASSERT_TRUE(tree.Set("Vertex Color:Green:Value", -1.0f));
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 2u);
    for (bool bColors : {false, true})
    {
        SCOPED_TRACE(bColors);
        tree.m_kit.Model().m_bComputeVertexColors = bColors;
        for (CFinNode* pFin : vecFins)
        {
            pFin->ComputeGeometry();
            const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
            ASSERT_GT(front.m_uiNumVertices, 0u);
            for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            {
                const uint32_t c = front.m_pVertices[i].in_vColor;
                if (!bColors)
                {
                    EXPECT_EQ(c, 0xFFFFFFFFu) << "opaque white whatever the rows say";
                    continue;
                }
                EXPECT_EQ(c & 0xFFu, 128u) << "red set to a half";
                EXPECT_EQ((c >> 8) & 0xFFu, 0u) << "green held at 0";
                EXPECT_EQ(c >> 24, 255u);
            }
        }
    }
}

TEST_F(FinModelTest, SeasonValueStaysInItsRange)
{
    SFinTree tree(1);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    struct SCase
    {
            float fOffset, fScale, fSeason, fExpected;
    };
    for (const SCase& c : {SCase{0.25f, 2.0f, 1.0f, 1.0f}, SCase{-0.25f, 0.0f, 0.0f, 0.0f},
                           SCase{0.1f, 1.0f, 0.5f, 0.6f}})
    {
        ASSERT_TRUE(tree.Set("Season:Start offset", c.fOffset));
        ASSERT_TRUE(tree.Set("Season:Time scale", c.fScale));
        tree.m_kit.Model().m_sTimelineData.m_fSeason = c.fSeason;
        CFinNode* pFin = tree.Compute().front();
        bool bFallen = true, bDropped = true;
        EXPECT_NEAR(pFin->GetSeasonPosition(bFallen, bDropped), c.fExpected, 1e-5f);
        EXPECT_FALSE(bFallen);
        EXPECT_FALSE(bDropped);
    }
}

TEST_F(FinModelTest, LevelsOfDetailCollapseOntoTheAnchorWhereTheTrunkGoes)
{
    SFinTree tree(1);
    CFinNode* pFin = tree.Compute().front();
    pFin->AllocateLodRecords(1);
    EXPECT_EQ(pFin->GetLodRecordCount(), 0);
    pFin->AllocateLodRecords(2);
    ASSERT_EQ(pFin->GetLodRecordCount(), 1);
    ASSERT_TRUE(tree.m_pTrunk->IsLodEmpty(1));
    const SVisibilityInfo sInfo{};
    pFin->ComputeLodGeometry(0, false, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_FALSE(pFin->IsLodEmpty(0));
    pFin->ComputeLodGeometry(1, false, 0.5f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(pFin->IsLodEmpty(1));
    const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
    ASSERT_GT(front.m_uiNumVertices, 0u);
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
        EXPECT_EQ(front.m_pVertices[i].in_vLodData.GetXYZ(), pFin->GetAnchorPosition()) << i;
}

TEST_F(FinModelTest, GrowthPreviewHidesAFinBeforeItsStart)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Growth:Timing:Offset", 50.0f));
    tree.m_kit.Model().m_sTimelineData.m_bGrowth = true;
    CFinNode* pFin = tree.Compute().front();
    ASSERT_NE(pFin->GetGrowthRecord(), nullptr);
    tree.m_kit.Model().m_sTimelineData.m_fGrowthFrame = 0.0f;
    pFin->ComputeGrowth();
    EXPECT_TRUE(pFin->TestState(CNode::c_uiStateHiddenByGrowth));
    EXPECT_EQ(pFin->GetLodRecord(0)->m_cFront.m_uiNumVertices, 0u);
    EXPECT_EQ(pFin->GetLodRecord(0)->m_cBack.m_uiNumVertices, 0u);
}

TEST_F(FinModelTest, SevenHandlesWithTheirArcs)
{
    SFinTree tree(1);
    CFinNode* pFin = tree.Compute().front();
    std::vector<SManipulatorHandle> vecHandles(2);
    pFin->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 9u);
    EXPECT_EQ(pFin->m_nFirstManipulator, 2);
    struct SRow
    {
            const char* szLabel;
            int nShape, nRecord;
            float fInner, fOuter, fAngle;
            int nSegments;
    };
    const SRow aRows[] = {
        {"Start angle", 4, eFinRecordOrientationStartAngle, 1.6f, 2.2f, 0.6108652f, 69},
        {"Roll", 4, eFinRecordOrientationRoll, 1.6f, 2.2f, 0.6108652f, 69},
        {"Size", 4, eFinRecordFinsSize, 2.38f, 2.74f, 0.10471976f, 11},
        {"Fold", 4, eFinRecordDeformationFold, 2.38f, 2.74f, 0.10471976f, 11},
        {"Curl", 4, eFinRecordDeformationCurl, 2.92f, 3.28f, 0.10471976f, 11},
        {"Position", 5, -1, 0.0f, 0.0f, 0.0f, 2},
        {"Rotation", 4, -1, 0.8f, 1.08f, 0.7853982f, 32},
    };
    for (size_t h = 0; h < 7; ++h)
    {
        const SManipulatorHandle& s = vecHandles[2 + h];
        SCOPED_TRACE(aRows[h].szLabel);
        EXPECT_EQ(s.m_strLabel, aRows[h].szLabel);
        EXPECT_EQ(s.m_nShape, aRows[h].nShape);
        EXPECT_EQ(s.m_nPropertyIndex, aRows[h].nRecord);
        EXPECT_EQ(s.m_pOwner, pFin);
        EXPECT_FLOAT_EQ(s.m_fInnerRadius, aRows[h].fInner);
        EXPECT_FLOAT_EQ(s.m_fOuterRadius, aRows[h].fOuter);
        EXPECT_FLOAT_EQ(s.m_fStartAngle, -aRows[h].fAngle);
        EXPECT_FLOAT_EQ(s.m_fEndAngle, aRows[h].fAngle);
        EXPECT_EQ(s.m_nSegments, aRows[h].nSegments);
        EXPECT_EQ(s.m_vecPosition, pFin->GetAnchorPosition());
    }
    // A list too short for the handles keeps what fits and says which index fell outside.
    vecHandles.resize(5);
    pFin->UpdateManipulators(vecHandles, nullptr);
    EXPECT_NE(m_sysApp.GetPrintedText().find("Node manipulator out of bounds [5 of 5]"), std::string::npos)
        << m_sysApp.GetPrintedText();
}

TEST_F(FinModelTest, BuffersExportItemsAndInstances)
{
    SFinTree tree(2);
    ASSERT_TRUE(tree.Set("Lightmap:Weight", 0.75f));
    std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 2u);
    CFinNode* pFin = vecFins[1];
    SFinLod& sRecord = *pFin->GetLodRecord(0);

    // The views draw both skins; the buffers take the front skin only, as kind 6 with the code 3.
    std::vector<CSkin*> vecSkins;
    pFin->CollectVertexBufferSkins(0, vecSkins, false);
    EXPECT_EQ(vecSkins, (std::vector<CSkin*>{&sRecord.m_cFront, &sRecord.m_cBack}));
    CGenerator& generator = *tree.m_pFins;
    EmptyVertexBufferSlots(generator);
    sRecord.m_cBack.m_pVertexBuffer = nullptr;
    pFin->AddToVertexBuffer(1, 0, 1, 2, true);
    ASSERT_EQ(generator.m_vecVertexBuffers[0].size(), 2u);
    const CGenerator::VertexBufferSlot& slot = generator.m_vecVertexBuffers[0][1];
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_EQ(slot.begin()->first.m_nKind, 6);
    EXPECT_EQ(slot.begin()->first.m_uiMaterial, static_cast<uint32_t>(pFin->GetMaterialId()));
    EXPECT_EQ(slot.begin()->second.m_nTag, 3);
    EXPECT_EQ(sRecord.m_cFront.m_pVertexBuffer, slot.begin()->second.m_pBuffer);
    EXPECT_EQ(sRecord.m_cBack.m_pVertexBuffer, nullptr);

    // Export: kind 3, front 0 and back 1, with the lightmap weight and the trunk's bone at the fin.
    CTreeGeometry geometry(&tree.m_kit.Model(), SExportSettings());
    geometry.CurrentLod = 0;
    pFin->AddToGeometry(&geometry);
    ASSERT_EQ(geometry.Items.size(), 2u);
    const int32_t nBone = tree.m_pTrunk->GetBoneAt(pFin->m_uiSeedId, pFin->m_fAbsoluteStartPercent, 0.0f);
    for (int i = 0; i < 2; ++i)
    {
        const STreeGeometryItem& sItem = *geometry.Items[static_cast<size_t>(i)];
        EXPECT_EQ(sItem.Kind, 3);
        EXPECT_EQ(sItem.GroupIndex, i);
        EXPECT_EQ(sItem.Skin, i == 0 ? &sRecord.m_cFront : &sRecord.m_cBack);
        EXPECT_FLOAT_EQ(sItem.LightmapWeight, 0.75f);
        EXPECT_EQ(sItem.MeshID, CFinNode::c_nDefaultMesh);
        for (uint32_t v = 0; v < sItem.Skin->m_uiNumVertices; ++v)
            EXPECT_EQ(sItem.Skin->m_pVertexData[v].nBoneId, nBone);
    }

    // Instances: without a material the fin is listed under its generator's name.
    InstanceListMap mapInstances;
    pFin->ApplyCollisionResult(mapInstances);
    ASSERT_EQ(mapInstances.size(), 1u);
    EXPECT_EQ(mapInstances.begin()->first, generator.GetName());
    EXPECT_EQ(mapInstances.begin()->second.front().m_afFrame[0], pFin->m_matFrame.m[0]);
}

TEST_F(FinModelTest, CollisionRecordAndKnockOut)
{
    SFinTree tree(2);
    ASSERT_TRUE(tree.Set("Collision:Weight", 2.0f));
    std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 2u);
    CFinNode* pFin = vecFins[0];
    const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
    const auto record = [&](CFinNode* pNode) {
        CollisionMap mapCollision;
        pNode->RestoreCollisionPositions(mapCollision, false);
        std::vector<SCollisionRecord> vec;
        for (auto& [key, group] : mapCollision)
            for (const SCollisionRecord& r : group.m_vecRecords)
                vec.push_back(r);
        return vec;
    };
    std::vector<SCollisionRecord> vecRecords = record(pFin);
    ASSERT_EQ(vecRecords.size(), 1u);
    const SCollisionRecord& r = vecRecords.front();
    EXPECT_FLOAT_EQ(r.m_fSphereScale, 0.1f);
    EXPECT_TRUE(r.m_bIgnoreParent);
    EXPECT_FALSE(r.m_bIgnoreSiblings);
    EXPECT_EQ(r.m_pNode, pFin);
    EXPECT_EQ(r.m_pOwner, tree.m_pTrunk);
    EXPECT_EQ(r.m_uiIndexCount, front.m_uiNumIndices);
    // The box holds the fin's own positions: they are where the fin stands.
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        const OxaVec3 p = front.m_pVertices[i].in_vPosition.GetXYZ();
        EXPECT_TRUE(p.x >= r.m_vecBoxMin.x && p.y >= r.m_vecBoxMin.y && p.z >= r.m_vecBoxMin.z) << i;
        EXPECT_TRUE(p.x <= r.m_vecBoxMax.x && p.y <= r.m_vecBoxMax.y && p.z <= r.m_vecBoxMax.z) << i;
    }
    EXPECT_LT((pFin->m_vecPos - (r.m_vecBoxMin + r.m_vecBoxMax) * 0.5f).Length(), 1e-4f);
    const uint32_t I = static_cast<uint32_t>(static_cast<int>(100.0f * pFin->m_vecPos.x) +
                                             static_cast<int>(100.0f * pFin->m_vecPos.y) +
                                             static_cast<int>(100.0f * pFin->m_vecPos.z) +
                                             static_cast<int>(500.0f * pFin->GetAngleWithEdit())) %
                       9999u;
    EXPECT_FLOAT_EQ(r.m_fWeight, 2.0f * RandomTable[I + 1]);
    // A second fin at the same position and angle weighs the same.
    CFinNode* pOther = vecFins[1];
    pOther->m_vecPos = pFin->m_vecPos;
    pOther->SetAngleStartPercent(pFin->GetAngleStartPercent());
    std::vector<SCollisionRecord> vecOther = record(pOther);
    ASSERT_EQ(vecOther.size(), 1u);
    EXPECT_EQ(vecOther.front().m_fWeight, r.m_fWeight);

    ASSERT_TRUE(tree.Set("Collision:Style", 1.0f));
    vecFins = tree.Compute();
    vecRecords = record(vecFins[0]);
    ASSERT_EQ(vecRecords.size(), 1u);
    EXPECT_TRUE(vecRecords.front().m_bIgnoreSiblings);
    EXPECT_TRUE(vecFins[0]->HasCollisionGeometry());
    ASSERT_TRUE(tree.Set("Collision:Style", 3.0f));
    vecFins = tree.Compute();
    EXPECT_TRUE(record(vecFins[0]).empty());
    EXPECT_FALSE(vecFins[0]->HasCollisionGeometry());

    // The knock-out: every front-skin triangle a point at the origin without wind.
    pFin = vecFins[0];
    pFin->CollisionUpdate();
    const CSkin& knocked = pFin->GetLodRecord(0)->m_cFront;
    ASSERT_GT(knocked.m_uiNumIndices, 0u);
    for (uint32_t i = 0; i < knocked.m_uiNumIndices; ++i)
    {
        const SSkinVertex& v = knocked.m_pVertices[knocked.m_pIndices[i]];
        EXPECT_EQ(v.in_vPosition.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(v.in_vNormal.GetXYZ(), OxaVec3(0.0f, 0.0f, 0.0f));
        float afWind[12];
        v.GetWindData(afWind);
        for (float f : afWind)
            EXPECT_EQ(f, 0.0f);
        EXPECT_EQ(v.in_vTexCoords.z, 0.0f);
        EXPECT_EQ(v.in_vTexCoords.w, 0.0f);
        EXPECT_EQ(v.in_vAnchor.w, 0.0f);
    }
    // A knocked-out fin builds no further level.
    pFin->AllocateLodRecords(2);
    pFin->ComputeLodGeometry(0, false, 0.0f, 1.0f, 1.0f, SVisibilityInfo{}, false);
    EXPECT_TRUE(pFin->IsLodEmpty(0));
}

// The mesh selectors of a fin's material, and the built-in mesh in place of a missing cut-out, as wide as the
// material's texture.
TEST_F(FinModelTest, MeshSelectorsAndTheBuiltInMeshAtTheMaterialsAspect)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Fins:Size", 0.3f));
    CAssets& assets = tree.m_kit.Model().GetAssets();
    std::string strName = "Wide bark";
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    const int32_t nMaterial = sMaterial.ID;
    sMaterial.CutoutMeshID = -1;
    sMaterial.Maps[eChannelColor].TexEnabled = true;
    sMaterial.Maps[eChannelColor].LoadFailed = false;
    sMaterial.Maps[eChannelColor].TexSizeX = 256.0f;
    sMaterial.Maps[eChannelColor].TexSizeY = 128.0f;
    auto* pList = dynamic_cast<OxaMultiProperty*>(tree.m_pFins->FindProperty("Fins:Type"));
    ASSERT_NE(pList, nullptr);
    if (pList->GetEntryCount() == 0)
    {
        ASSERT_NE(pList->AppendEntry(), nullptr);
    }
    tree.m_kit.Model().RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nMaterial);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    CFinNode& fin = *vecFins.front();
    ASSERT_EQ(fin.GetMaterialId(), nMaterial);
    // -8 with no cut-out meshes, -9 with no own mesh, and the no-mesh values: the built-in mesh.
    for (int32_t nSelector : {-8, -9, -10, -3, -1, 0})
        EXPECT_EQ(fin.ResolveMeshSelector(nMaterial, nSelector), CFinNode::c_nDefaultMesh) << nSelector;
    sMaterial.SupplementalCutoutMeshIDs = {41, 42};
    sMaterial.CutoutMeshID = 40;
    EXPECT_EQ(fin.ResolveMeshSelector(nMaterial, -9), 40);
    const int32_t nCut = fin.ResolveMeshSelector(nMaterial, -8);
    EXPECT_TRUE(nCut == 41 || nCut == 42) << nCut;
    EXPECT_EQ(fin.ResolveMeshSelector(nMaterial, 7), 7);
    sMaterial.SupplementalCutoutMeshIDs.clear();
    sMaterial.CutoutMeshID = -1;

    // The built-in mesh twice as wide: the corners reach twice as far round the trunk.
    ASSERT_EQ(fin.GetMeshIndex(), CFinNode::c_nDefaultMesh);
    const CSkin& front = fin.GetLodRecord(0)->m_cFront;
    const SMeshLod& sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
    ASSERT_EQ(front.m_uiNumVertices, sMesh.Vertices.size());
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        OxaVec3 P;
        OxaMatrix3 F, G;
        float fDistance = 0.0f, fRadius = 0.0f;
        ASSERT_TRUE(tree.m_pTrunk->EvaluateFrame(-1, P, F, G, fDistance, fin.GetClampedStartPercent(),
                                                 fin.GetAngleWithEdit() - 0.15f * 2.0f * sMesh.Vertices[i].Position.x,
                                                 fRadius, nullptr, fin.m_uiSeedId, tree.m_pFins, 0));
        EXPECT_LT((front.m_pVertices[i].in_vAnchor.GetXYZ() - P).Length(), 1e-4f) << i;
    }
}

// A mesh level from a file whose face names a missing vertex builds nothing, silently; the fin stays placed.
TEST_F(FinModelTest, AFaceNamingAMissingVertexBuildsNothing)
{
    SFinTree tree(1);
    SMeshLod& sLevel = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
    sLevel.Indices.back() = 4;
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    EXPECT_EQ(vecFins[0]->GetLodRecord(0)->m_cFront.m_uiNumVertices, 0u);
    EXPECT_EQ(vecFins[0]->GetLodRecord(0)->m_cFront.m_uiNumIndices, 0u);
    EXPECT_TRUE(vecFins[0]->TestState(CNode::c_uiStateValidPosition));
    EXPECT_TRUE(FinReportedIds(tree.m_pFins).empty());
}

// "Parent" timing divides by the parent's growth span: a parent that does not move starts the fin at the
// parent's own start, never at an infinite time.
TEST_F(FinModelTest, ParentTimingOnAStillParentStartsAtTheParentsStart)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Growth:Timing:Style", 1.0f));
    ASSERT_TRUE(tree.m_kit.SetTrunk("Growth:Speed scale", 0.0f));
    tree.m_kit.Model().m_sTimelineData.m_bGrowth = true;
    CFinNode* pFin = tree.Compute().front();
    ASSERT_NE(pFin->GetGrowthRecord(), nullptr);
    SGrowthState sParent;
    ASSERT_TRUE(tree.m_pTrunk->GetGrowthInfo(sParent));
    ASSERT_TRUE(sParent.bHasGrowth);
    ASSERT_EQ(sParent.fSpeedScale, 0.0f);
    tree.m_kit.Model().m_sTimelineData.m_fGrowthFrame = 100.0f;
    pFin->ComputeGrowth();
    const float fStart = pFin->GetGrowthRecord()->fStartTime;
    EXPECT_TRUE(std::isfinite(fStart)) << fStart;
    EXPECT_GE(fStart, sParent.fStartTime);
    EXPECT_TRUE(std::isfinite(pFin->GetGrowthRecord()->fProgress));
}

// What the lighting rows and the wind type do to each vertex: puffiness turns normals out from the fin's centre,
// a full "Lighting:Match surface" takes the trunk's normal at the hit, and the wind attributes follow the model's
// wind type (games: the clamped ripple; else the packed frame and the ripple across the fin).
TEST_F(FinModelTest, LightingRowsAndWindAttributes)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Fins:Size", 0.3f));
    ASSERT_TRUE(tree.Set("Wind:Ripple scale", 0.5f));
    auto* pRipple = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Wind:Ripple scale"));
    ASSERT_NE(pRipple, nullptr);
    pRipple->AllocateProfileSpline();
    pRipple->GetProfileSpline()->SetPreset(1);
    CFinNode* pFin = tree.Compute().front();
    const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
    const SMeshLod& sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
    ASSERT_EQ(front.m_uiNumVertices, 4u);

    // Wind: not games.
    ASSERT_NE(tree.m_kit.Model().m_sWindConfig.Type, 6);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const SSkinVertex& v = front.m_pVertices[i];
        OxaVec3 P;
        OxaMatrix3 F, G;
        float fDistance = 0.0f, fRadius = 0.0f;
        ASSERT_TRUE(tree.m_pTrunk->EvaluateFrame(-1, P, F, G, fDistance, pFin->GetClampedStartPercent(),
                                                 pFin->GetAngleWithEdit() - 0.15f * sMesh.Vertices[i].Position.x,
                                                 fRadius, nullptr, pFin->m_uiSeedId, tree.m_pFins, 0));
        const float fPacked = std::floor((F.GetColumn(0).z + 1.0f) * 50.0f) +
                              std::floor((F.GetColumn(1).z * 0.99f + 1.0f) * 50.0f) / 100.0f +
                              std::floor((F.GetColumn(2).z * 0.99f + 1.0f) * 50.0f) / 10000.0f;
        EXPECT_NEAR(v.in_vTexCoords.z, fPacked, 1e-3f) << i;
        EXPECT_FLOAT_EQ(v.in_vTexCoords.w, 2.0f * std::fabs(sMesh.Vertices[i].TexCoord.x - 0.5f) * 0.5f) << i;
        EXPECT_FLOAT_EQ(v.in_vAnchor.w, std::fabs(sMesh.Vertices[i].Position.y)) << i;
    }
    // Games wind: the first attribute is the clamped ripple, the other two 0.
    tree.m_kit.Model().m_sWindConfig.Type = 6;
    pFin->ComputeGeometry();
    for (uint32_t i = 0; i < 4; ++i)
    {
        const SSkinVertex& v = front.m_pVertices[i];
        EXPECT_FLOAT_EQ(v.in_vTexCoords.z, 0.5f) << i;
        EXPECT_EQ(v.in_vTexCoords.w, 0.0f) << i;
        EXPECT_EQ(v.in_vAnchor.w, 0.0f) << i;
    }

    // Puffiness 1: a vertex at least a quarter of the fin's largest side from its centre takes that direction.
    ASSERT_TRUE(tree.Set("Lighting:Puffiness", 1.0f));
    pFin = tree.Compute().front();
    OxaBox box;
    box.SetEmpty();
    for (uint32_t i = 0; i < 4; ++i)
        box.ExpandToInclude(front.m_pVertices[i].in_vPosition.GetXYZ());
    const OxaVec3 c = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const OxaVec3 vecSide = box.m_vecMax - box.m_vecMin;
    const float R = 0.25f * std::max({vecSide.x, vecSide.y, vecSide.z});
    for (uint32_t i = 0; i < 4; ++i)
    {
        const OxaVec3 d = front.m_pVertices[i].in_vPosition.GetXYZ() - c;
        ASSERT_GE(d.Length(), R) << i;
        EXPECT_LT((front.m_pVertices[i].in_vNormal.GetXYZ() - d / d.Length()).Length(), 1e-4f) << i;
    }

    // Match surface 1 (its profile 1 everywhere): the trunk's normal at each hit.
    ASSERT_TRUE(tree.Set("Lighting:Puffiness", 0.0f));
    ASSERT_TRUE(tree.Set("Lighting:Match surface", 1.0f));
    auto* pMatch = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Lighting:Match surface"));
    ASSERT_NE(pMatch, nullptr);
    pMatch->AllocateProfileSpline();
    pMatch->GetProfileSpline()->SetPreset(1);
    pFin = tree.Compute().front();
    for (uint32_t i = 0; i < 4; ++i)
    {
        const SSkinVertex& v = front.m_pVertices[i];
        const OxaVec3 P = v.in_vAnchor.GetXYZ();
        const OxaVec3 Y = (v.in_vPosition.GetXYZ() - P) / (v.in_vPosition.GetXYZ() - P).Length();
        SSkinVertex sHit;
        SSkinVertexData sData;
        ASSERT_TRUE(tree.m_pTrunk->RayCastAttach(P + Y * (3.0f * pFin->m_fAttachRadius), Y * -1.0f, sHit, sData,
                                                 pFin->m_uiSeedId, nullptr, 0.0f, -1.0f));
        const OxaVec3 N = sHit.in_vNormal.GetXYZ();
        EXPECT_LT((v.in_vNormal.GetXYZ() - N / N.Length()).Length(), 1e-4f) << i;
    }
}

// The mesh level of a three-level mesh: k = int((2 - o) m D + 0.75), level 2 - k below k = 2, else 0; any other
// count n: o + int((n - 1)(1 - m D) + 0.5), at most n - 1. Here m = 1 (a flat "Fins:Resolution:Mesh LOD" curve) and
// D = 1 - f ("Dynamic LOD:Mesh index" falls along the LOD fraction f), so each row tells its rounding apart.
TEST_F(FinModelTest, MeshLevelFromOffsetAndLodFraction)
{
    SFinTree tree(1);
    auto* pResolution = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Fins:Resolution:Mesh LOD"));
    ASSERT_NE(pResolution, nullptr);
    pResolution->AllocateProfileSpline();
    pResolution->GetProfileSpline()->SetPreset(1);
    struct SCase
    {
            int nLevels, nOffset;
            float fLod;
            int nExpected;
    };
    const SCase aCases[] = {
        {3, 0, 0.0f, 0},  // 2.75
        {3, 0, 0.35f, 0}, // 2.05
        {3, 0, 0.85f, 1}, // 1.05
        {3, 0, 0.9f, 2},  // 0.95
        {3, 1, 0.0f, 1},  // 1.75
        {3, 1, 0.7f, 1},  // 1.05
        {3, 1, 0.8f, 2},  // 0.95
        {3, 2, 0.0f, 2},  // 0.75
        {4, 0, 0.0f, 0},  // 0.5
        {4, 0, 0.4f, 1},  // 1.7
        {4, 0, 0.5f, 2},  // 2.0
        {4, 1, 0.5f, 3},  // 1 + 2.0
        {4, 2, 0.9f, 3},  // 2 + 3.2, held at 3
        {2, 0, 0.2f, 0},  // 0.7
        {2, 0, 0.5f, 1},  // 1.0
    };
    SMeshInfo sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1];
    ASSERT_FALSE(sMesh.Lods.empty());
    const SMeshLod sLevel = sMesh.Lods[0];
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nLevels << " levels, offset " << c.nOffset << ", fraction " << c.fLod);
        ASSERT_TRUE(tree.Set("Fins:Resolution:Mesh LOD offset", static_cast<float>(c.nOffset)));
        const std::vector<CFinNode*> vecFins = tree.Compute();
        ASSERT_EQ(vecFins.size(), 1u);
        sMesh.Lods.assign(static_cast<size_t>(c.nLevels), sLevel);
        bool bDefault = true;
        EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, c.fLod, bDefault), c.nExpected);
        EXPECT_FALSE(bDefault);
    }
    // A resolution curve at 0: a three-level mesh gives way to the built-in mesh.
    pResolution->GetProfileSpline()->SetPreset(2);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    sMesh.Lods.assign(3, sLevel);
    bool bDefault = false;
    EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, 0.0f, bDefault), 0);
    EXPECT_TRUE(bDefault);
}

// "Peeling bark": down orients the mesh by O = X(180 A - 90), up by O H with H = diag(-1, 1, -1). With q = p O,
// a vertex's surface point is the trunk's frame point at t + (q.z h) k along and a0 - q.x h round the trunk
// (k = 2 pi r 1.18 / L, h half the size), and it stands q.y 2 pi r h out along the frame's outward axis.
TEST_F(FinModelTest, PeelingBarkOrientsUpAndDownAsItsMatrixSays)
{
    for (int nStyle : {1, 2})
    {
        SCOPED_TRACE(nStyle == 1 ? "all up" : "all down");
        SFinTree tree(3);
        ASSERT_TRUE(tree.Set("Orientation:Style", static_cast<float>(nStyle)));
        ASSERT_TRUE(tree.Set("Orientation:Start angle", 0.2f));
        ASSERT_TRUE(tree.Set("Fins:Size", 0.4f));
        const std::vector<CFinNode*> vecFins = tree.Compute();
        ASSERT_EQ(vecFins.size(), 3u);
        const SMeshLod& sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
        const float theta = (180.0f * 0.2f - 90.0f) * c_fPi / 180.0f;
        const float ct = std::cos(theta), st = std::sin(theta);
        const float h = 0.5f * 0.4f;
        for (CFinNode* pFin : vecFins)
        {
            SCOPED_TRACE(pFin->m_uiSeedId);
            const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
            ASSERT_EQ(front.m_uiNumVertices, sMesh.Vertices.size());
            const float r = pFin->m_fAttachRadius;
            const float k = 2.0f * c_fPi * r * 1.18f / tree.m_pTrunk->GetLength();
            int nAlong = 0;
            for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            {
                const OxaVec3 p = sMesh.Vertices[i].Position;
                OxaVec3 q(p.x, p.y * ct - p.z * st, p.y * st + p.z * ct);
                if (nStyle == 1)
                    q = OxaVec3(-q.x, q.y, -q.z);
                const float a = -q.x * h, b = q.z * h;
                nAlong += std::fabs(b) > 1e-3f ? 1 : 0;
                OxaVec3 P;
                OxaMatrix3 F, G;
                float fDistance = 0.0f, fRadius = 0.0f;
                SWeldPoint sHint;
                ASSERT_TRUE(tree.m_pTrunk->EvaluateFrame(-1, P, F, G, fDistance, pFin->GetClampedStartPercent() + b * k,
                                                         pFin->GetAngleWithEdit() + a, fRadius, &sHint,
                                                         pFin->m_uiSeedId, tree.m_pFins, 0));
                const SSkinVertex& v = front.m_pVertices[i];
                EXPECT_LT((v.in_vAnchor.GetXYZ() - P).Length(), 1e-4f * (1.0f + P.Length())) << i;
                const OxaVec3 Y = F.GetColumn(1);
                SSkinVertex sHit;
                SSkinVertexData sData;
                ASSERT_TRUE(tree.m_pTrunk->RayCastAttach(P + Y * (3.0f * r), Y * -1.0f, sHit, sData,
                                                         pFin->m_uiSeedId, nullptr, 0.0f, -1.0f));
                EXPECT_LT((v.in_vPosition.GetXYZ() - sHit.in_vPosition.GetXYZ() - Y * (q.y * 2.0f * c_fPi * r * h))
                              .Length(),
                          1e-3f * r)
                    << i;
            }
            EXPECT_GT(nAlong, 0) << "vertices that leave the fin's row along the trunk";
        }
    }
}

// Every vertex of a fin carries the fin's random value RandomTable[(lineage x 47 + seed) mod 9999 + 1] (float 11),
// the seed being the fin's "Deformation:Vertex:Seed".
TEST_F(FinModelTest, EachFinCarriesItsLineageRandomValue)
{
    SFinTree tree(6);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 6u);
    std::set<float> setValues;
    for (CFinNode* pFin : vecFins)
    {
        const uint32_t uiSeed = static_cast<uint32_t>(GetNodeEffectiveInt(*pFin, eFinRecordDeformationVertexSeed));
        const float fExpected = RandomTable[(NodeLineageId(pFin) * 47u + uiSeed) % 9999u + 1u];
        const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
        ASSERT_GT(front.m_uiNumVertices, 0u);
        for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
            EXPECT_EQ(front.m_pVertices[i].in_vBinormal.w, fExpected) << pFin->m_uiSeedId << " " << i;
        setValues.insert(fExpected);
    }
    EXPECT_GT(setValues.size(), 1u) << "fins of one generator differ";
}

// Every field of the fin's seven handles, on a list of exactly their length (no warning), and the node-core
// answers: the front skin is the fin's one geometry group, a fin without material has material 0, and the
// lightmap reset puts the weight back at 1.
TEST_F(FinModelTest, HandleFieldsAndNodeCoreAnswers)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Lightmap:Weight", 0.3f));
    CFinNode* pFin = tree.Compute().front();
    std::vector<SManipulatorHandle> vecHandles;
    pFin->CreateManipulators(vecHandles);
    ASSERT_EQ(vecHandles.size(), 7u);
    EXPECT_EQ(m_sysApp.GetPrintedText().find("out of bounds"), std::string::npos) << m_sysApp.GetPrintedText();
    struct SRow
    {
            float fScale, fWorldDrag, fPixelDrag;
            bool bSecondFlag;
    };
    const SRow aRows[] = {{0.8f, 500.0f, 500.0f, false},    {0.8f, -500.0f, 500.0f, false},
                          {0.8f, 100.0f, 100.0f, true},     {0.8f, -500.0f, -500.0f, true},
                          {0.8f, -500.0f, -500.0f, true},   {0.4f, 1.0f, 10000.0f, false},
                          {0.8f, -500.0f, -5000.0f, false}};
    for (size_t h = 0; h < 7; ++h)
    {
        SCOPED_TRACE(h);
        const SManipulatorHandle& s = vecHandles[h];
        EXPECT_FLOAT_EQ(s.m_fSize, aRows[h].fScale);
        EXPECT_FLOAT_EQ(s.m_fWorldDragScale, aRows[h].fWorldDrag);
        EXPECT_FLOAT_EQ(s.m_fPixelDragScale, aRows[h].fPixelDrag);
        EXPECT_EQ(s.m_bFixedDragAxis, aRows[h].bSecondFlag);
        EXPECT_TRUE(s.m_bUsePixelTravel);
        EXPECT_FLOAT_EQ(s.m_fLineWidth, 0.04f);
    }

    EXPECT_EQ(pFin->GetLodGeometry(0, 0), &pFin->GetLodRecord(0)->m_cFront);
    EXPECT_EQ(pFin->GetLodGeometry(1, 0), nullptr);
    EXPECT_EQ(pFin->GetMaterialId(), 0);

    const std::vector<OxaProperty*>& vecProperties = tree.m_pFins->GetDerivedProperties();
    pFin->ResetLightmapWeightProperty(vecProperties);
    auto* pWeight = dynamic_cast<CSplineProperty*>(vecProperties[static_cast<size_t>(eFinRecordLightmapWeight)]);
    ASSERT_NE(pWeight, nullptr);
    EXPECT_EQ(pWeight->m_fValue, 1.0f);
}

// The fold with its profile at 1 (w = 1): a point goes onto the arc (sigma rho sin theta, rho (1 - cos theta))
// plus k (sin phi, cos phi), k = 0.95 z on the right and z on the left, phi = -/+ theta; the normal turns by phi
// about y.
TEST_F(FinModelTest, FoldAlongItsArc)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Deformation:Fold", 0.5f));
    auto* pFold = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Deformation:Fold"));
    ASSERT_NE(pFold, nullptr);
    pFold->AllocateProfileSpline();
    pFold->GetProfileSpline()->SetPreset(1);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_FALSE(vecFins.empty());
    for (const OxaVec3& p0 : {OxaVec3(0.3f, 0.5f, 0.1f), OxaVec3(-0.4f, 0.2f, 0.05f), OxaVec3(0.2f, 0.0f, 0.0f)})
    {
        SCOPED_TRACE(testing::Message() << p0.x << " " << p0.y << " " << p0.z);
        const float F = 0.7f;
        const float u = std::fabs(p0.x), theta = 2.0f * c_fPi * F * u, rho = 1.0f / (2.0f * c_fPi * F);
        const bool bRight = p0.x > 0.0f;
        const float phi = bRight ? -theta : theta, k = bRight ? 0.95f * p0.z : p0.z;
        const OxaVec3 vecExpected((bRight ? 1.0f : -1.0f) * rho * std::sin(theta) + k * std::sin(phi), p0.y,
                                  rho * (1.0f - std::cos(theta)) + k * std::cos(phi));
        OxaVec3 p = p0;
        OxaVec3 aFrame[3] = {OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(1.0f, 0.0f, 0.0f)};
        vecFins.front()->FoldAndCurl(p, F, 0.0f, aFrame);
        EXPECT_LT((p - vecExpected).Length(), 1e-5f);
        EXPECT_LT((aFrame[0] - OxaVec3(std::sin(phi), 0.0f, std::cos(phi))).Length(), 1e-5f);
    }
}

// The model's resolution reaches the mesh level clamped to [0, 1], through a rising "Fins:Resolution:Mesh LOD"
// curve; a mesh whose every level is empty falls back to level 0.
TEST_F(FinModelTest, MeshLevelFollowsTheClampedResolution)
{
    SFinTree tree(1);
    auto* pResolution = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Fins:Resolution:Mesh LOD"));
    ASSERT_NE(pResolution, nullptr);
    pResolution->AllocateProfileSpline();
    pResolution->GetProfileSpline()->SetPreset(4);
    const std::vector<CFinNode*> vecFins = tree.Compute();
    ASSERT_EQ(vecFins.size(), 1u);
    SMeshInfo sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1];
    sMesh.Lods.assign(3, sMesh.Lods[0]);
    bool bDefault = true;
    for (const auto& [fResolution, nLevel] : {std::pair{1.0f, 0}, std::pair{2.0f, 0}, std::pair{0.5f, 1}})
    {
        tree.m_kit.Model().m_fResolution = fResolution;
        EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, 0.0f, bDefault), nLevel) << fResolution;
    }
    tree.m_kit.Model().m_fResolution = 1.0f;
    sMesh.Lods.resize(2);
    for (SMeshLod& s : sMesh.Lods)
        s.Vertices.clear();
    EXPECT_EQ(vecFins[0]->ChooseMeshLevel(sMesh, 0.5f, bDefault), 0);
}

// The growth defaults shape the curves: the eased rise from (0, 0) to (1, 1) for the size, the eased fall from
// (0, 1) to (1, 0) for curl and fold, both tangents of length 0.45.
TEST_F(FinModelTest, GrowthDefaultsRiseAndFall)
{
    SFinTree tree(1);
    CFinNode* pFin = tree.Compute().front();
    const std::vector<OxaProperty*>& vecProperties = tree.m_pFins->GetDerivedProperties();
    pFin->SetDefaultGrowthCurves(vecProperties, true, 0);
    const float s = std::sqrt(0.5f);
    for (const auto& [nRecord, bRising] : {std::pair{eFinRecordGrowthTransitionsSize, true},
                                           std::pair{eFinRecordGrowthTransitionsCurl, false},
                                           std::pair{eFinRecordGrowthTransitionsFold, false}})
    {
        SCOPED_TRACE(nRecord);
        auto* pCurve = dynamic_cast<CSplineProperty*>(vecProperties[static_cast<size_t>(nRecord)]);
        ASSERT_NE(pCurve, nullptr);
        ASSERT_NE(pCurve->GetProfileSpline(), nullptr);
        const std::vector<OxaBezierControlPoint>& vecPoints = pCurve->GetProfileSpline()->GetControlPoints();
        ASSERT_EQ(vecPoints.size(), 2u);
        const OxaVec2 aPositions[2] = {OxaVec2(0.0f, bRising ? 0.0f : 1.0f), OxaVec2(1.0f, bRising ? 1.0f : 0.0f)};
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(vecPoints[i].position.x, aPositions[i].x) << i;
            EXPECT_EQ(vecPoints[i].position.y, aPositions[i].y) << i;
            const OxaVec2 t = vecPoints[i].tangent;
            const float fLength = std::sqrt(t.x * t.x + t.y * t.y);
            ASSERT_GT(fLength, 0.0f) << i;
            EXPECT_NEAR(t.x / fLength, s, 1e-5f) << i;
            EXPECT_NEAR(t.y / fLength, bRising ? s : -s, 1e-5f) << i;
            EXPECT_FLOAT_EQ(vecPoints[i].length, 0.45f) << i;
        }
    }
}

// "Vertex Color:Mesh contribution" M blends each channel toward the mesh's colour: value + (mesh - value) M.
TEST_F(FinModelTest, MeshContributionBlendsTowardTheMeshColour)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Vertex Color:Red:Style", 0.0f));
    ASSERT_TRUE(tree.Set("Vertex Color:Red:Value", 0.2f));
    ASSERT_TRUE(tree.Set("Vertex Color:Mesh contribution", 0.5f));
    tree.m_kit.Model().m_bComputeVertexColors = true;
    CFinNode* pFin = tree.Compute().front();
    const SMeshLod& sMesh = tree.m_kit.Model().m_aSimpleLeafMeshes[1].Lods[0];
    const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
    ASSERT_EQ(front.m_uiNumVertices, sMesh.Vertices.size());
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        const float fRed = 0.2f + (sMesh.Vertices[i].VertexColor.x - 0.2f) * 0.5f;
        EXPECT_EQ(front.m_pVertices[i].in_vColor & 0xFFu, static_cast<uint32_t>(fRed * 255.0f + 0.5f) & 0xFFu) << i;
    }
}

// Puffiness turns a normal that already leans out from the fin's centre the rest of the way too: with the
// trunk's normals taken first ("Lighting:Match surface" 1), a full puffiness leaves every vertex at least a
// quarter of the fin's largest side from the centre facing straight away from it.
TEST_F(FinModelTest, PuffinessFinishesNormalsThatAlreadyLeanOut)
{
    SFinTree tree(1);
    ASSERT_TRUE(tree.Set("Fins:Size", 0.3f));
    ASSERT_TRUE(tree.Set("Lighting:Match surface", 1.0f));
    auto* pMatch = dynamic_cast<CSplineProperty*>(tree.m_pFins->FindProperty("Lighting:Match surface"));
    ASSERT_NE(pMatch, nullptr);
    pMatch->AllocateProfileSpline();
    pMatch->GetProfileSpline()->SetPreset(1);
    CFinNode* pFin = tree.Compute().front();
    const CSkin& front = pFin->GetLodRecord(0)->m_cFront;
    ASSERT_GT(front.m_uiNumVertices, 0u);
    std::vector<OxaVec3> vecNormals;
    OxaBox box;
    box.SetEmpty();
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        vecNormals.push_back(front.m_pVertices[i].in_vNormal.GetXYZ());
        box.ExpandToInclude(front.m_pVertices[i].in_vPosition.GetXYZ());
    }
    const OxaVec3 c = (box.m_vecMin + box.m_vecMax) * 0.5f;
    const OxaVec3 vecSide = box.m_vecMax - box.m_vecMin;
    const float R = 0.25f * std::max({vecSide.x, vecSide.y, vecSide.z});
    ASSERT_TRUE(tree.Set("Lighting:Puffiness", 1.0f));
    pFin = tree.Compute().front();
    int nLeaning = 0, nFar = 0;
    for (uint32_t i = 0; i < front.m_uiNumVertices; ++i)
    {
        const OxaVec3 d = front.m_pVertices[i].in_vPosition.GetXYZ() - c;
        if (d.Length() < R)
            continue;
        ++nFar;
        const OxaVec3 dir = d / d.Length();
        nLeaning += Dot(vecNormals[i].Normalized(), dir) >= 0.5f ? 1 : 0;
        EXPECT_LT((front.m_pVertices[i].in_vNormal.GetXYZ() - dir).Length(), 1e-4f) << i;
    }
    EXPECT_GT(nFar, 0);
    EXPECT_GT(nLeaning, 0) << "a normal within 60 degrees of its way out";
}

// A fin the collision knocked out (its first normal zero) empties level 0 whole: no vertex, triangle or quad
// left. A fin outside any generator has no material.
TEST_F(FinModelTest, AKnockedOutFinEmptiesItsLevelAndALoneFinHasNoMaterial)
{
    SFinTree tree(1);
    CFinNode* pFin = tree.Compute().front();
    SFinLod& sRecord = *pFin->GetLodRecord(0);
    ASSERT_GT(sRecord.m_cFront.m_uiNumIndices, 0u);
    ASSERT_GT(sRecord.m_cBack.m_uiNumIndices, 0u);
    SSkinVertex& v = sRecord.m_cFront.m_pVertices[0];
    v.in_vNormal = OxaVec4(0.0f, 0.0f, 0.0f, v.in_vNormal.w);
    const SVisibilityInfo sInfo{};
    pFin->ComputeLodGeometry(0, false, 0.0f, 1.0f, 1.0f, sInfo, false);
    EXPECT_TRUE(pFin->IsLodEmpty(0));
    for (const CSkin* pSkin : {&sRecord.m_cFront, &sRecord.m_cBack})
    {
        EXPECT_EQ(pSkin->m_uiNumVertices, 0u);
        EXPECT_EQ(pSkin->m_uiNumIndices, 0u);
        EXPECT_EQ(pSkin->m_uiNumQuadIndices, 0u);
    }

    CFinNode lone;
    lone.ComputeGeometry();
    EXPECT_EQ(lone.GetMaterialId(), 0);
}
