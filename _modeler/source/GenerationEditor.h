#pragma once
// The generation editor: the 2-D editor of a model's generator graph. So far only its query of older generator
// kinds, which the model-open warning uses.
class CTreeModel;

// True when the model has a generator of an older kind (spine, subdivision or leaf) that the upgrade replaces,
// selected or not; false for a missing model. bSelectedSpineOrSubDiv and bSelectedLeaf tell whether a selected
// generator is of the spine or subdivision kind, and of the leaf kind.
bool HasLegacyGenerators(const CTreeModel* pModel, bool& bSelectedSpineOrSubDiv, bool& bSelectedLeaf);
