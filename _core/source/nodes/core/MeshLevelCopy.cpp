/*
 * Copies a level's triangle and quad corners into a skin, replacing out-of-range corners, and
 * offers a separate test for callers that would rather reject such a level.
 */
#include "nodes/core/MeshLevelCopy.h"

#include "assets/MeshRecords.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cstdint>

namespace
{
// The caller must have made room for every corner at pOut. With 4 vertices, corners 3, 4 and -1
// become 3, 0 and 0.
void CopyMeshLevelCorners(const std::vector<int32_t>& vecCorners, size_t nVertices, uint32_t* pOut)
{
    for (size_t i = 0; i < vecCorners.size(); ++i)
    {
        const int32_t nCorner = vecCorners[i];
        pOut[i] = nCorner >= 0 && static_cast<size_t>(nCorner) < nVertices ? static_cast<uint32_t>(nCorner) : 0u;
    }
}
} // namespace

bool MeshLevelFacesInRange(const SMeshLod& sLevel)
{
    // A signed count keeps the comparison signed, so negative corners are not converted.
    const int64_t n = static_cast<int64_t>(sLevel.Vertices.size());
    const auto inRange = [n](int32_t i) { return i >= 0 && i < n; };
    return std::all_of(sLevel.Indices.begin(), sLevel.Indices.end(), inRange) &&
           std::all_of(sLevel.QuadIndices.begin(), sLevel.QuadIndices.end(), inRange);
}

void CopyMeshLevelIndices(const SMeshLod& sLevel, CSkin& skin)
{
    // Sizing comes first because it makes the room that m_pIndices points to.
    skin.SetTriangleIndexCount(static_cast<uint32_t>(sLevel.Indices.size()));
    CopyMeshLevelCorners(sLevel.Indices, sLevel.Vertices.size(), skin.m_pIndices);
}

void CopyMeshLevelQuads(const SMeshLod& sLevel, CSkin& skin)
{
    if (sLevel.QuadIndices.empty())
    {
        // Without this a reused skin would keep the quads of its previous level.
        skin.ReleaseQuadIndices();
        return;
    }
    skin.SetQuadIndexCount(static_cast<uint32_t>(sLevel.QuadIndices.size()));
    CopyMeshLevelCorners(sLevel.QuadIndices, sLevel.Vertices.size(), skin.m_pQuadIndices);
}
