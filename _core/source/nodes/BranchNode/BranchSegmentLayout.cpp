// Segment layout, simplified: every spine point becomes one ring. The reduction by the segment settings, the
// levels of detail and the resolution, and the turning and smoothing of the ring frames, come later.
#include "BranchNode.h"

#include "SpineFrame.h"

void CBranchNode::LayoutSegments(SBranchSkinRecord& sTarget, SBranchSkinRecord* pLengthRecord, float /*fLodAmount*/)
{
    std::vector<SFrameVertex>& vecRings = sTarget.m_vecRings;
    vecRings.assign(m_vecSpine.begin(), m_vecSpine.end());
    const float fDistance = AssignSpineDistances(vecRings);
    if (pLengthRecord == nullptr)
        return;
    pLengthRecord->m_fLength = fDistance;
    if (pLengthRecord == &m_sSkin)
    {
        OxaBox box = GetBoundingBox();
        for (const SFrameVertex& sRing : vecRings)
            box.ExpandToInclude(sRing.m_vecPosition);
        SetBoundingBox(box);
    }
}
