#pragma once
// A standing trunk carrying one stitch of a given style on its axis three quarters up, with a branch hanging on
// the stitch, as the stitch tests, the command-line export and the stitch journey use it.
#include <string>

class CGenerator;
class CSampleTreeKit;
class CTreeModel;

struct SStitchedTrunk
{
        CGenerator* m_pStitches = nullptr;
        CGenerator* m_pChildren = nullptr;
};

// Shapes the kit's trunk (a Trunk recipe) and adds the stitch generator of style nStyle ("Blend
// Region:Geometry:Seal" fSeal) and its child branch; nothing is computed. Null generators, with the missing names
// in the kit's errors, when the set-up failed.
SStitchedTrunk AddTrunkStitch(CSampleTreeKit& kit, int nStyle, float fSeal);

// Writes the stitched trunk as a model file. False, with what went wrong in strError, when the set-up missed a
// name or the file was not written. The host (g_pSysApp) is the caller's.
bool WriteStitchedTrunkModelFile(const std::string& strPath, int nStyle, std::string& strError);

// The model's first stitch generator; null without one.
CGenerator* FindStitchGenerator(CTreeModel& model);
