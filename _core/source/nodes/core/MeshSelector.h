#pragma once
// The mesh a material's list entry stands for in a mesh-carrying node (decals, mesh details, branch meshes), and
// when a leaf's cut-out mesh counts as none.
#include "assets/Assets.h"

#include <cstdint>

// Resolves a mesh selector of a material list entry with the node's draw r (a whole number): -8 picks entry
// r mod n of the material's n variation meshes (0 without any), -9 takes the material's own mesh, -10 takes the
// own mesh for r mod (n + 1) = 0 and variation entry (r mod (n + 1)) - 1 otherwise; any other value is a mesh ID
// and stays.
int32_t ResolveMeshSelector(int32_t nSelector, const CAssets::SMaterial& sMaterial, uint32_t r);

// True for an embedded mesh of the library none of whose levels holds a vertex: a cut-out whose outline was never
// saved (the material pane's "Edit..." makes one) or was undone back to empty. Leaves draw their built-in card for
// it rather than nothing.
bool IsEmbeddedWithoutGeometry(const CAssets& assets, int32_t nMeshId);
