// The hooks with which the wind wizard, the wind presets, the growth wizard, the "reset lightmap scalars"
// command and the upgrade of older model files rewrite a frond generator's curves, with the wind refresh.
#include "nodes/FrondNode/FrondNode.h"

#include "nodes/core/PresetCurves.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <array>
#include <utility>

namespace
{
// The rows the wind wizard writes for one wind type.
struct SFrondWizardRows
{
        int nWeight, nCross, nBoost, nRibsWeight, nRibsSwitch;
};

// Types 0 to 5 share one set of rows. Type 8 has its own weight and cross rows but takes boost and
// ribs from the general ones. Any number not listed, negative ones included, ends at the general
// rows, so the result is usable for every input.
SFrondWizardRows FrondWizardRowsOfType(int t)
{
    if (t >= 0 && t <= 5)
        return {eFrondRecordWindLegacyUE4ZelmoWeight, eFrondRecordWindLegacyUE4ZelmoCross,
                eFrondRecordWindLegacyUE4ZelmoBoost, eFrondRecordWindRibsAmount, eFrondRecordWindRibsApplyBranchWind};
    if (t == 6)
        return {eFrondRecordWindGamesWeight, eFrondRecordWindGamesCross, eFrondRecordWindGamesBoost,
                eFrondRecordWindGamesRibsWeight, eFrondRecordWindGamesRibsApplyBranchWind};
    if (t == 7)
        return {eFrondRecordWindVFXWeight, eFrondRecordWindVFXCross, eFrondRecordWindVFXBoost,
                eFrondRecordWindVFXRibsWeight, eFrondRecordWindVFXRibsApplyBranchWind};
    if (t == 8)
        return {eFrondRecordWindLumberyardWeight, eFrondRecordWindLumberyardCross, eFrondRecordWindBoost,
                eFrondRecordWindRibsAmount, eFrondRecordWindRibsApplyBranchWind};
    return {eFrondRecordWindAmount, eFrondRecordWindCross, eFrondRecordWindBoost, eFrondRecordWindRibsAmount,
            eFrondRecordWindRibsApplyBranchWind};
}

// The array behind an initializer_list lives as long as the list object it initialises. At
// namespace scope that is the whole run of the program, so both lists can be passed around freely.
const std::initializer_list<SPresetCurvePoint> c_lstFrondRising = {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0}};
const std::initializer_list<SPresetCurvePoint> c_lstFrondCross = {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}};

// Tolerates a list that is shorter than the record numbers, and a negative number. The sign is
// tested before the cast, because -1 as size_t would become a huge index.
OxaProperty* FrondPropertyAt(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)]
                                                                                 : nullptr;
}

// A Boolean row through its setter, so that its owner hears of the change.
void SetFrondSwitch(OxaProperty* pProperty, bool bOn)
{
    if (pProperty != nullptr)
        pProperty->SetInt(bOn ? 1 : 0);
}
} // namespace

// Copies the general weight and cross rows over those of four wind types. Whatever the targets
// held is replaced, so running this on a model whose typed rows were already edited would lose
// those edits. Boost and rib rows are not touched.
void CFrondNode::UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties)
{
    const std::pair<int, std::array<int, 4>> aCopies[2] = {
        {eFrondRecordWindAmount,
         {eFrondRecordWindVFXWeight, eFrondRecordWindGamesWeight, eFrondRecordWindLegacyUE4ZelmoWeight,
          eFrondRecordWindLumberyardWeight}},
        {eFrondRecordWindCross,
         {eFrondRecordWindVFXCross, eFrondRecordWindGamesCross, eFrondRecordWindLegacyUE4ZelmoCross,
          eFrondRecordWindLumberyardCross}},
    };
    for (const auto& [nSource, anTargets] : aCopies)
    {
        const CSplineProperty* pSource = PresetCurveAt(vecProperties, nSource);
        // A missing source skips only its own group; the other group is still copied.
        if (pSource == nullptr)
            continue;
        for (int nTarget : anTargets)
            if (CSplineProperty* pTarget = PresetCurveAt(vecProperties, nTarget))
                *pTarget = *pSource;
    }
}

// Writes only the rows of the active wind type, so the rows of the other types keep what they had.
// Each row is looked up on its own, and a missing weight, cross or boost row does not stop the
// ones after it.
void CFrondNode::ApplyWindPreset(const std::vector<OxaProperty*>& vecProperties, bool bParentHasSkin,
                                 bool bWideFlatFronds)
{
    // Without an application object the type is 9, which matches no case in FrondWizardRowsOfType
    // and so selects the general rows.
    const int t = g_pSysApp != nullptr ? g_pSysApp->GetActiveWindType() : 9;
    const SFrondWizardRows sRows = FrondWizardRowsOfType(t);
    const float fOne = 1.0f;
    // 1. to 3.
    if (CSplineProperty* pWeight = PresetCurveAt(vecProperties, sRows.nWeight))
    {
        WritePresetValues(pWeight, &fOne, nullptr);
        SetPresetCurve(PresetProfile(*pWeight), c_lstFrondRising);
    }
    if (CSplineProperty* pCross = PresetCurveAt(vecProperties, sRows.nCross))
        SetPresetCurve(PresetProfile(*pCross), c_lstFrondCross);
    // Boost is the one row here that depends on whether the parent has a skin.
    if (CSplineProperty* pBoost = PresetCurveAt(vecProperties, sRows.nBoost))
        PresetProfile(*pBoost).SetPreset(bParentHasSkin ? 2u : 6u);
    // 4.
    CSplineProperty* pRibsWeight = PresetCurveAt(vecProperties, sRows.nRibsWeight);
    OxaProperty* pRibsSwitch = FrondPropertyAt(vecProperties, sRows.nRibsSwitch);
    // The ribs are handled as a pair: if the weight or the switch is missing, neither is written.
    // Otherwise the switch could turn on rib wind whose weight was not prepared.
    if (pRibsWeight != nullptr && pRibsSwitch != nullptr)
    {
        // Written for false as well, so that a second run with narrow fronds turns off what an
        // earlier run turned on.
        SetFrondSwitch(pRibsSwitch, bWideFlatFronds);
        // Type 7 starts its ribs at half the weight of the other types.
        const float fRibs = t == 7 ? 0.5f : 1.0f;
        WritePresetValues(pRibsWeight, &fRibs, nullptr);
        // For the types that use the general ribs row, SetWindOption writes the same row with the
        // rising profile instead. Whichever of the two runs last decides the shape.
        SetPresetCurve(PresetProfile(*pRibsWeight), c_lstFrondCross);
    }
}

// Works on the general rib rows only; the separate rib rows of types 6 and 7 stay as they are.
void CFrondNode::SetWindOption(bool bOption, const std::vector<OxaProperty*>& vecProperties)
{
    SetFrondSwitch(FrondPropertyAt(vecProperties, eFrondRecordWindRibsApplyBranchWind), bOption);
    CSplineProperty* pAmount = PresetCurveAt(vecProperties, eFrondRecordWindRibsAmount);
    // Turning the option off changes just the switch. The amount and its profile stay, though
    // turning it on again resets both.
    if (!bOption || pAmount == nullptr)
        return;
    const float fOne = 1.0f;
    WritePresetValues(pAmount, &fOne, nullptr);
    SetPresetCurve(PresetProfile(*pAmount), c_lstFrondRising);
}

// Works in two passes over the same five rows: first the parent curves, then value, variance and
// profile. Rows that are missing from the list are skipped in both.
void CFrondNode::SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool /*bInPlace*/,
                                        int /*nLevel*/)
{
    const int anOrder[5] = {eFrondRecordGrowthSpeedScale, eFrondRecordGrowthTransitionsGravity,
                            eFrondRecordGrowthTransitionsCurl, eFrondRecordGrowthTransitionsFold,
                            eFrondRecordGrowthTransitionsRoll};
    // 1. One parent-level curve each, flat at 1.
    for (int nRecord : anOrder)
        if (CSplineProperty* pCurve = PresetCurveAt(vecProperties, nRecord))
            SetPresetSingleParentCurveFlatOne(*pCurve);
    // 2. Values, variances and profiles.
    const std::initializer_list<SPresetCurvePoint> lstSpeed = {{0, 0, 1, 0, 0.45f}, {1, 1, 1, 0, 0.45f}};
    // Starts and ends at height 0. BuildRib multiplies each transition value by this curve at the
    // grown fraction, so a transition bends the frond while it grows and fades out toward full
    // growth.
    const std::initializer_list<SPresetCurvePoint> lstTransition = {{0, 0, 0.25f, -1, 0.5f}, {1, 0, 1, 0, 0.5f}};
    struct SGrowthDefault
    {
            int nRecord;
            float fValue, fVariance;
            // Points at one of the two local lists above, which outlive the table because they
            // belong to the same function scope.
            const std::initializer_list<SPresetCurvePoint>* pProfile;
    };
    // Only curl gets a transition value other than 0. Gravity, fold and roll add nothing until
    // someone raises their value, but their profile is then already in place.
    const SGrowthDefault asDefaults[5] = {
        {eFrondRecordGrowthSpeedScale, 1.0f, 0.25f, &lstSpeed},
        {eFrondRecordGrowthTransitionsGravity, 0.0f, 0.0f, &lstTransition},
        {eFrondRecordGrowthTransitionsCurl, -0.8f, 0.2f, &lstTransition},
        {eFrondRecordGrowthTransitionsFold, 0.0f, 0.0f, &lstTransition},
        {eFrondRecordGrowthTransitionsRoll, 0.0f, 0.0f, &lstTransition},
    };
    for (const SGrowthDefault& s : asDefaults)
        if (CSplineProperty* pCurve = PresetCurveAt(vecProperties, s.nRecord))
        {
            WritePresetValues(pCurve, &s.fValue, &s.fVariance);
            SetPresetCurve(PresetProfile(*pCurve), *s.pProfile);
        }
}

void CFrondNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eFrondRecordLightmapWeight});
    // The node core runs the children's.
    CNode::ResetLightmapScalars();
}

void CFrondNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetPresetWeightFlat(PresetCurveAt(vecProperties, eFrondRecordLightmapWeight), 1.0f);
}

void CFrondNode::ApplyWindType(int /*nWindType*/)
{
    // Every wind type's rows always exist on a frond; the property pane only shows those of the active type.
}
