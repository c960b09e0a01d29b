// The spine builders the spine phase runs in its order. The straight spine is simplified; the hand-drawn
// spine and weld, the weld ring, shape control, freehand bends and droop are still to come and leave the
// spine as it is.
#include "BranchNode.h"

#include "BranchPropertyIndex.h"

#include <algorithm>

void CBranchNode::ComputeSpine()
{
    const int nPoints = std::max(GetEffectiveInt(BranchProperty::eSegmentsAccuracy), 2);
    const float fLength = ComputeNominalLength();
    const OxaVec3 vecAxis = m_matFrame.GetColumn(2);
    m_vecSpine.assign(static_cast<size_t>(nPoints), SFrameVertex());
    for (int i = 0; i < nPoints; ++i)
    {
        SFrameVertex& sPoint = m_vecSpine[static_cast<size_t>(i)];
        const float t = static_cast<float>(i) / static_cast<float>(nPoints - 1);
        sPoint.m_vecAxisA = m_matFrame.GetColumn(0);
        sPoint.m_vecAxisB = m_matFrame.GetColumn(1);
        sPoint.m_vecAxisC = vecAxis;
        sPoint.m_vecPosition = m_vecPos + vecAxis * (t * fLength);
        sPoint.m_fDistance = t * fLength;
        sPoint.m_fT = t;
        sPoint.m_fRadius = m_fStartRadius;
        sPoint.m_fRadius2 = m_fStartRadius;
    }
    m_fSpineLength = fLength;
    m_fReportedLength = fLength;
}

void CBranchNode::ComputeHandDrawnSpine(bool /*bParentIsMesh*/) {}

void CBranchNode::ComputeHandDrawnWeldRing() {}

void CBranchNode::StoreWeldRingForGrowth() {}

void CBranchNode::ComputeWeldRing(bool /*bManySiblings*/) {}

void CBranchNode::ComputeShapeControl() {}

void CBranchNode::ApplyFreehandBends() {}

void CBranchNode::Droop() {}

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
