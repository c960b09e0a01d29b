#pragma once
// SBranchTiling: the texture tiling of a branch and the material of each tile, kept by branches whose
// texture coordinates are laid out in tiles. Owned by the branch node; the skin builder fills it.
struct SBranchTiling
{
};
