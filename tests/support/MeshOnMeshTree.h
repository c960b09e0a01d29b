#pragma once
// A tree of branch meshes without mesh assets: a mesh on the root (a box of edge 2) carrying three meshes on its
// surface (scale 0.5 and 10 % of the base's length), for the tests that export or show the boxes.
#include "SampleTreeKit.h"
#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"

#include <string>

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

// A library material without a mesh as the only entry of the generator's "Mesh:Material" list: its nodes stand
// in boxes and report that the material has no mesh. Null when the list is missing.
inline CAssets::SMaterial* UseMeshlessMaterial(CSampleTreeKit& kit, CGenerator* pGenerator)
{
    std::string strName = "mesh material";
    CAssets& assets = kit.Model().GetAssets();
    CAssets::SMaterial& sMaterial = assets.m_asMaterials[static_cast<size_t>(assets.AddMaterial(strName, -1))];
    sMaterial.CutoutMeshID = -1;
    const int32_t nId = sMaterial.ID;
    auto* pList = dynamic_cast<OxaMultiProperty*>(pGenerator->FindProperty("Mesh:Material"));
    if (pList == nullptr || (pList->GetEntryCount() == 0 && pList->AppendEntry() == nullptr))
        return nullptr;
    // The choice keeps only values its options hold: offer the new material first.
    kit.Model().RefreshMaterialReferences(true, true);
    pList->GetChildProperty(0, 0)->SetClampedInt(nId);
    return &assets.m_asMaterials.back();
}
