/*
 * Builds a placeholder box from a constant face table and decides when a node shows it instead of
 * its mesh. The builder scales each table corner, turns it by the frame, moves it to the origin,
 * and grows the bounds as it writes. The chooser only returns a decision; building and reporting
 * are left to its caller.
 */
#include "nodes/core/MissingMeshCube.h"

#include "nodes/core/Skin.h"

#include <algorithm>
#include <cfloat>

namespace
{
// One face of the box in the frame's own axes, before scaling and turning.
struct SCubeFace
{
        float afCorners[4][3]; // in units of b (x, y) and of a (z)
        float afNormal[3];
        float afBinormal[3];
        float afTangent[3];
};

// Top, bottom, +X, -X, +Y, -Y, each with its corners in vertex order.
constexpr SCubeFace c_asCubeFaces[6] = {
    {{{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1}}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    {{{1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {-1, 1, 0}}, {0, 0, -1}, {0, -1, 0}, {-1, 0, 0}},
    {{{1, 1, 1}, {1, -1, 1}, {1, -1, 0}, {1, 1, 0}}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    {{{-1, -1, 1}, {-1, 1, 1}, {-1, 1, 0}, {-1, -1, 0}}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{{-1, 1, 1}, {1, 1, 1}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    {{{1, -1, 1}, {-1, -1, 1}, {-1, -1, 0}, {1, -1, 0}}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
};
// Indexed by corner and shared by all faces, so reordering a face's corners also turns its
// texture. On the four side faces the first two corners are the upper ones and get V = 1.
constexpr float c_afCubeTexCoords[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};

// Applies the 3x3 frame without a translation, so positions must add the origin themselves while
// normals and tangents use the result directly.
OxaVec3 CubeDirection(float x, float y, float z, const OxaMatrix3& matFrame)
{
    return TransformByMatrix3x3(OxaVec3(x, y, z), matFrame);
}

OxaVec3 CubeDirection(const float* v, const OxaMatrix3& matFrame)
{
    return CubeDirection(v[0], v[1], v[2], matFrame);
}
} // namespace

void BuildMissingMeshCube(CSkin& skin, const OxaVec3& vecOrigin, const OxaMatrix3& matFrame, OxaBox& box, float fSize)
{
    // Each face has its own four vertices because a shared corner could not hold three different
    // normals. Sizing must come before the writes below.
    skin.SetVertexCount(24);
    skin.SetTriangleIndexCount(36);
    skin.m_uiNumQuadIndices = 0;
    // Starts the bounds inverted so that the first vertex sets both ends.
    box.m_vecMin = OxaVec3(FLT_MAX, FLT_MAX, FLT_MAX);
    box.m_vecMax = OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // For fSize = 2, x and y run from -1 to 1 and z from 0 to 2.
    const float a = fSize;
    const float b = 0.5f * fSize;
    const float afZero[12] = {};
    for (uint32_t k = 0; k < 6; ++k)
    {
        const SCubeFace& sFace = c_asCubeFaces[k];
        for (uint32_t c = 0; c < 4; ++c)
        {
            const uint32_t i = 4 * k + c;
            SSkinVertex& v = skin.m_pVertices[i];
            const float* p = sFace.afCorners[c];
            const OxaVec3 vecPos = vecOrigin + CubeDirection(p[0] * b, p[1] * b, p[2] * a, matFrame);
            v.in_vPosition = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
            const OxaVec3 n = CubeDirection(sFace.afNormal, matFrame);
            const OxaVec3 bn = CubeDirection(sFace.afBinormal, matFrame);
            v.in_vNormal = OxaVec4(n.x, n.y, n.z, 0.0f);
            v.in_vBinormal = OxaVec4(bn.x, bn.y, bn.z, 1.0f);
            v.in_vTangent = CubeDirection(sFace.afTangent, matFrame);
            v.in_vTexCoords = OxaVec4(c_afCubeTexCoords[c][0], c_afCubeTexCoords[c][1], 0.0f, 0.0f);
            v.in_vLodData = OxaVec4(vecPos.x, vecPos.y, vecPos.z, 1.0f);
            v.SetWindData(afZero);
            v.in_vAnchor = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
            v.in_vPickIndex = 0xFFFFFFFFu;
            v.in_vColor = 0xFFFFFFFFu;
            // Resets whatever a reused skin held here; it must precede the two assignments below,
            // which it would otherwise overwrite.
            skin.m_pVertexData[i] = SSkinVertexData();
            skin.m_pVertexData[i].vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 1.0f, 1.0f);
            skin.m_pVertexData[i].vecSavedPosition = OxaVec3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
            box.m_vecMin = OxaVec3(std::min(box.m_vecMin.x, vecPos.x), std::min(box.m_vecMin.y, vecPos.y),
                                   std::min(box.m_vecMin.z, vecPos.z));
            box.m_vecMax = OxaVec3(std::max(box.m_vecMax.x, vecPos.x), std::max(box.m_vecMax.y, vecPos.y),
                                   std::max(box.m_vecMax.z, vecPos.z));
        }
        const uint32_t f = 4 * k;
        // Splits the face along the diagonal from its first to its third corner, keeping the
        // table's winding. Face 1 has f = 4 and writes 4, 5, 6, 4, 6, 7 to index slots 6 to 11.
        const uint32_t auiTriangles[6] = {f, f + 1, f + 2, f, f + 2, f + 3};
        for (uint32_t j = 0; j < 6; ++j)
            skin.m_pIndices[6 * k + j] = auiTriangles[j];
    }
}

// The order of the tests decides mixed cases: material 0 with mesh 0 gives the box without a
// missing-mesh report, and material -9 with mesh 0 gives the box rather than nothing.
EMeshGeometryChoice ChooseMeshGeometry(int32_t nMaterialId, int32_t nMeshId)
{
    if (nMaterialId == 0)
        return EMeshGeometryChoice::eCube;
    if (nMeshId == 0 || nMeshId == -1)
        return EMeshGeometryChoice::eCubeForMissingMesh;
    if (nMaterialId == -9)
        return EMeshGeometryChoice::eNothing;
    return EMeshGeometryChoice::eMesh;
}
