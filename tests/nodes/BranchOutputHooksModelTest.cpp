// The branch's growth pass, level-of-detail hooks and bones in a computed sample tree.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "model/AmbientOcclusion.h"
#include "model/Bone.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <omp.h>
#include <set>

namespace
{
float SpineLength(const std::vector<SFrameVertex>& vecSpine)
{
    // An empty spine measures 0, so a branch that has not started to grow compares as shorter than
    // its full length instead of reading a missing point.
    return vecSpine.empty() ? 0.0f : vecSpine.back().m_fDistance - vecSpine.front().m_fDistance;
}

// The grown spines of every placed branch, trunk first, at the timeline time on the thread count.
std::vector<std::vector<SFrameVertex>> GrowAt(CSampleTreeKit& tree, float T, int nThreads)
{
    CTreeModel& model = tree.Model();
    // The frame stays set on the model after the call, and the growth pass overwrites the rings of
    // the nodes, so a caller that needs two results must keep the returned copies.
    model.m_sTimelineData.m_fGrowthFrame = T;
    // The thread count is global to the process and is put back after the pass, so later tests run
    // with the count they started with.
    const int nPrevious = omp_get_max_threads();
    omp_set_num_threads(nThreads);
    EXPECT_TRUE(model.ComputeGrowth());
    omp_set_num_threads(nPrevious);
    std::vector<std::vector<SFrameVertex>> vecSpines;
    // The order is the same on both runs, which lets the caller compare two results index by
    // index.
    for (CGenerator* pGenerator : {tree.Trunk(), tree.Branches(), tree.Twigs()})
        for (CBranchNode* pNode : PlacedBranchNodes(pGenerator))
            vecSpines.push_back(pNode->m_sSkin.m_vecRings);
    return vecSpines;
}
} // namespace

TEST(BranchOutputHooksModel, HalfwayThroughTheTimelineNoBranchIsLongerThanFullGrown)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree(SSampleTreeRecipe::Twigs());
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    // Growth is switched on before the compute, because the test reads the growth records that the
    // compute leaves on the branches.
    tree.Model().m_sTimelineData.m_bGrowth = true;
    ASSERT_NE(tree.ComputeTrunk(), nullptr);
    CBranchNode* pTrunk = PlacedBranchNodes(tree.Trunk()).front();
    ASSERT_NE(pTrunk->m_pGrowth, nullptr);
    // The full length comes from the growth record's spine. The rings in the skin record are what
    // the growth pass cuts down, so they cannot serve as the reference.
    const float fFull = SpineLength(pTrunk->m_pGrowth->m_vecSpine);
    ASSERT_GT(fFull, 0.0f);

    const float T = 0.5f * static_cast<float>(tree.Model().m_sTimelineData.m_uiEndFrame);
    const std::vector<std::vector<SFrameVertex>> vecSpines = GrowAt(tree, T, 1);
    EXPECT_LT(SpineLength(pTrunk->m_sSkin.m_vecRings), fFull);
    EXPECT_GT(SpineLength(pTrunk->m_sSkin.m_vecRings), 0.0f);
    size_t nGrown = 0;
    for (CGenerator* pGenerator : {tree.Trunk(), tree.Branches(), tree.Twigs()})
        for (CBranchNode* pNode : PlacedBranchNodes(pGenerator))
        {
            ASSERT_NE(pNode->m_pGrowth, nullptr);
            // The small slack absorbs float rounding in a branch that is already fully grown at
            // this frame.
            EXPECT_LE(SpineLength(pNode->m_sSkin.m_vecRings), SpineLength(pNode->m_pGrowth->m_vecSpine) + 1e-4f);
            if (!pNode->TestState(CNode::c_uiStateHiddenByGrowth))
                ++nGrown;
        }
    EXPECT_GE(nGrown, 1u);
    // The same grown spines on eight threads, bit for bit.
    const std::vector<std::vector<SFrameVertex>> vecSpines8 = GrowAt(tree, T, 8);
    // Sizes are asserted before the loops index both results. The positions are then compared with
    // exact equality, since the thread count must not change any rounding.
    ASSERT_EQ(vecSpines8.size(), vecSpines.size());
    for (size_t i = 0; i < vecSpines.size(); ++i)
    {
        ASSERT_EQ(vecSpines8[i].size(), vecSpines[i].size());
        for (size_t k = 0; k < vecSpines[i].size(); ++k)
            EXPECT_EQ(vecSpines8[i][k].m_vecPosition, vecSpines[i][k].m_vecPosition);
    }
    // At the end of a long timeline the trunk is whole again.
    GrowAt(tree, 1e6f, 1);
    // The tolerance is a thousandth of the full length, so it scales with the sample tree.
    EXPECT_NEAR(SpineLength(pTrunk->m_sSkin.m_vecRings), fFull, 1e-3f * fFull);
}

TEST(BranchOutputHooksModel, ALowerLevelNeverHasMoreVerticesAndBonesHangOffTheTrunk)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree(SSampleTreeRecipe::Twigs());
    ASSERT_TRUE(tree.GetErrors().empty()) << tree.GetErrors().front();
    // The bone count is a property read by the later bone pass. Without it the sets below could be
    // empty and the parent check would have nothing to look up.
    for (CGenerator* pGenerator : {tree.Trunk(), tree.Branches(), tree.Twigs()})
        ASSERT_TRUE(tree.Set(pGenerator, "Physics:Bones", 4.0f));
    ASSERT_NE(tree.ComputeTrunk(), nullptr);

    // Two levels of detail, the second built at the far end of the range.
    const SVisibilityInfo sInfo;
    for (CGenerator* pGenerator : {tree.Trunk(), tree.Branches(), tree.Twigs()})
        for (CBranchNode* pNode : PlacedBranchNodes(pGenerator))
        {
            // Two levels means the branch's own skin as level 0 and one extra record, fetched
            // below as level 1.
            pNode->AllocateLodRecords(2);
            pNode->ComputeLodGeometry(1, false, 1.0f, 0.0f, 0.0f, sInfo, true);
            const SBranchSkinRecord* pLevel1 = pNode->GetLodRecord(1);
            ASSERT_NE(pLevel1, nullptr);
            EXPECT_LE(pLevel1->m_cSkin.m_uiNumVertices, pNode->m_sSkin.m_cSkin.m_uiNumVertices);
        }

    tree.Model().BuildBoneHierarchy();
    CBranchNode* pTrunk = PlacedBranchNodes(tree.Trunk()).front();
    // IDs are gathered in a set because a branch may hang off whichever trunk bone lies at its
    // position, not just the first.
    std::set<int32_t> setTrunkBones;
    for (const SBone& sBone : pTrunk->m_sSkin.m_vecBones)
        setTrunkBones.insert(sBone.m_nID);
    EXPECT_FALSE(setTrunkBones.empty());
    const std::vector<CBranchNode*> vecBranches = PlacedBranchNodes(tree.Branches());
    ASSERT_FALSE(vecBranches.empty());
    for (CBranchNode* pBranch : vecBranches)
    {
        // The first bone of a branch is the one that joins it to its parent, so the list must not
        // be empty before front() is read.
        ASSERT_FALSE(pBranch->m_sSkin.m_vecBones.empty());
        EXPECT_EQ(setTrunkBones.count(pBranch->m_sSkin.m_vecBones.front().m_nParentID), 1u);
    }
}
