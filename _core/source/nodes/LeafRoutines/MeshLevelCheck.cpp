#include "nodes/LeafRoutines/MeshLevelCheck.h"

#include "assets/MeshRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

bool IsMeshLevelUsable(const SMeshLod& sLevel)
{
    const size_t nVertices = sLevel.Vertices.size();
    if (nVertices == 0)
        return false;
    const auto inRange = [nVertices](int32_t nIndex) { return nIndex >= 0 && static_cast<size_t>(nIndex) < nVertices; };
    return std::all_of(sLevel.Indices.begin(), sLevel.Indices.end(), inRange) &&
           std::all_of(sLevel.QuadIndices.begin(), sLevel.QuadIndices.end(), inRange);
}

bool IsMeshLevelUsable(const SMeshInfo& sMesh, int nLevel)
{
    return nLevel >= 0 && static_cast<size_t>(nLevel) < sMesh.Lods.size() &&
           IsMeshLevelUsable(sMesh.Lods[static_cast<size_t>(nLevel)]);
}
