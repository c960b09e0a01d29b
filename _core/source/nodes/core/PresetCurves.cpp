/*
 * Finds properties in a generator's list by name or index and rewrites their values and curves in
 * place. The lookups return null when nothing fits, and the writers that take a pointer accept
 * that null, so a lookup can feed them directly. Those taking a reference need an existing
 * property. Changed values are announced through NotifyValuesChanged or the property's setter,
 * while curve points are written straight into the splines.
 */
#include "nodes/core/PresetCurves.h"

#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

// The braces initialise the list object directly, so its backing array lives as long as the list;
// assigning another list to such an object would not extend that one's array.
const std::initializer_list<SPresetCurvePoint> c_lstPresetCurveFlatOne = {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}};

void SetPresetCurve(OxaBezierSpline& curve, std::initializer_list<SPresetCurvePoint> lstPoints)
{
    // Points are appended, so the old ones must go first; an empty list leaves the curve without
    // control points.
    curve.Reset();
    curve.Reserve(static_cast<unsigned>(lstPoints.size()));
    for (const SPresetCurvePoint& s : lstPoints)
        curve.AddControlPoint(OxaVec2(s.x, s.y), OxaVec2(s.tx, s.ty), s.fLength);
}

CSplineProperty* FindPresetCurve(const std::vector<OxaProperty*>& vecProperties, const char* szName)
{
    // A non-curve row with the same name is passed over and the search goes on, whereas
    // FindPresetProperty stops at the first match of either kind.
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->IsSplineProperty() && pProperty->GetName() == szName)
            return static_cast<CSplineProperty*>(pProperty);
    return nullptr;
}

OxaProperty* FindPresetProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName)
{
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->GetName() == szName)
            return pProperty;
    return nullptr;
}

CSplineProperty* PresetCurveAt(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    if (nRecord < 0 || static_cast<size_t>(nRecord) >= vecProperties.size())
        return nullptr;
    OxaProperty* pProperty = vecProperties[static_cast<size_t>(nRecord)];
    // The kind is tested first because static_cast checks nothing at run time.
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

OxaBezierSpline& PresetProfile(CSplineProperty& curve)
{
    curve.AllocateProfileSpline();
    return *curve.GetProfileSpline();
}

void WritePresetValues(CSplineProperty* pCurve, const float* pValue, const float* pVariance)
{
    if (pCurve == nullptr)
        return;
    bool bChanged = false;
    if (pValue != nullptr && pCurve->m_fValue != *pValue)
    {
        pCurve->m_fValue = *pValue;
        bChanged = true;
    }
    if (pVariance != nullptr && pCurve->m_fVariance != *pVariance)
    {
        pCurve->m_fVariance = *pVariance;
        bChanged = true;
    }
    // Runs after both fields are stored, so a listener never sees the new value beside the old
    // variance.
    if (bChanged)
        pCurve->NotifyValuesChanged();
}

void SetPresetClampedInt(OxaProperty* pProperty, int nValue)
{
    // Compares with the clamped reading, so an nValue outside the property's range never matches
    // and the setter runs on each call.
    if (pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}

void ResetPresetWeightFlat(CSplineProperty* pWeight, float fValue)
{
    if (pWeight == nullptr)
        return;
    WritePresetValues(pWeight, &fValue, nullptr);
    ResetPresetParentCurveFlatOne(*pWeight);
}

void ResetPresetParentCurveFlatOne(CSplineProperty& curve)
{
    // Must come before the access to element 0, which is undefined on an empty vector. Further
    // parent curves stay as they are.
    curve.EnsureParentSpline();
    SetPresetCurve(curve.m_vecParentSplines[0], c_lstPresetCurveFlatOne);
}

void SetPresetSingleParentCurveFlatOne(CSplineProperty& curve)
{
    // Replaces the whole vector, so references to earlier parent curves no longer hold.
    curve.m_vecParentSplines.assign(1, OxaBezierSpline());
    SetPresetCurve(curve.m_vecParentSplines[0], c_lstPresetCurveFlatOne);
}

void CopyPresetCurve(const std::vector<OxaProperty*>& vecProperties, const char* szSource,
                     std::initializer_list<const char*> lstTargets)
{
    const CSplineProperty* pSource = FindPresetCurve(vecProperties, szSource);
    if (pSource == nullptr)
        return;
    for (const char* szTarget : lstTargets)
    {
        CSplineProperty* pTarget = FindPresetCurve(vecProperties, szTarget);
        if (pTarget != nullptr && pTarget != pSource)
            *pTarget = *pSource;
    }
}

void CopyPresetInt(const std::vector<OxaProperty*>& vecProperties, const char* szSource,
                   std::initializer_list<const char*> lstTargets)
{
    OxaProperty* pSource = FindPresetProperty(vecProperties, szSource);
    if (pSource == nullptr || pSource->IsSplineProperty())
        return;
    const int nValue = pSource->GetClampedInt();
    for (const char* szTarget : lstTargets)
    {
        OxaProperty* pTarget = FindPresetProperty(vecProperties, szTarget);
        // Compares the stored integer, not the clamped one: with a range of 0 to 5, a stored 9 and
        // nValue 5, the target is still rewritten.
        if (pTarget != nullptr && pTarget != pSource && !pTarget->IsSplineProperty() && pTarget->GetInt() != nValue)
            pTarget->SetClampedInt(nValue);
    }
}

void ResetLightmapWeightPreset(const std::vector<OxaProperty*>& vecProperties)
{
    CSplineProperty* pWeight = FindPresetCurve(vecProperties, "Lightmap:Weight");
    if (pWeight == nullptr)
        return;
    const float fOne = 1.0f;
    WritePresetValues(pWeight, &fOne, nullptr);
    ResetPresetParentCurveFlatOne(*pWeight);
    // The profile is the one step beyond ResetPresetWeightFlat, which leaves it alone.
    SetPresetCurve(PresetProfile(*pWeight), {{0, 1, 1, 0, 0}, {1, 0.5f, 1, 0, 0}});
}
