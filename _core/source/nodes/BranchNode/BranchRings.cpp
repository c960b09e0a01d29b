#include "BranchRings.h"

#include "BranchNode.h"

#include <cmath>

void ComputeBranchRings(CBranchNode& /*node*/, SBranchSkinRecord& sRecord, int /*nLevel*/,
                        const SWeldRing* /*pWeldRing*/, float /*fAmount*/)
{
    constexpr uint32_t c_uiRingVertices = 8;
    std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    CSkin& skin = sRecord.m_cSkin;
    const auto nRings = static_cast<uint32_t>(vecRings.size());
    skin.SetVertexCount(nRings * c_uiRingVertices);
    const uint32_t nStrips = nRings > 1 ? nRings - 1 : 0;
    skin.SetTriangleIndexCount(nStrips * (c_uiRingVertices - 1) * 6);
    skin.m_uiNumIndices = nStrips * (c_uiRingVertices - 1) * 6;
    for (uint32_t r = 0; r < nRings; ++r)
    {
        SFrameVertex& sRing = vecRings[r];
        sRing.m_nFirstVertex = static_cast<int32_t>(r * c_uiRingVertices);
        sRing.m_nVertexCount = static_cast<int32_t>(c_uiRingVertices);
        sRing.m_nFirstIndex = static_cast<int32_t>(r * (c_uiRingVertices - 1) * 6);
        for (uint32_t k = 0; k < c_uiRingVertices; ++k)
        {
            const float u = static_cast<float>(k) / static_cast<float>(c_uiRingVertices - 1);
            const float fAngle = u * 6.2831855f;
            const OxaVec3 vecOut = sRing.m_vecAxisA * std::cos(fAngle) + sRing.m_vecAxisB * std::sin(fAngle);
            SSkinVertex& sVertex = skin.m_pVertices[r * c_uiRingVertices + k];
            sVertex = SSkinVertex();
            sVertex.in_vPosition = OxaVec4(sRing.m_vecPosition + vecOut * sRing.m_fRadius, 1.0f);
            sVertex.in_vNormal = OxaVec4(vecOut, 0.0f);
            sVertex.in_vTexCoords = OxaVec4(u, sRing.m_fT, 0.0f, 0.0f);
            skin.m_pVertexData[r * c_uiRingVertices + k] = SSkinVertexData();
        }
    }
    const uint32_t uiQuadIndices = nStrips * (c_uiRingVertices - 1) * 4;
    if (uiQuadIndices > 0)
        skin.SetQuadIndexCount(uiQuadIndices);
    else
        skin.m_uiNumQuadIndices = 0;
    uint32_t* pIndex = skin.m_pIndices;
    uint32_t* pQuad = skin.m_pQuadIndices;
    for (uint32_t r = 0; r < nStrips; ++r)
        for (uint32_t k = 0; k + 1 < c_uiRingVertices; ++k)
        {
            const uint32_t a = r * c_uiRingVertices + k;
            const uint32_t b = a + c_uiRingVertices;
            const uint32_t aIndices[6] = {a, a + 1, b, a + 1, b + 1, b};
            for (const uint32_t i : aIndices)
                *pIndex++ = i;
            const uint32_t aQuad[4] = {a, a + 1, b + 1, b};
            for (const uint32_t i : aQuad)
                *pQuad++ = i;
        }
}
