// Stand-ins for the cut-out mesh builder and the straightening, so the slots build and their tests run before
// those parts land: the points after the pivot triangulated as they are, and straightened space taken as texture
// space (what the default straighten curve gives).
#include "mesh_tools/CutoutMeshBuilder.h"
#include "mesh_tools/CutoutStraighten.h"
#include "triangulation/DelaunayTriangulation.h"

#include <algorithm>

void BuildCutoutMesh(SCutoutEditorState& state, const SCutoutFormValues&, std::vector<OxaVec3>& vecVertices,
                     std::vector<int>& vecIndices)
{
    vecVertices.assign(state.m_vecPoints.begin() + (state.m_vecPoints.empty() ? 0 : 1), state.m_vecPoints.end());
    vecIndices.clear();
    if (vecVertices.size() >= 3)
    {
        CDelaunayTriangulation triangulation;
        triangulation.AddVertices(vecVertices);
        triangulation.DoTriangulate();
        triangulation.GetTriangleIndices(vecIndices);
    }
    WeldVertices(vecVertices, vecIndices);
    state.m_vecMeshVertices = vecVertices;
    state.m_vecMeshIndices = vecIndices;
    state.m_vecTessVertices.clear();
    state.m_vecTessIndices.clear();
}

OxaVec3 StraightenedToTexture(const SCutoutEditorState&, float fU, float fV)
{
    return OxaVec3(std::clamp(fU, 0.0f, 1.0f), std::clamp(fV, 0.0f, 1.0f), 0.0f);
}
