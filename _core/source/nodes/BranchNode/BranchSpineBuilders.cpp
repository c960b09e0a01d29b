// The spine builders the spine phase runs in its order besides spine construction, the weld ring, shape control and
// droop. Freehand bends are still to come and leave the spine as it is.
#include "nodes/BranchNode/BranchNode.h"

#include "assets/Assets.h"
#include "nodes/BranchNode/BranchPropertyIndex.h"

void CBranchNode::ApplyFreehandBends() {}

void CBranchNode::ComputeDecoratorSkin(SBranchSkinRecord& sRecord, int nLevel)
{
    if (nLevel == 0)
        sRecord.Empty();
}

template <class TMask>
bool CBranchNode::AcceptAttachmentByElevationAndSlope(const OxaMatrix3& /*matFrame*/, const TMask& /*sMask*/,
                                                      const OxaVec3& /*vecPos*/)
{
    return true;
}

template <class TMask>
bool CBranchNode::AcceptAttachmentByUvArea(const OxaMatrix3& /*matFrame*/, const TMask& /*sMask*/,
                                           const OxaVec3& /*vecPos*/)
{
    return true;
}

template <class TMask>
bool CBranchNode::AcceptAttachmentByMask(const OxaMatrix3& /*matFrame*/, const TMask& /*sMask*/,
                                         const OxaVec3& /*vecPos*/)
{
    return true;
}

template bool CBranchNode::AcceptAttachmentByElevationAndSlope(const OxaMatrix3&, const CAssets::SMask&,
                                                               const OxaVec3&);
template bool CBranchNode::AcceptAttachmentByUvArea(const OxaMatrix3&, const CAssets::SMask&, const OxaVec3&);
template bool CBranchNode::AcceptAttachmentByMask(const OxaMatrix3&, const CAssets::SMask&, const OxaVec3&);

int CBranchNode::ComputeSubDAttachment(const OxaVec3& /*vecStart*/, const OxaMatrix3& /*matFrame*/, float /*fRadius*/,
                                       float /*fUpper*/, float /*fLower*/, float /*fRelax*/, bool /*bRectangular*/)
{
    return 0;
}

void CBranchNode::ReleaseSubDFaces(SubDAttachment* /*pChild*/, bool /*bMark*/) {}
