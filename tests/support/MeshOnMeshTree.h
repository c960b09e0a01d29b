#pragma once
// A tree of branch meshes without mesh assets: a mesh on the root (a box of edge 2) carrying three meshes on its
// surface (scale 0.5 and 10 % of the base's length), for the tests that export or show the boxes.
#include "SampleTreeKit.h"

inline SSampleTreeRecipe MeshOnMeshRecipe()
{
    return SSampleTreeRecipe{"mesh-on-mesh", 0, 0, 0, "BranchMesh"};
}

// Adds the three meshes to a kit of MeshOnMeshRecipe and sets the scales; the meshes' generator.
inline CGenerator* ShapeMeshOnMesh(CSampleTreeKit& kit, int nCount = 3)
{
    CGenerator* pMeshes = kit.AddChildGenerator("BranchMesh", kit.Trunk(), 2, nCount);
    kit.Set(kit.Trunk(), "Mesh:Scale", 2.0f);
    kit.Set(pMeshes, "Mesh:Scale", 0.5f);
    kit.Set(pMeshes, "Mesh:+ % of parent", 0.1f);
    return pMeshes;
}
