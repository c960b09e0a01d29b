/*
 * Writes and recognises the flat two-point profile that stands for an unchanged curve, and tests
 * offset words for zero. IsNeutralEditProfile looks for the very points SetFlatEditProfile writes,
 * so the two must change together.
 */
#include "NodeEditProperties.h"
#include "OxaBezierSpline.h"

#include <bit>

namespace
{
bool IsPointAt(const OxaBezierControlPoint& sPoint, float fX)
{
    // The comparison is exact: a y of 0.0001 already counts as an edit.
    return sPoint.position.x == fX && sPoint.position.y == 0.0f && sPoint.tangent.x == 1.0f && sPoint.tangent.y == 0.0f;
}
} // namespace

void SetFlatEditProfile(OxaBezierSpline& curve)
{
    curve.Reset();
    curve.Reserve(2);
    curve.AddControlPoint(OxaVec2(0.0f, 0.0f), OxaVec2(1.0f, 0.0f), 0.0f);
    curve.AddControlPoint(OxaVec2(1.0f, 0.0f), OxaVec2(1.0f, 0.0f), 0.0f);
}

bool IsNeutralEditProfile(const OxaBezierSpline* pProfile)
{
    if (pProfile == nullptr)
        return true;
    const std::vector<OxaBezierControlPoint>& vecPoints = pProfile->GetControlPoints();
    return vecPoints.size() == 2 && IsPointAt(vecPoints[0], 0.0f) && IsPointAt(vecPoints[1], 1.0f);
}

bool IsZeroFloatOffset(uint32_t uiOffset)
{
    return std::bit_cast<float>(uiOffset) == 0.0f;
}
