#include "oxacommon/SplineProperty.h"

#include "oxacommon/CohesionNoise.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/RandomTable.h"
#include "oxacommon/ValueRangeReport.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool g_bSplineCopyCurvesOnly = false;

namespace
{

// Options a copy leaves as the target has them: Relative and the two only the curve editor reads.
constexpr uint32_t c_uiOptionsKeptByCopy = CSplineProperty::eOptionRelative |
                                           CSplineProperty::eOptionProfileIsDistribution |
                                           CSplineProperty::eOptionParentLevelShift;

// The curve presets that new curves start from: the flat curve at 1 and the rising line from 0 to 1.
constexpr unsigned c_nPresetFlatAtOne = 1;
constexpr unsigned c_nPresetRisingLine = 4;

bool IsFlatAtOne(const OxaBezierSpline& curve)
{
    const std::vector<OxaBezierControlPoint>& vecPoints = curve.GetControlPoints();
    return vecPoints.size() == 2 && vecPoints[0].position == OxaVec2(0.0f, 1.0f) &&
           vecPoints[1].position == OxaVec2(1.0f, 1.0f) && vecPoints[0].tangent == OxaVec2(1.0f, 0.0f) &&
           vecPoints[1].tangent == OxaVec2(1.0f, 0.0f);
}

// Table position of the Gaussian draws: 1..9999, never entry 0.
unsigned Wrap(unsigned k)
{
    return (k - 1) % (RandomTableSize - 1) + 1;
}

} // namespace

CSplineProperty::CSplineProperty(const std::string& strName, bool bSaved)
    : OxaProperty(eTypeReal, bSaved), m_fValueMin(-FLT_MAX), m_fValueMax(FLT_MAX), m_fVarianceMin(-FLT_MAX),
      m_fVarianceMax(FLT_MAX)
{
    if (!strName.empty())
        SetName(strName);
}

CSplineProperty::~CSplineProperty()
{
    delete m_pProfileSpline.load();
}

CSplineProperty* CSplineProperty::CreateInContainer(OxaPropertyContainer& container, const std::string& strName,
                                                    bool bSaved)
{
    CSplineProperty* pProperty = new CSplineProperty(strName, bSaved);
    pProperty->SetOwner(&container);
    if (!container.InsertProperty(pProperty))
    {
        delete pProperty; // never in the list, so the container has nothing to remove
        return nullptr;
    }
    return pProperty;
}

CSplineProperty* CSplineProperty::CreateListEntry(OxaPropertyContainer& container, const std::string& strName,
                                                  bool bSaved)
{
    CSplineProperty* pProperty = CreateInContainer(container, strName, bSaved);
    if (pProperty == nullptr)
        return nullptr;
    pProperty->SetOption(eOptionHasParentCurves, true);
    pProperty->SetOption(eOptionHasProfile, false);
    pProperty->NotifyValuesChanged();
    pProperty->EnsureParentSpline();
    pProperty->m_vecParentSplines[0].SetPreset(c_nPresetFlatAtOne);
    return pProperty;
}

CSplineProperty& CSplineProperty::operator=(const CSplineProperty& other)
{
    if (this == &other)
        return *this;

    m_vecParentSplines = other.m_vecParentSplines;
    if (const OxaBezierSpline* pSource = other.m_pProfileSpline.load())
        *GetProfileSpline() = *pSource;
    m_fValue = other.m_fValue;
    m_fVariance = other.m_fVariance;
    m_nEnabledCombo = other.m_nEnabledCombo;

    if (!g_bSplineCopyCurvesOnly)
    {
        m_fValueMin = other.m_fValueMin;
        m_fValueMax = other.m_fValueMax;
        m_fVarianceMin = other.m_fVarianceMin;
        m_fVarianceMax = other.m_fVarianceMax;
        m_fCohesion = other.m_fCohesion;
        m_fCohesionScale = other.m_fCohesionScale;
        m_fCohesionOffset = other.m_fCohesionOffset;
        m_fOutliers = other.m_fOutliers;
        m_uiOptions = (other.m_uiOptions & ~c_uiOptionsKeptByCopy) | (m_uiOptions & c_uiOptionsKeptByCopy);
    }
    SetOption(eOptionEnabled, other.HasOption(eOptionEnabled));
    return *this;
}

float CSplineProperty::EvaluateWithVariance(unsigned* pCursor, const SCohesionNoise* pNoise, float fInput,
                                            float fNoiseU, float fNoiseV, float fNoiseOffset) const
{
    if (HasOption(eOptionClampInput))
        fInput = std::clamp(fInput, 0.0f, 1.0f);
    float fResult = fInput * m_fValue;

    if (pCursor != nullptr && HasOption(eOptionHasVariance) && !HasOption(eOptionNoVariance))
    {
        float r = 0.0f;
        if (m_eDistribution == 0)
        {
            const unsigned i = RandomTableNext(*pCursor);
            *pCursor = i;
            r = (m_fVariance + m_fVariance) * RandomTable[i] - m_fVariance;
        }
        else if (m_eDistribution == 1)
        {
            // Polar method, scaled so that 3.5 standard deviations equal Variance. Retries read further
            // entries but the cursor moves by one step only.
            const unsigned i = RandomTableNext(*pCursor);
            *pCursor = i;
            float a = 2.0f * RandomTable[i] - 1.0f;
            float b = 2.0f * RandomTable[Wrap(i + 527)] - 1.0f;
            float s = a * a + b * b;
            for (unsigned n = 1; s >= 1.0f; ++n)
            {
                a = 2.0f * RandomTable[Wrap(i + 133 + n)] - 1.0f;
                b = 2.0f * RandomTable[Wrap(i + 527 + n)] - 1.0f;
                s = a * a + b * b;
            }
            r = a * std::sqrt(std::log(s) * -2.0f / s) / 3.5f * m_fVariance;
        }

        if (m_fCohesion != 0.0f && pNoise != nullptr)
        {
            const float n = EvaluateNoise(pNoise->m_sNoise, fNoiseU * m_fCohesionScale + fNoiseOffset,
                                          fNoiseV * m_fCohesionScale + (fNoiseOffset + m_fCohesionOffset));
            r = r * (1.0f - m_fCohesion) + n * pNoise->m_fOutputScale / 0.6f * m_fVariance * m_fCohesion;
        }

        if (m_fOutliers != 0.0f)
        {
            const float t = r >= 0.0f ? m_fVariance : -m_fVariance;
            r = r + (t - r) * m_fOutliers;
        }
        fResult = fResult + r;
    }

    if (HasOption(eOptionWholeNumber))
    {
        // A count stays below the top of the range it declares, widened by the random term, whatever the curves
        // scale it by (a parent curve's point at 1e30 asked for that many segments); from below it may fall to
        // none (curves fading a count out), not far past. NaN is none.
        const float fSpread = std::fabs(m_fVariance);
        const float fLower = std::min(m_fValueMin, 0.0f) - fSpread;
        const float fUpper = std::max(m_fValueMin, m_fValueMax) + fSpread;
        if (std::isnan(fResult))
            fResult = 0.0f;
        else if (std::isfinite(fUpper - fLower))
            fResult = std::clamp(fResult, fLower, fUpper);
        fResult = fResult + 0.5f;
    }
    return fResult;
}

float CSplineProperty::EvaluateProfile(float x) const
{
    const OxaBezierSpline* pProfile = m_pProfileSpline.load();
    if (pProfile == nullptr)
        return 0.0f;
    const float fValue = pProfile->Evaluate(nullptr, x);
    return HasOption(eOptionClampProfile) ? std::clamp(fValue, 0.0f, 1.0f) : fValue;
}

float CSplineProperty::GetProfileValue(float x)
{
    AllocateProfileSpline();
    return m_pProfileSpline.load()->Evaluate(nullptr, x);
}

OxaBezierSpline* CSplineProperty::GetProfileSpline()
{
    AllocateProfileSpline();
    return m_pProfileSpline.load();
}

void CSplineProperty::AllocateProfileSpline()
{
    if (m_pProfileSpline.load() != nullptr)
        return;
#pragma omp critical(ProfileLock)
    {
        if (m_pProfileSpline.load() == nullptr)
        {
            OxaBezierSpline* pProfile = new OxaBezierSpline;
            pProfile->SetPreset(c_nPresetFlatAtOne);
            m_pProfileSpline.store(pProfile);
        }
    }
}

void CSplineProperty::SetValue(float fValue)
{
    if (fValue == m_fValue)
        return;
    m_fValue = fValue;
    NotifyValuesChanged();
}

float CSplineProperty::KeepValueInRange(float fValue) const
{
    return KeepFloatInRange(GetName(), nullptr, fValue, m_fValueMin, m_fValueMax, m_fValue);
}

float CSplineProperty::KeepVarianceInRange(float fVariance) const
{
    const float fWidth = m_fValueMax - m_fValueMin; // infinite for an unlimited value
    const float fLower = std::isfinite(fWidth) ? std::max(m_fVarianceMin, -fWidth) : m_fVarianceMin;
    const float fUpper = std::isfinite(fWidth) ? std::min(m_fVarianceMax, fWidth) : m_fVarianceMax;
    return KeepFloatInRange(GetName(), "variance", fVariance, fLower, fUpper, m_fVariance);
}

void CSplineProperty::NotifyValuesChanged()
{
    if (g_pSysApp == nullptr || !g_pSysApp->IsLoadingDocument())
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->OnCurvePropertyChanged(GetName());
        m_fValue = std::min(std::max(m_fValue, m_fValueMin), m_fValueMax);
        m_fVariance = std::min(std::max(m_fVariance, m_fVarianceMin), m_fVarianceMax);
    }
    SetChanged(true);
    OxaPropertyContainer* pOwner = GetOwner();
    if (pOwner != nullptr && !pOwner->IsBeingDestroyed())
        pOwner->NotifyPropertyChanged(OxaPropertyContainer::eNotifyDirty, nullptr);
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestRedrawAll();
}

void CSplineProperty::ResizeParentSplines(int n)
{
    while (static_cast<int>(m_vecParentSplines.size()) < n)
    {
        m_vecParentSplines.emplace_back();
        m_vecParentSplines.back().SetPreset(c_nPresetFlatAtOne);
    }
}

void CSplineProperty::EnsureParentSpline()
{
    if (!m_vecParentSplines.empty())
        return;
    m_vecParentSplines.emplace_back();
    m_vecParentSplines.back().SetPreset(c_nPresetRisingLine);
}

bool CSplineProperty::IsFlatDefaultCurve(const OxaBezierSpline& curve)
{
    return IsFlatAtOne(curve);
}

OxaBezierSpline* CSplineProperty::FindFirstCustomParentSpline(int& nIndex, int n)
{
    if (m_vecParentSplines.empty())
        ResizeParentSplines(1);
    const int nCount = std::min(n, static_cast<int>(m_vecParentSplines.size()));
    for (int i = 0; i < nCount; ++i)
    {
        if (!IsFlatAtOne(m_vecParentSplines[i]))
        {
            nIndex = i;
            return &m_vecParentSplines[i];
        }
    }
    nIndex = 0;
    return &m_vecParentSplines[0];
}
