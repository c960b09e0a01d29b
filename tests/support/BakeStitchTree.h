#pragma once
// A mesh trunk carrying a Bake stitch with a branch on it, as the stitch's model tests and the Bake stitch journey
// build it: the trunk is a branch mesh standing on the root with the tube of AddTubeMesh (16 sides, 15 rings, so that no ring lies at the stitch)
// scaled to ten units (radius 1 at its base, 0.5 at its top); the stitch is placed on the trunk's axis three
// quarters up with the Bake style, and a branch grows on from the stitch point.
#include "SampleTreeKit.h"

#include <string>

class CStitchNode;

struct SBakeStitchTree
{
        CGenerator* m_pStitches = nullptr;
        CGenerator* m_pChildren = nullptr;
        int32_t m_nTubeMesh = 0;
};

inline SSampleTreeRecipe BakeStitchRecipe()
{
    return SSampleTreeRecipe{"bake-stitch", 0, 0, 0, "BranchMesh"};
}

// Adds the tube, the stitch and its branch to a kit of BakeStitchRecipe; the kit's errors name what was missing.
SBakeStitchTree ShapeBakeStitchTree(CSampleTreeKit& kit);

// Writes the tree, computed, as a model file. False, with what went wrong in strError. The host (g_pSysApp) is the caller's.
bool WriteBakeStitchModelFile(const std::string& strPath, std::string& strError);
