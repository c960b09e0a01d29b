#pragma once
// A tree of SubDiv generators as the SubDiv export, journey and command-line tests use it: beside the kit's own
// trunk (hidden), a Cage generator refining at level 1 with a SubDiv trunk stood up on it and a SubDiv child
// leaving the trunk half way up at a right angle, both with a constant radius.
#include <string>

class CGenerator;
class CSampleTreeKit;

struct SSubDivTree
{
        CGenerator* m_pCages = nullptr;
        CGenerator* m_pTrunks = nullptr;   // one SubDiv node
        CGenerator* m_pChildren = nullptr; // one SubDiv node on the trunk
};

// Adds the generators to the kit's model. All null, with the missing names in the kit's errors, when the set-up
// failed.
SSubDivTree AddSubDivTree(CSampleTreeKit& kit);

// Writes that tree as a model file. False, with what went wrong in strError, when the set-up missed a name or the
// file was not written. The host (g_pSysApp) is the caller's.
bool WriteSubDivTreeModelFile(const std::string& strPath, std::string& strError);
