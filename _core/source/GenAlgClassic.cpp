/*
 * Sets up the properties of the Classic generation mode, gives them their defaults and keeps their
 * options in line with the chosen style. BindProperties fills the pointers that the other methods
 * work on, so it comes first; ConfigureProperties applies the defaults, and UpdateState turns
 * property changes into state flags, enabled states and curve options. The style also decides how
 * ScaleDensity moves a value: by whole steps or by a factor.
 */
#include "GenAlgClassic.h"

#include "CurveDefaults.h"
#include "OxaProperty.h"
#include "SplineProperty.h"

namespace
{
using E = CSplineProperty::EOption;
// Every Classic curve: variance, parent and profile curves, never the whole-number option by default.
constexpr uint32_t c_uiClassicCurveOn = E::eOptionHasVariance | E::eOptionHasParentCurves | E::eOptionHasProfile;
constexpr uint32_t c_uiClassicCurveOff = E::eOptionWholeNumber;

// Merges the caller's options into the masks that the Classic curves share. It sets no range;
// callers that need one fill in m_fMin and m_fMax on the returned record.
SCurveDefaults ClassicCurve(uint32_t uiOn, uint32_t uiOff, float fValue, float fProfile)
{
    return {.m_uiSet = c_uiClassicCurveOn | uiOn,
            .m_uiClear = c_uiClassicCurveOff | uiOff,
            .m_fValue = fValue,
            .m_fVariance = 0.0f,
            .m_fParentFlat = 1.0f,
            .m_fProfileFlat = fProfile};
}
} // namespace

// The first string of each call is the property's name and the second its displayed label; only
// the label carries "Classic" in its path.
void CGenAlgClassic::BindProperties()
{
    m_pStyle = AddInteger("Generation:Style", "Generation:Classic:Style");
    // The order matters: UpdateState and ScaleDensity take 0 as Absolute.
    if (m_pStyle != nullptr)
        m_pStyle->SetComboLists({"Absolute", "Relative"}, {});
    m_pFrequency = AddCurve("Generation:Frequency", "Generation:Classic:Frequency");
    m_pBalanced = AddBoolean("Generation:Orientation:Balanced", "Generation:Classic:Orientation:Balanced");
    m_pAlignment = AddInteger("Generation:Orientation:Alignment", "Generation:Classic:Orientation:Alignment");
    if (m_pAlignment != nullptr)
        m_pAlignment->SetComboLists({"None", "Align", "Centered align"}, {});
    m_pOffset = AddCurve("Generation:Orientation:Offset", "Generation:Classic:Orientation:Offset");
    m_pSweep = AddCurve("Generation:Orientation:Sweep", "Generation:Classic:Orientation:Sweep");
    m_pRoll = AddCurve("Generation:Orientation:Roll", "Generation:Classic:Orientation:Roll");
    m_pStepsEnabled = AddBoolean("Generation:Steps:Enabled", "Generation:Classic:Steps:Enabled");
    m_pStepsNumber = AddCurve("Generation:Steps:Number", "Generation:Classic:Steps:Number");
    m_pStepsSpread = AddCurve("Generation:Steps:Spread", "Generation:Classic:Steps:Spread");
    m_pStepsRoll = AddCurve("Generation:Steps:Roll", "Generation:Classic:Steps:Roll");
    m_pPerStepFrequency =
        AddBoolean("Generation:Steps:Per step frequency", "Generation:Classic:Steps:Per step frequency");
}

void CGenAlgClassic::ConfigureProperties()
{
    constexpr uint32_t c_uiClamps = E::eOptionClampInput | E::eOptionClampProfile;
    SetBooleanDefault(m_pStepsEnabled, false);
    // c_uiClamps stands in the clear mask here, so both clamp options are turned off for the step
    // number, while its profile acts as a distribution.
    SCurveDefaults sStepsNumber =
        ClassicCurve(E::eOptionProfileIsDistribution, c_uiClamps, 5.0f, 1.0f);
    sStepsNumber.m_fMin = 0.0f;
    sStepsNumber.m_fMax = FLT_MAX;
    ApplyCurveDefaults(m_pStepsNumber, sStepsNumber);
    SCurveDefaults sStepsSpread =
        ClassicCurve(E::eOptionClampProfile, E::eOptionClampInput | E::eOptionProfileIsDistribution, 0.0f, 1.0f);
    sStepsSpread.m_fMin = 0.0f;
    sStepsSpread.m_fMax = FLT_MAX;
    ApplyCurveDefaults(m_pStepsSpread, sStepsSpread);
    ApplyCurveDefaults(m_pStepsRoll, ClassicCurve(E::eOptionClampProfile,
                                                  E::eOptionClampInput | E::eOptionProfileIsDistribution, 0.0f, 1.0f));
    // The distribution option set here is only the starting state: UpdateState clears it while the
    // frequency counts per step.
    SCurveDefaults sFrequency = ClassicCurve(E::eOptionClampProfile | E::eOptionProfileIsDistribution,
                                             E::eOptionClampInput, 1.0f, 1.0f);
    sFrequency.m_fMin = 0.0f;
    sFrequency.m_fMax = FLT_MAX;
    ApplyCurveDefaults(m_pFrequency, sFrequency);
    SetIntegerDefault(m_pStyle, 0);
    SetBooleanDefault(m_pBalanced, true);
    // Used as a clear mask: the three orientation curves lose both clamp options and the
    // distribution option, and they are given no range here.
    constexpr uint32_t c_uiPlain = c_uiClamps | E::eOptionProfileIsDistribution;
    ApplyCurveDefaults(m_pOffset, ClassicCurve(0, c_uiPlain, 0.0f, 1.0f));
    ApplyCurveDefaults(m_pRoll, ClassicCurve(0, c_uiPlain, 0.0f, 0.0f));
    ApplyCurveDefaults(m_pSweep, ClassicCurve(0, c_uiPlain, 1.0f, 1.0f));
    SetBooleanDefault(m_pPerStepFrequency, false);
    SetIntegerDefault(m_pAlignment, 0);
}

void CGenAlgClassic::UpdateState()
{
    ClearStateFlags();
    // The changed marks are read before any value: a read outside the generator's change pass applies the
    // pending changes and clears them.
    const bool bStepsChanged = m_pStepsEnabled != nullptr && m_pStepsEnabled->IsChanged();
    if (IsAnyOwnPropertyChanged())
    {
        m_bRegeneration = true;
        // Of these properties only the steps switch and the per-step choice affect what follows
        // below, and only the steps switch enables or disables other properties, so it alone asks
        // for a property bar refresh.
        m_bPropertyBarRefresh = bStepsChanged;
        const bool bAbsolute = m_pStyle != nullptr && m_pStyle->GetClampedInt() == 0;
        SetCurveOptions(m_pFrequency, CSplineProperty::eOptionWholeNumber, bAbsolute);
        SetCurveOptions(m_pStepsNumber, CSplineProperty::eOptionWholeNumber, bAbsolute);
    }
    // From here on the work is done on each call, changed or not, so the enabled states and the
    // distribution option follow the current values.
    const bool bSteps = m_pStepsEnabled != nullptr && m_pStepsEnabled->GetClampedBool();
    for (OxaProperty* pProperty :
         {static_cast<OxaProperty*>(m_pStepsNumber), static_cast<OxaProperty*>(m_pStepsSpread),
          static_cast<OxaProperty*>(m_pStepsRoll), m_pPerStepFrequency})
        if (pProperty != nullptr)
            pProperty->SetEnabled(bSteps);
    // The per-step choice counts only while steps are on; it may keep its value while they are off
    // without affecting the frequency.
    const bool bPerStep = bSteps && m_pPerStepFrequency != nullptr && m_pPerStepFrequency->GetClampedBool();
    SetCurveOptions(m_pFrequency, CSplineProperty::eOptionProfileIsDistribution, !bPerStep);
}

bool CGenAlgClassic::ComputePlacements(uint32_t /*uiSeed*/, ChildPlacementQueue& /*queue*/, CNode* /*pParent*/,
                                       float* /*pfFirst*/, float* /*pfLast*/, float /*fFactor*/)
{
    return false;
}

bool CGenAlgClassic::OwnsProperty(OxaProperty* pProperty, bool bGenerationInactive, bool bCurrentMode)
{
    return HidesOwnProperty(pProperty, bGenerationInactive, bCurrentMode);
}

// The defaults must come first, because they include a frequency of 1 that the count then
// replaces. Style 0 makes the count absolute, and with steps off it is not applied per step.
void CGenAlgClassic::SetFrequencyFromInt(uint32_t uiCount)
{
    ConfigureProperties();
    if (m_pFrequency != nullptr)
        m_pFrequency->SetValue(static_cast<float>(uiCount));
    SetIntegerDefault(m_pStyle, 0);
    SetBooleanDefault(m_pStepsEnabled, false);
}

void CGenAlgClassic::ReclampInteger()
{
    SetIntegerDefault(m_pAlignment, 0);
}

// Works on the curve that carries the density: the step number when the frequency counts per step,
// otherwise the frequency itself.
void CGenAlgClassic::ScaleDensity(bool bUp)
{
    const bool bPerStep = m_pStepsEnabled != nullptr && m_pStepsEnabled->GetClampedBool() &&
                          m_pPerStepFrequency != nullptr && m_pPerStepFrequency->GetClampedBool();
    CSplineProperty* pTarget = bPerStep ? m_pStepsNumber : m_pFrequency;
    // Relative values are scaled, so up and down do not cancel exactly: 2.0 goes up to 2.2 and
    // back down to 1.98. Absolute values move by one and do cancel, except at the floor of 0.
    if (m_pStyle != nullptr && m_pStyle->GetClampedInt() != 0)
        ScaleValue(pTarget, bUp ? 1.1f : 0.9f);
    else
        StepWholeNumber(pTarget, bUp);
}

void CGenAlgClassic::ScaleDensityDown()
{
    ScaleDensity(false);
}

void CGenAlgClassic::ScaleDensityUp()
{
    ScaleDensity(true);
}
