// The card's wind presets and lightmap resets, and the material rows it takes over from older settings.
#include "nodes/CardNode/CardNode.h"

#include "generators/Generator.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/LeafRoutines/LeafMaterialList.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

namespace
{
// A list shorter than the card's template gives null instead of reading past its end.
OxaProperty* CardGeneratorRecord(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)]
                                                               : nullptr;
}

// Answers null both for a missing record and for one that is not a curve, so the cast is guarded
// and callers need a single test.
CSplineProperty* CardGeneratorCurve(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = CardGeneratorRecord(vecProperties, nRecord);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty)
                                                                 : nullptr;
}

// A non-zero value becomes 0, announced.
void ZeroCardCurveValue(CSplineProperty& curve)
{
    const float fZero = 0.0f;
    WritePresetValues(&curve, &fZero, nullptr);
}
} // namespace

void CCardNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    CopyLeafMaterialList(pFrom, pTo);
}

// The wind type is ignored, so every type gets the same reset. It writes to the generator's
// properties, not to this node's edit, and therefore reaches the generator's other nodes too.
void CCardNode::ApplyWindType(int /*nWindType*/)
{
    if (m_pGenerator == nullptr)
        return;
    CSplineProperty* pScalar = CardGeneratorCurve(m_pGenerator->GetDerivedProperties(), eCardRecordWindScalar);
    if (pScalar == nullptr)
        return;
    const float fOne = 1.0f, fZero = 0.0f;
    WritePresetValues(pScalar, &fOne, nullptr);
    WritePresetValues(pScalar, nullptr, &fZero);
    ResetPresetParentCurveFlatOne(*pScalar);
    // The default profile rises from 0 at the start to 1 at the end.
    SetPresetCurve(PresetProfile(*pScalar), {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}});
    // The profile was changed in place, so the change is announced once it is complete.
    pScalar->NotifyValuesChanged();
}

// The record count is checked before indexing, so a node without the full card template skips its
// own edit. The base call still runs and carries the clearing on to the children.
void CCardNode::ClearWindEdits()
{
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    if (vecRecords.size() == static_cast<size_t>(eCardRecordCount))
        ClearNodePropertyEdit(m_pPropertyValues[eCardRecordWindScalar], vecRecords[eCardRecordWindScalar],
                              GetRecordEditProperty(eCardRecordWindScalar));
    CNode::ClearWindEdits();
}

void CCardNode::SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool /*bIndividual*/)
{
    CSplineProperty* pScalar = CardGeneratorCurve(vecProperties, eCardRecordWindScalar);
    // Levels above 1 leave the wind group and the profile untouched; stopping the scalar is enough
    // to still the card.
    if (nClass > 1)
    {
        if (pScalar != nullptr)
            ZeroCardCurveValue(*pScalar);
        return;
    }
    SetPresetClampedInt(CardGeneratorRecord(vecProperties, eCardRecordWindGroup), nClass);
    if (pScalar != nullptr)
    {
        // The end value is 1 for both levels: level 1 runs from 1 to 1, while level 0 runs from 0
        // to 1, holding the card still at the profile's start.
        SetPresetCurve(PresetProfile(*pScalar), {{0, nClass == 1 ? 1.0f : 0.0f, 1, 0, 0}, {1, 1, 1, 0, 0}});
        pScalar->NotifyValuesChanged();
    }
}

void CCardNode::ResetLightmapScalars()
{
    // The node's own edit goes first, then the base class continues with the children.
    ClearLightmapWeightEdits({eCardRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

// Works on the property list it is given, not on node edits. When the weight record is absent or
// not a curve, nothing is written.
void CCardNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    CSplineProperty* pWeight = CardGeneratorCurve(vecProperties, eCardRecordLightmapWeight);
    if (pWeight == nullptr)
        return;
    ZeroCardCurveValue(*pWeight);
    ResetPresetParentCurveFlatOne(*pWeight);
}
