#pragma once
// The mesh a material's list entry stands for in a mesh-carrying node (decals, mesh details, branch meshes).
#include "assets/Assets.h"

#include <cstdint>

// Resolves a mesh selector of a material list entry with the node's draw r (a whole number): -8 picks entry
// r mod n of the material's n variation meshes (0 without any), -9 takes the material's own mesh, -10 takes the
// own mesh for r mod (n + 1) = 0 and variation entry (r mod (n + 1)) - 1 otherwise; any other value is a mesh ID
// and stays.
int32_t ResolveMeshSelector(int32_t nSelector, const CAssets::SMaterial& sMaterial, uint32_t r);
