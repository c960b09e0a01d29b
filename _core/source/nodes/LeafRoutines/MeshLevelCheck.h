#pragma once
// Whether a level (row) of a mesh asset can be copied into a skin. Mesh assets come from files: a level is used
// only when it has vertices and every triangle and quad corner names one of them, since the skin and
// everything after it index the vertices with them unchecked.
struct SMeshInfo;
struct SMeshLod;

bool IsMeshLevelUsable(const SMeshLod& sLevel);
// False as well for a level number outside the mesh's levels.
bool IsMeshLevelUsable(const SMeshInfo& sMesh, int nLevel);
