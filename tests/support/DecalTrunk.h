#pragma once
// A standing trunk carrying decals, as the decal tests, the command-line export and the decal journey use it.
#include <string>

class CGenerator;
class CSampleTreeKit;

#include <cstdint>

class CTreeModel;

// A library mesh, stored in the model file, of three equal levels: a flat square of n x n cells, one unit wide, in
// the x-y plane, centred on the origin, facing +z, texture coordinates 0 to 1. Answers its id.
int32_t AddSquareGridMesh(CTreeModel& model, int n);

// Adds a decal generator of nCount decals of size fSize on the middle of the kit's trunk, with a library material
// "decal" whose cut-out mesh is nCutoutMesh (by default an 8 x 8 square grid made with AddSquareGridMesh). Null, with
// the missing names in the kit's errors, when the set-up failed.
CGenerator* AddTrunkDecals(CSampleTreeKit& kit, int nCount, float fSize, int32_t nCutoutMesh = 0);

// Writes the kit's trunk, stood up for viewing, with one such decal of size 0.3 as a model file. False, with what
// went wrong in strError. The host (g_pSysApp) is the caller's.
bool WriteDecalTrunkModelFile(const std::string& strPath, std::string& strError);
