#pragma once

// The passes that finish one runtime-SDK level after its vertices went through the packer program: the
// triangles are regrouped by material and the batch type the program chose, only the vertices some index
// still uses are kept (numbered in order of first use), and the indices are narrowed to 16 bits where they
// fit. Each pass is linear in the level's indices.

#include "geoexport/RuntimeSdkWriters.h"
#include "geoexport/VertexPacker.h"

#include <vector>

namespace GrovanithDataBuffer::GrovanithSDK
{
// The largest vertex count whose indices are written in 16 bits (65,535 stays free for the runtime).
constexpr uint32_t c_uiMaxNarrowVertexCount = 0xFFFE;

// The vertices every stream of the level holds (the fewest, when the streams differ); 0 without streams.
uint32_t CountLevelVertices(const CLodDataWriter& cData);

// Drops every triangle with a killed corner (or a corner outside the level's vertices) and files the rest under
// (material index, batch type of the corner with the strictly highest priority, the first on ties); the draw
// records become one per key in ascending order of both as unsigned numbers, covering the rewritten 32-bit
// indices back to back. Records with no indices contribute nothing.
void RegroupDrawRecords(CLodInfoWriter& cInfo, CLodDataWriter& cData,
                        const std::vector<SVertexBatchChoice>& vecChoices);
// Keeps the vertices the indices use, numbered in order of first use, in every stream, and sets each stream
// description's vertex count. Expects every index inside the level's vertices (RegroupDrawRecords leaves so).
void CompactVertexStreams(CLodInfoWriter& cInfo, CLodDataWriter& cData);
// Rewrites 32-bit indices as 16-bit ones in place when the level holds at most c_uiMaxNarrowVertexCount
// vertices and 32 bits are not forced; a level into which nothing was packed (index size 0) stays so.
void NarrowIndices(CLodDataWriter& cData, bool bForce32bitIndices);
} // namespace GrovanithDataBuffer::GrovanithSDK
