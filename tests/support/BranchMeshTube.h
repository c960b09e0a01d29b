#pragma once
// A tapered tube as a library mesh and branch meshes that follow a tree's branches with it, as the branch mesh
// geometry tests, the command-line export and the branch mesh journey use them.
#include <cstdint>
#include <string>

class CGenerator;
class CSampleTreeKit;
class CTreeModel;

// The tube's shape: nSides around the y axis, from radius c_fTubeBaseRadius at y = 0 to c_fTubeTipRadius at
// y = c_fTubeLength, open at both ends, its normals outward.
constexpr float c_fTubeBaseRadius = 0.1f;
constexpr float c_fTubeTipRadius = 0.05f;
constexpr float c_fTubeLength = 1.0f;

// A library mesh, stored in the model file, of one level: the tube with nSides around (a seam column doubled for
// the texture coordinates) and nRings segments along. Answers its id. Other radii and a length give another
// tube of the same make (equal radii a straight one).
int32_t AddTubeMesh(CTreeModel& model, int nSides = 8, int nRings = 8, float fBaseRadius = c_fTubeBaseRadius,
                    float fTipRadius = c_fTubeTipRadius, float fLength = c_fTubeLength);

// Adds a library material "tube" whose own mesh is nMesh (by default the tube of AddTubeMesh) and makes it the only
// entry of the generator's "Mesh:Material" list. Answers the material's id; -1 when the list is missing.
int32_t UseTubeMaterial(CSampleTreeKit& kit, CGenerator* pGenerator, int32_t nMesh = 0);

// Adds a branch mesh generator with one mesh on each node of pParent, with a library material "tube" whose own
// mesh is nMesh (by default the tube of AddTubeMesh). Null, with the missing names in the kit's errors, when the
// set-up failed.
CGenerator* AddBranchMeshes(CSampleTreeKit& kit, CGenerator* pParent, int32_t nMesh = 0);

// Writes a small tree (trunk and branches, stood up for viewing) whose branches each carry the tube as a model
// file. False, with what went wrong in strError. The host (g_pSysApp) is the caller's.
bool WriteBranchMeshTreeModelFile(const std::string& strPath, std::string& strError);
