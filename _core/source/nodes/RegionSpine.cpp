#include "nodes/RegionSpine.h"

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
