/*
 * Looks a material up in two steps, id to index and index to record, so removing or reordering
 * records without a RebuildIdMaps call leaves GetUVAreas with stale indices.
 */
#include "Assets.h"

CAssets::CAssets(CTreeModel* pTreeModel) : m_pTreeModel(pTreeModel)
{
    // Room for 32 records up front; a larger library still grows as usual.
    m_asMaterials.reserve(32);
}

void CAssets::RebuildIdMaps()
{
    // A later record with the same id replaces the earlier one.
    m_mapMaterialIds.clear();
    for (size_t i = 0; i < m_asMaterials.size(); ++i)
        m_mapMaterialIds[m_asMaterials[i].ID] = static_cast<int>(i);
}

void CAssets::GetUVAreas(int nMaterialId, std::vector<SUVArea>& vecAreas) const
{
    auto it = m_mapMaterialIds.find(nMaterialId);
    if (it == m_mapMaterialIds.end())
        return;
    const std::vector<SUVArea>& vecOwn = m_asMaterials[static_cast<size_t>(it->second)].UVAreas;
    vecAreas.insert(vecAreas.end(), vecOwn.begin(), vecOwn.end());
}
