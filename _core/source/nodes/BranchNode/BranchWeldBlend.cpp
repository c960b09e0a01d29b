// The skin stages that follow a weld: the transition rings that flow from the weld ring into the branch,
// the smoothing of rings where the spine bends, and the blend skin that carries the parent's bark over the
// first rows of a welded branch with an alpha that fades out.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/WeldBlendNoise.h"
#include "nodes/BranchNode/WeldRing.h"
#include "oxacommon/CohesionNoise.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float c_fBlendPi = 3.14159265358979f;

OxaVec3 BlendPosition(const SSkinVertex& sVertex)
{
    return sVertex.in_vPosition.GetXYZ();
}

void SetBlendPosition(SSkinVertex& sVertex, const OxaVec3& vecPosition)
{
    sVertex.in_vPosition = OxaVec4(vecPosition, sVertex.in_vPosition.w);
}

OxaVec3 BlendUnit(const OxaVec3& vec)
{
    const float fLength = vec.Length();
    return fLength > 0.0f ? vec * (1.0f / fLength) : vec;
}

// Rings 0 to nLast all lie in the skin with nCount vertices each: the stages may index them as a grid.
bool WeldRingsFormGrid(const std::vector<SFrameVertex>& vecRings, const CSkin& skin, size_t nLast, int nCount)
{
    if (nLast >= vecRings.size() || skin.m_pVertices == nullptr)
        return false;
    for (size_t i = 0; i <= nLast; ++i)
    {
        const SFrameVertex& sRing = vecRings[i];
        if (sRing.m_nVertexCount != nCount || sRing.m_nFirstVertex < 0 ||
            static_cast<uint64_t>(sRing.m_nFirstVertex) + static_cast<uint64_t>(nCount) > skin.m_uiNumVertices)
            return false;
    }
    return true;
}

// The point of a ring at fraction u around it, between its two nearest vertices.
OxaVec3 RingPointAt(const CSkin& skin, const SFrameVertex& sRing, float u)
{
    const int m = sRing.m_nVertexCount;
    if (m <= 1)
        return BlendPosition(skin.m_pVertices[sRing.m_nFirstVertex]);
    const float x = u * static_cast<float>(m - 1);
    const int i0 = std::clamp(static_cast<int>(x), 0, m - 1);
    const int i1 = std::min(i0 + 1, m - 1);
    const float f = x - static_cast<float>(i0);
    const OxaVec3 a = BlendPosition(skin.m_pVertices[sRing.m_nFirstVertex + i0]);
    const OxaVec3 b = BlendPosition(skin.m_pVertices[sRing.m_nFirstVertex + i1]);
    return a + (b - a) * f;
}

// A skin vertex between two others at f: position, the three directions renormalised, texture coordinates.
SSkinVertex LerpBlendVertex(const SSkinVertex& a, const SSkinVertex& b, float f)
{
    SSkinVertex sOut = b;
    SetBlendPosition(sOut, BlendPosition(a) + (BlendPosition(b) - BlendPosition(a)) * f);
    const OxaVec3 vecNormal = BlendUnit(a.in_vNormal.GetXYZ() + (b.in_vNormal.GetXYZ() - a.in_vNormal.GetXYZ()) * f);
    const OxaVec3 vecBinormal =
        BlendUnit(a.in_vBinormal.GetXYZ() + (b.in_vBinormal.GetXYZ() - a.in_vBinormal.GetXYZ()) * f);
    sOut.in_vNormal = OxaVec4(vecNormal, b.in_vNormal.w);
    sOut.in_vBinormal = OxaVec4(vecBinormal, b.in_vBinormal.w);
    sOut.in_vTangent = BlendUnit(a.in_vTangent + (b.in_vTangent - a.in_vTangent) * f);
    sOut.in_vTexCoords.x = a.in_vTexCoords.x + (b.in_vTexCoords.x - a.in_vTexCoords.x) * f;
    sOut.in_vTexCoords.y = a.in_vTexCoords.y + (b.in_vTexCoords.y - a.in_vTexCoords.y) * f;
    return sOut;
}

// What every blend row reads.
struct SBlendRows
{
        const CSkin* m_pSkin = nullptr;
        const std::vector<SFrameVertex>* m_pRings = nullptr;
        const SWeldRing* m_pWeld = nullptr;
        CSkin* m_pBlend = nullptr;
        const std::vector<float>* m_pWeldDistances = nullptr;
        FastNoiseLite m_sNoise;
        int m = 0;
        int R = 0;
        int Q = 0;
        float E = 0.0f;
        float S = 1.0f;
        float m_fContrast = 0.0f;
        float m_fRandom = 0.0f;
};

float BlendAlpha(const SBlendRows& sRows, float v, float fAroundCos)
{
    float a = std::isfinite(sRows.E) ? 1.0f - v / sRows.E : 1.0f;
    const float c = sRows.m_fContrast;
    if (c > 0.0f)
    {
        const float n = EvaluateNoise(sRows.m_sNoise, v / sRows.S, fAroundCos);
        a = std::clamp(a + n * 0.9f * c * (1.0f - 2.0f * std::fabs(0.5f - a)) * c, 0.0f, 1.0f);
    }
    return a;
}

// The parent's texture coordinates at a blend vertex: from ring A toward ring C by its distance from ring A.
void SetParentTexCoords(const SBlendRows& sRows, SSkinVertex& sVertex, int t)
{
    const SSkinVertex& sA = sRows.m_pWeld->m_vecRingA[static_cast<size_t>(t)];
    const SSkinVertex& sC = sRows.m_pWeld->m_vecRingC[static_cast<size_t>(t)];
    const float fWeld = (*sRows.m_pWeldDistances)[static_cast<size_t>(t)];
    const float f = fWeld > 0.0f ? std::min(1.0f, (BlendPosition(sVertex) - BlendPosition(sA)).Length() / fWeld) : 0.0f;
    sVertex.in_vTexCoords.x = sA.in_vTexCoords.x + (sC.in_vTexCoords.x - sA.in_vTexCoords.x) * f;
    sVertex.in_vTexCoords.y = sA.in_vTexCoords.y + (sC.in_vTexCoords.y - sA.in_vTexCoords.y) * f;
}

// One row of the blend skin: the full rows copy their ring, the last row is clipped at the extent and carries
// a vertex between each pair where the skin's diagonal crosses the clip.
void FillBlendRow(const SBlendRows& sRows, int l)
{
    const CSkin& skin = *sRows.m_pSkin;
    const std::vector<SFrameVertex>& vecRings = *sRows.m_pRings;
    CSkin& blend = *sRows.m_pBlend;
    const int m = sRows.m;
    const bool bLast = l == sRows.R - 1;
    const SFrameVertex& sRing = vecRings[static_cast<size_t>(l)];
    const SFrameVertex* pBelow = l > 0 ? &vecRings[static_cast<size_t>(l - 1)] : nullptr;
    float v = static_cast<float>(l) / static_cast<float>(std::max(sRows.Q, 1));
    float fClip = 1.0f;
    if (v > sRows.E && pBelow != nullptr)
    {
        const float vp = static_cast<float>(l - 1) / static_cast<float>(std::max(sRows.Q, 1));
        if (v > vp)
        {
            fClip = (sRows.E - vp) / (v - vp);
            v = sRows.E;
        }
    }
    const auto row = [&](int t) { return static_cast<uint32_t>(bLast ? l * m + 2 * t : l * m + t); };
    const float fTurn = m > 1 ? 2.0f * c_fBlendPi / static_cast<float>(m - 1) : 0.0f;
    for (int t = 0; t < m; ++t)
    {
        const uint32_t uiSource = static_cast<uint32_t>(sRing.m_nFirstVertex + t);
        SSkinVertex sVertex = skin.m_pVertices[uiSource];
        SSkinVertexData sData = skin.m_pVertexData[uiSource];
        const OxaVec2 vecOwnUv(sVertex.in_vTexCoords.x, sVertex.in_vTexCoords.y);
        if (fClip < 1.0f)
            sVertex = LerpBlendVertex(skin.m_pVertices[pBelow->m_nFirstVertex + t], sVertex, fClip);
        sVertex.in_vBinormal.w = sRows.m_fRandom;
        SetParentTexCoords(sRows, sVertex, t);
        sVertex.in_vPosition.w = BlendAlpha(sRows, v, std::cos(fTurn * static_cast<float>(t)));
        sData.vecAux0 = vecOwnUv;
        blend.m_pVertices[row(t)] = sVertex;
        blend.m_pVertexData[row(t)] = sData;
    }
    if (!bLast || pBelow == nullptr)
        return;
    for (int t = 1; t < m; ++t)
    {
        // The skin's diagonal runs from vertex t - 1 below to vertex t of this ring.
        const uint32_t uiLow = static_cast<uint32_t>(pBelow->m_nFirstVertex + t - 1);
        const uint32_t uiHigh = static_cast<uint32_t>(sRing.m_nFirstVertex + t);
        SSkinVertex sVertex = LerpBlendVertex(skin.m_pVertices[uiLow], skin.m_pVertices[uiHigh], fClip);
        SSkinVertexData sData = skin.m_pVertexData[uiHigh];
        const SSkinVertexData& sLowData = skin.m_pVertexData[uiLow];
        sData.vecAux0 = sLowData.vecAux0 + (sData.vecAux0 - sLowData.vecAux0) * fClip;
        sVertex.in_vBinormal.w = sRows.m_fRandom;
        sVertex.in_vPosition.w = BlendAlpha(sRows, v, std::cos(fTurn * (static_cast<float>(t) - 0.5f)));
        const uint32_t uiOut = static_cast<uint32_t>(l * m + 2 * t - 1);
        blend.m_pVertices[uiOut] = sVertex;
        blend.m_pVertexData[uiOut] = sData;
    }
    for (int t = 1; t < m; ++t)
    {
        const uint32_t uiOut = static_cast<uint32_t>(l * m + 2 * t - 1);
        const SSkinVertex& sLeft = blend.m_pVertices[uiOut - 1];
        const SSkinVertex& sRight = blend.m_pVertices[uiOut + 1];
        SSkinVertex& sVertex = blend.m_pVertices[uiOut];
        sVertex.in_vTexCoords.x = sLeft.in_vTexCoords.x + (sRight.in_vTexCoords.x - sLeft.in_vTexCoords.x) * fClip;
        sVertex.in_vTexCoords.y = sLeft.in_vTexCoords.y + (sRight.in_vTexCoords.y - sLeft.in_vTexCoords.y) * fClip;
        const OxaVec2& vecLeft = blend.m_pVertexData[uiOut - 1].vecAux0;
        const OxaVec2& vecRight = blend.m_pVertexData[uiOut + 1].vecAux0;
        blend.m_pVertexData[uiOut].vecAux0 = vecLeft + (vecRight - vecLeft) * fClip;
    }
}
} // namespace

void CBranchNode::ApplyWeldTransition(SBranchSkinRecord& sRecord, bool bSerial)
{
    if (m_pWeldRing == nullptr)
        return;
    const SWeldRing& sWeld = *m_pWeldRing;
    const int Q = sWeld.m_nTransitionRings;
    const int m = static_cast<int>(sWeld.m_vecRingA.size());
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;
    // Rings that do not match the weld ring, or too few of them, get no transition.
    if (Q < 2 || m < 1 || !WeldRingsFormGrid(vecRings, skin, static_cast<size_t>(Q) + 1, vecRings[0].m_nVertexCount))
        return;
    const int n = vecRings[0].m_nVertexCount;
    if (n != m)
        return;
    const float fPull = sWeld.m_fAngleFactor;
#pragma omp parallel for schedule(static) if (!bSerial)
    for (int j = 1; j < Q; ++j)
    {
        const float f = static_cast<float>(j) / static_cast<float>(Q);
        const float c = EvaluatePropertyCurve(eBranchRecordSkinWeldingSpreadAmount, f);
        const float u = 1.0f - c;
        const float s = 1.0f / (1.0f + std::exp(-(12.0f * u - 6.0f)));
        const SFrameVertex& sRing = vecRings[static_cast<size_t>(j)];
        for (int k = 0; k < n; ++k)
        {
            const float fAround = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
            const auto nWeld = static_cast<size_t>(static_cast<float>(m - 1) * fAround);
            const OxaVec3 W = BlendPosition(sWeld.m_vecRingA[std::min(nWeld, static_cast<size_t>(m - 1))]);
            const OxaVec3 R0 = BlendPosition(skin.m_pVertices[vecRings[0].m_nFirstVertex + k]);
            const OxaVec3 RQ = BlendPosition(skin.m_pVertices[vecRings[static_cast<size_t>(Q)].m_nFirstVertex + k]);
            const OxaVec3 M = BlendPosition(skin.m_pVertices[vecRings[static_cast<size_t>(Q) + 1].m_nFirstVertex + k]);
            const OxaVec3 a = W + (RQ - W) * f;
            const OxaVec3 b = R0 + (RQ - R0) * f;
            OxaVec3 v = b + (a - b) * u;
            const OxaVec3 vecLine = RQ - M;
            const float fLine = Dot(vecLine, vecLine);
            if (fLine > 0.0f)
            {
                const OxaVec3 F = M + vecLine * (Dot(v - M, vecLine) / fLine);
                v = v + (F - v) * (s * fPull);
            }
            SetBlendPosition(skin.m_pVertices[sRing.m_nFirstVertex + k], v);
        }
    }
}

void CBranchNode::SmoothSkinAlongSpine(SBranchSkinRecord& sRecord)
{
    const float fSmooth = GetEffectiveFloat(eBranchRecordSkinSmooth);
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;
    if (!(fSmooth > 0.0f) || vecRings.size() < 3 || skin.m_pVertices == nullptr)
        return;
    for (const SFrameVertex& sRing : vecRings)
        if (sRing.m_nFirstVertex < 0 || sRing.m_nVertexCount < 1 ||
            static_cast<uint64_t>(sRing.m_nFirstVertex) + static_cast<uint64_t>(sRing.m_nVertexCount) >
                skin.m_uiNumVertices)
            return;
    for (size_t i = 1; i + 1 < vecRings.size(); ++i)
    {
        const SFrameVertex& sPrevious = vecRings[i - 1];
        const SFrameVertex& sRing = vecRings[i];
        const SFrameVertex& sNext = vecRings[i + 1];
        const OxaVec3 vecIn = BlendUnit(sRing.m_vecPosition - sPrevious.m_vecPosition);
        const OxaVec3 vecOut = BlendUnit(sNext.m_vecPosition - sRing.m_vecPosition);
        const OxaVec3 vecBend = vecOut - vecIn;
        const float fBend = vecBend.Length();
        if (!(fBend > 0.0f))
            continue;
        const OxaVec3 vecBendUnit = vecBend * (1.0f / fBend);
        const float fStrength =
            std::sqrt(std::min(1.0f, std::max(0.0f, 1.0f - (1.0f + Dot(vecOut, vecIn)) / 2.0f))) * fSmooth;
        const int n = sRing.m_nVertexCount;
        for (int k = 0; k < n; ++k)
        {
            SSkinVertex& sVertex = skin.m_pVertices[sRing.m_nFirstVertex + k];
            const OxaVec3 v = BlendPosition(sVertex);
            const OxaVec3 d = BlendUnit(v - sRing.m_vecPosition);
            const float u = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
            const OxaVec3 A = RingPointAt(skin, sPrevious, u);
            const OxaVec3 B = RingPointAt(skin, sNext, u);
            const float fWeight = fStrength * (0.75f + 0.25f * Dot(vecBendUnit, d));
            SetBlendPosition(sVertex, v + ((A + B) * 0.5f - v) * fWeight);
        }
    }
}

void CBranchNode::ComputeBlendSkin(SBranchSkinRecord& sRecord, int /*nLod*/, bool bSerial)
{
    CSkin& blend = sRecord.m_cSkin2;
    const CSkin& skin = sRecord.m_cSkin;
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    const float b = std::clamp(GetEffectiveFloat(eBranchRecordSkinWeldingBlendTexture), 0.0f, 5.0f);
    const bool bPolygons = GetEffectiveChoice(eBranchRecordSkinType) == 0;
    const SWeldRing* pWeld = m_pWeldRing;
    if (pWeld == nullptr || (sRecord.m_uFlags & SBranchSkinRecord::c_uFlagMeshFeatures) != 0 || !bPolygons ||
        !(b > 0.0f) || IsExtension() || !pWeld->m_bBlendReady || !(m_fStartRadius > 0.0f))
    {
        EmptySkinInPlace(blend);
        return;
    }
    const int m = static_cast<int>(pWeld->m_vecRingA.size());
    const int Q = pWeld->m_nTransitionRings;
    // A record whose first rings do not match the weld ring gets no blend skin rather than a read past a ring.
    if (m < 2 || pWeld->m_vecRingC.size() != pWeld->m_vecRingA.size() || Q < 0 ||
        !WeldRingsFormGrid(vecRings, skin, static_cast<size_t>(Q) + 1, m))
    {
        EmptySkinInPlace(blend);
        return;
    }

    std::vector<float> vecWeld(static_cast<size_t>(m));
    float fMinWeld = std::numeric_limits<float>::infinity();
    float fMaxRing = 0.0f;
    for (int k = 0; k < m; ++k)
    {
        const OxaVec3 vecRing0 = BlendPosition(skin.m_pVertices[vecRings[0].m_nFirstVertex + k]);
        const OxaVec3 vecRingQ = BlendPosition(skin.m_pVertices[vecRings[static_cast<size_t>(Q)].m_nFirstVertex + k]);
        fMaxRing = std::max(fMaxRing, (vecRingQ - vecRing0).Length());
        vecWeld[static_cast<size_t>(k)] = (BlendPosition(pWeld->m_vecRingA[static_cast<size_t>(k)]) -
                                           BlendPosition(pWeld->m_vecRingC[static_cast<size_t>(k)]))
                                              .Length();
        fMinWeld = std::min(fMinWeld, vecWeld[static_cast<size_t>(k)]);
    }
    const float fRatio = fMaxRing > 0.0f ? fMinWeld / fMaxRing : std::numeric_limits<float>::infinity();
    const float E = b * fRatio;
    int R = Q + 1;
    if (Q < 1)
        R = 1;
    else
        for (int j = 0; j < Q; ++j)
            if (E <= static_cast<float>(j) / static_cast<float>(Q))
            {
                R = j + 1;
                break;
            }
    if (R <= 1)
    {
        EmptySkinInPlace(blend);
        return;
    }

    SBlendRows sRows;
    sRows.m_pSkin = &skin;
    sRows.m_pRings = &vecRings;
    sRows.m_pWeld = pWeld;
    sRows.m_pBlend = &blend;
    sRows.m_pWeldDistances = &vecWeld;
    sRows.m = m;
    sRows.R = R;
    sRows.Q = Q;
    sRows.E = E;
    CNode* pParent = GetParentNode();
    if (CSkin* pParentSkin = pParent != nullptr ? pParent->GetLodGeometry(0, 0) : nullptr)
        if (pParentSkin->m_uiNumVertices > 0 && pParentSkin->m_pVertices != nullptr)
            sRows.m_fRandom = pParentSkin->m_pVertices[0].in_vBinormal.w;
    sRows.m_fContrast = GetEffectiveFloat(eBranchRecordSkinWeldingBlendContrast);
    SetUpWeldBlendNoise(sRows.m_sNoise, sRows.m_fContrast, m_uiSeed,
                        GetEffectiveFloat(eBranchRecordSkinWeldingBlendNoise));
    const float fCentreDistance =
        (pWeld->m_vecCentre - vecRings[static_cast<size_t>(Q)].m_vecPosition).Length() * 1.25f / m_fStartRadius;
    sRows.S = fCentreDistance > 0.0f ? fCentreDistance : 1.0f;

    const auto uiVertices = static_cast<uint32_t>((R + 1) * m - 1);
    blend.SetVertexCount(uiVertices);
#pragma omp parallel for schedule(static) if (!bSerial)
    for (int l = 0; l < R; ++l)
        FillBlendRow(sRows, l);

    // The full rows take the skin's own strips; the last strip runs to the clipped row and its in-between
    // vertices, wound like the skin's strip there.
    const auto uiCapacity = static_cast<uint32_t>((m - 1) * (6 * R - 3));
    blend.SetTriangleIndexCount(uiCapacity);
    const auto uiFullLimit = static_cast<uint32_t>((m - 1) * (6 * R - 12));
    const uint32_t uiFull =
        std::min({static_cast<uint32_t>(std::max(0, vecRings[static_cast<size_t>(R - 2)].m_nFirstIndex)), uiFullLimit,
                  skin.m_uiNumIndices});
    uint32_t uiCount = 0;
    for (; uiCount < uiFull; ++uiCount)
        blend.m_pIndices[uiCount] = skin.m_pIndices[uiCount];
    // The orientation of the skin's first triangle of that strip, measured against its first normal.
    float fSign = 1.0f;
    const auto uiStrip = static_cast<uint32_t>(std::max(0, vecRings[static_cast<size_t>(R - 2)].m_nFirstIndex));
    if (uiStrip + 2 < skin.m_uiNumIndices)
    {
        const SSkinVertex& a = skin.m_pVertices[skin.m_pIndices[uiStrip]];
        const SSkinVertex& bv = skin.m_pVertices[skin.m_pIndices[uiStrip + 1]];
        const SSkinVertex& c = skin.m_pVertices[skin.m_pIndices[uiStrip + 2]];
        const OxaVec3 vecFace = Cross(BlendPosition(bv) - BlendPosition(a), BlendPosition(c) - BlendPosition(a));
        if (Dot(vecFace, a.in_vNormal.GetXYZ()) < 0.0f)
            fSign = -1.0f;
    }
    const auto addTriangle = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
        if (i0 == i1 || i1 == i2 || i0 == i2 || uiCount + 3 > uiCapacity)
            return;
        const SSkinVertex& a = blend.m_pVertices[i0];
        const OxaVec3 vecFace = Cross(BlendPosition(blend.m_pVertices[i1]) - BlendPosition(a),
                                      BlendPosition(blend.m_pVertices[i2]) - BlendPosition(a));
        if (Dot(vecFace, a.in_vNormal.GetXYZ()) * fSign < 0.0f)
            std::swap(i1, i2);
        blend.m_pIndices[uiCount++] = i0;
        blend.m_pIndices[uiCount++] = i1;
        blend.m_pIndices[uiCount++] = i2;
    };
    const auto uiLower = static_cast<uint32_t>((R - 2) * m);
    const auto uiClipped = static_cast<uint32_t>((R - 1) * m);
    for (int k = 0; k + 1 < m; ++k)
    {
        const uint32_t l0 = uiLower + static_cast<uint32_t>(k);
        const uint32_t l1 = l0 + 1;
        const uint32_t c0 = uiClipped + 2u * static_cast<uint32_t>(k);
        const uint32_t i1 = c0 + 1;
        const uint32_t c1 = c0 + 2;
        addTriangle(c0, l0, i1);
        addTriangle(l0, l1, i1);
        addTriangle(i1, l1, c1);
    }
    blend.m_uiNumIndices = uiCount;
    blend.m_uiNumQuadIndices = 0;

    // The first rows of the skin move in a little, so that the blend skin lies just outside them.
    CSkin& mainSkin = sRecord.m_cSkin;
    const float fPull = 0.01f * m_fStartRadius;
    for (int l = 0; l < R; ++l)
    {
        const SFrameVertex& sRing = vecRings[static_cast<size_t>(l)];
        const float fRow = static_cast<float>(l) / static_cast<float>(R);
        const float fStep = fPull * (1.0f - fRow * fRow);
        for (int t = 0; t < m; ++t)
        {
            SSkinVertex& sVertex = mainSkin.m_pVertices[sRing.m_nFirstVertex + t];
            const OxaVec3 vecToCentre = sRing.m_vecPosition - BlendPosition(sVertex);
            const float fDistance = vecToCentre.Length();
            if (fDistance > 0.0f)
                SetBlendPosition(sVertex, BlendPosition(sVertex) + vecToCentre * (fStep / fDistance));
        }
    }
}
