// A branch mesh's wind taken from the "Spine only" branches grown below it: the nearest spine's wind record as a
// best guess, the branch an assignment names, excluded vertices, the weight's share of the record by wind type,
// and the candidates searched under the highest branch mesh of the chain. Also the arc lengths the branch's spine
// carries for every reader of distances along it.
#include "nodes/BranchMeshNode/BranchMeshNode.h"
#include "LeafMeshRig.h"
#include "MeshOnMeshTree.h"
#include "SampleTreeKit.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/VertexEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A mesh on the root carrying one mesh; one spine grows on the root's mesh, one on the carried mesh.
struct SSpinesUnderMeshes
{
        SSpinesUnderMeshes()
        {
            m_pChild = ShapeMeshOnMesh(m_kit, 1);
            m_pSpinesOnTrunk = m_kit.AddChildGenerator("Branch", m_kit.Trunk(), 2, 1);
            m_pSpinesOnChild = m_kit.AddChildGenerator("Branch", m_pChild, 3, 1);
            for (CGenerator* p : {m_pSpinesOnTrunk, m_pSpinesOnChild})
            {
                m_kit.Set(p, "Skin:Type", 3.0f);
                m_kit.Set(p, "Spine:Length:Absolute", 3.0f);
            }
            m_kit.ComputeSynchronously();
            for (CNode* p : m_pChild->m_vecNodes)
                if (auto* pMesh = dynamic_cast<CBranchMeshNode*>(p))
                    m_pMesh = pMesh;
            m_pA = One(m_pSpinesOnTrunk);
            m_pB = One(m_pSpinesOnChild);
        }
        static CBranchNode* One(const CGenerator* pGenerator)
        {
            const std::vector<CBranchNode*> vec = PlacedBranchNodes(pGenerator);
            return vec.size() == 1 ? vec[0] : nullptr;
        }
        bool Ready() const
        {
            return m_kit.GetErrors().empty() && m_pMesh != nullptr && m_pA != nullptr && m_pB != nullptr &&
                   m_pA->m_sSkin.m_vecRings.size() >= 2 && m_pB->m_sSkin.m_vecRings.size() >= 2 &&
                   m_pMesh->m_sLod0.m_acSkins[0].m_uiNumVertices > 0;
        }
        // Every ring of the branch carries the wind record w[j] = fBase + j, and the branch is of wind level c.
        static void MarkWind(CBranchNode& branch, float fBase, int c)
        {
            for (SFrameVertex& sRing : branch.m_sSkin.m_vecRings)
                for (int j = 0; j < 12; ++j)
                    sRing.m_aWindData[j] = fBase + static_cast<float>(j);
            branch.m_nWindLevel = c;
        }
        CSkin& Skin() { return m_pMesh->m_sLod0.m_acSkins[0]; }
        // Every vertex's wind record set to -1 .. -12.
        void ResetMeshWind()
        {
            float afWind[12];
            for (int j = 0; j < 12; ++j)
                afWind[j] = -1.0f - static_cast<float>(j);
            for (uint32_t v = 0; v < Skin().m_uiNumVertices; ++v)
                Skin().m_pVertices[v].SetWindData(afWind);
        }
        float Wind(uint32_t v, int j) { return Skin().m_pVertices[v].GetWind(j); }
        void SetMode(int nMode) { m_pMesh->SetPropertyInt(eBranchMeshRecordWindComputeWeightsFromSpines, nMode); }
        // Assignment records for every vertex of the mesh skin: of the kind, to the branch, with the weight.
        CVertexEditor& AssignAll(int nKind, CBranchNode* pBranch, float fWeight)
        {
            m_pMesh->EnsureEditData();
            CVertexEditor* pEditor = m_pMesh->GetVertexEditor(0, 0, true);
            pEditor->m_vecRigRecords.assign(Skin().m_uiNumVertices, SVertexRigRecord());
            for (SVertexRigRecord& r : pEditor->m_vecRigRecords)
            {
                r.fAction = static_cast<float>(nKind);
                r.fStrength = fWeight;
                if (pBranch != nullptr)
                {
                    r.guidGenerator = pBranch->m_pGenerator->GetGuid();
                    r.guidNode = pBranch->GetGuid();
                }
            }
            return *pEditor;
        }
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_kit{MeshOnMeshRecipe()};
        CGenerator* m_pChild = nullptr;
        CGenerator* m_pSpinesOnTrunk = nullptr;
        CGenerator* m_pSpinesOnChild = nullptr;
        CBranchMeshNode* m_pMesh = nullptr;
        CBranchNode* m_pA = nullptr;
        CBranchNode* m_pB = nullptr;
};

float SegmentDistance(const OxaVec3& p, const OxaVec3& a, const OxaVec3& b)
{
    const OxaVec3 d = b - a;
    const float f = Dot(d, d) > 0.0f ? std::clamp(Dot(p - a, d) / Dot(d, d), 0.0f, 1.0f) : 0.0f;
    return (p - (a + d * f)).Length();
}

float SpineDistance(const OxaVec3& p, const CBranchNode& branch)
{
    const std::vector<SFrameVertex>& vecRings = branch.m_sSkin.m_vecRings;
    float fBest = INFINITY;
    for (size_t i = 0; i + 1 < vecRings.size(); ++i)
        fBest = std::min(fBest, SegmentDistance(p, vecRings[i].m_vecPosition, vecRings[i + 1].m_vecPosition));
    return fBest;
}
} // namespace

TEST(BranchMeshSpineWind, TheSpineOfABranchCarriesItsArcLengths)
{
    CLeafMeshSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit kit{SSampleTreeRecipe::Small()};
    kit.ComputeSynchronously();
    const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(kit.Branches());
    ASSERT_FALSE(vecBranches.empty());
    for (const CBranchNode* p : vecBranches)
    {
        const std::vector<SFrameVertex>& vecSpine = p->m_vecSpine;
        ASSERT_GE(vecSpine.size(), 2u);
        float fLength = 0.0f;
        EXPECT_EQ(vecSpine[0].m_fDistance, 0.0f);
        for (size_t i = 1; i < vecSpine.size(); ++i)
        {
            fLength += (vecSpine[i].m_vecPosition - vecSpine[i - 1].m_vecPosition).Length();
            EXPECT_NEAR(vecSpine[i].m_fDistance, fLength, 1e-4f * fLength);
        }
        ASSERT_GT(fLength, 0.0f);
        for (const SFrameVertex& s : vecSpine)
            EXPECT_NEAR(s.m_fT, s.m_fDistance / fLength, 1e-6f);
        EXPECT_FLOAT_EQ(vecSpine.back().m_fT, 1.0f);
    }
}

TEST(BranchMeshSpineWind, BestGuessTakesTheNearestSpineUnderTheHighestMesh)
{
    SSpinesUnderMeshes tree;
    ASSERT_TRUE(tree.Ready());
    SSpinesUnderMeshes::MarkWind(*tree.m_pA, 100.0f, 1);
    SSpinesUnderMeshes::MarkWind(*tree.m_pB, 200.0f, 1);
    // The mesh's parent is a branch mesh: both spines count, the one on the root's mesh too.
    std::vector<CBranchNode*> vecCandidates;
    for (size_t i = 0; i < tree.m_pMesh->GetParentNode()->GetChildObjectCount(); ++i)
        CBranchMeshNode::CollectWindSpineBranches(tree.m_pMesh->GetParentNode()->GetChildNode(i), vecCandidates);
    ASSERT_EQ(vecCandidates.size(), 2u);

    // "Disabled" and "Manual" without assignments leave the wind as it was.
    for (int nMode : {0, 2})
    {
        SCOPED_TRACE(nMode);
        tree.ResetMeshWind();
        tree.SetMode(nMode);
        tree.m_pMesh->ComputeWindFromSpines(0);
        for (uint32_t v = 0; v < tree.Skin().m_uiNumVertices; ++v)
            EXPECT_EQ(tree.Wind(v, 0), -1.0f);
    }
    tree.ResetMeshWind();
    tree.SetMode(1);
    tree.m_pMesh->m_pGenerator->m_bWindFromSpines = false;
    tree.m_pMesh->ComputeWindFromSpines(0);
    EXPECT_TRUE(tree.m_pMesh->m_pGenerator->m_bWindFromSpines);
    int anTaken[2] = {0, 0};
    for (uint32_t v = 0; v < tree.Skin().m_uiNumVertices; ++v)
    {
        SCOPED_TRACE(v);
        const OxaVec3 p = tree.Skin().m_pVertices[v].in_vPosition.GetXYZ();
        const float dA = SpineDistance(p, *tree.m_pA);
        const float dB = SpineDistance(p, *tree.m_pB);
        if (std::fabs(dA - dB) < 1e-4f)
            continue;
        const float fExpected = dA < dB ? 100.0f : 200.0f;
        ++anTaken[dA < dB ? 0 : 1];
        for (int j = 0; j < 12; ++j)
            EXPECT_EQ(tree.Wind(v, j), fExpected + static_cast<float>(j));
    }
    // The two spines stand on different meshes: each is nearest to some of the vertices.
    EXPECT_GT(anTaken[0] + anTaken[1], 0);

    // Equally near spines: the first candidate wins.
    tree.m_pB->m_sSkin.m_vecRings = tree.m_pA->m_sSkin.m_vecRings;
    SSpinesUnderMeshes::MarkWind(*tree.m_pB, 200.0f, 1);
    tree.ResetMeshWind();
    tree.m_pMesh->ComputeWindFromSpines(0);
    const float fFirst = vecCandidates[0] == tree.m_pA ? 100.0f : 200.0f;
    for (uint32_t v = 0; v < tree.Skin().m_uiNumVertices; ++v)
        EXPECT_EQ(tree.Wind(v, 0), fFirst);
}

TEST(BranchMeshSpineWind, AssignmentsExcludeOrNameTheirBranchWithTheirWeight)
{
    SSpinesUnderMeshes tree;
    ASSERT_TRUE(tree.Ready());
    SSpinesUnderMeshes::MarkWind(*tree.m_pA, 100.0f, 1);
    SSpinesUnderMeshes::MarkWind(*tree.m_pB, 200.0f, 1);
    const uint32_t n = tree.Skin().m_uiNumVertices;

    // Excluded vertices keep their record even with a best guess at hand.
    tree.SetMode(1);
    tree.AssignAll(1, nullptr, 1.0f);
    tree.ResetMeshWind();
    tree.m_pMesh->ComputeWindFromSpines(0);
    for (uint32_t v = 0; v < n; ++v)
        EXPECT_EQ(tree.Wind(v, 0), -1.0f);

    // Assigned to B with weight 1 or more: B's record unscaled, wherever the vertex lies; also in "Manual".
    for (int nMode : {1, 2})
        for (float w : {1.0f, 2.5f})
        {
            SCOPED_TRACE(testing::Message() << nMode << " " << w);
            tree.SetMode(nMode);
            tree.AssignAll(2, tree.m_pB, w);
            tree.ResetMeshWind();
            tree.m_pMesh->ComputeWindFromSpines(0);
            for (uint32_t v = 0; v < n; ++v)
                for (int j = 0; j < 12; ++j)
                    ASSERT_EQ(tree.Wind(v, j), 200.0f + static_cast<float>(j));
        }

    // "Manual" with an assignment to a branch that is no longer among the candidates: the vertex stays.
    tree.SetMode(2);
    CVertexEditor& editor = tree.AssignAll(2, tree.m_pB, 1.0f);
    editor.m_vecRigRecords[0].guidNode.m_uiData1 ^= 0x5A5Au;
    // A record past the vertex count names no vertex.
    editor.m_vecRigRecords.push_back(editor.m_vecRigRecords[1]);
    tree.ResetMeshWind();
    tree.m_pMesh->ComputeWindFromSpines(0);
    EXPECT_EQ(tree.Wind(0, 0), -1.0f);
    EXPECT_EQ(tree.Wind(1, 0), 200.0f);
}

TEST(BranchMeshSpineWind, AWeightBelowOneScalesTheBranchLevelsShareByWindType)
{
    // The values a weight of 0.5 halves; for wind types 0 to 5 value 0 or 2 keeps its fraction and halves its
    // thousands (4000.25 becomes 2000.25).
    struct SCase
    {
            int nWindType;
            int nLevel;
            std::vector<int> vecHalved;
            int nPacked = -1;
    };
    const SCase aCases[] = {
        {7, 3, {8}},     {7, 1, {2}},     {7, 4, {11}}, {6, 1, {3, 10}}, {6, 2, {7, 11}},
        {6, 3, {}},      {2, 1, {}, 0},   {2, 2, {}, 2}, {2, 3, {}},      {8, 1, {}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.nWindType << " level " << c.nLevel);
        SSpinesUnderMeshes tree;
        ASSERT_TRUE(tree.Ready());
        tree.m_kit.Model().m_sWindConfig.Type = c.nWindType;
        SSpinesUnderMeshes::MarkWind(*tree.m_pB, 200.0f, c.nLevel);
        if (c.nPacked >= 0)
            for (SFrameVertex& s : tree.m_pB->m_sSkin.m_vecRings)
                s.m_aWindData[c.nPacked] = 4000.25f;
        tree.SetMode(2);
        // The spine's record as weight 1 writes it, then with weight 0.5.
        float afFull[12];
        tree.AssignAll(2, tree.m_pB, 1.0f);
        tree.ResetMeshWind();
        tree.m_pMesh->ComputeWindFromSpines(0);
        tree.Skin().m_pVertices[0].GetWindData(afFull);
        if (c.nPacked >= 0)
        {
            ASSERT_EQ(afFull[c.nPacked], 4000.25f);
        }
        tree.AssignAll(2, tree.m_pB, 0.5f);
        tree.ResetMeshWind();
        tree.m_pMesh->ComputeWindFromSpines(0);
        for (int j = 0; j < 12; ++j)
        {
            float fExpected = afFull[j];
            if (std::find(c.vecHalved.begin(), c.vecHalved.end(), j) != c.vecHalved.end())
                fExpected *= 0.5f;
            if (j == c.nPacked)
                fExpected = 2000.25f;
            EXPECT_FLOAT_EQ(tree.Wind(0, j), fExpected) << "value " << j;
        }
    }
}
