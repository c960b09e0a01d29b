// The mesh converter's unwrap: the parent mesh's triangles around a captured spine, each vertex given U (the
// angle about the spine as a share of a full turn), V (the place along the spine) and its height (the distance
// from the spine's axis), as the preview draws them and the map export renders them; the ten weights of how
// much the relief varies along the region; and the same unwrap for the blend bands of the tile.
#include "generators/Generator.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "nodes/StitchNode/StitchClip.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace
{
constexpr float c_fDegreesPerRadian = 57.295776f;
constexpr int c_nWeightBins = 10;

// U, V and the height live in the first, second and tenth floats of a vertex's extra record.
float& ExtraU(SSkinVertexData& s)
{
    return s.vecAux0.x;
}
float& ExtraV(SSkinVertexData& s)
{
    return s.vecAux0.y;
}
float& ExtraHeight(SSkinVertexData& s)
{
    return s.afNodeValues0[0];
}

void Widen(OxaVec2& vecRange, float f)
{
    vecRange.x = std::min(vecRange.x, f);
    vecRange.y = std::max(vecRange.y, f);
}

// What the unwrap of one spine writes beyond the three lists: the blend record (null for the region itself) and
// the ranges it widens (null where it widens none).
struct SUnwrapTarget
{
        const STilingBlend* m_pBlend = nullptr;
        OxaVec2* m_pRadialRange = nullptr;
        OxaVec2* m_pHeightRange = nullptr;
};

// Where a corner lies about the spine: t, the segment, the frame and the located half-widths. A corner that
// finds no segment though it lies between the end planes (outside every segment's radii) takes the end segment
// nearer to it, so that its angle and height are measured about a real axis; t stays the query's 1.
struct SCornerPlace
{
        float t = 0.0f;
        OxaVec3 vecS0;
        OxaVec3 vecS1;
        OxaMatrix3 matFrame;
        float fMin = 0.0f;
        float fMax = 0.0f;
};

SCornerPlace PlaceCorner(const OxaVec3& P, const std::vector<SRegionSpinePoint>& vecSpine, float fScale)
{
    SCornerPlace s;
    if (LocatePointOnRegionSpine(P, vecSpine, fScale, s.t, s.vecS0, s.vecS1, s.matFrame, &s.fMin, &s.fMax) ||
        vecSpine.size() < 2)
        return s;
    const SRegionSpinePoint& sFirst = vecSpine.front();
    const SRegionSpinePoint& sLast = vecSpine.back();
    if (sLast.PlaneValue(P) > 0.0f || !(sFirst.PlaneValue(P) > 0.0f))
        return s; // beyond an end: the query placed it
    const size_t n = vecSpine.size();
    const bool bNearLast = (P - sLast.m_vecPosition).Length() < (P - sFirst.m_vecPosition).Length();
    const SRegionSpinePoint& sEnd = bNearLast ? sLast : sFirst;
    s.vecS0 = bNearLast ? vecSpine[n - 2].m_vecPosition : sFirst.m_vecPosition;
    s.vecS1 = bNearLast ? sLast.m_vecPosition : vecSpine[1].m_vecPosition;
    s.matFrame = sEnd.m_matFrame;
    s.fMin = sEnd.m_fMinHalfWidth;
    s.fMax = sEnd.m_fMaxHalfWidth;
    return s;
}

// The angle of the radial direction r about the frame's third axis, from its first axis towards its second, as
// a share of a full turn; bLow and bHigh mark a share near either side of the seam.
float AngleShare(const OxaVec3& r, const OxaMatrix3& matFrame, bool& bLow, bool& bHigh)
{
    const OxaVec3 a = matFrame.GetColumn(0);
    const float q = r.Length() * a.Length();
    float fTheta = 0.0f;
    if (q != 0.0f)
    {
        const float c = Dot(r, a) / q;
        fTheta = c >= 1.0f ? 0.0f : (c <= -1.0f ? 180.0f : std::acos(c) * c_fDegreesPerRadian);
    }
    if (Dot(Cross(a, r), matFrame.GetColumn(2)) > 0.0f)
    {
        const float u = fTheta / 360.0f;
        bLow = bLow || u < 0.33f;
        return u;
    }
    const float u = (360.0f - fTheta) / 360.0f;
    bHigh = bHigh || u > 0.667f;
    return u;
}

// The triangles of the mesh skin with a corner in the spine's region, renumbered in order of first appearance,
// appended as copies with the unwrapped coordinates; straddling triangles appear twice beside the seam. Every
// vertex gets the flat frame of the unwrapped picture. Grows box by the copied positions.
void UnwrapAboutSpine(const CSkin& mesh, const std::vector<SRegionSpinePoint>& vecSpine, float fScale,
                      float fLocalization, const SUnwrapTarget& target, std::vector<SSkinVertex>& vecVertices,
                      std::vector<SSkinVertexData>& vecExtras, std::vector<uint32_t>& vecIndices, OxaBox& box)
{
    // Selection: a triangle stays whole when any corner lies in the region.
    std::map<uint32_t, uint32_t> mapNumbers;
    std::vector<uint32_t> vecSource;
    vecIndices.reserve(1000);
    for (uint32_t i = 0; i + 2 < mesh.m_uiNumIndices; i += 3)
    {
        const uint32_t* pTriangle = mesh.m_pIndices + i;
        bool bInside = false;
        for (int k = 0; k < 3 && !bInside; ++k)
            bInside = pTriangle[k] < mesh.m_uiNumVertices &&
                      IsPointInRegionSpine(mesh.m_pVertices[pTriangle[k]].in_vPosition.GetXYZ(), vecSpine, fScale);
        if (!bInside || pTriangle[0] >= mesh.m_uiNumVertices || pTriangle[1] >= mesh.m_uiNumVertices ||
            pTriangle[2] >= mesh.m_uiNumVertices)
            continue;
        for (int k = 0; k < 3; ++k)
        {
            const auto [it, bNew] = mapNumbers.emplace(pTriangle[k], static_cast<uint32_t>(vecSource.size()));
            if (bNew)
                vecSource.push_back(pTriangle[k]);
            vecIndices.push_back(it->second);
        }
    }
    vecVertices.reserve(vecSource.size());
    for (uint32_t uiSource : vecSource)
    {
        SSkinVertex v = mesh.m_pVertices[uiSource];
        v.in_vPosition.w = 1.0f;
        v.in_vLodData.w = 1.0f;
        box.ExpandToInclude(v.in_vPosition.GetXYZ());
        vecVertices.push_back(v);
    }
    vecExtras.assign(vecVertices.size(), SSkinVertexData());

    const STilingBlend* pBlend = target.m_pBlend;
    const size_t nTriangleIndices = vecIndices.size();
    for (size_t i = 0; i + 2 < nTriangleIndices; i += 3)
    {
        bool bLow = false;
        bool bHigh = false;
        for (size_t k = 0; k < 3; ++k)
        {
            const uint32_t uiVertex = vecIndices[i + k];
            SSkinVertex& v = vecVertices[uiVertex];
            SSkinVertexData& e = vecExtras[uiVertex];
            const OxaVec3 P = v.in_vPosition.GetXYZ();
            const SCornerPlace s = PlaceCorner(P, vecSpine, fScale);
            // The axis point: P projected onto the segment's line (not clamped); a segment without length is
            // its start.
            const OxaVec3 vecSegment = s.vecS1 - s.vecS0;
            const float fSegmentSquared = Dot(vecSegment, vecSegment);
            const float fK = fSegmentSquared > 0.0f ? Dot(P - s.vecS0, vecSegment) / fSegmentSquared : 0.0f;
            const OxaVec3 vecAxisPoint = s.vecS0 + vecSegment * fK;
            const OxaVec3 r = (P - vecAxisPoint).Normalized();
            float u = AngleShare(r, s.matFrame, bLow, bHigh);
            float fV = s.t;
            if (pBlend != nullptr)
            {
                fV = s.t * pBlend->m_fVExtent;
                if (pBlend->m_bMirrorU)
                    u = 1.0f - u;
                const float fFlip = pBlend->m_bFlipV ? 1.0f : 0.0f;
                if (pBlend->m_bFlipV)
                    fV = 1.0f - fV;
                v.in_vBranchWindAlpha.x = u;
                v.in_vBranchWindAlpha.y = std::min((1.0f - pBlend->m_fStretch) * s.t, 0.95f);
                v.in_vBranchWindAlpha.z = fFlip;
            }
            ExtraU(e) = u;
            ExtraV(e) = fV;
            // The height: the distance from the axis, blended by the localisation towards its place between
            // the cross-section's smallest and largest half-widths.
            const float fRho = (P - vecAxisPoint).Length();
            if (target.m_pRadialRange != nullptr)
                Widen(*target.m_pRadialRange, fRho);
            float h = fRho;
            if (s.fMax > s.fMin)
                h = fRho + ((fRho - s.fMin) / (s.fMax - s.fMin) - fRho) * fLocalization;
            if (target.m_pHeightRange != nullptr)
                Widen(*target.m_pHeightRange, h);
            ExtraHeight(e) = h;
        }
        if (!(bLow && bHigh))
            continue;
        // A triangle across the seam: once reaching past U = 1, once below U = 0; the original degenerates.
        for (int nSide = 0; nSide < 2; ++nSide)
        {
            const uint32_t e = static_cast<uint32_t>(vecVertices.size());
            for (size_t k = 0; k < 3; ++k)
            {
                SSkinVertex v = vecVertices[vecIndices[i + k]];
                SSkinVertexData x = vecExtras[vecIndices[i + k]];
                float fShift = 0.0f;
                if (nSide == 0)
                    while (ExtraU(x) + fShift < 0.667f)
                        fShift += 1.0f;
                else
                    while (ExtraU(x) + fShift > 0.333f)
                        fShift -= 1.0f;
                ExtraU(x) += fShift;
                if (pBlend != nullptr)
                    v.in_vBranchWindAlpha.x += fShift;
                vecVertices.push_back(v);
                vecExtras.push_back(x);
            }
            vecIndices.insert(vecIndices.end(), {e, e + 1, e + 2});
        }
        vecIndices[i] = vecIndices[i + 1] = vecIndices[i + 2] = 0;
    }
    for (SSkinVertex& v : vecVertices)
    {
        v.in_vNormal.x = 0.0f;
        v.in_vNormal.y = 0.0f;
        v.in_vNormal.z = 1.0f;
        v.in_vTangent = OxaVec3(1.0f, 0.0f, 0.0f);
        v.in_vBinormal.x = 0.0f;
        v.in_vBinormal.y = -1.0f;
        v.in_vBinormal.z = 0.0f;
    }
}

// V brought into [0, 1] as repeatedly adding or taking away 1 would (a value above 1 comes down into (0, 1]).
float WrapUnit(float v)
{
    if (v < 0.0f)
        return v + std::ceil(-v);
    if (v > 1.0f)
        return v - std::ceil(v - 1.0f);
    return v;
}

// The mesh skin of level 0 the region lies on; null without one.
CSkin* MeshSkinOf(CNode& meshNode)
{
    CSkin* pBackup = nullptr;
    CSkin* pSkin = nullptr;
    meshNode.GetStitchSkins(0, pBackup, pSkin);
    return pSkin;
}
} // namespace

void ComputeVariabilityWeights(std::vector<std::vector<float>>& vecBins, std::vector<float>& vecWeights)
{
    const size_t n = vecBins.size();
    vecWeights.assign(n, 0.5f);
    if (n < 2)
        return;
    std::vector<float> vecSpreads(n, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        std::vector<float>& vecBin = vecBins[i];
        if (vecBin.empty())
            continue;
        float fSum = 0.0f;
        for (float f : vecBin)
            fSum += f;
        const float fMean = fSum / static_cast<float>(vecBin.size());
        float fSquares = 0.0f;
        for (float& f : vecBin)
        {
            f = (f - fMean) * (f - fMean);
            fSquares += f;
        }
        vecSpreads[i] = std::sqrt(fSquares / static_cast<float>(vecBin.size()));
    }
    const auto [itLo, itHi] = std::minmax_element(vecSpreads.begin(), vecSpreads.end());
    const float fLo = *itLo;
    const float fRange = *itHi - fLo;
    for (size_t i = 0; i < n; ++i)
    {
        const float f = fRange > 0.0f ? (vecSpreads[i] - fLo) / fRange : 0.0f;
        vecWeights[i] = fRange > 0.0f ? f * f * f : 0.125f;
    }
    std::vector<float> vecSmooth(n);
    vecSmooth[0] = (vecWeights[0] + vecWeights[1]) / 2.0f;
    vecSmooth[n - 1] = (vecWeights[n - 1] + vecWeights[n - 2]) / 2.0f;
    for (size_t i = 1; i + 1 < n; ++i)
        vecSmooth[i] = (vecWeights[i - 1] + vecWeights[i] + vecWeights[i + 1]) / 3.0f;
    const auto [itSmoothLo, itSmoothHi] = std::minmax_element(vecSmooth.begin(), vecSmooth.end());
    const float fSmoothLo = *itSmoothLo;
    const float fSmoothRange = *itSmoothHi - fSmoothLo;
    for (size_t i = 0; i < n; ++i)
        vecWeights[i] = fSmoothRange > 0.0f ? (vecSmooth[i] - fSmoothLo) / fSmoothRange * 0.9f + 0.1f : 0.5f;
}

void CConversionToolsNode::ReportRegionMessage(int32_t nId)
{
    if (m_pGenerator != nullptr)
        ReportMessage(&m_pGenerator->m_sMessageCollector, nId, static_cast<CGrovanithBaseObject*>(this));
}

void CConversionToolsNode::UnwrapRegion(CNode& meshNode)
{
    if (!TestState(c_uiStateValidPosition))
        return;
    // Only a branch mesh node carries a mesh asset to unwrap.
    if (!meshNode.IsBranchMeshType())
    {
        SetState(c_uiStateValidPosition, false);
        ReportRegionMessage(8);
        return;
    }
    const CSkin* pMesh = MeshSkinOf(meshNode);
    if (pMesh == nullptr || m_vRegionSpine.empty())
    {
        SetState(c_uiStateValidPosition, false);
        return;
    }
    std::vector<SSkinVertex> vecVertices;
    std::vector<SSkinVertexData> vecExtras;
    std::vector<uint32_t> vecIndices;
    m_vRegionRadialRange = OxaVec2(FLT_MAX, -FLT_MAX);
    m_vRegionHeightRange = OxaVec2(FLT_MAX, -FLT_MAX);
    SUnwrapTarget target;
    target.m_pRadialRange = &m_vRegionRadialRange;
    target.m_pHeightRange = &m_vRegionHeightRange;
    OxaBox box;
    UnwrapAboutSpine(*pMesh, m_vRegionSpine, GetEffectiveFloat(eConversionRecordRegionClearance),
                     GetEffectiveFloat(eConversionRecordRegionTilingHeightLocalization), target, vecVertices, vecExtras,
                     vecIndices, box);
    SetBoundingBox(box);

    // Ten bins of heights by V; values that are not finite stay out.
    std::vector<std::vector<float>> vecBins(c_nWeightBins);
    if (m_vRegionHeightRange.y - m_vRegionHeightRange.x > 0.0f)
        for (SSkinVertexData& e : vecExtras)
        {
            const float fV = ExtraV(e);
            const float h = ExtraHeight(e);
            if (!std::isfinite(fV) || !std::isfinite(h))
                continue;
            const int nBin = std::clamp(static_cast<int>(WrapUnit(fV) * 9.0f + 0.5f), 0, c_nWeightBins - 1);
            vecBins[static_cast<size_t>(nBin)].push_back(h);
        }
    m_vRegionWeights.clear();
    ComputeVariabilityWeights(vecBins, m_vRegionWeights);
    SetGeometryVertices(m_cRegionSkin, vecVertices, vecIndices, &vecExtras);
}

void CConversionToolsNode::UnwrapBlendSource(CNode& meshNode, const STilingBlend& sBlend,
                                             std::vector<SSkinVertex>& vecVertices,
                                             std::vector<SSkinVertexData>& vecExtras, std::vector<uint32_t>& vecIndices)
{
    if (sBlend.m_vecSpine.empty())
        return;
    const CSkin* pMesh = MeshSkinOf(meshNode);
    if (pMesh == nullptr)
    {
        SetState(c_uiStateValidPosition, false);
        return;
    }
    std::vector<SSkinVertex> vecOwnVertices;
    std::vector<SSkinVertexData> vecOwnExtras;
    std::vector<uint32_t> vecOwnIndices;
    SUnwrapTarget target;
    target.m_pBlend = &sBlend;
    target.m_pHeightRange = sBlend.m_bOwnHeightRange ? &m_vBlendHeightRange : nullptr;
    OxaBox box;
    UnwrapAboutSpine(*pMesh, sBlend.m_vecSpine, GetEffectiveFloat(eConversionRecordRegionClearance),
                     GetEffectiveFloat(eConversionRecordRegionTilingHeightLocalization), target, vecOwnVertices,
                     vecOwnExtras, vecOwnIndices, box);
    SetBoundingBox(box);
    // The blend's U repeats and shifts across the band; the extra record keeps the unwrapped U.
    for (SSkinVertex& v : vecOwnVertices)
        v.in_vBranchWindAlpha.x = v.in_vBranchWindAlpha.x * sBlend.m_fRepeat + sBlend.m_fShift;
    const uint32_t uiOffset = static_cast<uint32_t>(vecVertices.size());
    vecVertices.insert(vecVertices.end(), vecOwnVertices.begin(), vecOwnVertices.end());
    vecExtras.insert(vecExtras.end(), vecOwnExtras.begin(), vecOwnExtras.end());
    for (uint32_t uiIndex : vecOwnIndices)
        vecIndices.push_back(uiIndex + uiOffset);
}
