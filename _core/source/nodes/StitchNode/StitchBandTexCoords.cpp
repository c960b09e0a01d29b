// The cylindrical texture mapping of a Band stitch's child blend region: U the turn about the stitch axis, V
// the height along it, copies of the triangles that straddle the wrap-around of U, and the range of the
// region's own texture coordinates.
#include "nodes/StitchNode/StitchBandTexCoords.h"

#include "nodes/StitchNode/StitchClip.h"
#include "nodes/StitchNode/StitchNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr float c_fBandTexWrapLowU = 0.33f; // a corner below this and one above c_fBandTexWrapHighU straddle the seam
constexpr float c_fBandTexWrapHighU = 0.667f;
constexpr float c_fBandTexLoweredU = 0.333f; // the copy below the seam ends at most here
} // namespace

float ComputeWrappedAngle(const OxaVec3& p, const OxaVec3& Q, const OxaVec3& vecX, const OxaVec3& vecZ)
{
    const OxaVec3 r = (p - Q).Normalized();
    const float fTheta = AngleBetweenDegrees(r, vecX);
    const OxaVec3 c = Cross(vecX, r).Normalized();
    if (Dot(c, vecZ) > 0.0f)
        return fTheta / 360.0f;
    return (360.0f - fTheta) / 360.0f;
}

float RaiseUToAtLeast(float u, float fLow)
{
    if (!std::isfinite(u) || u >= fLow)
        return u;
    u += std::ceil(fLow - u);
    // Rounding of a huge step; past 2^24 a whole turn is below the float spacing, so step by that instead.
    while (u < fLow)
        u += std::max(1.0f, std::nextafter(u, INFINITY) - u);
    return u;
}

float LowerUToAtMost(float u, float fHigh)
{
    if (!std::isfinite(u) || u <= fHigh)
        return u;
    u -= std::ceil(u - fHigh);
    while (u > fHigh)
        u -= std::max(1.0f, u - std::nextafter(u, -INFINITY));
    return u;
}

void CStitchNode::MapBlendRegionTexCoords(std::vector<SSkinVertex>& vecVertices, std::vector<uint32_t>& vecIndices,
                                          std::vector<SSkinVertexData>& vecExtras)
{
    m_fUvMinU = FLT_MAX;
    m_fUvMaxU = -FLT_MAX;
    m_fUvRangeU = 1.0f;
    m_fUvMinV = FLT_MAX;
    m_fUvMaxV = -FLT_MAX;
    m_fUvRangeV = 1.0f;

    SSkinVertexData sCleared;
    sCleared.vecAmbientOcclusion = OxaVec4(1.0f, 0.0f, 0.0f, 1.0f);
    vecExtras.assign(vecVertices.size(), sCleared);

    const OxaVec3 vecX = m_matFrame.GetColumn(0);
    const OxaVec3 vecZ = m_matFrame.GetColumn(2);
    const OxaVec3 vecAxis = m_vAxisEnd - m_vAxisStart;
    const float fLengthSquared = Dot(vecAxis, vecAxis);
    const float fLength = std::sqrt(fLengthSquared);

    const size_t nTriangleEntries = vecIndices.size() - vecIndices.size() % 3;
    for (size_t k = 0; k < nTriangleEntries; k += 3)
    {
        const uint32_t auiCorners[3] = {vecIndices[k], vecIndices[k + 1], vecIndices[k + 2]};
        if (auiCorners[0] >= vecVertices.size() || auiCorners[1] >= vecVertices.size() ||
            auiCorners[2] >= vecVertices.size())
            continue; // a deleted or foreign entry is not part of the region
        bool bLow = false;
        bool bHigh = false;
        for (uint32_t uiCorner : auiCorners)
        {
            const SSkinVertex& sVertex = vecVertices[uiCorner];
            m_fUvMinU = std::fmin(m_fUvMinU, sVertex.in_vTexCoords.x);
            m_fUvMaxU = std::fmax(m_fUvMaxU, sVertex.in_vTexCoords.x);
            m_fUvMinV = std::fmin(m_fUvMinV, sVertex.in_vTexCoords.y);
            m_fUvMaxV = std::fmax(m_fUvMaxV, sVertex.in_vTexCoords.y);

            const OxaVec3 p(sVertex.in_vPosition.x, sVertex.in_vPosition.y, sVertex.in_vPosition.z);
            // A stitch axis of no length has no height: every corner sits at its start.
            const float s = fLengthSquared > 0.0f ? Dot(p - m_vAxisStart, vecAxis) / fLengthSquared : 0.0f;
            const OxaVec3 Q = m_vAxisStart + vecAxis * s;
            SSkinVertexData& sExtra = vecExtras[uiCorner];
            sExtra.vecAux0.y = fLength > 0.0f ? (Q - m_vAxisStart).Length() / fLength : 0.0f;
            sExtra.vecAux0.x = ComputeWrappedAngle(p, Q, vecX, vecZ);
            bLow = bLow || sExtra.vecAux0.x < c_fBandTexWrapLowU;
            bHigh = bHigh || sExtra.vecAux0.x > c_fBandTexWrapHighU;
        }
        if (!(bLow && bHigh))
            continue;

        // Two copies of a triangle across the seam: one turned up past it, one turned down below it.
        const SSkinVertexData asOriginal[3] = {vecExtras[auiCorners[0]], vecExtras[auiCorners[1]],
                                               vecExtras[auiCorners[2]]};
        for (int nCopy = 0; nCopy < 2; ++nCopy)
        {
            for (int c = 0; c < 3; ++c)
            {
                const SSkinVertex sVertex = vecVertices[auiCorners[c]];
                SSkinVertexData sExtra = asOriginal[c];
                sExtra.vecAux0.x = nCopy == 0 ? RaiseUToAtLeast(sExtra.vecAux0.x, c_fBandTexWrapHighU)
                                              : LowerUToAtMost(sExtra.vecAux0.x, c_fBandTexLoweredU);
                vecIndices.push_back(static_cast<uint32_t>(vecVertices.size()));
                vecVertices.push_back(sVertex);
                vecExtras.push_back(sExtra);
            }
        }
        vecIndices[k] = 0;
        vecIndices[k + 1] = 0;
        vecIndices[k + 2] = 0;
    }

    m_fUvRangeU = m_fUvMaxU - m_fUvMinU;
    m_fUvRangeV = m_fUvMaxV - m_fUvMinV;
}

void CStitchNode::CopyBandSeamTriangles(SStitchLodGeometry& sRecord)
{
    CSkin& band = sRecord.m_skinBand;
    const uint32_t uiOldVertices = band.m_uiNumVertices;
    const uint32_t uiOldIndices = band.m_uiNumIndices;
    std::vector<SSkinVertex> vecNewVertices;
    std::vector<uint32_t> vecNewIndices;
    for (uint32_t k = 0; k + 2 < uiOldIndices; k += 3)
    {
        uint32_t* pCorners = band.m_pIndices + k;
        if (pCorners[0] >= uiOldVertices || pCorners[1] >= uiOldVertices || pCorners[2] >= uiOldVertices)
            continue;
        bool bLow = false;
        bool bHigh = false;
        for (int c = 0; c < 3; ++c)
        {
            const float u = band.m_pVertices[pCorners[c]].in_vTexCoords.x;
            bLow = bLow || u < c_fBandTexWrapLowU;
            bHigh = bHigh || u > c_fBandTexWrapHighU;
        }
        if (!(bLow && bHigh))
            continue;
        for (int c = 0; c < 3; ++c)
        {
            SSkinVertex sCopy = band.m_pVertices[pCorners[c]];
            sCopy.in_vTexCoords.x = RaiseUToAtLeast(sCopy.in_vTexCoords.x, c_fBandTexWrapHighU);
            vecNewIndices.push_back(uiOldVertices + static_cast<uint32_t>(vecNewVertices.size()));
            vecNewVertices.push_back(sCopy);
        }
        pCorners[0] = 0;
        pCorners[1] = 0;
        pCorners[2] = 0;
    }
    if (vecNewVertices.empty())
        return;

    // The skin's resize does not keep its contents when it has to grow: the band is carried over by hand.
    const std::vector<SSkinVertex> vecVertices(band.m_pVertices, band.m_pVertices + uiOldVertices);
    const std::vector<SSkinVertexData> vecData(band.m_pVertexData, band.m_pVertexData + uiOldVertices);
    const std::vector<uint32_t> vecIndices(band.m_pIndices, band.m_pIndices + uiOldIndices);
    band.SetVertexCount(uiOldVertices + static_cast<uint32_t>(vecNewVertices.size()));
    band.SetTriangleIndexCount(uiOldIndices + static_cast<uint32_t>(vecNewIndices.size()));
    std::copy(vecVertices.begin(), vecVertices.end(), band.m_pVertices);
    std::copy(vecData.begin(), vecData.end(), band.m_pVertexData);
    std::copy(vecNewVertices.begin(), vecNewVertices.end(), band.m_pVertices + uiOldVertices);
    std::fill(band.m_pVertexData + uiOldVertices, band.m_pVertexData + band.m_uiNumVertices, SSkinVertexData());
    std::copy(vecIndices.begin(), vecIndices.end(), band.m_pIndices);
    std::copy(vecNewIndices.begin(), vecNewIndices.end(), band.m_pIndices + uiOldIndices);
}
