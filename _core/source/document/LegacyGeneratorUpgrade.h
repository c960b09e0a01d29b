#pragma once
// The upgrade of a model's older generator kinds (spine, subdivision and leaf generators) into the current ones.
#include "model/GeneratorConversion.h"

class CTreeModel;

// Replaces each selected older generator of the model, in list order, by a current one through the shared
// conversion, with curve properties carrying only their curves, values, variances and enable settings (the new
// generator keeps its own ranges, cohesion and options), the editor state of the old one, fresh seeds and none of the
// old node edits: a leaf generator by a leaf-mesh generator (bIndividualLeafControl) or a batched-leaf one, a spine
// generator by a branch generator, a subdivision generator by a branch generator with a SubD skin. Below each converted
// spine generator that drew caps (fronds) a cap (frond) generator is added when bCreateCaps (bCreateFronds) asks for
// it. A generator whose replacement node type the model lacks stays as it is, with a warning naming it.
// bEnableExtensions is taken and not acted on. fnReplaced is called for every generator replaced, just before it
// is deleted (the generation editor forgets it there). All changes are recorded for undo in the current step.
void UpgradeLegacyGenerators(CTreeModel* pModel, bool bCreateCaps, bool bCreateFronds, bool bEnableExtensions,
                             bool bIndividualLeafControl, const GeneratorReplacedHook& fnReplaced = {});
