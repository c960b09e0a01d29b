#pragma once
// How the wind object's default set-ups and presets write its settings. A plain value is stored only when it
// differs from the stored one, clamped to the property's range, with change notification; a range set after a
// value changes the range only. A curve's Value, Variance or check box changes only when it differs and is then
// reported through CSplineProperty::NotifyValuesChanged; a profile that only receives a shape reports nothing.
//
// Curve shapes are lists of the control points that OxaBezierSpline::AddControlPoint takes: position, tangent
// direction (normalised when added) and tangent length.
class CSplineProperty;
class OxaBezierSpline;
class OxaProperty;

struct SFanCurvePoint
{
        float m_fX, m_fY;
        float m_fTangentX, m_fTangentY;
        float m_fLength;
};

struct SFanCurveShape
{
        int m_nPoints;
        SFanCurvePoint m_asPoints[4];
};

// The rising line (0, 0) to (1, 1), straight.
extern const SFanCurveShape g_sFanRisingLine;

// The default visual-effects branch motion of the shared group (entry 0) and levels 1 to 4: its four curves,
// each with Value 1 (the shared group's Twist in m_sFlexibility), and Independence (the shared group's Start).
struct SFanVfxBranchDefaults
{
        SFanCurveShape m_sBend, m_sFrequency, m_sTurbulence, m_sFlexibility;
        float m_fIndependence;
};
extern const SFanVfxBranchDefaults g_asFanVfxBranchDefaults[5];

// The default visual-effects leaf groups 1 and 2: five curves, each with Value 1, and two values.
struct SFanVfxLeafDefaults
{
        SFanCurveShape m_sBend, m_sTurbulenceFrequency, m_sTurbulence;
        float m_fTurbulenceIndependence, m_fShimmer;
        SFanCurveShape m_sFlutterFrequency, m_sFlutter;
};
extern const SFanVfxLeafDefaults g_asFanVfxLeafDefaults[2];

// A Real property through the float setter, any other through the integer setter (the value truncated).
void WriteFanValue(OxaProperty* pProperty, float fValue);
// The same, then the range [fMin, fMax].
void WriteFanValue(OxaProperty* pProperty, float fValue, float fMin, float fMax);

// Appends the shape's points to the curve after reserving room for them.
void BuildFanCurve(const SFanCurveShape& sShape, OxaBezierSpline& curve);
// Value, then the profile becomes a copy of the whole curve (points and curve settings).
void WriteFanCurve(CSplineProperty* pCurve, float fValue, const OxaBezierSpline& curve);
// The shape built in a scratch curve and assigned to the profile, then Value.
void WriteFanShape(CSplineProperty* pCurve, const SFanCurveShape& sShape, float fValue);
// Value, then the profile itself is cleared and refilled with the shape.
void WriteFanCurveInPlace(CSplineProperty* pCurve, float fValue, const SFanCurveShape& sShape);
// The profile itself cleared and refilled with the shape (created flat first when it never existed).
void RefillFanProfile(CSplineProperty* pCurve, const SFanCurveShape& sShape);
// Value and Variance, each only when it differs.
void WriteFanCurveValues(CSplineProperty* pCurve, float fValue, float fVariance);
// The enable check box, switched through the option word.
void WriteFanCurveEnabled(CSplineProperty* pCurve, bool bEnabled);
