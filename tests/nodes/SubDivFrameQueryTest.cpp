// The SubDiv node's frame query and bend profile, on frames laid by hand: the segment that holds a parameter, the
// blended and rolled frame, the distance and radius handed to children, the sunk start, and the bends.
#include "RecordingSysApp.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SubDivNode/SubDivNode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Frames at the points, parameter by arc length, the identity frame turned along each step.
void LayFrames(CSubDivNode& node, const std::vector<OxaVec3>& vecPoints, float fRadius)
{
    node.m_vecFrames.assign(vecPoints.size(), SFrameVertex());
    float fDistance = 0.0f;
    for (size_t k = 0; k < vecPoints.size(); ++k)
    {
        if (k > 0)
            fDistance += (vecPoints[k] - vecPoints[k - 1]).Length();
        node.m_vecFrames[k].m_vecPosition = vecPoints[k];
        node.m_vecFrames[k].m_fDistance = fDistance;
        node.m_vecFrames[k].m_fRadius = fRadius * static_cast<float>(k + 1);
    }
    for (SFrameVertex& sFrame : node.m_vecFrames)
        sFrame.m_fT = fDistance > 0.0f ? sFrame.m_fDistance / fDistance : 0.0f;
}

struct SAnswer
{
        bool m_bResult = false;
        OxaVec3 m_vecPos{-7.0f, -7.0f, -7.0f};
        OxaMatrix3 m_matFrame;
        OxaMatrix3 m_matAttach;
        float m_fDistance = -7.0f;
        float m_fRadius = -7.0f;
        SWeldPoint m_sSegment;
};

SAnswer Ask(CSubDivNode& node, float t, float fRoll)
{
    SAnswer s;
    s.m_sSegment.m_nParentRing = -7;
    s.m_sSegment.m_fRingDistance = -7.0f;
    s.m_bResult = node.EvaluateFrame(-1, s.m_vecPos, s.m_matFrame, s.m_matAttach, s.m_fDistance, t, fRoll,
                                     s.m_fRadius, &s.m_sSegment, 0, nullptr, 0);
    return s;
}

class SubDivFrameQuery : public ::testing::Test
{
    protected:
        SubDivFrameQuery()
        {
            // Along z from the origin, 4 long in steps of 1, radii 0.5, 1, 1.5, ...
            LayFrames(m_node, {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1), OxaVec3(0, 0, 2), OxaVec3(0, 0, 3), OxaVec3(0, 0, 4)},
                      0.5f);
        }
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CSubDivNode m_node;
};
} // namespace

TEST_F(SubDivFrameQuery, TheSegmentFrameDistanceAndRadiusAtAParameter)
{
    m_node.m_fDistanceFromParentBase = 2.0f;
    const SAnswer s0 = Ask(m_node, 0.0f, 0.0f);
    ASSERT_TRUE(s0.m_bResult);
    EXPECT_EQ(s0.m_sSegment.m_nParentRing, 0);
    EXPECT_EQ(s0.m_sSegment.m_fRingDistance, 0.0f);
    EXPECT_EQ(s0.m_vecPos, OxaVec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(s0.m_fRadius, 0.85f * 0.5f, 1e-6f);
    EXPECT_NEAR(s0.m_fDistance, 2.0f, 1e-6f);

    // Inside the third segment: frames 2 and 3, a quarter of the way.
    const SAnswer s = Ask(m_node, 0.5625f, 0.0f);
    ASSERT_TRUE(s.m_bResult);
    EXPECT_EQ(s.m_sSegment.m_nParentRing, 2);
    EXPECT_NEAR(s.m_sSegment.m_fRingDistance, 0.25f, 1e-5f);
    EXPECT_NEAR(s.m_vecPos.z, 2.25f, 1e-5f);
    EXPECT_NEAR(s.m_fDistance, 4.25f, 1e-5f);
    EXPECT_NEAR(s.m_fRadius, 0.85f * (1.5f + 0.25f * 0.5f), 1e-5f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.m_matFrame.GetColumn(i), s.m_matAttach.GetColumn(i));

    // Past the end by more than the slack: false, nothing written; t = 1 on a last frame at 1: the last frame.
    const SAnswer sPast = Ask(m_node, 1.0f + 1e-5f, 0.0f);
    EXPECT_FALSE(sPast.m_bResult);
    EXPECT_EQ(sPast.m_vecPos, OxaVec3(-7.0f, -7.0f, -7.0f));
    EXPECT_EQ(sPast.m_fDistance, -7.0f);
    EXPECT_EQ(sPast.m_fRadius, -7.0f);
    EXPECT_EQ(sPast.m_sSegment.m_nParentRing, -7);
    const SAnswer sEnd = Ask(m_node, 1.0f, 0.0f);
    ASSERT_TRUE(sEnd.m_bResult);
    EXPECT_NEAR(sEnd.m_vecPos.z, 4.0f, 1e-5f);
    EXPECT_EQ(sEnd.m_sSegment.m_nParentRing, 3);
    EXPECT_NEAR(sEnd.m_fRadius, 0.85f * 2.5f, 1e-5f);

    // A failed attachment, or no frames: false.
    m_node.m_bAttachFailed = true;
    EXPECT_FALSE(Ask(m_node, 0.5f, 0.0f).m_bResult);
    m_node.m_bAttachFailed = false;
    CSubDivNode empty;
    EXPECT_FALSE(Ask(empty, 0.0f, 0.0f).m_bResult);
}

TEST_F(SubDivFrameQuery, RollAndBlendedFramesStayOrthonormal)
{
    // A quarter turn puts the side row where the normal row was; the normal row goes to minus the side row.
    const SAnswer s = Ask(m_node, 0.3f, 0.25f);
    ASSERT_TRUE(s.m_bResult);
    const OxaVec3 vecSide = s.m_matFrame.GetColumn(0);
    const OxaVec3 vecNormal = s.m_matFrame.GetColumn(1);
    EXPECT_LT((vecSide - OxaVec3(0.0f, 1.0f, 0.0f)).Length(), 1e-5f);
    EXPECT_LT((vecNormal - OxaVec3(-1.0f, 0.0f, 0.0f)).Length(), 1e-5f);
    EXPECT_LT((s.m_matFrame.GetColumn(2) - OxaVec3(0.0f, 0.0f, 1.0f)).Length(), 1e-6f);

    // Halfway between frames turned a right angle apart the blend is made orthonormal again.
    m_node.m_vecFrames[3].m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
    m_node.m_vecFrames[3].m_vecAxisB = OxaVec3(-1.0f, 0.0f, 0.0f);
    const SAnswer sBlend = Ask(m_node, 0.625f, 0.0f);
    ASSERT_TRUE(sBlend.m_bResult);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(sBlend.m_matFrame.GetColumn(i).Length(), 1.0f, 1e-5f);
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(Dot(sBlend.m_matFrame.GetColumn(i), sBlend.m_matFrame.GetColumn(j)), 0.0f, 1e-5f);
    }
    EXPECT_LT((sBlend.m_matFrame.GetColumn(0) - OxaVec3(1.0f, 1.0f, 0.0f).Normalized()).Length(), 1e-5f);

    // Frames a third of a turn apart about (1, 1, 1) (the rows x, y, z become y, z, x): halfway the blended rows
    // lean on each other, and each loses its parts along the rows before it.
    m_node.m_vecFrames[3].m_vecAxisA = OxaVec3(0.0f, 1.0f, 0.0f);
    m_node.m_vecFrames[3].m_vecAxisB = OxaVec3(0.0f, 0.0f, 1.0f);
    m_node.m_vecFrames[3].m_vecAxisC = OxaVec3(1.0f, 0.0f, 0.0f);
    const SAnswer sFar = Ask(m_node, 0.625f, 0.0f);
    ASSERT_TRUE(sFar.m_bResult);
    const OxaVec3 avecExpected[3] = {OxaVec3(1.0f, 1.0f, 0.0f).Normalized(), OxaVec3(-1.0f, 1.0f, 2.0f).Normalized(),
                                     OxaVec3(1.0f, -1.0f, 1.0f).Normalized()};
    for (int i = 0; i < 3; ++i)
        EXPECT_LT((sFar.m_matFrame.GetColumn(i) - avecExpected[i]).Length(), 1e-5f) << i;
}

TEST_F(SubDivFrameQuery, ASunkStartShiftsEveryPointAlongTheSecondFrame)
{
    // The second frame's direction, not the segment's, gives the shift.
    m_node.m_vecFrames[1].m_vecAxisC = OxaVec3(1.0f, 0.0f, 0.0f);
    std::vector<OxaVec3> vecBefore;
    for (const float t : {0.0f, 0.4f, 1.0f})
        vecBefore.push_back(Ask(m_node, t, 0.0f).m_vecPos);
    m_node.m_fSink = 0.5f;
    const float fSink = m_node.GetScaledSink();
    ASSERT_NE(fSink, 0.0f);
    size_t i = 0;
    for (const float t : {0.0f, 0.4f, 1.0f})
    {
        const SAnswer s = Ask(m_node, t, 0.0f);
        ASSERT_TRUE(s.m_bResult);
        EXPECT_LT((s.m_vecPos - (vecBefore[i++] - OxaVec3(fSink, 0.0f, 0.0f))).Length(), 1e-5f);
    }
}

TEST_F(SubDivFrameQuery, BendProfile)
{
    std::vector<std::pair<float, float>> vecBends;
    m_node.GetSpineSegment(vecBends);
    ASSERT_EQ(vecBends.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(vecBends[i].second, 0.0f);
    EXPECT_EQ(vecBends.front().first, 0.0f);
    EXPECT_EQ(vecBends.back().first, 1.0f);
    EXPECT_NEAR(vecBends[2].first, 0.5f, 1e-6f);

    // A right-angle corner at frame 2.
    LayFrames(m_node, {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1), OxaVec3(0, 0, 2), OxaVec3(1, 0, 2), OxaVec3(2, 0, 2)}, 1.0f);
    m_node.GetSpineSegment(vecBends);
    ASSERT_EQ(vecBends.size(), 5u);
    EXPECT_NEAR(vecBends[2].second, 90.0f, 1e-4f);
    EXPECT_NEAR(vecBends[1].second, 0.0f, 1e-4f);
    EXPECT_NEAR(vecBends[3].second, 0.0f, 1e-4f);

    // Two frames leave the list as it was.
    LayFrames(m_node, {OxaVec3(0, 0, 0), OxaVec3(0, 0, 1)}, 1.0f);
    vecBends = {{0.3f, 7.0f}};
    m_node.GetSpineSegment(vecBends);
    ASSERT_EQ(vecBends.size(), 1u);
    EXPECT_EQ(vecBends[0].second, 7.0f);
}
