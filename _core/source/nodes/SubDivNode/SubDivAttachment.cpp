// A SubDiv node serving its SubDiv children: the claim of faces of its cage around a child's start, and their
// release.
#include "nodes/SubDivNode/SubDivNode.h"

#include <algorithm>

int CSubDivNode::AttachChild(OxaVec3& /*vecPosition*/, float& /*fAttachmentAngle*/, float& fParentUTiles,
                             const OxaMatrix3& /*matChildFrame*/, std::vector<SSubDivCageVertex>& /*vecRing*/,
                             float /*fRadius*/, float /*fUpperSpread*/, float /*fLowerSpread*/, float /*fExtra*/,
                             std::vector<int32_t>& vecUsedFaces, bool /*bFlag*/)
{
    vecUsedFaces.clear();
    if (FindSubDCage() == nullptr || m_bAttachFailed)
        return 4;
    fParentUTiles = m_fBaseUTiles;
    // The claim itself needs this node's cage faces, which its geometry phase does not build yet.
    return 1;
}

void CSubDivNode::ReleaseFaces(std::vector<int32_t>& vecUsedFaces)
{
    const size_t nFaces = std::min(m_vecCageFaces.size(), m_vecCagePolygons.size());
    for (const int32_t nFace : vecUsedFaces)
        if (nFace >= 0 && static_cast<size_t>(nFace) < nFaces)
        {
            m_vecCageFaces[static_cast<size_t>(nFace)].m_uFree = 1;
            m_vecCagePolygons[static_cast<size_t>(nFace)].m_bFree = 1;
        }
    vecUsedFaces.clear();
}
