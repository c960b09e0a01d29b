#pragma once
// The small steps with which the preset, wizard and reset hooks of the node types rewrite a generator's curve
// properties: a curve set to a list of control points, Value and Variance written with one announcement, and
// a curve property looked up by name or by record number.
#include "oxacommon/OxaVector.h"

#include <initializer_list>
#include <vector>

class CSplineProperty;
class OxaBezierSpline;
class OxaProperty;

// One control point: place, tangent and tangent length.
struct SPresetCurvePoint
{
        float x, y, tx, ty, fLength;
};

// The flat curve at 1: (0, 1) and (1, 1), both with tangent (1, 0) and length 0.
extern const std::initializer_list<SPresetCurvePoint> c_lstPresetCurveFlatOne;

// Clears the curve (control points, Bezier points and samples) and adds the points in order.
void SetPresetCurve(OxaBezierSpline& curve, std::initializer_list<SPresetCurvePoint> lstPoints);
// The curve property of that name in the list; null when it is missing or not a curve.
CSplineProperty* FindPresetCurve(const std::vector<OxaProperty*>& vecProperties, const char* szName);
// The property of that name in the list, or null.
OxaProperty* FindPresetProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName);
// The curve property at index nRecord of the list; null when the index is outside it or the row is not a curve.
CSplineProperty* PresetCurveAt(const std::vector<OxaProperty*>& vecProperties, int nRecord);
// The property's profile curve, allocated first when it has none.
OxaBezierSpline& PresetProfile(CSplineProperty& curve);
// Writes Value and Variance (null: kept) and announces the change once, only when one of them changed.
void WritePresetValues(CSplineProperty* pCurve, const float* pValue, const float* pVariance);
// The clamped integer, set only when it differs (so the property hears only of a change).
void SetPresetClampedInt(OxaProperty* pProperty, int nValue);
// The curve's first parent curve (made when it has none) rebuilt flat at 1.
void ResetPresetParentCurveFlatOne(CSplineProperty& curve);
// The weight curve's value set (its variance kept) and its first parent curve rebuilt flat at 1; nothing for a
// missing curve. The lightmap-weight resets of the node types differ only in that value.
void ResetPresetWeightFlat(CSplineProperty* pWeight, float fValue);
// Every parent curve dropped but one, flat at 1.
void SetPresetSingleParentCurveFlatOne(CSplineProperty& curve);
// The default of a "Lightmap:Weight" row in the list: value 1, its parent curve flat at 1 and its profile falling
// from 1 at the base to 0.5 at the tip. Nothing without the row.
void ResetLightmapWeightPreset(const std::vector<OxaProperty*>& vecProperties);

// Carrying older rows into newer ones (the legacy upgrades of model files), by row name. Nothing when the source
// row is missing; a target that is missing, of another kind or the source itself is skipped.
// The whole curve property (value, variance and curves) onto each target curve property.
void CopyPresetCurve(const std::vector<OxaProperty*>& vecProperties, const char* szSource,
                     std::initializer_list<const char*> lstTargets);
// The integer or Boolean, within the source's range, onto each target that holds another value, through the
// target's setter (so that its owner hears of the change).
void CopyPresetInt(const std::vector<OxaProperty*>& vecProperties, const char* szSource,
                   std::initializer_list<const char*> lstTargets);
