// The attachment of a child branch to this branch's subdivision cage: the child's start line picks a face,
// the faces around it within the child's footprint are claimed, the start is snapped onto the cage and the
// loop of cage vertices around the claimed patch becomes the child's boundary.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/CageNode/CageFaceClaim.h"
#include "nodes/SubDivNode/SubDivNode.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace
{
bool IsFree(const SubDAttachment& sRecord, size_t k)
{
    const SSubDFace& sFace = sRecord.m_vecFaces[k];
    return sFace.m_uFree != 0 && sFace.m_uUsable != 0;
}

// Claims (0) or frees (1) face k: its two bytes, and its polygon in the surface the cage refines, so that a
// claimed face leaves the hole the child's joint closes. The polygons of the offered faces follow the joint's.
void SetFaceFree(SubDAttachment& sRecord, size_t k, uint8_t uFree)
{
    sRecord.m_vecFaces[k].m_uFree = uFree;
    sRecord.m_vecFaceInfo[k].m_uFree = uFree;
    const size_t nFaces = sRecord.m_vecFaces.size();
    if (sRecord.m_vecFaceRecords.size() >= nFaces)
        sRecord.m_vecFaceRecords[sRecord.m_vecFaceRecords.size() - nFaces + k].m_bFree = uFree;
}

// A branch's offered faces as the claim sees them: corners from the face list, corner IDs from the face records,
// positions from the cage vertex table.
class CBranchCageFaceView final : public CCageFaceView
{
    public:
        explicit CBranchCageFaceView(SubDAttachment& sRecord) : m_sRecord(sRecord) {}

        size_t GetFaceCount() const override
        {
            return std::min(m_sRecord.m_vecFaces.size(), m_sRecord.m_vecFaceInfo.size());
        }
        OxaVec3 GetCorner(size_t nFace, int nCorner) const override
        {
            return m_sRecord.m_vecFaces[nFace].m_avecCorners[nCorner];
        }
        int32_t GetCornerId(size_t nFace, int nCorner) const override
        {
            return m_sRecord.m_vecFaceInfo[nFace].m_anVertexIds[nCorner];
        }
        bool IsOffered(size_t nFace) const override { return IsFree(m_sRecord, nFace); }
        void SetFree(size_t nFace, bool bFree) override { SetFaceFree(m_sRecord, nFace, bFree ? 1 : 0); }
        bool GetVertexPosition(int32_t nId, OxaVec3& vecPosition) const override
        {
            if (nId < 0 || static_cast<size_t>(nId) >= m_sRecord.m_vecVertices.size())
                return false;
            vecPosition = m_sRecord.m_vecVertices[static_cast<size_t>(nId)].m_vecPosition;
            return true;
        }

    private:
        SubDAttachment& m_sRecord;
};
} // namespace

bool CBranchNode::HasFailedAttachment() const
{
    return m_pSubDAttachment != nullptr && m_pSubDAttachment->m_bFailed != 0;
}

const std::vector<SSubDFace>* CBranchNode::GetAttachmentFaces() const
{
    return m_pSubDAttachment != nullptr ? &m_pSubDAttachment->m_vecFaces : nullptr;
}

bool CBranchNode::RequiresSerialChildGeneration() const
{
    return IsSubDSkin();
}

bool CBranchNode::IsSubDSource(const std::vector<OxaProperty*>& vecProperties, bool /*bState*/) const
{
    const auto nRecord = static_cast<size_t>(BranchProperty::eSkinType);
    if (nRecord >= vecProperties.size() || vecProperties[nRecord] == nullptr)
        return false;
    const int nType = vecProperties[nRecord]->GetClampedInt();
    return nType == 1 || nType == 2;
}

void CBranchNode::ReleaseSubDFaces(std::vector<int32_t>& vecClaimed)
{
    {
        const std::lock_guard<std::mutex> lock(GetCageFaceLock());
        if (m_pSubDAttachment != nullptr)
        {
            SubDAttachment& sRecord = *m_pSubDAttachment;
            for (const int32_t nFace : vecClaimed)
            {
                if (nFace < 0 || static_cast<size_t>(nFace) >= sRecord.m_vecFaces.size() ||
                    static_cast<size_t>(nFace) >= sRecord.m_vecFaceInfo.size())
                    continue;
                SetFaceFree(sRecord, static_cast<size_t>(nFace), 1);
            }
        }
    }
    vecClaimed.clear();
}

void CBranchNode::CarryChildClaims()
{
    if (m_pSubDAttachment == nullptr)
        return;
    const bool bChildrenPlacedAgain = TestState(c_uiStateChildrenDirty);
    const std::lock_guard<std::mutex> lock(GetCageFaceLock());
    SubDAttachment& sRecord = *m_pSubDAttachment;
    const size_t nFaces = std::min(sRecord.m_vecFaces.size(), sRecord.m_vecFaceInfo.size());
    const size_t nChildren = GetChildObjectCount();
    for (size_t i = 0; i < nChildren; ++i)
    {
        auto* pChild = dynamic_cast<CBranchNode*>(GetChildNode(i));
        if (pChild == nullptr || pChild->m_pSubDAttachment == nullptr)
            continue;
        std::vector<int32_t>& vecClaimed = pChild->m_pSubDAttachment->m_vecClaimed;
        if (bChildrenPlacedAgain)
            vecClaimed.clear();
        else
            for (const int32_t nFace : vecClaimed)
                if (nFace >= 0 && static_cast<size_t>(nFace) < nFaces)
                    SetFaceFree(sRecord, static_cast<size_t>(nFace), 0);
    }
}

int CBranchNode::ComputeSubDAttachment(OxaVec3& vecStart, float& fRoll, float& fParentUTiles,
                                       const OxaMatrix3& matFrame, SubDAttachment& sChild, float fRadius,
                                       float fUpper, float fLower, float /*fRelax*/, bool bRectangular)
{
    sChild.m_vecBoundary.clear();
    sChild.m_vecClaimed.clear();
    fRoll = 0.0f;
    if (FindSubDCage() == nullptr || HasFailedAttachment())
        return 4;
    if (m_pSubDAttachment == nullptr)
        return 3;
    const std::lock_guard<std::mutex> lock(GetCageFaceLock());
    SubDAttachment& sRecord = *m_pSubDAttachment;
    fParentUTiles = sRecord.m_fUTiles;
    const size_t nFaces = std::min(sRecord.m_vecFaces.size(), sRecord.m_vecFaceInfo.size());
    if (nFaces == 0)
        return 3;

    CBranchCageFaceView view(sRecord);
    SCageClaimOptions sOptions;
    sOptions.m_bRectangular = bRectangular;
    sOptions.m_bStrictWalk = true;
    SCageClaim sClaim;
    const ECageClaimResult eResult =
        ClaimCageFaces(view, vecStart, matFrame.GetColumn(1), fRadius, fUpper, fLower, sOptions, sClaim);
    sChild.m_vecClaimed = sClaim.m_vecFaces;
    if (eResult == ECageClaimResult::eNoFaceOnLine)
        return 3;
    if (eResult == ECageClaimResult::eBlockedFootprint)
        return 1;
    vecStart = sClaim.m_vecHit;
    fRoll = sClaim.m_fAngle;
    if (eResult != ECageClaimResult::eAttached)
        return 1;
    for (const int32_t nId : sClaim.m_vecRing)
        sChild.m_vecBoundary.push_back(sRecord.m_vecVertices[static_cast<size_t>(nId)]);
    return 0;
}

int CBranchNode::AttachToSubDParent(float& fRoll, float fUpper, float fLower, bool bRectangular)
{
    using namespace BranchProperty;
    CNode* pParent = GetParentNode();
    SubDAttachment& sRecord = *m_pSubDAttachment;
    if (auto* pParentBranch = dynamic_cast<CBranchNode*>(pParent))
        return pParentBranch->ComputeSubDAttachment(m_vecPos, fRoll, sRecord.m_fParentUTiles, m_matFrame, sRecord,
                                                    m_fStartRadius, fUpper, fLower,
                                                    GetEffectiveFloat(eSkinSubDRelaxScale), bRectangular);
    auto* pParentSubDiv = dynamic_cast<CSubDivNode*>(pParent);
    if (pParentSubDiv == nullptr)
        return 0;
    sRecord.m_vecBoundary.clear();
    std::vector<SSubDivCageVertex> vecRing;
    const int nCode = pParentSubDiv->AttachChild(m_vecPos, fRoll, sRecord.m_fParentUTiles, m_matFrame, vecRing,
                                                 m_fStartRadius, fUpper, fLower,
                                                 GetEffectiveFloat(eSkinSubDRelaxScale), sRecord.m_vecClaimed,
                                                 bRectangular);
    if (nCode != 0)
        return nCode;
    sRecord.m_vecBoundary.reserve(vecRing.size());
    for (const SSubDivCageVertex& sVertex : vecRing)
    {
        SSubDCageVertex& sPoint = sRecord.m_vecBoundary.emplace_back();
        sPoint.m_vecPosition = sVertex.m_vecPosition;
        sPoint.m_afTexCoord[0] = sVertex.m_fBaseU;
        sPoint.m_afTexCoord[1] = sVertex.m_fBaseV;
    }
    return 0;
}

void CBranchNode::ReleaseParentSubDFaces()
{
    if (m_pSubDAttachment == nullptr)
        return;
    CNode* pParent = GetParentNode();
    if (auto* pParentBranch = dynamic_cast<CBranchNode*>(pParent))
        pParentBranch->ReleaseSubDFaces(m_pSubDAttachment->m_vecClaimed);
    else if (auto* pParentSubDiv = dynamic_cast<CSubDivNode*>(pParent))
        pParentSubDiv->ReleaseFaces(m_pSubDAttachment->m_vecClaimed);
    else
        m_pSubDAttachment->m_vecClaimed.clear();
}
