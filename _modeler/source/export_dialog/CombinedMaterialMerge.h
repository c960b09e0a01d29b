#pragma once
// The materials and meshes of several trees merged into one shared set, so that trees exported together refer to
// one material per look and one atlas entry per mesh shape. The export dialog's combined atlas preview and the
// combined export run the same merge.
#include "assets/Assets.h"

#include <map>
#include <string>
#include <vector>

class CTreeGeometry;

// Makes the name differ from the name of every merged material (case-sensitive): while one has it, a last word
// that reads as a 32-bit decimal integer (sign allowed) is counted up by one, any other name gets the word "2";
// so "Bark" becomes "Bark 2" and "Bark 2" becomes "Bark 3".
void MakeUniqueName(std::string& strName, const std::map<int, CAssets::SMaterial>& mapMerged);

// Merges the materials of the items of every geometry (each built for its own tree), equivalent ones under one
// ID counted from 1 (with variation materials at ID + 1000 k when bIncludeVariations), then the meshes of every
// tree's library by the extent of their texture coordinates; remaps every item's material IDs and atlas mesh ID
// to the merged ones and builds each geometry's material table from the merged materials, which it answers.
std::map<int, CAssets::SMaterial> MergeTreeMaterials(const std::vector<CTreeGeometry*>& vecGeometries,
                                                     bool bIncludeVariations);
