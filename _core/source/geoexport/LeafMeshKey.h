#pragma once
// The key of one leaf-reference mesh of an export: the material, the mesh asset and its level of detail of a leaf
// item. The exporters that write leaf references as instances keep one mesh per key, ordered by the three in turn.
#include <cstdint>
#include <tuple>

struct SLeafMeshKey
{
        int32_t MaterialId = 0;
        int32_t MeshId = 0;
        int32_t MeshLod = 0;

        bool operator<(const SLeafMeshKey& other) const
        {
            return std::tie(MaterialId, MeshId, MeshLod) < std::tie(other.MaterialId, other.MeshId, other.MeshLod);
        }
        bool operator==(const SLeafMeshKey& other) const
        {
            return MaterialId == other.MaterialId && MeshId == other.MeshId && MeshLod == other.MeshLod;
        }
};
