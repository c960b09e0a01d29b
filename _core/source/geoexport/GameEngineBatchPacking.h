#pragma once

// Packing of one level of detail's batch tree into the vertex, index and draw-record arrays of an engine
// level (gv and gv9): positions and directions into export space, wind directions packed into one float
// (PackDirection), gv9 wind branch positions snapped onto a grid over the whole tree (QuantizePosition) and
// gv's legacy wind values decoded. Vertices are packed in parallel; the result never depends on the number
// of threads.

#include "geoexport/GameEngineWriters.h"

#include <cstdint>
#include <functional>
#include <map>

struct OxaBox;
struct STreeGeometryBatch;
struct STreeGeometryVertex;

// (x, y, z) times the export matrix (rows R0, R1, R2), in single precision.
void TransformGamePoint(const float (&afMatrix)[3][3], const float* pIn, float (&afOut)[3]);
// The same, then made unit by multiplying with 1/sqrt(x² + y² + z²); a vector of squared length 0 stays.
void TransformGameDirection(const float (&afMatrix)[3][3], const float* pIn, float (&afOut)[3]);
// A vector made unit the same way, in place.
void MakeGameUnit(float (&afVector)[3]);

// A direction as one float: 16 levels of x in the integer part, 15 of y in the next four bits, 15 of z in the
// four bits after them.
float PackDirection(const float (&afDirection)[3]);

// The grid the gv9 wind branch positions are snapped onto: the tree's export-space box and its cell counts.
struct SGameWindGrid
{
        float m_afMin[3] = {};
        float m_afExtent[3] = {}; // 0 on every axis of an empty box
        float m_afCells[3] = {};  // a permutation of (6, 6, 7) for swaps, flips and uniform scales
};
// The grid of the box (export space) under the export matrix: 7 cells along the export axis that receives
// the model's z, 6 along the others.
SGameWindGrid MakeGameWindGrid(const OxaBox& boxTree, const float (&afMatrix)[3][3]);
// The grid index of a model-space position, divided by 256. An axis the box has no extent along counts as
// its first cell, a position beyond the box as the border cell it lies past; a position that is not finite
// gives a value that is not finite, never an integer.
float QuantizePosition(const SGameWindGrid& sGrid, const float (&afMatrix)[3][3], const float* pPosition);

// The branch direction of the legacy wind packed as pairs of decimal digits in w1.
void DecodeLegacyBranchDirection(float fWord, float (&afDirection)[3]);

void PackGameVertex(const STreeGeometryVertex& sVertex, const float (&afMatrix)[3][3], const SGameWindGrid& sGrid,
                    GrovanithDataBuffer::GameEngine9::SVertex& sOut);
void PackGameVertex(const STreeGeometryVertex& sVertex, const float (&afMatrix)[3][3],
                    GrovanithDataBuffer::GameEngine8::SVertex& sOut);

// Answers true once the export is to stop; asked before each child batch.
using GameExportCancelPoll = std::function<bool()>;

// Packs the batch, then its children depth first (pre-order), into the level's writer: one draw record per
// triangle group in ascending unsigned material ID, its material index from the map (0 for an ID not in it).
void AddGameBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine9::CLodWriter& cLod,
                          const float (&afMatrix)[3][3], const OxaBox& boxTree,
                          const std::map<uint32_t, uint32_t>& mapMaterialIndex, const GameExportCancelPoll& fnCancel);
void AddGameBatchGeometry(const STreeGeometryBatch& batch, GrovanithDataBuffer::GameEngine8::CLodWriter& cLod,
                          const float (&afMatrix)[3][3], const std::map<uint32_t, uint32_t>& mapMaterialIndex,
                          const GameExportCancelPoll& fnCancel);
