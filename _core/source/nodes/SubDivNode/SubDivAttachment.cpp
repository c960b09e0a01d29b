// A SubDiv node serving its children: the claim of faces of its cage around a child's start, with the rim of the
// hole handed back as a ring of this node's cage vertices, and their release.
#include "nodes/SubDivNode/SubDivNode.h"

#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/CageNode/CageFaceClaim.h"

#include <algorithm>

namespace
{
// The node's cage as the claim sees it: the polygons give the corner positions and the flags, the face records
// the corner indices into the ring vertices; only faces present in both lists count.
class CSubDivCageFaceView final : public CCageFaceView
{
    public:
        explicit CSubDivCageFaceView(CSubDivNode& node) : m_node(node) {}

        size_t GetFaceCount() const override
        {
            return std::min(m_node.m_vecCageFaces.size(), m_node.m_vecCagePolygons.size());
        }
        OxaVec3 GetCorner(size_t nFace, int nCorner) const override
        {
            return m_node.m_vecCagePolygons[nFace].m_aCorners[nCorner].m_vecPosition;
        }
        int32_t GetCornerId(size_t nFace, int nCorner) const override
        {
            return m_node.m_vecCageFaces[nFace].m_anCorners[nCorner];
        }
        bool IsOffered(size_t nFace) const override
        {
            const SCagePolygon& sPolygon = m_node.m_vecCagePolygons[nFace];
            if (sPolygon.m_bFree == 0 || sPolygon.m_bAttachable == 0 || sPolygon.m_nCornerCount != 4)
                return false;
            for (const int32_t nId : m_node.m_vecCageFaces[nFace].m_anCorners)
                if (nId < 0 || static_cast<size_t>(nId) >= m_node.m_vecCageVertices.size())
                    return false;
            return true;
        }
        void SetFree(size_t nFace, bool bFree) override
        {
            m_node.m_vecCagePolygons[nFace].m_bFree = bFree ? 1 : 0;
            m_node.m_vecCageFaces[nFace].m_uFree = bFree ? 1 : 0;
        }
        bool GetVertexPosition(int32_t nId, OxaVec3& vecPosition) const override
        {
            if (nId < 0 || static_cast<size_t>(nId) >= m_node.m_vecCageVertices.size())
                return false;
            vecPosition = m_node.m_vecCageVertices[static_cast<size_t>(nId)].m_vecPosition;
            return true;
        }

    private:
        CSubDivNode& m_node;
};
} // namespace

int CSubDivNode::AttachChild(OxaVec3& vecPosition, float& fAttachmentAngle, float& fParentUTiles,
                             const OxaMatrix3& matChildFrame, std::vector<SSubDivCageVertex>& vecRing, float fRadius,
                             float fUpperSpread, float fLowerSpread, float /*fExtra*/,
                             std::vector<int32_t>& vecUsedFaces, bool /*bFlag*/)
{
    vecUsedFaces.clear();
    if (FindSubDCage() == nullptr || m_bAttachFailed)
        return 4;
    fParentUTiles = m_fBaseUTiles;
    // No rim is ever left from an earlier attachment: the ring is either this claim's or empty.
    vecRing.clear();
    const std::lock_guard<std::mutex> lock(GetCageFaceLock());
    CSubDivCageFaceView view(*this);
    if (view.GetFaceCount() == 0)
        return 1;
    SCageClaim sClaim;
    // The child's axis is its normal row, the image of (0, 1, 0).
    const ECageClaimResult eResult = ClaimCageFaces(view, vecPosition, matChildFrame.GetColumn(1), fRadius,
                                                    fUpperSpread, fLowerSpread, SCageClaimOptions(), sClaim);
    vecUsedFaces = sClaim.m_vecFaces;
    fAttachmentAngle = sClaim.m_fAngle;
    if (eResult == ECageClaimResult::eNoFaceOnLine)
        return 1;
    vecPosition = sClaim.m_vecHit;
    if (eResult != ECageClaimResult::eAttached)
        return 1;
    vecRing.reserve(sClaim.m_vecRing.size());
    for (const int32_t nId : sClaim.m_vecRing)
        vecRing.push_back(m_vecCageVertices[static_cast<size_t>(nId)]);
    return 0;
}

void CSubDivNode::ReleaseFaces(std::vector<int32_t>& vecUsedFaces)
{
    {
        const std::lock_guard<std::mutex> lock(GetCageFaceLock());
        CSubDivCageFaceView view(*this);
        const size_t nFaces = view.GetFaceCount();
        for (const int32_t nFace : vecUsedFaces)
            if (nFace >= 0 && static_cast<size_t>(nFace) < nFaces)
                view.SetFree(static_cast<size_t>(nFace), true);
    }
    vecUsedFaces.clear();
}

void CSubDivNode::CarryChildClaims()
{
    // Children about to be placed again drop the claims they made on the old cage (releasing those would free a
    // sibling's new claim); the others keep their holes in the new one.
    const bool bChildrenPlacedAgain = TestState(c_uiStateChildrenDirty);
    const std::lock_guard<std::mutex> lock(GetCageFaceLock());
    CSubDivCageFaceView view(*this);
    const size_t nFaces = view.GetFaceCount();
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
    {
        std::vector<int32_t>* pClaimed = nullptr;
        CNode* pChild = GetChildNode(i);
        if (auto* pSubDiv = dynamic_cast<CSubDivNode*>(pChild))
            pClaimed = &pSubDiv->m_vecUsedParentFaces;
        else if (auto* pBranch = dynamic_cast<CBranchNode*>(pChild); pBranch != nullptr)
            if (SubDAttachment* pRecord = pBranch->GetSubDAttachment(false))
                pClaimed = &pRecord->m_vecClaimed;
        if (pClaimed == nullptr)
            continue;
        if (bChildrenPlacedAgain)
            pClaimed->clear();
        else
            for (const int32_t nFace : *pClaimed)
                if (nFace >= 0 && static_cast<size_t>(nFace) < nFaces)
                    view.SetFree(static_cast<size_t>(nFace), false);
    }
}
