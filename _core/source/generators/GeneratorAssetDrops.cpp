// Assets dropped onto a generator: materials and meshes into its multi-material groups, masks into
// "Generation:Masks", plain integer values; each drop is calculated at once.
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

namespace
{
// Column nColumn of every entry of the group for which the test holds takes nValue; true when one did.
template <typename TTest> bool SetDroppedColumn(OxaMultiProperty& group, int nColumn, int nValue, TTest fnTest)
{
    // The test runs only for entries that have a child in the column. The result matters to
    // AssignMaterial, which tries its next choice of entries when no entry took the value.
    bool bAny = false;
    for (int e = 0; e < group.GetEntryCount(); ++e)
        if (OxaProperty* pChild = group.GetChildProperty(e, nColumn); pChild != nullptr && fnTest(group, e))
        {
            pChild->SetClampedInt(nValue);
            bAny = true;
        }
    return bAny;
}

// A missing child reads as 0, the same as a stored 0, so a comparison with id 0 also holds for an
// entry without that column.
int GetDroppedColumnValue(const OxaMultiProperty& group, int nEntry, int nColumn)
{
    const OxaProperty* pChild = group.GetChildProperty(nEntry, nColumn);
    return pChild != nullptr ? pChild->GetStoredClampedInt() : 0;
}

// A new entry whose column nColumn takes nValue.
void AppendDroppedEntry(OxaMultiProperty& group, int nColumn, int nValue)
{
    // The new entry is taken to be the last one, hence the index GetEntryCount() - 1 below. When
    // no entry could be added, the last one is an older entry and must not be overwritten.
    if (group.AppendEntry() == nullptr)
        return;
    if (OxaProperty* pChild = group.GetChildProperty(group.GetEntryCount() - 1, nColumn))
        pChild->SetClampedInt(nValue);
}
// The group a drop goes to: null for an index out of range, and with an internal error for a property that is
// no group.
OxaMultiProperty* GetDropGroup(const CGenerator& generator, int nPropertyIndex)
{
    const std::vector<OxaProperty*>& vecProperties = generator.GetDerivedProperties();
    if (nPropertyIndex < 0 || static_cast<size_t>(nPropertyIndex) >= vecProperties.size())
        return nullptr;
    OxaProperty* pProperty = vecProperties[static_cast<size_t>(nPropertyIndex)];
    if (pProperty == nullptr || !pProperty->IsMultiProperty())
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR - '%s'] property index %d should be a multiproperty but isn't.\n",
                         generator.GetName().c_str(), nPropertyIndex);
        return nullptr;
    }
    return static_cast<OxaMultiProperty*>(pProperty);
}
} // namespace

// Shared end of the three drops that set property values directly. The values must be in place
// before the change pass runs. The geometry is then marked whatever the pass decided, because
// CreateVertexBuffers returns at once while m_bGeometryChanged is false.
void CGenerator::RecomputeAfterDrop()
{
    RunChangePass();
    ClearMessages();
    m_bGeometryChanged = true;
    InvalidateVisibleNodes();
}

void CGenerator::AssignMaterial(int nOldId, int nNewId, int nPropertyIndex, bool bAllEntries, bool bNewEntry)
{
    OxaMultiProperty* pGroup = GetDropGroup(*this, nPropertyIndex);
    if (pGroup == nullptr)
        return;
    OxaMultiProperty& group = *pGroup;
    // GetDropGroup checked the index against the derived properties only, so the record list needs
    // its own bounds check. Without a record the material is taken to be in column 0.
    const bool bGeometryColumn = static_cast<size_t>(nPropertyIndex) < m_vecPropertyRecords.size() &&
                                 m_vecPropertyRecords[static_cast<size_t>(nPropertyIndex)].m_sFlags.m_bGeometryColumn;
    const int m = bGeometryColumn ? 1 : 0;
    const auto holds = [m](int nId) {
        return [m, nId](const OxaMultiProperty& g, int e) { return GetDroppedColumnValue(g, e, m) == nId; };
    };
    const auto every = [](const OxaMultiProperty&, int) { return true; };
    bool bSet = false;
    // With Alt held, a new entry requested or an empty group, bSet stays false and the drop is
    // appended below.
    if (!g_pSysApp->IsAltDown() && !bNewEntry && group.GetEntryCount() > 0)
    {
        // The choices run from narrow to wide. With ids 3, 0, 5 and new id 9, old id 3 gives 9, 0,
        // 5. Old id 7 matches nothing, so a selected generator becomes 9, 9, 9, while an
        // unselected one only fills its 0 entry and becomes 3, 9, 5.
        if (bAllEntries)
            bSet = SetDroppedColumn(group, m, nNewId, every);
        else
            bSet = SetDroppedColumn(group, m, nNewId, holds(nOldId)) ||
                   (IsSelected() ? SetDroppedColumn(group, m, nNewId, every)
                                 : SetDroppedColumn(group, m, nNewId, holds(0)));
    }
    // Also reached when no entry matched: ids 3, 5 with old id 7 on an unselected generator become
    // 3, 5, 9.
    if (!bSet)
        AppendDroppedEntry(group, m, nNewId);
    // The node type is told before the recompute, so that property values it adjusts go through
    // the same change pass.
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->OnMaterialAssigned(m_vecDerivedProperties);
    RecomputeAfterDrop();
}

void CGenerator::SetPropertyIntByIndex(int nValue, int nPropertyIndex)
{
    if (nPropertyIndex < 0 || static_cast<size_t>(nPropertyIndex) >= m_vecDerivedProperties.size() ||
        m_vecDerivedProperties[static_cast<size_t>(nPropertyIndex)] == nullptr)
        return;
    m_vecDerivedProperties[static_cast<size_t>(nPropertyIndex)]->SetClampedInt(nValue);
    RecomputeAfterDrop();
}

void CGenerator::AssignMeshAsset(int nMaterialId, int nOldMeshId, int nNewMeshId, int nPropertyIndex, bool bAllEntries,
                                 bool bNewEntry)
{
    OxaMultiProperty* pGroup = GetDropGroup(*this, nPropertyIndex);
    if (pGroup == nullptr)
        return;
    OxaMultiProperty& group = *pGroup;
    // Column 0 holds the mesh and column 1 the material. An entry is replaced only if both match,
    // and unlike in AssignMaterial a drop without a match adds nothing. An old mesh id of -1
    // stands for all entries.
    if (g_pSysApp->IsAltDown() || bNewEntry || group.GetEntryCount() == 0)
        AppendDroppedEntry(group, 0, nNewMeshId);
    else if (nOldMeshId == -1 || bAllEntries)
        SetDroppedColumn(group, 0, nNewMeshId, [](const OxaMultiProperty&, int) { return true; });
    else
        SetDroppedColumn(group, 0, nNewMeshId, [nOldMeshId, nMaterialId](const OxaMultiProperty& g, int e) {
            return GetDroppedColumnValue(g, e, 0) == nOldMeshId && GetDroppedColumnValue(g, e, 1) == nMaterialId;
        });
    if (m_pTemplateNode != nullptr)
        m_pTemplateNode->OnMeshAssetAssigned(m_vecDerivedProperties);
    RecomputeAfterDrop();
}

void CGenerator::AddMask(int nMaskId)
{
    if (m_pMasks == nullptr)
        return;
    // Recorded before the entry is added, so that undo takes the generator back to its masks without it.
    g_pSysApp->SaveUndoState(this, "dropped mask", false);
    OxaProperty* pMask = m_pMasks->AppendEntry();
    if (pMask == nullptr)
        return;
    pMask->SetClampedInt(nMaskId);
}
