// The weld ring under growth: the finished ring kept relative to the growth record, and put back onto the
// parent's surface at each growth step.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/Skin.h"

#include <cmath>

namespace
{
// Carries a finished weld ring through growth without building it anew. StoreWeldRingForGrowth
// turns the ring points into offsets from the growth start, measured in the branch's frame, and
// keeps them in the growth record. ReweldForGrowth turns those offsets by the current frame into
// directions and casts rays along them from the branch position to find the parent's surface
// again. The store has to run first, on a finished ring, as the reweld does nothing without stored
// points.
OxaVec3 GrowthWeldPosition(const SSkinVertex& sVertex)
{
    return OxaVec3(sVertex.in_vPosition.x, sVertex.in_vPosition.y, sVertex.in_vPosition.z);
}

void StoreGrowthWeldList(const std::vector<SSkinVertex>& vecRing, std::vector<OxaVec3>& vecStored,
                         const OxaVec3& vecBase, const OxaMatrix3& matInverse)
{
    vecStored.resize(vecRing.size());
    for (size_t i = 0; i < vecRing.size(); ++i)
        vecStored[i] = TransformByMatrix3x3(GrowthWeldPosition(vecRing[i]) - vecBase, matInverse);
}
} // namespace

void CBranchNode::StoreWeldRingForGrowth()
{
    if (m_pGrowth == nullptr || m_pWeldRing == nullptr)
        return;
    if (m_pGrowth->m_pSavedWeldRing == nullptr)
        m_pGrowth->m_pSavedWeldRing = std::make_unique<SGrowthWeldRing>();
    SGrowthWeldRing& sStored = *m_pGrowth->m_pSavedWeldRing;
    // A branch whose weld failed, or that does not weld, keeps no ring to carry.
    if ((m_uBranchFlags & c_uBranchWeldRing) == 0)
    {
        sStored.m_vecRingA.clear();
        sStored.m_vecRingB.clear();
        sStored.m_vecRingC.clear();
        return;
    }
    // Inverted as a copy, so m_matFrame stays intact; ReweldForGrowth later applies the frame of
    // that moment to undo this.
    OxaMatrix3 matInverse = m_matFrame;
    matInverse.Invert();
    const OxaVec3& vecBase = m_pGrowth->m_vecStart;
    sStored.m_vecCentre = TransformByMatrix3x3(m_pWeldRing->m_vecCentre - vecBase, matInverse);
    StoreGrowthWeldList(m_pWeldRing->m_vecRingA, sStored.m_vecRingA, vecBase, matInverse);
    StoreGrowthWeldList(m_pWeldRing->m_vecRingB, sStored.m_vecRingB, vecBase, matInverse);
    StoreGrowthWeldList(m_pWeldRing->m_vecRingC, sStored.m_vecRingC, vecBase, matInverse);
}

bool CBranchNode::ReweldForGrowth()
{
    if (m_pGrowth == nullptr || m_pGrowth->m_pSavedWeldRing == nullptr)
        return true;
    const SGrowthWeldRing& sStored = *m_pGrowth->m_pSavedWeldRing;
    // Lists cleared for a branch without a weld end here as success; false is kept for a missing
    // surface or a ray that misses.
    if (sStored.m_vecRingA.empty() && sStored.m_vecRingB.empty() && sStored.m_vecRingC.empty())
        return true;
    CNode* pParent = GetParentNode();
    CNode* pOwner = pParent != nullptr ? pParent->GetSurfaceNode() : nullptr;
    if (pOwner == nullptr)
        return false;
    if (m_pWeldRing == nullptr)
        m_pWeldRing = new SWeldRing();

    SGrowthState sParent;
    // The parent's scale stretches only the centre offset; the ring points need none, as just
    // their directions are used.
    const float m = pParent->GetGrowthInfo(sParent) ? sParent.fTypeScale : 1.0f;
    const OxaVec3 vecStart = m_vecPos;
    const OxaVec3 vecCentre = TransformByMatrix3x3(sStored.m_vecCentre, m_matFrame);
    m_pWeldRing->m_vecCentre = vecStart + vecCentre * m;
    // Unborn, every ray runs along the growth direction; fully grown, each follows its stored point.
    const float fUngrown = 1.0f - m_fGrowthScale;
    // The fourth power lets the stored shape take over early: at growth scale 0.5, w is 0.0625, so
    // little of the growth direction is left.
    const float w = fUngrown * fUngrown * fUngrown * fUngrown;
    const OxaVec3 vecGrowth = vecCentre.Length() > 0.0f ? vecCentre.Normalized() : m_matFrame.GetColumn(2) * -1.0f;

    auto fnReweld = [&](const std::vector<OxaVec3>& vecStored, std::vector<SSkinVertex>& vecRing, bool bExtras) {
        vecRing.resize(vecStored.size());
        if (bExtras)
            m_pWeldRing->m_vecRingAExtras.resize(vecStored.size());
        for (size_t i = 0; i < vecStored.size(); ++i)
        {
            OxaVec3 d = TransformByMatrix3x3(vecStored[i], m_matFrame);
            if (d.Length() > 0.0f)
                d.Normalize();
            d = d + (vecGrowth - d) * w;
            if (d.Length() > 0.0f)
                d.Normalize();
            // Cast into a copy, so a miss leaves this ring vertex as it was.
            SSkinVertex sVertex = vecRing[i];
            OxaMatrix3 matSurface;
            if (!pOwner->RayCastSurfacePoint(vecStart, d, sVertex, matSurface))
                return false;
            vecRing[i] = sVertex;
        }
        return true;
    };
    // The first ring with a miss ends the chain: its earlier vertices have already moved, and the
    // rings after it are not touched.
    return fnReweld(sStored.m_vecRingA, m_pWeldRing->m_vecRingA, true) &&
           fnReweld(sStored.m_vecRingB, m_pWeldRing->m_vecRingB, false) &&
           fnReweld(sStored.m_vecRingC, m_pWeldRing->m_vecRingC, false);
}
