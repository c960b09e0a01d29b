#pragma once
// The box that the mesh-carrying node types (decals, mesh details, branch meshes) show when they have no mesh to
// use: 24 vertices and 12 triangles (no quads), its bottom face on the node's attachment point and aligned with
// the node's frame, every face wound counter-clockwise seen from outside.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>

class CSkin;

// With a = fSize and b = fSize / 2 the box spans -b..b along the frame's X and Y axes and 0..a along Z from
// vecOrigin; directions map through the frame unnormalised. The skin keeps its storage when it already holds
// room for 24 vertices and 36 indices; box becomes the bounds of the positions.
void BuildMissingMeshCube(CSkin& skin, const OxaVec3& vecOrigin, const OxaMatrix3& matFrame, OxaBox& box, float fSize);

// What a mesh-carrying node's geometry pass builds from the material and mesh it chose, in this order: no material
// (0) the box, reporting nothing; no mesh (0 or -1) the box, reporting "No mesh assigned to the assigned material"
// (c_nMissingMeshMessage); no material that passed the season test (-9) nothing at all, reporting
// c_nNoSeasonMaterialMessage; otherwise the mesh.
enum class EMeshGeometryChoice
{
    eCube,
    eCubeForMissingMesh,
    eNothing,
    eMesh
};
constexpr int32_t c_nMissingMeshMessage = 67;
constexpr int32_t c_nNoSeasonMaterialMessage = 68;
EMeshGeometryChoice ChooseMeshGeometry(int32_t nMaterialId, int32_t nMeshId);
