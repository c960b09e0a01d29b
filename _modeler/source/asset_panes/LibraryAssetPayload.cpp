// The checked reading of an asset drag's payload, shared by every view that takes asset drops.
#include "asset_panes/LibraryAssetPayload.h"

#include "asset_panes/AssetDragPayload.h"
#include "assets/Assets.h"

#include <QMimeData>

#include <vector>

namespace
{
constexpr int c_nKindMaterial = 1;
constexpr int c_nKindMesh = 2;
constexpr int c_nKindDisplacement = 3;
constexpr int c_nKindMask = 4;

bool ListHoldsId(const std::vector<SAssetEntry>& vecEntries, int nId)
{
    for (const SAssetEntry& entry : vecEntries)
        if (entry.ID == nId)
            return true;
    return false;
}

// The library holds the asset of the payload (for a mesh also at a row inside the mesh list).
bool LibraryHolds(CAssets& assets, const SAssetDrop& drop)
{
    std::vector<SAssetEntry> vecEntries;
    switch (drop.m_nKind)
    {
    case c_nKindMaterial:
        return assets.FindMaterial(drop.m_nAssetId) != nullptr;
    case c_nKindMesh:
        assets.GetMeshNames(vecEntries);
        return drop.m_nLibraryIndex >= 0 && static_cast<size_t>(drop.m_nLibraryIndex) < vecEntries.size() &&
               assets.FindMesh(drop.m_nAssetId) != nullptr;
    case c_nKindDisplacement:
        assets.GetRoughnessNames(vecEntries);
        return ListHoldsId(vecEntries, drop.m_nAssetId);
    case c_nKindMask:
        return assets.FindMask(drop.m_nAssetId) != nullptr;
    default:
        return false;
    }
}
} // namespace

bool ReadLibraryAssetPayload(const QMimeData& data, CAssets& assets, SAssetDrop& drop)
{
    for (int nKind = c_nKindMaterial; nKind <= c_nKindMask; ++nKind)
    {
        const QString strFormat = QLatin1String(AssetFormatForKind(nKind));
        if (!data.hasFormat(strFormat))
            continue;
        SAssetDrop candidate;
        if (!ReadAssetPayload(data.data(strFormat), candidate) || candidate.m_nKind != nKind ||
            !LibraryHolds(assets, candidate))
            return false;
        drop = candidate;
        return true;
    }
    return false;
}
