// The generation editor's commands on the model's generators.
#include "GenerationEditor.h"

void CGenerationEditor::SlotRandomize()
{
}

void CGenerationEditor::SlotUpgradeLegacyGenerators()
{
}
