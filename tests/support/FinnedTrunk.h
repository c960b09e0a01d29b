#pragma once
// A trunk carrying fins of the built-in fin mesh (no material), as the fin tests, the command-line export and the
// fin journey use it: "Orientation:Style" "Protrusion", start angle 0, roll 0, size 1, no flip, placed by
// Classic placement. A fin of size 1 spans half the trunk's girth; the model file's fins are 0.3.
#include <string>

class CGenerator;
class CSampleTreeKit;

// Adds a fin generator below the kit's trunk with nCount fins of "Fins:Size" fSize on it. Null, with the missing names in the kit's
// errors, when the set-up failed.
CGenerator* AddTrunkFins(CSampleTreeKit& kit, int nCount = 6, float fSize = 1.0f);

// Writes the finned trunk, stood up for viewing, as a model file. False, with what went wrong in strError, when
// the set-up missed a name or the file was not written. The host (g_pSysApp) is the caller's.
bool WriteFinnedTrunkModelFile(const std::string& strPath, std::string& strError);
