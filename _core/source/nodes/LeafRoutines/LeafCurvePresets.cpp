#include "nodes/LeafRoutines/LeafCurvePresets.h"

#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

void SetLeafCurvePoints(OxaBezierSpline& curve, std::initializer_list<SLeafCurvePoint> lstPoints)
{
    curve.Reset();
    for (const SLeafCurvePoint& s : lstPoints)
        curve.AddControlPoint(OxaVec2(s.x, s.y), OxaVec2(s.tx, s.ty), s.fLength);
}

void SetLeafCurveFlatOne(OxaBezierSpline& curve)
{
    SetLeafCurvePoints(curve, {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}});
}

CSplineProperty* FindLeafCurveProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName)
{
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->IsSplineProperty() && pProperty->GetName() == szName)
            return static_cast<CSplineProperty*>(pProperty);
    return nullptr;
}

OxaProperty* FindLeafSettingProperty(const std::vector<OxaProperty*>& vecProperties, const char* szName)
{
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->GetName() == szName)
            return pProperty;
    return nullptr;
}

OxaBezierSpline& LeafCurveProfile(CSplineProperty& curve)
{
    curve.AllocateProfileSpline();
    return *curve.GetProfileSpline();
}

void WriteLeafCurveValues(CSplineProperty* pCurve, const float* pValue, const float* pVariance)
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
    if (bChanged)
        pCurve->NotifyValuesChanged();
}

void SetLeafClampedInt(OxaProperty* pProperty, int nValue)
{
    if (pProperty != nullptr && pProperty->GetClampedInt() != nValue)
        pProperty->SetClampedInt(nValue);
}

void ResetLeafParentCurveFlatOne(CSplineProperty& curve)
{
    curve.EnsureParentSpline();
    SetLeafCurveFlatOne(curve.m_vecParentSplines[0]);
}
