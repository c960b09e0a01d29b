#pragma once
// Interleaving of a geometry buffer's attribute arrays into one block of vertices, as uploaded into
// an OpenGL array buffer: per vertex the position, the packed colour, the normal and texture sets
// 0..7, each part present only when its array holds data. Pure functions, no OpenGL.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr int kMaxTexCoordSets = 8;

// The attribute arrays to interleave (views, not owned).
struct SVertexStreams
{
        std::span<const float> m_spanPositions;
        int32_t m_nMaxCoordSize = 0; // floats per position
        std::span<const uint32_t> m_spanColors;
        std::span<const float> m_spanNormals; // 3 floats per vertex
        std::array<std::span<const float>, kMaxTexCoordSets> m_aspanTexCoords;
        std::array<int32_t, kMaxTexCoordSets> m_anTexCoordSizes{};
};

// Bytes per interleaved vertex and the byte offset of each part inside it (-1: part absent).
struct SVertexLayout
{
        int32_t m_nStride = 0;
        int32_t m_nPositionOffset = -1;
        int32_t m_nColorOffset = -1;
        int32_t m_nNormalOffset = -1;
        std::array<int32_t, kMaxTexCoordSets> m_anTexCoordOffsets{-1, -1, -1, -1, -1, -1, -1, -1};
};

// The layout for the given arrays: 4 x max(coordinate size, 0) position bytes (always counted),
// 4 colour bytes, 12 normal bytes, 4 x size bytes per texture set of size above 0, each counted only
// when its array is not empty.
SVertexLayout ComputeVertexLayout(const SVertexStreams& streams);

// Checks that every array counted in the layout holds at least nCount vertices. On a short array
// returns false and names it (with the values it holds and needs) in *pstrProblem.
bool CheckVertexStreams(const SVertexStreams& streams, int32_t nCount, std::string* pstrProblem);

// Writes nCount vertices in the layout into pDest, which holds nCount x stride bytes. The arrays must
// have passed CheckVertexStreams for nCount.
void InterleaveVertices(const SVertexStreams& streams, const SVertexLayout& layout, int32_t nCount, std::byte* pDest);
