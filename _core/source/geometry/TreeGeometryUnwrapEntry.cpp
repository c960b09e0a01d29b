// The unwrap entry of one geometry item: the key of the atlas cell it is laid out in, and the lookup of the
// placement the exporters move its coordinates by.
#include "geometry/TreeGeometry.h"
#include "geometry/UnwrapSettings.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaFormat.h"

#include <cmath>
#include <tuple>

namespace TreeGeometryUnwrapEntry
{
auto UnwrapKeyTie(const SUnwrapKey& key)
{
    return std::tie(key.Pass, key.MaterialID, key.Group, key.UvArea, key.Atlas, key.Instance);
}
} // namespace TreeGeometryUnwrapEntry

using namespace TreeGeometryUnwrapEntry;

bool SUnwrapKey::operator<(const SUnwrapKey& other) const
{
    return UnwrapKeyTie(*this) < UnwrapKeyTie(other);
}

bool SUnwrapKey::operator==(const SUnwrapKey& other) const
{
    return UnwrapKeyTie(*this) == UnwrapKeyTie(other);
}

std::string SUnwrapKey::AdjustmentKey() const
{
    return FormatString("%d_%x_%x_%d_%d", MaterialID, unsigned(uint32_t(Group)), unsigned(uint32_t(Instance)),
                        UvArea, Atlas);
}

bool SUnwrapEntry::IsAdjusted() const
{
    constexpr float c_fEpsilon = 1e-5f;
    return std::fabs(Translation[0]) >= c_fEpsilon || std::fabs(Translation[1]) >= c_fEpsilon ||
           std::fabs(Scale[0] - 1.0f) >= c_fEpsilon || std::fabs(Scale[1] - 1.0f) >= c_fEpsilon ||
           std::fabs(Rotation) >= c_fEpsilon;
}

void CTreeGeometry::GetUnwrapEntry(SUnwrapItemEntry& sEntry, const STreeGeometryItem& item, bool bNodeTextures,
                                   bool bGame, int32_t nPass) const
{
    sEntry = SUnwrapItemEntry();
    sEntry.Key.Pass = nPass;
    sEntry.Key.MaterialID = item.MaterialID;

    SUnwrapSettings& settings = GetUnwrapSettings();
    const SUnwrapSettings::SEntry sRow = settings.GetEntry(item.Kind, item.MaterialID, item.Generator, bGame);
    sEntry.Group = settings.GetGroup(item.Kind, item.MaterialID, item.Generator);
    sEntry.Unwrapped = bNodeTextures || sRow.m_bUnwrapped;

    const CAssets::SMaterial* pMaterial = FindLayoutMaterial(item.MaterialID);
    const float fMaterialScale = pMaterial != nullptr ? pMaterial->UnwrapScale : 1.0f;
    sEntry.Scale = sRow.m_fScale * fMaterialScale;
    if (!std::isfinite(sEntry.Scale) || sEntry.Scale < 0.0f)
        sEntry.Scale = 0.0f;

    if (sEntry.Unwrapped)
    {
        // Every node's items (all its levels of detail and both sides) share one cell of their own; the key
        // is made of the node's place in the tree, which stays the same from one export to the next, so
        // adjustments saved with the tree find it again.
        sEntry.Key.Group = uint64_t(uint32_t(sEntry.Group)) + 1;
        sEntry.Key.Instance = uint64_t(NodeLineageId(item.Owner)) | (uint64_t(uint32_t(item.InstanceIndex)) << 32);
        return;
    }
    // Stacked: the items keep their own coordinates on the material's texture. A material that unwraps its
    // meshes separately ("Separate") gives each mesh (its atlas mesh when the combined export merged it) a cell.
    if (pMaterial != nullptr && pMaterial->UnwrapAction == 1)
    {
        const int32_t nMesh = item.AtlasMeshID >= 0 ? item.AtlasMeshID : item.MeshID;
        if (nMesh > 0)
            sEntry.Key.Group = uint64_t(uint32_t(nMesh));
    }
}

const CAssets::SMaterial* CTreeGeometry::FindLayoutMaterial(int32_t nMaterialId) const
{
    // The table first (the combined export fills it with its merged materials), then the model's library.
    if (auto it = Materials.find(nMaterialId); it != Materials.end())
        return &it->second;
    if (Model != nullptr)
        return Model->GetAssets().FindMaterial(nMaterialId);
    return nullptr;
}

SUnwrapKey CTreeGeometry::BlendSkinKey(const SUnwrapItemEntry& sEntry, const STreeGeometryItem& item)
{
    // A blend skin carries its parent surface's texture: it lies on its blend material's stacked cell.
    SUnwrapKey key;
    key.Pass = sEntry.Key.Pass;
    key.MaterialID = item.BlendMaterialID;
    return key;
}

bool CTreeGeometry::ExportUnwraps() const
{
    return ExportSettings.GameExport ? ExportSettings.AtlasInclude != 0 : ExportSettings.TextureUnwrapUVs;
}

const SUnwrapPlacement* CTreeGeometry::FindUnwrapPlacement(const STreeGeometryItem& item, bool bBlendSkin) const
{
    if (!ExportUnwraps() || UnwrapPlacements.empty())
        return nullptr;
    SUnwrapItemEntry sEntry;
    GetUnwrapEntry(sEntry, item, false, ExportSettings.GameExport, 0);
    if (bBlendSkin)
        sEntry.Key = BlendSkinKey(sEntry, item);
    const auto it = UnwrapPlacements.find(sEntry.Key);
    return it != UnwrapPlacements.end() ? &it->second : nullptr;
}

void CTreeGeometry::CopyAtlasLayoutFrom(const CTreeGeometry& other)
{
    if (&other == this)
        return;
    UnwrapEntries = other.UnwrapEntries;
    UnwrapPlacements = other.UnwrapPlacements;
    AtlasNames = other.AtlasNames;
    MaterialResolutions = other.MaterialResolutions;
    AtlasImageFile = other.AtlasImageFile;
}
