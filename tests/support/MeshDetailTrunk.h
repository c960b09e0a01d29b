#pragma once
// A standing trunk carrying mesh details, as the mesh detail tests, the command-line export and the mesh detail
// journey use it.
#include <cstdint>
#include <string>

class CGenerator;
class CSampleTreeKit;
class CTreeModel;

// The cup's shape: a dome of radius c_fCupRadius standing on its open rim (the ring y = 0 in the x-z plane), its top
// c_fCupHeight up the y axis; the rim is the mesh's only open edge.
constexpr float c_fCupRadius = 0.5f;
constexpr float c_fCupHeight = 0.5f;

// A library mesh, stored in the model file, of three equal levels: the cup with nSlices around and nRings from the
// rim to the top, its normals outward. Answers its id.
int32_t AddCupMesh(CTreeModel& model, int nSlices = 16, int nRings = 4);

// Adds a mesh detail generator of nCount details of size fSize on the middle of the kit's trunk, with a library
// material "mesh detail" whose cut-out mesh is nMesh (by default the cup of AddCupMesh). Null, with the missing names
// in the kit's errors, when the set-up failed.
CGenerator* AddTrunkMeshDetails(CSampleTreeKit& kit, int nCount, float fSize, int32_t nMesh = 0);

// Writes the kit's trunk, stood up for viewing, with nCount cups of size fSize as a model file. False, with what went
// wrong in strError. The host (g_pSysApp) is the caller's.
bool WriteMeshDetailTrunkModelFile(const std::string& strPath, std::string& strError, int nCount = 1,
                                   float fSize = 0.3f);
