/*
 * Reads the material ID a node uses for one multi-property of its generator. The outputs are
 * preset first, a chain of checks returns early with those presets, and a record that passes them
 * yields the stored material of the group's first entry.
 */
#include "SeasonMaterial.h"

#include "Generator.h"
#include "Node.h"
#include "OxaMultiProperty.h"
#include "PropertyRecord.h"

void GetSeasonMaterialForNode(const SNodePropertyValue& /*sSlot*/, CNode* pNode, int nRecord,
                              const std::vector<SNodeEdit>& /*vecEdits*/, int32_t* /*pSecondOverride*/,
                              int32_t& nMaterialId, int32_t& nSecond, bool /*bQuiet*/, int32_t* pUvPatch)
{
    // Set before the first check, so that each early return leaves defined outputs.
    nMaterialId = 0;
    nSecond = -10;
    if (pUvPatch != nullptr)
        *pUvPatch = -10;
    const CGenerator* pGenerator = pNode != nullptr ? pNode->GetGenerator() : nullptr;
    if (pGenerator == nullptr || nRecord < 0)
        return;
    const std::vector<OxaProperty*>& vecProperties = pGenerator->GetDerivedProperties();
    const std::vector<SPropertyRecord>& vecRecords = pGenerator->GetPropertyRecords();
    const auto uRecord = static_cast<size_t>(nRecord);
    // The record number indexes both lists, so it must fit both. IsMultiProperty is what justifies
    // the static_cast below.
    if (uRecord >= vecProperties.size() || uRecord >= vecRecords.size() || vecProperties[uRecord] == nullptr ||
        !vecProperties[uRecord]->IsMultiProperty())
        return;
    const auto& group = static_cast<const OxaMultiProperty&>(*vecProperties[uRecord]);
    if (group.GetEntryCount() == 0)
        return;
    const int nColumn = vecRecords[uRecord].m_sFlags.m_bGeometryColumn ? 1 : 0;
    // Read as stored: a read that applied pending changes would calculate the generator on this worker.
    if (const OxaProperty* pMaterial = group.GetChildProperty(0, nColumn))
        nMaterialId = pMaterial->GetStoredClampedInt();
}
