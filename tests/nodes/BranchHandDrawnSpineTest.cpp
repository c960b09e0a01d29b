// The hand-drawn spine of a branch: the drawn curve carried into the scene and sampled, the frames and turns
// along it, its growth along the drawn turns under box forces, and curves that give no spine.
#include "ForceBoxFixture.h"
#include "ScriptedNode.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/GrowthCollision.h"
#include "nodes/BranchNode/HandDrawnWork.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/Skin.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/MessageCollector.h"

#include <cmath>
#include <limits>

namespace
{
using namespace BranchProperty;

// A branch on a scripted parent of size scalar 1 with a hand-drawn record; its start at (1, 2, 3) with the
// identity frame.
class BranchHandDrawnSpine : public CForceBoxFixture
{
    protected:
        void SetUp() override
        {
            m_parent.SetGenerator(&m_parentGenerator);
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_parent.m_fnLength = [](const CScriptedNode&) { return 100.0f; };
            // The lambda reads m_fParentSize at call time, so a test can resize the parent between
            // two Compute calls without setting up the node again.
            m_parent.m_fnEffectiveSizeScalar = [this](const CScriptedNode&) { return m_fParentSize; };
            m_branch.SetGenerator(&m_generator);
            m_branch.LinkTo(&m_parent, true);
            m_branch.m_vecPos = OxaVec3(1.0f, 2.0f, 3.0f);
            m_branch.m_pHandDrawn = new SHandDrawnData();
            SetFloat(eSegmentsInfluence, 1.0f);
            SetInt(eObstructionMaxIterations, 30);
            SetFloat(eObstructionDeflectionLimit, 0.5f);
            SetFloat(eObstructionTolerance, 0.1f);
            SetInt(eObstructionGiveUpAction, 4);
            SetInt(eObstructionHitBackfaces, 1);
        }

        // SetFloat and SetInt write different members of a record, and nothing here checks the
        // choice, so the caller must pick the setter that fits the property.
        void SetFloat(int nRecord, float fValue) { m_branch.m_pPropertyValues[nRecord].fValue = fValue; }
        void SetInt(int nRecord, int32_t nValue) { m_branch.m_pPropertyValues[nRecord].nValue = nValue; }
        SHandDrawnData& Record() { return *m_branch.m_pHandDrawn; }
        // Control points, the accuracy and the drawn point count.
        void Draw(const std::vector<OxaVec3>& vecPoints, int nAccuracy, size_t nDrawn)
        {
            Record().TransformedControlPoints = vecPoints;
            // The drawn points are zeros because just their count matters to these tests. It adds
            // to the sampling: accuracy 50 with 10 drawn points gives 80 samples, while accuracy
            // 11 with none gives 11.
            Record().HandDrawnPoints.assign(nDrawn, OxaVec3(0.0f, 0.0f, 0.0f));
            SetInt(eSegmentsAccuracy, nAccuracy);
        }
        // A straight curve of length 20 along +Z in one segment, 11 samples 2 apart.
        void DrawStraight() { Draw({{0, 0, 0}, {0, 0, 20.0f / 3.0f}, {0, 0, 40.0f / 3.0f}, {0, 0, 20}}, 11, 0); }
        // Raises the valid state before computing, because a failed run clears it. Without this a
        // failure in one case would still show in Valid() after the next, good one.
        void Compute()
        {
            m_branch.SetState(CNode::c_uiStateValidPosition, true);
            m_branch.ComputeHandDrawnSpine(false);
        }
        bool Valid() const { return m_branch.TestState(CNode::c_uiStateValidPosition); }
        // Dereferences the work data of the branch, which SetUp does not create, so tests read the
        // samples after Compute.
        const std::vector<OxaVec3>& Samples() const { return m_branch.m_pHandDrawnWork->m_vecSamples; }
        // Merges what the branch's generator collected and returns the ids of messages that have
        // at least one reporter. The merged list is then cleared, so that a test with several runs
        // does not meet the id of an earlier run again.
        std::vector<int32_t> ReportedMessages()
        {
            MergeMessages(&m_generator.m_sMessageCollector);
            std::vector<int32_t> vecIds;
            for (const SMergedMessage& sMessage : m_generator.m_sMessageCollector.m_vecMergedMessages)
                if (!sMessage.m_setReporters.empty())
                    vecIds.push_back(sMessage.m_nId);
            m_generator.m_sMessageCollector.m_vecMergedMessages.clear();
            return vecIds;
        }
        // Adds the box and registers it with the branch, then sets the collide action on the force
        // itself through the pointer. A force without behaviours gets no action but is still
        // returned.
        CForceObject* AddBox(const OxaVec3& vecCentre, float fScale, int nAction)
        {
            CForceObject* pForce = AddBoxForce(vecCentre, fScale);
            m_branch.AddForceEntry(pForce, true);
            if (!pForce->m_vecBehaviors.empty())
                pForce->m_vecBehaviors[0].m_eCollideAction = nAction;
            return pForce;
        }
        void ExpectFiniteSpine()
        {
            // ASSERT leaves this helper at the first bad value, which keeps the output short on a
            // spine of a million points. It does not end the calling test.
            for (const SFrameVertex& sPoint : m_branch.m_vecSpine)
                for (const OxaVec3& v : {sPoint.m_vecPosition, sPoint.m_vecAxisA, sPoint.m_vecAxisB, sPoint.m_vecAxisC})
                    ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }

        float m_fParentSize = 1.0f;
        // Members are destroyed in reverse order, so the branch goes first, while its parent and
        // both generators still exist. Parent and branch have separate generators, and
        // ReportedMessages reads the branch's one.
        CGenerator m_parentGenerator{&m_model};
        CGenerator m_generator{&m_model};
        CScriptedNode m_parent{"parent"};
        CBranchNode m_branch;
};

// Unsigned angle from 0 to 180 degrees; the inputs need not have unit length, since a common
// factor cancels in atan2. For (1, 0, 0) and (0, 2, 0) it is atan2(2, 0), or 90 degrees. An acos
// of the dot product would be too coarse for the 0.02 degree tolerance used below: one float step
// under 1 already reads as about 0.02 degrees.
float AngleDegrees(const OxaVec3& a, const OxaVec3& b)
{
    return std::atan2(Cross(a, b).Length(), Dot(a, b)) * 57.29578f;
}

// The diagonal pairs check unit length and the others right angles. Handedness is not checked, so
// a mirrored frame passes as well.
void ExpectOrthonormal(const OxaMatrix3& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(Dot(m.GetColumn(i), m.GetColumn(j)), i == j ? 1.0f : 0.0f, 1e-4f);
}

// A tolerance of 0 demands equal entries, and a NaN entry fails at any tolerance.
void ExpectSameMatrix(const OxaMatrix3& a, const OxaMatrix3& b, float fTolerance)
{
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(a.m[k], b.m[k], fTolerance) << "entry " << k;
}
} // namespace

TEST_F(BranchHandDrawnSpine, SamplingCarriesTheCurveIntoTheScene)
{
    // P3 ends the first segment and starts the second. One segment takes 4 points and each further
    // one adds 3, hence 4 and 7 points in the two lists.
    const OxaVec3 P0(0, 0, 0), P3(1, 2, 6);
    const std::vector<OxaVec3> vecOne = {P0, {0, 0, 2}, {1, 0, 4}, P3};
    const std::vector<OxaVec3> vecTwo = {P0, {0, 0, 2}, {1, 0, 4}, P3, {2, 2, 7}, {3, 2, 8}, {3, 3, 10}};
    const OxaVec3 o(1, 2, 3);
    // One curve with the sizes and offsets applied to it. The sample count is the same throughout,
    // as each case is drawn with the same accuracy and drawn point count.
    struct SCase
    {
            const char* m_szName;
            std::vector<OxaVec3> m_vecPoints;
            float m_fStoredSize;
            float m_fParentSize;
            size_t m_nOffsets;
            size_t m_nSamples;
            OxaVec3 m_vecLast; // in the scene
    };
    // The scale is the parent's size over the stored size. With 2 over 1 the end P3 = (1, 2, 6)
    // becomes (2, 4, 12), which lands at (3, 6, 15) in the scene. Offsets count when there is one
    // for each control point: 3 for 4 points are dropped, 4 for 4 points shift the curve by 1
    // along Z.
    const SCase asCases[] = {
        {"one segment", vecOne, 1.0f, 1.0f, 0, 80, o + P3},
        {"two segments", vecTwo, 1.0f, 1.0f, 0, 80, o + OxaVec3(3, 3, 10)},
        {"a stored size of 0 counts as 1", vecOne, 0.0f, 1.0f, 0, 80, o + P3},
        {"a doubled size doubles the curve", vecOne, 1.0f, 2.0f, 0, 80, o + P3 * 2.0f},
        {"offsets one short are ignored", vecOne, 1.0f, 1.0f, 3, 80, o + P3},
        {"offsets of every point move it", vecOne, 1.0f, 1.0f, 4, 80, o + P3 + OxaVec3(0, 0, 1)},
        // Points past the last whole segment are never read.
        {"five points use one segment", {P0, {0, 0, 2}, {1, 0, 4}, P3, {9, 9, 9}}, 1.0f, 1.0f, 0, 80, o + P3},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        Draw(sCase.m_vecPoints, 50, 10);
        // The record and the parent size outlive a case, so each case writes every value it
        // depends on; otherwise the doubled size would carry over into the cases after it.
        Record().m_fStartSizeScalar = sCase.m_fStoredSize;
        m_fParentSize = sCase.m_fParentSize;
        Record().ControlPointOffsets.assign(sCase.m_nOffsets, OxaVec3(0, 0, 1));
        Compute();
        ASSERT_TRUE(Valid());
        // ASSERT, because the checks below read the first and last sample and divide by the count
        // less one.
        ASSERT_EQ(Samples().size(), sCase.m_nSamples);
        ASSERT_EQ(m_branch.m_vecSpine.size(), sCase.m_nSamples);
        ExpectNearVector(Samples().front(), o + (sCase.m_nOffsets == 4 ? OxaVec3(0, 0, 1) : OxaVec3(0, 0, 0)));
        ExpectNearVector(Samples().back(), sCase.m_vecLast, 1e-4f);
        EXPECT_EQ(Record().bSpineBuilt, 1);
        // Guards the next check, which two lengths of 0 would also pass.
        EXPECT_GT(m_branch.m_fSpineLength, 0.0f);
        EXPECT_FLOAT_EQ(m_branch.m_fReportedLength, m_branch.m_fSpineLength);
        // The samples are spaced evenly by arc length: no chord is longer than the step, and the chords add up
        // to the length but for the corners the chords cut.
        const float fStep = m_branch.m_fSpineLength / static_cast<float>(sCase.m_nSamples - 1);
        float fSum = 0.0f;
        for (size_t k = 0; k + 1 < Samples().size(); ++k)
        {
            const float fChord = (Samples()[k + 1] - Samples()[k]).Length();
            // A chord is at most as long as the arc it spans, so the factor 1.001 just absorbs
            // rounding. Samples spaced evenly by curve parameter would fail here where the curve
            // runs faster than its average.
            ASSERT_LE(fChord, fStep * 1.001f) << k;
            fSum += fChord;
        }
        EXPECT_NEAR(fSum, m_branch.m_fSpineLength, 1e-2f * m_branch.m_fSpineLength);
    }
}

TEST_F(BranchHandDrawnSpine, TheCurveOffsetAndTheRollTurnTheSceneFrame)
{
    // The curve leaves along +Z and bends towards +X, so its end (3, 0, 3) moves under a turn
    // about Y and a missing roll shows up.
    Draw({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {3, 0, 3}}, 10, 0);
    Record().m_vecOffset = OxaVec3(0, 1, 0);
    SetFloat(eSpineRoll, 0.5f); // 90 degrees about the frame's Y axis
    Compute();
    ASSERT_TRUE(Valid());
    OxaMatrix3 matExpected;
    matExpected.RotateY(90.0f);
    ExpectSameMatrix(m_branch.m_pHandDrawnWork->m_matScene, matExpected, 1e-6f);
    // The start (1, 2, 3) plus the curve offset (0, 1, 0). The offset lies on the axis of the
    // roll, so turning it would not change this origin.
    const OxaVec3 o = OxaVec3(1, 3, 3);
    ExpectNearVector(m_branch.m_pHandDrawnWork->m_vecSceneOrigin, o);
    ExpectNearVector(Samples().back(), o + TransformByMatrix3x3(OxaVec3(3, 0, 3), matExpected));
}

TEST_F(BranchHandDrawnSpine, FramesFollowTheCurveAndTwistWithTheRollCurve)
{
    // A quarter circle in the XZ plane.
    const size_t m = 41;
    // The samples go straight into BuildHandDrawnFrames, without Compute. The circle has radius 1
    // about (1, 0, 0) and runs from the origin, heading along +Z, to (1, 0, 1) in 40 steps of 2.25
    // degrees.
    std::vector<OxaVec3> vecSamples(m);
    for (size_t k = 0; k < m; ++k)
    {
        const float a = 1.5707964f * static_cast<float>(k) / static_cast<float>(m - 1);
        vecSamples[k] = OxaVec3(1.0f - std::cos(a), 0.0f, std::sin(a));
    }
    std::vector<float> vecFlat(m, 0.0f), vecRising(m);
    // The roll rises from 0 to 5 degrees over the curve. Each value is the whole twist at that
    // sample and not an increment: sample 20 has 2.5 degrees.
    for (size_t k = 0; k < m; ++k)
        vecRising[k] = 5.0f * static_cast<float>(k) / static_cast<float>(m - 1);
    std::vector<OxaMatrix3> vecFlatFrames, vecFlatTurns, vecFrames, vecTurns;
    OxaMatrix3 matScene;
    // Turning the scene about Z takes its X and Y axes out of line with the plane of the path but
    // leaves its third axis along the curve's first direction.
    matScene.RotateZ(30.0f);
    BuildHandDrawnFrames(vecSamples, matScene, vecFlat, vecFlatFrames, vecFlatTurns);
    BuildHandDrawnFrames(vecSamples, matScene, vecRising, vecFrames, vecTurns);
    ASSERT_EQ(vecFrames.size(), m);
    ASSERT_EQ(vecTurns.size(), m);
    // Frame 0 starts from the scene frame half turned, then leans by the first step's small angle.
    ExpectNearVector(vecFlatFrames[0].GetColumn(0), matScene.GetColumn(0) * -1.0f, 0.05f);
    // Stops one short of the end because the last sample has no next point to aim at; its frame is
    // checked after the loop.
    for (size_t k = 0; k + 1 < m; ++k)
    {
        SCOPED_TRACE(k);
        ExpectOrthonormal(vecFrames[k]);
        ExpectNearVector(vecFlatFrames[k].GetColumn(2), (vecSamples[k + 1] - vecSamples[k]).Normalized(), 1e-4f);
        // The roll turns a frame about its own third axis, so the direction along the path must be
        // the same with and without it.
        ExpectNearVector(vecFrames[k].GetColumn(2), vecFlatFrames[k].GetColumn(2), 1e-5f);
        EXPECT_NEAR(AngleDegrees(vecFrames[k].GetColumn(0), vecFlatFrames[k].GetColumn(0)), vecRising[k], 0.02f);
        // The flat curve keeps the frame from rolling about the path's plane normal (the Y axis here).
        if (k >= 1)
        {
            // One step bends the path by 2.25 degrees, whose cosine is about 0.9992. The tolerance
            // of 0.002 allows about 3.6 degrees, so a half turn or a flip between neighbours
            // fails.
            EXPECT_NEAR(Dot(vecFlatFrames[k].GetColumn(0), vecFlatFrames[k - 1].GetColumn(0)), 1.0f, 2e-3f);
        }
    }
    // The last frame is an exact copy of the one before it, so it carries the roll of sample 39,
    // 4.875 degrees, and not the final 5.
    ExpectSameMatrix(vecFrames[m - 1], vecFrames[m - 2], 0.0f);
    ExpectSameMatrix(vecTurns.front(), OxaMatrix3(), 0.0f);
    // This follows from the copied last frame: two equal frames have no turn between them.
    ExpectSameMatrix(vecTurns.back(), OxaMatrix3(), 0.0f);
    for (size_t k = 0; k + 2 < m; ++k)
    {
        ExpectOrthonormal(vecTurns[k + 1]);
        // Turn k + 1 leads from frame k to frame k + 1. The argument order matters, as matrix
        // products do not commute. The loop covers turns 1 to 39; turns 0 and 40 are the two
        // checked above.
        ExpectSameMatrix(MultiplyMatrix3x3(vecFrames[k], vecTurns[k + 1]), vecFrames[k + 1], 1e-4f);
    }
}

TEST_F(BranchHandDrawnSpine, GrowthWithoutForcesFollowsTheDrawnSamples)
{
    Draw({{0, 0, 0}, {2, 0, 3}, {4, 3, 6}, {1, 1, 9}, {-2, 0, 10}, {-3, -2, 12}, {0, 0, 15}}, 30, 20);
    // The turbulence stays at 3 while the amount is 0, so this also shows that the amount alone
    // switches the late noise off.
    SetFloat(eSpineLateAmount, 0.0f);
    SetFloat(eSpineLateTurbulence, 3.0f);
    Compute();
    ASSERT_TRUE(Valid());
    ASSERT_EQ(m_branch.m_vecSpine.size(), Samples().size());
    // Growth adds up step after step, so its rounding error grows with the size of the curve and
    // the tolerance is scaled by the length, with a floor of 1e-4.
    const float fTolerance = 1e-4f * m_branch.m_fSpineLength;
    for (size_t k = 0; k < Samples().size(); ++k)
        ExpectNearVector(m_branch.m_vecSpine[k].m_vecPosition, Samples()[k], std::max(fTolerance, 1e-4f));
    // Frames are carried along the final spine: each third axis points to the next point.
    for (size_t k = 0; k + 1 < m_branch.m_vecSpine.size(); ++k)
    {
        const SFrameVertex& a = m_branch.m_vecSpine[k];
        ExpectNearVector(a.m_vecAxisC, (m_branch.m_vecSpine[k + 1].m_vecPosition - a.m_vecPosition).Normalized(), 1e-3f);
        EXPECT_NEAR(Dot(a.m_vecAxisA, a.m_vecAxisC), 0.0f, 1e-4f);
    }
    EXPECT_FLOAT_EQ(m_branch.m_fStopFraction, -1.0f);

    // Late noise moves the points off the drawn samples.
    SetFloat(eSpineLateAmount, 0.5f);
    Compute();
    // The largest shift is taken because noise may leave some points, such as the start, where
    // they were; one moved point is enough.
    float fMoved = 0.0f;
    for (size_t k = 0; k < Samples().size(); ++k)
        fMoved = std::max(fMoved, (m_branch.m_vecSpine[k].m_vecPosition - Samples()[k]).Length());
    EXPECT_GT(fMoved, 1e-3f);
}

TEST_F(BranchHandDrawnSpine, AnAttachedBranchStartsAtTheAttachmentStart)
{
    DrawStraight();
    m_branch.m_pSubDAttachment = new SubDAttachment();
    m_branch.m_pSubDAttachment->m_vecStart = OxaVec3(5, 5, 5);
    // The test sets both the attachment and this flag. With them the spine starts at (5, 5, 5)
    // instead of the node position (1, 2, 3), and the 20 long curve ends at z = 25.
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchSubD;
    Compute();
    ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
    ExpectNearVector(m_branch.m_vecSpine[0].m_vecPosition, OxaVec3(5, 5, 5));
    ExpectNearVector(m_branch.m_vecSpine[10].m_vecPosition, OxaVec3(5, 5, 25), 1e-3f);
}

TEST_F(BranchHandDrawnSpine, ForcesBendAndCollisionOutcomes)
{
    // With the start at the origin, the samples sit at z = 0, 2, 4 up to 20, so a box's z tells
    // which step meets it.
    m_branch.m_vecPos = OxaVec3(0, 0, 0);
    m_branch.m_fStartRadius = 0.1f;
    DrawStraight();

    // A force along the frame's third axis turns nothing.
    CForceObject* pPull = AddForce(CForceObject::eForceDirection);
    pPull->m_vecDirection = OxaVec3(0.0f, 0.0f, 1.0f);
    m_branch.AddForceEntry(pPull, true);
    Compute();
    ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
    for (size_t k = 0; k < 11; ++k)
        ExpectNearVector(m_branch.m_vecSpine[k].m_vecPosition, OxaVec3(0, 0, 2.0f * static_cast<float>(k)), 1e-3f);
    // Drops the entries so that the next section runs against its own box alone.
    m_branch.m_aForces.clear();

    // A prune: message 44, and the later steps follow the drawn turns.
    AddBox(OxaVec3(0, 0, 7.25f), 0.25f, CForceObject::eCollidePrune);
    // The box sits between the samples at z = 6 and 8, so the hit has to be found along the step
    // and not at a sample. The flags are assigned, not or-ed, so the checks below show that this
    // run clears the one and sets the other.
    m_branch.m_uBranchFlags = CBranchNode::c_uBranchMayGrow;
    Compute();
    EXPECT_TRUE(Valid());
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{44});
    ASSERT_EQ(m_branch.m_vecSpine.size(), 11u);
    // The prune does not shorten the spine: it keeps its 11 points and still reaches z = 20.
    ExpectNearVector(m_branch.m_vecSpine[10].m_vecPosition, OxaVec3(0, 0, 20), 1e-3f);
    EXPECT_EQ(m_branch.m_uBranchFlags & CBranchNode::c_uBranchMayGrow, 0);
    EXPECT_NE(m_branch.m_uBranchFlags & CBranchNode::c_uBranchGrowthCollision, 0);
    m_branch.m_aForces.clear();

    // Removal at the first step: no spine, no length, message 38.
    AddBox(OxaVec3(0, 0, 1.5f), 0.5f, CForceObject::eCollideDestroy);
    // The box around z = 1.5 lies inside the first step, from z = 0 to 2.
    Compute();
    EXPECT_FALSE(Valid());
    EXPECT_TRUE(m_branch.m_vecSpine.empty());
    EXPECT_EQ(m_branch.m_fSpineLength, 0.0f);
    EXPECT_EQ(ReportedMessages(), std::vector<int32_t>{38});
    m_branch.m_aForces.clear();

    // "Keep hits" with an obstruction the branch never meets removes it; "Keep all" keeps it.
    AddBox(OxaVec3(30, 0, 5), 1.0f, CForceObject::eCollideObstruct);
    for (const int nKeep : {static_cast<int>(eKeepAll), static_cast<int>(eKeepHits)})
    {
        SCOPED_TRACE(nKeep);
        SetInt(eObstructionKeepAction, nKeep);
        Compute();
        // The branch stays at x = 0 and the box is at x = 30, so both runs are the same but for
        // the keep action.
        EXPECT_EQ(Valid(), nKeep == eKeepAll);
        EXPECT_EQ(m_branch.m_vecSpine.empty(), nKeep != eKeepAll);
    }
}

TEST_F(BranchHandDrawnSpine, CurvesThatGiveNoSpine)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
            const char* m_szName;
            std::vector<OxaVec3> m_vecPoints;
            float m_fStoredSize;
            OxaVec3 m_vecOffset;
            float m_fRoll;
    };
    // Each case has one reason to fail. The fifth point of the first case lies elsewhere but
    // belongs to no whole segment, so the curve still has no length. In the fourth, a stored size
    // of 0 counts as 1, which leaves the NaN offset as the cause.
    const SCase asCases[] = {
        {"coincident points", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {5, 5, 5}}, 1.0f, {0, 0, 0}, 0.0f},
        {"two points: no whole segment", {{0, 0, 0}, {0, 0, 5}}, 1.0f, {0, 0, 0}, 0.0f},
        {"a NaN control point", {{0, 0, 0}, {0, fNaN, 1}, {0, 0, 2}, {0, 0, 3}}, 1.0f, {0, 0, 0}, 0.0f},
        {"zero size with a NaN offset", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, 0.0f, {fNaN, 0, 0}, 0.0f},
        {"a NaN roll", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, 1.0f, {0, 0, 0}, fNaN},
    };
    for (const SCase& sCase : asCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        // A spine from before must go.
        DrawStraight();
        // Undoes the values of the case before; a NaN offset or roll left in place would spoil the
        // good spine that this case starts from.
        Record().m_fStartSizeScalar = 1.0f;
        Record().m_vecOffset = OxaVec3(0, 0, 0);
        SetFloat(eSpineRoll, 0.0f);
        Compute();
        // Without a spine at this point, the check that it is gone afterwards would prove nothing.
        ASSERT_FALSE(m_branch.m_vecSpine.empty());
        Draw(sCase.m_vecPoints, 20, 3);
        Record().m_fStartSizeScalar = sCase.m_fStoredSize;
        Record().m_vecOffset = sCase.m_vecOffset;
        SetFloat(eSpineRoll, sCase.m_fRoll);
        Compute();
        EXPECT_FALSE(Valid());
        EXPECT_TRUE(m_branch.m_vecSpine.empty());
        EXPECT_EQ(m_branch.m_fSpineLength, 0.0f);
        EXPECT_EQ(m_branch.m_fReportedLength, 0.0f);
    }
    // The last case leaves a NaN roll behind, which would make the run below fail as well.
    SetFloat(eSpineRoll, 0.0f);

    // A sample count past the cap is cut to the cap with one warning naming the node.
    DrawStraight();
    // This has to follow DrawStraight, which sets the accuracy to 11. The value still fits a
    // signed 32-bit integer.
    SetInt(eSegmentsAccuracy, 2000000000);
    Compute();
    EXPECT_TRUE(Valid());
    EXPECT_EQ(m_branch.m_vecSpine.size(), 1000000u);
    ExpectFiniteSpine();
    int nWarnings = 0;
    // Adds 1 for a print that holds both the warning mark and the node's name in quotes; the
    // quotes keep a longer name containing this one from matching.
    for (const std::string& str : m_sysApp.GetPrints())
        nWarnings += str.find("<warning>") != std::string::npos && str.find("'" + m_branch.GetName() + "'") != std::string::npos;
    EXPECT_EQ(nWarnings, 1);
}

TEST_F(BranchHandDrawnSpine, WeldRingKeptForGrowthIsCastBackOntoTheParent)
{
    // The parent's surface is the plane z = 0; the branch starts 0.1 above it, growing along +Z.
    bool bMissRight = false;
    // Hits the plane z = 0 for rays heading down: from z = 0.1 with d.z = -1 the factor is 0.1.
    // The flag is captured by reference, so setting it later changes the surface in place. On a
    // miss to the right the hit point is written, yet the answer is false.
    m_parent.m_fnRayCast = [&bMissRight](const CScriptedNode&, const OxaVec3& o, const OxaVec3& d, OxaVec3& vecHit) {
        if (!(d.z < 0.0f))
            return false;
        vecHit = o + d * (-o.z / d.z);
        return !(bMissRight && vecHit.x > 0.25f);
    };
    const float r = 0.5f;
    const std::vector<OxaVec3> vecRing = {{-r, 0, 0}, {0, r, 0}, {r, 0, 0}, {0, -r, 0}};
    m_branch.m_vecPos = OxaVec3(0.0f, 0.0f, 0.1f);
    m_branch.m_pGrowth = new SBranchGrowth();
    // The start kept for growth equals the current position, so the first reweld sees no move. The
    // later change of m_vecPos is measured against it.
    m_branch.m_pGrowth->m_vecStart = m_branch.m_vecPos;
    m_branch.m_pWeldRing = new SWeldRing();
    SWeldRing& sRing = *m_branch.m_pWeldRing;
    // Fills a ring with the four base points scaled about the origin, in the order left, +Y,
    // right, -Y. The checks further down rely on that order.
    const auto fnSetRing = [&](std::vector<SSkinVertex>& vecList, float fScale) {
        vecList.resize(vecRing.size());
        for (size_t i = 0; i < vecRing.size(); ++i)
            vecList[i].in_vPosition = OxaVec4(vecRing[i] * fScale, 1.0f);
    };
    const auto fnPosition = [](const SSkinVertex& v) {
        return OxaVec3(v.in_vPosition.x, v.in_vPosition.y, v.in_vPosition.z);
    };
    fnSetRing(sRing.m_vecRingA, 1.0f);
    fnSetRing(sRing.m_vecRingB, 0.75f);
    fnSetRing(sRing.m_vecRingC, 0.5f);
    sRing.m_vecCentre = OxaVec3(0, 0, 0);
    m_branch.m_uBranchFlags |= CBranchNode::c_uBranchWeldRing;
    // Comes after the rings, the centre and the flag are set, because the rewelds below work from
    // what is stored here.
    m_branch.StoreWeldRingForGrowth();

    // Fully grown on an unchanged parent: the stored ring comes back.
    m_branch.m_fGrowthScale = 1.0f;
    EXPECT_TRUE(m_branch.ReweldForGrowth());
    for (size_t i = 0; i < vecRing.size(); ++i)
    {
        ExpectNearVector(fnPosition(sRing.m_vecRingA[i]), vecRing[i], 1e-5f);
        ExpectNearVector(fnPosition(sRing.m_vecRingC[i]), vecRing[i] * 0.5f, 1e-5f);
    }
    ExpectNearVector(sRing.m_vecCentre, OxaVec3(0, 0, 0), 1e-5f);

    // Unborn: every ray runs along the growth direction, onto the centre.
    m_branch.m_fGrowthScale = 0.0f;
    EXPECT_TRUE(m_branch.ReweldForGrowth());
    for (const SSkinVertex& v : sRing.m_vecRingB)
        ExpectNearVector(fnPosition(v), OxaVec3(0, 0, 0), 1e-5f);

    // Moved along the parent and fully grown, with a surface that misses right of x = 0.25: the first two
    // entries of ring A follow the start, the third fails, the fourth keeps what it held.
    m_branch.m_fGrowthScale = 1.0f;
    m_branch.m_vecPos = OxaVec3(0.2f, 0.0f, 0.1f);
    bMissRight = true;
    // With the move of 0.2, entry 0 lands at x = -0.3 and entry 1 at 0.2, both hits. Entry 2 lands
    // at 0.7, past 0.25, and the reweld stops there with false.
    EXPECT_FALSE(m_branch.ReweldForGrowth());
    ExpectNearVector(fnPosition(sRing.m_vecRingA[0]), vecRing[0] + OxaVec3(0.2f, 0, 0), 1e-5f);
    ExpectNearVector(fnPosition(sRing.m_vecRingA[1]), vecRing[1] + OxaVec3(0.2f, 0, 0), 1e-5f);
    // Entry 3 would land at x = 0.2 and hit, but it is not reached. The zeros it holds come from
    // the unborn reweld above, so the order of these sections matters.
    ExpectNearVector(fnPosition(sRing.m_vecRingA[3]), OxaVec3(0, 0, 0), 1e-5f);

    // A branch that does not weld keeps an empty ring: the reweld answers true and changes nothing.
    m_branch.m_uBranchFlags &= static_cast<uint16_t>(~CBranchNode::c_uBranchWeldRing);
    // Storing again without the flag empties the ring that was kept for growth.
    m_branch.StoreWeldRingForGrowth();
    fnSetRing(sRing.m_vecRingA, 2.0f);
    EXPECT_TRUE(m_branch.ReweldForGrowth());
    // Entry 2 now sits at x = 1, where the surface still misses, so a ray cast for it would have
    // made the reweld answer false.
    ExpectNearVector(fnPosition(sRing.m_vecRingA[2]), vecRing[2] * 2.0f, 1e-6f);
}
