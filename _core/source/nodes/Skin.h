#pragma once
// CSkin: the generated mesh of one node: a block of render vertices and a triangle index list (three
// indices per triangle). A plain record; the node that builds it owns it.
#include "OxaVector.h"

#include <cstdint>

// The render vertex of skins, in the order of its attributes.
struct SSkinVertex
{
        OxaVec3 vecPosition;
        float fAmbientOcclusion = 1.0f;
        OxaVec3 vecNormal{0.0f, 0.0f, 1.0f};
        OxaVec3 vecBinormal{0.0f, 1.0f, 0.0f};
        OxaVec3 vecTangent{1.0f, 0.0f, 0.0f};
        OxaVec2 vecTexCoords;
        OxaVec4 vecBranchWindAlpha;
        OxaVec4 vecBranchWindBeta;
        OxaVec4 vecBranchWindGamma;
        uint32_t uiColor = 0; // four 8-bit channels in byte order
};

class CSkin
{
    public:
        SSkinVertex* m_pVertices = nullptr;
        uint32_t* m_pIndices = nullptr;
        uint32_t m_uiNumVertices = 0;
        uint32_t m_uiNumIndices = 0;
        // The vertex count as of the last time the vertex block was sized; a vertex count that differs from it
        // was changed without resizing the block.
        uint32_t m_uiNumVerticesBuilt = 0;
};
