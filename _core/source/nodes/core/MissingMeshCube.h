#pragma once
// The box that the mesh-carrying node types (decals, mesh details, branch meshes) show when they have no mesh to
// use: 24 vertices and 12 triangles (no quads), its bottom face on the node's attachment point and aligned with
// the node's frame, every face wound counter-clockwise seen from outside.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

class CSkin;

// With a = fSize and b = fSize / 2 the box spans -b..b along the frame's X and Y axes and 0..a along Z from
// vecOrigin; directions map through the frame unnormalised. The skin keeps its storage when it already holds
// room for 24 vertices and 36 indices; box becomes the bounds of the positions.
void BuildMissingMeshCube(CSkin& skin, const OxaVec3& vecOrigin, const OxaMatrix3& matFrame, OxaBox& box, float fSize);
