#pragma once
// Filling one batch of the export geometry from a list of item pieces, the way BuildBatches fills its own:
// for the grouping modes that sort items into batches of their own.
#include <cstdint>
#include <vector>

class CTreeGeometry;
struct STreeGeometryBatch;
struct STreeGeometryItem;

// One piece of a batch: an item's own faces, or its blend skin.
struct STreeGeometryBatchPiece
{
        STreeGeometryItem* Item = nullptr;
        bool BlendSkin = false;
};

// Fills the batch (its items, vertices, points and faces) from the pieces in order and grows the geometry's
// bounds by them, as the batches of BuildBatches are filled.
void FillTreeGeometryBatch(CTreeGeometry& geometry, STreeGeometryBatch& batch, int32_t nLod,
                           const std::vector<STreeGeometryBatchPiece>& vecPieces);
