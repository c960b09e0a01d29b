#pragma once
// The levels of a runtime-SDK (gvsdk) file as a reader sees them, from the file layout alone: a file walked by
// CDataBufferView with GameRecordSchemas::SdkFile() is read level by level, and its vertices are decoded
// through the file's own attribute tables (entry 23, or 26 for the billboard level). Includes nothing of the
// core's writers or packer.
#include "DataBufferView.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SSdkAttribute
{
        uint32_t Type = 0; // 0 byte ... 8 double
        uint32_t Count = 0;
        bool Normalize = false;
        uint32_t Stream = 0;
        std::string StreamName;
        std::string Description;
        uint32_t Offset = 0; // of its first component in a vertex of its stream
};

struct SSdkStream
{
        std::string Name;
        uint32_t Stride = 0;      // the description's
        uint32_t VertexCount = 0; // the description's
        uint32_t DataStride = 0;  // the data array's element size
        std::vector<uint8_t> Bytes;
};

struct SSdkLevel
{
        std::vector<SSdkStream> Streams;
        std::vector<SSdkAttribute> Attributes; // of the packer the level was packed with, in index order
        uint32_t IndexSize = 0;
        std::vector<uint32_t> Indices;
        std::vector<std::array<uint32_t, 4>> Draws; // material index, batch type, first index, index count

        // The components of attribute nAttribute (its position in Attributes) of vertex nVertex, as numbers:
        // integers as they are stored, halves, floats and doubles as their values.
        std::vector<double> Decode(uint32_t nVertex, size_t nAttribute) const;
};

// The attribute tables of a table-array entry (entry 23 or 26 of the top-level table).
std::vector<SSdkAttribute> ReadSdkAttributes(const SDataBufferNode& sTables);
// Level nLevel (from 0) of the file; the last level takes the billboard packer's attributes when the
// billboard information says the file has a billboard level.
SSdkLevel ReadSdkLevel(const SDataBufferNode& sRoot, size_t nLevel);
// What a level breaks of the rules a reader relies on: descriptions and data of a stream disagree, the
// streams hold different vertex counts, a stride is not its attributes' bytes, an index lies outside, the
// vertices are not numbered by first use or some vertex is unused, the index size does not follow the vertex
// count (16 bits up to 65,534 vertices unless bForce32bitIndices), the draw records are out of order, repeat
// a key, hold no index or leave indices uncovered. Empty when the level is sound.
std::vector<std::string> CheckSdkLevel(const SSdkLevel& sLevel, bool bForce32bitIndices);
// IEEE 754 binary16 to its value.
double DecodeHalf(uint16_t uiHalf);
