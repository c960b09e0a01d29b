#pragma once
// What the rigid mapping and the bending along a branch write alike: the mesh skin sized and indexed from the mesh
// level, and the extra record of each mapped vertex.
#include "assets/MeshRecords.h"
#include "nodes/core/MeshLevelCopy.h"
#include "nodes/core/Skin.h"

#include <algorithm>
#include <cstdint>

// Sizes the skin to the level's vertices and copies its triangles (and its quads when the model keeps them, else
// the skin holds no quad list). Answers the vertex count.
inline uint32_t SizeBranchMeshSkin(CSkin& skin, const SMeshLod& sLevel, bool bQuads)
{
    const uint32_t uiCount = static_cast<uint32_t>(sLevel.Vertices.size());
    skin.SetVertexCount(uiCount);
    skin.SetTriangleIndexCount(static_cast<uint32_t>(sLevel.Indices.size()));
    CopyMeshLevelIndices(sLevel, skin);
    if (bQuads)
    {
        skin.SetQuadIndexCount(static_cast<uint32_t>(sLevel.QuadIndices.size()));
        CopyMeshLevelQuads(sLevel, skin);
    }
    else
        skin.ReleaseQuadIndices();
    return uiCount;
}

// The extra record of a mapped vertex: occlusion (0, 0, 0, 1), the mesh's second texture coordinates, the owner,
// the weight, the saved position and the spine point; the first texture coordinates only for a rigid mapping.
inline void FillBranchMeshExtra(SSkinVertexData& sData, const SMeshVertex& m, const void* pOwner, float fWeight,
                                const OxaVec3& vecSaved, const OxaVec3& vecSpine, bool bFirstUv)
{
    sData = SSkinVertexData();
    if (bFirstUv)
        sData.vecAux0 = m.TexCoord;
    sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
    sData.vecAux1 = OxaVec2(0.0f, 0.0f);
    std::fill(sData.afNodeValues0, sData.afNodeValues0 + 3, 0.0f);
    sData.vecAux2 = m.SecondTexCoord;
    const uint64_t uiOwner = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pOwner));
    sData.auiNodeWords[0] = static_cast<uint32_t>(uiOwner);
    sData.auiNodeWords[1] = static_cast<uint32_t>(uiOwner >> 32);
    sData.afNodeValues1[0] = fWeight;
    sData.vecSavedPosition = vecSaved;
    sData.afNodeValues2[0] = vecSpine.x;
    sData.afNodeValues2[1] = vecSpine.y;
    sData.afNodeValues2[2] = vecSpine.z;
}
