// The spine builders the spine phase runs in its order besides spine construction, the weld ring, shape control and
// droop. The hand-drawn weld and freehand bends are still to come and leave the spine as it is.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchPropertyIndex.h"

void CBranchNode::ComputeHandDrawnWeldRing() {}

void CBranchNode::ApplyFreehandBends() {}

void CBranchNode::ComputeDecoratorSkin(SBranchSkinRecord& sRecord, int nLevel)
{
    if (nLevel == 0)
        sRecord.Empty();
}

bool CBranchNode::AcceptAttachmentByElevationAndSlope(const OxaMatrix3& /*matFrame*/, const void* /*pMask*/,
                                                      const OxaVec3& /*vecPos*/)
{
    return true;
}

bool CBranchNode::AcceptAttachmentByUvArea(const OxaMatrix3& /*matFrame*/, const void* /*pMask*/,
                                           const OxaVec3& /*vecPos*/)
{
    return true;
}

bool CBranchNode::AcceptAttachmentByMask(const OxaMatrix3& /*matFrame*/, const void* /*pMask*/,
                                         const OxaVec3& /*vecPos*/)
{
    return true;
}

int CBranchNode::ComputeSubDAttachment(const OxaVec3& /*vecStart*/, const OxaMatrix3& /*matFrame*/, float /*fRadius*/,
                                       float /*fUpper*/, float /*fLower*/, float /*fRelax*/, bool /*bRectangular*/)
{
    return 0;
}

void CBranchNode::ReleaseSubDFaces(SubDAttachment* /*pChild*/, bool /*bMark*/) {}
