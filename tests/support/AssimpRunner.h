#pragma once
// Runs the external reader assimp ("assimp info <file> -r", package assimp-utils) on a written file and reads
// the counts of its report, or the meshes it reads ("assimp export" to its JSON form). Tests skip when
// FindAssimp answers an empty path.
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <utility>
#include <vector>

struct SAssimpReport
{
        bool bRan = false; // assimp ran and exited 0
        int nMeshes = -1;
        int nVertices = -1; // assimp counts polygon corners of formats that store them per corner
        int nFaces = -1;
        int nMaterials = -1;
        int nBones = -1;
        std::string strText; // the whole report, for failure messages and texture references
};

// One mesh as assimp reads it: its name, its positions and its triangles (indices into the positions; faces of
// other sizes are left out).
// A bone of a mesh and the mesh's vertices it weighs: (vertex index, weight).
struct SAssimpBone
{
        std::string strName;
        std::vector<std::pair<int, float>> vecWeights;
};

struct SAssimpMesh
{
        std::string strName;
        std::vector<std::array<float, 3>> vecPositions;
        std::vector<std::array<int, 3>> vecTriangles;
        std::vector<SAssimpBone> vecBones;
        std::vector<std::array<float, 2>> vecTexcoords; // the first set, one per position; empty without one
};

QString FindAssimp();
SAssimpReport ReadWithAssimp(const QString& strAssimp, const QString& strPath);
// The meshes of the file, through assimp's JSON export written beside it (strPath + ".assimp.json"); none, with
// assimp's words in strError, when it fails.
std::vector<SAssimpMesh> ReadMeshesWithAssimp(const QString& strAssimp, const QString& strPath, std::string& strError);

// One node of the scene assimp reads: its name, its transformation (row-major, as the JSON holds it: the
// translation in entries 3, 7 and 11), the indices of its meshes and its children.
struct SAssimpNode
{
        std::string strName;
        std::array<double, 16> adTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<int> vecMeshes;
        std::vector<SAssimpNode> vecChildren;
};

// The scene of the file as assimp reads it: its node tree and its meshes (indexed by the nodes); false, with
// assimp's words in strError, when it fails. listSteps are assimp's post-processing switches ("-fd", "-fi").
bool ReadSceneWithAssimp(const QString& strAssimp, const QString& strPath, SAssimpNode& sRoot,
                         std::vector<SAssimpMesh>& vecMeshes, std::string& strError,
                         const QStringList& listSteps = {});
