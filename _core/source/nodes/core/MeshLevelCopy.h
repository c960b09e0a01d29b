#pragma once
// Copying the corner lists of a mesh asset's level of detail into a node's skin. A corner that names no vertex of
// the level becomes vertex 0, so a damaged level never makes a skin reach past its own vertices.
class CSkin;
struct SMeshLod;

// Whether every corner of the level's triangles and quads names one of its vertices: the builders that take a
// level as it stands (a face naming a missing vertex builds nothing) test it first.
bool MeshLevelFacesInRange(const SMeshLod& sLevel);
// The triangle corners, into the skin's index list (room made with SetTriangleIndexCount).
void CopyMeshLevelIndices(const SMeshLod& sLevel, CSkin& skin);
// The quad corners, into the skin's quad list (room made with SetQuadIndexCount); a level without quads leaves the
// skin without a quad list.
void CopyMeshLevelQuads(const SMeshLod& sLevel, CSkin& skin);
