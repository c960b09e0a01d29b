// The weld of a spine into its parent's surface: the first ring of the main part moves onto the parent by rays
// cast from a ring further up back through it, the rings in between bend into the joint, the texture blend
// between parent and branch is prepared, and the points buried in the parent are removed.
#include "nodes/SpineNode/SpineNode.h"

#include "generators/Generator.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/SpineNode/SpineNodeTemplate.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/MessageCollector.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nMessageFailedWeld = 98;

// The ring of a point in the skin: its vertices, or null when the ring does not lie inside the skin.
SSkinVertex* RingVertices(CSkin& skin, const SFrameVertex& p, int& n)
{
    n = p.m_nVertexCount;
    if (p.m_nFirstVertex < 0 || n <= 0 ||
        static_cast<int64_t>(p.m_nFirstVertex) + n > static_cast<int64_t>(skin.m_uiNumVertices))
        return nullptr;
    return skin.m_pVertices + p.m_nFirstVertex;
}

// The point at fraction f around a ring: between vertices int((n - 1) f) and the next, the last clamped.
template <typename Get> auto RingPoint(int n, float f, Get get)
{
    const float x = static_cast<float>(n - 1) * std::clamp(f, 0.0f, 1.0f);
    const int i = std::min(static_cast<int>(x), n - 1);
    const int k = std::min(i + 1, n - 1);
    const float w = x - static_cast<float>(i);
    return get(i) + (get(k) - get(i)) * w;
}
} // namespace

void CSpineNode::WeldToParent()
{
    CNode* pParent = GetParentNode();
    if (pParent == nullptr || !pParent->IsNode())
        return;
    CNode* pPlacement = pParent->AsNode();
    if (pPlacement == nullptr || m_vecLods.empty())
        return;
    SSpineLod& sLod = m_vecLods.front();
    SSpinePart* pMain = sLod.m_apParts[0].get();
    if (pMain == nullptr || !pMain->m_pBranchSkin)
        return;
    std::vector<SFrameVertex>& vecPoints = pMain->m_vecPoints;
    CSkin& skin = *pMain->m_pBranchSkin;
    const int N = static_cast<int>(vecPoints.size());
    const bool bClassic = std::clamp(GetNodeEffectiveOption(*this, eSpineRecordBranchWeldingStyle), 0, 1) == 0;

    int n0 = 0;
    SSkinVertex* pFirst = N > 0 ? RingVertices(skin, vecPoints[0], n0) : nullptr;
    const auto* pSpineParent = dynamic_cast<const CSpineNode*>(pPlacement);
    uint32_t uHitParts = 0; // bit k: a ray of the ring that welded hit part k of a spine parent
    std::vector<SSkinVertex> vecHits;
    std::vector<SSkinVertexData> vecHitData;
    int nFar = -1;
    const int nStart = std::max(sLod.m_nWeldPoints, 0);
    const bool bTry = pFirst != nullptr && n0 >= 2 && sLod.m_nWeldPoints < N && (bClassic || sLod.m_nWeldPoints != 0);
    if (bTry)
    {
        vecHits.resize(static_cast<size_t>(n0));
        vecHitData.resize(static_cast<size_t>(n0));
        const int nLast = bClassic ? N - 1 : nStart;
        for (int d = nStart; d <= nLast && nFar < 0; ++d)
        {
            int nd = 0;
            const SSkinVertex* pRing = RingVertices(skin, vecPoints[static_cast<size_t>(d)], nd);
            bool bAll = pRing != nullptr;
            uHitParts = 0;
            for (int j = 0; j < n0 && bAll; ++j)
            {
                const float f = static_cast<float>(j) / static_cast<float>(n0 - 1);
                const OxaVec3 P = RingPoint(nd, f, [&](int i) { return pRing[i].in_vPosition.GetXYZ(); });
                const OxaVec3 Q = pFirst[j].in_vPosition.GetXYZ();
                const OxaVec3 vecToQ = Q - P;
                const float fLength = vecToQ.Length();
                // Coincident or broken points give no ray: a miss.
                if (!(fLength > 0.0f) || !std::isfinite(fLength))
                {
                    bAll = false;
                    break;
                }
                SSkinVertex sHit;
                SSkinVertexData sData;
                int nHint = m_pWeld ? m_pWeld->m_nParentRing : 0;
                // A spine parent is searched from this node's own position record (part, segment and length).
                int nHitPart = 0;
                const bool bHit = pSpineParent != nullptr
                                      ? pSpineParent->IntersectRayNear(P, vecToQ * (1.0f / fLength), sHit, sData,
                                                                       m_pWeld.get(), fLength, nHitPart)
                                      : pPlacement->RayCastAttach(P, vecToQ * (1.0f / fLength), sHit, sData, m_uiSeedId,
                                                                  m_pWeld ? &nHint : nullptr, 0.0f, fLength);
                if (!bHit ||
                    (sHit.in_vPosition.GetXYZ() - P).Length() > 2.0f * fLength)
                {
                    bAll = false;
                    break;
                }
                // The hit keeps the parent's surface; the branch's own texture coordinates and no blend.
                SSkinVertex& sKept = vecHits[static_cast<size_t>(j)];
                sKept = sHit;
                sKept.in_vTexCoords.x = pFirst[j].in_vTexCoords.x;
                sKept.in_vTexCoords.y = pFirst[j].in_vTexCoords.y;
                sKept.in_vLodData = OxaVec4(sHit.in_vPosition.GetXYZ(), 0.0f);
                SSkinVertexData& sKeptData = vecHitData[static_cast<size_t>(j)];
                sKeptData = skin.m_pVertexData[vecPoints[0].m_nFirstVertex + j];
                sKeptData.vecAux1 = OxaVec2(sHit.in_vTexCoords.x, sHit.in_vTexCoords.y);
                sKeptData.vecAmbientOcclusion.w = sData.vecAmbientOcclusion.w;
                sKeptData.afNodeValues1[0] = sData.afNodeValues1[0];
                sKeptData.afNodeValues1[1] = sData.afNodeValues1[1];
                uHitParts |= 1u << std::clamp(nHitPart, 0, 2);
            }
            if (bAll)
                nFar = d;
            else if (bClassic && vecPoints[static_cast<size_t>(d)].m_fDistance > 2.0f * m_fWeldLength)
                break;
        }
    }
    if (nFar < 0)
    {
        m_uiSpineFlags &= static_cast<uint8_t>(~c_uSpineWelded);
        sLod.m_uiGeometryFlags &= ~c_uGeometryWelded;
        if (bClassic && m_pGenerator != nullptr)
            ReportMessage(&m_pGenerator->m_sMessageCollector, c_nMessageFailedWeld,
                          static_cast<CGrovanithBaseObject*>(this));
        return;
    }

    // Blending stays off across a spine parent of another branch material or whose two forks the rays hit,
    // and onto parents of other types.
    const bool bExclude = pSpineParent != nullptr &&
                          (pSpineParent->m_nBranchMaterial != m_nBranchMaterial || (uHitParts & 6u) == 6u);
    const bool bNotSpine = pSpineParent == nullptr;

    OxaBox box = GetBoundingBox();
    const int nFirstVertex = vecPoints[0].m_nFirstVertex;
    for (int j = 0; j < n0; ++j)
    {
        skin.m_pVertices[nFirstVertex + j] = vecHits[static_cast<size_t>(j)];
        skin.m_pVertexData[nFirstVertex + j] = vecHitData[static_cast<size_t>(j)];
        box.ExpandToInclude(vecHits[static_cast<size_t>(j)].in_vPosition.GetXYZ());
    }
    SetBoundingBox(box);
    SSkinVertexData* pFirstData = skin.m_pVertexData + nFirstVertex;

    // The ring must not straddle the seam of the parent's texture area.
    bool bHigh = false;
    bool bLow = false;
    for (int j = 0; j < n0; ++j)
    {
        const float lo = pFirstData[j].afNodeValues1[0];
        const float hi = pFirstData[j].afNodeValues1[1];
        const float u = pFirstData[j].vecAux1.x;
        bHigh = bHigh || u > lo + 0.85f * (hi - lo);
        bLow = bLow || u < lo + 0.15f * (hi - lo);
    }
    if (bHigh && bLow)
        for (int j = 0; j < n0; ++j)
        {
            const float lo = pFirstData[j].afNodeValues1[0];
            const float hi = pFirstData[j].afNodeValues1[1];
            if (pFirstData[j].vecAux1.x < lo + 0.5f * (hi - lo))
                pFirstData[j].vecAux1.x += hi - lo;
        }

    // The weld centre and the centre of the parent texture coordinates.
    OxaBox boxRing;
    OxaVec2 vecUvMin(0.0f, 0.0f);
    OxaVec2 vecUvMax(0.0f, 0.0f);
    for (int j = 0; j < n0; ++j)
    {
        boxRing.ExpandToInclude(pFirst[j].in_vPosition.GetXYZ());
        const OxaVec2& uv = pFirstData[j].vecAux1;
        vecUvMin = j == 0 ? uv : OxaVec2(std::min(vecUvMin.x, uv.x), std::min(vecUvMin.y, uv.y));
        vecUvMax = j == 0 ? uv : OxaVec2(std::max(vecUvMax.x, uv.x), std::max(vecUvMax.y, uv.y));
    }
    const OxaVec3 C = (boxRing.m_vecMin + boxRing.m_vecMax) * 0.5f;
    const OxaVec2 vecUvCentre = (vecUvMin + vecUvMax) * 0.5f;
    const auto firstPoint = [&](float f) { return RingPoint(n0, f, [&](int i) { return pFirst[i].in_vPosition.GetXYZ(); }); };
    const auto firstUv = [&](float f) { return RingPoint(n0, f, [&](int i) { return pFirstData[i].vecAux1; }); };

    // The rings between bend into the joint.
    int nd = 0;
    SSkinVertex* pFar = RingVertices(skin, vecPoints[static_cast<size_t>(nFar)], nd);
    const OxaVec3 vecAxis = vecPoints[static_cast<size_t>(nFar)].m_vecAxisC;
    for (int i = 1; i < nFar && pFar != nullptr; ++i)
    {
        const float a = std::clamp(static_cast<float>(i) / static_cast<float>(nFar), 0.0f, 1.0f);
        const float w = EvaluateSpineProfile(bClassic ? eSpineRecordBranchWeldingDistance : eSpineRecordBranchWeldingRatio, a);
        int n = 0;
        SSkinVertex* pRing = RingVertices(skin, vecPoints[static_cast<size_t>(i)], n);
        for (int k = 0; pRing != nullptr && k < n; ++k)
        {
            const float f = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
            const OxaVec3 A = firstPoint(f);
            const OxaVec3 B = RingPoint(nd, f, [&](int v) { return pFar[v].in_vPosition.GetXYZ(); });
            const OxaVec3 K = B + vecAxis * Dot(A - B, vecAxis);
            const OxaVec3 vecNew = K + (pRing[k].in_vPosition.GetXYZ() - K) * w;
            pRing[k].in_vPosition = OxaVec4(vecNew, pRing[k].in_vPosition.w);
            pRing[k].in_vLodData = OxaVec4(vecNew, pRing[k].in_vLodData.w);
        }
    }

    // The parent's texture pulled up the branch, fading into the branch's own.
    const float fPull = GetNodeEffectiveFloat(*this, eSpineRecordBranchWeldingIntersectionBlendingTexturePull);
    const float fOffset = GetNodeEffectiveFloat(*this, eSpineRecordBranchWeldingIntersectionBlendingOffset);
    if (N > 1 && !bExclude)
        for (int i = 1; i < N; ++i)
        {
            int n = 0;
            SSkinVertex* pRing = RingVertices(skin, vecPoints[static_cast<size_t>(i)], n);
            for (int k = 0; pRing != nullptr && k < n; ++k)
            {
                const float f = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
                const OxaVec3 W = firstPoint(f);
                const float fToCentre = (W - C).Length();
                const float s = fToCentre > 0.0f
                                    ? (pRing[k].in_vPosition.GetXYZ() - W).Length() * (1.0f - fPull) / fToCentre
                                    : 0.0f;
                const OxaVec2 vecUv = firstUv(f);
                skin.m_pVertexData[vecPoints[static_cast<size_t>(i)].m_nFirstVertex + k].vecAux1 =
                    vecUv + (vecUvCentre - vecUv) * s;
                pRing[k].in_vLodData.w = s * 2.5f * (1.0f - fOffset);
            }
        }

    // "Disabled", and "Standard" where blending is excluded, keep every vertex on the branch's own texture.
    const int nBlend = std::clamp(GetNodeEffectiveOption(*this, eSpineRecordBranchWeldingIntersectionBlendingStyle), 0, 2);
    if (nBlend == 2 || (nBlend == 0 && (bExclude || bNotSpine)))
        for (int i = 0; i < N; ++i)
        {
            int n = 0;
            SSkinVertex* pRing = RingVertices(skin, vecPoints[static_cast<size_t>(i)], n);
            for (int k = 0; pRing != nullptr && k < n; ++k)
                pRing[k].in_vLodData.w = 1.0f;
        }

    // Points buried in the parent beyond the first "Segments:Weld" are removed; the others are recentred.
    const SNodeEdit* pWeldEdit =
        FindNodeEdit(m_aEdits, m_pPropertyValues[eSpineRecordSegmentsWeld].nEditIndex);
    const int64_t nKeep = static_cast<int64_t>(m_pPropertyValues[eSpineRecordSegmentsWeld].nValue) +
                          (pWeldEdit ? pWeldEdit->nOffset : 0);
    for (int j = 0; j < nFar && j < static_cast<int>(vecPoints.size()) - 1;)
    {
        SFrameVertex& p = vecPoints[static_cast<size_t>(j)];
        int n = 0;
        SSkinVertex* pRing = RingVertices(skin, p, n);
        if (j >= 1 && j >= nKeep && m_fAttachRadius >= 0.0f && m_fAttachRadius > p.m_fDistance)
        {
            for (int k = 0; pRing != nullptr && k < n; ++k)
            {
                pRing[k] = SSkinVertex();
                skin.m_pVertexData[p.m_nFirstVertex + k] = SSkinVertexData();
            }
            if (pMain->m_nFrondFirst != -1 && pMain->m_nFrondFirst >= j)
                --pMain->m_nFrondFirst;
            if (pMain->m_nFrondLast != -1 && pMain->m_nFrondLast >= j)
                --pMain->m_nFrondLast;
            vecPoints.erase(vecPoints.begin() + j);
            --nFar;
            continue;
        }
        if (pRing != nullptr && n > 1)
        {
            OxaVec3 vecSum(0.0f, 0.0f, 0.0f);
            for (int k = 0; k < n - 1; ++k)
                vecSum += pRing[k].in_vPosition.GetXYZ();
            p.m_vecPosition = vecSum * (1.0f / static_cast<float>(n - 1));
            p.m_fDistance = (p.m_vecPosition - m_vecPos).Length();
            p.m_fT = m_fTotalLength != 0.0f ? p.m_fDistance / m_fTotalLength : 0.0f;
        }
        ++j;
    }
    // A flared weld ring's centre can lie farther from the node's position than the bent ring after it: the
    // recentred parameters are kept ascending, as the segment search needs.
    for (int j = std::min(nFar, static_cast<int>(vecPoints.size()) - 1) - 1; j >= 0; --j)
    {
        SFrameVertex& p = vecPoints[static_cast<size_t>(j)];
        const SFrameVertex& q = vecPoints[static_cast<size_t>(j + 1)];
        p.m_fT = std::min(p.m_fT, q.m_fT);
        p.m_fDistance = std::min(p.m_fDistance, q.m_fDistance);
    }
    if ((m_uiSpineFlags & c_uSpineWelded) != 0)
        sLod.m_uiGeometryFlags |= c_uGeometryWelded;
    else
        sLod.m_uiGeometryFlags &= ~c_uGeometryWelded;
}
