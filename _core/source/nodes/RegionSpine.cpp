#include "nodes/RegionSpine.h"

#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/MeshCentring.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cmath>

namespace
{
// Distance from p to the segment a-b, the projection clamped to the segment's ends.
float RegionSegmentDistance(const OxaVec3& p, const OxaVec3& a, const OxaVec3& b)
{
    const OxaVec3 ab = b - a;
    const float fLengthSquared = Dot(ab, ab);
    const float f = fLengthSquared > 0.0f ? Dot(p - a, ab) / fLengthSquared : 0.0f;
    if (!(f > 0.0f))
        return (p - a).Length();
    if (f >= 1.0f)
        return (p - b).Length();
    return (p - (a + ab * f)).Length();
}

bool IsBetweenRegionPlanes(const OxaVec3& p, const SRegionSpinePoint& a, const SRegionSpinePoint& b)
{
    return a.PlaneValue(p) > 0.0f && !(b.PlaneValue(p) > 0.0f);
}
} // namespace

bool IsPointInRegionSpine(const OxaVec3& p, const std::vector<SRegionSpinePoint>& vecSpine, float fScale)
{
    for (size_t i = 0; i + 1 < vecSpine.size(); ++i)
    {
        const SRegionSpinePoint& a = vecSpine[i];
        const SRegionSpinePoint& b = vecSpine[i + 1];
        if (!IsBetweenRegionPlanes(p, a, b))
            continue;
        const float d = RegionSegmentDistance(p, a.m_vecPosition, b.m_vecPosition);
        if (d < a.m_fRadius * fScale || d < b.m_fRadius * fScale)
            return true;
    }
    return false;
}

bool LocatePointOnRegionSpine(const OxaVec3& p, const std::vector<SRegionSpinePoint>& vecSpine, float fScale,
                              float& t, OxaVec3& vecSegmentStart, OxaVec3& vecSegmentEnd, OxaMatrix3& matFrame,
                              float* pMinHalfWidth, float* pMaxHalfWidth)
{
    t = 1.0f;
    const size_t n = vecSpine.size();
    if (n < 2)
        return false;
    for (size_t i = 0; i + 1 < n; ++i)
    {
        const SRegionSpinePoint& a = vecSpine[i];
        const SRegionSpinePoint& b = vecSpine[i + 1];
        if (!IsBetweenRegionPlanes(p, a, b))
            continue;
        const float d = RegionSegmentDistance(p, a.m_vecPosition, b.m_vecPosition);
        if (!(d < a.m_fRadius * fScale && d < b.m_fRadius * fScale))
            continue;
        const OxaVec3 pa = p - a.m_vecPlaneNormal * a.PlaneValue(p);
        const OxaVec3 pb = p - b.m_vecPlaneNormal * b.PlaneValue(p);
        const float fGap = (pa - pb).Length();
        const float f = fGap > 0.0f ? (p - pa).Length() / fGap : 0.0f; // planes that fold onto each other
        t = a.m_fArcFraction + f * (b.m_fArcFraction - a.m_fArcFraction);
        vecSegmentStart = a.m_vecPosition;
        vecSegmentEnd = b.m_vecPosition;
        matFrame = a.m_matFrame;
        if (pMinHalfWidth != nullptr)
            *pMinHalfWidth = a.m_fMinHalfWidth + f * (b.m_fMinHalfWidth - a.m_fMinHalfWidth);
        if (pMaxHalfWidth != nullptr)
            *pMaxHalfWidth = a.m_fMaxHalfWidth + f * (b.m_fMaxHalfWidth - a.m_fMaxHalfWidth);
        return true;
    }
    const SRegionSpinePoint& sFirst = vecSpine.front();
    const SRegionSpinePoint& sLast = vecSpine.back();
    // A spine without length measures nothing beyond its ends.
    const float fLength = sLast.m_fArcLength;
    const auto beyond = [fLength](float fDistance) { return fLength > 0.0f ? fDistance / fLength : 0.0f; };
    const SRegionSpinePoint* pEnd = nullptr;
    if (sLast.PlaneValue(p) > 0.0f)
    {
        t = 1.0f + beyond(std::fabs(sLast.PlaneValue(p)));
        vecSegmentStart = vecSpine[n - 2].m_vecPosition;
        vecSegmentEnd = sLast.m_vecPosition;
        pEnd = &sLast;
    }
    else if (!(sFirst.PlaneValue(p) > 0.0f))
    {
        t = -beyond(std::fabs(sFirst.PlaneValue(p)));
        vecSegmentStart = sFirst.m_vecPosition;
        vecSegmentEnd = vecSpine[1].m_vecPosition;
        pEnd = &sFirst;
    }
    if (pEnd == nullptr)
        return false;
    matFrame = pEnd->m_matFrame;
    if (pMinHalfWidth != nullptr)
        *pMinHalfWidth = pEnd->m_fMinHalfWidth;
    if (pMaxHalfWidth != nullptr)
        *pMaxHalfWidth = pEnd->m_fMaxHalfWidth;
    return false;
}

namespace
{
// The nearest hit of the mesh node's own ray query.
bool CastAtMesh(CNode& meshNode, const OxaVec3& vecOrigin, const OxaVec3& vecDirection, OxaVec3& vecHit)
{
    SSkinVertex sVertex;
    OxaMatrix3 matFrame;
    if (!meshNode.RayCastSurfacePoint(vecOrigin, vecDirection, sVertex, matFrame))
        return false;
    vecHit = sVertex.in_vPosition.GetXYZ();
    return true;
}

// Direction, cutting plane (through vecPlanePoint) and frame of a point that follows one with frame matPrevious.
void OrientSpinePoint(SRegionSpinePoint& sPoint, const OxaVec3& vecDirection, const OxaVec3& vecPlanePoint,
                      const OxaMatrix3& matPrevious)
{
    sPoint.m_vecDirection = vecDirection;
    sPoint.m_vecPlaneNormal = vecDirection;
    sPoint.m_fPlaneOffset = -Dot(sPoint.m_vecPlaneNormal, vecPlanePoint);
    const OxaVec3 vecTwist = matPrevious.GetColumn(0);
    sPoint.m_matFrame = AlignFrameToDirection(vecDirection, &vecTwist);
}

// The first point of a capture at vecStart: its frame from the axis (twisted towards pReferenceX when given),
// its direction the frame's third axis, its plane through the start.
SRegionSpinePoint MakeFirstSpinePoint(const OxaVec3& vecStart, const OxaVec3& vecAxis, const OxaVec3* pReferenceX)
{
    SRegionSpinePoint sFirst;
    sFirst.m_vecPosition = vecStart;
    sFirst.m_matFrame = AlignFrameToDirection(vecAxis, pReferenceX);
    sFirst.m_vecDirection = sFirst.m_matFrame.GetColumn(2);
    sFirst.m_vecPlaneNormal = sFirst.m_vecDirection.Normalized();
    sFirst.m_fPlaneOffset = -Dot(sFirst.m_vecPlaneNormal, vecStart);
    return sFirst;
}

// Measures the cross-section at the point, seen from behind it along vecDirection; the point stays where it is.
void MeasureSpinePoint(SRegionSpinePoint& sPoint, const OxaVec3& vecDirection, const CNode& meshNode, bool& bFailed)
{
    CenterPointInMesh(sPoint.m_vecPosition, sPoint.m_vecPosition - vecDirection, meshNode, bFailed, sPoint.m_fRadius,
                      nullptr, &sPoint.m_fMinHalfWidth, &sPoint.m_fMaxHalfWidth);
}

// Every point's arc fraction over the total; 0 for a spine without length (the unwrap reads them).
void SetArcFractions(std::vector<SRegionSpinePoint>& vecSpine, float fTotal)
{
    for (SRegionSpinePoint& sPoint : vecSpine)
        sPoint.m_fArcFraction = fTotal > 0.0f ? sPoint.m_fArcLength / fTotal : 0.0f;
}

float EvaluateSpineProfile(const CNode& node, int nRecord, float x)
{
    return EvaluateRegionProfile(node, nRecord, x, 0.0f);
}
} // namespace

float EvaluateRegionProfile(const CNode& node, int nRecord, float x, float fMissing)
{
    const SNodeEdit* pEdit =
        node.m_pPropertyValues != nullptr ? FindNodeEdit(node.m_aEdits, node.m_pPropertyValues[nRecord].nEditIndex)
                                          : nullptr;
    return EvaluateRecordCurve(FindRecordProfile(node.GetGenerator(), nRecord), pEdit, x, fMissing);
}

bool CaptureRegionSpine(CConversionToolsNode& node, CNode& meshNode, const OxaVec3& vecStart, const OxaVec3& vecAxis,
                        int nMaxSteps, std::vector<SRegionSpinePoint>& vecSpine, float& fRadius)
{
    vecSpine.clear();
    bool bFailed = false;
    const OxaVec3 T = node.m_vecRegionTopWorld;

    SRegionSpinePoint sFirst = MakeFirstSpinePoint(vecStart, vecAxis, nullptr);
    MeasureSpinePoint(sFirst, sFirst.m_vecDirection, meshNode, bFailed);
    vecSpine.push_back(sFirst);
    fRadius = 0.0f;
    float fRadiusSum = 0.0f;
    float fTotal = 0.0f;
    int nSteps = 0;
    while (nSteps < nMaxSteps && !bFailed)
    {
        const SRegionSpinePoint L = vecSpine.back();
        OxaVec3 vecNew;
        bool bReached = false;
        OxaVec3 vecHit;
        // An equal distance counts as a wall before the target.
        if (!CastAtMesh(meshNode, L.m_vecPosition, (T - L.m_vecPosition).Normalized(), vecHit) ||
            (vecHit - L.m_vecPosition).Length() > (T - L.m_vecPosition).Length())
        {
            vecNew = T;
            bReached = true;
        }
        else if (CastAtMesh(meshNode, L.m_vecPosition, L.m_vecDirection, vecHit))
            vecNew = L.m_vecPosition + (vecHit - L.m_vecPosition) * 0.9f;
        else
        {
            bFailed = true;
            vecNew = OxaVec3(0.0f, 0.0f, 0.0f);
        }

        SRegionSpinePoint sPoint;
        const OxaVec3 vecCentred = CenterPointInMesh(vecNew, L.m_vecPosition, meshNode, bFailed, sPoint.m_fRadius,
                                                     nullptr, &sPoint.m_fMinHalfWidth, &sPoint.m_fMaxHalfWidth);
        sPoint.m_vecPosition = bReached ? T : vecCentred;
        const OxaVec3 vecDirection = (sPoint.m_vecPosition - L.m_vecPosition).Normalized();
        // At the target the plane lies a hundredth of the radius ahead, so that the target counts as inside.
        const OxaVec3 vecPlanePoint =
            bReached ? sPoint.m_vecPosition + vecDirection * (0.01f * sPoint.m_fRadius) : sPoint.m_vecPosition;
        OrientSpinePoint(sPoint, vecDirection, vecPlanePoint, L.m_matFrame);
        fTotal += (sPoint.m_vecPosition - L.m_vecPosition).Length();
        sPoint.m_fArcLength = fTotal;
        fRadiusSum += sPoint.m_fRadius;
        if (nSteps == 0)
        {
            SRegionSpinePoint& sStart = vecSpine.front();
            sStart.m_vecDirection = sPoint.m_vecDirection;
            sStart.m_vecPlaneNormal = sPoint.m_vecPlaneNormal;
            sStart.m_fPlaneOffset = -Dot(sStart.m_vecPlaneNormal, sStart.m_vecPosition);
            sStart.m_matFrame = sPoint.m_matFrame;
            sStart.m_fMinHalfWidth = sPoint.m_fMinHalfWidth;
            sStart.m_fMaxHalfWidth = sPoint.m_fMaxHalfWidth;
        }
        vecSpine.push_back(sPoint);
        ++nSteps;
        if (bReached)
            break;
    }
    if (nSteps >= nMaxSteps)
        bFailed = true;
    SRegionSpinePoint& sStart = vecSpine.front();
    MeasureSpinePoint(sStart, sStart.m_vecDirection, meshNode, bFailed);
    SetArcFractions(vecSpine, fTotal);
    if (nSteps > 0)
        fRadius = fRadiusSum / static_cast<float>(nSteps);
    fRadius *= node.GetEffectiveFloat(eConversionRecordRegionVScale);
    return bFailed;
}

bool CaptureSpineOfLength(CNode& meshNode, const OxaVec3& vecStart, const OxaVec3& vecAxis, const OxaVec3& vecReferenceX,
                          int nMaxSteps, std::vector<SRegionSpinePoint>& vecSpine, float fLength, float fMinStep,
                          float fVScale, float& fRadius, const CNode* pProfileNode, int nProfileRecord)
{
    const size_t nFirst = vecSpine.size();
    vecSpine.push_back(MakeFirstSpinePoint(vecStart, vecAxis, &vecReferenceX));
    fRadius = 0.0f;
    bool bFailed = false;
    int nSteps = 0;
    float t = 0.0f;
    float fRadiusSum = 0.0f;
    int nRadiusCount = 0;
    if (fLength > 0.0f)
    {
        const float s0 = std::min(0.25f * fLength, fMinStep);
        const bool bProfile = fLength - s0 > 0.0f && pProfileNode != nullptr;
        float E = 1.0f;
        while (nSteps < nMaxSteps && !bFailed)
        {
            const SRegionSpinePoint L = vecSpine.back();
            const float s = std::max(0.25f * L.m_fRadius, s0);
            const OxaVec3 C = L.m_vecPosition + L.m_vecDirection * (E * s);
            SRegionSpinePoint sPoint;
            const OxaVec3 P = CenterPointInMesh(C, L.m_vecPosition, meshNode, bFailed, sPoint.m_fRadius, nullptr,
                                                &sPoint.m_fMinHalfWidth, &sPoint.m_fMaxHalfWidth);
            OxaVec3 vecPosition = P;
            if (nSteps > 0 && bProfile)
            {
                // Blended by the curve between the centred point and the point as far along the straight line.
                const float G = t + (P - L.m_vecPosition).Length();
                const float c =
                    EvaluateSpineProfile(*pProfileNode, nProfileRecord, std::clamp((G - s0) / (fLength - s0), 0.0f, 1.0f));
                vecPosition = P + ((vecStart + vecAxis * G) - P) * c;
            }
            sPoint.m_vecPosition = vecPosition;
            OrientSpinePoint(sPoint, (vecPosition - L.m_vecPosition).Normalized(), vecPosition, L.m_matFrame);
            // The running length follows every candidate, accepted or not.
            const float fStep = (vecPosition - L.m_vecPosition).Length();
            sPoint.m_fArcLength = t + fStep;
            t = sPoint.m_fArcLength;
            if (L.PlaneValue(vecPosition) > 0.0f && fStep >= 0.25f * L.m_fRadius)
            {
                fRadiusSum += sPoint.m_fRadius;
                if (nSteps > 0)
                    ++nRadiusCount;
                else
                {
                    SRegionSpinePoint& sStart = vecSpine[nFirst];
                    MeasureSpinePoint(sStart, sPoint.m_vecDirection, meshNode, bFailed);
                    nRadiusCount += 2;
                    fRadiusSum += sStart.m_fRadius;
                }
                vecSpine.push_back(sPoint);
                E = 1.0f;
            }
            else
                E += 1.0f; // the next candidate reaches further along the last direction
            ++nSteps;
            if (t >= fLength)
                break;
        }
    }
    if (nSteps >= nMaxSteps)
        bFailed = true;
    const size_t n = vecSpine.size() - nFirst;
    if (n < 2 || !(vecSpine.back().m_fArcLength > vecSpine[vecSpine.size() - 2].m_fArcLength))
        return true;
    SRegionSpinePoint& sLast = vecSpine.back();
    const SRegionSpinePoint& sPrevious = vecSpine[vecSpine.size() - 2];
    const float G = sLast.m_fArcLength;
    if (G > fLength)
    {
        const float F = sPrevious.m_fArcLength;
        const float f = (fLength - F) / (G - F);
        sLast.m_vecPosition = sPrevious.m_vecPosition + (sLast.m_vecPosition - sPrevious.m_vecPosition) * f;
        sLast.m_vecPlaneNormal = sLast.m_vecDirection.Normalized();
        sLast.m_fPlaneOffset = -Dot(sLast.m_vecPlaneNormal, sLast.m_vecPosition);
        sLast.m_fArcLength = fLength;
        sLast.m_fRadius = sPrevious.m_fRadius + f * (sLast.m_fRadius - sPrevious.m_fRadius);
        // The whole running length ends exactly at the length when the last point carried it.
        t = t == G ? fLength : t - (G - fLength);
    }
    for (size_t i = nFirst; i < vecSpine.size(); ++i)
        vecSpine[i].m_fArcFraction = t > 0.0f ? vecSpine[i].m_fArcLength / t : 0.0f;
    fRadius = (nRadiusCount > 0 ? fRadiusSum / static_cast<float>(nRadiusCount) : 0.0f) * fVScale;
    return bFailed;
}

void RelaxRegionSpine(std::vector<SRegionSpinePoint>& vecSpine, int nIterations, int nFirstFramePoint)
{
    const size_t n = vecSpine.size();
    if (n < 3)
        return;
    std::vector<OxaVec3> vecCopy(n);
    for (int k = 0; k < nIterations; ++k)
    {
        for (size_t i = 0; i < n; ++i)
            vecCopy[i] = vecSpine[i].m_vecPosition;
        for (size_t i = 1; i + 1 < n; ++i)
        {
            OxaVec3& p = vecSpine[i].m_vecPosition;
            p = p + ((vecCopy[i - 1] + vecCopy[i + 1]) * 0.5f - p) * 0.5f;
        }
    }
    UpdateRegionSpineFrames(vecSpine, nFirstFramePoint);
}

void UpdateRegionSpineFrames(std::vector<SRegionSpinePoint>& vecSpine, int nFirstPoint)
{
    const size_t n = vecSpine.size();
    if (n < 2)
        return;
    for (size_t i = static_cast<size_t>(std::max(nFirstPoint, 0)); i < n; ++i)
    {
        SRegionSpinePoint& sPoint = vecSpine[i];
        const size_t a = i + 1 < n ? i : n - 2;
        const OxaVec3 vecDirection = (vecSpine[a + 1].m_vecPosition - vecSpine[a].m_vecPosition).Normalized();
        const OxaMatrix3 matPrevious = sPoint.m_matFrame;
        OrientSpinePoint(sPoint, vecDirection, sPoint.m_vecPosition, matPrevious);
    }
    float fTotal = 0.0f;
    vecSpine.front().m_fArcLength = 0.0f;
    for (size_t i = 1; i < n; ++i)
    {
        fTotal += (vecSpine[i].m_vecPosition - vecSpine[i - 1].m_vecPosition).Length();
        vecSpine[i].m_fArcLength = fTotal;
    }
    SetArcFractions(vecSpine, fTotal);
}
