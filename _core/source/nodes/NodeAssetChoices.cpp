/*
 * Builds the name and value lists offered for material, roughness and mesh properties, and applies
 * such a list to a property. Fixed choices come first with zero or negative values, followed by
 * the assets under their own IDs. The meaning of a negative value depends on the list: -1 is
 * "Inherit" for materials, "Generated" for roughness and "Cards" or "None" for meshes, so values
 * must not be carried from one list to another.
 */
#include "NodeAssetChoices.h"
#include "Assets.h"
#include "OxaProperty.h"

#include <algorithm>

namespace
{
void AppendAssets(SAssetChoiceList& sList, const std::vector<SAssetEntry>& vecAssets)
{
    for (const SAssetEntry& sEntry : vecAssets)
        sList.Append(sEntry.Name, sEntry.ID);
}
} // namespace

void SAssetChoiceList::Append(const std::string& strName, int nValue)
{
    // The two vectors run in parallel: a name and its value share an index, so both must grow
    // together.
    m_vecNames.push_back(strName);
    m_vecValues.push_back(nValue);
}

bool SAssetChoiceList::Contains(int nValue) const
{
    return std::find(m_vecValues.begin(), m_vecValues.end(), nValue) != m_vecValues.end();
}

SAssetChoiceList BuildMaterialChoiceList(const std::vector<SAssetEntry>& vecAssets, bool bOffersInherit)
{
    SAssetChoiceList sList;
    sList.Append("Generated", 0);
    if (bOffersInherit)
        sList.Append("Inherit", -1);
    AppendAssets(sList, vecAssets);
    return sList;
}

SAssetChoiceList BuildRoughnessChoiceList(const std::vector<SAssetEntry>& vecAssets)
{
    SAssetChoiceList sList;
    sList.Append("Generated", -1);
    sList.Append("Noise", -2);
    sList.Append("Use material", -3);
    AppendAssets(sList, vecAssets);
    return sList;
}

SAssetChoiceList BuildMeshChoiceList(const std::vector<SAssetEntry>& vecAssets, const SMeshChoiceOptions& sOptions)
{
    SAssetChoiceList sList;
    sList.Append("Generated", 0);
    if (sOptions.m_bNoMeshEntry)
        sList.Append(sOptions.m_bCards ? "Cards" : "None", -1);
    if (sOptions.m_bInherit)
        sList.Append("Inherit", c_nMeshChoiceInherit);
    if (sOptions.m_bSimpleLeaf)
        sList.Append("Simple leaf", -3);
    AppendAssets(sList, vecAssets);
    return sList;
}

void ApplyAssetChoiceList(OxaProperty& property, const SAssetChoiceList& sList, int nResetValue, int nKeptValue)
{
    const int nValue = property.GetClampedInt();
    if (property.GetType() == OxaProperty::eTypeInteger)
        property.SetComboLists(sList.m_vecNames, sList.m_vecValues);
    // A value the list no longer offers falls back to nResetValue, unless it is nKeptValue. With a
    // reset value of 0 and a kept value of -1, a property holding 57 after asset 57 has gone
    // becomes 0, while one holding -1 stays.
    if (!sList.Contains(nValue) && nValue != nResetValue && nValue != nKeptValue)
        property.SetClampedInt(nResetValue);
    property.PrepareForRead();
}
