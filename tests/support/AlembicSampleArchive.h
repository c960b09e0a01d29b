#pragma once
// An Alembic archive that uses every schema and parameter the exporters write, made through the layer's calls:
// the round-trip, determinism and damaged-input tests read it back.
//
// /moved            transform, 2 translation samples (1, 2, 3) and (1, 2, 4), sampling 1/30 s
// /moved/placed     transform, one matrix sample (ROW_MATRIX), default sampling
// /moved/mesh       a quad and a triangle over 5 points, sampling 1/30 s: one full sample (indexed UVs and normals,
//                   face-varying) and velocities, then 4 samples of positions and velocities only (z raised by
//                   0.5 each); extra parameters on its ".arbGeomParams" (see the .cpp); face sets "MatASG" (face 0),
//                   "MatBSG" (face 1) and "MatCSG" (no face), each assigned "/Materials/Mat?"
// /moved/spine      a linear curve of 3 vertices (4 positions, the last repeated) with widths in vertex scope
// /points           3 points with ids 0, 1, 2 and a varying "transform" 3 x 3 matrix per point
#include <string>

namespace AlembicSampleArchive
{
constexpr int MESH_SAMPLES = 5;
// Writes the archive; answers the error text of a failure ("" on success).
std::string Write(const std::string& strPath);
} // namespace AlembicSampleArchive
