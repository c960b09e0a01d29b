// Handing the asset library's lists to everything that refers to assets by ID, the level-of-detail chains of
// linked meshes, and the displacement lookup of the node geometry builders.
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace
{
// The combo options of an asset selector: "None" (0), then the assets in library order.
void SetAssetRefreshOptions(OxaProperty* pProperty, const std::vector<SAssetEntry>& vecAssets)
{
    // Forces are passed in without a check on whether they own this selector, so a null property
    // is simply skipped.
    if (pProperty == nullptr)
        return;
    // The current choice is read before the new lists go in, so the search below tests the ID
    // chosen under the old list. With 7 chosen and a library holding 3 and 5, nothing matches and
    // the selector ends at 0.
    const int nValue = pProperty->GetClampedInt();
    std::vector<std::string> vecTexts = {"None"};
    std::vector<int> vecValues = {0};
    bool bFound = false;
    for (const SAssetEntry& sAsset : vecAssets)
    {
        vecTexts.push_back(sAsset.Name);
        vecValues.push_back(sAsset.ID);
        bFound = bFound || sAsset.ID == nValue;
    }
    // Only integer properties receive the texts and values; the fallback to 0 below applies to the
    // other types as well.
    if (pProperty->GetType() == OxaProperty::eTypeInteger)
        pProperty->SetComboLists(vecTexts, vecValues);
    // An asset that left the library falls back to "None"; it does not come back with the asset.
    if (!bFound && nValue != 0)
        pProperty->SetClampedInt(0);
}

// The force's mesh is built again from the library before its next use.
void ReleaseAssetRefreshForceMesh(CForceObject& force)
{
    // The flag asks for the rebuild, while the ray tracing objects and the per-generator
    // geometries are dropped at once because they were made from the old mesh or material.
    force.m_bRebuildMeshLods = true;
    force.ReleaseRayTracingObjects();
    force.m_mapGeneratorGeometries.clear();
}

// The generators a refresh hands the lists to: the scope's, or every one of the tree.
const std::vector<CGenerator*>& RefreshedGenerators(const std::vector<CGenerator*>& vecAll,
                                                    const CTreeModel::SAssetRefreshScope* pScope)
{
    // The result is a reference to one of the two lists, so it is valid only as long as the
    // model's list or the caller's scope is.
    return pScope != nullptr ? pScope->m_vecGenerators : vecAll;
}

// The nodes' own choices: the scope's generators' nodes and its nodes one by one, else the root's whole tree.
template <typename F>
void RefreshNodeChoices(CNode* pRoot, const CTreeModel::SAssetRefreshScope* pScope, F&& fnRefresh)
{
    // Without a scope a single recursive call on the root covers the tree. With one, each node is
    // refreshed non-recursively, so children outside the scope keep their choices. A node listed
    // both under a generator and on its own is refreshed twice.
    if (pScope == nullptr)
    {
        if (pRoot != nullptr)
            fnRefresh(*pRoot, true);
        return;
    }
    for (CGenerator* pGenerator : pScope->m_vecGenerators)
        if (pGenerator != nullptr)
            for (CNode* pNode : pGenerator->m_vecNodes)
                if (pNode != nullptr)
                    fnRefresh(*pNode, false);
    for (CNode* pNode : pScope->m_vecNodes)
        if (pNode != nullptr)
            fnRefresh(*pNode, false);
}

// A tiling 8-bit height image, centred on 0: a few periodic waves, with the first values of rows 0, 1 and 32
// fixed so that stored displacements keep their look.
const std::array<float, 64 * 64>& BuiltInDisplacementTable()
{
    // Built on the first call and kept for the life of the program, so the pointer handed out by
    // GetBuiltInDisplacementTable stays valid.
    static const std::array<float, 64 * 64> s_afTable = []
    {
        std::array<int, 64 * 64> anHeights{};
        constexpr double c_dTurn = 6.283185307179586 / 64.0;
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
            {
                // Whole-number multiples of c and r make every wave repeat after 64 cells, which
                // is what lets the image tile. The amplitudes 0.45, 0.3 and 0.25 add up to 1, so d
                // stays within -1 to 1 and the height within 0 to 255.
                const double d = 0.45 * std::cos(c_dTurn * (c + 2 * r)) + 0.3 * std::sin(c_dTurn * 3 * (r - c)) +
                                 0.25 * std::cos(c_dTurn * (5 * c + 7)) * std::sin(c_dTurn * 2 * r);
                anHeights[static_cast<size_t>(r * 64 + c)] = static_cast<int>(std::lround(127.5 + 127.5 * d));
            }
        const std::array<std::pair<int, std::vector<int>>, 3> asFixed = {
            std::pair<int, std::vector<int>>{0, {128, 126, 119, 105, 89}},
            std::pair<int, std::vector<int>>{1, {130, 123, 111}},
            std::pair<int, std::vector<int>>{32, {252, 255, 255, 254}}};
        // Runs after the waves so that the fixed heights win. At row 0, column 0 the waves give d
        // = 0.45 and a height of 185, which is replaced by 128.
        for (const auto& [nRow, vecHeights] : asFixed)
            for (size_t c = 0; c < vecHeights.size(); ++c)
                anHeights[static_cast<size_t>(nRow * 64) + c] = vecHeights[c];
        std::array<float, 64 * 64> afValues{};
        // Maps 0 to -0.5 and 255 to 0.5; the fixed 128 becomes about 0.002.
        for (size_t i = 0; i < afValues.size(); ++i)
            afValues[i] = static_cast<float>(std::clamp(anHeights[i], 0, 255) / 255.0 - 0.5);
        return afValues;
    }();
    return s_afTable;
}

} // namespace

const float* CTreeModel::GetBuiltInDisplacementTable()
{
    return BuiltInDisplacementTable().data();
}

void CTreeModel::RefreshMaterialReferences(bool bGenerators, bool bRoot, const SAssetRefreshScope* pScope)
{
    // The count goes up on every call, even when both flags are false, and the flags keep which
    // parts the latest refresh covered.
    m_asAssetRefreshes[CAssets::eAssetMaterial] = {m_asAssetRefreshes[CAssets::eAssetMaterial].m_nCount + 1, bGenerators,
                                                   bRoot};
    m_bResetBuffers = true;
    std::vector<SAssetEntry> vecNames;
    m_cAssets.GetMaterialNames(vecNames);
    if (bGenerators)
        for (CGenerator* pGenerator : RefreshedGenerators(m_vecGenerators, pScope))
            if (pGenerator != nullptr)
                pGenerator->UpdateMaterialProperties(vecNames);
    // Forces are refreshed on every call: neither the two flags nor the scope limits this loop.
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr)
            continue;
        SetAssetRefreshOptions(pForce->m_pMeshMaterial, vecNames);
        ReleaseAssetRefreshForceMesh(*pForce);
    }
    if (bRoot)
        RefreshNodeChoices(m_pRootNode, pScope,
                           [&](CNode& node, bool bRecursive) { node.RefreshMaterialChoices(vecNames, bRecursive); });
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::RebuildMeshLodChains()
{
    for (CAssets::SMesh& sMesh : m_cAssets.m_asMeshes)
    {
        // -1 means that no further mesh is chained on, so a combined copy left from an earlier
        // link is dropped.
        if (sMesh.MoreLodsMeshID == -1)
        {
            sMesh.CombinedInfo.Reset();
            continue;
        }
        if (sMesh.CombinedInfo == nullptr)
            sMesh.CombinedInfo = new SMeshInfo;
        SMeshInfo& sInfo = *sMesh.CombinedInfo;
        // Copies the mesh's shared info, then empties the level list so that the walk below can
        // refill it from the whole chain, starting with this mesh's own levels.
        sInfo = static_cast<const SMeshInfo&>(sMesh);
        sInfo.Lods.clear();
        const float fStartSize = sMesh.Lods.empty() ? 0.0f : sMesh.Lods[0].OrigScale;
        // Remembers the IDs already walked, so a chain that leads back to itself, such as A to B
        // to A, ends instead of looping forever.
        std::set<int32_t> setVisited;
        const CAssets::SMesh* pCurrent = &sMesh;
        while (pCurrent != nullptr && setVisited.insert(pCurrent->ID).second)
        {
            // A chained mesh keeps its size relative to the starting one; a starting size of 0 cannot scale.
            const float fSize = pCurrent->Lods.empty() ? 0.0f : pCurrent->Lods[0].OrigScale;
            // With a starting size of 2 and a chained size of 3 the scale is 1.5, and the chained
            // vertices are moved out by that factor.
            const float fScale = fStartSize != 0.0f ? fSize / fStartSize : 1.0f;
            for (const SMeshLod& sLevel : pCurrent->Lods)
            {
                // Levels without indices are left out, so the levels that follow move up and the
                // combined list has no gaps.
                if (sLevel.Indices.empty())
                    continue;
                // The level is copied, so the scaling below leaves the library's own mesh
                // untouched.
                sInfo.Lods.push_back(sLevel);
                if (sInfo.Lods.size() > 1 && fScale != 1.0f)
                    for (SMeshVertex& sVertex : sInfo.Lods.back().Vertices)
                        sVertex.Position = sVertex.Position * fScale;
            }
            // The map leads from a mesh ID to its index in the mesh list. An unknown ID, including
            // the closing -1, or an index outside the list ends the chain.
            const auto it = m_cAssets.m_mapMeshIds.find(pCurrent->MoreLodsMeshID);
            pCurrent = it != m_cAssets.m_mapMeshIds.end() && it->second >= 0 &&
                               static_cast<size_t>(it->second) < m_cAssets.m_asMeshes.size()
                           ? &m_cAssets.m_asMeshes[static_cast<size_t>(it->second)]
                           : nullptr;
        }
        // Pads a short chain with empty levels up to the fixed count; a longer chain is not cut.
        while (sInfo.Lods.size() < SMeshInfo::c_nLodCount)
            sInfo.Lods.emplace_back();
    }
}

void CTreeModel::RefreshMeshReferences(bool bGenerators, bool bRoot, const SAssetRefreshScope* pScope)
{
    m_asAssetRefreshes[CAssets::eAssetMesh] = {m_asAssetRefreshes[CAssets::eAssetMesh].m_nCount + 1, bGenerators, bRoot};
    m_bResetBuffers = true;
    // The chains depend on the library alone, so a scoped refresh leaves them as they are. They
    // are rebuilt before any generator, node or force is given the new names.
    if (pScope == nullptr)
        RebuildMeshLodChains();
    std::vector<SAssetEntry> vecNames;
    m_cAssets.GetMeshNames(vecNames);
    if (bGenerators)
        for (CGenerator* pGenerator : RefreshedGenerators(m_vecGenerators, pScope))
            if (pGenerator != nullptr)
                pGenerator->UpdateMeshAssetProperty(vecNames);
    if (bRoot)
        RefreshNodeChoices(m_pRootNode, pScope,
                           [&](CNode& node, bool bRecursive) { node.RefreshMeshChoices(vecNames, bRecursive); });

    // The subset of the listed meshes that are collections, in the same order; the forces'
    // collection rows below are rebuilt from it.
    std::vector<CGenerator::SCollection> vecCollections;
    for (const SAssetEntry& sEntry : vecNames)
    {
        const auto it = m_cAssets.m_mapMeshIds.find(sEntry.ID);
        if (it != m_cAssets.m_mapMeshIds.end() && m_cAssets.m_asMeshes[static_cast<size_t>(it->second)].Collection)
            vecCollections.push_back({sEntry.Name, sEntry.ID});
    }
    for (CForceObject* pForce : m_vecForces)
    {
        if (pForce == nullptr)
            continue;
        SetAssetRefreshOptions(pForce->m_pMesh, vecNames);
        ReleaseAssetRefreshForceMesh(*pForce);
        // Geometry forces also reload their display models and scene, and their mesh matrices
        // return to identity so that no transform of the former mesh lingers.
        if (pForce->GetKind() == CForceObject::eForceGeometry)
        {
            pForce->m_bIndicatorDirty = pForce->m_bReloadDisplayModels = pForce->m_bRebuildMeshLods = true;
            pForce->m_bMeshBindingDirty = pForce->m_bRebuildScene = true;
            pForce->m_matMesh.SetIdentity();
            pForce->m_matMeshInverse.SetIdentity();
            pForce->m_matMesh3.SetIdentity();
            pForce->m_matMeshInverse3.SetIdentity();
        }
        // The force's rows are converted to the generator's row type so that both can share
        // RebuildCollectionProperties, then the force's list is refilled from what vecRows holds
        // after the call.
        std::vector<CGenerator::SCollectionEntry> vecRows;
        for (const SForceCollectionRow& sRow : pForce->m_vecCollectionRows)
            vecRows.push_back({sRow.m_nCollectionId, sRow.m_pRow, sRow.m_nValue});
        CGenerator::RebuildCollectionProperties(*pForce, vecRows, vecCollections, "Mesh:Collections:");
        pForce->m_vecCollectionRows.clear();
        for (const CGenerator::SCollectionEntry& sRow : vecRows)
            pForce->m_vecCollectionRows.push_back({sRow.m_nCollectionId, sRow.m_pProperty, sRow.m_nValue});
        // Objects being read apply their settings now, before the reader goes on with them.
        if (g_pSysApp->IsLoadingDocument())
            pForce->RunChangePass();
    }
    m_bFullRecompute = true;
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CTreeModel::RefreshMaskReferences(const SAssetRefreshScope* pScope)
{
    // There are no flags to choose parts here, so both are recorded as true.
    m_asAssetRefreshes[CAssets::eAssetMask] = {m_asAssetRefreshes[CAssets::eAssetMask].m_nCount + 1, true, true};
    m_bResetBuffers = true;
    std::vector<SAssetEntry> vecNames;
    m_cAssets.GetMaskNames(vecNames);
    for (CGenerator* pGenerator : RefreshedGenerators(m_vecGenerators, pScope))
        if (pGenerator != nullptr)
            pGenerator->UpdateMaskProperties(vecNames);
    // The zones' caches are keyed by the masks chosen: only a changed library (no scope) makes them stale.
    if (m_pRootNode != nullptr)
    {
        if (pScope == nullptr)
            m_pRootNode->ClearMaskCache();
        // Requested with or without a scope, but only when the tree has a root.
        m_bFullRecompute = true;
    }
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

float CTreeModel::SampleRoughness(int nSource, int nMaterialId, float u, float v) const
{
    // The factor 4 repeats the built-in table four times while v goes from 0 to 1. The table is
    // centred on 0, so the result is halved and shifted: -0.5 becomes 0.25, 0 becomes 0.5 and 0.5
    // becomes 0.75.
    if (nSource == -2)
        return SampleImageValueGrid(BuiltInDisplacementTable().data(), 64, 64, u, 4.0f * v) * 0.5f + 0.5f;
    const CAssets::SRoughness* pData = nullptr;
    // -3 takes the height image of the given material; other values are looked up as roughness IDs
    // and ignore nMaterialId. An unknown material or ID leaves pData null and ends in the neutral
    // 0.5.
    if (nSource == -3)
    {
        if (const CAssets::SMaterial* pMaterial = m_cAssets.FindMaterial(nMaterialId))
            pData = &pMaterial->HeightDisplacement;
    }
    else if (const auto it = m_cAssets.m_mapRoughnessIds.find(nSource); it != m_cAssets.m_mapRoughnessIds.end() &&
                                                                       it->second >= 0 &&
                                                                       static_cast<size_t>(it->second) <
                                                                           m_cAssets.m_asRoughness.size())
        pData = &m_cAssets.m_asRoughness[static_cast<size_t>(it->second)];
    // The holder keeps width x height values once loaded; anything else reads as neutral.
    if (pData == nullptr || pData->ImageData.Get() == nullptr || pData->ImageWidth <= 0 || pData->ImageHeight <= 0)
        return 0.5f;
    // Image values are returned as sampled, without the halving and shift that the built-in table
    // gets.
    return SampleImageValueGrid(pData->ImageData.Get(), pData->ImageWidth, pData->ImageHeight, u, v);
}
