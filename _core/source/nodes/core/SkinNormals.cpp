// Normal smoothing, winding repair, back faces and restores of skins. Accumulations over triangles run
// serially (per-vertex sums shared between triangles must not lose updates, and a fixed order keeps the
// results reproducible); the per-vertex passes, which touch only their own vertex, run in parallel.
#include "nodes/core/PointGrid.h"
#include "nodes/core/Skin.h"
#include "nodes/core/SkinPositionMap.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <omp.h>
#include <vector>

namespace
{
struct STriangleFrame
{
        OxaVec3 m_vecNormal;   // unnormalised: larger triangles weigh more
        OxaVec3 m_vecBinormal; // direction of increasing v
        OxaVec3 m_vecTangent;  // direction of increasing u
};

STriangleFrame ComputeTriangleFrame(const SSkinVertex& s0, const SSkinVertex& s1, const SSkinVertex& s2)
{
    const OxaVec3 p0 = s0.in_vPosition.GetXYZ();
    const OxaVec3 vecEdge1 = s1.in_vPosition.GetXYZ() - p0;
    const OxaVec3 vecEdge2 = s2.in_vPosition.GetXYZ() - p0;
    const float fDu1 = s1.in_vTexCoords.x - s0.in_vTexCoords.x;
    const float fDv1 = s1.in_vTexCoords.y - s0.in_vTexCoords.y;
    const float fDu2 = s2.in_vTexCoords.x - s0.in_vTexCoords.x;
    const float fDv2 = s2.in_vTexCoords.y - s0.in_vTexCoords.y;
    const float fDet = fDu1 * fDv2 - fDu2 * fDv1;

    STriangleFrame sFrame;
    sFrame.m_vecNormal = Cross(vecEdge1, vecEdge2);
    sFrame.m_vecBinormal = vecEdge2 * fDu1 - vecEdge1 * fDu2;
    sFrame.m_vecTangent = vecEdge1 * fDv2 - vecEdge2 * fDv1;
    if (fDet != 0.0f)
    {
        sFrame.m_vecBinormal = sFrame.m_vecBinormal / fDet;
        sFrame.m_vecTangent = sFrame.m_vecTangent / fDet;
    }
    return sFrame;
}

OxaVec3 FaceNormal(const CSkin& skin, uint32_t uiFirstIndex)
{
    const OxaVec3 p0 = skin.m_pVertices[skin.m_pIndices[uiFirstIndex]].in_vPosition.GetXYZ();
    const OxaVec3 p1 = skin.m_pVertices[skin.m_pIndices[uiFirstIndex + 1]].in_vPosition.GetXYZ();
    const OxaVec3 p2 = skin.m_pVertices[skin.m_pIndices[uiFirstIndex + 2]].in_vPosition.GetXYZ();
    return Cross(p1 - p0, p2 - p0);
}

OxaVec3 Blend(const OxaVec3& vec, const OxaVec3& vecTarget, float fWeight)
{
    return (vec + (vecTarget - vec) * fWeight).Normalized();
}

// Moves one vertex's frame toward the targets (sums, normalised here; the tangent sums collect -t, so the
// tangent target is their negated direction).
void ApplySmoothedFrame(SSkinVertex& sVertex, const OxaVec3& vecNormalSum, const OxaVec3& vecBinormalSum,
                        const OxaVec3& vecTangentSum, float fWeight, bool bNegateTangent, bool bSetDirectly)
{
    const OxaVec3 vecNormal = vecNormalSum.Normalized();
    const OxaVec3 vecBinormal = vecBinormalSum.Normalized();
    const OxaVec3 vecTangent = -vecTangentSum.Normalized();
    if (bSetDirectly)
    {
        sVertex.in_vNormal.SetXYZ(vecNormal);
        sVertex.in_vBinormal.SetXYZ(vecBinormal);
        sVertex.in_vTangent = vecTangent;
    }
    else
    {
        sVertex.in_vNormal.SetXYZ(Blend(sVertex.in_vNormal.GetXYZ(), vecNormal, fWeight));
        sVertex.in_vBinormal.SetXYZ(Blend(sVertex.in_vBinormal.GetXYZ(), vecBinormal, fWeight));
        sVertex.in_vTangent = Blend(sVertex.in_vTangent, vecTangent, fWeight);
    }
    if (bNegateTangent)
        sVertex.in_vTangent = -sVertex.in_vTangent;
}

// Runs over the complete triangles of a skin, handing each corner's vertex and its triangle's frame to the
// visitor, serially and in index order.
template <typename TVisit> void ForEachTriangleCorner(const CSkin& skin, TVisit visit)
{
    for (uint32_t i = 0; i + 2 < skin.m_uiNumIndices; i += 3)
    {
        const STriangleFrame sFrame =
            ComputeTriangleFrame(skin.m_pVertices[skin.m_pIndices[i]], skin.m_pVertices[skin.m_pIndices[i + 1]],
                                 skin.m_pVertices[skin.m_pIndices[i + 2]]);
        for (uint32_t uiCorner = 0; uiCorner < 3; ++uiCorner)
            visit(skin.m_pIndices[i + uiCorner], sFrame);
    }
}

// Positions that name one entry when no coordinate differs by more than the tolerance, found in constant time
// through a point grid. When several entries are near, the first one made wins, so the answer depends only on
// the order of insertion.
class CTolerantPositionGrid
{
    public:
        explicit CTolerantPositionGrid(float fTolerance) : m_fTolerance(fTolerance), m_grid(fTolerance) {}

        // The entry of the position, or -1 (also for a position that is not finite).
        int32_t Find(const OxaVec3& p) const
        {
            int32_t nBest = -1;
            m_grid.ForEachNear(p, [&](int32_t nEntry) {
                if ((nBest < 0 || nEntry < nBest) && Near(m_vecPositions[static_cast<size_t>(nEntry)], p))
                    nBest = nEntry;
            });
            return nBest;
        }
        // The entry of the position, made when there is none; -1 for a position that is not finite.
        int32_t FindOrAdd(const OxaVec3& p)
        {
            const int32_t nFound = Find(p);
            if (nFound >= 0 || !CPointGrid::IsFinitePoint(p))
                return nFound;
            const auto nEntry = static_cast<int32_t>(m_vecPositions.size());
            m_vecPositions.push_back(p);
            m_grid.Insert(p, nEntry);
            return nEntry;
        }
        size_t Size() const { return m_vecPositions.size(); }

    private:
        bool Near(const OxaVec3& a, const OxaVec3& b) const
        {
            return std::fabs(a.x - b.x) <= m_fTolerance && std::fabs(a.y - b.y) <= m_fTolerance &&
                   std::fabs(a.z - b.z) <= m_fTolerance;
        }

        float m_fTolerance;
        std::vector<OxaVec3> m_vecPositions;
        CPointGrid m_grid;
};

void SwapTriangleWinding(uint32_t* pIndices, uint32_t uiBegin, uint32_t uiEnd)
{
    for (uint32_t i = uiBegin; i + 2 < uiEnd; i += 3)
        std::swap(pIndices[i + 1], pIndices[i + 2]);
}

void ReverseAllWinding(CSkin& skin)
{
    SwapTriangleWinding(skin.m_pIndices, 0, skin.m_uiNumIndices);
    if (skin.m_pQuadIndices)
    {
        for (uint32_t i = 0; i + 3 < skin.m_uiNumQuadIndices; i += 4)
            std::swap(skin.m_pQuadIndices[i + 1], skin.m_pQuadIndices[i + 3]);
    }
}

} // namespace

void CSkin::SmoothNormals(bool bNegateTangents, float fWeight)
{
    // Only the per-vertex smoothing bounds its weight; the other two use the weight they are given.
    fWeight = std::clamp(fWeight, 0.0f, 1.0f);
    const uint32_t uiCount = m_uiNumVertices;
    std::vector<OxaVec3> vecNormalSums(uiCount);
    std::vector<OxaVec3> vecBinormalSums(uiCount);
    std::vector<OxaVec3> vecTangentSums(uiCount);
    ForEachTriangleCorner(*this, [&](uint32_t uiVertex, const STriangleFrame& sFrame) {
        vecNormalSums[uiVertex] += sFrame.m_vecNormal;
        vecBinormalSums[uiVertex] += sFrame.m_vecBinormal;
        vecTangentSums[uiVertex] -= sFrame.m_vecTangent;
    });

#pragma omp parallel for schedule(static)
    for (int64_t nVertex = 0; nVertex < static_cast<int64_t>(uiCount); ++nVertex)
        ApplySmoothedFrame(m_pVertices[nVertex], vecNormalSums[nVertex], vecBinormalSums[nVertex],
                           vecTangentSums[nVertex], fWeight, bNegateTangents, false);
}

void CSkin::SmoothNormalsNoSeams(float fWeight, bool bNegateTangents)
{
    const uint32_t uiCount = m_uiNumVertices;
    std::map<OxaVec3, OxaVec3, SPositionLess> mapNormalSums;
    std::vector<OxaVec3> vecBinormalSums(uiCount);
    std::vector<OxaVec3> vecTangentSums(uiCount);
    ForEachTriangleCorner(*this, [&](uint32_t uiVertex, const STriangleFrame& sFrame) {
        mapNormalSums[m_pVertices[uiVertex].in_vPosition.GetXYZ()] += sFrame.m_vecNormal;
        vecBinormalSums[uiVertex] += sFrame.m_vecBinormal;
        vecTangentSums[uiVertex] -= sFrame.m_vecTangent;
    });

#pragma omp parallel for schedule(static)
    for (int64_t nVertex = 0; nVertex < static_cast<int64_t>(uiCount); ++nVertex)
    {
        const auto it = mapNormalSums.find(m_pVertices[nVertex].in_vPosition.GetXYZ());
        const OxaVec3 vecNormalSum = it != mapNormalSums.end() ? it->second : OxaVec3();
        ApplySmoothedFrame(m_pVertices[nVertex], vecNormalSum, vecBinormalSums[nVertex], vecTangentSums[nVertex],
                           fWeight, bNegateTangents, false);
    }
}

void CSkin::SmoothNormalsMultipleSkins(const std::vector<CSkin*>& vecSkins, float fWeight, bool bNegateTangents)
{
    std::vector<size_t> vecOffsets;
    size_t nTotal = 0;
    for (const CSkin* pSkin : vecSkins)
    {
        vecOffsets.push_back(nTotal);
        nTotal += pSkin->m_uiNumVertices;
    }
    std::vector<OxaVec3> vecBinormalSums(nTotal);
    std::vector<OxaVec3> vecTangentSums(nTotal);
    // One normal sum per distinct position over all the skins, so that the copies of a vertex on both sides
    // of a cut between skins end up with the same normal.
    CTolerantPositionGrid grid(1e-5f);
    std::vector<OxaVec3> vecNormalSums;

    for (size_t nSkin = 0; nSkin < vecSkins.size(); ++nSkin)
    {
        const CSkin& skin = *vecSkins[nSkin];
        ForEachTriangleCorner(skin, [&](uint32_t uiVertex, const STriangleFrame& sFrame) {
            const int32_t nEntry = grid.FindOrAdd(skin.m_pVertices[uiVertex].in_vPosition.GetXYZ());
            if (nEntry >= 0)
            {
                vecNormalSums.resize(grid.Size());
                vecNormalSums[static_cast<size_t>(nEntry)] += sFrame.m_vecNormal;
            }
            vecBinormalSums[vecOffsets[nSkin] + uiVertex] += sFrame.m_vecBinormal;
            vecTangentSums[vecOffsets[nSkin] + uiVertex] -= sFrame.m_vecTangent;
        });
    }

    const bool bSetDirectly = fWeight == 1.0f;
    // Called from a computation that already runs in parallel, each region stays on the calling thread.
    const bool bSerial = omp_in_parallel() != 0;
    for (size_t nSkin = 0; nSkin < vecSkins.size(); ++nSkin)
    {
        CSkin& skin = *vecSkins[nSkin];
        const size_t nOffset = vecOffsets[nSkin];
#pragma omp parallel for schedule(static) if (!bSerial)
        for (int64_t nVertex = 0; nVertex < static_cast<int64_t>(skin.m_uiNumVertices); ++nVertex)
        {
            const int32_t nEntry = grid.Find(skin.m_pVertices[nVertex].in_vPosition.GetXYZ());
            const OxaVec3 vecNormalSum = nEntry >= 0 ? vecNormalSums[static_cast<size_t>(nEntry)] : OxaVec3();
            ApplySmoothedFrame(skin.m_pVertices[nVertex], vecNormalSum, vecBinormalSums[nOffset + nVertex],
                               vecTangentSums[nOffset + nVertex], fWeight, bNegateTangents, bSetDirectly);
        }
    }
}

void CSkin::FixWinding(bool* pFlipped, uint32_t uiFirstIndex, uint32_t uiEndIndex)
{
    if (uiEndIndex == 0)
        uiEndIndex = m_uiNumIndices;
    uiEndIndex = std::min(uiEndIndex, m_uiNumIndices);
    if (pFlipped)
        *pFlipped = false;

    uint32_t uiWrong = 0;
    for (uint32_t i = uiFirstIndex; i + 2 < uiEndIndex; i += 3)
    {
        const OxaVec3 vecFace = FaceNormal(*this, i).Normalized();
        const OxaVec3 vecSum =
            (m_pVertices[m_pIndices[i]].in_vNormal.GetXYZ() + m_pVertices[m_pIndices[i + 1]].in_vNormal.GetXYZ() +
             m_pVertices[m_pIndices[i + 2]].in_vNormal.GetXYZ())
                .Normalized();
        const float fLengths = vecFace.Length() * vecSum.Length();
        if (fLengths == 0.0f)
            continue;
        const float fCosine = Dot(vecFace, vecSum) / fLengths;
        const bool bWrong = fCosine <= -1.0f || (fCosine < 1.0f && std::acos(fCosine) * 57.2957764f > 90.0f);
        if (!bWrong)
            continue;
        ++uiWrong;
        if (uiEndIndex <= 3)
        {
            std::swap(m_pIndices[i + 1], m_pIndices[i + 2]);
            if (pFlipped)
                *pFlipped = true;
        }
    }

    if (uiEndIndex > 3)
    {
        // A majority vote over the range: at least half of the triangles must face away. A range without
        // any wrong triangle is never flipped (integer halving would otherwise flip a lone correct one).
        const uint32_t uiHalf = uiEndIndex > uiFirstIndex ? (uiEndIndex - uiFirstIndex) / 6 : 0;
        if (uiWrong > 0 && uiWrong >= uiHalf)
        {
            SwapTriangleWinding(m_pIndices, uiFirstIndex, uiEndIndex);
            if (pFlipped)
                *pFlipped = true;
        }
    }
}

void CSkin::ReverseWinding()
{
    ReverseAllWinding(*this);
}

void CSkin::FlipFaces()
{
    if (m_uiNumIndices == 0 || m_uiNumVertices == 0)
        return;
    for (uint32_t uiVertex = 0; uiVertex < m_uiNumVertices; ++uiVertex)
    {
        OxaVec4& vecNormal = m_pVertices[uiVertex].in_vNormal;
        vecNormal.x = -vecNormal.x;
        vecNormal.y = -vecNormal.y;
        vecNormal.z = -vecNormal.z;
    }
    ReverseAllWinding(*this);
}

void CSkin::CreateBackSkin(CSkin& front, float fThickness)
{
    *this = front;
    if (m_uiNumIndices < 3)
        return;

    const bool bThick = fThickness > 0.0f;
    std::vector<OxaVec3> vecFaceSums;
    if (bThick)
    {
        vecFaceSums.resize(m_uiNumVertices);
        for (uint32_t i = 0; i + 2 < m_uiNumIndices; i += 3)
        {
            const OxaVec3 vecFace = FaceNormal(*this, i);
            for (uint32_t uiCorner = 0; uiCorner < 3; ++uiCorner)
                vecFaceSums[m_pIndices[i + uiCorner]] += vecFace;
        }
    }

    const float fHalf = fThickness / 2.0f;
#pragma omp parallel for schedule(static)
    for (int64_t nVertex = 0; nVertex < static_cast<int64_t>(m_uiNumVertices); ++nVertex)
    {
        OxaVec4& vecNormal = m_pVertices[nVertex].in_vNormal;
        vecNormal.x = -vecNormal.x;
        vecNormal.y = -vecNormal.y;
        vecNormal.z = -vecNormal.z;
        if (bThick)
        {
            const OxaVec3 vecOffset = vecFaceSums[nVertex].Normalized() * fHalf;
            OxaVec4& vecFront = front.m_pVertices[nVertex].in_vPosition;
            OxaVec4& vecBack = m_pVertices[nVertex].in_vPosition;
            vecFront.SetXYZ(vecFront.GetXYZ() + vecOffset);
            vecBack.SetXYZ(vecBack.GetXYZ() - vecOffset);
        }
    }
    ReverseAllWinding(*this);
}

void CSkin::RestorePositions()
{
#pragma omp parallel for schedule(static)
    for (int64_t nVertex = 0; nVertex < static_cast<int64_t>(m_uiNumVertices); ++nVertex)
        m_pVertices[nVertex].in_vPosition.SetXYZ(m_pVertexData[nVertex].vecSavedPosition);
}

void CSkin::CopyAmbientOcclusionFromTreeBuffer(uint32_t uiVertexCount, const SSkinVertex* pBufferVertices)
{
    // The range comes from the buffer bookkeeping; never write past this skin's own vertices.
    uiVertexCount = std::min(uiVertexCount, m_uiNumVertices);
    const SSkinVertex* pSource = pBufferVertices + m_uiBufferVertexStart;
#pragma omp parallel for schedule(static)
    for (int64_t nVertex = 0; nVertex < static_cast<int64_t>(uiVertexCount); ++nVertex)
    {
        SSkinVertex& sVertex = m_pVertices[nVertex];
        const SSkinVertex& sBuffer = pSource[nVertex];
        sVertex.in_vPosition = sBuffer.in_vPosition;
        sVertex.in_vNormal.SetXYZ(sBuffer.in_vNormal.GetXYZ());
        sVertex.in_vTexCoords.z = sBuffer.in_vTexCoords.z;
        sVertex.in_vTexCoords.w = sBuffer.in_vTexCoords.w;
        sVertex.in_vBranchWindAlpha = sBuffer.in_vBranchWindAlpha;
        sVertex.in_vBranchWindBeta = sBuffer.in_vBranchWindBeta;
        sVertex.in_vBranchWindGamma = sBuffer.in_vBranchWindGamma;
        sVertex.in_vAnchor.w = sBuffer.in_vAnchor.w;
    }
}
