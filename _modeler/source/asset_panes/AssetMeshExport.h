#pragma once
// Writing one level of detail of a mesh asset to a file that the mesh reader reads back into the same level: the
// text mesh format (gvh) or Wavefront OBJ. The level is written in its file frame: the positions at their file
// size (times the level's size measure) and, for a mesh that is read from files, with its orientation, flip and
// normal flip undone and the corner order restored, so that reading the file with the mesh's settings gives the
// level as it is. Embedded meshes are never read again: they are written as they are.
#include "assets/Assets.h"

#include <string>

// The text of the file; bGvh chooses the text mesh format, bQuads the quads of an OBJ (the model's quad flag).
std::string MeshLevelExportText(const CAssets::SMesh& sMesh, int nLod, bool bQuads, bool bGvh);
// Whether the target's extension (the text after its last '.') names the text mesh format, in any case.
bool IsGvhExportTarget(const std::string& strPath);
// The proposed file: the level's file without its extension, else the mesh's name, followed by ".obj".
std::string MeshExportDefaultName(const CAssets::SMesh& sMesh, int nLod);
// Writes the file atomically; false (and no file changed) when it cannot be written.
bool WriteMeshLevelFile(const CAssets::SMesh& sMesh, int nLod, bool bQuads, const std::string& strPath);
