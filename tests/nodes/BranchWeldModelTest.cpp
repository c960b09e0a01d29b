// A welded trunk with welded branches, computed through the tree model: the trunk's base ring lies on the
// ground, every branch's weld ring lies on the trunk's skin, the branch skins start on their weld rings
// (pulled in only by the blend skin's 1 %), each branch carries a blend skin, and the rings come out the same
// on 1 and 8 threads.
#include "SampleTreeKit.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/Skin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <omp.h>

namespace
{
void WeldModelSetup(CSampleTreeKit& tree)
{
    tree.Model().m_fResolution = 0.5f;
    ASSERT_TRUE(tree.Set(tree.Trunk(), "Skin:Welding:Enabled", 1.0f));
    ASSERT_TRUE(tree.Set(tree.Branches(), "Skin:Welding:Enabled", 1.0f));
    ASSERT_TRUE(tree.Set(tree.Trunk(), "Displacement:Flares:Radius", 0.3f));
    ASSERT_TRUE(tree.Set(tree.Trunk(), "Displacement:Flares:Height", 0.2f));
}

std::vector<unsigned char> WeldRingBytes(const CGenerator& generator)
{
    std::vector<unsigned char> vecBytes;
    for (CNode* pNode : generator.m_vecNodes)
    {
        const auto* pBranch = dynamic_cast<const CBranchNode*>(pNode);
        if (pBranch == nullptr || pBranch->m_pWeldRing == nullptr)
            continue;
        for (const std::vector<SSkinVertex>* pRing :
             {&pBranch->m_pWeldRing->m_vecRingA, &pBranch->m_pWeldRing->m_vecRingB, &pBranch->m_pWeldRing->m_vecRingC})
        {
            const size_t nStart = vecBytes.size();
            vecBytes.resize(nStart + pRing->size() * sizeof(SSkinVertex));
            if (!pRing->empty())
                std::memcpy(vecBytes.data() + nStart, pRing->data(), pRing->size() * sizeof(SSkinVertex));
        }
    }
    return vecBytes;
}
} // namespace

TEST(BranchWeldModel, WeldedBranchesStartOnTheTrunkSkin)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    CSampleTreeKit tree({"welded", 6, 0, 0}); // pins the generators' clock
    WeldModelSetup(tree);
    tree.ComputeSynchronously();

    ASSERT_EQ(tree.Trunk()->m_vecNodes.size(), 1u);
    auto* pTrunk = dynamic_cast<CBranchNode*>(tree.Trunk()->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_NE(pTrunk->m_uBranchFlags & CBranchNode::c_uBranchWeldRing, 0);
    ASSERT_NE(pTrunk->m_pWeldRing, nullptr);
    const SWeldRing& sBase = *pTrunk->m_pWeldRing;
    ASSERT_GE(sBase.m_vecRingA.size(), 4u);
    for (const std::vector<SSkinVertex>* pRing : {&sBase.m_vecRingA, &sBase.m_vecRingB, &sBase.m_vecRingC})
    {
        ASSERT_EQ(pRing->size(), sBase.m_vecRingA.size());
        for (const SSkinVertex& sVertex : *pRing)
            EXPECT_EQ(sVertex.in_vPosition.z, 0.0f);
        EXPECT_LT((pRing->front().in_vPosition.GetXYZ() - pRing->back().in_vPosition.GetXYZ()).Length(), 1e-5f);
    }
    EXPECT_GT(sBase.m_nTransitionRings, 0);
    // The trunk's skin starts on its base ring; a ground weld carries no blend skin and pulls nothing in.
    const SBranchSkinRecord& sTrunkSkin = pTrunk->m_sSkin;
    ASSERT_FALSE(sTrunkSkin.m_vecRings.empty());
    ASSERT_EQ(sTrunkSkin.m_vecRings.front().m_nVertexCount, static_cast<int32_t>(sBase.m_vecRingA.size()));
    // (The ring's last vertex is the skin's seam copy of its first.)
    for (size_t k = 0; k + 1 < sBase.m_vecRingA.size(); ++k)
        EXPECT_EQ(sTrunkSkin.m_cSkin.m_pVertices[sTrunkSkin.m_vecRings.front().m_nFirstVertex + k]
                      .in_vPosition.GetXYZ(),
                  sBase.m_vecRingA[k].in_vPosition.GetXYZ());
    EXPECT_EQ(sTrunkSkin.m_cSkin2.m_uiNumVertices, 0u);

    CSkin& trunkSkin = pTrunk->m_sSkin.m_cSkin;
    const float fTrunkRadius = pTrunk->m_fStartRadius;
    ASSERT_GT(fTrunkRadius, 0.0f);
    size_t nWelded = 0;
    for (CNode* pNode : tree.Branches()->m_vecNodes)
    {
        auto* pBranch = dynamic_cast<CBranchNode*>(pNode);
        ASSERT_NE(pBranch, nullptr);
        if (!pBranch->TestState(CNode::c_uiStateValidPosition))
            continue;
        SCOPED_TRACE(nWelded);
        ASSERT_NE(pBranch->m_uBranchFlags & CBranchNode::c_uBranchWeldRing, 0);
        ++nWelded;
        const SWeldRing& sWeld = *pBranch->m_pWeldRing;
        EXPECT_GT(sWeld.m_nTransitionRings, 0);
        EXPECT_TRUE(sWeld.m_bBlendReady);
        for (const SSkinVertex& sVertex : sWeld.m_vecRingA)
        {
            OxaVec3 vecClosest;
            float fDistance = 0.0f;
            trunkSkin.FindClosestSurfacePoint(sVertex.in_vPosition.GetXYZ(), vecClosest, fDistance, true);
            EXPECT_LT(fDistance, 1e-4f * fTrunkRadius);
        }
        const SBranchSkinRecord& sSkin = pBranch->m_sSkin;
        ASSERT_EQ(sSkin.m_vecRings.front().m_nVertexCount, static_cast<int32_t>(sWeld.m_vecRingA.size()));
        const float fRadius = pBranch->m_fStartRadius;
        for (size_t k = 0; k < sWeld.m_vecRingA.size(); ++k)
        {
            const OxaVec3 vecSkin =
                sSkin.m_cSkin.m_pVertices[sSkin.m_vecRings.front().m_nFirstVertex + k].in_vPosition.GetXYZ();
            EXPECT_LE((vecSkin - sWeld.m_vecRingA[k].in_vPosition.GetXYZ()).Length(), 0.011f * fRadius);
        }
        EXPECT_GT(sSkin.m_cSkin2.m_uiNumVertices, 0u);
        EXPECT_GT(sSkin.m_cSkin2.m_uiNumIndices, 0u);
        for (uint32_t i = 0; i < sSkin.m_cSkin2.m_uiNumIndices; ++i)
            ASSERT_LT(sSkin.m_cSkin2.m_pIndices[i], sSkin.m_cSkin2.m_uiNumVertices);
    }
    EXPECT_GT(nWelded, 0u);
}

TEST(BranchWeldModel, WeldRingsAreTheSameOnOneAndEightThreads)
{
    CWindTypeSysApp sysApp;
    CSysAppScope scope{sysApp};
    const int nThreads = omp_get_max_threads();
    std::vector<unsigned char> avecBytes[2];
    for (int nRun = 0; nRun < 2; ++nRun)
    {
        omp_set_num_threads(nRun == 0 ? 1 : 8);
        CSampleTreeKit tree({"welded", 6, 0, 0});
        WeldModelSetup(tree);
        tree.ComputeSynchronously();
        avecBytes[nRun] = WeldRingBytes(*tree.Branches());
    }
    omp_set_num_threads(nThreads);
    ASSERT_FALSE(avecBytes[0].empty());
    EXPECT_TRUE(avecBytes[0] == avecBytes[1]);
}
