#pragma once
// A trunk carrying fins of the built-in fin mesh (no material), as the fin tests, the command-line export and the
// fin journey use it: "Orientation:Style" "Protrusion", roll 0, no flip, placed by Classic placement. A fin of
// size 1 spans half the trunk's girth; the model file's fins are smaller and lean down the trunk, so that a view
// from above the ground sees their faces.
#include <string>

class CGenerator;
class CSampleTreeKit;

// The model file's fins: "Fins:Size" and "Orientation:Start angle".
constexpr float c_fFileFinSize = 0.6f;
constexpr float c_fFileFinStartAngle = -0.25f;

// Adds a fin generator below the kit's trunk with nCount fins of "Fins:Size" fSize and "Orientation:Start angle"
// fStartAngle on it. Null, with the missing names in the kit's errors, when the set-up failed.
CGenerator* AddTrunkFins(CSampleTreeKit& kit, int nCount = 6, float fSize = 1.0f, float fStartAngle = 0.0f);

// Writes the finned trunk (six fins of the file's size and angle), stood up for viewing, as a model file. False,
// with what went wrong in strError, when the set-up missed a name or the file was not written. The host
// (g_pSysApp) is the caller's.
bool WriteFinnedTrunkModelFile(const std::string& strPath, std::string& strError);
