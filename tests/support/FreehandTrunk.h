#pragma once
// The bundled trunk edited with the free-hand tools, as the free-hand tests, the command-line export and the
// free-hand journey use it: trimmed (style 0) at 60 % of its length, its upper half bent toward the trunk
// frame's X axis, and one click placement in group 1 on it that a child branch generator taking click group 1
// grows into a short branch.
#include "oxacommon/OxaVector.h"

#include <string>

class CBranchNode;
class CGenerator;
class CSampleTreeKit;

struct SFreehandTrunk
{
        static constexpr float c_fTrimFraction = 0.6f; // of the trunk's spine length
        static constexpr float c_fBendPivot = 0.5f;    // the bend acts from half the spine on ...
        static constexpr float c_fBendGrab = 1.0f;     // ... to its tip
        static constexpr float c_fBendReach = 4.0f;    // how far the tip is pulled, along the frame's X axis
        static constexpr float c_fClickStart = 0.3f;   // where the click sits along the trunk
        static constexpr float c_fChildLength = 3.0f;

        // Filled by EditTrunkByHand from the model it computed.
        float m_fSpineLength = 0.0f; // of the untrimmed trunk
        float m_fRingSpacing = 0.0f; // the largest distance between neighbouring rings of the trunk
        // The horizontal unit direction the bend pulls the tip toward: the trunk frame's X axis (the bend's
        // grab offset is stored in the frame of its pivot).
        OxaVec3 m_vecBendTarget;
};

// Edits the computed kit's trunk node by hand and adds the click-placed child generator ("Clicked", level 1,
// no placements of its own). Null, with the missing names in the kit's errors, when the set-up failed.
CGenerator* EditTrunkByHand(CSampleTreeKit& kit, SFreehandTrunk& sFacts);

// Builds the bundled trunk, edits it by hand and writes it as a model file. False, with what went wrong in
// strError, when the set-up missed a name or the file was not written. The host (g_pSysApp) is the caller's.
bool WriteFreehandTrunkModelFile(const std::string& strPath, std::string& strError, SFreehandTrunk* pFacts = nullptr);
