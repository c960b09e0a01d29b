// Where things are on a finished branch, for its children, the node core, picking and the view: the alignment
// settings placement reads, points, frames and parameters along the level-0 spine, the placement of a child
// from a picked point, the start point and frames, and the spine point nearest to a position. Children
// computed in parallel call these at once: they only read the branch.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/SpineFrame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The kind GetSpinePointAt reports: a point on a branch spine.
constexpr int c_nBranchSpinePointKind = 16;
// A roll this small (degrees) is no roll.
constexpr float c_fPlacementRollTolerance = 0.001f;

bool IsFinitePoint(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The parameter of the spine nearest to P and the point of the spine it stands for: of every segment the
// point closest to P (the projection clamped to the segment's ends), the nearest of them (the first on ties),
// its parameter interpolated by the distance along the segment over the segment's arc length (a segment without
// arc length gives its start). False with fewer than two points or a point that is not finite.
bool FindBranchSpineParameter(const std::vector<SFrameVertex>& vecSpine, const OxaVec3& vecPoint, float& fParameter,
                              OxaVec3& vecClosest)
{
    if (vecSpine.size() < 2 || !IsFinitePoint(vecPoint))
        return false;
    float fBest = FLT_MAX;
    size_t nBest = 0;
    OxaVec3 vecBest = vecSpine.front().m_vecPosition;
    for (size_t i = 0; i + 1 < vecSpine.size(); ++i)
    {
        const OxaVec3& a = vecSpine[i].m_vecPosition;
        const OxaVec3 ab = vecSpine[i + 1].m_vecPosition - a;
        const float fLength2 = Dot(ab, ab);
        const float s = fLength2 > 0.0f ? std::clamp(Dot(vecPoint - a, ab) / fLength2, 0.0f, 1.0f) : 0.0f;
        const OxaVec3 c = a + ab * s;
        const OxaVec3 d = vecPoint - c;
        const float fDistance2 = Dot(d, d);
        if (fDistance2 < fBest)
        {
            fBest = fDistance2;
            nBest = i;
            vecBest = c;
        }
    }
    const SFrameVertex& a = vecSpine[nBest];
    const SFrameVertex& b = vecSpine[nBest + 1];
    const float fArc = b.m_fDistance - a.m_fDistance;
    fParameter = a.m_fT;
    if (fArc != 0.0f)
    {
        const float t = a.m_fT + (b.m_fT - a.m_fT) * ((vecBest - a.m_vecPosition).Length() / fArc);
        if (std::isfinite(t))
            fParameter = t;
    }
    vecClosest = vecBest;
    return true;
}
} // namespace

int CBranchNode::GetAlignmentMode() const
{
    return GetEffectiveChoice(eBranchRecordForcesAlignStyle);
}

float CBranchNode::GetAlignmentStrength() const
{
    return GetEffectiveFloat(eBranchRecordForcesAlignAmount);
}

void CBranchNode::GetAlignmentVectors(OxaVec3& vecFirst, OxaVec3& vecSecond) const
{
    const CNode* pParent = GetParentNode();
    const bool bOnBranch = pParent != nullptr && pParent->IsBranchType();
    const OxaVec3 vecY(0.0f, 1.0f, 0.0f);
    const OxaVec3 vecZ(0.0f, 0.0f, 1.0f);
    vecFirst = bOnBranch ? vecY : vecZ;
    vecSecond = bOnBranch ? vecZ : vecY;
}

bool CBranchNode::GetSpinePointAt(float t, OxaVec3& vecPos, OxaMatrix3& matFrame, int& nKind, float& fRadius) const
{
    nKind = c_nBranchSpinePointKind;
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    SSpineSegment sSegment;
    if (!FindSpineSegment(vecSpine, t, sSegment))
        return false;
    BlendSpineSegment(vecSpine, sSegment, vecPos, matFrame);
    fRadius = 0.5f * m_fStartRadius +
              Lerp(vecSpine[sSegment.m_nFirst].m_fRadius, vecSpine[sSegment.m_nSecond].m_fRadius, sSegment.m_fFraction);
    // A sunk branch starts inside its parent: its points stand back along the direction it leaves in.
    const float fSink = GetScaledSink();
    if (fSink != 0.0f && vecSpine.size() >= 2)
        vecPos = vecPos - vecSpine[1].m_vecAxisC * fSink;
    return true;
}

float CBranchNode::FindSpineParameter(const OxaVec3& vecPoint) const
{
    float t = -1.0f;
    OxaVec3 vecClosest;
    return FindBranchSpineParameter(m_sSkin.m_vecRings, vecPoint, t, vecClosest) ? t : -1.0f;
}

bool CBranchNode::ProjectPointToPlacement(const OxaVec3& vecPoint, const OxaVec3& vecSurfaceA,
                                          const OxaVec3& vecSurfaceB, const OxaVec3& vecView, float& fStart,
                                          float& fRoll)
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty() || !IsFinitePoint(vecPoint))
        return false;
    float u = -1.0f;
    OxaVec3 vecClosest(0.0f, 0.0f, 0.0f);
    if (vecSpine.size() >= 2)
        FindBranchSpineParameter(vecSpine, vecPoint, u, vecClosest);
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (!EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, u, 0.0f, fRadius, nullptr, 0, nullptr, 0))
        return false;
    fStart = u;
    // The frame a child placed there gets: the spine frame turned as placement turned this node's frame.
    const OxaMatrix3 matPlacement = MultiplyMatrix3x3(m_matForceRotation, matFrame);

    // Only a pick on the side that faces the view places anything.
    OxaVec3 vecNormal = Cross(vecSurfaceA, vecSurfaceB);
    vecNormal.Normalize();
    if (!(Dot(vecView, vecNormal) < 0.0f))
        return false;

    OxaVec3 vecOut = vecPoint - vecClosest;
    vecOut.Normalize();
    const OxaVec3 vecSide = matPlacement.GetColumn(1);
    const float fDegrees = AngleBetweenDegrees(vecOut, vecSide);
    fRoll = 0.0f;
    if (fDegrees > c_fPlacementRollTolerance)
    {
        fRoll = fDegrees / 360.0f;
        if (Dot(Cross(vecOut, vecSide), matPlacement.GetColumn(2)) > 0.0f)
            fRoll = -fRoll;
    }
    return true;
}

bool CBranchNode::FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                                   const OxaVec3& vecUp, const OxaVec3& vecRight, const OxaVec3& vecView)
{
    // A placement from a surface point seen along the view onto the plane of the right and up axes (by default
    // along +Y onto the X-Z plane, whose normal faces the viewer).
    nValue = 0;
    return ProjectPointToPlacement(vecPoint, vecRight, vecUp, vecView, fStart, fAngle);
}

void CBranchNode::GetTipFrame(OxaVec3& vecPos, OxaVec3& vecDirection) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    vecPos = m_vecPos;
    // The direction the branch leaves in; a spine of one point has no second point and gives its own.
    if (vecSpine.empty())
        vecDirection = OxaVec3(1.0f, 1.0f, 1.0f);
    else
        vecDirection = vecSpine[vecSpine.size() > 1 ? 1 : 0].m_vecAxisC;
}

bool CBranchNode::GetSecondSpineFrame(OxaVec3& vecPos, OxaMatrix3& matFrame) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (vecSpine.empty())
        return false;
    const SFrameVertex& sPoint = vecSpine[vecSpine.size() > 1 ? 1 : 0];
    vecPos = sPoint.m_vecPosition;
    matFrame = SpinePointFrame(sPoint);
    return true;
}

OxaMatrix3 CBranchNode::GetFrame(int /*nVertex*/) const
{
    const std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    return vecSpine.empty() ? m_matFrame : SpinePointFrame(vecSpine.front());
}

int CBranchNode::FindNearestSpinePoint(const OxaVec3& vecPoint) const
{
    int nNearest = 0;
    float fNearest = FLT_MAX;
    for (size_t i = 0; i < m_vecSpine.size(); ++i)
    {
        const OxaVec3 d = m_vecSpine[i].m_vecPosition - vecPoint;
        const float fDistance2 = Dot(d, d);
        if (fDistance2 < fNearest)
        {
            fNearest = fDistance2;
            nNearest = static_cast<int>(i);
        }
    }
    return nNearest;
}

void CBranchNode::CollectSpinePoints(std::vector<OxaVec3>& vecPoints)
{
    const bool bCulled = TestState(c_uiStateCulled | c_uiStateCulledByGeneration);
    if (!IsHiddenOrConcealed() && !bCulled && !m_sSkin.m_vecRings.empty() && GetParentNode() != nullptr)
        vecPoints.push_back(m_sSkin.m_vecRings.front().m_vecPosition);
    CNode::CollectSpinePoints(vecPoints);
}
