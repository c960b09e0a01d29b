/*
 * Holds both records as function-local statics, built on first use and handed out by reference to
 * one shared instance.
 */
#include "nodes/StitchNode/StitchPlacementRecord.h"

SStitchPlacement& StitchPlacementClipboard()
{
    static SStitchPlacement s_sClipboard;
    return s_sClipboard;
}

SPendingStitchAnchor& PendingStitchAnchor()
{
    static SPendingStitchAnchor s_sPending;
    return s_sPending;
}

void SetPendingStitchAnchor(const OxaVec3& vecPosition, const OxaMatrix3& matFrame, const SGuid& guidGenerator)
{
    // An anchor not yet taken is overwritten.
    SPendingStitchAnchor& sPending = PendingStitchAnchor();
    sPending.m_ucValid = 1;
    sPending.m_vecPosition = vecPosition;
    sPending.m_matFrame = matFrame;
    sPending.m_guidGenerator = guidGenerator;
}

void ClearPendingStitchAnchor()
{
    // Resets the shared record in place, m_ucValid back to 0; copy needed values out first.
    PendingStitchAnchor() = SPendingStitchAnchor();
}
