// The older leaf node's rows, tabs and buttons: which generator and node-edit rows the property pane shows,
// what a node-edit change recomputes, the leaf-collision and global-wind buttons, the wind and lightmap resets
// and the "Leaves:Type" rows it takes over from other settings.
#include "nodes/LeafNode/LeafNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafMaterialList.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/LegacySettingsCopy.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/PresetCurves.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// Negative and too large record numbers both give null: the cast turns -1 into a huge unsigned
// value, which fails the same size test as a list that is too short. Callers need only test for
// null.
OxaProperty* LeafGeneratorRecord(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    return static_cast<size_t>(nRecord) < vecProperties.size() ? vecProperties[static_cast<size_t>(nRecord)] : nullptr;
}

CSplineProperty* LeafGeneratorCurve(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    // A missing row and a row that is no spline property both come back as null, so the cast below
    // is reached just for real curves.
    OxaProperty* pProperty = LeafGeneratorRecord(vecProperties, nRecord);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// The plain value of a generator row: a curve's value, else the clamped integer.
int LeafGeneratorInt(const std::vector<OxaProperty*>& vecProperties, int nRecord)
{
    // A missing row reads as 0, so a flag such as Weld counts as off and the lighting style as 0.
    OxaProperty* pProperty = LeafGeneratorRecord(vecProperties, nRecord);
    return pProperty != nullptr ? pProperty->GetClampedInt() : 0;
}

bool IsLeafRecordIn(int nRecord, std::initializer_list<int> lstRecords)
{
    return std::find(lstRecords.begin(), lstRecords.end(), nRecord) != lstRecords.end();
}

// Rows of the kinds the older leaf leaves to other tools: never shown on it.
bool IsRetiredLeafRow(const std::string& strName)
{
    // The search is case-sensitive and finds the text anywhere in the name, not just at its start.
    // "Season:Visibility" matches, while "Random Seeds:Level of detail" does not, because it has a
    // small d and no colon after it.
    return strName.find("Season:") != std::string::npos || strName.find("Growth:") != std::string::npos ||
           strName.find("Level of Detail:") != std::string::npos;
}

// The index of a generator row, -1 when it is none of the template's.
int FindLeafRecord(const OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    // Rows are matched by pointer, not by name. A row found at or beyond eLeafRecordCount also
    // gives -1, so extra rows at the end of the list are not taken for records.
    const auto it = std::find(vecProperties.begin(), vecProperties.end(), pProperty);
    return it != vecProperties.end() && it - vecProperties.begin() < eLeafRecordCount
               ? static_cast<int>(it - vecProperties.begin())
               : -1;
}

// Both buttons wait while the tree window loads a document or steps through its undo records.
bool IsLeafButtonBlocked()
{
    return g_pSysApp->IsLoadingDocument() || g_pSysApp->IsRestoringSnapshot();
}

// "Placement:Edit leaf collision...": the root generator carries the collision rows; the pane shows them at its
// next idle pass.
void EditLeafCollision(const CGenerator* pGenerator)
{
    // If the generator, its model or the root generator is missing, the status text and the
    // deselection still take place, but nothing is selected in their stead.
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    g_pSysApp->SetStatusText("Leaf Collision");
    // Deselecting has to come before the root generator is selected, or it would undo that
    // selection.
    g_pSysApp->SelectAll(false);
    if (pModel != nullptr && pModel->m_pRootNode != nullptr && pModel->m_pRootNode->m_pGenerator != nullptr)
        pModel->m_pRootNode->m_pGenerator->SetSelected(true);
    g_pSysApp->ActivateTreeWindow(nullptr);
}
} // namespace

void CLeafNode::PropertiesChanged()
{
    RunNodeTypePropertiesChanged(*this);
}

// Handles presses on the node's own copies of the rows; the generator's rows go through
// PerformAction. The collision button has no branch here, since IsPropertyVisible hides its node
// copy.
void CLeafNode::OnPropertyAction(OxaProperty* pProperty)
{
    // The null test also keeps a null argument from matching a null edit property in the
    // comparisons below.
    if (pProperty == nullptr || IsLeafButtonBlocked())
        return;
    if (pProperty == GetRecordEditProperty(eLeafRecordWindEditGlobalWind))
        EditModelGlobalWind(m_pGenerator);
    else if (m_pNodeEditProperties != nullptr && pProperty == m_pNodeEditProperties->m_pClearNodeEdits)
        CNode::OnPropertyAction(pProperty);
}

bool CLeafNode::IsActionProperty(OxaProperty* pProperty)
{
    if (m_pNodeEditProperties == nullptr)
        return pProperty == nullptr;
    // Null is ruled out first, so it cannot match whatever GetRecordEditProperty returns. Rows
    // other than the two leaf buttons are left to the base class.
    return pProperty != nullptr &&
           (pProperty == GetRecordEditProperty(eLeafRecordPlacementEditLeafCollision) ||
            pProperty == GetRecordEditProperty(eLeafRecordWindEditGlobalWind) || CNode::IsActionProperty(pProperty));
}

// Tests run from specific to general: null, one common row by its exact name, then the node-edit
// copies by record number, and last the name test for whatever is still undecided.
bool CLeafNode::IsPropertyVisible(OxaProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const std::string strName = pProperty->GetName();
    if (strName == "Common:Number of children")
        return false;
    if (m_pNodeEditProperties != nullptr)
    {
        // Finds the record by comparing pointers and stops at the first hit. If nRecord stays -1,
        // the property is no record's edit copy and only the name test at the end applies.
        int nRecord = -1;
        for (int i = 0; i < eLeafRecordCount && nRecord < 0; ++i)
            if (GetRecordEditProperty(i) == pProperty)
                nRecord = i;
        if (nRecord >= 0)
        {
            // These rows stay hidden on a node whatever the other values are. The list differs
            // from the one in IsGeneratorPropertyVisible: the maximum, minimum and exponent rows
            // are hidden here but shown on the generator, while "Placement:Distance" is the other
            // way round.
            if (IsLeafRecordIn(nRecord, {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance,
                                         eLeafRecordPlacementExponent, eLeafRecordCardsLeafCardOffsetA,
                                         eLeafRecordCardsLeafCardOffsetB, eLeafRecordCardsLeafCardOffsetC,
                                         eLeafRecordCardsLeafCardOffsetD, eLeafRecordMeshesFaceCamera,
                                         eLeafRecordGrowthStartScalarsRotation, eLeafRecordPlacementEditLeafCollision}))
                return false;
            // The orientation picks between two groups: the default one shows Alignment and Hang,
            // the sky sensitive one shows the sensitivity rows, and the camera facing one shows
            // neither.
            const int nOrientation = GetEffectiveOption(eLeafRecordMeshesOrientation);
            if (IsLeafRecordIn(nRecord, {eLeafRecordMeshesAlignment, eLeafRecordMeshesHang}))
                return nOrientation == eLeafOrientationDefault;
            // The range test relies on the sensitivity records being numbered in sequence, 46 to
            // 49 in the template, so it takes in Sky (47) and Angle (48) as well.
            if (nRecord >= eLeafRecordMeshesSensitivityParent && nRecord <= eLeafRecordMeshesSensitivityParentAmount)
                return nOrientation == eLeafOrientationSkySensitive;
            // Style 0, "Parent curve reference", shows the reference row and style 1, "Anatomical
            // anchor", the anchor row, so the two never show together.
            if (nRecord == eLeafRecordLightingGlobalReference)
                return GetEffectiveOption(eLeafRecordLightingGlobalStyle) == 0;
            if (nRecord == eLeafRecordLightingGlobalAnchor)
                return GetEffectiveOption(eLeafRecordLightingGlobalStyle) == 1;
        }
    }
    return !IsRetiredLeafRow(strName);
}

// Besides answering, this sets the enabled state of some rows, so calling it has an effect on the
// property. Unlike IsPropertyVisible, it answers true for null.
bool CLeafNode::IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                           bool /*bHandDrawn*/, bool /*bComputeVertexColors*/) const
{
    if (pProperty == nullptr)
        return true;
    const int nRecord = FindLeafRecord(pProperty, vecProperties);
    if (nRecord >= 0)
    {
        if (IsLeafRecordIn(nRecord, {eLeafRecordPlacementDistance, eLeafRecordPlacementIgnoreSpread,
                                     eLeafRecordCardsLeafCardOffsetA, eLeafRecordCardsLeafCardOffsetB,
                                     eLeafRecordCardsLeafCardOffsetC, eLeafRecordCardsLeafCardOffsetD,
                                     eLeafRecordMeshesFaceCamera, eLeafRecordGrowthStartScalarsRotation,
                                     eLeafRecordLodKeepOverride}))
            return false;
        // Weld swaps which placement rows can be edited: with Weld on, the maximum, minimum and
        // exponent rows are disabled and Surface adhesion is enabled. Disabled rows still pass on
        // to the tests below and stay visible.
        const bool bWeld = LeafGeneratorInt(vecProperties, eLeafRecordPlacementWeld) != 0;
        if (IsLeafRecordIn(nRecord, {eLeafRecordPlacementMaxDistance, eLeafRecordPlacementMinDistance,
                                     eLeafRecordPlacementExponent}))
            pProperty->SetEnabled(!bWeld);
        else if (nRecord == eLeafRecordLeavesSize)
            pProperty->SetEnabled(LeafGeneratorInt(vecProperties, eLeafRecordLeavesUseActualSize) == 0);
        else if (nRecord == eLeafRecordPlacementSurfaceAdhesion)
            pProperty->SetEnabled(bWeld);
        // The orientation and lighting rules match those of IsPropertyVisible but read the
        // generator's rows; a change to one method usually belongs in both.
        const int nOrientation = LeafGeneratorInt(vecProperties, eLeafRecordMeshesOrientation);
        if (IsLeafRecordIn(nRecord, {eLeafRecordMeshesHang, eLeafRecordMeshesAlignment}))
            return nOrientation == eLeafOrientationDefault;
        if (nRecord >= eLeafRecordMeshesSensitivityParent && nRecord <= eLeafRecordMeshesSensitivityParentAmount)
            return nOrientation == eLeafOrientationSkySensitive;
        const int nStyle = LeafGeneratorInt(vecProperties, eLeafRecordLightingGlobalStyle);
        if (nRecord == eLeafRecordLightingGlobalReference)
            return nStyle == 0;
        if (nRecord == eLeafRecordLightingGlobalAnchor)
            return nStyle == 1;
    }
    // Records without a rule of their own and rows outside the template are both decided by name
    // here.
    return !IsRetiredLeafRow(pProperty->GetName());
}

void CLeafNode::GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups)
{
    // Clearing first keeps repeated calls from piling up groups.
    vecGroups.clear();
    if (g_pSysApp != nullptr && g_pSysApp->GetEditMode() < 1)
        vecGroups.push_back({"Gen", "Generation:", "", ""});
    vecGroups.push_back({"Placement", "Generation:|Placement:|Leaves:|Meshes:", "", ""});
    vecGroups.push_back({"Meshes", "Leaves:|Meshes:", "", ""});
    vecGroups.push_back({"Cards", "Leaves:|Cards:", "", ""});
    vecGroups.push_back({"Lighting", "Normal|Ambient|Lighting|Lightmap", "", ""});
    vecGroups.push_back({"LOD", "Level of Detail:", "", ""});
    vecGroups.push_back({"Animation", "Wind|Growth|Season", "", ""});
}

void CLeafNode::PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties)
{
    // The target test comes first because it also proves that the list is long enough for the
    // index below. With only two targets possible, whatever is not the collision button is the
    // wind button.
    if (!IsActionTarget(pProperty, vecProperties) || IsLeafButtonBlocked())
        return;
    if (pProperty == vecProperties[eLeafRecordPlacementEditLeafCollision])
        EditLeafCollision(m_pGenerator);
    else
        EditModelGlobalWind(m_pGenerator);
}

bool CLeafNode::IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const
{
    // The full record count is required before indexing, so a shorter list is refused rather than
    // read past its end.
    if (pProperty == nullptr || vecProperties.size() < static_cast<size_t>(eLeafRecordCount))
        return false;
    return pProperty == vecProperties[eLeafRecordPlacementEditLeafCollision] ||
           pProperty == vecProperties[eLeafRecordWindEditGlobalWind];
}

void CLeafNode::MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const
{
    CopyLeafMaterialList(pFrom, pTo);
}

// The wind type is ignored: each type gives the leaf the same scalar curve.
void CLeafNode::ApplyWindType(int /*nWindType*/)
{
    if (m_pGenerator == nullptr)
        return;
    CSplineProperty* pScalar = LeafGeneratorCurve(m_pGenerator->GetDerivedProperties(), eLeafRecordWindScalar);
    if (pScalar == nullptr)
        return;
    // The values are named because WritePresetValues takes addresses; each call passes null for
    // the one it does not supply.
    const float fOne = 1.0f, fZero = 0.0f;
    WritePresetValues(pScalar, &fOne, nullptr);
    WritePresetValues(pScalar, nullptr, &fZero);
    ResetPresetParentCurveFlatOne(*pScalar);
    // The profile rises from (0, 0) to (1, 1), in contrast to the flat one of SetupWindDefaults.
    // The notification follows once value, parent curve and profile are all in place.
    SetPresetCurve(PresetProfile(*pScalar), {{0, 0, 1, 0, 0.5f}, {1, 1, 0.25f, 1, 0.75f}});
    pScalar->NotifyValuesChanged();
}

void CLeafNode::ClearWindEdits()
{
    // The leaf's own scalar edit is cleared only when the record list has its full size, which
    // makes the index valid; the base class clears its part in either case.
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    if (vecRecords.size() == static_cast<size_t>(eLeafRecordCount))
        ClearNodePropertyEdit(m_pPropertyValues[eLeafRecordWindScalar], vecRecords[eLeafRecordWindScalar],
                              GetRecordEditProperty(eLeafRecordWindScalar));
    CNode::ClearWindEdits();
}

void CLeafNode::SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual)
{
    CSplineProperty* pScalar = LeafGeneratorCurve(vecProperties, eLeafRecordWindScalar);
    // Classes above 2 get a scalar of 0 and leave early, so their wind group and profile stay as
    // they were.
    if (nClass > 2)
    {
        if (pScalar != nullptr)
        {
            const float fZero = 0.0f;
            WritePresetValues(pScalar, &fZero, nullptr);
        }
        return;
    }
    SetPresetClampedInt(LeafGeneratorRecord(vecProperties, eLeafRecordWindGroup), nClass);
    // Class 1 gets the flat profile in any case, class 2 only when bIndividual is set; otherwise
    // class 2 changes just the group.
    if (pScalar != nullptr && (nClass == 1 || bIndividual))
    {
        // Both points have the height 1, so the profile is flat.
        SetPresetCurve(PresetProfile(*pScalar), {{0, 1, 1, 0, 0}, {1, 1, 1, 0, 0}});
        pScalar->NotifyValuesChanged();
    }
}

void CLeafNode::ResetLightmapScalars()
{
    ClearLightmapWeightEdits({eLeafRecordLightmapWeight});
    CNode::ResetLightmapScalars();
}

void CLeafNode::ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties)
{
    // The flat weight of 0 equals the default of the "Lightmap:Weight" row in the template.
    ResetPresetWeightFlat(LeafGeneratorCurve(vecProperties, eLeafRecordLightmapWeight), 0.0f);
}
