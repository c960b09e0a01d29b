// The shape extension of a branch that grows out of a stitch with extension shaping: the rings within the
// stitch's shaping length are pulled onto the surface the stitch joins, weighted by its profile.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/Skin.h"

#include <omp.h>

void CBranchNode::ShapeExtension(SBranchSkinRecord& sRecord, size_t nRing, CNode& stitch, float fAcceptance,
                                 float fPullIn, float fShape, bool bSerial)
{
    const std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;
    if (nRing >= vecRings.size() || skin.m_pVertices == nullptr || fShape == 0.0f)
        return;
    const SFrameVertex& sRing = vecRings[nRing];
    const int n = sRing.m_nVertexCount;
    if (n <= 0 || sRing.m_nFirstVertex < 0 ||
        static_cast<uint64_t>(sRing.m_nFirstVertex) + static_cast<uint64_t>(n) > skin.m_uiNumVertices)
        return;
    const OxaVec3 C = sRing.m_vecPosition;
    const float fKeep = 1.0f - fPullIn;

#pragma omp parallel for schedule(static) if (!bSerial)
    for (int k = 0; k < n; ++k)
    {
        SSkinVertex& sVertex = skin.m_pVertices[sRing.m_nFirstVertex + k];
        const OxaVec3 P = sVertex.in_vPosition.GetXYZ();
        const OxaVec3 r = (P - C).Normalized();
        // The ring's own centre first, then the earlier centres down to the first ring; the offset found
        // from an earlier centre is applied from this ring's centre.
        for (size_t j = nRing + 1; j-- > 0;)
        {
            const OxaVec3 Cj = vecRings[j].m_vecPosition;
            SSkinVertex sHit;
            OxaMatrix3 matHit;
            if (!stitch.RayCastSurfacePoint(Cj, r, sHit, matHit))
                continue;
            const OxaVec3 H = sHit.in_vPosition.GetXYZ();
            if (!((H - Cj).Length() < fAcceptance))
                continue;
            const OxaVec3 vecTarget = C + (H - Cj) * fKeep;
            sVertex.in_vPosition.SetXYZ(P + (vecTarget - P) * fShape);
            break;
        }
    }
}
