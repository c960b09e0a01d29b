/*
 * Computes planes and ray hits in space and segment crossings in the plane for strokes. The two
 * plane builders produce the SStrokePlane that IntersectStrokeRay consumes, while GreatestCrossing
 * runs CrossSegments over every pair of spine and stroke segments. The functions keep no state,
 * and an output argument is written only when the result is true.
 */
#include "tree_window/3d_display_system/StrokeGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
OxaVec3 NormalisedOrAsIs(const OxaVec3& vec)
{
    const float fLength = vec.Length();
    return fLength != 0.0f ? vec * (1.0f / fLength) : vec;
}

bool IsFinitePoint(const OxaVec3& vec)
{
    return std::isfinite(vec.x) && std::isfinite(vec.y) && std::isfinite(vec.z);
}

bool WithinBox(const OxaVec2& p, const OxaVec2& a, const OxaVec2& b)
{
    // The bounds are inclusive because a horizontal or vertical segment has a box of zero width or
    // height.
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
           p.y <= std::max(a.y, b.y);
}
} // namespace

SStrokePlane PlaneFromPoints(const OxaVec3& p0, const OxaVec3& p1, const OxaVec3& p2)
{
    SStrokePlane plane;
    // Points (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,-1). Points on one line give a zero
    // normal, which IntersectStrokeRay refuses as parallel.
    plane.m_vecNormal = NormalisedOrAsIs(Cross(p2 - p0, p1 - p0));
    plane.m_fOffset = -Dot(plane.m_vecNormal, p0);
    return plane;
}

SStrokePlane ViewFacingPlane(const OxaVec3& vecPoint, const OxaVec3& vecRight, const OxaVec3& vecUp)
{
    SStrokePlane plane;
    plane.m_vecNormal = NormalisedOrAsIs(Cross(vecRight, vecUp));
    plane.m_fOffset = -Dot(plane.m_vecNormal, vecPoint);
    return plane;
}

bool IntersectStrokeRay(const OxaVec3& vecNear, const OxaVec3& vecFar, const SStrokePlane& plane, OxaVec3& vecHit)
{
    const OxaVec3 vecDirection = NormalisedOrAsIs(vecFar - vecNear);
    const float fFacing = Dot(plane.m_vecNormal, vecDirection);
    // Not below zero: parallel to the plane, or coming at it from behind (this also refuses a NaN).
    if (!(fFacing < 0.0f))
        return false;
    // The direction has unit length, so t is a distance: from z = 5 looking down on the plane z =
    // 0, fFacing is -1 and t is 5.
    const float t = -(Dot(plane.m_vecNormal, vecNear) + plane.m_fOffset) / fFacing;
    if (!(t >= 0.0f))
        return false;
    const OxaVec3 vecPoint = vecNear + vecDirection * t;
    if (!IsFinitePoint(vecPoint))
        return false;
    vecHit = vecPoint;
    return true;
}

bool CrossSegments(const OxaVec2& a, const OxaVec2& b, const OxaVec2& c, const OxaVec2& d, float& f)
{
    // The lines as a1 x + b1 y = c1 and a2 x + b2 y = c2, solved by Cramer's rule.
    const double a1 = double(b.y) - a.y;
    const double b1 = double(a.x) - b.x;
    const double c1 = a1 * a.x + b1 * a.y;
    const double a2 = double(d.y) - c.y;
    const double b2 = double(c.x) - d.x;
    const double c2 = a2 * c.x + b2 * c.y;
    // For (0,0)-(4,0) and (1,-1)-(1,1) the determinant is 8, the crossing (1,0) and f 0.25.
    const double dDeterminant = a1 * b2 - a2 * b1;
    if (dDeterminant == 0.0)
        return false;
    const OxaVec2 x(static_cast<float>((b2 * c1 - b1 * c2) / dDeterminant),
                    static_cast<float>((a1 * c2 - a2 * c1) / dDeterminant));
    if (!WithinBox(x, a, b) || !WithinBox(x, c, d))
        return false;
    const float fLength = std::hypot(b.x - a.x, b.y - a.y);
    if (!(fLength > 0.0f))
        return false;
    f = std::hypot(x.x - a.x, x.y - a.y) / fLength;
    return true;
}

float GreatestCrossing(const std::vector<OxaVec2>& vecSpine, const std::vector<float>& vecParameters,
                       const std::vector<OxaVec2>& vecStroke)
{
    float fBest = -1.0f;
    if (vecSpine.size() < 2 || vecStroke.size() < 2 || vecParameters.size() < vecSpine.size())
        return fBest;
    for (size_t k = 1; k < vecSpine.size(); ++k)
        for (size_t l = 0; l + 1 < vecStroke.size(); ++l)
        {
            float f = 0.0f;
            if (!CrossSegments(vecSpine[k - 1], vecSpine[k], vecStroke[l], vecStroke[l + 1], f))
                continue;
            // The fraction is carried over to the spine's parameters: between 0.2 and 0.6, f =
            // 0.25 gives 0.3.
            const float t = vecParameters[k - 1] + (vecParameters[k] - vecParameters[k - 1]) * f;
            fBest = std::max(fBest, t);
        }
    return fBest;
}
