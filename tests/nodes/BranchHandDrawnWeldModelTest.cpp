// A hand-drawn branch welded into a computed trunk: drawn from its parent's axis along the spine it grew
// with, its weld ring lies on the trunk's skin and its skin starts there, at the weld start index; the weld
// ring follows the trunk through the growth animation; the drawn spine and its ring come out the same on 1 and
// 8 threads; a generated branch toggled to hand drawn keeps its spine.
#include "ForceBoxFixture.h"
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/HandDrawnData.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <omp.h>

namespace
{
void SetUpWeldedTree(CSampleTreeKit& tree)
{
    tree.Model().m_fResolution = 0.5f;
    ASSERT_TRUE(tree.Set(tree.Trunk(), "Skin:Welding:Enabled", 1.0f));
    ASSERT_TRUE(tree.Set(tree.Branches(), "Skin:Welding:Enabled", 1.0f));
}

CBranchNode* FindDrawnBranch(CGenerator& generator)
{
    for (CNode* pNode : generator.m_vecNodes)
        if (pNode != nullptr && pNode->m_pHandDrawn != nullptr)
            return dynamic_cast<CBranchNode*>(pNode);
    return nullptr;
}

// Computes the tree, then draws its first welded branch from the trunk's axis along the spine it grew with
// and computes again. Answers the drawn branch.
CBranchNode* DrawOneBranch(CSampleTreeKit& tree)
{
    tree.ComputeSynchronously();
    CBranchNode* pChosen = nullptr;
    for (CNode* pNode : tree.Branches()->m_vecNodes)
    {
        auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
        if (pBranch != nullptr && pBranch->TestState(CNode::c_uiStateValidPosition) &&
            (pBranch->m_uBranchFlags & CBranchNode::c_uBranchWeldRing) != 0 && pBranch->m_vecSpine.size() >= 4)
        {
            pChosen = pBranch;
            break;
        }
    }
    if (pChosen == nullptr)
        return nullptr;
    std::vector<OxaVec3> vecStroke = {pChosen->m_pWeldRing->m_vecUnweldedStart};
    for (const SFrameVertex& sPoint : pChosen->m_vecSpine)
        vecStroke.push_back(sPoint.m_vecPosition);
    // The nodes of a hand-drawn generator stay through regeneration.
    tree.Branches()->m_bHandDrawn = true;
    pChosen->CreateHandDrawnFromStroke(vecStroke, 1.0f);
    pChosen->InvalidateGeometry();
    tree.ComputeSynchronously();
    return FindDrawnBranch(*tree.Branches());
}

CBranchNode* PlacedTrunk(CSampleTreeKit& tree)
{
    return tree.Trunk()->m_vecNodes.empty() ? nullptr : dynamic_cast<CBranchNode*>(tree.Trunk()->m_vecNodes.front());
}

// Every ring A vertex on the trunk's level-0 skin.
void ExpectRingOnSkin(const SWeldRing& sWeld, CSkin& trunkSkin, float fTolerance)
{
    ASSERT_GE(sWeld.m_vecRingA.size(), 4u);
    // The planes of a skin regrown with as many triangles are not rebuilt on their own.
    trunkSkin.BuildFacePlanes();
    for (const SSkinVertex& sVertex : sWeld.m_vecRingA)
    {
        OxaVec3 vecClosest;
        float fDistance = 0.0f;
        trunkSkin.FindClosestSurfacePoint(sVertex.in_vPosition.GetXYZ(), vecClosest, fDistance, true);
        EXPECT_LT(fDistance, fTolerance);
    }
}

template <class T> void AppendBytes(std::vector<unsigned char>& vecBytes, const std::vector<T>& vecItems)
{
    const size_t nStart = vecBytes.size();
    vecBytes.resize(nStart + vecItems.size() * sizeof(T));
    if (!vecItems.empty())
        std::memcpy(vecBytes.data() + nStart, vecItems.data(), vecItems.size() * sizeof(T));
}

// The spine's bytes without the padding after each record's last field, which no computation writes.
void AppendSpineBytes(std::vector<unsigned char>& vecBytes, const std::vector<SFrameVertex>& vecSpine)
{
    constexpr size_t c_nUsed = offsetof(SFrameVertex, m_uFlags) + sizeof(SFrameVertex::m_uFlags);
    for (const SFrameVertex& sPoint : vecSpine)
    {
        const auto* pBytes = reinterpret_cast<const unsigned char*>(&sPoint);
        vecBytes.insert(vecBytes.end(), pBytes, pBytes + c_nUsed);
    }
}
} // namespace

TEST(BranchHandDrawnWeldModel, DrawnBranchWeldsOntoTheTrunkAndFollowsItsGrowth)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree({"welded", 6, 0, 0}); // pins the generators' clock
    SetUpWeldedTree(tree);
    CBranchNode* pDrawn = DrawOneBranch(tree);
    ASSERT_NE(pDrawn, nullptr);
    CBranchNode* pTrunk = PlacedTrunk(tree);
    ASSERT_NE(pTrunk, nullptr);
    const float fTrunkRadius = pTrunk->m_fStartRadius;
    ASSERT_GT(fTrunkRadius, 0.0f);

    ASSERT_TRUE(pDrawn->TestState(CNode::c_uiStateValidPosition));
    ASSERT_NE(pDrawn->m_uBranchFlags & CBranchNode::c_uBranchWeldRing, 0);
    ASSERT_NE(pDrawn->m_pWeldRing, nullptr);
    ASSERT_NE(pDrawn->m_pHandDrawnWork, nullptr);
    const SWeldRing& sWeld = *pDrawn->m_pWeldRing;
    ExpectRingOnSkin(sWeld, pTrunk->m_sSkin.m_cSkin, 1e-4f * fTrunkRadius);

    // The skin's first ring is ring A (pulled in only by the blend skin's 1 %), and the spine rings after
    // the weld start at the weld start index.
    const int32_t nStart = pDrawn->m_pHandDrawnWork->m_nWeldStartIndex;
    ASSERT_GT(nStart, 0);
    ASSERT_LT(static_cast<size_t>(nStart), pDrawn->m_vecSpine.size());
    const SBranchSkinRecord& sSkin = pDrawn->m_sSkin;
    ASSERT_FALSE(sSkin.m_vecRings.empty());
    ASSERT_EQ(sSkin.m_vecRings.front().m_nVertexCount, static_cast<int32_t>(sWeld.m_vecRingA.size()));
    const float fRadius = pDrawn->m_fStartRadius;
    for (size_t k = 0; k < sWeld.m_vecRingA.size(); ++k)
    {
        const OxaVec3 vecSkin =
            sSkin.m_cSkin.m_pVertices[sSkin.m_vecRings.front().m_nFirstVertex + k].in_vPosition.GetXYZ();
        EXPECT_LE((vecSkin - sWeld.m_vecRingA[k].in_vPosition.GetXYZ()).Length(), 0.011f * fRadius);
    }
    // After the transition rings from the weld centre, the skin's rings start at the weld start index and
    // none lies nearer the base.
    const size_t w = static_cast<size_t>(sWeld.m_nTransitionRings);
    ASSERT_LT(w, sSkin.m_vecRings.size());
    const OxaVec3 vecSpineStart = pDrawn->m_vecSpine[static_cast<size_t>(nStart)].m_vecPosition;
    ExpectNearVector(sSkin.m_vecRings[w].m_vecPosition, vecSpineStart, 1e-5f);
    const OxaVec3 vecBase = pDrawn->m_vecSpine.front().m_vecPosition;
    for (size_t k = w; k < sSkin.m_vecRings.size(); ++k)
        EXPECT_GE((sSkin.m_vecRings[k].m_vecPosition - vecBase).Length() + 1e-4f, (vecSpineStart - vecBase).Length())
            << k;

    // Growth: half-way through the timeline the ring lies on the partly grown trunk (the trunk recomputes to
    // keep a growth record).
    tree.Model().m_sTimelineData.m_bGrowth = true;
    pTrunk->InvalidateGeometry();
    pDrawn->InvalidateGeometry();
    ASSERT_NE(tree.ComputeTrunk(), nullptr);
    pDrawn = FindDrawnBranch(*tree.Branches());
    ASSERT_NE(pDrawn, nullptr);
    ASSERT_NE(pDrawn->m_pGrowth, nullptr);
    tree.Model().m_sTimelineData.m_fGrowthFrame = 0.5f * static_cast<float>(tree.Model().m_sTimelineData.m_uiEndFrame);
    ASSERT_TRUE(tree.Model().ComputeGrowth());
    pTrunk = PlacedTrunk(tree);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_FALSE(pDrawn->TestState(CNode::c_uiStateHiddenByGrowth));
    ASSERT_FALSE(pTrunk->TestState(CNode::c_uiStateHiddenByGrowth));
    // The trunk is still growing.
    ASSERT_LT(pDrawn->m_fGrowthScale, 1.0f);
    EXPECT_TRUE(pDrawn->ReweldForGrowth());
    ExpectRingOnSkin(*pDrawn->m_pWeldRing, pTrunk->m_sSkin.m_cSkin, 1e-4f * fTrunkRadius);
}

TEST(BranchHandDrawnWeldModel, DrawnSpineAndWeldAreTheSameOnOneAndEightThreads)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nThreads = omp_get_max_threads();
    std::vector<unsigned char> avecBytes[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        omp_set_num_threads(nRun == 0 ? 1 : 8);
        CSampleTreeKit tree({"welded", 6, 0, 0});
        SetUpWeldedTree(tree);
        CBranchNode* pDrawn = DrawOneBranch(tree);
        ASSERT_NE(pDrawn, nullptr);
        ASSERT_NE(pDrawn->m_pWeldRing, nullptr);
        AppendSpineBytes(avecBytes[nRun], pDrawn->m_vecSpine);
        AppendBytes(avecBytes[nRun], pDrawn->m_pWeldRing->m_vecRingA);
        AppendBytes(avecBytes[nRun], pDrawn->m_pWeldRing->m_vecRingB);
        AppendBytes(avecBytes[nRun], pDrawn->m_pWeldRing->m_vecRingC);
        AppendBytes(avecBytes[nRun], std::vector<int32_t>{pDrawn->m_pHandDrawnWork->m_nWeldStartIndex});
    }
    omp_set_num_threads(nThreads);
    ASSERT_FALSE(avecBytes[0].empty());
    EXPECT_TRUE(avecBytes[0] == avecBytes[1]);
}

TEST(BranchHandDrawnWeldModel, ToggledBranchKeepsItsSpineAsADrawing)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree({"toggled", 6, 0, 0});
    tree.ComputeSynchronously();
    CBranchNode* pChosen = nullptr;
    for (CNode* pNode : tree.Branches()->m_vecNodes)
    {
        auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
        if (pBranch != nullptr && pBranch->TestState(CNode::c_uiStateValidPosition) && pBranch->m_vecSpine.size() >= 4)
        {
            pChosen = pBranch;
            break;
        }
    }
    ASSERT_NE(pChosen, nullptr);
    std::vector<OxaVec3> vecBefore;
    pChosen->GetSpinePoints(vecBefore);
    ASSERT_EQ(vecBefore.size(), pChosen->m_vecSpine.size());
    const float fLength = pChosen->m_fSpineLength;
    ASSERT_GT(fLength, 0.0f);

    // Generated: it becomes hand drawn (the call answers false), with the undo step recorded.
    tree.Branches()->m_bHandDrawn = true;
    EXPECT_FALSE(tree.Model().ToggleHandDrawnNode(pChosen));
    ASSERT_NE(pChosen->m_pHandDrawn, nullptr);
    EXPECT_GE(pChosen->m_pHandDrawn->HandDrawnPoints.size(), 100u);
    EXPECT_GE(pChosen->m_pHandDrawn->TransformedControlPoints.size(), 4u);
    tree.ComputeSynchronously();
    CBranchNode* pDrawn = FindDrawnBranch(*tree.Branches());
    ASSERT_EQ(pDrawn, pChosen);
    ASSERT_TRUE(pDrawn->TestState(CNode::c_uiStateValidPosition));
    // The drawn spine runs where the generated one ran: same ends, about the same length.
    ASSERT_GE(pDrawn->m_vecSpine.size(), 2u);
    EXPECT_LT((pDrawn->m_vecSpine.front().m_vecPosition - vecBefore.front()).Length(), 0.01f * fLength);
    EXPECT_LT((pDrawn->m_vecSpine.back().m_vecPosition - vecBefore.back()).Length(), 0.05f * fLength);
    EXPECT_NEAR(pDrawn->m_fSpineLength, fLength, 0.05f * fLength);

    // Toggled again it is generated once more; asking for the state it has changes nothing.
    EXPECT_FALSE(tree.Model().ToggleHandDrawnNode(pChosen, true, true, false));
    ASSERT_NE(pChosen->m_pHandDrawn, nullptr);
    tree.Model().ToggleHandDrawnNode(pChosen);
    EXPECT_EQ(pChosen->m_pHandDrawn, nullptr);
}
