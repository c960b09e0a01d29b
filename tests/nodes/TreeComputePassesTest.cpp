// The passes over the whole computed tree that run on all threads: the wind extents (shares merged in walk
// order) and the bone hierarchy (branches prepared in parallel, ids handed out by the walk). Each gives what
// the walk on one thread gives, bit for bit. And the ring shape noise read back from the thread's memo: what
// the noise itself gives.
#include "GeometryScriptedNode.h"
#include "LeafMeshRig.h"
#include "RecordingSysApp.h"
#include "SampleTreeKit.h"
#include "model/Bone.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchRingShape.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace
{
// The accumulators of a wind extents walk.
struct SWindExtents
{
        OxaVec3 m_vecSum{0.0f, 0.0f, 0.0f};
        int m_nTrunks = 0;
        float m_afLevels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        float m_fLeaf = 0.0f;

        bool operator==(const SWindExtents& s) const
        {
            return std::memcmp(&m_vecSum, &s.m_vecSum, sizeof(m_vecSum)) == 0 && m_nTrunks == s.m_nTrunks &&
                   std::memcmp(m_afLevels, s.m_afLevels, sizeof(m_afLevels)) == 0 &&
                   std::memcmp(&m_fLeaf, &s.m_fLeaf, sizeof(m_fLeaf)) == 0;
        }
};

SWindExtents SerialWindExtents(CNode& root)
{
    SWindExtents s;
    root.CollectWindExtents(s.m_vecSum, s.m_nTrunks, s.m_afLevels, s.m_fLeaf);
    return s;
}

SWindExtents TreeWindExtents(CNode& root, int nThreads)
{
    const int nPrevious = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    SWindExtents s;
    // Accumulators that already hold something are set, not added to.
    s.m_nTrunks = 7;
    s.m_fLeaf = 9.0f;
    root.CollectTreeWindExtents(s.m_vecSum, s.m_nTrunks, s.m_afLevels, s.m_fLeaf);
    omp_set_num_threads(nPrevious);
    return s;
}

// What a bone record holds that the pass writes, its children by id.
using BoneFacts = std::tuple<int32_t, int32_t, float, float, float, float, float, float, float, float, float,
                             std::vector<int32_t>>;

std::vector<BoneFacts> ModelBones(const CTreeModel& model)
{
    std::vector<BoneFacts> vecFacts;
    for (const std::unique_ptr<SBone>& pBone : model.m_vecBones)
    {
        std::vector<int32_t> vecChildren;
        for (const SBone* pChild : pBone->m_vecChildren)
            vecChildren.push_back(pChild->m_nID);
        vecFacts.emplace_back(pBone->m_nID, pBone->m_nParentID, pBone->m_vecStart.x, pBone->m_vecStart.y,
                              pBone->m_vecStart.z, pBone->m_vecEnd.x, pBone->m_vecEnd.y, pBone->m_vecEnd.z,
                              pBone->m_fRadius, pBone->m_fWeight, pBone->m_fStartParameter, vecChildren);
    }
    return vecFacts;
}

// A host that builds the generators' list rows and whose tree window runs the visual-effects wind.
class CWindSysApp : public CLeafMeshSysApp
{
    public:
        int GetActiveWindType() override { return 7; }
};

class TreeComputePasses : public ::testing::Test
{
    protected:
        CWindSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};
} // namespace

// The medium tree with the visual-effects wind on its three branch levels and flat blades for leaves.
TEST_F(TreeComputePasses, WindExtentsOfASampleTreeAreTheSerialWalks)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Medium());
    UseWindLeafBlades(kit);
    for (CGenerator* pGenerator : {kit.Trunk(), kit.Branches(), kit.Twigs()})
        kit.Set(pGenerator, "Wind:VFX:Apply", 1.0f);
    kit.ComputeSynchronously();
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    CNode& root = *kit.Model().m_pRootNode;
    const SWindExtents sSerial = SerialWindExtents(root);
    // The tree has a trunk, branch levels and leaves to measure.
    EXPECT_EQ(sSerial.m_nTrunks, 1);
    EXPECT_GT(sSerial.m_afLevels[0], 0.0f);
    EXPECT_GT(sSerial.m_afLevels[1], 0.0f);
    EXPECT_GT(sSerial.m_afLevels[2], 0.0f);
    EXPECT_GT(sSerial.m_fLeaf, 0.0f);
    for (const int nThreads : {1, 4})
        EXPECT_TRUE(TreeWindExtents(root, nThreads) == sSerial) << nThreads;
}

// Shares of scripted nodes whose sums round differently when grouped: 10^8 + 5 + 5 is 10^8 + 16 added one by
// one, 10^8 + 8 when the fives are summed first. A share holding two positions goes back to the serial walk;
// a hidden subtree's nodes count for nothing.
TEST_F(TreeComputePasses, WindExtentsKeepTheSerialSumsOrder)
{
    std::vector<std::unique_ptr<CGeometryScriptedNode>> vecNodes;
    const auto add = [&](CNode* pParent) -> CGeometryScriptedNode& {
        vecNodes.push_back(std::make_unique<CGeometryScriptedNode>());
        if (pParent != nullptr)
            pParent->AddChild(vecNodes.back().get());
        return *vecNodes.back();
    };
    const auto addTrunk = [](CGeometryScriptedNode& node, float x, int nTrunks) {
        node.m_fnCollectWindExtents = [x, nTrunks](CGeometryScriptedNode&, OxaVec3& vecSum, int& nCount, float* pLevels,
                                                   float& fLeaf) {
            for (int i = 0; i < nTrunks; ++i)
                vecSum += OxaVec3(x, 0.0f, 0.0f);
            nCount += nTrunks;
            pLevels[1] = std::max(pLevels[1], x);
            fLeaf = std::max(fLeaf, -x);
        };
    };
    for (const bool bTwoInOneShare : {false, true})
    {
        vecNodes.clear();
        CGeometryScriptedNode& root = add(nullptr);
        addTrunk(add(&root), 1e8f, 1);
        CGeometryScriptedNode& hidden = add(&root);
        addTrunk(hidden, 0.0f, 0);
        addTrunk(add(&hidden), 1e9f, 1); // under a script that stands for its subtree: not counted
        CGeometryScriptedNode& middle = add(&root);
        for (int i = 0; i < 40; ++i)
            add(&middle);
        addTrunk(*vecNodes[vecNodes.size() - 20], 5.0f, bTwoInOneShare ? 2 : 1);
        if (!bTwoInOneShare)
            addTrunk(*vecNodes[vecNodes.size() - 10], 5.0f, 1);
        const SWindExtents sSerial = SerialWindExtents(root);
        EXPECT_EQ(sSerial.m_vecSum.x, 1e8f + 16.0f) << bTwoInOneShare;
        EXPECT_EQ(sSerial.m_nTrunks, 3);
        EXPECT_EQ(sSerial.m_afLevels[1], 1e8f);
        for (const int nThreads : {1, 4})
            EXPECT_TRUE(TreeWindExtents(root, nThreads) == sSerial) << bTwoInOneShare << " " << nThreads;
    }
}

// The parallel preparation against the walk that prepares each branch as it reaches it (the pass inside a
// parallel region): the same records, ids, parents and children in the same order.
TEST_F(TreeComputePasses, BoneHierarchyIsTheWalksOnAnyNumberOfThreads)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Medium());
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    kit.SetTrunk("Physics:Bones", 6.0f);
    kit.Set(kit.Branches(), "Physics:Bones", 3.0f);
    kit.ComputeSynchronously();
    ASSERT_TRUE(kit.GetErrors().empty()) << kit.GetErrors().front();
    CTreeModel& model = kit.Model();
#pragma omp parallel num_threads(2)
#pragma omp single
    model.BuildBoneHierarchy();
    const std::vector<BoneFacts> vecWalk = ModelBones(model);
    ASSERT_GT(vecWalk.size(), 60u);
    const int nPrevious = omp_get_max_threads();
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        model.BuildBoneHierarchy();
        EXPECT_EQ(ModelBones(model), vecWalk) << nThreads;
    }
    omp_set_num_threads(nPrevious);
}

// Sets of terms whose flares differ by their seeds alone, their vertices interleaved (as the threads' rings of
// many branches meet in one memo), each vertex's radius against the terms evaluated without the memo.
TEST_F(TreeComputePasses, RingShapeNoiseFromTheMemoIsTheNoises)
{
    CSampleTreeKit kit(SSampleTreeRecipe::Trunk());
    CBranchNode* pTrunk = kit.ComputeTrunk();
    ASSERT_NE(pTrunk, nullptr);
    constexpr int c_nTerms = 24;
    std::vector<SRingShapeTerms> vecTerms(c_nTerms);
    for (int i = 0; i < c_nTerms; ++i)
    {
        SRingShapeTerms& sTerms = vecTerms[static_cast<size_t>(i)];
        sTerms.Prepare(*pTrunk);
        ASSERT_TRUE(sTerms.m_bShapeNoises);
        sTerms.m_sFlares.m_fRadius = 0.5f;
        sTerms.m_sFlares.m_fHeight = 2.0f;
        sTerms.m_sFlares.m_fNoiseScale = 1.3f;
        sTerms.m_sFlares.m_fAngle = 0.125f;
        sTerms.m_sFlareNoise.m_nSeed = 11 + i;
        sTerms.m_fShapeAmount = 0.4f;
        sTerms.m_fShapeTwist = i % 2 == 0 ? 0.0f : 2.0f;
        sTerms.m_fShapeScale = 0.8f + 0.125f * static_cast<float>(i % 3);
        sTerms.m_sShapeNoise.m_nSeed = 100 + i;
    }
    std::vector<SRingShapeTerms> vecDirect = vecTerms;
    for (SRingShapeTerms& sDirect : vecDirect)
        sDirect.m_bShapeNoises = false;
    size_t nWrong = 0;
    for (int nRing = 0; nRing < 6; ++nRing)
        for (int k = 0; k < 17; ++k)
            for (size_t i = 0; i < vecTerms.size(); ++i)
            {
                const float u = static_cast<float>(k) / 16.0f;
                const float t = static_cast<float>(nRing) / 5.0f;
                const float fMemo = vecTerms[i].Apply(*pTrunk, 1.0f, 1.0f, u, t);
                const float fDirect = vecDirect[i].Apply(*pTrunk, 1.0f, 1.0f, u, t);
                nWrong += std::memcmp(&fMemo, &fDirect, sizeof(float)) != 0 ? 1 : 0;
            }
    EXPECT_EQ(nWrong, 0u);
    // The terms move the radius (the flares and the shape are on).
    EXPECT_NE(vecTerms[0].Apply(*pTrunk, 1.0f, 1.0f, 0.25f, 0.1f), 1.0f);
}
