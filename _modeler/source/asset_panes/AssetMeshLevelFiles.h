#pragma once
// Level-of-detail files beside a mesh file: "tree_LOD0.obj" has the siblings "tree_LOD1.obj" and "tree_LOD2.obj".
// The stem is compared as a plain prefix (no pattern characters), so a name holding '*', '?' or '[' matches only
// files that begin with the same text.
#include <QString>
#include <QStringList>

// The file name without folder and extension, trailing decimal digits removed, then a trailing "lod" (any case).
QString MeshLevelFileStem(const QString& strPath);
// Whether the path's text before its last '.' ends with "lod" (any case) after its trailing digits are removed.
bool IsMeshLevelFile(const QString& strPath);
// The level files beside strHighPath (the same folder; files only, no links; a name that begins with the stem in
// any case and ends in one of the mesh extensions), in name order without regard to case, the file itself left
// out. At most nMost of them.
QStringList FindMeshLevelFiles(const QString& strHighPath, int nMost);
