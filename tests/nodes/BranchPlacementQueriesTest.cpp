// The branch's spine and placement queries on hand-built spines: the alignment settings placement reads,
// points, frames and parameters along the level-0 spine, the placement from a picked point, the start point
// and frames, the nearest spine point and the start points collected down the tree.
#include "BranchNodeFixture.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/SpineFrame.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float c_fPlacementNaN = std::numeric_limits<float>::quiet_NaN();
const float c_fPlacementHalfRoot = std::sqrt(0.5f);

// A spine that rises 2 along +z and then runs 2 along +x: t and arc length 0, 2, 4 (t 0, 0.5, 1), radii 1,
// 0.75 and 0.5, frames that turn from +z to +x about +y (the middle point's half way).
std::vector<SFrameVertex> PlacementBentSpine()
{
    std::vector<SFrameVertex> vecSpine(3);
    const OxaVec3 aPositions[3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 2.0f}};
    const OxaVec3 aAxisA[3] = {
        {1.0f, 0.0f, 0.0f}, {c_fPlacementHalfRoot, 0.0f, -c_fPlacementHalfRoot}, {0.0f, 0.0f, -1.0f}};
    const OxaVec3 aAxisC[3] = {
        {0.0f, 0.0f, 1.0f}, {c_fPlacementHalfRoot, 0.0f, c_fPlacementHalfRoot}, {1.0f, 0.0f, 0.0f}};
    for (size_t i = 0; i < 3; ++i)
    {
        SFrameVertex& sPoint = vecSpine[i];
        sPoint.m_vecPosition = aPositions[i];
        sPoint.m_vecAxisA = aAxisA[i];
        sPoint.m_vecAxisB = OxaVec3(0.0f, 1.0f, 0.0f);
        sPoint.m_vecAxisC = aAxisC[i];
        sPoint.m_fDistance = 2.0f * static_cast<float>(i);
        sPoint.m_fT = 0.5f * static_cast<float>(i);
        sPoint.m_fRadius = 1.0f - 0.25f * static_cast<float>(i);
    }
    return vecSpine;
}

void ExpectOrthonormalFrame(const OxaMatrix3& matFrame)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(matFrame.GetColumn(i).Length(), 1.0f, 1e-5f) << i;
        for (int j = i + 1; j < 3; ++j)
            EXPECT_NEAR(Dot(matFrame.GetColumn(i), matFrame.GetColumn(j)), 0.0f, 1e-5f) << i << j;
    }
    // Right-handed: the third axis is the first across the second.
    EXPECT_NEAR(Dot(Cross(matFrame.GetColumn(0), matFrame.GetColumn(1)), matFrame.GetColumn(2)), 1.0f, 1e-5f);
}

void ExpectNearVec(const OxaVec3& a, const OxaVec3& b, float fTolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, fTolerance);
    EXPECT_NEAR(a.y, b.y, fTolerance);
    EXPECT_NEAR(a.z, b.z, fTolerance);
}

class BranchPlacementQueries : public BranchNodeFixture
{
    protected:
        void SetUp() override
        {
            BranchNodeFixture::SetUp();
            m_branch.m_sSkin.m_vecRings = PlacementBentSpine();
            m_branch.m_fStartRadius = 0.4f;
        }
        std::vector<SFrameVertex>& Rings() { return m_branch.m_sSkin.m_vecRings; }
        // The placement from a pick on the surface whose normal is +x (A = +y, B = +z), seen along vecView.
        bool Pick(const OxaVec3& vecPoint, const OxaVec3& vecView, float& fStart, float& fRoll)
        {
            return m_branch.ProjectPointToPlacement(vecPoint, OxaVec3(0.0f, 1.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f),
                                                    vecView, fStart, fRoll);
        }
};
} // namespace

TEST_F(BranchPlacementQueries, AlignmentSettingsAndReferenceAxes)
{
    struct SCase
    {
            int nStyle;
            int nStyleEdit; // 0 none
            float fAmount;
            float fAmountEdit;
            int nExpectedStyle;
            float fExpectedAmount;
    };
    const SCase aCases[] = {{1, 0, 0.5f, 0.0f, 1, 0.5f}, {0, 2, 0.5f, 0.25f, 1, 0.75f}, {2, 1, 1.0f, -1.0f, 0, 0.0f}};
    for (const SCase& sCase : aCases)
    {
        m_branch.m_aEdits.clear();
        SetInt(eBranchRecordForcesAlignStyle, sCase.nStyle);
        SetFloat(eBranchRecordForcesAlignAmount, sCase.fAmount);
        m_branch.m_pPropertyValues[eBranchRecordForcesAlignStyle].nEditIndex = -1;
        m_branch.m_pPropertyValues[eBranchRecordForcesAlignAmount].nEditIndex = -1;
        if (sCase.nStyleEdit != 0)
            m_branch.m_aEdits[AddEdit(eBranchRecordForcesAlignStyle)].nOffset = sCase.nStyleEdit;
        if (sCase.fAmountEdit != 0.0f)
            m_branch.m_aEdits[AddEdit(eBranchRecordForcesAlignAmount)].fOffset = sCase.fAmountEdit;
        EXPECT_EQ(m_branch.GetAlignmentMode(), sCase.nExpectedStyle) << sCase.nStyle << " " << sCase.nStyleEdit;
        EXPECT_FLOAT_EQ(m_branch.GetAlignmentStrength(), sCase.fExpectedAmount) << sCase.fAmount;
    }

    OxaVec3 vecFirst;
    OxaVec3 vecSecond;
    m_branch.GetAlignmentVectors(vecFirst, vecSecond);
    EXPECT_EQ(vecFirst, OxaVec3(0.0f, 0.0f, 1.0f)) << "a scripted parent is no branch";
    EXPECT_EQ(vecSecond, OxaVec3(0.0f, 1.0f, 0.0f));
    CBranchNode parent;
    m_branch.LinkTo(&parent, true);
    m_branch.GetAlignmentVectors(vecFirst, vecSecond);
    m_branch.LinkTo(&m_parent, true);
    EXPECT_EQ(vecFirst, OxaVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(vecSecond, OxaVec3(0.0f, 0.0f, 1.0f));
}

TEST_F(BranchPlacementQueries, SpinePointsAtAPointBetweenPointsAndBeyond)
{
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    int nKind = 0;
    float fRadius = 0.0f;
    ASSERT_TRUE(m_branch.GetSpinePointAt(0.5f, vecPos, matFrame, nKind, fRadius));
    EXPECT_EQ(nKind, 16);
    ExpectNearVec(vecPos, OxaVec3(0.0f, 0.0f, 2.0f));
    EXPECT_FLOAT_EQ(fRadius, 0.5f * 0.4f + 0.75f);
    ExpectNearVec(matFrame.GetColumn(2), Rings()[1].m_vecAxisC);

    // A quarter of the second segment: the frame is blended between the points and orthonormal again.
    ASSERT_TRUE(m_branch.GetSpinePointAt(0.625f, vecPos, matFrame, nKind, fRadius));
    ExpectNearVec(vecPos, OxaVec3(0.5f, 0.0f, 2.0f));
    EXPECT_NEAR(fRadius, 0.2f + 0.6875f, 1e-6f);
    ExpectOrthonormalFrame(matFrame);
    const OxaVec3 vecBlend = (Rings()[1].m_vecAxisC * 0.75f + Rings()[2].m_vecAxisC * 0.25f).Normalized();
    ExpectNearVec(matFrame.GetColumn(2), vecBlend);
    ASSERT_TRUE(m_branch.GetSpinePointAt(0.0f, vecPos, matFrame, nKind, fRadius));
    ExpectNearVec(vecPos, OxaVec3(0.0f, 0.0f, 0.0f));

    for (const float t : {1.01f, c_fPlacementNaN})
    {
        nKind = 0;
        EXPECT_FALSE(m_branch.GetSpinePointAt(t, vecPos, matFrame, nKind, fRadius)) << t;
        EXPECT_EQ(nKind, 16);
    }

    // A sunk branch stands back along the second point's third axis.
    m_branch.m_fSink = 0.5f;
    ASSERT_TRUE(m_branch.GetSpinePointAt(1.0f, vecPos, matFrame, nKind, fRadius));
    ExpectNearVec(vecPos, OxaVec3(2.0f, 0.0f, 2.0f) - Rings()[1].m_vecAxisC * 0.5f);
    Rings().resize(1);
    ASSERT_TRUE(m_branch.GetSpinePointAt(0.0f, vecPos, matFrame, nKind, fRadius));
    // No second point to stand back along.
    ExpectNearVec(vecPos, OxaVec3(0.0f, 0.0f, 0.0f));
    Rings().clear();
    EXPECT_FALSE(m_branch.GetSpinePointAt(0.0f, vecPos, matFrame, nKind, fRadius));
}

TEST_F(BranchPlacementQueries, SpineParameterOfAPosition)
{
    struct SCase
    {
            OxaVec3 vecPoint;
            float fExpected;
    };
    const SCase aCases[] = {
        {{0.3f, 0.0f, 1.0f}, 0.25f}, // beside the first segment
        {{1.0f, 0.5f, 2.5f}, 0.75f}, // above the second
        {{3.0f, 0.0f, 2.0f}, 1.0f},  // beyond the tip
        {{0.0f, 0.0f, -1.0f}, 0.0f}, // before the base
        {{1.0f, 0.0f, 1.0f}, 0.25f}, // as near to both segments: the first wins
    };
    for (const SCase& sCase : aCases)
        EXPECT_NEAR(m_branch.FindSpineParameter(sCase.vecPoint), sCase.fExpected, 1e-6f) << sCase.fExpected;

    // Every spine point maps back to its parameter.
    for (int i = 0; i <= 20; ++i)
    {
        const float t = static_cast<float>(i) / 20.0f;
        OxaVec3 vecPos;
        OxaMatrix3 matFrame;
        int nKind = 0;
        float fRadius = 0.0f;
        ASSERT_TRUE(m_branch.GetSpinePointAt(t, vecPos, matFrame, nKind, fRadius));
        EXPECT_NEAR(m_branch.FindSpineParameter(vecPos), t, 1e-5f) << t;
    }

    EXPECT_FLOAT_EQ(m_branch.FindSpineParameter(OxaVec3(c_fPlacementNaN, 0.0f, 0.0f)), -1.0f);
    // A segment without arc length answers its start.
    Rings()[1].m_fDistance = Rings()[0].m_fDistance;
    EXPECT_FLOAT_EQ(m_branch.FindSpineParameter(OxaVec3(0.3f, 0.0f, 1.0f)), 0.0f);
    Rings().resize(1);
    EXPECT_FLOAT_EQ(m_branch.FindSpineParameter(OxaVec3(0.0f, 0.0f, 0.0f)), -1.0f);
}

TEST_F(BranchPlacementQueries, PickPlacementOnTheNearSideWithItsRoll)
{
    const OxaVec3 vecNear(-1.0f, 0.0f, 0.0f);
    struct SCase
    {
            OxaVec3 vecPoint;
            float fRoll;
    };
    // Half way up the first segment; the placement frame's second axis is +y there, its third axis leans
    // toward +x, so a turn from the pick's direction onto +y that runs with the third axis rolls negative.
    const SCase aCases[] = {{{0.5f, 0.0f, 1.0f}, -0.25f},
                            {{-0.5f, 0.0f, 1.0f}, 0.25f},
                            {{0.0f, 0.5f, 1.0f}, 0.0f},
                            {{0.0f, -0.5f, 1.0f}, 0.5f}};
    for (const SCase& sCase : aCases)
    {
        float fStart = -2.0f;
        float fRoll = -2.0f;
        ASSERT_TRUE(Pick(sCase.vecPoint, vecNear, fStart, fRoll)) << sCase.fRoll;
        EXPECT_NEAR(fStart, 0.25f, 1e-6f);
        EXPECT_NEAR(fRoll, sCase.fRoll, 1e-5f) << sCase.vecPoint.x << " " << sCase.vecPoint.y;
    }

    // The frame a child gets is turned as this node's placement turned its own: a quarter turn about z
    // brings the second axis onto -x.
    m_branch.m_matForceRotation.RotateZ(90.0f);
    float fStart = 0.0f;
    float fRoll = 1.0f;
    ASSERT_TRUE(Pick(OxaVec3(-0.5f, 0.0f, 1.0f), vecNear, fStart, fRoll));
    EXPECT_NEAR(fRoll, 0.0f, 1e-5f);
    m_branch.m_matForceRotation = OxaMatrix3();

    // Seen along the surface normal or edge on, nothing is placed; nor without a spine.
    EXPECT_FALSE(Pick(OxaVec3(0.5f, 0.0f, 1.0f), OxaVec3(1.0f, 0.0f, 0.0f), fStart, fRoll));
    EXPECT_FALSE(Pick(OxaVec3(0.5f, 0.0f, 1.0f), OxaVec3(0.0f, 1.0f, 0.0f), fStart, fRoll));
    EXPECT_FALSE(Pick(OxaVec3(0.5f, 0.0f, 1.0f), OxaVec3(c_fPlacementNaN, 0.0f, 0.0f), fStart, fRoll));

    // A spine of one point starts at -1 and rolls from the origin.
    Rings().resize(1);
    ASSERT_TRUE(Pick(OxaVec3(0.0f, -1.0f, 3.0f), vecNear, fStart, fRoll));
    EXPECT_FLOAT_EQ(fStart, -1.0f);
    EXPECT_NEAR(fRoll, AngleBetweenDegrees(OxaVec3(0.0f, -1.0f, 3.0f), OxaVec3(0.0f, 1.0f, 0.0f)) / 360.0f, 1e-5f);
    Rings().clear();
    EXPECT_FALSE(Pick(OxaVec3(0.5f, 0.0f, 1.0f), vecNear, fStart, fRoll));
}

TEST_F(BranchPlacementQueries, PlacementFromASurfacePointSeenAlongTheWorldAxes)
{
    float fStart = 0.0f;
    float fAngle = 0.0f;
    int nValue = 7;
    ASSERT_TRUE(m_branch.FindStartAndAngle(OxaVec3(0.5f, 0.0f, 1.0f), fStart, fAngle, nValue));
    EXPECT_NEAR(fStart, 0.25f, 1e-6f);
    EXPECT_NEAR(fAngle, -0.25f, 1e-5f);
    EXPECT_EQ(nValue, 0);
}

TEST_F(BranchPlacementQueries, StartPointSecondFrameAndFirstFrame)
{
    m_branch.m_vecPos = OxaVec3(5.0f, 6.0f, 7.0f);
    m_branch.m_matFrame.RotateX(30.0f);
    OxaVec3 vecPos;
    OxaVec3 vecDirection;
    OxaMatrix3 matFrame;
    m_branch.GetTipFrame(vecPos, vecDirection);
    EXPECT_EQ(vecPos, m_branch.m_vecPos);
    EXPECT_EQ(vecDirection, Rings()[1].m_vecAxisC);
    ASSERT_TRUE(m_branch.GetSecondSpineFrame(vecPos, matFrame));
    EXPECT_EQ(vecPos, Rings()[1].m_vecPosition);
    EXPECT_EQ(matFrame.GetColumn(0), Rings()[1].m_vecAxisA);
    EXPECT_EQ(matFrame.GetColumn(2), Rings()[1].m_vecAxisC);
    EXPECT_EQ(m_branch.GetFrame(3).GetColumn(2), Rings()[0].m_vecAxisC);

    // One point: its own third axis and frame.
    Rings().erase(Rings().begin() + 1, Rings().end());
    Rings()[0].m_vecAxisC = OxaVec3(0.0f, 1.0f, 0.0f);
    m_branch.GetTipFrame(vecPos, vecDirection);
    EXPECT_EQ(vecDirection, OxaVec3(0.0f, 1.0f, 0.0f));
    ASSERT_TRUE(m_branch.GetSecondSpineFrame(vecPos, matFrame));
    EXPECT_EQ(vecPos, Rings()[0].m_vecPosition);

    Rings().clear();
    m_branch.GetTipFrame(vecPos, vecDirection);
    EXPECT_EQ(vecDirection, OxaVec3(1.0f, 1.0f, 1.0f));
    vecPos = OxaVec3(9.0f, 9.0f, 9.0f);
    EXPECT_FALSE(m_branch.GetSecondSpineFrame(vecPos, matFrame));
    EXPECT_EQ(vecPos, OxaVec3(9.0f, 9.0f, 9.0f)) << "nothing written";
    const OxaMatrix3 matOwn = m_branch.GetFrame(0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matOwn[i], m_branch.m_matFrame[i]);
}

TEST_F(BranchPlacementQueries, NearestPointOfTheFullSpine)
{
    EXPECT_EQ(m_branch.FindNearestSpinePoint(OxaVec3(1.0f, 1.0f, 1.0f)), 0) << "empty full spine";
    m_branch.m_vecSpine = PlacementBentSpine();
    EXPECT_EQ(m_branch.FindNearestSpinePoint(OxaVec3(2.5f, 0.0f, 2.0f)), 2);
    EXPECT_EQ(m_branch.FindNearestSpinePoint(OxaVec3(0.0f, 0.0f, 1.5f)), 1);
    // Half way between the first two points: the first wins.
    EXPECT_EQ(m_branch.FindNearestSpinePoint(OxaVec3(0.0f, 3.0f, 1.0f)), 0);
    // The level-0 rings are not the full spine.
    m_branch.m_vecSpine.resize(1);
    EXPECT_EQ(m_branch.FindNearestSpinePoint(OxaVec3(2.0f, 0.0f, 2.0f)), 0);
}

TEST_F(BranchPlacementQueries, StartPointsOfShownNodesDownTheTree)
{
    CBranchNode child;
    child.LinkTo(&m_branch, true);
    child.m_sSkin.m_vecRings = PlacementBentSpine();
    for (SFrameVertex& sPoint : child.m_sSkin.m_vecRings)
        sPoint.m_vecPosition += OxaVec3(0.0f, 0.0f, 10.0f);
    std::vector<OxaVec3> vecPoints;
    m_branch.CollectSpinePoints(vecPoints);
    EXPECT_EQ(vecPoints, (std::vector<OxaVec3>{OxaVec3(0.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 10.0f)}));

    // A culled or hidden node gives no point, but its children still do; so does one without a spine.
    for (int nCase = 0; nCase < 3; ++nCase)
    {
        m_branch.SetState(CNode::c_uiStateCulledByGeneration, nCase == 0);
        m_branch.SetHidden(nCase == 1);
        if (nCase == 2)
            Rings().clear();
        vecPoints.clear();
        m_branch.CollectSpinePoints(vecPoints);
        EXPECT_EQ(vecPoints, std::vector<OxaVec3>{OxaVec3(0.0f, 0.0f, 10.0f)}) << nCase;
    }
    // Nor does a node without a parent.
    child.LinkTo(nullptr, true);
    vecPoints.clear();
    child.CollectSpinePoints(vecPoints);
    EXPECT_TRUE(vecPoints.empty());
}
