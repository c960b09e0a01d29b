// Card leaves of the older leaf: four corners around the leaf's point that the renderer turns toward the camera,
// one lighting normal for the whole leaf, the depth offsets, the wind fields and the optional corner smoothing.
#include "nodes/LeafNode/LeafNode.h"

#include "model/TreeModel.h"
#include "nodes/LeafRoutines/LeafDeformation.h"
#include "nodes/LeafRoutines/LeafFrame.h"
#include "nodes/core/Skin.h"

#include <algorithm>

namespace
{
OxaVec3 CardNormalizedIfLong(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength != 0.0f ? v / fLength : v;
}

struct SCardCorner
{
        float sx;
        float sy;
        int nDepthRecord;
        float u;
        float v;
};

constexpr SCardCorner c_aCardCorners[4] = {
    {1.0f, 1.0f, eLeafRecordCardsLeafCardOffsetA, 1.0f, 1.0f},
    {-1.0f, 1.0f, eLeafRecordCardsLeafCardOffsetB, 0.0f, 1.0f},
    {-1.0f, -1.0f, eLeafRecordCardsLeafCardOffsetC, 0.0f, 0.0f},
    {1.0f, -1.0f, eLeafRecordCardsLeafCardOffsetD, 1.0f, 0.0f},
};
} // namespace

OxaVec3 CLeafNode::ApplyLightingRange(const OxaVec3& v) const
{
    const float x = v.z * 0.5f + 0.5f;
    const float y = std::clamp(RecordCurveValue(eLeafRecordLightingRange, x), 0.0f, 1.0f);
    return CardNormalizedIfLong(OxaVec3(v.x, v.y, (y - 0.5f) * 2.0f));
}

void CLeafNode::ComputeCardLightingNormal(OxaVec3& n, OxaVec3& t, OxaVec3& b) const
{
    const OxaVec3 d = CardNormalizedIfLong(m_vecPosition - m_vecPos);
    const float L = GetEffectiveFloat(eLeafRecordLightingLocalSmoothing);
    const OxaVec3 g0 = m_vecGlobalUp;
    n = CardNormalizedIfLong(g0 + (d - g0) * L);
    OxaVec3 a;
    if (FindGlobalLightingAnchor(a))
    {
        const OxaVec3 e = CardNormalizedIfLong(m_vecPosition - a);
        n = n + (e - n) * GetEffectiveFloat(eLeafRecordLightingGlobalSmoothing);
    }
    if (Dot(n, n) < 0.1f)
        n = OxaVec3(0.0f, 0.0f, 1.0f);
    t = Cross(n, OxaVec3(0.0f, 0.0f, 1.0f));
    if (Dot(t, t) < 0.1f)
        t = Cross(n, OxaVec3(0.0f, 1.0f, 0.0f));
    t = CardNormalizedIfLong(t);
    b = CardNormalizedIfLong(Cross(t, n));
}

void CLeafNode::BuildLeafCard()
{
    // 1.
    m_uiLeafFlags |= c_uiLeafFacing;
    m_fHeight = GetEffectiveSizeScalar() * GetEffectiveFloat(eLeafRecordLeavesSize);
    m_fWidth = GetEffectiveFloat(eLeafRecordCardsAspectRatio) * m_fHeight;
    m_fPivotX = GetEffectiveFloat(eLeafRecordCardsXPivotOffset);
    m_fPivotY = GetEffectiveFloat(eLeafRecordCardsYPivotOffset);
    // 2.
    OxaVec3 n;
    OxaVec3 t;
    OxaVec3 b;
    ComputeCardLightingNormal(n, t, b);
    // 3.
    const bool bFlipped = ResolveLeafFlip();
    m_uiLeafFlags = static_cast<uint8_t>(bFlipped ? m_uiLeafFlags | c_uiLeafFlipped : m_uiLeafFlags & ~c_uiLeafFlipped);
    if (bFlipped)
        m_fPivotX = -m_fPivotX;
    // 4.
    SLeafLod& sLod = m_vecLods[0];
    if (IsDroppedFromLod())
    {
        sLod.m_uiFlags |= SLeafLod::c_uiDropped;
        delete sLod.m_pSkin;
        sLod.m_pSkin = nullptr;
        return;
    }
    sLod.m_uiFlags &= static_cast<uint8_t>(~SLeafLod::c_uiDropped);
    if (sLod.m_pSkin == nullptr)
        sLod.m_pSkin = new CSkin();
    CSkin& skin = *sLod.m_pSkin;

    // 5.
    const float fAoFactor = std::clamp(1.0f - GetEffectiveFloat(eLeafRecordAmbientOcclusionDimming), 0.0f, 1.0f);
    const float fDepth = GetEffectiveFloat(eLeafRecordCardsJitter) * m_fWidth;
    float afWind[12];
    FillLeafWindData(afWind);
    const float fWindWeight = std::clamp(GetEffectiveFloat(eLeafRecordWindScalar), -10.0f, 10.0f);
    const float fRandom = GetLeafRandomValue();
    // 6.
    const float fTheta = GetEffectiveFloat(eLeafRecordLightingCardSmoothing) * 90.0f;
    if (fTheta == 0.0f)
        n = ApplyLightingRange(n);

    // 7. Card storage is sized once: four vertices, six triangle indices, four quad indices.
    skin.m_vecAnchor = m_vecPosition;
    skin.m_uiFlags = static_cast<uint8_t>(skin.m_uiFlags & ~SKIN_FLAG_RELATIVE_TO_ANCHOR);
    if (skin.m_uiVertexCapacity < 4)
        skin.SetVertexCount(4);
    skin.m_uiNumVertices = 4;
    skin.m_uiNumVerticesBuilt = 4;
    skin.SetTriangleIndexCount(6);
    const uint32_t auiTriangles[6] = {0, 1, 2, 0, 2, 3};
    std::copy(std::begin(auiTriangles), std::end(auiTriangles), skin.m_pIndices);
    const CTreeModel* pModel = GetLeafTreeModel();
    if (pModel != nullptr && pModel->m_bQuadLeaves)
    {
        skin.SetQuadIndexCount(4);
        for (uint32_t i = 0; i < 4; ++i)
            skin.m_pQuadIndices[i] = i;
    }
    else
        skin.m_uiNumQuadIndices = 0;

    // 8.
    const OxaVec3 vecAxis = m_matFrame.GetColumn(2);
    const float fAxisCode = PackLeafDirection(vecAxis);
    const float fNormalCode = PackLeafDirection(n);
    const float w = m_fWidth;
    const float h = m_fHeight;
    for (uint32_t k = 0; k < 4; ++k)
    {
        const SCardCorner& c = c_aCardCorners[k];
        SSkinVertex& s = skin.m_pVertices[k];
        SSkinVertexData& sData = skin.m_pVertexData[k];
        const OxaVec3 vecOffset(c.sx * 0.5f * w - m_fPivotX * w, c.sy * 0.5f * h - m_fPivotY * h,
                                GetEffectiveFloat(c.nDepthRecord) * fDepth);
        s.in_vPosition.SetXYZ(m_vecPosition + vecOffset);
        s.in_vNormal.SetXYZ(n);
        s.in_vBinormal.SetXYZ(b);
        s.in_vTangent = bFlipped ? t * -1.0f : t;
        const float u = bFlipped ? 1.0f - c.u : c.u;
        s.in_vTexCoords.x = u;
        s.in_vTexCoords.y = c.v;
        s.in_vBinormal.w = fRandom;
        s.in_vTexCoords.z = fWindWeight;
        s.in_vTexCoords.w = fAxisCode;
        s.in_vLodData.w = 1.0f;
        s.in_vBranchWindAlpha = OxaVec4(afWind[0], afWind[1], afWind[2], afWind[3]);
        s.in_vBranchWindBeta = OxaVec4(afWind[4], afWind[5], afWind[6], afWind[7]);
        s.in_vBranchWindGamma = OxaVec4(afWind[8], afWind[9], afWind[10], afWind[11]);
        s.in_vAnchor.w = fNormalCode;
        s.in_vColor = 0u;
        sData.vecAmbientOcclusion.w = fAoFactor;
        sData.vecAux1 = OxaVec2(0.0f, 0.0f);
        sData.afNodeValues1[0] = u;
        sData.afNodeValues1[1] = c.v;
    }

    // 9. The corners tilt outward so that the flat card is lit like a rounded surface.
    if (fTheta != 0.0f)
    {
        const OxaVec3 a1 = CardNormalizedIfLong(t - b);
        const OxaVec3 a2 = CardNormalizedIfLong(t + b);
        const OxaVec3 a3 = CardNormalizedIfLong(b - t);
        const OxaVec3 aAxes[4] = {a1, a2, a3, a2};
        const float afAngles[4] = {fTheta, fTheta, fTheta, -fTheta};
        for (uint32_t k = 0; k < 4; ++k)
        {
            SSkinVertex& s = skin.m_pVertices[k];
            s.in_vNormal.SetXYZ(ApplyLightingRange(TurnLeafVector(n, aAxes[k], afAngles[k])));
            s.in_vTangent = ApplyLightingRange(TurnLeafVector(b, aAxes[k], afAngles[k]) * -1.0f);
            s.in_vBinormal.SetXYZ(ApplyLightingRange(TurnLeafVector(t, aAxes[k], afAngles[k]) * -1.0f));
        }
    }
}
