// The attachment of a child branch to this branch's subdivision cage: the child's start line picks a face,
// the faces around it within the child's footprint are claimed, the start is snapped onto the cage and the
// loop of cage vertices around the claimed patch becomes the child's boundary.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "oxacommon/OxaProperty.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace
{
// The face bytes of every subdivision parent: sibling workers claim and release faces at once.
std::mutex g_faceLock;

constexpr float c_fHitEpsilon = 1e-6f;

// The line through vecStart along D against triangle (a, b, c); on a hit, the snapped point.
bool HitTriangle(const OxaVec3& vecStart, const OxaVec3& D, const OxaVec3& a, const OxaVec3& b, const OxaVec3& c,
                 OxaVec3& vecHit)
{
    const OxaVec3 e1 = b - a;
    const OxaVec3 e2 = c - a;
    const OxaVec3 p = Cross(D, e2);
    const float fDet = Dot(e1, p);
    if (!(fDet >= c_fHitEpsilon))
        return false;
    const OxaVec3 s = vecStart - a;
    const float fAlpha = Dot(s, p);
    if (!(fAlpha >= 0.0f && fAlpha <= fDet + c_fHitEpsilon))
        return false;
    const float fBeta = Dot(D, Cross(s, e1));
    if (!(fBeta >= 0.0f && fAlpha + fBeta <= fDet + c_fHitEpsilon))
        return false;
    const float fA = fAlpha / (fDet + c_fHitEpsilon);
    const float fB = fBeta / (fDet + c_fHitEpsilon);
    vecHit = a * (1.0f - fA - fB) + b * fA + c * fB;
    return true;
}

// Distance from P to segment [a, b] and the nearest point on it.
float SegmentDistance(const OxaVec3& P, const OxaVec3& a, const OxaVec3& b, OxaVec3& vecNearest)
{
    const OxaVec3 ab = b - a;
    const float fLength2 = Dot(ab, ab);
    float t = fLength2 > 0.0f ? Dot(P - a, ab) / fLength2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    vecNearest = a + ab * t;
    return (P - vecNearest).Length();
}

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
        const std::lock_guard<std::mutex> lock(g_faceLock);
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
    const std::lock_guard<std::mutex> lock(g_faceLock);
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
    const std::lock_guard<std::mutex> lock(g_faceLock);
    SubDAttachment& sRecord = *m_pSubDAttachment;
    fParentUTiles = sRecord.m_fUTiles;
    const size_t nFaces = std::min(sRecord.m_vecFaces.size(), sRecord.m_vecFaceInfo.size());
    if (nFaces == 0)
        return 3;

    // The face on the start line.
    const OxaVec3 D = matFrame.GetColumn(1);
    const OxaVec3 P0 = vecStart;
    size_t nHit = nFaces;
    OxaVec3 P = P0;
    for (size_t k = 0; k < nFaces && nHit == nFaces; ++k)
    {
        if (!IsFree(sRecord, k))
            continue;
        const OxaVec3* c = sRecord.m_vecFaces[k].m_avecCorners;
        if (HitTriangle(P0, D, c[2], c[1], c[0], P) || HitTriangle(P0, D, c[2], c[0], c[3], P))
            nHit = k;
    }
    if (nHit == nFaces)
        return 3;
    const OxaVec3* h = sRecord.m_vecFaces[nHit].m_avecCorners;
    const OxaVec3 D1 = ((h[1] - h[0]) + (h[2] - h[3])).Normalized();
    const OxaVec3 D2 = ((h[2] - h[1]) + (h[3] - h[0])).Normalized();

    // The footprint: faces facing the line with an edge within the child's radius, widened up and down.
    std::vector<uint8_t> vecClaimed(nFaces, 0);
    bool bAny = false;
    for (size_t k = 0; k < nFaces; ++k)
    {
        const OxaVec3* c = sRecord.m_vecFaces[k].m_avecCorners;
        const OxaVec3 n = (Cross(c[1] - c[0], c[2] - c[0]).Normalized() + Cross(c[2] - c[0], c[3] - c[0]))
                              .Normalized();
        if (!(Dot(n, D) >= 0.25f))
            continue;
        OxaVec3 q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = c[i] - D * Dot(c[i] - P, D);
        bool bWithin = false;
        for (int i = 0; i < 4 && !bWithin; ++i)
        {
            OxaVec3 vecNearest;
            const float d = SegmentDistance(P, q[i], q[(i + 1) & 3], vecNearest);
            const float fCos = Dot(D2, (P - vecNearest).Normalized());
            const float fReach = fRadius * (fCos > 0.0f ? 1.0f + fCos * fUpper : 1.0f - fCos * fLower);
            bWithin = d < fReach;
        }
        if (!bWithin)
            continue;
        if (!IsFree(sRecord, k))
            return 1;
        vecClaimed[k] = 1;
        bAny = true;
    }
    if (!bAny)
        vecClaimed[nHit] = 1;

    // Rectangular patches: faces with three corners in the patch join it until none does.
    if (bRectangular)
    {
        std::set<int32_t> setCorners;
        for (size_t k = 0; k < nFaces; ++k)
            if (vecClaimed[k] != 0)
                setCorners.insert(std::begin(sRecord.m_vecFaceInfo[k].m_anVertexIds),
                                  std::end(sRecord.m_vecFaceInfo[k].m_anVertexIds));
        // Each pass adds at least one face, so there are at most as many passes as faces.
        for (bool bChanged = true; bChanged;)
        {
            bChanged = false;
            for (size_t k = 0; k < nFaces; ++k)
            {
                if (vecClaimed[k] != 0)
                    continue;
                const SSubDFaceInfo& sInfo = sRecord.m_vecFaceInfo[k];
                int nIn = 0;
                for (const int32_t nId : sInfo.m_anVertexIds)
                    nIn += setCorners.count(nId) != 0 ? 1 : 0;
                if (nIn != 3)
                    continue;
                if (sInfo.m_uFree == 0)
                    return 1;
                vecClaimed[k] = 1;
                setCorners.insert(std::begin(sInfo.m_anVertexIds), std::end(sInfo.m_anVertexIds));
                bChanged = true;
            }
        }
    }

    // Claim, and collect the patch's outline: edges used by exactly one claimed face.
    std::set<std::pair<int32_t, int32_t>> setEdges;
    std::map<int32_t, int> mapUse;
    for (size_t k = 0; k < nFaces; ++k)
    {
        if (vecClaimed[k] == 0)
            continue;
        SetFaceFree(sRecord, k, 0);
        sChild.m_vecClaimed.push_back(static_cast<int32_t>(k));
        const int32_t* pIds = sRecord.m_vecFaceInfo[k].m_anVertexIds;
        for (int i = 0; i < 4; ++i)
        {
            const std::pair<int32_t, int32_t> edge = std::minmax(pIds[i], pIds[(i + 1) & 3]);
            if (!setEdges.erase(edge))
                setEdges.insert(edge);
            ++mapUse[pIds[i]];
        }
    }
    vecStart = P;

    const auto position = [&](int32_t nId, OxaVec3& vecOut) {
        if (nId < 0 || static_cast<size_t>(nId) >= sRecord.m_vecVertices.size())
            return false;
        vecOut = sRecord.m_vecVertices[static_cast<size_t>(nId)].m_vecPosition;
        return true;
    };
    // The roll: the corner on the outline whose direction from the start leans most toward D1.
    int32_t nStart = -1;
    float fBest = -2.0f;
    OxaVec3 wBest;
    for (const auto& [nId, nUse] : mapUse)
    {
        OxaVec3 vecCorner;
        if (nUse > 3 || !position(nId, vecCorner))
            continue;
        OxaVec3 w = vecCorner - P;
        w = (w - D * Dot(w, D)).Normalized();
        const float fCos = Dot(w, D1);
        if (fCos > fBest)
        {
            fBest = fCos;
            nStart = nId;
            wBest = w;
        }
    }
    if (nStart < 0)
        return 1;
    constexpr float c_fDegrees = 57.29577951308232f;
    fRoll = fBest >= 1.0f ? 0.0f : fBest <= -1.0f ? 180.0f : std::acos(fBest) * c_fDegrees;
    if (Dot(Cross(wBest, D1), D) > 0.0f)
        fRoll = -fRoll;

    // The boundary walk: every vertex on it must have exactly two outline edges.
    std::map<int32_t, std::vector<int32_t>> mapNext;
    for (const auto& [a, b] : setEdges)
    {
        mapNext[a].push_back(b);
        mapNext[b].push_back(a);
    }
    const auto start = mapNext.find(nStart);
    if (start == mapNext.end() || start->second.size() != 2)
        return 1;
    OxaVec3 vecStartCorner;
    position(nStart, vecStartCorner);
    sChild.m_vecBoundary.push_back(sRecord.m_vecVertices[static_cast<size_t>(nStart)]);
    int32_t nNext = start->second[1];
    {
        OxaVec3 a;
        OxaVec3 b;
        const bool bA = position(start->second[0], a);
        const bool bB = position(start->second[1], b);
        if (bA && bB && Dot((a - vecStartCorner).Normalized(), D2) > Dot((b - vecStartCorner).Normalized(), D2))
            nNext = start->second[0];
    }
    int32_t nAt = nStart;
    for (size_t nSteps = 0; nSteps < setEdges.size(); ++nSteps)
    {
        std::vector<int32_t>& vecFrom = mapNext[nAt];
        vecFrom.erase(std::find(vecFrom.begin(), vecFrom.end(), nNext));
        std::vector<int32_t>& vecTo = mapNext[nNext];
        vecTo.erase(std::find(vecTo.begin(), vecTo.end(), nAt));
        if (nNext == nStart)
            break;
        if (vecTo.size() != 1)
            return 1; // a corner where the outline branches: no single loop
        OxaVec3 vecIgnored;
        if (!position(nNext, vecIgnored))
            return 1;
        sChild.m_vecBoundary.push_back(sRecord.m_vecVertices[static_cast<size_t>(nNext)]);
        nAt = nNext;
        nNext = vecTo.front();
    }
    return 0;
}
