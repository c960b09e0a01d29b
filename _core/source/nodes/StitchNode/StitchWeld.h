#pragma once
// WeldSkinVertices: merges the duplicate vertices that cutting and copying leave in a stitch mesh; the
// smallest vertex spacing the band steal derives its weld tolerance from.
#include <cstdint>
#include <vector>

struct SSkinVertex;

// Vertices whose base texture coordinates (u, v) differ by at most fUvTolerance each and whose positions
// differ by at most fPositionTolerance on each axis become one: the first of them in list order (the
// representative) stands for the group with all its attributes, and the new list holds the representatives
// in the order of their first appearance. A vertex close to several representatives joins the first of them,
// so a chain a ~ b ~ c whose ends are apart gives the same groups on every run. Same position with texture
// coordinates further apart (a texture seam) stays two vertices. The index list (triangles in threes) is
// renumbered; a triangle with a corner that names no vertex becomes (0, 0, 0). pCutIndices, when given, is
// renumbered too, and entries naming the same vertex side by side collapse into one. Welding the result again
// changes nothing.
// Nothing changes when fPositionTolerance is not above 0, when a tolerance is not a number, or when any
// vertex has a coordinate or a texture coordinate that is not finite.
// Expected time linear in the number of vertices (a grid over the representatives).
void WeldSkinVertices(std::vector<SSkinVertex>& vecVertices, std::vector<uint32_t>& vecIndices,
                      std::vector<uint32_t>* pCutIndices, float fPositionTolerance, float fUvTolerance);

// The smallest distance between the positions of two vertices that is greater than fAbove; the largest finite
// float when no two vertices are that far apart (also with fewer than two vertices). Positions that are not
// finite take no part. The same answer as comparing every pair, in expected time near-linear in the number of
// vertices (grids of growing cells over the distinct positions).
float FindSmallestVertexDistance(const std::vector<SSkinVertex>& vecVertices, float fAbove);
