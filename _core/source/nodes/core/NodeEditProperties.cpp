// The node-edit cycle of CNode: selecting a node in node edit mode builds its own rows, changes to them become
// the node's edits, and deselecting drops the rows and the edits that change nothing.
#include "assets/Assets.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodeEditPropertySet.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>

namespace
{
// Fixed rows that mirror no placement edit.
constexpr int c_nRowClearNodeEdits = -1;
constexpr int c_nRowAllowForces = -2;

struct SFixedRow
{
        const char* m_szName;
        int m_nType;
        int m_nSlot; // a CNode::EPlacementEdit, or one of the two values above
};

// The fixed rows in creation order, which is their order in the node's property list.
const SFixedRow c_asFixedRows[] = {
    {"Common:Clear node edits", OxaProperty::eTypeBoolean, c_nRowClearNodeEdits},
    {"Common:Position", OxaProperty::eTypeReal, CNode::ePlacementEditPosition},
    {"Common:Rotation", OxaProperty::eTypeReal, CNode::ePlacementEditRotation},
    {"Common:Size scalar", OxaProperty::eTypeReal, CNode::ePlacementEditSizeScalar},
    {"Common:Number of children", OxaProperty::eTypeInteger, CNode::ePlacementEditNumChildren},
    {"Common:X", OxaProperty::eTypeReal, CNode::ePlacementEditX},
    {"Common:Y", OxaProperty::eTypeReal, CNode::ePlacementEditY},
    {"Common:Z", OxaProperty::eTypeReal, CNode::ePlacementEditZ},
    {"Common:Sink", OxaProperty::eTypeReal, CNode::ePlacementEditSink},
    {"Common:Anchor:X", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorX},
    {"Common:Anchor:Y", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorY},
    {"Common:Anchor:Z", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorZ},
    {"Common:Anchor:Axis X", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorAxisX},
    {"Common:Anchor:Axis Y", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorAxisY},
    {"Common:Anchor:Axis Z", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorAxisZ},
    {"Common:Anchor:Angle", OxaProperty::eTypeReal, CNode::ePlacementEditAnchorAngle},
    {"Forces:Allow forces", OxaProperty::eTypeBoolean, c_nRowAllowForces},
};
static_assert(SNodeEditPropertySet::c_nPlacementRows == CNode::ePlacementEditCount);

// The owner's edit, appended ({0, no profile, no override}) when the owner has none. Null only when the list
// is full: edit indices are 16-bit.
template <typename TIndex> SNodeEdit* EnsureEdit(std::vector<SNodeEdit>& vecEdits, TIndex& nIndex)
{
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < vecEdits.size())
        return &vecEdits[static_cast<size_t>(nIndex)];
    if (vecEdits.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max()))
        return nullptr;
    vecEdits.emplace_back();
    nIndex = static_cast<TIndex>(vecEdits.size() - 1);
    return &vecEdits.back();
}

bool SameControlPoints(const OxaBezierSpline& a, const OxaBezierSpline& b)
{
    const std::vector<OxaBezierControlPoint>& vecA = a.GetControlPoints();
    const std::vector<OxaBezierControlPoint>& vecB = b.GetControlPoints();
    if (vecA.size() != vecB.size())
        return false;
    for (size_t i = 0; i < vecA.size(); ++i)
        if (vecA[i].position.x != vecB[i].position.x || vecA[i].position.y != vecB[i].position.y ||
            vecA[i].tangent.x != vecB[i].tangent.x || vecA[i].tangent.y != vecB[i].tangent.y ||
            vecA[i].length != vecB[i].length)
            return false;
    return true;
}

// Shows an edit's value and profile in a curve row (Value 0 and the flat profile without an edit); the row
// notifies only when something changed.
void ShowEditInCurveRow(CSplineProperty& row, const SNodeEdit* pEdit, bool bIntegerValue, uint32_t uiOptionsOn,
                        uint32_t uiOptionsOff)
{
    float fValue = 0.0f;
    if (pEdit != nullptr)
        fValue = bIntegerValue ? static_cast<float>(pEdit->nOffset) : pEdit->fOffset;
    OxaBezierSpline profile;
    if (pEdit != nullptr && pEdit->pProfile != nullptr)
        profile = *pEdit->pProfile;
    else
        SetFlatEditProfile(profile);

    const uint32_t uiOptions = (row.m_uiOptions | uiOptionsOn) & ~uiOptionsOff;
    OxaBezierSpline* pRowProfile = row.GetProfileSpline();
    const bool bSameValue = std::bit_cast<uint32_t>(row.m_fValue) == std::bit_cast<uint32_t>(fValue);
    if (bSameValue && uiOptions == row.m_uiOptions && SameControlPoints(*pRowProfile, profile))
        return;
    row.m_fValue = fValue;
    row.m_uiOptions = uiOptions;
    *pRowProfile = profile;
    row.NotifyValuesChanged();
}

// Shows the edit of a force entry in its row: Value, profile and override (0 and the flat profile without one).
void ShowForceEdit(const SNodeForce& sForce, const std::vector<SNodeEdit>& vecEdits)
{
    if (sForce.pEditProperty == nullptr || !sForce.pEditProperty->IsSplineProperty())
        return;
    auto& row = static_cast<CSplineProperty&>(*sForce.pEditProperty);
    const SNodeEdit* pEdit = FindNodeEdit(vecEdits, sForce.nEditIndex);
    const int nOverride = pEdit ? pEdit->nOverride : 0;
    if (row.m_nEnabledCombo != nOverride)
    {
        row.m_nEnabledCombo = nOverride;
        row.NotifyValuesChanged();
    }
    ShowEditInCurveRow(row, pEdit, false, 0, 0);
    row.SetChanged(false);
}

// Carries a curve row's profile into its edit. A neutral profile goes only into an edit that already has one,
// so that merely showing a curve row creates no profile.
void CopyRowProfileIntoEdit(CSplineProperty& row, SNodeEdit& edit)
{
    const OxaBezierSpline* pRowProfile = row.GetProfileSpline();
    if (edit.pProfile == nullptr && IsNeutralProfile(pRowProfile))
        return;
    if (edit.pProfile == nullptr)
        edit.pProfile = new OxaBezierSpline;
    *edit.pProfile = *pRowProfile;
}

// The child of a multi-material row that chooses the material: the second column after a geometry column.
OxaProperty* MaterialColumn(const std::vector<OxaProperty*>& vecEntry, const SPropertyRecordFlags& sFlags)
{
    const size_t nColumn = sFlags.m_bGeometryColumn ? 1 : 0;
    return nColumn < vecEntry.size() ? vecEntry[nColumn] : nullptr;
}

// The child that keeps the node's auxiliary value: the geometry column, else the mesh column; null without one.
OxaProperty* AuxiliaryColumn(const std::vector<OxaProperty*>& vecEntry, const SPropertyRecordFlags& sFlags)
{
    size_t nColumn = 0;
    if (sFlags.m_bGeometryColumn)
        nColumn = 0;
    else if (sFlags.m_bMeshColumn)
        nColumn = 1;
    else
        return nullptr;
    return nColumn < vecEntry.size() ? vecEntry[nColumn] : nullptr;
}

// The first entry's children of a multi-property row; empty for any other row.
std::vector<OxaProperty*> FirstEntry(OxaProperty* pRow)
{
    if (pRow == nullptr || !pRow->IsMultiProperty())
        return {};
    return static_cast<OxaMultiProperty*>(pRow)->GetEntryProperties(0);
}

// Builds the row of one property record; null when the node refuses it (a duplicate name).
OxaProperty* CreateRecordRow(CNode& node, const SPropertyRecord& sRecord)
{
    const SPropertyRecordFlags& sFlags = sRecord.m_sFlags;
    if (sFlags.m_bProfileCurve)
    {
        CSplineProperty* pCurve = CSplineProperty::CreateInContainer(node, sRecord.m_strName, false);
        if (pCurve == nullptr)
            return nullptr;
        pCurve->SetOption(CSplineProperty::eOptionCompoundParentCurves, true);
        pCurve->SetOption(CSplineProperty::eOptionRelative, true);
        pCurve->SetOption(CSplineProperty::eOptionHasValue, sFlags.m_bCurveValue);
        pCurve->SetOption(CSplineProperty::eOptionHasVariance, false);
        pCurve->m_fValueMin = -FLT_MAX;
        pCurve->m_fValueMax = FLT_MAX;
        pCurve->m_fVarianceMin = -FLT_MAX;
        pCurve->m_fVarianceMax = FLT_MAX;
        return pCurve;
    }
    if (sRecord.m_eType == OxaProperty::eTypeBoolean)
    {
        if (sFlags.m_bPlainBooleanEdit)
            return node.AddProperty(sRecord.m_strName, OxaProperty::eTypeBoolean, false);
        OxaProperty* pChoice = node.AddProperty(sRecord.m_strName, OxaProperty::eTypeInteger, false);
        if (pChoice != nullptr)
            pChoice->SetComboLists({"Generated", "True", "False"}, {});
        return pChoice;
    }
    if (sFlags.m_bMultiMaterial)
    {
        std::vector<std::string> vecFormats;
        if (sFlags.m_bGeometryColumn)
            vecFormats.push_back(":%d:Geometry");
        vecFormats.push_back(":%d:Material");
        if (sFlags.m_bMeshColumn)
            vecFormats.push_back(":%d:Mesh");
        const std::vector<int> vecTypes(vecFormats.size(), OxaProperty::eTypeInteger);
        auto* pMulti = new OxaMultiProperty(sRecord.m_strName, &node, vecFormats, vecTypes, false);
        if (!node.InsertProperty(pMulti))
        {
            delete pMulti;
            return nullptr;
        }
        pMulti->AppendEntry();
        pMulti->SetMaximumEntries(1);
        pMulti->SetUserResizable(false);
        return pMulti;
    }
    if (sRecord.m_eType == OxaProperty::eTypeInteger && !sRecord.m_vecOptionTexts.empty())
    {
        OxaProperty* pChoice = node.AddProperty(sRecord.m_strName, OxaProperty::eTypeInteger, false);
        if (pChoice == nullptr)
            return nullptr;
        if (sFlags.m_bRefreshesPropertyBar)
        {
            pChoice->SetComboLists(sRecord.m_vecOptionTexts, {});
            return pChoice;
        }
        std::vector<std::string> vecTexts{"Generated"};
        vecTexts.insert(vecTexts.end(), sRecord.m_vecOptionTexts.begin(), sRecord.m_vecOptionTexts.end());
        std::vector<int> vecValues;
        if (sRecord.m_vecOptionValues.size() == sRecord.m_vecOptionTexts.size())
        {
            vecValues.push_back(-1);
            vecValues.insert(vecValues.end(), sRecord.m_vecOptionValues.begin(), sRecord.m_vecOptionValues.end());
        }
        pChoice->SetComboLists(vecTexts, vecValues);
        return pChoice;
    }
    return node.AddProperty(sRecord.m_strName, sRecord.m_eType, false);
}

// Whether the edit of a record's value changes nothing. Records of types other than Boolean, Integer and Real
// never hold a neutral edit (unless they are curves).
bool IsNeutralRecordEdit(const SPropertyRecord& sRecord, const SNodeEdit& sEdit)
{
    const bool bIntegerZero = sEdit.nOffset == 0;
    const bool bFloatZero = IsZeroFloatOffset(sEdit.uiOffset);
    if (sRecord.m_sFlags.m_bProfileCurve)
        return (sRecord.m_eType == OxaProperty::eTypeInteger ? bIntegerZero : bFloatZero) &&
               IsNeutralProfile(sEdit.pProfile);
    switch (sRecord.m_eType)
    {
    case OxaProperty::eTypeBoolean:
    case OxaProperty::eTypeInteger:
        return bIntegerZero;
    case OxaProperty::eTypeReal:
        return bFloatZero;
    default:
        return false;
    }
}

template <typename TIndex> void ShiftDownAbove(TIndex& nIndex, size_t nRemoved)
{
    if (nIndex > 0 && static_cast<size_t>(nIndex) > nRemoved)
        --nIndex;
}
} // namespace

bool CNode::InsertProperty(OxaProperty* pProperty)
{
    if (pProperty != nullptr && FindProperty(pProperty->GetName()) != nullptr)
        return false;
    return OxaDisplayObject::InsertProperty(pProperty);
}

OxaProperty* CNode::GetRecordEditProperty(int nRecord) const
{
    if (m_pNodeEditProperties == nullptr || nRecord < 0)
        return nullptr;
    const std::vector<int>& vecRows = m_pNodeEditProperties->m_vecRecordRows;
    return static_cast<size_t>(nRecord) < vecRows.size() ? GetProperty(vecRows[static_cast<size_t>(nRecord)]) : nullptr;
}

void CNode::SetSelected(bool bSelected)
{
    const bool bWasSelected = IsSelected();
    bool bNowSelected = bSelected;
    if (g_pSysApp->GetEditMode() <= 0)
    {
        // In generator edit mode a click on a node selects its generator.
        if (bSelected && m_pGenerator)
            m_pGenerator->SetSelected(true);
        bNowSelected = false;
    }
    else if (bSelected)
        PrepareForNodeEdit();
    else
    {
        if (m_pHandDrawn)
            if (CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr)
                pModel->m_vecControlPointRemovals.push_back(this);
        DeleteNodeEditProperties();
        if (bWasSelected)
            ReleaseNeutralEdits();
    }

    OxaDisplayObject::SetSelected(bNowSelected);
    if (bNowSelected == bWasSelected)
        return;
    if (m_pGenerator)
    {
        m_pGenerator->m_nSelectedNodes += bNowSelected ? 1 : -1;
        if (CTreeModel* pModel = m_pGenerator->GetTreeModel())
            pModel->m_bSelectionBuffersDirty = true;
    }
    CNode* pParent = GetParentNode();
    if (IsPlacementHelper() || (pParent && (pParent->IsRootType() || pParent->ModifiesParentGeometry())))
        if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
            pDisplay->NotifySelectionChange(this, 0);
}

void CNode::PrepareForNodeEdit()
{
    SetState(c_uiStateSyncingEditProperties, true);
    if (m_pPropertyValues && !TestState(c_uiStateHasEditProperties))
    {
        CreateNodeEditProperties(GetPropertyRecords());
        SyncNodeEditProperties(GetPropertyRecords());
    }
    RefreshAssetChoices();
    if (m_pHandDrawn)
        BuildControlPoints();
    // The rows were filled from the edits: none of them counts as a change.
    RunChangePass();
    SetState(c_uiStateSyncingEditProperties, false);
}

void CNode::CreateNodeEditProperties(const std::vector<SPropertyRecord>& vecRecords)
{
    if (m_pNodeEditProperties)
        return;
    m_pNodeEditProperties = new SNodeEditPropertySet;
    SNodeEditPropertySet& sSet = *m_pNodeEditProperties;
    for (const SFixedRow& sRow : c_asFixedRows)
    {
        OxaProperty* pRow = AddProperty(sRow.m_szName, sRow.m_nType, false);
        if (sRow.m_nSlot == c_nRowClearNodeEdits)
            sSet.m_pClearNodeEdits = pRow;
        else if (sRow.m_nSlot == c_nRowAllowForces)
        {
            sSet.m_pAllowForces = pRow;
            if (pRow)
                pRow->SetDisplayName("Forces:Forces:Allow");
        }
        else
            sSet.m_apPlacement[sRow.m_nSlot] = pRow;
    }

    for (SNodeForce& sForce : m_aForces)
        AddForceEditProperty(sForce);

    if (GetPropertyOrder().size() != vecRecords.size())
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - %s]Property order vector does not match property record vector - "
                         "no properties added.\n",
                         GetName().c_str());
        return;
    }
    // Every node type points m_pPropertyValues at its value slots; a node without them has nothing to mirror.
    if (!m_pPropertyValues)
        return;

    sSet.m_vecRecordRows.assign(vecRecords.size(), -1);
    for (int nRecord : GetPropertyOrder())
    {
        if (nRecord < 0 || static_cast<size_t>(nRecord) >= vecRecords.size())
            continue;
        const SPropertyRecord& sRecord = vecRecords[static_cast<size_t>(nRecord)];
        const int nPosition = GetPropertyCount();
        OxaProperty* pRow = CreateRecordRow(*this, sRecord);
        if (pRow == nullptr)
            continue;
        sSet.m_vecRecordRows[static_cast<size_t>(nRecord)] = nPosition;
        pRow->SetSaved(false);
        if (pRow->IsMultiProperty())
            continue;
        pRow->SetNodeValueLink(&m_pPropertyValues[nRecord], sRecord.m_eType);
        if (!sRecord.m_strDisplayName.empty())
            pRow->SetDisplayName(sRecord.m_strDisplayName);
    }
    SetState(c_uiStateHasEditProperties, true);
}

void CNode::AddForceEditProperty(SNodeForce& sForce)
{
    if (sForce.pEditProperty != nullptr || sForce.pForce == nullptr)
        return;
    const std::string strForce = sForce.pForce->GetName();
    CSplineProperty* pRow = CSplineProperty::CreateInContainer(*this, "Forces:" + strForce, false);
    if (pRow == nullptr)
        return;
    pRow->SetDisplayName("Forces:Forces:" + strForce);
    pRow->m_fValueMin = -FLT_MAX;
    pRow->m_fValueMax = FLT_MAX;
    constexpr uint32_t uiBit2 = 1u << 2, uiBit4 = 1u << 4;
    uint32_t uiOn = CSplineProperty::eOptionHasValue | CSplineProperty::eOptionCompoundParentCurves |
                    CSplineProperty::eOptionRelative | CSplineProperty::eOptionHasEnableToggle |
                    CSplineProperty::eOptionRebuildPaneOnEnable | CSplineProperty::eOptionHasEnableChoice;
    uint32_t uiOff = CSplineProperty::eOptionHasVariance | uiBit2 | uiBit4;
    // A Knockout force removes nodes outright: there is no strength profile along the node to edit.
    (sForce.pForce->GetKind() == CForceObject::eForceKnockout ? uiOff : uiOn) |= CSplineProperty::eOptionHasProfile;
    pRow->m_uiOptions = (pRow->m_uiOptions | uiOn) & ~uiOff;
    sForce.pEditProperty = pRow;
    ShowForceEdit(sForce, m_aEdits);
}

void CNode::SyncNodeEditProperties(const std::vector<SPropertyRecord>& vecRecords)
{
    if (m_pNodeEditProperties)
    {
        SNodeEditPropertySet& sSet = *m_pNodeEditProperties;
        for (int nSlot = 0; nSlot < ePlacementEditCount; ++nSlot)
        {
            OxaProperty* pRow = sSet.m_apPlacement[nSlot];
            if (pRow == nullptr)
                continue;
            const SNodeEdit* pEdit = GetPlacementEdit(static_cast<EPlacementEdit>(nSlot));
            if (nSlot == ePlacementEditNumChildren)
                pRow->SetClampedInt(pEdit ? pEdit->nOffset : 0);
            else
                pRow->SetAsFloat(pEdit ? pEdit->fOffset : 0.0f);
            pRow->SetChanged(false);
        }
        if (sSet.m_pAllowForces)
        {
            sSet.m_pAllowForces->SetClampedInt(TestState(c_uiStateAllowForces) ? 1 : 0);
            sSet.m_pAllowForces->SetChanged(false);
        }
    }

    for (const SNodeForce& sForce : m_aForces)
        ShowForceEdit(sForce, m_aEdits);

    if (m_pPropertyValues)
        for (size_t i = 0; i < vecRecords.size(); ++i)
        {
            const SPropertyRecord& sRecord = vecRecords[i];
            OxaProperty* pRow =
                TestState(c_uiStateHasEditProperties) ? GetRecordEditProperty(static_cast<int>(i)) : nullptr;
            const bool bHasAux = sRecord.m_nAuxSlot != -1 && !IsAuxSecondaryUnset(sRecord.m_nAuxSlot);
            const int32_t nAux = bHasAux ? GetAuxSecondary(sRecord.m_nAuxSlot) : 0;
            SyncRecordEditProperty(m_pPropertyValues[i], sRecord, pRow, m_aEdits, bHasAux, nAux);
            if (pRow)
                pRow->SetChanged(false);
        }
    SyncHandDrawnProperties();
}

void CNode::SyncRecordEditProperty(const SNodePropertyValue& sSlot, const SPropertyRecord& sRecord,
                                   OxaProperty* pProperty, const std::vector<SNodeEdit>& vecEdits, bool bHasAux,
                                   int32_t nAux)
{
    if (pProperty == nullptr)
        return;
    const SNodeEdit* pEdit = FindNodeEdit(vecEdits, sSlot.nEditIndex);
    const SPropertyRecordFlags& sFlags = sRecord.m_sFlags;

    if (sFlags.m_bMultiMaterial)
    {
        const std::vector<OxaProperty*> vecEntry = FirstEntry(pProperty);
        if (vecEntry.empty())
            return;
        if (OxaProperty* pMaterial = MaterialColumn(vecEntry, sFlags))
            pMaterial->SetInt(pEdit ? pEdit->nOffset : 0);
        if (OxaProperty* pAuxColumn = AuxiliaryColumn(vecEntry, sFlags))
            pAuxColumn->SetClampedInt(bHasAux ? nAux : 0);
        return;
    }
    if (sFlags.m_bProfileCurve)
    {
        if (!pProperty->IsSplineProperty())
            return;
        auto& row = static_cast<CSplineProperty&>(*pProperty);
        constexpr uint32_t uiBit2 = 1u << 2, uiBit4 = 1u << 4, uiBit12 = 1u << 12;
        const bool bInteger = sRecord.m_eType == OxaProperty::eTypeInteger;
        uint32_t uiOn = CSplineProperty::eOptionHasProfile;
        uint32_t uiOff = CSplineProperty::eOptionHasVariance | uiBit2;
        (bInteger ? uiOn : uiOff) |= CSplineProperty::eOptionWholeNumber;
        (sFlags.m_bCurveOption4 ? uiOn : uiOff) |= uiBit4;
        (sFlags.m_bCurveOption12 ? uiOn : uiOff) |= uiBit12;
        ShowEditInCurveRow(row, pEdit, bInteger, uiOn, uiOff);
        return;
    }
    switch (sRecord.m_eType)
    {
    case OxaProperty::eTypeBoolean:
        if (!IsActionProperty(pProperty))
            pProperty->SetClampedInt(pEdit ? pEdit->nOffset : 0);
        break;
    case OxaProperty::eTypeInteger:
        if (pEdit)
            pProperty->SetClampedInt(pEdit->nOffset);
        else
        {
            std::vector<std::string> vecTexts;
            std::vector<int> vecValues;
            pProperty->GetComboLists(vecTexts, vecValues);
            pProperty->SetInt(vecValues.empty() ? 0 : -1);
        }
        break;
    case OxaProperty::eTypeReal:
        pProperty->SetAsFloat(pEdit ? pEdit->fOffset : 0.0f);
        break;
    default:
        break;
    }
}

void CNode::RefreshAssetChoices()
{
    CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return;
    const CAssets& cAssets = pModel->GetAssets();
    AssetNameList vecNames;
    cAssets.GetMaterialNames(vecNames);
    RefreshMaterialChoices(vecNames, false);
    cAssets.GetRoughnessNames(vecNames);
    RefreshRoughnessChoices(vecNames, false);
    cAssets.GetMeshNames(vecNames);
    RefreshMeshChoices(vecNames, false);
}

void CNode::DeleteNodeEditProperties()
{
    // Deleting an interpolated colour takes its companions along.
    while (GetPropertyCount() > 0)
        DeleteProperty(GetProperty(0));
    for (SNodeForce& sForce : m_aForces)
        sForce.pEditProperty = nullptr;
    delete m_pNodeEditProperties;
    m_pNodeEditProperties = nullptr;
    SetState(c_uiStateHasEditProperties, false);
}

void CNode::ReleaseNeutralEdits()
{
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    const size_t nSlots = m_pPropertyValues ? vecRecords.size() : 0;
    size_t i = 0;
    while (i < m_aEdits.size())
    {
        const SNodeEdit& sEdit = m_aEdits[i];
        const auto nIndex = static_cast<int>(i);
        int16_t* pSlotIndex = nullptr;
        int32_t* pForceIndex = nullptr;
        bool bNeutral = false;
        for (size_t r = 0; r < nSlots && !pSlotIndex; ++r)
            if (m_pPropertyValues[r].nEditIndex == nIndex)
            {
                pSlotIndex = &m_pPropertyValues[r].nEditIndex;
                bNeutral = IsNeutralRecordEdit(vecRecords[r], sEdit);
            }
        for (size_t f = 0; f < m_aForces.size() && !pSlotIndex && !pForceIndex; ++f)
            if (m_aForces[f].nEditIndex == nIndex)
            {
                pForceIndex = &m_aForces[f].nEditIndex;
                bNeutral =
                    IsZeroFloatOffset(sEdit.uiOffset) && IsNeutralProfile(sEdit.pProfile) && sEdit.nOverride == 0;
            }
        for (int nSlot = 0; nSlot < ePlacementEditCount && !pSlotIndex && !pForceIndex; ++nSlot)
            if (m_anEditIndex[nSlot] == nIndex)
            {
                pSlotIndex = &m_anEditIndex[nSlot];
                bNeutral = nSlot == ePlacementEditNumChildren ? sEdit.nOffset == 0 : IsZeroFloatOffset(sEdit.uiOffset);
            }
        if (!bNeutral)
        {
            ++i;
            continue;
        }

        if (pSlotIndex)
            *pSlotIndex = -1;
        else
            *pForceIndex = -1;
        m_aEdits.erase(m_aEdits.begin() + static_cast<std::ptrdiff_t>(i));
        for (size_t r = 0; r < nSlots; ++r)
            ShiftDownAbove(m_pPropertyValues[r].nEditIndex, i);
        for (SNodeForce& sForce : m_aForces)
            ShiftDownAbove(sForce.nEditIndex, i);
        for (int16_t& nSlotIndex : m_anEditIndex)
            ShiftDownAbove(nSlotIndex, i);
    }
}

void CNode::PropertiesChanged()
{
    if (TestState(c_uiStateSyncingEditProperties))
        return;
    SetState(c_uiStateDependentDirty, true);
    CTreeModel* pModel = m_pGenerator ? m_pGenerator->GetTreeModel() : nullptr;
    bool bChanged = false;
    bool bAnchorChanged = false;
    bool bInvalidateParent = false;
    bool bRefreshPanes = false;

    if (m_pNodeEditProperties)
    {
        SNodeEditPropertySet& sSet = *m_pNodeEditProperties;
        for (int nSlot = 0; nSlot < ePlacementEditCount; ++nSlot)
        {
            OxaProperty* pRow = sSet.m_apPlacement[nSlot];
            if (pRow == nullptr || !pRow->IsChanged())
                continue;
            // Rows are read before an edit is taken: a read can run this pass again (a caller outside the
            // container's change pass), and the edits that run makes move the list.
            const bool bCount = nSlot == ePlacementEditNumChildren;
            const int nCount = bCount ? pRow->GetClampedInt() : 0;
            const float fOffset = bCount ? 0.0f : static_cast<float>(pRow->GetFloat());
            SNodeEdit* pEdit = EnsureEdit(m_aEdits, m_anEditIndex[nSlot]);
            if (pEdit == nullptr)
                continue;
            if (bCount)
                pEdit->nOffset = nCount;
            else
                pEdit->fOffset = fOffset;
            bChanged = true;
            if (nSlot == ePlacementEditPosition || nSlot == ePlacementEditRotation)
                g_pSysApp->RequestManipulatorRefresh();
            else if (nSlot == ePlacementEditSizeScalar)
                SetLocalSizeScalar(m_fLocalSizeScalar); // invalidates and hands the new scalar to the children
            else if (nSlot >= ePlacementEditAnchorX)
                bAnchorChanged = true;
        }
        if (sSet.m_pAllowForces && sSet.m_pAllowForces->IsChanged())
        {
            SetState(c_uiStateAllowForces, sSet.m_pAllowForces->GetClampedBool());
            bChanged = true;
        }
    }

    if (TestState(c_uiStateHasEditProperties) && m_pPropertyValues)
    {
        const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
        for (size_t i = 0; i < vecRecords.size(); ++i)
        {
            const SPropertyRecord& sRecord = vecRecords[i];
            const SPropertyRecordFlags& sFlags = sRecord.m_sFlags;
            OxaProperty* pRow = GetRecordEditProperty(static_cast<int>(i));
            if (pRow == nullptr)
                continue;
            SNodePropertyValue& sSlot = m_pPropertyValues[i];
            if (sFlags.m_bMultiMaterial)
            {
                if (!pRow->IsMultiProperty() || static_cast<OxaMultiProperty*>(pRow)->GetEntryCount() != 1)
                    continue;
                const std::vector<OxaProperty*> vecEntry = FirstEntry(pRow);
                OxaProperty* pMaterial = MaterialColumn(vecEntry, sFlags);
                if (pMaterial && pMaterial->IsChanged())
                {
                    const int nMaterial = pMaterial->GetClampedInt();
                    if (SNodeEdit* pEdit = EnsureEdit(m_aEdits, sSlot.nEditIndex))
                    {
                        pEdit->nOffset = nMaterial;
                        bChanged = true;
                    }
                }
                OxaProperty* pAuxColumn = AuxiliaryColumn(vecEntry, sFlags);
                if (pAuxColumn && pAuxColumn->IsChanged())
                {
                    SetAuxSecondary(sRecord.m_nAuxSlot, pAuxColumn->GetClampedInt());
                    bChanged = true;
                }
            }
            else if (pRow->IsChanged())
            {
                if (sFlags.m_bModelWide && pModel)
                    pModel->m_bFullRecompute = true;
                if (sFlags.m_bClearsMessages)
                    bInvalidateParent = true;
                // The row's value is read first, the edit taken after (see the placement rows above).
                const bool bCurve = pRow->IsSplineProperty();
                uint32_t uiBoolean = 0;
                int nInteger = 0;
                float fReal = 0.0f;
                if (!bCurve && sRecord.m_eType == OxaProperty::eTypeBoolean)
                    uiBoolean = static_cast<uint32_t>(pRow->GetInt()) & 0xFFu;
                else if (!bCurve && sRecord.m_eType == OxaProperty::eTypeInteger)
                    nInteger = pRow->GetType() == OxaProperty::eTypeReal
                                   ? TruncateToInt(static_cast<float>(pRow->GetFloat()))
                                   : pRow->GetClampedInt();
                else if (!bCurve && sRecord.m_eType == OxaProperty::eTypeReal)
                    fReal = static_cast<float>(pRow->GetFloat());
                SNodeEdit* pEdit = EnsureEdit(m_aEdits, sSlot.nEditIndex);
                if (pEdit && bCurve)
                {
                    auto& row = static_cast<CSplineProperty&>(*pRow);
                    if (sRecord.m_eType == OxaProperty::eTypeInteger)
                        pEdit->nOffset = TruncateToInt(row.m_fValue);
                    else
                        pEdit->fOffset = row.m_fValue;
                    CopyRowProfileIntoEdit(row, *pEdit);
                }
                else if (pEdit && sRecord.m_eType == OxaProperty::eTypeBoolean)
                    pEdit->uiOffset = uiBoolean;
                else if (pEdit && sRecord.m_eType == OxaProperty::eTypeInteger)
                    pEdit->nOffset = nInteger;
                else if (pEdit && sRecord.m_eType == OxaProperty::eTypeReal)
                    pEdit->fOffset = fReal;
                bChanged = bChanged || pEdit != nullptr;
            }
            if (sFlags.m_bSyncsHandDrawn && pRow->IsChanged())
                bRefreshPanes = true;
        }
    }

    for (SNodeForce& sForce : m_aForces)
    {
        OxaProperty* pRow = sForce.pEditProperty;
        if (pRow == nullptr || !pRow->IsChanged() || !pRow->IsSplineProperty())
            continue;
        SNodeEdit* pEdit = EnsureEdit(m_aEdits, sForce.nEditIndex);
        if (pEdit == nullptr)
            continue;
        auto& row = static_cast<CSplineProperty&>(*pRow);
        pEdit->fOffset = row.m_fValue;
        CopyRowProfileIntoEdit(row, *pEdit);
        pEdit->nOverride = static_cast<int16_t>(row.m_nEnabledCombo);
        bChanged = true;
    }

    if (bChanged)
    {
        if (pModel)
            pModel->ReleaseSubdivisionHold();
        InvalidateGeometry();
        CNode* pParent = GetParentNode();
        if (bInvalidateParent && pParent)
            pParent->InvalidateGeometry();
        if (IsSubDSkin())
            for (CNode* pLevel = pParent; pLevel; pLevel = pLevel->GetParentNode())
                if (pLevel->IsSubDCageSource())
                {
                    pLevel->InvalidateGeometry();
                    break;
                }
        if (bAnchorChanged && IsSelected())
            if (OxaDisplaySystem* pDisplay = g_pSysApp->GetActiveDisplaySystem())
                pDisplay->NotifySelectionChange(this, 1);
        if (pModel)
            pModel->m_bRecomputePending = true;
        g_pSysApp->RequestRedrawAll();
    }
    if (bRefreshPanes)
    {
        g_pSysApp->ActivateTreeWindow(nullptr);
        g_pSysApp->InvalidateGeneration(false, false);
    }
}

void ClearNodePropertyEdit(SNodePropertyValue& sSlot, const SPropertyRecord& sRecord, OxaProperty* pProperty)
{
    sSlot.nEditIndex = -1;
    if (pProperty == nullptr)
        return;
    const SPropertyRecordFlags& sFlags = sRecord.m_sFlags;
    if (sFlags.m_bNoRange2)
    {
        pProperty->SetInt(-1);
        return;
    }
    if (sFlags.m_bNoRange)
    {
        const std::vector<OxaProperty*> vecEntry = FirstEntry(pProperty);
        if (vecEntry.empty())
            return;
        if (OxaProperty* pMaterial = MaterialColumn(vecEntry, sFlags))
            pMaterial->SetInt(0);
        if (sFlags.m_bGeometryColumn)
            vecEntry[0]->SetInt(0);
        return;
    }
    if (pProperty->IsSplineProperty())
    {
        ShowEditInCurveRow(static_cast<CSplineProperty&>(*pProperty), nullptr, false, 0, 0);
        return;
    }
    OxaPropertyContainer* pOwner = pProperty->GetOwner();
    if (pOwner && pOwner->IsActionProperty(pProperty))
        return;
    pProperty->SetInt(0);
}

void CNode::ClearPropertyEdit(int nIndex)
{
    const std::vector<SPropertyRecord>& vecRecords = GetPropertyRecords();
    if (!m_pPropertyValues || nIndex < 0 || static_cast<size_t>(nIndex) >= vecRecords.size())
        return;
    const SPropertyRecord& sRecord = vecRecords[static_cast<size_t>(nIndex)];
    OxaProperty* pRow = TestState(c_uiStateHasEditProperties) ? GetRecordEditProperty(nIndex) : nullptr;
    ClearNodePropertyEdit(m_pPropertyValues[nIndex], sRecord, pRow);
    const bool bValueType = sRecord.m_eType == OxaProperty::eTypeBoolean ||
                            sRecord.m_eType == OxaProperty::eTypeInteger || sRecord.m_eType == OxaProperty::eTypeReal;
    if (sRecord.m_nAuxSlot != -1 &&
        (sRecord.m_sFlags.m_bMultiMaterial || sRecord.m_sFlags.m_bProfileCurve || bValueType))
        SetAuxSecondary(sRecord.m_nAuxSlot, 0);
}

void CNode::ClearLightmapWeightEdits(std::initializer_list<int> lstRecords)
{
    bool bModified = false;
    for (int nRecord : lstRecords)
        bModified = bModified || IsPropertyModified(nRecord);
    if (!bModified)
        return;
    if (g_pSysApp != nullptr)
        g_pSysApp->SaveUndoState(this, "reset lightmap scalars", false);
    for (int nRecord : lstRecords)
        ClearPropertyEdit(nRecord);
}

void CNode::SampleEditedCurve(int nEditIndex, unsigned nCount, std::vector<float>& vecOut, const OxaBezierSpline& curve,
                              const std::vector<SNodeEdit>& vecEdits, bool bAlternate)
{
    const SNodeEdit* pEdit = FindNodeEdit(vecEdits, nEditIndex);
    const OxaBezierSpline* pProfile = pEdit ? pEdit->pProfile : nullptr;
    const OxaBezierSpline& sampled = pProfile ? *pProfile : curve;
    const OxaBezierSpline* pSecond = pProfile ? &curve : nullptr;
    if (bAlternate)
        sampled.ComputeDistributionHighQuality(nCount, vecOut, pSecond);
    else
        sampled.ComputeDistribution(nCount, vecOut, pSecond);
}
