#include "nodes/core/MeshLevelCopy.h"

#include "assets/MeshRecords.h"
#include "nodes/core/Skin.h"

namespace
{
void CopyMeshLevelCorners(const std::vector<int32_t>& vecCorners, size_t nVertices, uint32_t* pOut)
{
    for (size_t i = 0; i < vecCorners.size(); ++i)
    {
        const int32_t nCorner = vecCorners[i];
        pOut[i] = nCorner >= 0 && static_cast<size_t>(nCorner) < nVertices ? static_cast<uint32_t>(nCorner) : 0u;
    }
}
} // namespace

void CopyMeshLevelIndices(const SMeshLod& sLevel, CSkin& skin)
{
    skin.SetTriangleIndexCount(static_cast<uint32_t>(sLevel.Indices.size()));
    CopyMeshLevelCorners(sLevel.Indices, sLevel.Vertices.size(), skin.m_pIndices);
}

void CopyMeshLevelQuads(const SMeshLod& sLevel, CSkin& skin)
{
    if (sLevel.QuadIndices.empty())
    {
        skin.ReleaseQuadIndices();
        return;
    }
    skin.SetQuadIndexCount(static_cast<uint32_t>(sLevel.QuadIndices.size()));
    CopyMeshLevelCorners(sLevel.QuadIndices, sLevel.Vertices.size(), skin.m_pQuadIndices);
}
