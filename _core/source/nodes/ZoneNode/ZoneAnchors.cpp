// Where the children of a zone stand: a point of the disc in polar coordinates from the child's placement values,
// or a point of a mesh triangle drawn from the shared random table with the weights of the triangle table, tested
// against the placement masks of the child's generator, tilted towards the surface and sunk into it. The same
// values always give the same point, on any number of threads.
#include "nodes/ZoneNode/ZoneNode.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/FrameRotation.h"
#include "oxacommon/RandomTable.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fZoneDegreesToRadians = 0.017453292f;
constexpr float c_fZoneSeedScale = 2147483648.0f;

// The low 32 bits of a placement value scaled to 2^31 and truncated to a 64-bit integer. A value the integer
// cannot hold (not finite, or 2^63 and beyond) gives 0, as the processor's own conversion does.
uint32_t ZoneSeedBits(float fValue)
{
    const float x = fValue * c_fZoneSeedScale;
    if (!std::isfinite(x) || std::fabs(x) >= 9.2233720e18f)
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(x));
}

// What the per-sample mask tests read of an accepted sample.
struct SZoneSample
{
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecNormal; // interpolated, not renormalised
        float m_fU = 0.0f;
        float m_fV = 0.0f;
};

// The height band of a terrain mask on the zone mesh, widened by fWiden on both sides of a relative band.
void ZoneTerrainBand(const CAssets::SMask& sMask, const CZoneNode& zone, float fWiden, float& fLow, float& fHigh)
{
    const float fLowElevation = std::min(sMask.MinElevation, sMask.MaxElevation);
    const float fHighElevation = std::max(sMask.MinElevation, sMask.MaxElevation);
    const float H = zone.m_fMaxHeight - zone.m_fMinHeight;
    if (sMask.UseRelative)
    {
        fLow = zone.m_fMinHeight + (fLowElevation - fWiden) * H;
        fHigh = zone.m_fMinHeight + (fHighElevation + fWiden) * H;
    }
    else
    {
        fLow = std::min(sMask.AbsMinElevation, sMask.AbsMaxElevation);
        fHigh = std::max(sMask.AbsMinElevation, sMask.AbsMaxElevation);
    }
}

float ZoneHeightAbovePlane(const CZoneNode& zone, const OxaVec3& p)
{
    return Dot(zone.m_vecPlaneNormal, p) + zone.m_fPlaneOffset;
}

// Bilinear sample of a mask picture at the wrapped texture coordinates; 0 without picture values.
float ZoneMaskImageValue(const CAssets::SMask& sMask, float u, float v)
{
    const float* pData = sMask.ImageData.Get();
    const int nWidth = sMask.ImageWidth;
    const int nHeight = sMask.ImageHeight;
    if (pData == nullptr || nWidth <= 0 || nHeight <= 0)
        return 0.0f;
    const float x = static_cast<float>(nWidth) * (u - std::floor(u));
    const float y = static_cast<float>(nHeight) * (v - std::floor(v));
    // Rounding can put a coordinate just below 1 onto the last edge: it reads the last column or row.
    const int ix = std::clamp(static_cast<int>(x), 0, nWidth - 1);
    const int iy = std::clamp(static_cast<int>(y), 0, nHeight - 1);
    const int ix1 = ix + 1 >= nWidth ? 0 : ix + 1;
    const int iy1 = iy + 1 >= nHeight ? 0 : iy + 1;
    const auto sample = [&](int nRow, int nColumn) { return pData[static_cast<size_t>(nRow) * nWidth + nColumn]; };
    const float fx = x - static_cast<float>(ix);
    const float fBottom = sample(iy, ix) + (sample(iy, ix1) - sample(iy, ix)) * fx;
    const float fTop = sample(iy1, ix) + (sample(iy1, ix1) - sample(iy1, ix)) * fx;
    return fBottom + (fTop - fBottom) * (y - static_cast<float>(iy));
}

// Whether one mask lets the sample pass, drawing its jitter from the table with the cursor.
bool ZoneMaskPasses(const CAssets::SMask& sMask, const CZoneNode& zone, const SZoneSample& sSample,
                    const OxaVec3& vecUp, unsigned& uiCursor)
{
    const float F = sMask.Fuzziness;
    switch (sMask.Type)
    {
        case 0:
        {
            const float j = F * (2.0f * RandomTableDraw(uiCursor) - 1.0f);
            float fLow = 0.0f;
            float fHigh = 0.0f;
            ZoneTerrainBand(sMask, zone, 0.0f, fLow, fHigh);
            const float K = sMask.UseRelative ? zone.m_fMaxHeight - zone.m_fMinHeight : fHigh - fLow;
            const float w = ZoneHeightAbovePlane(zone, sSample.m_vecPosition) + K * j;
            const float s = (1.0f - Dot(sSample.m_vecNormal, vecUp)) * 0.5f;
            return fLow <= w && w <= fHigh && std::max(0.0f, sMask.MinSlope - std::fabs(j)) <= s &&
                   s <= std::min(1.0f, sMask.MaxSlope + std::fabs(j));
        }
        case 1:
        {
            const float f = RandomTableDraw(uiCursor) * F;
            return sMask.MinU - f <= sSample.m_fU && sSample.m_fU <= sMask.MaxU + f && sMask.MinV - f <= sSample.m_fV &&
                   sSample.m_fV <= sMask.MaxV + f;
        }
        case 2:
        {
            const float fThreshold = 0.5f + F * (2.0f * RandomTableDraw(uiCursor) - 1.0f);
            return ZoneMaskImageValue(sMask, sSample.m_fU, sSample.m_fV) > fThreshold;
        }
        default:
            return false;
    }
}

// The side of a non-exclusive mask's band one corner lies on: 2 inside, 1 below, 0 above.
int ZoneCornerClass(const CAssets::SMask& sMask, const CZoneNode& zone, const SSkinVertex& sVertex,
                    const OxaVec3& vecPosition, const OxaVec3& vecUp)
{
    const float F = sMask.Fuzziness;
    if (sMask.Type == 0)
    {
        float fLow = 0.0f;
        float fHigh = 0.0f;
        ZoneTerrainBand(sMask, zone, F, fLow, fHigh);
        const float w = ZoneHeightAbovePlane(zone, vecPosition);
        if (w < fLow)
            return 1;
        if (w > fHigh)
            return 0;
        const float s = (1.0f - Dot(sVertex.in_vNormal.GetXYZ(), vecUp)) * 0.5f;
        if (s < std::max(0.0f, sMask.MinSlope - F))
            return 1;
        if (s > std::min(1.0f, sMask.MaxSlope + F))
            return 0;
        return 2;
    }
    const float u = sVertex.in_vTexCoords.x;
    const float v = sVertex.in_vTexCoords.y;
    if (u < sMask.MinU - F || v < sMask.MinV - F)
        return 1;
    if (u > sMask.MaxU + F || v > sMask.MaxV + F)
        return 0;
    return 2;
}
} // namespace

bool CZoneNode::EvaluateFrame(int /*nAnchorIndex*/, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                              float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                              SWeldPoint* /*pWeldPoint*/, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode)
{
    if (!TestState(c_uiStateValidPosition))
        return false;
    if (!HasMeshSkins() || nMode == 0)
    {
        EvaluateDiscFrame(vecPos, matFrame, matAttachFrame, fDistance, fAttachRadius, fStartPercent, fAngle);
        return true;
    }
    return ComputeWeightedTriangleAnchorPoint(vecPos, matFrame, matAttachFrame, fStartPercent, fAngle, uiSiblingIndex,
                                              pGenerator);
}

bool CZoneNode::EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& /*vecExtra*/,
                                    float fPosition, float fRoll)
{
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    return EvaluateFrame(nAnchorIndex, vecPoint, matFrame, matAttach, fDistance, fPosition, fRoll, fRadius, nullptr, 0,
                         nullptr, 1);
}

void CZoneNode::EvaluateDiscFrame(OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame, float& fDistance,
                                  float& fAttachRadius, float t, float fRoll) const
{
    const OxaVec3 r0 = m_matFrame.GetColumn(0);
    const OxaVec3 r1 = m_matFrame.GetColumn(1);
    const float fRho = t * m_fRadius;
    const float fPhi = fRoll * 360.0f;
    vecPos = fPhi == 0.0f ? m_vecCenter + r0 * fRho
                          : m_vecCenter + r0 * (fRho * std::cos(fPhi * c_fZoneDegreesToRadians)) +
                                r1 * (fRho * std::sin(fPhi * c_fZoneDegreesToRadians));
    const float fPsi = (GetNodeEffectiveBool(*this, eRecordFanOutChildren) ? fPhi + 90.0f : fPhi) *
                       c_fZoneDegreesToRadians;
    const float c = std::cos(fPsi);
    const float s = std::sin(fPsi);
    matFrame = OxaMatrix3::FromColumns(r0 * c + r1 * s, r1 * c - r0 * s, m_matFrame.GetColumn(2));
    matAttachFrame = matFrame;
    fDistance = m_fDistanceFromParentBase;
    fAttachRadius = -1.0f;
}

const std::vector<SZoneTriangle>& CZoneNode::FindMaskedTriangles(const std::vector<int>& vecMasks)
{
    const std::vector<SZoneTriangle>* pTriangles = nullptr;
#pragma omp critical(CZoneNodeMaskCache)
    {
        auto it = m_mapMaskCache.find(vecMasks);
        if (it == m_mapMaskCache.end())
        {
            SZoneMaskCache sEntry;
            const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
            const CSkin& skin = m_vecLodSkins[0];
            const OxaVec3 vecOffset =
                (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? skin.m_vecAnchor : OxaVec3();
            const OxaVec3 vecUp = m_matFrame.GetColumn(2);
            for (const SZoneTriangle& sTriangle : m_vecTriangles)
            {
                bool bDropped = false;
                for (size_t m = 0; m < vecMasks.size() && !bDropped && pModel != nullptr; ++m)
                {
                    const CAssets::SMask* pMask = const_cast<CTreeModel*>(pModel)->GetAssets().FindMask(vecMasks[m]);
                    if (pMask == nullptr || pMask->Exclusive || (pMask->Type != 0 && pMask->Type != 1))
                        continue;
                    int anClasses[3];
                    for (int i = 0; i < 3; ++i)
                    {
                        const SSkinVertex& sVertex = skin.m_pVertices[skin.m_pIndices[sTriangle.m_uiFirstIndex + i]];
                        anClasses[i] =
                            ZoneCornerClass(*pMask, *this, sVertex, sVertex.in_vPosition.GetXYZ() + vecOffset, vecUp);
                    }
                    // Dropped only when the whole triangle lies on one side of the band.
                    bDropped = anClasses[0] != 2 && anClasses[0] == anClasses[1] && anClasses[1] == anClasses[2];
                }
                if (!bDropped)
                    sEntry.m_vecTriangles.push_back(sTriangle);
            }
            it = m_mapMaskCache.emplace(vecMasks, std::move(sEntry)).first;
        }
        pTriangles = &it->second.m_vecTriangles;
    }
    return *pTriangles;
}

bool CZoneNode::ComputeWeightedTriangleAnchorPoint(OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                                   float t, float fRoll, uint32_t uiSeedId, CGenerator* pGenerator)
{
    if (m_vecLodSkins.empty())
        return false;
    std::vector<int> vecMasks;
    if (pGenerator != nullptr)
        pGenerator->GetMaskIndices(vecMasks);
    const bool bAdaptive = GetNodeEffectiveBool(*this, eRecordAdaptToMasks);
    const std::vector<SZoneTriangle>& vecCandidates = bAdaptive ? FindMaskedTriangles(vecMasks) : m_vecTriangles;
    const size_t nCount = vecCandidates.size();
    if (nCount == 0)
        return false;

    const float fAdhesion = GetNodeEffectiveFloat(*this, eRecordSurfaceAdhesion);
    // The product can reach the largest float: it is taken in double and held to a count that ends promptly.
    const double dAttempts =
        bAdaptive ? static_cast<double>(nCount) * static_cast<double>(GetNodeEffectiveFloat(*this, eRecordIterationScale))
                  : 1.0;
    const int nAttempts = dAttempts >= static_cast<double>(c_nMaxAnchorAttempts) ? c_nMaxAnchorAttempts
                          : dAttempts > 0.0                                     ? static_cast<int>(dAttempts)
                                                                                : 0;
    if (nAttempts == 0)
    {
        vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
        return false;
    }

    const uint32_t s1 = ZoneSeedBits(t);
    const uint32_t s2 = ZoneSeedBits(fRoll);
    constexpr uint32_t c_uiSeedModulus = RandomTableSize - 1;
    // The barycentric weights follow the roll fraction alone and stay the same for every attempt.
    const uint32_t ca = s2 % c_uiSeedModulus + 1;
    const uint32_t cb = ca == c_uiSeedModulus ? 0 : ca + 1;
    float a = RandomTable[ca];
    float b = RandomTable[cb];
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    const float c = 1.0f - a - b;

    const bool bAreaInfluence = GetNodeEffectiveBool(*this, eRecordAreaInfluence);
    std::vector<float> vecSums;
    if (bAreaInfluence)
    {
        vecSums.resize(nCount);
        float fSum = 0.0f;
        for (size_t j = 0; j < nCount; ++j)
            vecSums[j] = fSum += vecCandidates[j].m_fArea;
    }

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const CSkin& skin = m_vecLodSkins[0];
    const OxaVec3 vecOffset = (skin.m_uiFlags & SKIN_FLAG_RELATIVE_TO_ANCHOR) != 0 ? skin.m_vecAnchor : OxaVec3();
    const OxaVec3 vecUp = m_matFrame.GetColumn(2);
    for (int k = 0; k < nAttempts; ++k)
    {
        const uint32_t uk = static_cast<uint32_t>(k);
        const uint32_t i1 = (s1 + uk) % c_uiSeedModulus + 1;
        const uint32_t i2 = (s2 + uk) % c_uiSeedModulus + 1;
        const uint32_t i3 = (uiSeedId + uk) % c_uiSeedModulus + 1;
        const float r = std::fmod((RandomTable[i1] + RandomTable[i2]) + RandomTable[i3], 1.0f);
        size_t j = 0;
        if (bAreaInfluence)
        {
            const float fTarget = r * vecSums.back();
            j = static_cast<size_t>(std::upper_bound(vecSums.begin(), vecSums.end(), fTarget) - vecSums.begin());
            j = std::min(j, nCount - 1);
        }
        else
            j = std::min(static_cast<size_t>(r * static_cast<float>(nCount - 1) + 0.5f), nCount - 1);

        const uint32_t uiFirst = vecCandidates[j].m_uiFirstIndex;
        const SSkinVertex& v0 = skin.m_pVertices[skin.m_pIndices[uiFirst]];
        const SSkinVertex& v1 = skin.m_pVertices[skin.m_pIndices[uiFirst + 1]];
        const SSkinVertex& v2 = skin.m_pVertices[skin.m_pIndices[uiFirst + 2]];
        const OxaVec3 p0 = v0.in_vPosition.GetXYZ() + vecOffset;
        const OxaVec3 p1 = v1.in_vPosition.GetXYZ() + vecOffset;
        const OxaVec3 p2 = v2.in_vPosition.GetXYZ() + vecOffset;
        SZoneSample sSample;
        sSample.m_vecPosition = p0 * a + p1 * b + p2 * c;
        sSample.m_vecNormal = v0.in_vNormal.GetXYZ() * a + v1.in_vNormal.GetXYZ() * b + v2.in_vNormal.GetXYZ() * c;
        sSample.m_fU = v0.in_vTexCoords.x * a + v1.in_vTexCoords.x * b + v2.in_vTexCoords.x * c;
        sSample.m_fV = v0.in_vTexCoords.y * a + v1.in_vTexCoords.y * b + v2.in_vTexCoords.y * c;
        const OxaVec3 vecFaceNormal = Cross(p1 - p0, p2 - p0).Normalized();
        vecPos = sSample.m_vecPosition;

        unsigned uiCursor = (k + 1) % 2 == 1 ? i2 : cb;
        bool bAccepted = true;
        for (size_t m = 0; m < vecMasks.size() && bAccepted && pModel != nullptr; ++m)
        {
            const CAssets::SMask* pMask = const_cast<CTreeModel*>(pModel)->GetAssets().FindMask(vecMasks[m]);
            if (pMask != nullptr)
                bAccepted = ZoneMaskPasses(*pMask, *this, sSample, vecUp, uiCursor) != pMask->Exclusive;
        }
        if (!bAccepted)
            continue;

        OxaMatrix3 matAnchor = m_matFrame;
        if (fAdhesion != 0.0f)
        {
            // The up axis turns towards the face normal by the adhesion's share of the angle between them.
            TurnFrameTowards(vecUp, vecFaceNormal, fAdhesion, matAnchor);
            matAnchor.Orthonormalize();
        }
        float fSink = GetNodeEffectiveFloat(*this, eRecordConstantSink);
        const float fSlopeSink = GetNodeEffectiveFloat(*this, eRecordSlopeBasedSink);
        if (fSlopeSink > 0.0f)
            fSink += fSlopeSink * (1.0f - Dot(sSample.m_vecNormal, vecUp)) * 0.5f;
        if (fSink != 0.0f)
            vecPos = vecPos - vecUp * fSink;
        matFrame = matAnchor;
        matAttachFrame = matAnchor;
        return true;
    }
    return false;
}

void CZoneNode::ClearMaskCache()
{
    m_mapMaskCache.clear();
    CNode::ClearMaskCache();
}
