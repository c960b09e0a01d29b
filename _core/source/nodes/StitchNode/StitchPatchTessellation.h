#pragma once
// Refining the patch skin of the Wrap and Cut stitches: the triangles with a corner above the blend-start
// plane (blend weight above -0.5) are split, worst-shaped large ones first, until their count has grown by the
// factor amount + 1. A triangle whose longest edge is more than 1.25 times its shortest is split at the midpoint
// of that edge together with every triangle sharing the edge (edges are matched by welded position, so a
// neighbour across a texture seam is split too, with a midpoint of its own); a well-shaped one at its centroid.
// The skin is written back with the untouched triangles first, then the refined ones.
#include <cstdint>

class CSkin;

// The most triangles a refined patch may reach; asking for more stops there with a "<warning>" line.
constexpr uint32_t c_uiPatchTriangleBudget = 262144;

// The triangle count the refinable part grows to: (amount + 1) x its size, rounded at 0.6, in 64 bits; never
// below the size (a negative or non-numeric amount refines nothing) and infinity for an infinite amount.
uint64_t ComputePatchTessellationTarget(float fAmount, uint64_t uiRefinable);

// Splits never pick a triangle of zero area (or with a position that is not a number); when only such
// triangles are left the refinement ends early. uiBudget caps the triangle count of the whole skin.
// Returns false when the budget cut the refinement short (the warning is printed then).
bool TessellatePatchSkin(CSkin& skin, float fAmount, int nWindType, uint32_t uiBudget = c_uiPatchTriangleBudget);
