#pragma once
// The two placements a stitch can be moved to that outlive any one model: the placement the stitch tools copy
// ("Settings:Tools:Copy placement", pasted any number of times, in any open model) and the anchor a conversion
// in place leaves for the stitch it created. Both live for the program run and are read and written on the
// GUI thread and by the serial stitch placement only; they are not locked.
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>

// A world position and frame for a stitch; m_ucValid is 1 once it holds one.
struct SStitchPlacement
{
        uint8_t m_ucValid = 0;
        OxaVec3 m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaMatrix3 m_matFrame;
};

// The anchor a conversion in place hands to the stitch generator it made (m_guidGenerator): the first node of
// that generator placed as a Band stitch with "Use existing maps" takes it, and the record is cleared then, so
// no later stitch, of this model or another, jumps to the old conversion position. Opening or closing a model
// clears it too.
struct SPendingStitchAnchor : SStitchPlacement
{
        SGuid m_guidGenerator;
};

// The copied placement (never cleared).
SStitchPlacement& StitchPlacementClipboard();
// The pending conversion anchor.
SPendingStitchAnchor& PendingStitchAnchor();
// Leaves the anchor at a world position and frame for the nodes of the stitch generator guidGenerator.
void SetPendingStitchAnchor(const OxaVec3& vecPosition, const OxaMatrix3& matFrame, const SGuid& guidGenerator);
void ClearPendingStitchAnchor();
