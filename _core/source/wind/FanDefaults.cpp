// The write rules shared by the wind object's default set-ups and presets.
#include "wind/FanDefaults.h"

#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/SplineProperty.h"

const SFanCurveShape g_sFanRisingLine = {2, {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0}}};

void WriteFanValue(OxaProperty* pProperty, float fValue)
{
    if (pProperty == nullptr)
        return;
    if (pProperty->GetType() == OxaProperty::eTypeReal)
        pProperty->SetAsFloat(fValue);
    else
        pProperty->SetClampedInt(TruncateToInt(fValue));
}

void WriteFanValue(OxaProperty* pProperty, float fValue, float fMin, float fMax)
{
    if (pProperty == nullptr)
        return;
    WriteFanValue(pProperty, fValue);
    pProperty->SetClamp(fMin, fMax);
}

void BuildFanCurve(const SFanCurveShape& sShape, OxaBezierSpline& curve)
{
    curve.Reserve(static_cast<unsigned>(sShape.m_nPoints));
    for (int i = 0; i < sShape.m_nPoints; ++i)
    {
        const SFanCurvePoint& sPoint = sShape.m_asPoints[i];
        curve.AddControlPoint(OxaVec2(sPoint.m_fX, sPoint.m_fY), OxaVec2(sPoint.m_fTangentX, sPoint.m_fTangentY),
                              sPoint.m_fLength);
    }
}

void WriteFanCurve(CSplineProperty* pCurve, float fValue, const OxaBezierSpline& curve)
{
    if (pCurve == nullptr)
        return;
    pCurve->SetValue(fValue);
    *pCurve->GetProfileSpline() = curve;
}

void WriteFanShape(CSplineProperty* pCurve, const SFanCurveShape& sShape, float fValue)
{
    if (pCurve == nullptr)
        return;
    OxaBezierSpline curve;
    BuildFanCurve(sShape, curve);
    *pCurve->GetProfileSpline() = curve;
    pCurve->SetValue(fValue);
}

void WriteFanCurveInPlace(CSplineProperty* pCurve, float fValue, const SFanCurveShape& sShape)
{
    if (pCurve == nullptr)
        return;
    pCurve->SetValue(fValue);
    RefillFanProfile(pCurve, sShape);
}

void RefillFanProfile(CSplineProperty* pCurve, const SFanCurveShape& sShape)
{
    if (pCurve == nullptr)
        return;
    OxaBezierSpline* pProfile = pCurve->GetProfileSpline();
    pProfile->Reset();
    BuildFanCurve(sShape, *pProfile);
}

void WriteFanCurveValues(CSplineProperty* pCurve, float fValue, float fVariance)
{
    if (pCurve == nullptr)
        return;
    pCurve->SetValue(fValue);
    if (pCurve->m_fVariance != fVariance)
    {
        pCurve->m_fVariance = fVariance;
        pCurve->NotifyValuesChanged();
    }
}

void WriteFanCurveEnabled(CSplineProperty* pCurve, bool bEnabled)
{
    if (pCurve == nullptr || pCurve->HasOption(CSplineProperty::eOptionEnabled) == bEnabled)
        return;
    pCurve->SetOption(CSplineProperty::eOptionEnabled, bEnabled);
    pCurve->NotifyValuesChanged();
}
