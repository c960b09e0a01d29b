#pragma once
// Copying the corner lists of a mesh asset's level of detail into a node's skin. A corner that names no vertex of
// the level becomes vertex 0, so a damaged level never makes a skin reach past its own vertices.
class CSkin;
struct SMeshLod;

// The triangle corners, into the skin's index list (room made with SetTriangleIndexCount).
void CopyMeshLevelIndices(const SMeshLod& sLevel, CSkin& skin);
// The quad corners, into the skin's quad list (room made with SetQuadIndexCount); a level without quads leaves the
// skin without a quad list.
void CopyMeshLevelQuads(const SMeshLod& sLevel, CSkin& skin);
