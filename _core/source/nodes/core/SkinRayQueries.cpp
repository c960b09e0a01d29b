// Ray and closest-point queries of a skin: brute-force loops over its triangles (the skins are small and
// the queries run per node, so no acceleration structure of their own).
#include "nodes/core/Skin.h"
#include "oxacommon/OxaGeometry.h"

#include <cfloat>
#include <cmath>

namespace
{
constexpr float c_fDeterminantEpsilon = 1e-6f;

// Möller-Trumbore against the corners (base, e1 end, e2 end); only triangles seen from the side where the
// determinant is positive pass. Fills u, v and the scale s = det + epsilon that t, u and v are relative to.
bool IntersectTriangle(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, const OxaVec3& vecBase,
                       const OxaVec3& vecEdge1, const OxaVec3& vecEdge2, float& fT, float& fU, float& fV, float& fScale)
{
    const OxaVec3 vecP = Cross(vecDirection, vecEdge2);
    const float fDet = Dot(vecEdge1, vecP);
    if (fDet < c_fDeterminantEpsilon)
        return false;
    fScale = fDet + c_fDeterminantEpsilon;
    const OxaVec3 vecT = vecOrigin - vecBase;
    fU = Dot(vecT, vecP);
    if (fU < 0.0f || fU > fScale)
        return false;
    const OxaVec3 vecQ = Cross(vecT, vecEdge1);
    fV = Dot(vecDirection, vecQ);
    if (fV < 0.0f || fU + fV > fScale)
        return false;
    fT = Dot(vecEdge2, vecQ) / fScale;
    return true;
}

uint32_t InterpolateTriangleColor(uint32_t uiA, uint32_t uiB, uint32_t uiC, float fA, float fB, float fC)
{
    uint32_t uiResult = 0;
    for (int nShift = 0; nShift < 32; nShift += 8)
    {
        const float fChannel = (static_cast<float>((uiA >> nShift) & 0xFFu) / 255.0f * fA +
                                static_cast<float>((uiB >> nShift) & 0xFFu) / 255.0f * fB +
                                static_cast<float>((uiC >> nShift) & 0xFFu) / 255.0f * fC) *
                                   255.0f +
                               0.5f;
        uiResult |= (static_cast<uint32_t>(static_cast<int64_t>(fChannel)) & 0xFFu) << nShift;
    }
    return uiResult;
}

template <typename T> T Weighted(const T& a, const T& b, const T& c, float fA, float fB, float fC)
{
    return a * fA + b * fB + c * fC;
}

// The attributes both ray queries write for the triangle at uiFirstIndex with corner weights (fA, fB, fC):
// frame, texture coordinates, colour, the wind attributes of one corner (nWindCorner) with the plain
// per-vertex values (2, 5, 8, 11) interpolated, and vecAux1 of the data record (vecAux0 on request).
void WriteHit(const CSkin& skin, uint32_t uiFirstIndex, float fA, float fB, float fC, int nWindCorner, bool bWithAux0,
              SSkinVertex& sOut, SSkinVertexData& sData)
{
    const uint32_t auiVertices[3] = {skin.m_pIndices[uiFirstIndex], skin.m_pIndices[uiFirstIndex + 1],
                                     skin.m_pIndices[uiFirstIndex + 2]};
    const SSkinVertex& a = skin.m_pVertices[auiVertices[0]];
    const SSkinVertex& b = skin.m_pVertices[auiVertices[1]];
    const SSkinVertex& c = skin.m_pVertices[auiVertices[2]];
    const SSkinVertexData& sDataA = skin.m_pVertexData[auiVertices[0]];
    const SSkinVertexData& sDataB = skin.m_pVertexData[auiVertices[1]];
    const SSkinVertexData& sDataC = skin.m_pVertexData[auiVertices[2]];
    sOut.in_vNormal.SetXYZ(Weighted(a.in_vNormal.GetXYZ(), b.in_vNormal.GetXYZ(), c.in_vNormal.GetXYZ(), fA, fB, fC));
    sOut.in_vBinormal.SetXYZ(
        Weighted(a.in_vBinormal.GetXYZ(), b.in_vBinormal.GetXYZ(), c.in_vBinormal.GetXYZ(), fA, fB, fC));
    sOut.in_vTangent = Weighted(a.in_vTangent, b.in_vTangent, c.in_vTangent, fA, fB, fC);
    sOut.in_vTexCoords.x = Weighted(a.in_vTexCoords.x, b.in_vTexCoords.x, c.in_vTexCoords.x, fA, fB, fC);
    sOut.in_vTexCoords.y = Weighted(a.in_vTexCoords.y, b.in_vTexCoords.y, c.in_vTexCoords.y, fA, fB, fC);
    sOut.in_vColor = InterpolateTriangleColor(a.in_vColor, b.in_vColor, c.in_vColor, fA, fB, fC);

    float afWind[12];
    float afA[12];
    float afB[12];
    float afC[12];
    skin.m_pVertices[auiVertices[nWindCorner]].GetWindData(afWind);
    a.GetWindData(afA);
    b.GetWindData(afB);
    c.GetWindData(afC);
    for (int nWord : {2, 5, 8, 11})
        afWind[nWord] = Weighted(afA[nWord], afB[nWord], afC[nWord], fA, fB, fC);
    sOut.SetWindData(afWind);

    if (bWithAux0)
        sData.vecAux0 = Weighted(sDataA.vecAux0, sDataB.vecAux0, sDataC.vecAux0, fA, fB, fC);
    sData.vecAux1 = Weighted(sDataA.vecAux1, sDataB.vecAux1, sDataC.vecAux1, fA, fB, fC);
}

OxaVec3 WeightedPosition(const CSkin& skin, uint32_t uiFirstIndex, float fA, float fB, float fC)
{
    return Weighted(skin.m_pVertices[skin.m_pIndices[uiFirstIndex]].in_vPosition.GetXYZ(),
                    skin.m_pVertices[skin.m_pIndices[uiFirstIndex + 1]].in_vPosition.GetXYZ(),
                    skin.m_pVertices[skin.m_pIndices[uiFirstIndex + 2]].in_vPosition.GetXYZ(), fA, fB, fC);
}

OxaVec3 RayOrigin(const float* pRay)
{
    return OxaVec3(pRay[0], pRay[1], pRay[2]);
}

OxaVec3 RayDirection(const float* pRay)
{
    return OxaVec3(pRay[3], pRay[4], pRay[5]);
}

// The nearest accepted triangle so far and its hit parameters (t, u, v relative to the scale s).
struct SBestHit
{
        float m_fT = FLT_MAX;
        uint32_t m_uiIndex = 0xFFFFFFFFu;
        float m_fU = 0.0f;
        float m_fV = 0.0f;
        float m_fScale = 1.0f;

        bool IsHit() const { return m_uiIndex != 0xFFFFFFFFu; }
        void Take(uint32_t uiIndex, float fT, float fU, float fV, float fScale)
        {
            m_fT = fT;
            m_uiIndex = uiIndex;
            m_fU = fU;
            m_fV = fV;
            m_fScale = fScale;
        }
};

} // namespace

bool CSkin::IntersectRay(const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData) const
{
    if (m_uiNumIndices == 0)
        return false;
    const OxaVec3 vecOrigin = RayOrigin(pRay);
    const OxaVec3 vecDirection = RayDirection(pRay);

    SBestHit sBest;
    for (uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        const OxaVec3 a = m_pVertices[m_pIndices[i]].in_vPosition.GetXYZ();
        const OxaVec3 b = m_pVertices[m_pIndices[i + 1]].in_vPosition.GetXYZ();
        const OxaVec3 c = m_pVertices[m_pIndices[i + 2]].in_vPosition.GetXYZ();
        // Based at C with the edges swapped, so the ray meets the back of the face.
        float fT = 0.0f;
        float fU = 0.0f;
        float fV = 0.0f;
        float fScale = 1.0f;
        if (!IntersectTriangle(vecOrigin, vecDirection, c, b - c, a - c, fT, fU, fV, fScale))
            continue;
        if (fT >= 0.0f && fT < sBest.m_fT)
            sBest.Take(i, fT, fU, fV, fScale);
    }
    if (!sBest.IsHit())
        return false;

    const float fB = sBest.m_fU / sBest.m_fScale;
    const float fA = sBest.m_fV / sBest.m_fScale;
    const float fC = 1.0f - fA - fB;
    WriteHit(*this, sBest.m_uiIndex, fA, fB, fC, 2, true, sVertex, sData);
    sVertex.in_vPosition.SetXYZ(WeightedPosition(*this, sBest.m_uiIndex, fA, fB, fC));
    sVertex.in_vPosition.w = Weighted(m_pVertices[m_pIndices[sBest.m_uiIndex]].in_vPosition.w,
                                      m_pVertices[m_pIndices[sBest.m_uiIndex + 1]].in_vPosition.w,
                                      m_pVertices[m_pIndices[sBest.m_uiIndex + 2]].in_vPosition.w, fA, fB, fC);
    return true;
}

bool CSkin::IntersectRayFrom(const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData, float& fDistance,
                             uint32_t uiFirstIndex, float fMaxDistance, float fFacingLimit, bool bAddAnchor,
                             bool bFirstHit) const
{
    if (uiFirstIndex >= m_uiNumIndices)
        return false;
    const OxaVec3 vecOrigin = RayOrigin(pRay);
    const OxaVec3 vecDirection = RayDirection(pRay);
    const OxaVec3 vecOffset = bAddAnchor ? m_vecAnchor : OxaVec3();

    SBestHit sBest;
    for (uint32_t i = uiFirstIndex; i + 2 < m_uiNumIndices; i += 3)
    {
        const SSkinVertex& sA = m_pVertices[m_pIndices[i]];
        const SSkinVertex& sB = m_pVertices[m_pIndices[i + 1]];
        const SSkinVertex& sC = m_pVertices[m_pIndices[i + 2]];
        const OxaVec3 a = sA.in_vPosition.GetXYZ() + vecOffset;
        const OxaVec3 b = sB.in_vPosition.GetXYZ() + vecOffset;
        const OxaVec3 c = sC.in_vPosition.GetXYZ() + vecOffset;
        float fT = 0.0f;
        float fU = 0.0f;
        float fV = 0.0f;
        float fScale = 1.0f;
        if (!IntersectTriangle(vecOrigin, vecDirection, a, b - a, c - a, fT, fU, fV, fScale))
            continue;
        if (!(fT >= 0.0f && fT < sBest.m_fT))
            continue;
        if (fFacingLimit < 1.0f)
        {
            const OxaVec3 vecSum = sA.in_vNormal.GetXYZ() + sB.in_vNormal.GetXYZ() + sC.in_vNormal.GetXYZ();
            OxaVec3 vecAverage(vecSum.x * 0.33333334f, vecSum.y * 0.33333334f, vecSum.z * 0.33333334f);
            vecAverage.Normalize();
            if (!(Dot(vecAverage, vecDirection) < fFacingLimit))
                continue;
        }
        sBest.Take(i, fT, fU, fV, fScale);
        if (bFirstHit && fT < fMaxDistance)
            break;
    }
    if (!sBest.IsHit())
        return false;

    fDistance = sBest.m_fT;
    const float fB = sBest.m_fU / sBest.m_fScale;
    const float fC = sBest.m_fV / sBest.m_fScale;
    const float fA = 1.0f - fB - fC;
    WriteHit(*this, sBest.m_uiIndex, fA, fB, fC, 0, false, sVertex, sData);
    sVertex.in_vPosition.SetXYZ(WeightedPosition(*this, sBest.m_uiIndex, fA, fB, fC) + vecOffset);
    return true;
}

uint32_t CSkin::FindClosestSurfacePoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, float& fDistance,
                                        bool bIncludeBackFaces) const
{
    // Each triangle's plane is taken from the positions as they are now: a cached plane list outlives a
    // recompute that moves the vertices but keeps the triangle count, and filling a cache here would race
    // with the other children that ask the same parent at once.
    float fBestSquared = FLT_MAX;
    uint32_t uiBest = 0xFFFFFFFFu;
    for (uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        const OxaVec3 v0 = m_pVertices[m_pIndices[i]].in_vPosition.GetXYZ();
        const OxaVec3 vecEdge1 = m_pVertices[m_pIndices[i + 1]].in_vPosition.GetXYZ() - v0;
        const OxaVec3 vecEdge2 = m_pVertices[m_pIndices[i + 2]].in_vPosition.GetXYZ() - v0;
        OxaVec3 vecNormal = Cross(vecEdge1, vecEdge2);
        vecNormal.Normalize();
        if (!bIncludeBackFaces && Dot(v0 - vecPoint, vecNormal) > 0.0f)
            continue;
        const float fPlaneDistance = Dot(vecNormal, vecPoint) - Dot(vecNormal, v0);
        if (fPlaneDistance * fPlaneDistance > fBestSquared)
            continue;
        const OxaVec3 vecCandidate = ClosestPointOnTriangle(v0, v0 + vecEdge1, v0 + vecEdge2, vecPoint);
        const OxaVec3 vecOffset = vecCandidate - vecPoint;
        const float fSquared = Dot(vecOffset, vecOffset);
        if (fSquared < fBestSquared)
        {
            fBestSquared = fSquared;
            uiBest = i;
            vecClosest = vecCandidate;
        }
    }
    fDistance = std::sqrt(fBestSquared);
    return uiBest;
}
