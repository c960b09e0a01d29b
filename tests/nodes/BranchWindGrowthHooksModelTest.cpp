// The branch's wind answers in a computed sample tree: the wind levels the ring wind data gives the trunk and
// its branches, what the branches take from the trunk, the model's level sizes, the leaves' wind data and the
// spine queries' round trip on every branch.
#include "LeafMeshRig.h"
#include "SampleTreeKit.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinInterpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <omp.h>

namespace
{
// A host that builds the generators' list rows and whose tree window runs the visual-effects wind.
class CWindLevelSysApp : public CLeafMeshSysApp
{
    public:
        int GetActiveWindType() override { return 7; }
};

// A trunk with six branches carrying three leaf meshes each (a flat blade), the visual-effects wind applied
// to both branch generators.
struct SWindLevelTree
{
        SWindLevelTree()
        {
            if (!m_tree.GetErrors().empty())
                return;
            UseWindLeafBlades(m_tree);
            m_tree.Set(m_tree.Trunk(), "Wind:VFX:Apply", 1.0f);
            m_tree.Set(m_tree.Branches(), "Wind:VFX:Apply", 1.0f);
            m_tree.ComputeSynchronously();
        }
        // Every branch's ring wind data and every leaf vertex's, in tree order.
        std::vector<float> WindWords()
        {
            std::vector<float> vecWords;
            for (CBranchNode* pBranch : PlacedBranchNodes(m_tree.Branches()))
                for (const SFrameVertex& sRing : pBranch->m_sSkin.m_vecRings)
                    vecWords.insert(vecWords.end(), sRing.m_aWindData, sRing.m_aWindData + 12);
            for (CNode* pLeaf : m_tree.Leaves()->m_vecNodes)
                if (CSkin* pSkin = pLeaf != nullptr ? pLeaf->GetLodGeometry(0, 0) : nullptr)
                    for (uint32_t v = 0; v < pSkin->m_uiNumVertices; ++v)
                    {
                        float afWind[12];
                        pSkin->m_pVertices[v].GetWindData(afWind);
                        vecWords.insert(vecWords.end(), afWind, afWind + 12);
                    }
            return vecWords;
        }

        CWindLevelSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSampleTreeKit m_tree{SSampleTreeRecipe{"wind levels", 6, 0, 3}};
};
} // namespace

TEST(BranchWindGrowthHooksModel, BranchesBuildOnTheTrunksLevelAndLeavesOnTheirBranches)
{
    SWindLevelTree sTree;
    CSampleTreeKit& tree = sTree.m_tree;
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    const std::vector<CBranchNode*> vecTrunks = PlacedBranchNodes(tree.Trunk());
    const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(tree.Branches());
    ASSERT_EQ(vecTrunks.size(), 1u);
    // Six placed; the one nearest the tip finds too thin a trunk to carry it and gives up.
    ASSERT_EQ(tree.Branches()->m_vecNodes.size(), 6u);
    ASSERT_GE(vecBranches.size(), 5u);
    CBranchNode& trunk = *vecTrunks.front();
    EXPECT_EQ(trunk.GetWindLevel(), 1);
    EXPECT_EQ(trunk.GetWindHierarchyLevel(), 1);

    float fLongest = 0.0f;
    for (CBranchNode* pBranch : vecBranches)
    {
        EXPECT_EQ(pBranch->GetWindLevel(), 2);
        EXPECT_EQ(pBranch->GetWindHierarchyLevel(), 2);
        fLongest = std::max(fLongest, pBranch->m_fSpineLength);
        // The trunk's level-1 block where the branch sits: its anchor and direction on every ring, its weight
        // at the base ring (the weight grows toward the branch's share of the chain further out).
        float afTrunk[12];
        int nLevel = -1;
        trunk.GetWindData(afTrunk, pBranch->m_nAnchorIndex, static_cast<int>(pBranch->m_uiSeedId), nLevel,
                          pBranch->IsExtension(), pBranch->GetClampedStartPercent());
        EXPECT_EQ(nLevel, 1);
        const std::vector<SFrameVertex>& vecRings = pBranch->m_sSkin.m_vecRings;
        ASSERT_FALSE(vecRings.empty());
        for (const SFrameVertex& sRing : vecRings)
        {
            EXPECT_EQ(sRing.m_aWindData[0], afTrunk[0]) << sRing.m_fT;
            EXPECT_EQ(sRing.m_aWindData[1], afTrunk[1]) << sRing.m_fT;
        }
        EXPECT_EQ(vecRings.front().m_fT, 0.0f);
        EXPECT_NEAR(vecRings.front().m_aWindData[2], afTrunk[2], 1e-5f);
        EXPECT_GT(afTrunk[2], 0.0f) << "the trunk's weight, not the default";

        // Every point of the spine maps back to its parameter.
        for (const float t : {0.0f, 0.25f, 0.5f, 1.0f})
        {
            OxaVec3 vecPos;
            OxaMatrix3 matFrame;
            int nKind = 0;
            float fRadius = 0.0f;
            ASSERT_TRUE(pBranch->GetSpinePointAt(t, vecPos, matFrame, nKind, fRadius)) << t;
            EXPECT_NEAR(pBranch->FindSpineParameter(vecPos), t, 1e-4f) << t;
        }
    }

    // The level sizes: the trunk's spine at level 1, the longest branch's at level 2, no node deeper.
    const float* pScales = tree.Model().m_afWindLevelScales;
    EXPECT_FLOAT_EQ(pScales[0], trunk.m_fSpineLength);
    EXPECT_FLOAT_EQ(pScales[1], fLongest);
    EXPECT_FLOAT_EQ(pScales[2], 1.0f);
    EXPECT_FLOAT_EQ(pScales[3], 1.0f);
    EXPECT_GT(fLongest, 0.0f);

    // The leaves carry the wind data of their branches, not the default.
    float afDefault[12];
    GetDefaultWindDataForType(7, afDefault);
    size_t nLeaves = 0;
    for (CNode* pLeaf : tree.Leaves()->m_vecNodes)
    {
        CSkin* pSkin = pLeaf != nullptr ? pLeaf->GetLodGeometry(0, 0) : nullptr;
        if (pSkin == nullptr || pSkin->m_uiNumVertices == 0)
            continue;
        ++nLeaves;
        float afWind[12];
        pSkin->m_pVertices[0].GetWindData(afWind);
        EXPECT_FALSE(std::equal(afWind, afWind + 12, afDefault));
        // The level-1 anchor and the level-2 anchor are those of the branch the leaf sits on.
        const auto* pBranch = dynamic_cast<const CBranchNode*>(pLeaf->GetParentNode());
        ASSERT_NE(pBranch, nullptr);
        EXPECT_EQ(afWind[0], pBranch->m_sSkin.m_vecRings.front().m_aWindData[0]);
        EXPECT_EQ(afWind[3], pBranch->m_sSkin.m_vecRings.front().m_aWindData[3]);
    }
    EXPECT_EQ(nLeaves, 3 * vecBranches.size());
}

TEST(BranchWindGrowthHooksModel, WindDataIsTheSameOnOneAndFourThreads)
{
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<float>> vecRuns;
    for (const int nThreads : {1, 4})
    {
        omp_set_num_threads(nThreads);
        SWindLevelTree sTree;
        ASSERT_TRUE(sTree.m_tree.GetErrors().empty()) << sTree.m_tree.GetErrors().front();
        vecRuns.push_back(sTree.WindWords());
    }
    omp_set_num_threads(nPrevious);
    ASSERT_FALSE(vecRuns[0].empty());
    EXPECT_TRUE(vecRuns[0] == vecRuns[1]);
}
