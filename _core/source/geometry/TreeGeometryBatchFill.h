#pragma once
// Filling batches of the export geometry from lists of item pieces: BuildBatches' own and those of the grouping
// modes that sort items into batches of their own.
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

// One batch to fill: the batch (already in the tree), its level of detail and its pieces in order.
struct STreeGeometryBatchJob
{
        STreeGeometryBatch* Batch = nullptr;
        int32_t Lod = 0;
        std::vector<STreeGeometryBatchPiece> Pieces;
};

// Fills the batches of the jobs (each batch's items, vertices, points and faces from its pieces in order),
// several at once, each writing only its own batch; the geometry's bounds then grow by each batch in job
// order. The batches and bounds are those of filling the jobs one after another.
void FillTreeGeometryBatches(CTreeGeometry& geometry, const std::vector<STreeGeometryBatchJob>& vecJobs);
