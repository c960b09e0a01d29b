/*
 * Maps special selector values to mesh IDs and detects embedded meshes without vertices.
 */
#include "nodes/core/MeshSelector.h"

#include <algorithm>

int32_t ResolveMeshSelector(int32_t nSelector, const CAssets::SMaterial& sMaterial, uint32_t r)
{
    const std::vector<int32_t>& L = sMaterial.SupplementalCutoutMeshIDs;
    const uint32_t n = static_cast<uint32_t>(L.size());
    // The count test also prevents a modulo by zero.
    if (nSelector == -8)
        return n > 0 ? L[r % n] : 0;
    if (nSelector == -9)
        return sMaterial.CutoutMeshID;
    if (nSelector == -10)
    {
        // With n = 2, r = 5 gives k = 2 and picks L[1].
        const uint32_t k = r % (n + 1);
        return k == 0 ? sMaterial.CutoutMeshID : L[k - 1];
    }
    return nSelector;
}

bool IsEmbeddedWithoutGeometry(const CAssets& assets, int32_t nMeshId)
{
    const CAssets::SMesh* pMesh = assets.FindMesh(nMeshId);
    if (pMesh == nullptr || !pMesh->Embedded)
        return false;
    // Combined info, when present, is examined instead of the mesh's own levels.
    const SMeshInfo* pInfo = pMesh->CombinedInfo != nullptr ? pMesh->CombinedInfo.Get() : pMesh;
    // A mesh with no levels at all also yields true.
    return std::all_of(pInfo->Lods.begin(), pInfo->Lods.end(),
                       [](const SMeshLod& sLod) { return sLod.Vertices.empty(); });
}
