#pragma once
// The two mesh primitives the stitch builders and the mesh nodes rest on: cutting one triangle of an editable
// vertex and index list with a plane, and loading a finished list into a skin.
//
// The lists: vertices are SSkinVertex records, indices three per triangle. A triangle whose three entries hold
// c_uiDeletedIndex is no longer part of the mesh; the builder removes all such entries in one pass before the
// lists are used (RemoveDeletedIndices). Vertices are never removed; unreferenced ones stay in the list.
//
// The vertex weight of the stitch builders is in_vLodData w (not the position's w). Builders set it to 1.0 on
// every vertex they copy into a list; clipping with marking then leaves -1.0 on the non-positive corners of
// every triangle it looks at and -2.0 on the vertices it creates on a cut, which the loop detection reads.
#include "oxacommon/OxaVector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CSkin;
struct SSkinVertex;
struct SSkinVertexData;

constexpr uint32_t c_uiDeletedIndex = 0xFFFFFFFFu;
constexpr float c_fClipKeptCornerWeight = -1.0f; // a non-positive corner of a clipped triangle
constexpr float c_fClipCutVertexWeight = -2.0f;  // a vertex created on the cut
// A vertex whose weight is below this lies on a cut.
constexpr float c_fClipCutVertexThreshold = -1.5f;

// Cuts the triangle at index-list positions k0, k1, k2 with the plane (a, b, c, d): a point p is positive when
// a p.x + b p.y + c p.z + d > 0 (zero and NaN are not). With bMark every non-positive corner gets the weight
// -1.0, in every case. Then:
// - no positive corner: the triangle stays; three positive corners: it is deleted when bDropPositive, else
//   it stays; k0, k1 and k2 all equal: nothing at all happens;
// - otherwise the corners are turned, keeping the winding, so that the corner alone on its side, C, comes
//   last (A, B, C). P (on A-C) and Q (on B-C) are appended where the edges meet the plane (interpolated by
//   InterpolateSkinVertex with nWindType; weight -2.0 with bMark), the three entries are deleted, and
//   (A, B, Q), (A, Q, P) (the part beside A and B) and (P, Q, C) are appended, leaving out the part on the
//   positive side when bDropPositive. pCutPoints, when given, receives P's position, pCutIndices P's and Q's
//   index.
// A split whose cut fraction is not finite (a corner that is not a number, or coordinates so large that
// the distances overflow) keeps the triangle as it is rather than make vertices that are not numbers.
// Appends at most two vertices and nine indices; the positions and indices must exist.
void ClipTriangleByPlane(const OxaVec4& vecPlane, std::vector<SSkinVertex>& vecVertices,
                         std::vector<uint32_t>& vecIndices, size_t k0, size_t k1, size_t k2, int nWindType,
                         bool bDropPositive, bool bMark, std::vector<OxaVec3>* pCutPoints,
                         std::vector<uint32_t>* pCutIndices);

// Removes every c_uiDeletedIndex entry, keeping the order of the others.
void RemoveDeletedIndices(std::vector<uint32_t>& vecIndices);

// Loads the lists into the skin: its vertex, index and quad-index counts start at 0 and its face planes are
// dropped; with no vertices it stays empty (indices too). Otherwise each vertex is copied with its position's
// w set to 1.0 (the vertex weight in in_vLodData w is kept), beside pExtras[i] (one record per vertex at
// least) or the default record, and the indices are copied. The skin's arrays are reused when large enough
// and only ever grow.
void SetGeometryVertices(CSkin& skin, const std::vector<SSkinVertex>& vecVertices,
                         const std::vector<uint32_t>& vecIndices, const std::vector<SSkinVertexData>* pExtras);
