#pragma once
// A trunk carrying one knot generator with one knot at a position along it, as the knot tests, the command-line
// export and the knot journey use it.
#include <string>

class CGenerator;
class CSampleTreeKit;

// Adds a knot generator below the kit's trunk with one knot at fPosition along it ("Generation:First" and
// "Generation:Last"). With bQuiet every noise amount of the knot is 0, so that its rings show their shape alone.
// Null, with the missing names in the kit's errors, when the set-up failed.
CGenerator* AddTrunkKnot(CSampleTreeKit& kit, float fPosition = 0.5f, bool bQuiet = true);

// Writes the knotted trunk (one quiet knot at 0.5 of "Outer:Size" fSize), stood up for viewing, as a model file.
// False, with what went wrong in strError, when the set-up missed a name or the file was not written. The host
// (g_pSysApp) is the caller's.
bool WriteKnottedTrunkModelFile(const std::string& strPath, std::string& strError, float fSize = 0.25f);
