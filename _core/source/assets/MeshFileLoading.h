#pragma once
// Loading mesh files into level-of-detail records. The reader is chosen by the file's extension (gvh, OBJ, raw
// XML; every other name goes to the FBX layer). LoadMeshFile, which also processes the levels, is in Assets.h.

#include <string>

struct SMeshLod;

// Reads the file named by the record's whole Filename into its vertices and triangles, as the file has
// them (no orientation, scaling or repair): quads are split into two triangles each, and Extents is
// widened by every position (the caller starts it empty). True when the record then has vertices and
// triangles. An empty file name reads nothing; a file that cannot be read or whose format has no
// reader leaves the record as it was. Safe on any thread for a record the caller owns.
bool LoadMeshFromFile(SMeshLod& lod);

// Compiles the triangles of a gvh model file (the display models of scene objects and forces) into a new
// OpenGL display list, with their normals and texture coordinates, as the file has them. A file that cannot be
// read gets an empty list and the message "Failed to load model". Needs a current OpenGL context.
unsigned int LoadModelDisplayList(const std::string& strPath);

// Emits the record's triangles as one GL_TRIANGLES batch with their normals and first texture coordinates, the
// positions times fScale; indices outside the vertex list are skipped. For display lists being compiled.
void DrawMeshTriangles(const SMeshLod& lod, float fScale);
// Compiles the record into the display list as a scene object's icon: under pushed enable bits, 2D texturing and
// lighting by light 0 alone, then the triangles of DrawMeshTriangles.
void CompileLitMeshList(unsigned int uiList, const SMeshLod& lod, float fScale);
// Compiles the two materials of scene-object icons into the display lists: grey (ambient 0.35, diffuse 0.5) for an
// unselected object, yellow for a selected one; both with a faint specular of shininess 64 on both faces.
void CompileIconMaterialLists(unsigned int uiUnselectedList, unsigned int uiSelectedList);
