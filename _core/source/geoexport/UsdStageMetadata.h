#pragma once
// The stage-level metadata both USD exporters write: the tree information as custom layer data, the up axis and
// the metres per unit of the export's unit.
#include "usd/UsdStage.h"

class CTreeGeometry;

// Copies the keys "Names", "ScientificNames", "SpeciesCategories", "FileCategories", "Biome", "Size", "Tags" and
// "Description" (those the model's tree information holds) into the root layer's custom layer data; sets the up
// axis "Y" with TransformSwapYZ, else "Z", and the metres per unit of the unit TransformConvertUnit chooses (the
// nearest to the size indicator for 0).
void WriteUsdStageMetadata(const UsdStageRefPtr& pStage, const CTreeGeometry& geometry);
