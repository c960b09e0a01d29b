// Splits of a branch skin: the decision (chance, seed, the branches and settings that refuse a split, with
// their messages) and the two sides a split ring turns into, with a spine for each side.
#include "BranchNodeFixture.h"
#include "BranchSkinKit.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace BranchProperty;

class BranchSplits : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            SetInt(eUAbsolute, 4); // four U tiles
            m_branch.m_fStartRadius = 1.0f;
        }
        // Rings of radius 1 along z, 13 vertices each (four tiles of three segments), then the split.
        void Split(int nRings)
        {
            BuildStraightSkinRecord(m_branch.m_sSkin, std::vector<float>(static_cast<size_t>(nRings), 1.0f), 1.0f, 13);
            m_branch.ComputeSplits(m_branch.m_sSkin, 0);
            ASSERT_NE(m_branch.m_sSkin.m_pSplitRings, nullptr);
        }
        const std::vector<SFrameVertex>& Side(int nSide) const
        {
            return (*m_branch.m_sSkin.m_pSplitRings)[static_cast<size_t>(nSide)];
        }
};
} // namespace

TEST_F(BranchSplits, Decision)
{
    struct SCase
    {
            const char* m_szName;
            float m_fChance;
            int m_nUTiles;
            bool m_bBroken;
            bool m_bSubD;
            int16_t m_nState;
            std::vector<int32_t> m_vecMessages;
    };
    const SCase aCases[] = {
        {"chance 1", 1.0f, 4, false, false, 2, {}},
        {"chance 0", 0.0f, 1, false, true, 1, {}},
        {"broken", 1.0f, 4, true, false, 1, {}},
        {"one U tile", 0.5f, 1, false, false, 1, {26}},
        {"subdivision skin", 0.5f, 4, false, true, 1, {27}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        CGenerator generator{&m_model};
        m_branch.SetGenerator(&generator);
        SetFloat(eBranchRecordSkinSplitsChance, sCase.m_fChance);
        m_branch.m_bBroken = sCase.m_bBroken;
        if (sCase.m_bSubD)
        {
            m_branch.PrepareSubDAttachment();
            m_branch.m_uBranchFlags |= CBranchNode::c_uBranchSubD;
        }
        else
            m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchSubD);
        for (const int32_t nSeed : {0, 7, 9998, 123457})
        {
            SetInt(eBranchRecordSkinSplitsSeed, nSeed);
            m_branch.DecideSplit(static_cast<float>(sCase.m_nUTiles));
            EXPECT_EQ(m_branch.m_nSplitState, sCase.m_nState) << nSeed;
        }
        MergeMessages(&generator.m_sMessageCollector);
        std::vector<int32_t> vecIds;
        for (const SMergedMessage& sMessage : generator.m_sMessageCollector.m_vecMergedMessages)
            if (!sMessage.m_setReporters.empty())
                vecIds.push_back(sMessage.m_nId);
        EXPECT_EQ(vecIds, sCase.m_vecMessages);
        m_branch.SetGenerator(&m_generator);
    }

    // A chance between 0 and 1 follows the seed's table entry, the same on every run.
    SetFloat(eBranchRecordSkinSplitsChance, 0.5f);
    m_branch.m_bBroken = false;
    m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchSubD);
    int nSplits = 0;
    for (int32_t nSeed = 0; nSeed < 40; ++nSeed)
    {
        SetInt(eBranchRecordSkinSplitsSeed, nSeed);
        m_branch.DecideSplit(4.0f);
        const int16_t nFirst = m_branch.m_nSplitState;
        m_branch.DecideSplit(4.0f);
        EXPECT_EQ(m_branch.m_nSplitState, nFirst);
        nSplits += nFirst == 2 ? 1 : 0;
    }
    EXPECT_GT(nSplits, 5);
    EXPECT_LT(nSplits, 35);
}

TEST_F(BranchSplits, BalanceIsKeptInsideTheTiles)
{
    struct SCase
    {
            float m_fBalance;
            int32_t m_nSide1Count; // s1 tiles of 3 segments, plus one
            float m_fSide1Radius;
            bool m_bSmaller;
    };
    for (const SCase& sCase : {SCase{0.0f, 4, 0.125f, true}, SCase{1.0f, 10, 0.875f, false},
                               SCase{0.5f, 7, 0.5f, true}, SCase{0.7f, 10, 0.7f, false}})
    {
        SCOPED_TRACE(sCase.m_fBalance);
        m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchSplitSideSmaller);
        SetFloat(eBranchRecordSkinSplitsBalance, sCase.m_fBalance);
        Split(3);
        EXPECT_EQ(Side(0).front().m_nVertexCount, sCase.m_nSide1Count);
        EXPECT_EQ(Side(1).front().m_nVertexCount, 14 - sCase.m_nSide1Count);
        EXPECT_NEAR(Side(0).front().m_fRadius, sCase.m_fSide1Radius, 1e-6f);
        EXPECT_NEAR(Side(1).front().m_fRadius, 1.0f - sCase.m_fSide1Radius, 1e-6f);
        EXPECT_EQ((m_branch.m_uBranchFlags & CBranchNode::c_uBranchSplitSideSmaller) != 0, sCase.m_bSmaller);
    }
}

TEST_F(BranchSplits, RingsTurnIntoTwoCircles)
{
    SetFloat(eBranchRecordSkinSplitsBalance, 0.5f);
    SetFloat(eBranchRecordSkinSplitsSmoothInner, 0.5f);
    Split(5);
    for (int nSide = 0; nSide < 2; ++nSide)
        ASSERT_EQ(Side(nSide).size(), 5u);

    // The base ring keeps its shape.
    for (int k = 0; k < 13; ++k)
    {
        const OxaVec3 v = SkinKitPosition(m_branch.m_sSkin, 0, k);
        EXPECT_NEAR(std::hypot(v.x, v.y), 1.0f, 1e-5f) << k;
    }
    // At the tip: two circles of radius 1/2 touching at the centre, each side around its own centre, and
    // the side spines end on those centres.
    const OxaVec3 P = m_branch.m_sSkin.m_vecRings[4].m_vecPosition;
    const OxaVec3 Z1 = Side(0).back().m_vecPosition;
    const OxaVec3 Z2 = Side(1).back().m_vecPosition;
    EXPECT_NEAR((Z1 - P).Length(), 0.5f, 1e-5f);
    EXPECT_NEAR((Z2 - P).Length(), 0.5f, 1e-5f);
    EXPECT_NEAR((Z1 + Z2 - P * 2.0f).Length(), 0.0f, 1e-5f);
    for (int k = 0; k < 13; ++k)
    {
        const OxaVec3 v = SkinKitPosition(m_branch.m_sSkin, 4, k);
        EXPECT_NEAR((v - (k <= 6 ? Z1 : Z2)).Length(), 0.5f, 1e-5f) << k;
    }
    EXPECT_NEAR((SkinKitPosition(m_branch.m_sSkin, 4, 0) - P).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((SkinKitPosition(m_branch.m_sSkin, 4, 6) - P).Length(), 0.0f, 1e-5f);
    // Side spines start on the ring centre and list their vertex ranges.
    EXPECT_NEAR((Side(0).front().m_vecPosition - m_branch.m_sSkin.m_vecRings[0].m_vecPosition).Length(), 0.0f, 1e-6f);
    EXPECT_EQ(Side(0)[2].m_nFirstVertex, 26);
    EXPECT_EQ(Side(1)[2].m_nFirstVertex, 32);
}

TEST_F(BranchSplits, NoInnerSmoothingPutsTheSplitOnTheSideCirclesFromTheBase)
{
    SetFloat(eBranchRecordSkinSplitsBalance, 0.5f);
    SetFloat(eBranchRecordSkinSplitsSmoothInner, 0.0f);
    Split(4);
    const OxaVec3 P = m_branch.m_sSkin.m_vecRings[0].m_vecPosition;
    // The vertices next to the split meet at the centre; the middle of each side has not moved yet.
    EXPECT_NEAR((SkinKitPosition(m_branch.m_sSkin, 0, 0) - P).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((SkinKitPosition(m_branch.m_sSkin, 0, 6) - P).Length(), 0.0f, 1e-5f);
    EXPECT_NEAR((SkinKitPosition(m_branch.m_sSkin, 0, 12) - P).Length(), 0.0f, 1e-5f);
    const OxaVec3 vecMiddle = SkinKitPosition(m_branch.m_sSkin, 0, 3);
    EXPECT_NEAR(std::hypot(vecMiddle.x, vecMiddle.y), 1.0f, 1e-5f);
}
