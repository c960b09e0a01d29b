#pragma once
// What a mesh reader made of an input, as one short text: the counts of its lists and a hash of the positions
// and corners, so that two reads of the same bytes compare without printing the whole mesh.
#include "assets/MeshRecords.h"
#include "fuzz/FuzzChecks.h"

#include <string>

namespace grovanith_fuzz
{
inline std::string MeshSummary(bool bRead, const SMeshLod& lod)
{
    uint64_t uiHash = HashBytes(lod.Indices.data(), lod.Indices.size() * sizeof(int32_t));
    uiHash = HashBytes(lod.QuadIndices.data(), lod.QuadIndices.size() * sizeof(int32_t), uiHash);
    for (const SMeshVertex& vertex : lod.Vertices)
        uiHash = HashBytes(&vertex.Position, sizeof(vertex.Position), uiHash);
    return "read " + std::to_string(bRead) + " vertices " + std::to_string(lod.Vertices.size()) + " triangles " +
           std::to_string(lod.Indices.size() / 3) + " quads " + std::to_string(lod.QuadIndices.size() / 4) +
           " leaves " + std::to_string(lod.LeafReferences.size()) + " hash " + std::to_string(uiHash);
}
} // namespace grovanith_fuzz
