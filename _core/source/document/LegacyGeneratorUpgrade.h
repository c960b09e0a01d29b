#pragma once
// The upgrade of a model's older generator kinds (spine, subdivision and leaf generators) into the current ones.
class CTreeModel;

// Replaces the selected older generators of the model by current ones: spine generators optionally with caps,
// fronds and extensions, leaf generators by the kind that favours individual control or the faster one. So far
// the replacement is not carried out: the model stays as it is.
void UpgradeLegacyGenerators(CTreeModel* pModel, bool bCreateCaps, bool bCreateFronds, bool bEnableExtensions,
                             bool bIndividualLeafControl);
