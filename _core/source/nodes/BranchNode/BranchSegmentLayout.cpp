// Segment layout, simplified: every spine point becomes one ring. The reduction by the segment settings, the
// levels of detail and the resolution, and the turning and smoothing of the ring frames, come later.
#include "BranchNode.h"

void CBranchNode::LayoutSegments(SBranchSkinRecord& sTarget, SBranchSkinRecord* pLengthRecord, float /*fLodAmount*/)
{
    std::vector<SFrameVertex>& vecRings = sTarget.m_vecRings;
    vecRings.assign(m_vecSpine.begin(), m_vecSpine.end());
    float fDistance = 0.0f;
    for (size_t i = 0; i < vecRings.size(); ++i)
    {
        if (i > 0)
            fDistance += (vecRings[i].m_vecPosition - vecRings[i - 1].m_vecPosition).Length();
        vecRings[i].m_fDistance = fDistance;
    }
    for (SFrameVertex& sRing : vecRings)
        sRing.m_fT = fDistance > 0.0f ? sRing.m_fDistance / fDistance : 0.0f;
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
