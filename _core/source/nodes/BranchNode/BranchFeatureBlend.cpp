// The blend skin of a welded branch whose skin was built around mesh features: its triangles no longer
// follow rings, so the blend skin copies every triangle that reaches into the blend zone and gives each
// copied vertex the parent's texture coordinates and frame and a fade along the branch.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchVertexData.h"
#include "nodes/BranchNode/WeldBlendNoise.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/SkinPositionMap.h"
#include "oxacommon/CohesionNoise.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr float c_fFeatureBlendTwoPi = 6.2831855f;

// A ring of m points sampled at u: point int(u (m - 1)) itself at the end, else between it and the next.
SSkinVertex FeatureBlendRingSample(const std::vector<SSkinVertex>& vecRing, float u, int nWindType)
{
    const int m = static_cast<int>(vecRing.size());
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(m - 1);
    const int i = std::clamp(static_cast<int>(x), 0, m - 1);
    if (i == m - 1)
        return vecRing[static_cast<size_t>(i)];
    SSkinVertex sOut;
    InterpolateSkinVertex(vecRing[static_cast<size_t>(i)], vecRing[static_cast<size_t>(i) + 1], nWindType,
                          (u - static_cast<float>(i) / static_cast<float>(m - 1)) * static_cast<float>(m - 1), sOut);
    return sOut;
}

OxaVec3 FeatureBlendLerpUnit(const OxaVec3& a, const OxaVec3& b, float f)
{
    return (a + (b - a) * f).Normalized();
}

// The point of a ring at u, between its vertices int(u (n - 1)) and the next (clamped to the last).
OxaVec3 FeatureBlendRingPoint(const CSkin& skin, const SFrameVertex& sRing, float u)
{
    const int n = sRing.m_nVertexCount;
    if (n <= 0 || sRing.m_nFirstVertex < 0 ||
        static_cast<uint64_t>(sRing.m_nFirstVertex) + static_cast<uint64_t>(n) > skin.m_uiNumVertices)
        return sRing.m_vecPosition;
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(n - 1);
    const int i0 = std::clamp(static_cast<int>(x), 0, n - 1);
    const int i1 = std::min(i0 + 1, n - 1);
    const OxaVec3 a = skin.m_pVertices[sRing.m_nFirstVertex + i0].in_vPosition.GetXYZ();
    const OxaVec3 b = skin.m_pVertices[sRing.m_nFirstVertex + i1].in_vPosition.GetXYZ();
    return a + (b - a) * (x - static_cast<float>(i0));
}

// One blend vertex per distinct position: its index, the main vertex it copies and every main vertex there.
struct SFeatureBlendEntry
{
        uint32_t m_uiBlend = 0;
        uint32_t m_uiSource = 0;
        std::vector<uint32_t> m_vecSharing;
};
} // namespace

void CBranchNode::ComputeFeatureBlendSkin(SBranchSkinRecord& sRecord, int /*nLod*/)
{
    CSkin& skin = sRecord.m_cSkin;
    CSkin& blend = sRecord.m_cSkin2;
    const std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    const SWeldRing* pWeld = (m_uBranchFlags & c_uBranchWeldRing) != 0 ? m_pWeldRing : nullptr;
    const int Q = pWeld != nullptr ? pWeld->m_nTransitionRings : 0;
    EmptySkinInPlace(blend);
    if (pWeld == nullptr || pWeld->m_vecRingA.empty() || Q < 1 || static_cast<size_t>(Q) >= vecRings.size() ||
        skin.m_pVertices == nullptr)
        return;

    // 1. The extent along the branch.
    const float tLast = vecRings[static_cast<size_t>(Q) - 1].m_fT;
    const float L = std::clamp(GetEffectiveFloat(eBranchRecordSkinWeldingBlendTexture), 0.0f, 1.0f) * tLast;
    if (!(L > 0.0f))
        return;

    // 2. The triangles with a vertex inside it, their corners one blend vertex per position.
    std::map<OxaVec3, SFeatureBlendEntry, SPositionLess> mapEntries;
    std::vector<uint32_t> vecIndices;
    const uint32_t uiCount = skin.m_uiNumVertices;
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const uint32_t* pTriangle = skin.m_pIndices + i;
        if (pTriangle[0] >= uiCount || pTriangle[1] >= uiCount || pTriangle[2] >= uiCount)
            continue;
        const bool bInside = std::any_of(pTriangle, pTriangle + 3, [&skin, L](uint32_t v) {
            return skin.m_pVertexData[v].vecAux0.y <= L;
        });
        if (!bInside)
            continue;
        for (int c = 0; c < 3; ++c)
        {
            const uint32_t v = pTriangle[c];
            const auto [it, bNew] = mapEntries.try_emplace(skin.m_pVertices[v].in_vPosition.GetXYZ());
            if (bNew)
            {
                it->second.m_uiBlend = static_cast<uint32_t>(mapEntries.size() - 1);
                it->second.m_uiSource = v;
            }
            if (std::find(it->second.m_vecSharing.begin(), it->second.m_vecSharing.end(), v) == it->second.m_vecSharing.end())
                it->second.m_vecSharing.push_back(v);
            vecIndices.push_back(it->second.m_uiBlend);
        }
    }

    // 3. The blend skin's storage.
    blend.SetTriangleIndexCount(static_cast<uint32_t>(vecIndices.size()));
    std::copy(vecIndices.begin(), vecIndices.end(), blend.m_pIndices);
    blend.m_uiNumIndices = static_cast<uint32_t>(vecIndices.size());
    blend.SetVertexCount(static_cast<uint32_t>(mapEntries.size()));
    blend.m_vecAnchor = skin.m_vecAnchor;
    blend.m_uiFlags = skin.m_uiFlags;

    // 4. The fade's noise.
    const float fContrast = GetEffectiveFloat(eBranchRecordSkinWeldingBlendContrast);
    FastNoiseLite sNoise;
    SetUpWeldBlendNoise(sNoise, fContrast, m_uiSeed, GetEffectiveFloat(eBranchRecordSkinWeldingBlendNoise));

    // 5. The noise's scale along the branch.
    float S = (pWeld->m_vecCentre - vecRings[static_cast<size_t>(Q)].m_vecPosition).Length() * 1.25f / m_fStartRadius;
    if (!std::isfinite(S) || S == 0.0f)
        S = 1.0f;

    // 6. Every blend vertex: the parent's texture coordinates and frame between rings A and C, and the fade.
    const int nWindType = GetModelWindType();
    const std::vector<SSkinVertex>& vecRingC = pWeld->m_vecRingC.empty() ? pWeld->m_vecRingA : pWeld->m_vecRingC;
    const SFrameVertex& sRingQ = vecRings[static_cast<size_t>(Q)];
    for (const auto& [vecPosition, sEntry] : mapEntries)
    {
        SSkinVertex& sVertex = blend.m_pVertices[sEntry.m_uiBlend];
        SSkinVertexData& sData = blend.m_pVertexData[sEntry.m_uiBlend];
        sVertex = skin.m_pVertices[sEntry.m_uiSource];
        sData = skin.m_pVertexData[sEntry.m_uiSource];
        const float u = sData.vecAux0.x;
        const float t = sData.vecAux0.y;
        const SSkinVertex A = FeatureBlendRingSample(pWeld->m_vecRingA, u, nWindType);
        const SSkinVertex C = FeatureBlendRingSample(vecRingC, u, nWindType);
        const OxaVec3 vecA = A.in_vPosition.GetXYZ();
        const float fReach = (FeatureBlendRingPoint(skin, sRingQ, u) - vecA).Length();
        const float f = fReach > 0.0f ? std::min(1.0f, (vecPosition - vecA).Length() / fReach) : 0.0f;
        sVertex.in_vTexCoords.x = A.in_vTexCoords.x + (C.in_vTexCoords.x - A.in_vTexCoords.x) * f;
        sVertex.in_vTexCoords.y = A.in_vTexCoords.y + (C.in_vTexCoords.y - A.in_vTexCoords.y) * f;
        sVertex.in_vNormal.SetXYZ(FeatureBlendLerpUnit(A.in_vNormal.GetXYZ(), C.in_vNormal.GetXYZ(), f));
        sVertex.in_vBinormal.SetXYZ(FeatureBlendLerpUnit(A.in_vBinormal.GetXYZ(), C.in_vBinormal.GetXYZ(), f));
        sVertex.in_vTangent = FeatureBlendLerpUnit(A.in_vTangent, C.in_vTangent, f);
        float a = std::clamp(1.0f - t / L, 0.0f, 1.0f);
        if (fContrast > 0.0f)
        {
            const float n = 0.9f * EvaluateNoise(sNoise, t / tLast / S, std::cos(c_fFeatureBlendTwoPi * u));
            a = std::clamp(a + n * fContrast * (1.0f - 2.0f * std::fabs(0.5f - a)) * fContrast, 0.0f, 1.0f);
        }
        // The blend alpha: the vertex value that is 1 in ordinary skins.
        sVertex.in_vPosition.w = a;
    }

    // 7. The main mesh draws in a little under the blend skin. Every main vertex at a blend position moves,
    // so that the seam's vertices stay together.
    for (const auto& [vecPosition, sEntry] : mapEntries)
    {
        const float q = skin.m_pVertexData[sEntry.m_uiSource].vecAux0.y / tLast;
        if (!(q <= 1.0f))
            continue;
        const float fPull = 0.01f * (1.0f - q * q);
        for (const uint32_t v : sEntry.m_vecSharing)
        {
            SSkinVertex& sMain = skin.m_pVertices[v];
            const OxaVec3 vecCentre = GetBranchVertexCentre(skin.m_pVertexData[v]);
            const OxaVec3 P = sMain.in_vPosition.GetXYZ();
            sMain.in_vPosition.SetXYZ(P + (vecCentre - P) * fPull);
        }
    }
}
