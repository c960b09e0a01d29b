#pragma once
// The collision objects the tree window generates for a tree: capsules around its largest branches, breadth first
// from the trunk, and spheres around its leaves, mesh forces and zones, reduced to the asked number by merging the
// closest pairs. Without widgets: the window's dialog collects the settings and calls GenerateCollisionObjects.
#include "model/TreeModel.h"
#include "oxacommon/OxaVector.h"

#include <vector>

class OxaDisplaySystem;

struct SSphereCandidate
{
        OxaVec3 m_vecCentre;
        float m_fRadius = 0.0f;
};

// Keeps the round(n * fPercentage / 2) largest candidates (at least nSpheres, at most all); their order is by
// radius, largest first, when some were dropped, and untouched otherwise.
void ReduceSphereCandidates(std::vector<SSphereCandidate>& vecCandidates, int nSpheres, float fPercentage);
// Merges the closest pair (squared centre distance minus the radii; the first pair in i, then j order on ties)
// into one sphere enclosing both until no more than nSpheres remain. The nearest partner of each candidate is
// kept between merges and looked for again only where a merge changed it, so that trees with thousands of leaves
// merge in seconds rather than hours.
void MergeSphereCandidates(std::vector<SSphereCandidate>& vecCandidates, int nSpheres);
// The sphere candidates of the model as the settings choose them: leaves and zones breadth first from the root
// node (only nodes shown with their ancestors give one), then the mesh forces included in the model.
std::vector<SSphereCandidate> CollectSphereCandidates(CTreeModel& model, const SCollisionGenerationSettings& settings);
// Clears (when asked), then makes the capsules and the spheres of the settings in the model, each shown in the
// display system and recorded as an undo step.
void GenerateCollisionObjects(CTreeModel& model, const SCollisionGenerationSettings& settings,
                              OxaDisplaySystem& displaySystem);
