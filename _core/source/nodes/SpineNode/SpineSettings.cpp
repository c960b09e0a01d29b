// What a spine generator's template node (and, for node edits, each spine node) answers about its properties:
// which rows show, what the generator's buttons do, how the segment and bone counts are displayed for their
// styles, the wind and lightmap resets, the length fit of a drawn generator and the wind-level statistics.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/LegacySettingsCopy.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/PresetCurves.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// A record number that is negative or past the end of the list gives null, so a list shorter than
// the record set is tolerated. Callers must test the result before using it.
OxaProperty* SpineRow(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return nRecord >= 0 && static_cast<size_t>(nRecord) < vecProperties.size()
               ? vecProperties[static_cast<size_t>(nRecord)]
               : nullptr;
}

// A missing row counts as off, which lets callers combine several rows without null checks.
bool SpineRowOn(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = SpineRow(vecProperties, nRecord);
    return pProperty != nullptr && pProperty->GetClampedBool();
}

// The whole-number display of a curve row, its minimum and the largest float as its maximum; the row hears
// of a change only when one was made.
void ConfigureSpineCount(OxaProperty* pProperty, bool bWhole, bool bMinimumOne)
{
    // The minimum, the maximum and the options belong to spline rows, and the static_cast below
    // relies on this check.
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    const float fMinimum = bMinimumOne ? 1.0f : 0.0f;
    if (pCurve->HasOption(CSplineProperty::eOptionWholeNumber) == bWhole && pCurve->m_fValueMin == fMinimum &&
        pCurve->m_fValueMax == FLT_MAX)
        return;
    pCurve->SetOption(CSplineProperty::eOptionWholeNumber, bWhole);
    pCurve->m_fValueMin = fMinimum;
    pCurve->m_fValueMax = FLT_MAX;
    pCurve->NotifyValuesChanged();
}

// Unlike ConfigureSpineCount, this leaves the row's minimum and maximum alone.
// SyncHandDrawnProperties uses it on node-edit rows, and a row already in the wanted state is not
// notified.
void SetSpineWholeNumber(OxaProperty* pProperty, bool bWhole)
{
    if (pProperty == nullptr || !pProperty->IsSplineProperty())
        return;
    auto* pCurve = static_cast<CSplineProperty*>(pProperty);
    if (pCurve->HasOption(CSplineProperty::eOptionWholeNumber) == bWhole)
        return;
    pCurve->SetOption(CSplineProperty::eOptionWholeNumber, bWhole);
    pCurve->NotifyValuesChanged();
}

// A node-edit row turned Integer (3) or Real (4): the value (truncated to an integer for Integer) is kept, and
// the node's edit, which the row only mirrors, is left alone. Other types are not converted.
void ChangeSpineRowType(OxaProperty* pProperty, int nType)
{
    if (pProperty == nullptr)
        return;
    const int nOld = pProperty->GetType();
    // Repeated syncs with an unchanged style end here, so the row keeps its exact value and is not
    // rebuilt.
    if (nOld == nType)
        return;
    if (nOld != OxaProperty::eTypeInteger && nOld != OxaProperty::eTypeReal)
    {
        g_pSysApp->Print("<error> INTERNAL: Unsupported type change (%d to %d)\n", nOld, nType);
        return;
    }
    // The converted value is built in a temporary and then assigned over the row. The row object
    // stays at its address, so pointers held in property lists remain valid.
    OxaProperty converted(nType);
    converted.SetOwner(pProperty->GetOwner());
    // The temporary already has the row's owner, so notifying is switched off before a value goes
    // in.
    converted.SetNotifying(false);
    if (nType == OxaProperty::eTypeInteger)
    {
        const double dValue = pProperty->GetFloat();
        // Clamping comes before the cast because converting an out-of-range floating value to int
        // is undefined. So 3.7 becomes 3, -3.7 becomes -3, 1e12 becomes 2147483647, and a NaN or
        // an infinity becomes 0.
        converted.SetInt(std::isfinite(dValue) ? static_cast<int>(std::clamp(dValue, -2147483648.0, 2147483647.0))
                                               : 0);
    }
    else
        converted.SetAsFloat(static_cast<double>(pProperty->GetInt()));
    // Both states are read before the assignment overwrites the row and are put back after it, so
    // a change of type alone does not alter whether the row counts as changed or enabled.
    const bool bChanged = pProperty->IsChanged();
    const bool bEnabled = pProperty->IsEnabled();
    *pProperty = converted;
    pProperty->SetChanged(bChanged);
    pProperty->SetEnabled(bEnabled);
}

// A missing row, or one that is not a multi-property, has no entries and so fails the "more than
// one" tests in UsesSeasonMaterials.
int SpineMaterialEntries(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    OxaProperty* pProperty = SpineRow(vecProperties, nRecord);
    if (pProperty == nullptr || !pProperty->IsMultiProperty())
        return 0;
    return static_cast<const OxaMultiProperty*>(pProperty)->GetEntryCount();
}
} // namespace

bool CSpineNode::IsGeneratorPropertyVisible(OxaProperty* /*pProperty*/,
                                            const std::vector<OxaProperty*>& /*vecProperties*/, bool /*bHandDrawn*/,
                                            bool /*bComputeVertexColors*/) const
{
    return true;
}

// Seeds 1 and 2 follow the branch and frond geometry switches, while 0 and 3 show regardless. An
// unknown number is reported and still shown, so the error does not hide a row.
bool CSpineNode::IsSeedVisible(int nSeed, const std::vector<OxaProperty*>& vecProperties,
                               OxaProperty* /*pSeedProperty*/) const
{
    switch (nSeed)
    {
        case 0:
        case 3:
            return true;
        case 1:
            return SpineRowOn(vecProperties, eSpineRecordGeometryTypesBranch);
        case 2:
            return SpineRowOn(vecProperties, eSpineRecordGeometryTypesFrond);
        default:
            g_pSysApp->Print(
                "<error>[INTERNAL ERROR - '%s'] Generator queried visibility status of an invalid seed (%d)\n",
                GetName().c_str(), nSeed);
            return true;
    }
}

// The match is by name and not by record number, so renaming the row changes what is omitted.
bool CSpineNode::IsPropertyOmittedOnSave(const OxaProperty* pProperty) const
{
    return pProperty != nullptr && pProperty->GetName() == "Physics:Cap override";
}

// Needs the sync row on, several branch materials, and several frond or cap materials. With 4
// branch, 1 frond and 4 cap entries the answer is true; with a single branch entry it is false
// whatever the others hold.
bool CSpineNode::UsesSeasonMaterials() const
{
    if (m_pGenerator == nullptr)
        return false;
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    return SpineRowOn(vecProperties, eSpineRecordMaterialsSyncIndex) &&
           SpineMaterialEntries(vecProperties, eSpineRecordMaterialsBranch) > 1 &&
           (SpineMaterialEntries(vecProperties, eSpineRecordMaterialsFrond) > 1 ||
            SpineMaterialEntries(vecProperties, eSpineRecordMaterialsCap) > 1);
}

int CSpineNode::GetSpecialPropertyIndex() const
{
    return eSpineRecordMaterialsSyncIndex;
}

// The null test has to come first: SpineRow also returns null for a missing row, and a null
// property would then compare equal to it.
bool CSpineNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    return pProperty != nullptr && (pProperty == SpineRow(vecProperties, eSpineRecordWindEditGlobalWind) ||
                                    pProperty == SpineRow(vecProperties, eSpineRecordHandDrawnToggleHandDrawn));
}

void CSpineNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    // Values written into the button rows while a document loads or a snapshot is restored must
    // not run the actions behind them.
    if (pProperty == nullptr || g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot())
        return;
    if (pProperty == SpineRow(vecProperties, eSpineRecordWindEditGlobalWind))
        EditModelGlobalWind(m_pGenerator);
    else if (pProperty == SpineRow(vecProperties, eSpineRecordHandDrawnToggleHandDrawn))
        if (CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr)
            pModel->ConvertGeneratorToHandDrawn(m_pGenerator);
}

// Sets the display of the generator's count rows from the two styles; a missing style row counts
// as 0. Style 1 gives a fractional length count and whole radial, cap and frond shape counts of at
// least 1. Style 2 gives the reverse, and style 3 makes all four whole. Bones are whole unless the
// bone style is 1, and their minimum stays 0.
void CSpineNode::ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties)
{
    OxaProperty* pStyle = SpineRow(vecProperties, eSpineRecordSegmentsStyle);
    OxaProperty* pBoneStyle = SpineRow(vecProperties, eSpineRecordPhysicsBoneStyle);
    const int s = pStyle != nullptr ? pStyle->GetClampedInt() : 0;
    const int b = pBoneStyle != nullptr ? pBoneStyle->GetClampedInt() : 0;
    ConfigureSpineCount(SpineRow(vecProperties, eSpineRecordSegmentsLength), s > 1, s > 1);
    ConfigureSpineCount(SpineRow(vecProperties, eSpineRecordPhysicsBones), b != 1, false);
    const bool bRadial = s == 1 || s == 3;
    for (const int nRecord : {eSpineRecordSegmentsRadial, eSpineRecordSegmentsCap, eSpineRecordSegmentsFrondShape})
        ConfigureSpineCount(SpineRow(vecProperties, nRecord), bRadial, bRadial);
}

// The node-edit counterpart of ConfigureGeneratorProperties. It reads the styles in effect for
// this node, so a node whose edit changes the style can show its counts differently from the
// generator. Cap and frond shape are plain Integer or Real rows here, not curves, so their type is
// switched instead of an option.
void CSpineNode::SyncHandDrawnProperties()
{
    if (m_pPropertyValues == nullptr || m_pNodeEditProperties == nullptr)
        return;
    const int s = GetNodeEffectiveOption(*this, eSpineRecordSegmentsStyle);
    const int b = GetNodeEffectiveOption(*this, eSpineRecordPhysicsBoneStyle);
    SetSpineWholeNumber(GetRecordEditProperty(eSpineRecordSegmentsLength), s > 1);
    SetSpineWholeNumber(GetRecordEditProperty(eSpineRecordPhysicsBones), b != 1);
    const bool bRadial = s == 1 || s == 3;
    SetSpineWholeNumber(GetRecordEditProperty(eSpineRecordSegmentsRadial), bRadial);
    const int nType = bRadial ? OxaProperty::eTypeInteger : OxaProperty::eTypeReal;
    for (const int nRecord : {eSpineRecordSegmentsCap, eSpineRecordSegmentsFrondShape})
        ChangeSpineRowType(GetRecordEditProperty(nRecord), nType);
    // The rows may just have changed type or display, so the property bar is refreshed, but only
    // when this node is selected.
    if (IsSelected())
        g_pSysApp->RefreshPropertyBar(true, false);
}

// With several nodes the preset length only grows, so it ends up covering the longest node
// matched. With a single node it follows that node both ways. A preset of 5 and a node of length 3
// stays at 5 among several nodes but drops to 3 when the node is alone; a node of length 8 gives 8
// in both cases.
void CSpineNode::MatchGeneratorLength(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties)
{
    CSplineProperty* pLength = PresetCurveAt(vecProperties, eSpineRecordSpineLength);
    if (pLength == nullptr)
        return;
    const float L = GetLength();
    const bool bOneNode = pGenerator != nullptr && pGenerator->m_vecNodes.size() == 1;
    if (pLength->m_fValue >= L && !bOneNode)
        return;
    const float fZero = 0.0f;
    // The parent curve and the profile are both reset to flat one, so neither reshapes the fitted
    // length. The notification comes last, when value and curves agree.
    WritePresetValues(pLength, &L, &fZero);
    ResetPresetParentCurveFlatOne(*pLength);
    SetPresetCurve(PresetProfile(*pLength), c_lstPresetCurveFlatOne);
    pLength->NotifyValuesChanged();
}

bool CSpineNode::AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                                   float& /*fLeafScale*/)
{
    // Nodes without a valid position, and culled or deleted ones, add nothing of their own. The
    // scale array needs at least two entries, as wind level 1 uses slot 0 and level 2 uses slot 1.
    if (TestState(c_uiStateValidPosition) && !TestState(c_uiStateCulledByGeneration | c_uiStateDeleted) &&
        pLevelScales != nullptr)
    {
        if (m_nWindLevel == 2)
            pLevelScales[1] = std::max(pLevelScales[1], m_fTotalLength);
        else if (m_nWindLevel == 1)
        {
            // Only level 1 nodes enter the position sum and the count, which must grow together to
            // stay usable as an average. Two such nodes of lengths 4 and 7 add 2 to the count and
            // raise slot 0 to at least 7.
            vecPositionSum += m_vecPos;
            ++nTrunkCount;
            pLevelScales[0] = std::max(pLevelScales[0], m_fTotalLength);
        }
    }
    // The children count whatever this node is.
    return true;
}

// Both switches are needed: leaf-style fronds count only while frond geometry itself is on.
bool CSpineNode::UsesWind(const std::vector<OxaProperty*>& vecProperties) const
{
    return SpineRowOn(vecProperties, eSpineRecordGeometryTypesFrond) &&
           SpineRowOn(vecProperties, eSpineRecordGeometryTypesLeafStyleFronds);
}

void CSpineNode::SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual)
{
    CSplineProperty* pWeight = PresetCurveAt(vecProperties, eSpineRecordWindWeight);
    // Classes above 2 get weight zero and leave before the group is written, so the group row
    // keeps its earlier value.
    if (nClass > 2)
    {
        const float fZero = 0.0f;
        WritePresetValues(pWeight, &fZero, nullptr);
        return;
    }
    SetPresetClampedInt(SpineRow(vecProperties, eSpineRecordWindGroup), nClass);
    // Class 1, or any class up to 2 with bIndividual set, also gets a flat weight profile. Class 2
    // without it changes the group row alone.
    if (pWeight != nullptr && (nClass == 1 || bIndividual))
    {
        SetPresetCurve(PresetProfile(*pWeight), c_lstPresetCurveFlatOne);
        pWeight->NotifyValuesChanged();
    }
}

bool CSpineNode::GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const
{
    return SpineRowOn(vecProperties, eSpineRecordWindApply);
}

void CSpineNode::SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties)
{
    SetPresetClampedInt(SpineRow(vecProperties, eSpineRecordWindApply), bEnabled ? 1 : 0);
}

int CSpineNode::GetWindPropertyIndex() const
{
    return eSpineRecordWindWeight;
}

// The wind type is ignored, so each type yields the same preset. It is written to the generator's
// rows and not to this node's edits; without a generator nothing happens.
void CSpineNode::ApplyWindType(int /*nWindType*/)
{
    if (m_pGenerator == nullptr)
        return;
    const std::vector<OxaProperty*>& vecProperties = m_pGenerator->GetDerivedProperties();
    const float fZero = 0.0f;
    const float fOne = 1.0f;
    if (CSplineProperty* pWeight = PresetCurveAt(vecProperties, eSpineRecordWindWeight))
    {
        WritePresetValues(pWeight, &fOne, &fZero);
        ResetPresetParentCurveFlatOne(*pWeight);
        // The leaf-style row picks between two weight profiles; a missing row counts as off and
        // takes the second.
        if (SpineRowOn(vecProperties, eSpineRecordGeometryTypesLeafStyleFronds))
            SetPresetCurve(PresetProfile(*pWeight), {{0, 0, 1, 0, 0}, {1, 1, 1, 0, 0}});
        else
            SetPresetCurve(PresetProfile(*pWeight), {{0, 0, 1, 0, 0.5f}, {1, 1, 0.5f, 0.75f, 0.45f}});
        // The weight takes over the first parent curve of the spine length. This must follow
        // ResetPresetParentCurveFlatOne, which would otherwise overwrite the copy, and both lists
        // must have an entry before index 0 is used.
        if (CSplineProperty* pLength = PresetCurveAt(vecProperties, eSpineRecordSpineLength))
            if (!pLength->m_vecParentSplines.empty() && !pWeight->m_vecParentSplines.empty())
                pWeight->m_vecParentSplines[0] = pLength->m_vecParentSplines[0];
        pWeight->NotifyValuesChanged();
    }
    if (CSplineProperty* pRotation = PresetCurveAt(vecProperties, eSpineRecordWindRotation))
    {
        // Rotation takes the two numbers the other way round from weight and ripple, zero first
        // and then one, and its own profile is left as it is.
        WritePresetValues(pRotation, &fZero, &fOne);
        ResetPresetParentCurveFlatOne(*pRotation);
        pRotation->NotifyValuesChanged();
    }
    if (CSplineProperty* pRipple = PresetCurveAt(vecProperties, eSpineRecordWindFrondsRippleScale))
    {
        WritePresetValues(pRipple, &fOne, &fZero);
        ResetPresetParentCurveFlatOne(*pRipple);
        SetPresetCurve(PresetProfile(*pRipple), c_lstPresetCurveFlatOne);
        pRipple->NotifyValuesChanged();
    }
}

void CSpineNode::ClearWindEdits()
{
    // The record list must have exactly the enum's size before it and the value array are indexed
    // by record number. If it does not, this node's edits stay, but the children are still handled
    // below.
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    if (m_pPropertyValues != nullptr && vecRecords.size() == static_cast<size_t>(eSpineRecordCount))
        for (const int nRecord : {eSpineRecordWindWeight, eSpineRecordWindRotation, eSpineRecordWindFrondsRippleScale})
            ClearNodePropertyEdit(m_pPropertyValues[nRecord], vecRecords[static_cast<size_t>(nRecord)],
                                  GetRecordEditProperty(nRecord));
    // The node core runs the children's.
    CNode::ClearWindEdits();
}

void CSpineNode::ResetLightmapScalars()
{
    // Clears this node's own edits of the lightmap weight; the generator's preset row is reset
    // separately by ResetLightmapWeightProperty.
    ClearLightmapWeightEdits({eSpineRecordLightmapWeight});
    // The node core runs the children's.
    CNode::ResetLightmapScalars();
}

void CSpineNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    ResetLightmapWeightPreset(vecProperties);
}
