#pragma once
// Small writers of generator curve properties that the leaf node types share for their wind presets, lightmap
// resets and growth defaults: a curve rebuilt from control points, a property found by name in a generator's
// list, value and variance written with one change notice.
#include <initializer_list>
#include <vector>

class CSplineProperty;
class OxaBezierSpline;
class OxaProperty;

// One control point: position (x, y), tangent (tx, ty) and tangent length.
struct SLeafCurvePoint
{
        float x, y, tx, ty, fLength;
};

// Clears the curve and adds the points in order.
void SetLeafCurvePoints(OxaBezierSpline& curve, std::initializer_list<SLeafCurvePoint> lstPoints);
// Flat at 1: (0, 1) and (1, 1), tangent (1, 0), length 0.
void SetLeafCurveFlatOne(OxaBezierSpline& curve);
// The curve property of that name in a generator's list; null when there is none or it is no curve.
CSplineProperty* FindLeafCurveProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName);
// The property of that name in a generator's list; null without.
OxaProperty* FindLeafSettingProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName);
// The curve's profile, made when it has none.
OxaBezierSpline& LeafCurveProfile(CSplineProperty& curve);
// Value and variance (each skipped when null), announced only when one of them changes.
void WriteLeafCurveValues(CSplineProperty* pCurve, const float* pValue, const float* pVariance);
// The clamped integer, set only when it differs (so the property hears only of a change).
void SetLeafClampedInt(OxaProperty* pProperty, int nValue);
// The curve's first parent curve (made when it has none) rebuilt flat at 1.
void ResetLeafParentCurveFlatOne(CSplineProperty& curve);
