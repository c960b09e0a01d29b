// Freehand bends replayed on a straight branch spine of eleven points one apart along +z: a bend of one
// segment, a twist that ramps to the grab, the bend index that limits the bends in force, and a shifting bend
// that resamples the spine evenly by arc length.
#include "BranchSkinPhaseFixture.h"
#include "ForceBoxFixture.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/core/NodeEditData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class BranchFreehandBends : public BranchSkinPhaseFixture
{
    protected:
        void SetUp() override
        {
            BranchSkinPhaseFixture::SetUp();
            m_branch.CreateEditData();
        }
        void StraightSpine()
        {
            m_branch.m_vecSpine.assign(11, SFrameVertex());
            for (size_t k = 0; k < 11; ++k)
            {
                m_branch.m_vecSpine[k].m_vecPosition = OxaVec3(0.0f, 0.0f, static_cast<float>(k));
                m_branch.m_vecSpine[k].m_fDistance = static_cast<float>(k);
                SetSpinePointFrame(m_branch.m_vecSpine[k], OxaMatrix3());
            }
            m_branch.m_fSpineLength = 10.0f;
            m_branch.m_matFrame = OxaMatrix3();
            m_branch.SetState(CNode::c_uiStateValidPosition, true);
        }
        // One bend in force, grabbed and pulled by vecPull.
        void UseBend(float fPivot, float fGrab, const OxaVec3& vecPull, bool bShift = false)
        {
            SFreehandBend sBend;
            sBend.m_fPivot = fPivot;
            sBend.m_fGrab = fGrab;
            sBend.m_vecBendPos = OxaVec3(0.0f, 0.0f, 1.0f);
            sBend.m_vecGrabAtBend = OxaVec3(0.0f, 0.0f, 1.0f) + vecPull;
            sBend.m_bShift = bShift;
            m_branch.m_pEditData->m_vecBends = {sBend};
            m_branch.m_pEditData->m_nCurrentBendIndex = 1;
        }
        OxaVec3 P(size_t k) const { return m_branch.m_vecSpine.at(k).m_vecPosition; }
        float Segment(size_t k) const { return (P(k) - P(k - 1)).Length(); }
};
} // namespace

TEST_F(BranchFreehandBends, PivotAtTheGrabBendsOneSegmentAndKeepsTheLengths)
{
    StraightSpine();
    UseBend(0.5f, 0.5f, OxaVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_branch.GetBendCount(), 1);
    m_branch.ApplyFreehandBends();
    ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
    // Points up to the pivot stay; point 6 turns 45 degrees toward +x about point 5; the rest follow.
    for (size_t k = 0; k <= 5; ++k)
        ExpectNearVector(P(k), OxaVec3(0.0f, 0.0f, static_cast<float>(k)), 1e-6f);
    const float c = std::sqrt(0.5f);
    for (size_t k = 6; k < 11; ++k)
    {
        SCOPED_TRACE(k);
        ExpectNearVector(P(k), OxaVec3(c, 0.0f, 5.0f + c) * 1.0f + OxaVec3(c, 0.0f, c) * static_cast<float>(k - 6),
                         1e-5f);
        EXPECT_NEAR(Segment(k), 1.0f, 1e-5f);
        // Each frame's third axis follows the spine.
        ExpectNearVector(m_branch.m_vecSpine[k].m_vecAxisC, OxaVec3(c, 0.0f, c), 1e-5f);
    }
    EXPECT_FLOAT_EQ(m_branch.m_fSpineLength, 10.0f);
}

TEST_F(BranchFreehandBends, BendWithoutShiftKeepsEverySegmentAndTheCurvatureShapesTheFalloff)
{
    // Pivot point 2, grab point 6, pulled by +x: with curvature 0 the falloff is linear, with 0.5 it is the
    // power 5.5, which leaves the points near the pivot almost in place.
    float afPointThree[2] = {};
    const float afCurvature[2] = {0.0f, 0.5f};
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(afCurvature[c]);
        StraightSpine();
        UseBend(0.2f, 0.6f, OxaVec3(1.0f, 0.0f, 0.0f));
        m_branch.m_pEditData->m_vecBends[0].m_fCurvature = afCurvature[c];
        m_branch.ApplyFreehandBends();
        ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
        for (size_t k = 0; k <= 2; ++k)
            ExpectNearVector(P(k), OxaVec3(0.0f, 0.0f, static_cast<float>(k)), 1e-6f);
        for (size_t k = 1; k < 11; ++k)
            EXPECT_NEAR(Segment(k), 1.0f, 1e-5f) << k;
        EXPECT_GT(P(6).x, 0.3f);
        EXPECT_GT(P(10).x, P(6).x);
        // No resampling: the length is the one the spine had.
        EXPECT_EQ(m_branch.m_fSpineLength, 10.0f);
        afPointThree[c] = P(3).x;
    }
    EXPECT_GT(afPointThree[0], 0.1f);
    EXPECT_LT(afPointThree[1], 0.01f);
    EXPECT_GT(afPointThree[1], 0.0f);
}

TEST_F(BranchFreehandBends, TwistRampsToTheGrabAndHoldsToTheTip)
{
    StraightSpine();
    UseBend(0.2f, 0.6f, OxaVec3());
    m_branch.m_pEditData->m_vecBends[0].m_bTwist = true;
    m_branch.m_pEditData->m_vecBends[0].m_fTwist = 40.0f;
    m_branch.ApplyFreehandBends();
    for (size_t k = 0; k < 11; ++k)
    {
        SCOPED_TRACE(k);
        const float fDegrees = k < 2 ? 0.0f : (k < 6 ? 10.0f * static_cast<float>(k - 2) : 40.0f);
        const float a = fDegrees * 3.14159265f / 180.0f;
        ExpectNearVector(m_branch.m_vecSpine[k].m_vecAxisA, OxaVec3(std::cos(a), std::sin(a), 0.0f), 1e-5f);
        ExpectNearVector(P(k), OxaVec3(0.0f, 0.0f, static_cast<float>(k)), 1e-6f);
    }
}

TEST_F(BranchFreehandBends, BendIndexLimitsTheBendsInForce)
{
    StraightSpine();
    UseBend(0.5f, 0.5f, OxaVec3(1.0f, 0.0f, 0.0f));
    m_branch.m_pEditData->m_nCurrentBendIndex = 0;
    m_branch.ApplyFreehandBends();
    for (size_t k = 0; k < 11; ++k)
        ExpectNearVector(P(k), OxaVec3(0.0f, 0.0f, static_cast<float>(k)), 0.0f);
    // Pivots and grabs that are not finite are skipped; out of range they are clamped.
    StraightSpine();
    UseBend(std::nanf(""), 0.5f, OxaVec3(1.0f, 0.0f, 0.0f));
    m_branch.ApplyFreehandBends();
    for (size_t k = 0; k < 11; ++k)
        ExpectNearVector(P(k), OxaVec3(0.0f, 0.0f, static_cast<float>(k)), 0.0f);
    StraightSpine();
    UseBend(0.5f, 7.0f, OxaVec3(1.0f, 0.0f, 0.0f));
    m_branch.ApplyFreehandBends();
    EXPECT_GT(P(10).x, 0.5f);
}

TEST_F(BranchFreehandBends, ShiftMovesThePointsAndResamplesEvenly)
{
    StraightSpine();
    UseBend(0.5f, 1.0f, OxaVec3(2.0f, 0.0f, 0.0f), true);
    m_branch.ApplyFreehandBends();
    ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
    // The tip moved by the whole pull; the spine is longer and evenly spaced by arc length.
    ExpectNearVector(P(10), OxaVec3(2.0f, 0.0f, 10.0f), 1e-4f);
    ExpectNearVector(P(0), OxaVec3(0.0f, 0.0f, 0.0f), 1e-6f);
    // The bent polyline is straight but for the corner at the pivot: the points lie a tenth of its length
    // apart along it, so every chord is that long but the one that cuts the corner.
    const float fStep = m_branch.m_fSpineLength / 10.0f;
    EXPECT_NEAR(m_branch.m_fSpineLength, 5.0f + std::sqrt(25.0f + 4.0f), 1e-3f);
    int nShorter = 0;
    for (size_t k = 1; k < 11; ++k)
    {
        EXPECT_LE(Segment(k), fStep + 1e-4f) << k;
        if (Segment(k) < fStep - 1e-3f)
            ++nShorter;
    }
    EXPECT_LE(nShorter, 1);
}
