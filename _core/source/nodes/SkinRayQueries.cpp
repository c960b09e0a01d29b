// Ray and closest-point queries of a skin: brute-force loops over its triangles (the skins are small and
// the queries run per node, so no acceleration structure of their own).
#include "OxaMathConstants.h"
#include "Skin.h"

#include <cfloat>
#include <cmath>

namespace
{
// The determinant grows with the triangle's area, the length of the ray direction and how squarely
// the ray meets the face, so this limit is absolute and not relative to the size of the mesh.
constexpr float c_fDeterminantEpsilon = 1e-6f;

// Möller-Trumbore against the corners (base, e1 end, e2 end); only triangles seen from the side where the
// determinant is positive pass. Fills u, v and the scale s = det + epsilon that t, u and v are relative to.
bool IntersectTriangle(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, const OxaVec3& vecBase,
                       const OxaVec3& vecEdge1, const OxaVec3& vecEdge2, float& fT, float& fU, float& fV, float& fScale)
{
    const OxaVec3 vecP = Cross(vecDirection, vecEdge2);
    const float fDet = Dot(vecEdge1, vecP);
    // One test drops triangles facing the other way, those parallel to the ray and those without
    // area.
    if (fDet < c_fDeterminantEpsilon)
        return false;
    // At least twice the epsilon, so the divisions by it here and in the callers never meet zero.
    fScale = fDet + c_fDeterminantEpsilon;
    const OxaVec3 vecT = vecOrigin - vecBase;
    fU = Dot(vecT, vecP);
    // u and v are compared with fScale instead of 1, which puts the division off until a triangle
    // is known to be hit.
    if (fU < 0.0f || fU > fScale)
        return false;
    const OxaVec3 vecQ = Cross(vecT, vecEdge1);
    fV = Dot(vecDirection, vecQ);
    if (fV < 0.0f || fU + fV > fScale)
        return false;
    // Only t is divided here. fU and fV stay undivided, and the callers divide them by fScale for
    // the winning triangle. t may be negative for a triangle behind the origin, which the callers
    // must reject.
    fT = Dot(vecEdge2, vecQ) / fScale;
    return true;
}

// Blends each 8-bit channel on its own and rounds by adding 0.5 before the cut to an integer.
// Channel values 10 and 11 with weights 0.25 and 0.75 give 10.75, then 11.25, stored as 11.
uint32_t InterpolateColor(uint32_t uiA, uint32_t uiB, uint32_t uiC, float fA, float fB, float fC)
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

// The weights are expected to sum to 1; both ray queries ensure it by computing the base corner's
// weight as 1 minus the other two.
template <typename T> T Weighted(const T& a, const T& b, const T& c, float fA, float fB, float fC)
{
    return a * fA + b * fB + c * fC;
}

// Leaves w alone, so the fourth component of a hit's normal and binormal is still whatever the
// caller's vertex held.
void SetXYZ(OxaVec4& vecOut, const OxaVec3& vec)
{
    vecOut.x = vec.x;
    vecOut.y = vec.y;
    vecOut.z = vec.z;
}

// The attributes both ray queries write: frame, texture coordinates, colour, and the wind attributes of
// the base corner with the plain per-vertex values (2, 5, 8, 11) interpolated.
void WriteHitVertex(const SSkinVertex& a, const SSkinVertex& b, const SSkinVertex& c, const SSkinVertex& sWindBase,
                    float fA, float fB, float fC, SSkinVertex& sOut)
{
    // The blended vectors are not normalised again, so they come out shorter than unit length
    // where the corner vectors diverge.
    SetXYZ(sOut.in_vNormal, Weighted(a.in_vNormal.GetXYZ(), b.in_vNormal.GetXYZ(), c.in_vNormal.GetXYZ(), fA, fB, fC));
    SetXYZ(sOut.in_vBinormal,
           Weighted(a.in_vBinormal.GetXYZ(), b.in_vBinormal.GetXYZ(), c.in_vBinormal.GetXYZ(), fA, fB, fC));
    sOut.in_vTangent = Weighted(a.in_vTangent, b.in_vTangent, c.in_vTangent, fA, fB, fC);
    sOut.in_vTexCoords.x = Weighted(a.in_vTexCoords.x, b.in_vTexCoords.x, c.in_vTexCoords.x, fA, fB, fC);
    sOut.in_vTexCoords.y = Weighted(a.in_vTexCoords.y, b.in_vTexCoords.y, c.in_vTexCoords.y, fA, fB, fC);
    sOut.in_vColor = InterpolateColor(a.in_vColor, b.in_vColor, c.in_vColor, fA, fB, fC);

    float afWind[12];
    float afA[12];
    float afB[12];
    float afC[12];
    sWindBase.GetWindData(afWind);
    a.GetWindData(afA);
    b.GetWindData(afB);
    c.GetWindData(afC);
    for (int nWord : {2, 5, 8, 11})
        afWind[nWord] = Weighted(afA[nWord], afB[nWord], afC[nWord], fA, fB, fC);
    sOut.SetWindData(afWind);
}

// A ray is six floats: the origin in 0 to 2 and the direction in 3 to 5.
OxaVec3 RayOrigin(const float* pRay)
{
    return OxaVec3(pRay[0], pRay[1], pRay[2]);
}

// Taken as given, without normalising, so hit distances count in lengths of this vector: with a
// direction of length 2, t = 3 lies 6 units away.
OxaVec3 RayDirection(const float* pRay)
{
    return OxaVec3(pRay[3], pRay[4], pRay[5]);
}

// The point of triangle (a, a + ab, a + ac) closest to p, by its Voronoi regions.
OxaVec3 ClosestPointOnTriangle(const OxaVec3& p, const OxaVec3& a, const OxaVec3& ab, const OxaVec3& ac)
{
    // The d values are projections of p, seen from each corner in turn, onto the two edges. The
    // corner and edge regions are tested one after another, and each return ends the search.
    const OxaVec3 ap = p - a;
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;

    const OxaVec3 b = a + ab;
    const OxaVec3 bp = p - b;
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;

    // vc, vb and va are the unscaled barycentric weights of c, b and a. One that is zero or
    // negative puts p on or beyond the edge opposite that corner.
    const float vc = d1 * d4 - d3 * d2;
    // Here d1 >= 0 and d3 <= 0, so the fraction lies between 0 and 1. With ab of length 4 and p
    // one unit along it, d1 = 4 and d3 = -12, which gives 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));

    const OxaVec3 c = a + ac;
    const OxaVec3 cp = p - c;
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;

    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));

    // The remaining edge, b-c. Its two differences are the projections of p onto that edge
    // measured from b and from c, and their ratio gives the position along it.
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));

    // p projects into the face itself, so the weights are scaled to sum to 1; that of a is implied
    // by starting from a.
    const float fDenominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * fDenominator) + ac * (vc * fDenominator);
}

} // namespace

// Finds the nearest hit over the whole index list, using the stored positions without the anchor.
// The outputs are written only on a hit, and the distance is not reported.
bool CSkin::IntersectRay(const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData) const
{
    if (m_uiNumIndices == 0)
        return false;
    const OxaVec3 vecOrigin = RayOrigin(pRay);
    const OxaVec3 vecDirection = RayDirection(pRay);

    float fBest = FLT_MAX;
    // Marks that nothing was hit; otherwise it holds the position of the triangle's first corner
    // in the index list.
    uint32_t uiBest = 0xFFFFFFFFu;
    float fBestU = 0.0f;
    float fBestV = 0.0f;
    float fBestScale = 1.0f;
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
        // Drops hits behind the origin. The strict comparison lets the earlier triangle win when
        // two are equally far.
        if (fT >= 0.0f && fT < fBest)
        {
            fBest = fT;
            uiBest = i;
            fBestU = fU;
            fBestV = fV;
            fBestScale = fScale;
        }
    }
    if (uiBest == 0xFFFFFFFFu)
        return false;

    // The test was based at c with b - c as first edge and a - c as second, so u is the weight of
    // b, v that of a, and c gets the rest.
    const float fB = fBestU / fBestScale;
    const float fA = fBestV / fBestScale;
    const float fC = 1.0f - fA - fB;
    const uint32_t uiA = m_pIndices[uiBest];
    const uint32_t uiB = m_pIndices[uiBest + 1];
    const uint32_t uiC = m_pIndices[uiBest + 2];
    const SSkinVertex& a = m_pVertices[uiA];
    const SSkinVertex& b = m_pVertices[uiB];
    const SSkinVertex& c = m_pVertices[uiC];
    // Blends all components of the position, while IntersectRayFrom writes only x, y and z and
    // leaves w to the caller.
    sVertex.in_vPosition = Weighted(a.in_vPosition, b.in_vPosition, c.in_vPosition, fA, fB, fC);
    WriteHitVertex(a, b, c, c, fA, fB, fC, sVertex);
    sData.vecAux0 =
        Weighted(m_pVertexData[uiA].vecAux0, m_pVertexData[uiB].vecAux0, m_pVertexData[uiC].vecAux0, fA, fB, fC);
    sData.vecAux1 =
        Weighted(m_pVertexData[uiA].vecAux1, m_pVertexData[uiB].vecAux1, m_pVertexData[uiC].vecAux1, fA, fB, fC);
    return true;
}

// Tests faces from the opposite side to IntersectRay and starts at uiFirstIndex, which has to be a
// multiple of three to line up with the triangles. fMaxDistance only decides when a first-hit
// search may stop; a hit beyond it still counts. On a miss no output is written.
bool CSkin::IntersectRayFrom(const float* pRay, SSkinVertex& sVertex, SSkinVertexData& sData, float& fDistance,
                             uint32_t uiFirstIndex, float fMaxDistance, float fFacingLimit, bool bAddAnchor,
                             bool bFirstHit) const
{
    if (uiFirstIndex >= m_uiNumIndices)
        return false;
    const OxaVec3 vecOrigin = RayOrigin(pRay);
    const OxaVec3 vecDirection = RayDirection(pRay);
    // The anchor moves the corners rather than the ray, so the reported position includes it as
    // well.
    const OxaVec3 vecOffset = bAddAnchor ? m_vecAnchor : OxaVec3();

    float fBest = FLT_MAX;
    uint32_t uiBest = 0xFFFFFFFFu;
    float fBestU = 0.0f;
    float fBestV = 0.0f;
    float fBestScale = 1.0f;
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
        if (!(fT >= 0.0f && fT < fBest))
            continue;
        // A limit of 1 or more turns the test off. With a unit direction, -0.5 accepts only
        // triangles whose averaged vertex normal stands more than 120 degrees from the ray.
        if (fFacingLimit < 1.0f)
        {
            const OxaVec3 vecSum = sA.in_vNormal.GetXYZ() + sB.in_vNormal.GetXYZ() + sC.in_vNormal.GetXYZ();
            OxaVec3 vecAverage(vecSum.x * 0.33333334f, vecSum.y * 0.33333334f, vecSum.z * 0.33333334f);
            vecAverage.Normalize();
            // Written as a negation so that a NaN from a degenerate normal is rejected too.
            if (!(Dot(vecAverage, vecDirection) < fFacingLimit))
                continue;
        }
        // Recorded only after the facing test, so a rejected triangle cannot hide an accepted one
        // behind it.
        fBest = fT;
        uiBest = i;
        fBestU = fU;
        fBestV = fV;
        fBestScale = fScale;
        // Stops at the first accepted triangle in index order that is near enough, which need not
        // be the nearest one.
        if (bFirstHit && fT < fMaxDistance)
            break;
    }
    if (uiBest == 0xFFFFFFFFu)
        return false;

    fDistance = fBest;
    // Based at a this time, so u belongs to b and v to c; the order differs from IntersectRay.
    const float fB = fBestU / fBestScale;
    const float fC = fBestV / fBestScale;
    const float fA = 1.0f - fB - fC;
    const uint32_t uiA = m_pIndices[uiBest];
    const uint32_t uiB = m_pIndices[uiBest + 1];
    const uint32_t uiC = m_pIndices[uiBest + 2];
    const SSkinVertex& a = m_pVertices[uiA];
    const SSkinVertex& b = m_pVertices[uiB];
    const SSkinVertex& c = m_pVertices[uiC];
    SetXYZ(sVertex.in_vPosition,
           Weighted(a.in_vPosition.GetXYZ(), b.in_vPosition.GetXYZ(), c.in_vPosition.GetXYZ(), fA, fB, fC) + vecOffset);
    WriteHitVertex(a, b, c, a, fA, fB, fC, sVertex);
    // Only vecAux1 is filled here; vecAux0 keeps the caller's value.
    sData.vecAux1 =
        Weighted(m_pVertexData[uiA].vecAux1, m_pVertexData[uiB].vecAux1, m_pVertexData[uiC].vecAux1, fA, fB, fC);
    return true;
}

// Returns the position of the triangle's first corner in the index list, not the triangle number.
// When no triangle qualifies it returns 0xFFFFFFFF, leaves vecClosest alone and sets fDistance to
// the root of FLT_MAX. It may rebuild the cached face planes, so it is not const.
uint32_t CSkin::FindClosestSurfacePoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, float& fDistance,
                                        bool bIncludeBackFaces)
{
    // Planes left over from an earlier triangle list would be read out of range: rebuild them then too.
    if (!m_pFacePlanes || m_pFacePlanes->m_vecPlanes.size() != m_uiNumIndices / 3)
        BuildFacePlanes();

    float fBestSquared = FLT_MAX;
    uint32_t uiBest = 0xFFFFFFFFu;
    for (uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
    {
        const uint32_t uiTriangle = i / 3;
        const OxaVec4& vecPlane = m_pFacePlanes->m_vecPlanes[uiTriangle];
        const OxaVec3 vecNormal = vecPlane.GetXYZ();
        const OxaVec3 v0 = m_pVertices[m_pIndices[i]].in_vPosition.GetXYZ();
        // Skips triangles whose plane has the point behind it; a point exactly in the plane still
        // counts as in front.
        if (!bIncludeBackFaces && Dot(v0 - vecPoint, vecNormal) > 0.0f)
            continue;
        const float fPlaneDistance = Dot(vecNormal, vecPoint) + vecPlane.w;
        // With a unit normal, no point of the triangle is nearer than its plane, so a plane
        // already too far away spares the full test. At a best distance of 2, a plane distance of
        // -3 gives 9 > 4 and is skipped.
        if (fPlaneDistance * fPlaneDistance > fBestSquared)
            continue;
        const OxaVec3 vecCandidate = ClosestPointOnTriangle(vecPoint, v0, m_pFacePlanes->m_vecEdges1[uiTriangle],
                                                            m_pFacePlanes->m_vecEdges2[uiTriangle]);
        const OxaVec3 vecOffset = vecCandidate - vecPoint;
        const float fSquared = Dot(vecOffset, vecOffset);
        if (fSquared < fBestSquared)
        {
            fBestSquared = fSquared;
            uiBest = i;
            vecClosest = vecCandidate;
        }
    }
    // Distances are compared squared throughout, so one root at the end is enough.
    fDistance = std::sqrt(fBestSquared);
    return uiBest;
}
