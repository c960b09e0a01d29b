// The SubDiv node's placement phase: the node on its cage or SubDiv parent, the attachment to a SubDiv parent's
// cage, the base radius, and the generated raw spine (length, start angle and roll, then point by point the jinks,
// the pull back to the start direction, the forces, the roll profile, the disturbance and the collision tests).
//
// A frame's three axes are the rows of the placement: 0 the side, 1 the normal (away from the parent at the start),
// 2 the direction along the spine; in the code row k is GetColumn(k) of the frame.
#include "nodes/SubDivNode/SubDivNode.h"

#include "nodes/SubDivNode/SubDivFrameTurns.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/CageNode/CageNode.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/CheckedConversion.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int32_t c_nSubDivMessageDeprecated = 105;
constexpr float c_fSubDivRadiansPerDegree = 0.017453292519943295f;

// Whether a force entry bends and tests the spine: an enabled force other than Knockout that acts on the node.
bool SubDivForceApplies(const SNodeForce& sEntry, const CNode& node)
{
    return IsForceActiveOnNode(sEntry, node);
}
} // namespace

// Both starts come from the low 32 bits of the seed, so seeds that differ by a multiple of 2^32
// give the same streams and a negative seed wraps. Seed 3 starts A from 21 and B from 3; seed 0
// starts both at the same place.
void CSubDivNode::GetStreamStarts(int64_t nSeed, uint32_t& uiStreamA, uint32_t& uiStreamB)
{
    const auto uiSeed = static_cast<uint32_t>(static_cast<uint64_t>(nSeed));
    uiStreamA = RandomTableStart(7u * uiSeed);
    uiStreamB = RandomTableStart(uiSeed);
}

// The sum is made in 64 bits, so a value near the int limit plus an edit's offset does not wrap.
// It comes back unclamped: ComputeGeneratedSpine limits the accuracy, and GetStreamStarts cuts the
// seed.
int64_t CSubDivNode::IntWithEdit(int nRecord) const
{
    const SNodePropertyValue& sSlot = m_pPropertyValues[nRecord];
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, sSlot.nEditIndex);
    return static_cast<int64_t>(sSlot.nValue) + (pEdit != nullptr ? pEdit->nOffset : 0);
}

float CSubDivNode::ProfileValue(int nRecord, float x) const
{
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    return EvaluateRecordCurve(FindRecordProfile(m_pGenerator, nRecord), pEdit, x, 1.0f);
}

// A negative attach radius p means there is no parent radius to respect; otherwise p is the upper
// limit in both styles. Relative with p = 2: 0.5 gives 1, and 1.5 gives 3, cut to 2. With p = -1
// the relative value is used as it stands. Absolute with p = 2: 3 is cut to 2, and 1 stays 1.
float CSubDivNode::ComputeRadius() const
{
    if (m_nForcedRingSize != -1)
        return m_fForcedRadius;
    const float p = m_fAttachRadius;
    if (GetNodeEffectiveOption(*this, eSubDivRecordBranchRadiusStyle) == 1)
    {
        const float r = GetNodeEffectiveFloat(*this, eSubDivRecordBranchRelativeRadius);
        return p >= 0.0f ? std::min(r * p, p) : r;
    }
    const float r = GetNodeEffectiveFloat(*this, eSubDivRecordBranchAbsoluteRadius);
    return p >= 0.0f && p < r ? p : r;
}

// Gives the parent back the faces this node took and leaves it with no spine, frames, box or
// length. A node dropped by a collision passes here twice: once from ComputeGeneratedSpine, then
// from ComputePlacement, which finds the position flag cleared.
void CSubDivNode::Discard()
{
    auto* pParent = dynamic_cast<CSubDivNode*>(GetParentNode());
    if (pParent != nullptr && !m_vecUsedParentFaces.empty())
        pParent->ReleaseFaces(m_vecUsedParentFaces);
    m_vecRawSpine.clear();
    m_vecFrames.clear();
    SetBoundingBox(OxaBox());
    SetState(c_uiStateValidPosition, false);
    m_fLength = 0.0f;
}

bool CSubDivNode::ComputePlacement()
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, c_nSubDivMessageDeprecated,
                      static_cast<CGrovanithBaseObject*>(this));
    // The flags of the last run go first, so a path that places nothing, such as a parent that is
    // neither cage nor SubDiv, ends as not valid and is discarded.
    SetState(c_uiStateValidPosition | c_uiStateHasSkin, false);
    m_bCageFault = false;
    m_bAttachFailed = false;

    CNode* pParent = GetParentNode();
    bool bBuild = false;
    if (dynamic_cast<CCageNode*>(pParent) != nullptr)
        bBuild = PlaceOnParent(nullptr);
    else if (auto* pSubDivParent = dynamic_cast<CSubDivNode*>(pParent))
    {
        // The order counts: without a cage nothing is placed, and the deleted flag is read after
        // PlaceOnParent so that a deletion during placing is seen too.
        if (FindSubDCage() != nullptr && PlaceOnParent(nullptr) && !TestState(c_uiStateDeleted))
        {
            m_fRadius = ComputeRadius();
            const float a =
                std::clamp(180.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpineStartAngle), 0.0f, 180.0f);
            float fUpper = GetNodeEffectiveFloat(*this, eSubDivRecordBranchIntersectionUpperSpread);
            float fLower = GetNodeEffectiveFloat(*this, eSubDivRecordBranchIntersectionLowerSpread);
            // The more the branch leans away from upright, the wider the spread on one side: k is
            // 1 at 90 degrees, 3 at 45 and 5 at 0 or 180. At 45 degrees a lower spread of 0.2
            // becomes 0.6 while the upper one stays.
            const float k = std::fabs(a - 90.0f) / 90.0f * 4.0f + 1.0f;
            if (a < 90.0f)
                fLower *= k;
            else if (a > 90.0f)
                fUpper *= k;
            // Needs the position, the frame and m_fRadius set above. Zero means attached. On
            // another result the spine is still built below, but the position flag stays clear, so
            // Discard removes it again.
            const int nResult = pSubDivParent->AttachChild(m_vecPos, m_fAttachmentAngle, m_fParentUTiles, m_matFrame,
                                                           m_vecAttachmentRing, m_fRadius, fUpper, fLower, 1.0f,
                                                           m_vecUsedParentFaces, false);
            m_bAttachFailed = nResult != 0;
            SetState(c_uiStateValidPosition, nResult == 0);
            bBuild = true;
        }
    }
    if (bBuild)
    {
        if (m_pHandDrawn != nullptr)
            ComputeHandDrawnSpine();
        else
            ComputeGeneratedSpine();
    }
    // The common exit for failures: a failed attachment, a zero length and a collision all arrive
    // here with the flag cleared.
    if (!TestState(c_uiStateValidPosition))
        Discard();
    SetBoundingBox(GetBoundingBox());
    return TestState(c_uiStateValidPosition);
}

// The sum is not normalized, so its length sets how hard it bends: the caller adds it to the unit
// direction, and a sum of length 1 square to that direction alone gives a 45 degree bend. With no
// active entry it is zero.
OxaVec3 CSubDivNode::SumSpineForces(const OxaMatrix3& matStart, const OxaVec3& P, float t, const OxaMatrix3& F,
                                    const OxaVec3& X, const OxaVec3& Q)
{
    OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
    for (const SNodeForce& sEntry : m_aForces)
    {
        if (!SubDivForceApplies(sEntry, *this))
            continue;
        // Starts at zero for each entry, so one force's pull is not counted again with the next.
        OxaVec3 vecPull(0.0f, 0.0f, 0.0f);
        EvaluateForces(sEntry.pForce, false, 2, m_vecPos, matStart, P, EvaluateNodeCurveValue(sEntry, *this, t, -1.0f),
                       F, X, Q, vecPull, 0);
        vecSum += vecPull;
    }
    return vecSum;
}

// The two flags are dropped and the result code alone counts: ComputeGeneratedSpine goes on at 0
// and 3, ends the forces at 2 and discards the node at 4.
int CSubDivNode::TestSpineCollision(const SNodeForce& sEntry, int nSetting, const OxaVec3& vecPoint,
                                    const OxaVec3& vecDirection, float fStep, float fRadius)
{
    bool bHit = false;
    bool bTested = false;
    return TestCollision(sEntry.pForce, vecPoint, vecDirection, nSetting, bHit, bTested, fStep, fRadius);
}

// Walks from the placement in N equal steps less one, turning a working frame F at each point. P
// and F are copies, so m_vecPos and m_matFrame keep the placement. The position flag is cleared on
// failure here but not set on success; that is up to the placing and attaching before it.
void CSubDivNode::ComputeGeneratedSpine()
{
    // Set-up.
    const int64_t nAccuracy = IntWithEdit(eSubDivRecordSegmentsAccuracy);
    if (nAccuracy > c_nMaxRawSpinePoints)
        g_pSysApp->Print("<warning>%s: \"Segments:Accuracy\" %lld is more than %d; %d points are used.\n",
                         GetName().c_str(), static_cast<long long>(nAccuracy), c_nMaxRawSpinePoints,
                         c_nMaxRawSpinePoints);
    // At least two points, since N - 1 divides both the step length and t. Accuracy -5 or 2 gives
    // 2, and 10 gives 10.
    const int N = nAccuracy < 3 ? 2 : static_cast<int>(std::min<int64_t>(nAccuracy, c_nMaxRawSpinePoints));

    m_fRadius = ComputeRadius();
    const int nRadiusRecord = GetNodeEffectiveOption(*this, eSubDivRecordBranchRadiusStyle) == 1
                                  ? eSubDivRecordBranchRelativeRadius
                                  : eSubDivRecordBranchAbsoluteRadius;
    // One radius serves the tests at every point: the base radius times its profile at 1. A radius
    // of 0.5 with a profile value of 0.4 tests with 0.2. The record must follow the style
    // ComputeRadius used.
    const float fCollisionRadius = std::max(m_fRadius * ProfileValue(nRadiusRecord, 1.0f), 0.0f);

    CNode* pParent = GetParentNode();
    float fBaseLength = std::fabs(GetNodeEffectiveFloat(*this, eSubDivRecordSpineLength));
    if (GetNodeEffectiveOption(*this, eSubDivRecordSpineLengthStyle) == 1 && pParent != nullptr)
    {
        // The parent's size scale is divided out because this node's own is multiplied in below. A
        // parent of length 20 at scale 2 with 0.5 here gives 5; an own scale of 1.5 makes it 7.5.
        const float fParentScale = pParent->GetEffectiveSizeScalar();
        fBaseLength = fParentScale != 0.0f
                          ? pParent->GetLength() *
                                std::fabs(GetNodeEffectiveFloat(*this, eSubDivRecordSpineLengthPercent)) / fParentScale
                          : 0.0f;
        fBaseLength = std::max(fBaseLength, 0.0f);
    }
    m_fLength = GetEffectiveSizeScalar() * fBaseLength;
    // A length that is no finite number would poison every point: it counts as none.
    if (m_fLength == 0.0f || !std::isfinite(m_fLength))
    {
        m_fLength = 0.0f;
        SetState(c_uiStateValidPosition, false);
        return;
    }

    OxaVec3 P = m_vecPos;
    OxaMatrix3 F = m_matFrame;
    // Kept before tilt and roll: the forces receive this frame and its direction Q as the start,
    // whereas X further down is the direction after the tilt.
    const OxaMatrix3 matPlacement = m_matFrame;
    const OxaVec3 Q = SubDivFrame::Row(matPlacement, 2);

    const float fStartAngle =
        std::clamp(180.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpineStartAngle), 0.0f, 180.0f);
    // On a SubDiv parent the branch starts on the parent's surface, not on its axis.
    if (pParent != nullptr && pParent->IsSubDSkin())
        P += SubDivFrame::Row(F, 1).Normalized() * (m_fRadius * std::fabs(std::cos(fStartAngle * c_fSubDivRadiansPerDegree)));
    // Must follow the lift above, which needs row 1 while it is still the parent's normal. That
    // lift is the full radius at 0 degrees, half of it at 60 and none at 90.
    SubDivFrame::TiltFrame(F, fStartAngle);

    const float fRoll = GetNodeEffectiveFloat(*this, eSubDivRecordSpineRoll);
    // The starting roll is applied once here, and the loop then uses the profile's difference from
    // it, which is zero at the first point.
    const float fRollStart = ProfileValue(eSubDivRecordSpineRoll, 0.0f);
    if (fRoll != 0.0f)
        SubDivFrame::RollFrame(F, 180.0f * fRoll * fRollStart);

    uint32_t uiStreamA = 0;
    uint32_t uiStreamB = 0;
    GetStreamStarts(IntWithEdit(eSubDivRecordSpinePerturbanceSeed), uiStreamA, uiStreamB);
    float fJinkChance = 0.0f;
    float fJinkAngle = 0.0f;
    float fDisturbanceAngle = 0.0f;
    // With the switch off the chance and both angles stay zero, yet the loop makes the same draws.
    // Return is read outside this block and pulls either way.
    if (GetNodeEffectiveBool(*this, eSubDivRecordSpinePerturbanceEnabled))
    {
        // The fourth power makes low settings rare: 0.5 becomes 0.0625 per point and 0.9 about
        // 0.66, before the profile.
        fJinkChance = std::pow(GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceJinkFrequency), 4.0f);
        fJinkAngle = 90.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceJinkAmount);
        fDisturbanceAngle = 45.0f * GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceDisturbance);
    }
    m_fJinkChance = fJinkChance;
    const float fReturn = GetNodeEffectiveFloat(*this, eSubDivRecordSpinePerturbanceReturn);

    const float h = m_fLength / static_cast<float>(N - 1);
    // The length cancels out, leaving a tenth of the steps plus one. 21 points give about 3, and
    // with 3 a jink is possible from point 4 on and then no sooner than four points after the
    // last.
    const int64_t nJinkSpacing = CheckedFloatToInt64(0.1f * m_fLength / h + 1.0f, 0, INT32_MAX, 1);
    int64_t nLastJink = 0;

    m_vecRawSpine.resize(static_cast<size_t>(N));
    // Sinks the start backwards along the tilted direction, so it has to come after the tilt. The
    // spine's length does not grow by the sink.
    P -= SubDivFrame::Row(F, 2) * GetScaledSink();
    const OxaVec3 X = SubDivFrame::Row(F, 2);

    const bool bForces = !m_aForces.empty();
    const std::vector<SForceRecord>* pRecords = m_pGenerator != nullptr ? &m_pGenerator->m_vecForceRecords : nullptr;
    bool bStopped = false;

    for (int k = 0; k < N; ++k)
    {
        const float t = static_cast<float>(k) / static_cast<float>(N - 1);
        SFrameVertex& sPoint = m_vecRawSpine[static_cast<size_t>(k)];
        sPoint.m_vecPosition = P;

        // The jink draw comes first on every point, whatever it decides.
        float j = 0.0f;
        // Drawing even when no jink can happen ties the numbers to the point index, so changing a
        // profile does not shift the draws of later points.
        const float r = RandomTableDraw(uiStreamA);
        if (r < ProfileValue(eSubDivRecordSpinePerturbanceJinkFrequency, t) * fJinkChance &&
            k > nLastJink + nJinkSpacing)
        {
            j = ProfileValue(eSubDivRecordSpinePerturbanceJinkAmount, t) * fJinkAngle;
            nLastJink = k;
        }

        const OxaVec3 D = SubDivFrame::Row(F, 2);
        // D and X are unit directions, so a factor of 1 with D square to X aims halfway between
        // them, at 45 degrees.
        OxaVec3 v = D + X * (ProfileValue(eSubDivRecordSpinePerturbanceReturn, t) * fReturn);
        if (bForces && !bStopped)
            v += SumSpineForces(matPlacement, P, t, F, X, Q);
        v.Normalize();
        SubDivFrame::TurnFrameTowards(F, v);

        // F carries over from point to point, so this roll adds to those before it. With a roll of
        // 0.5, a start value of 0.2 and 0.6 here, it adds 90 * 0.4 = 36 degrees.
        if (fRoll != 0.0f)
            SubDivFrame::RollFrame(F, 180.0f * fRoll * (ProfileValue(eSubDivRecordSpineRoll, t) - fRollStart));
        // Stored before the random turns: they shape the step to the next point and the frames
        // after it, not this point's own.
        SetSpinePointFrame(sPoint, F);

        // Two turns, each from one draw of B and one of A, on every point.
        const float e = ProfileValue(eSubDivRecordSpinePerturbanceDisturbance, t);
        const float b1 = RandomTableDraw(uiStreamB);
        const float a1 = RandomTableDraw(uiStreamA);
        // 2d - 1 maps a draw of 0, 0.5 or 1 to -1, 0 or 1. With j = 40, a1 = 0.75, a disturbance
        // of 10, e = 1 and b1 = 0.25 the turn is 20 - 5 = 15 degrees.
        const float fTheta1 = (2.0f * a1 - 1.0f) * j + (2.0f * b1 - 1.0f) * fDisturbanceAngle * e;
        if (fTheta1 != 0.0f)
            SubDivFrame::TurnRows(F, 0, 2, -fTheta1); // row 0 <- c row 0 - s row 2, row 2 <- s row 0 + c row 2
        const float b2 = RandomTableDraw(uiStreamB);
        const float a2 = RandomTableDraw(uiStreamA);
        const float fTheta2 = (2.0f * a2 - 1.0f) * j + e * (2.0f * b2 - 1.0f) * fDisturbanceAngle;
        if (fTheta2 != 0.0f)
            SubDivFrame::TurnRows(F, 1, 2, fTheta2); // row 1 <- c row 1 + s row 2, row 2 <- c row 2 - s row 1

        const OxaVec3 vecDirection = SubDivFrame::Row(F, 2);
        const OxaVec3 vecNext = P + vecDirection * h;

        if (bForces && !bStopped)
        {
            // Collected apart from bStopped so that a 4 from a later entry still drops the node.
            // Once bStopped is set, pulls and tests end, but the spine goes on to all N points.
            bool bStopsNow = false;
            for (size_t i = 0; i < m_aForces.size(); ++i)
            {
                const SNodeForce& sEntry = m_aForces[i];
                if (!SubDivForceApplies(sEntry, *this))
                    continue;
                // Records are matched by position in m_aForces, with skipped entries counted; an
                // entry beyond the records uses setting 0.
                const int nSetting = pRecords != nullptr && i < pRecords->size() ? (*pRecords)[i].m_nBehaviorIndex : 0;
                switch (TestSpineCollision(sEntry, nSetting, P, vecDirection, h, fCollisionRadius))
                {
                case 0:
                case 3:
                    break;
                case 2:
                    bStopsNow = true; // the other entries of this point are still tested
                    break;
                // Discard empties m_vecRawSpine, which leaves sPoint dangling, so the loop must
                // not go on. The cursors are saved first.
                case 4:
                    Discard();
                    m_auiStreamCursors[0] = uiStreamA;
                    m_auiStreamCursors[1] = uiStreamB;
                    return;
                default:
                    g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Invalid collision type.\n", GetName().c_str());
                    break;
                }
            }
            bStopped = bStopsNow;
        }
        P = vecNext;
    }
    // A full run has drawn 3N numbers from A and 2N from B.
    m_auiStreamCursors[0] = uiStreamA;
    m_auiStreamCursors[1] = uiStreamB;
}
