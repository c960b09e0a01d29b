#pragma once
// A trunk whose open tip (the trunk keeps its radius to the end) is closed by a cap generator placed by
// "Generation:Shared:Extend parent", as the cap tests, the command-line export and the cap journey use it.
#include <string>

class CGenerator;
class CSampleTreeKit;

// Opens the kit's trunk at its tip and adds a cap generator below it with the extend style nStyle (1 "Any",
// 7 "Bottom") and one cap per end, not displaced. Null, with the missing names in the kit's errors, when the set-up failed.
CGenerator* AddTrunkCap(CSampleTreeKit& kit, int nStyle = 1);

// Writes the capped trunk, stood up for viewing, as a model file. False, with what went wrong in strError, when
// the set-up missed a name or the file was not written. The host (g_pSysApp) is the caller's.
bool WriteCappedTrunkModelFile(const std::string& strPath, std::string& strError);
