#pragma once
// File-level data of single node types beyond their property templates: the conversion tools'
// colours and displacement-texture name, the shared identity matrices, the LOD-basis maps of the leaf
// and spine types, and the target node's two marker meshes.
#include <string>

// Name part of the vertex-displacement texture the conversion tools write beside a file.
extern const std::string g_strVertexDisplacementName;
// The displacement texture beside strPath: "bark.png" gives "bark_VertexDisplacement.png" in the
// same folder; a file name without an extension gets the name part appended.
std::string VertexDisplacementTextureName(const std::string& strPath);
