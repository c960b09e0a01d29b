#pragma once
// Where the leaf node types keep a leaf vertex's wind weight for the export: the seventh word of the vertex's
// extra record, as the leaf layout of the record has it.
#include "nodes/core/Skin.h"

#include <cstddef>
#include <cstring>

inline void SetLeafExtraWindWeight(SSkinVertexData& sData, float fWeight)
{
    static_assert(offsetof(SSkinVertexData, nBoneId) == 6 * sizeof(float), "the seventh word of the record");
    std::memcpy(&sData.nBoneId, &fWeight, sizeof(float));
}

inline float GetLeafExtraWindWeight(const SSkinVertexData& sData)
{
    float fWeight = 0.0f;
    std::memcpy(&fWeight, &sData.nBoneId, sizeof(float));
    return fWeight;
}
