// The spine node's generated path: the start frame, the walk of the main spine and its two fork sides point by
// point (fork turn, jink, fork easing, forces, roll, disturbance, advance, collisions and cuts), and what is
// settled after the walk: whether the bifurcation survives, where each sub-spine breaks and the cosines between
// the three directions at the fork.
//
// A frame's three axes are called X, Y and Z here (the growth direction is Z); turning about a local axis
// combines the other two axes, e.g. about X: Y' = cos a Y + sin a Z, Z' = -sin a Y + cos a Z.
#include "nodes/SpineNode/SpineNode.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float c_fSpineRadiansPerDegree = 0.017453292f;
constexpr float c_fSpineDegreesPerRadian = 57.295776f;
const OxaVec3 c_vecSpineUp(0.0f, 0.0f, 1.0f);

// Turns the frame about its own axis nAxis (0 X, 1 Y, 2 Z) by fDegrees.
void TurnAboutOwnAxis(OxaMatrix3& matFrame, int nAxis, float fDegrees)
{
    // The axis turned about is left untouched and only the other two columns are rewritten.
    // Turning by 90 degrees about X makes Y' the old Z and Z' the old -Y.
    const float fRadians = fDegrees * c_fSpineRadiansPerDegree;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    const int nFirst = (nAxis + 1) % 3;  // X: Y, Z   Y: Z, X   Z: X, Y
    const int nSecond = (nAxis + 2) % 3;
    OxaVec3 vecFirst = matFrame.GetColumn(nFirst);
    OxaVec3 vecSecond = matFrame.GetColumn(nSecond);
    if (nAxis == 1)
    {
        // About Y the pair is (X, Z): X' = cos a X - sin a Z, Z' = sin a X + cos a Z.
        std::swap(vecFirst, vecSecond);
        const OxaVec3 vecX = vecFirst * c - vecSecond * s;
        const OxaVec3 vecZ = vecFirst * s + vecSecond * c;
        vecFirst = vecX;
        vecSecond = vecZ;
        // Back to the order Z, X, because nFirst is column 2 and nSecond column 0 in the loop that
        // writes the columns.
        std::swap(vecFirst, vecSecond);
    }
    else
    {
        const OxaVec3 vecA = vecFirst * c + vecSecond * s;
        const OxaVec3 vecB = vecFirst * -s + vecSecond * c;
        vecFirst = vecA;
        vecSecond = vecB;
    }
    for (const auto& [nColumn, vec] : {std::pair<int, OxaVec3>{nFirst, vecFirst}, {nSecond, vecSecond}})
    {
        // Each column takes three consecutive elements of the matrix, so column 2 starts at
        // element 6.
        matFrame[3 * nColumn] = vec.x;
        matFrame[3 * nColumn + 1] = vec.y;
        matFrame[3 * nColumn + 2] = vec.z;
    }
}

// The angle in degrees between two directions; 0 when either has no length.
float AngleBetween(const OxaVec3& a, const OxaVec3& b)
{
    const float fLengths = a.Length() * b.Length();
    if (!(fLengths > 0.0f))
        return 0.0f;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    const float fCos = std::clamp(Dot(a, b) / fLengths, -1.0f, 1.0f);
    return std::acos(fCos) * c_fSpineDegreesPerRadian;
}

// Whether a force entry acts on the node's path: never a Knockout force; the node's edit of the entry decides
// (1 on, 2 off), else the generator's enabled flag, and always only while the node lets forces act.
bool SpineForceApplies(const SNodeForce& sEntry, const CNode& node)
{
    if (sEntry.pForce == nullptr || sEntry.pForce->GetKind() == CForceObject::eForceKnockout)
        return false;
    return IsForceAllowedOnNode(sEntry, node);
}

// The working state of one walk, shared by the three sub-spines (the node's disturbance and jink cursors go on
// from one sub-spine to the next).
struct SSpineWalkState
{
        int nPoints = 0;
        OxaVec3 vecStart;
        // The main spine's frame at the fork, as it was before jink, forces and roll acted there.
        // The fork sides are eased away from it.
        OxaMatrix3 matForkFrame;
};
} // namespace

// Gives a record's profile value at t: the node's own profile if it has one, evaluated together
// with the generator's curve, else the generator's curve alone, else 1. The neutral 1 lets callers
// multiply by the result without asking whether a curve exists.
float CSpineNode::EvaluateSpineProfile(int nRecord, float t) const
{
    const OxaBezierSpline* pGeneratorCurve = nullptr;
    if (m_pGenerator)
    {
        const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
        OxaProperty* pProperty =
            static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
        if (pProperty && pProperty->IsSplineProperty())
        {
            auto* pCurve = static_cast<CSplineProperty*>(pProperty);
            // The spline is created on demand, so this must come before the lookup in the next
            // line.
            pCurve->AllocateProfileSpline();
            pGeneratorCurve = pCurve->FindProfileSpline();
        }
    }
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[nRecord].nEditIndex);
    if (pEdit && pEdit->pProfile)
        return pEdit->pProfile->Evaluate(pGeneratorCurve, t);
    return pGeneratorCurve ? pGeneratorCurve->Evaluate(nullptr, t) : 1.0f;
}

// Leaves the node without a path or any built geometry. The walk calls this when a collision
// removes the spine, so references into the point lists are no longer valid afterwards.
void CSpineNode::RemoveSpine()
{
    for (std::vector<SFrameVertex>& vecPoints : m_avecSpinePoints)
        vecPoints.clear();
    m_vecLods.clear();
    SetBoundingBox(OxaBox());
    SetState(c_uiStateValidPosition, false);
    m_fTotalLength = 0.0f;
}

OxaVec3 CSpineNode::EvaluateSpineForce(const SNodeForce& sEntry, float fStrength, const OxaVec3& vecPos,
                                       const OxaMatrix3& matFrame)
{
    OxaVec3 vecOut(0.0f, 0.0f, 0.0f);
    EvaluateForces(sEntry.pForce, false, 2, m_vecPos, m_matStartFrame, vecPos, fStrength, matFrame,
                   m_matStartFrame.GetColumn(2), m_matFrame.GetColumn(2), vecOut, 0);
    return vecOut;
}

int CSpineNode::TestSpineCollision(const SNodeForce& sEntry, int nBehavior, const OxaVec3& vecPos,
                                   const OxaVec3& vecDirection)
{
    bool bCollided = false;
    bool bHandled = false;
    // Only the returned code is of use to the walk. The two flags satisfy the signature and are
    // dropped.
    return TestCollision(sEntry.pForce, vecPos, vecDirection, nBehavior, bCollided, bHandled, m_fStepLength,
                         m_fTipRadius);
}

// Turns the placement frame into the frame of the first path point in a fixed order: start angle,
// unified orientation, half turn, alignment, roll. The order matters because each turn is about
// the frame's own axis as the earlier ones left it. Must run before the walk, which reads
// m_matStartFrame and m_fRollStart.
void CSpineNode::ComputeStartFrame()
{
    const OxaMatrix3& matPlacement = m_matFrame;
    OxaMatrix3 matStart = matPlacement;
    // The start angle is a share of a half turn, so 0.5 tilts the growth direction by 90 degrees.
    TurnAboutOwnAxis(matStart, 0, GetNodeEffectiveFloat(*this, eSpineRecordSpineStartAngle) * 180.0f);

    // Unified orientation: every spine of the generator faces away from the side its rotation points to.
    m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineFlipped);
    if (GetNodeEffectiveBool(*this, eSpineRecordSpineUnifyOrientation))
    {
        // The angle is a share of a full turn. At 0 the side is the placement's Y axis. At 0.25,
        // fPhi is -90 degrees and the side becomes its X axis.
        const float fPhi = -360.0f * GetAngleWithEdit() * c_fSpineRadiansPerDegree;
        const OxaVec3 vecSide = matPlacement.GetColumn(0) * -std::sin(fPhi) + matPlacement.GetColumn(1) * std::cos(fPhi);
        if (Dot(matStart.GetColumn(2), vecSide) < 0.0f)
        {
            // The flag outlives this method's turn: it also reverses the sign of the alignment and
            // of the start roll below.
            m_uiSpineFlags |= c_uSpineFlipped;
            TurnAboutOwnAxis(matStart, 2, 180.0f);
        }
    }
    // Applies to every spine. For a flipped one it completes a full turn, so its X and Y axes end
    // up where the start angle had put them.
    TurnAboutOwnAxis(matStart, 2, 180.0f);

    const float fSign = (m_uiSpineFlags & c_uSpineFlipped) ? -1.0f : 1.0f;
    const float fAlignment = GetNodeEffectiveFloat(*this, eSpineRecordSpineAlignment);
    // When X already points up there is nothing to align.
    if (fAlignment != 0.0f && AngleBetween(matStart.GetColumn(0), c_vecSpineUp) > 0.001f)
    {
        const OxaVec3 vecZ = matStart.GetColumn(2);
        // The part of the up direction that is perpendicular to the growth direction, the highest
        // X can reach by turning about Z.
        const OxaVec3 vecUpInPlane = Cross(Cross(vecZ, c_vecSpineUp).Normalized(), vecZ).Normalized();
        // The angle has no sign, so it does not tell which way to turn. Both ways are tried and
        // the one that brings X nearer to up is kept. With an alignment of 0.5 and an angle of 80
        // degrees the candidates are +40 and -40.
        const float fTheta = AngleBetween(matStart.GetColumn(0), vecUpInPlane);
        OxaMatrix3 matFirst = matStart;
        OxaMatrix3 matSecond = matStart;
        TurnAboutOwnAxis(matFirst, 2, fAlignment * fTheta * fSign);
        TurnAboutOwnAxis(matSecond, 2, -fAlignment * fTheta * fSign);
        matStart = AngleBetween(matSecond.GetColumn(0), c_vecSpineUp) < AngleBetween(matFirst.GetColumn(0), c_vecSpineUp)
                       ? matSecond
                       : matFirst;
    }

    m_fRoll = GetNodeEffectiveFloat(*this, eSpineRecordSpineRoll);
    // The profile's start value is kept because the walk applies only the difference from it.
    // Otherwise the first point would be rolled twice.
    m_fRollStart = EvaluateSpineProfile(eSpineRecordSpineRoll, 0.0f);
    if (m_fRoll != 0.0f)
        TurnAboutOwnAxis(matStart, 2, fSign * m_fRoll * 180.0f * m_fRollStart);
    m_matStartFrame = matStart;
}

// Fills the point lists of the main spine and, if it is forked, of both sides, and records stops
// and cuts for ResolveBreaksAndForks. Returns false only when a collision removed the spine.
// pTurns and pSteps are optional and may be shorter than the path.
bool CSpineNode::WalkGeneratedSpine(const std::vector<OxaMatrix3>* pTurns, const std::vector<float>* pSteps)
{
    SSpineWalkState sWalk;
    sWalk.nPoints = m_nPointCount;
    sWalk.vecStart = m_vecPos;
    sWalk.matForkFrame = m_matStartFrame;
    const int nPoints = sWalk.nPoints;
    // Keeps t at 0 for a path of a single point instead of dividing by zero.
    const float fLast = nPoints > 1 ? static_cast<float>(nPoints - 1) : 1.0f;
    const bool bForces = !m_aForces.empty();
    const std::vector<SForceRecord>* pRecords = m_pGenerator ? &m_pGenerator->m_vecForceRecords : nullptr;

    for (int s = 0; s < 3; ++s)
    {
        // The main spine must be walked first, as both sides copy from it. A fork index past the
        // last point means there is no point to fork from.
        if (s > 0 && (!(m_uiSpineFlags & c_uSpineBifurcated) || m_nBifurcationIndex >= nPoints))
            break;
        std::vector<SFrameVertex>& vecPoints = m_avecSpinePoints[s];
        vecPoints.resize(static_cast<size_t>(nPoints));
        int nStart = 0;
        OxaVec3 vecPos = sWalk.vecStart;
        OxaMatrix3 matFrame = m_matStartFrame;
        if (s > 0)
        {
            // The fork sides share the main spine's points below the fork and start from its fork point.
            nStart = m_nBifurcationIndex;
            const std::vector<SFrameVertex>& vecMain = m_avecSpinePoints[0];
            // Copies the points before the fork only. The fork point itself is walked again by
            // each side, starting at the main spine's position and stored frame.
            std::copy(vecMain.begin(), vecMain.begin() + nStart, vecPoints.begin());
            vecPos = vecMain[static_cast<size_t>(nStart)].m_vecPosition;
            matFrame = SpinePointFrame(vecMain[static_cast<size_t>(nStart)]);
        }
        const float fForkSign = s == 2 ? -1.0f : 1.0f;
        const int nSideAngle = s == 1 ? eSpineRecordBifurcationLeftAngle : eSpineRecordBifurcationRightAngle;
        const float fForkJitter = s == 1 ? m_afForkAngleJitter[1] : m_afForkAngleJitter[0];
        bool bStopped = false;
        m_anStopIndex[s] = -1;

        for (int i = nStart; i < nPoints; ++i)
        {
            const float t = static_cast<float>(i) / fLast;
            if (s > 0 && i == m_nBifurcationIndex)
            {
                // Set to the same value by both sides, since neither the radius nor t depends on
                // the side.
                m_fPathForkRadius = std::max(m_fStartRadius * EvaluateSpineProfile(eSpineRecordBranchRadius, t), 0.0f);
                const float fSide = GetNodeEffectiveFloat(*this, nSideAngle);
                // The sum is held between 0 and 0.5, so a side leans away by at most 90 degrees. A
                // side angle of 0.2 with a half angle of 0.1 and no jitter gives 54 degrees, taken
                // as -54 for the second side.
                const float fForkAngle =
                    std::min(std::max(fSide + m_fHalfForkAngle + fForkJitter, 0.0f), 0.5f) * 180.0f * fForkSign;
                if (fForkAngle != 0.0f)
                    TurnAboutOwnAxis(matFrame, 0, fForkAngle);
            }
            SFrameVertex& sPoint = vecPoints[static_cast<size_t>(i)];
            sPoint.m_vecPosition = vecPos;
            // Must be noted before the forces and the roll change the frame at this point.
            if (s == 0 && i == m_nBifurcationIndex)
                sWalk.matForkFrame = matFrame;

            // Jink: a draw on every step, a turn only when the frequency profile beats it.
            const float fJinkDraw = RandomTableDraw(m_uiJinkCursor);
            // The result is an angle limit for this step, not yet a turn. The turns about Y and X
            // are drawn from it further down.
            const float fJink = EvaluateSpineProfile(eSpineRecordSpineJinkFrequency, t) * m_fJinkFrequency > fJinkDraw
                                    ? EvaluateSpineProfile(eSpineRecordSpineJinkAmount, t) * m_fJinkAngle
                                    : 0.0f;

            // Fork easing: the side's frame is blended from the fork frame by the angle's profile.
            if (s > 0 && i >= m_nBifurcationIndex)
            {
                // The divisor is the number of points from the fork on, so the argument stays
                // below 1. With 10 points and a fork at 6 it runs 0, 0.25, 0.5, 0.75. A profile
                // value of 1 leaves the side's frame as it is, and 0 puts it back to the fork
                // frame.
                const float p = EvaluateSpineProfile(eSpineRecordBifurcationAngle, static_cast<float>(i - nStart) /
                                                                                       static_cast<float>(nPoints - nStart));
                if (p != 1.0f)
                {
                    OxaVec3 vecX = Lerp(sWalk.matForkFrame.GetColumn(0), matFrame.GetColumn(0), p);
                    OxaVec3 vecY = Lerp(sWalk.matForkFrame.GetColumn(1), matFrame.GetColumn(1), p);
                    OxaVec3 vecZ = Lerp(sWalk.matForkFrame.GetColumn(2), matFrame.GetColumn(2), p);
                    // Blended axes are neither of unit length nor perpendicular, and the turns
                    // that follow depend on both.
                    OrthonormalizeAxes(vecX, vecY, vecZ);
                    matFrame = OxaMatrix3::FromColumns(vecX, vecY, vecZ);
                }
            }

            // After a stop the walk goes on without forces or collisions. The remaining points are
            // still filled, and the random cursors advance as they would have done.
            if (bForces && !bStopped)
            {
                // The forces are added to the current direction, not put in its place, so a weak
                // force bends the path only a little on each step.
                OxaVec3 vecDirection = matFrame.GetColumn(2);
                if (m_nForceIterations < 2)
                {
                    for (const SNodeForce& sEntry : m_aForces)
                        if (SpineForceApplies(sEntry, *this))
                            vecDirection += EvaluateSpineForce(sEntry, EvaluateNodeCurveValue(sEntry, *this, t, -1.0f),
                                                               vecPos, matFrame);
                }
                else
                {
                    // The same jitter on every step: table entries from 445 on, two per iteration.
                    OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
                    for (int k = 0; k < m_nForceIterations; ++k)
                    {
                        // Maps a table value from 0 to 1 onto -25 to 25 degrees; 0.5 means no
                        // turn.
                        const float a1 = 50.0f * RandomTable[(445u + 2u * static_cast<unsigned>(k)) % RandomTableSize] - 25.0f;
                        const float a2 = 50.0f * RandomTable[(446u + 2u * static_cast<unsigned>(k)) % RandomTableSize] - 25.0f;
                        OxaMatrix3 matJittered = matFrame;
                        if (a1 != 0.0f)
                            TurnAboutOwnAxis(matJittered, 0, a1);
                        if (a2 != 0.0f)
                            TurnAboutOwnAxis(matJittered, 1, a2);
                        // Each iteration starts from the unjittered direction. The jittered frame
                        // goes only into the evaluation of the forces, so the jitter itself does
                        // not bend a path on which no force acts.
                        OxaVec3 vecResult = vecDirection;
                        for (const SNodeForce& sEntry : m_aForces)
                            if (SpineForceApplies(sEntry, *this))
                                vecResult += EvaluateSpineForce(
                                    sEntry, EvaluateNodeCurveValue(sEntry, *this, t, -1.0f), vecPos, matJittered);
                        vecSum += vecResult;
                    }
                    vecDirection = vecSum * (1.0f / static_cast<float>(m_nForceIterations));
                }
                vecDirection.Normalize();
                // The whole frame follows the new direction, not just Z, so X and Y stay
                // perpendicular to it for the ring.
                TurnFrameToward(matFrame, vecDirection);
            }

            if (m_fRoll != 0.0f)
                TurnAboutOwnAxis(matFrame, 2,
                                 (EvaluateSpineProfile(eSpineRecordSpineRoll, t) - m_fRollStart) * m_fRoll * 180.0f);
            // Stored before the turns below. They shape the segment that leaves this point and
            // show in the frame of the next one.
            SetSpinePointFrame(sPoint, matFrame);

            // Disturbance and jink: two draws from each sequence on every step, whether or not anything turns.
            const float fDisturbance = EvaluateSpineProfile(eSpineRecordSpineDisturbance, t);
            // Drawing in every case keeps each step at a fixed place in the sequences. Skipping
            // draws when a profile is 0 would change the shape of everything after that step.
            const float a1 = RandomTableDraw(m_uiDisturbanceCursor);
            const float a2 = RandomTableDraw(m_uiDisturbanceCursor);
            const float j1 = RandomTableDraw(m_uiJinkCursor);
            const float j2 = RandomTableDraw(m_uiJinkCursor);
            // 2 * a - 1 spreads a draw from 0 to 1 evenly on both sides of zero. With a profile of
            // 1, an angle of 10 degrees and a draw of 0.75 the disturbance turns by 5 degrees.
            const float fTurnY = fDisturbance * (2.0f * a1 - 1.0f) * m_fDisturbanceAngle + fJink * (2.0f * j1 - 1.0f);
            if (fTurnY != 0.0f)
                TurnAboutOwnAxis(matFrame, 1, fTurnY);
            const float fTurnX = fDisturbance * m_fDisturbanceAngle * (2.0f * a2 - 1.0f) + fJink * (2.0f * j2 - 1.0f);
            if (fTurnX != 0.0f)
                TurnAboutOwnAxis(matFrame, 0, fTurnX);

            // A drawn path turns as the drawing does and steps by its spacing.
            if (pTurns != nullptr && static_cast<size_t>(i) < pTurns->size())
                matFrame = MultiplyMatrix3x3(matFrame, (*pTurns)[static_cast<size_t>(i)]);
            // Beyond the end of the drawing's list the node's regular step length takes over.
            const float fStep =
                pSteps != nullptr && static_cast<size_t>(i) < pSteps->size() ? (*pSteps)[static_cast<size_t>(i)]
                                                                             : m_fStepLength;
            const OxaVec3 vecDirection = matFrame.GetColumn(2);
            const OxaVec3 vecNext = vecPos + vecDirection * fStep;
            bool bCut = false;
            if (bForces && !bStopped)
            {
                for (size_t j = 0; j < m_aForces.size(); ++j)
                {
                    const SNodeForce& sEntry = m_aForces[j];
                    if (!SpineForceApplies(sEntry, *this))
                        continue;
                    // The generator's records are matched to the node's forces by position, so
                    // both lists must be in the same order. A force without a record uses behavior
                    // 0.
                    const int nBehavior = pRecords && j < pRecords->size() ? (*pRecords)[j].m_nBehaviorIndex : 0;
                    const int nResult = TestSpineCollision(sEntry, nBehavior, vecPos, vecDirection);
                    if (nResult == 2)
                    {
                        bStopped = true;
                        // The stop belongs to the next point, where the blocked segment would have
                        // ended. On the last segment -1 is stored, which means not stopped,
                        // because the path ends there anyway.
                        m_anStopIndex[s] = i + 1 < nPoints ? i + 1 : -1;
                    }
                    else if (nResult == 3)
                        bCut = true;
                    else if (nResult == 4)
                    {
                        RemoveSpine();
                        // Leave at once: RemoveSpine has emptied the lists that vecPoints and
                        // sPoint refer to.
                        return false;
                    }
                    else if (nResult >= 5)
                        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s']Invalid collision type.\n", GetName().c_str());
                }
            }
            // Only the first cut of each sub-spine counts, a negative value meaning none so far.
            // The values must therefore be reset before the walk.
            if (bCut && m_afCutParam[s] < 0.0f)
            {
                m_afCutParam[s] = t;
                // The cut shortens the lengths, not the point list. A total length of 10 cut at t
                // = 0.4 becomes 4, and a later cut on a side scales that reduced length again. The
                // last side can only lower m_fLength, so it never undoes the first side's shorter
                // one.
                m_fTotalLength *= t;
                m_fLength = s == 2 ? std::min(m_fLength, m_fTotalLength) : m_fTotalLength;
            }
            vecPos = vecNext;
        }
    }
    return true;
}

// Runs after a walk that returned true, as it reads the points, stops and cuts left by it. The
// fork is judged first, because whether it survives decides if a break goes to the main spine or
// to the sides.
void CSpineNode::ResolveBreaksAndForks()
{
    const int nPoints = m_nPointCount;
    const auto cancelBifurcation = [this]() { m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineBifurcated); };
    const auto isBifurcated = [this]() { return (m_uiSpineFlags & c_uSpineBifurcated) != 0; };

    // A cut below the fork, or both sides cut close to the fork, leaves no room for the fork.
    if (m_afCutParam[0] > -1.0f && m_afCutParam[0] < m_fBifurcationSpot)
        cancelBifurcation();
    else if (m_afCutParam[1] > -1.0f && m_afCutParam[2] > -1.0f)
    {
        // The cut nearer to the base is compared with three start diameters. With a start radius
        // of 0.1 and a total length of 5, the fork is given up if that cut lies less than 0.12
        // from the fork spot.
        const float fCut = std::min(m_afCutParam[1], m_afCutParam[2]);
        if (6.0f * m_fStartRadius > std::fabs(fCut - m_fBifurcationSpot) * m_fTotalLength)
            cancelBifurcation();
    }

    // Both draws are made whether or not they are needed, so the bifurcation sequence advances by
    // two in every case.
    const float q1 = RandomTableDraw(m_uiBifurcationCursor);
    const float q2 = RandomTableDraw(m_uiBifurcationCursor);
    for (SSpineBreak& sBreak : m_aBreaks)
        sBreak = SSpineBreak();

    // A main spine stopped exactly at the fork has no point to carry the sides. Without the fork
    // it falls to the last branch below and breaks at its stop.
    const int nMainStop = m_anStopIndex[0];
    if (m_nBifurcationIndex == nMainStop)
        cancelBifurcation();

    // A stop past a surviving fork does not break the main spine here, since the sides carry the
    // path from the fork on.
    if (nMainStop == -1 || (isBifurcated() && nMainStop >= m_nBifurcationIndex))
    {
        // Whether the spine breaks: a node override of 1 breaks, any other than 0 keeps it whole; else one
        // lookup in the table by the break seed (the generator's own "Spine:Broken" is not consulted).
        const SNodeEdit* pBrokenEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordSpineBroken].nEditIndex);
        const int32_t nBrokenOverride = pBrokenEdit ? pBrokenEdit->nOffset : 0;
        bool bBreak = nBrokenOverride == 1;
        if (nBrokenOverride == 0)
        {
            const SNodeEdit* pSeedEdit =
                FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordSpineBreakSeed].nEditIndex);
            // A direct read from the table that moves no cursor. The answer depends only on the
            // seed, its edit and the chance, so it stays the same however often the path is
            // rebuilt.
            const unsigned uiEntry = SeedCursor(m_pPropertyValues[eSpineRecordSpineBreakSeed].nValue,
                                                pSeedEdit ? pSeedEdit->nOffset : 0) +
                                     1;
            bBreak = RandomTable[uiEntry] < GetNodeEffectiveFloat(*this, eSpineRecordSpineBreakChance);
        }
        if (bBreak)
        {
            // The spot is a share of the total length. With an attach radius of 0.5 and a total
            // length of 5, a spot of 0.04 is raised to 0.1.
            float v = GetNodeEffectiveFloat(*this, eSpineRecordSpineBreakSpot);
            // A break never falls inside the parent.
            if (m_fAttachRadius > 0.0f && m_fTotalLength > 0.0f)
                v = std::max(v, m_fAttachRadius / m_fTotalLength);
            if (v > 0.0f)
            {
                // A spot of 0 or less gives no break at all. Without a fork the break goes to the
                // main spine unchanged.
                if (!isBifurcated())
                    m_aBreaks[0] = {v, true};
                else if (static_cast<int>(static_cast<float>(nPoints - 1) * v) < m_nBifurcationIndex)
                {
                    // The break removes the part that carries the fork. With 11 points and v =
                    // 0.35 it falls at index 3, so a fork at index 5 is lost.
                    cancelBifurcation();
                    m_aBreaks[0] = {v, true};
                }
                else
                {
                    const int nStyle = GetNodeEffectiveOption(*this, eSpineRecordBifurcationBreakStyle);
                    enum
                    {
                        eRandom,
                        eLeft,
                        eRight,
                        eBoth
                    };
                    // The first draw decides the left side only for the random style; the fixed
                    // styles ignore it.
                    const bool bLeft = nStyle == eLeft || nStyle == eBoth || (nStyle == eRandom && q1 < 0.5f);
                    bool bLeftBroken = false;
                    const auto breakSide = [&](int nSide, int nSpotRecord) {
                        // The side's own spot is an offset to the common one. The sum is raised to
                        // the fork spot, as a side cannot break before it begins, and at 1 or more
                        // the side stays whole. With v = 0.6 an offset of 0.2 breaks at 0.8, while
                        // 0.5 stores a spot of 1 and no break.
                        const float x = GetNodeEffectiveFloat(*this, nSpotRecord) + v;
                        if (!(x > 0.0f))
                            return false;
                        const float m = std::max(x, m_fBifurcationSpot);
                        m_aBreaks[nSide].m_fSpot = std::min(m, 1.0f);
                        m_aBreaks[nSide].m_bBroken = m < 1.0f;
                        return m_aBreaks[nSide].m_bBroken;
                    };
                    if (bLeft)
                        bLeftBroken = breakSide(1, eSpineRecordBifurcationBreakLeftBreakSpot);
                    // In the random style the right side is tried whenever the left did not break,
                    // so a break that was decided on does not vanish by the draws alone.
                    const bool bRight = nStyle == eRight || nStyle == eBoth ||
                                        (nStyle == eRandom && (q2 < 0.5f || !bLeftBroken));
                    if (bRight)
                        breakSide(2, eSpineRecordBifurcationBreakRightBreakSpot);
                }
            }
        }

        // A fork side that a collision stopped breaks at its stop.
        if (isBifurcated())
            for (int s = 1; s < 3; ++s)
            {
                const int nStop = m_anStopIndex[s];
                const size_t nSidePoints = m_avecSpinePoints[s].size();
                if (nStop < 0 || nSidePoints < 2)
                    continue;
                const float fStopSpot = static_cast<float>(nStop) / static_cast<float>(nSidePoints - 1);
                m_aBreaks[s].m_bBroken = true;
                // The spot nearer to the base wins, and a negative one means none was set. A side
                // stopped at index 6 of 11 points gets 0.6, even if a break at 0.8 was chosen
                // above.
                if (m_aBreaks[s].m_fSpot < 0.0f || m_aBreaks[s].m_fSpot > fStopSpot)
                    m_aBreaks[s].m_fSpot = fStopSpot;
            }

        // The directions leaving the fork.
        if (isBifurcated() && (m_afCutParam[0] == -1.0f || m_afCutParam[0] >= m_fBifurcationSpot))
        {
            // A cut of the main spine at or past the fork is discarded, because the sides take
            // over from there.
            m_afCutParam[0] = -1.0f;
            // A fork on the last point has no following point to take a direction from, and k + 1
            // would run past the end. The cosines then keep their earlier values.
            if (m_nBifurcationIndex != nPoints - 1)
            {
                OxaVec3 avecDirections[3];
                for (int s = 0; s < 3; ++s)
                {
                    const std::vector<SFrameVertex>& vecPoints = m_avecSpinePoints[s];
                    const size_t k = static_cast<size_t>(m_nBifurcationIndex);
                    avecDirections[s] = (vecPoints[k + 1].m_vecPosition - vecPoints[k].m_vecPosition).Normalized();
                }
                // Directions more than 90 degrees apart count as 90. The order is side to side,
                // main to first side, main to second side.
                m_afForkCosines[0] = std::max(Dot(avecDirections[1], avecDirections[2]), 0.0f);
                m_afForkCosines[1] = std::max(Dot(avecDirections[0], avecDirections[1]), 0.0f);
                m_afForkCosines[2] = std::max(Dot(avecDirections[0], avecDirections[2]), 0.0f);
            }
        }
    }
    else
    {
        // The main spine was stopped at or before the fork, or has none. The walk records a stop
        // only at index 1 or later and inside the path, so there are at least two points and the
        // divisor is not zero. A stop at index 4 of 9 points gives 0.5.
        m_aBreaks[0] = {static_cast<float>(nMainStop) / static_cast<float>(nPoints - 1), true};
        cancelBifurcation();
    }
}
