#include "Assets.h"

namespace
{
template <typename TRecord> void RebuildIdMap(const std::vector<TRecord>& vecRecords, std::map<int, int>& mapIds)
{
    mapIds.clear();
    for (size_t i = 0; i < vecRecords.size(); ++i)
        mapIds[vecRecords[i].ID] = static_cast<int>(i);
}

template <typename TRecord> void FillNames(const std::vector<TRecord>& vecRecords, std::vector<SAssetEntry>& vecNames)
{
    vecNames.resize(vecRecords.size());
    for (size_t i = 0; i < vecRecords.size(); ++i)
    {
        vecNames[i].Name = vecRecords[i].Name;
        vecNames[i].ID = vecRecords[i].ID;
    }
}
} // namespace

CAssets::CAssets(CTreeModel* pTreeModel) : m_pTreeModel(pTreeModel)
{
    m_asMaterials.reserve(32);
}

void CAssets::RebuildIdMaps()
{
    RebuildIdMap(m_asMaterials, m_mapMaterialIds);
    RebuildIdMap(m_asMeshes, m_mapMeshIds);
    RebuildIdMap(m_asRoughness, m_mapRoughnessIds);
}

const CAssets::SMaterial* CAssets::FindMaterial(int nMaterialId) const
{
    auto it = m_mapMaterialIds.find(nMaterialId);
    if (it == m_mapMaterialIds.end())
        return nullptr;
    return &m_asMaterials[static_cast<size_t>(it->second)];
}

void CAssets::GetUVAreas(int nMaterialId, std::vector<SUVArea>& vecAreas) const
{
    const SMaterial* pMaterial = FindMaterial(nMaterialId);
    if (pMaterial == nullptr)
        return;
    vecAreas.insert(vecAreas.end(), pMaterial->UVAreas.begin(), pMaterial->UVAreas.end());
}

void CAssets::GetMaterialNames(std::vector<SAssetEntry>& vecNames) const
{
    FillNames(m_asMaterials, vecNames);
}

void CAssets::GetMeshNames(std::vector<SAssetEntry>& vecNames) const
{
    FillNames(m_asMeshes, vecNames);
}

void CAssets::GetRoughnessNames(std::vector<SAssetEntry>& vecNames) const
{
    FillNames(m_asRoughness, vecNames);
}

void CAssets::ExpandMaterialGroup(int nMaterialId, std::vector<SWeightedMaterial>& vecCandidates) const
{
    const SMaterial* pMaterial = m_asMaterials.empty() ? nullptr : FindMaterial(nMaterialId);
    if (pMaterial == nullptr)
    {
        vecCandidates.push_back({0, 1.0f, nullptr});
        return;
    }
    if (!pMaterial->IsGroup)
    {
        vecCandidates.push_back({pMaterial->ID, 1.0f, &pMaterial->SeasonCurve});
        return;
    }
    for (const SMaterialMember& sMember : pMaterial->Members)
    {
        const OxaBezierSpline* pCurve = nullptr;
        if (pMaterial->OverrideSeason)
            pCurve = &pMaterial->SeasonCurve;
        else if (const SMaterial* pMemberMaterial = FindMaterial(sMember.ID))
            pCurve = &pMemberMaterial->SeasonCurve;
        vecCandidates.push_back({sMember.ID, sMember.Weight, pCurve});
    }
}
