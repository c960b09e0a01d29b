// The ring layout of a Band stitch's band: the rings along the band spine, the zipper that triangulates
// consecutive rings, and the running arc lengths along a loop.
#include "nodes/StitchNode/StitchBandRings.h"

#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/core/RecordCurves.h"
#include "oxacommon/OxaBezierSpline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t c_nBandRingsMessageTooFewVertices = 76;
constexpr int c_nBandRingsSegmentsIndex = 33; // "Band Region:Geometry:Segments"
// The distribution reserves a position per segment, yet never yields more positions than its curve has samples:
// segment counts beyond this bound cost memory and change nothing a band can show.
constexpr int c_nBandRingsMaxSegments = 1 << 16;
constexpr float c_fBandRingsLastProgress = 9999.0f;
constexpr float c_fBandRingsFinished = 9000.0f;
constexpr float c_fBandRingsWrapSlack = 0.25f;
constexpr int c_nBandRingsStepwiseTurns = 16;

// u raised by whole turns until the running maximum less the slack no longer exceeds it. The first turns are
// added one at a time, as a plain loop would; past them the remaining turns come in closed form, so that a
// U far below the maximum (a huge shift) costs no more than an ordinary one.
float RaiseBandRingU(float u, float fRunningMax)
{
    const float fFloor = fRunningMax - c_fBandRingsWrapSlack;
    for (int i = 0; i < c_nBandRingsStepwiseTurns && fFloor > u; ++i)
        u += 1.0f;
    // Each step closes the gap up to its rounding; near the floor the gap is exact, so two or three suffice.
    for (int i = 0; i < c_nBandRingsStepwiseTurns && fFloor > u; ++i)
        u += std::max(1.0f, std::ceil(fFloor - u));
    return u;
}

// One ring's walk in the zipper: its first vertex, its count, the position reached and the progress there.
struct SBandRingWalk
{
        const SSkinVertex* m_pFirst = nullptr;
        int32_t m_nCount = 0;
        int32_t m_nAt = 0;
        float m_fFirstU = 0.0f;
        float m_fRunningMax = 0.0f;
        float m_fProgress = 0.0f;

        void Start(const SSkinVertex* pFirst, int32_t nCount)
        {
            m_pFirst = pFirst;
            m_nCount = nCount;
            m_nAt = 0;
            m_fFirstU = pFirst[0].in_vTexCoords.x;
            m_fRunningMax = m_fFirstU;
            Update();
        }
        void Update()
        {
            if (m_nAt >= m_nCount - 1)
            {
                m_fProgress = c_fBandRingsLastProgress;
                return;
            }
            const float u = RaiseBandRingU(m_pFirst[m_nAt + 1].in_vTexCoords.x, m_fRunningMax);
            m_fRunningMax = std::max(m_fRunningMax, u);
            m_fProgress = m_fRunningMax - m_fFirstU;
        }
};
} // namespace

void FinishBandHitVertex(SSkinVertex& v, const OxaVec3& vecAxis)
{
    const OxaVec3 n = v.in_vNormal.GetXYZ().Normalized();
    v.in_vNormal.SetXYZ(n);
    const OxaVec3 vecTangent = Cross(vecAxis, n).Normalized();
    v.in_vTangent = vecTangent;
    v.in_vBinormal.SetXYZ(Cross(n, vecTangent).Normalized());
    v.in_vLodData.w = 1.0f;
    v.in_vPosition.w = 1.0f;
}

void ComputeLoopArcLengths(const std::vector<SSkinVertex>& vecLoop, std::vector<float>& vecLengths, float& fTotal)
{
    fTotal = 0.0f;
    for (size_t i = 0; i < vecLoop.size(); ++i)
    {
        if (i > 0)
            fTotal += (vecLoop[i].in_vPosition.GetXYZ() - vecLoop[i - 1].in_vPosition.GetXYZ()).Length();
        vecLengths.push_back(fTotal);
    }
}

void CStitchNode::DistributeBandRings(SStitchLodGeometry& sRecord)
{
    if (!m_bStitchValid)
        return;
    if (m_vecSpine.size() >= 3)
        m_vecSpine.erase(m_vecSpine.begin() + 1, m_vecSpine.end() - 1);
    if (sRecord.m_vecParentLoop.size() < 3 || sRecord.m_vecChildLoop.size() <= 2)
    {
        ReportStitchMessage(c_nBandRingsMessageTooFewVertices);
        SetStitchValid(false);
        return;
    }
    // A spine without two ends has no band to lay out; the band build reports it as an internal fault.
    if (m_vecSpine.size() < 2)
        return;
    m_vecSpine.front().m_nVertexCount = static_cast<int32_t>(sRecord.m_vecParentLoop.size());
    m_vecSpine.back().m_nVertexCount = static_cast<int32_t>(sRecord.m_vecChildLoop.size());

    const int n = std::min(GetNodeEffectiveInt(*this, c_nBandRingsSegmentsIndex), c_nBandRingsMaxSegments);
    if (n < 2)
        return;
    const OxaBezierSpline* pCurve = FindRecordProfile(m_pGenerator, c_nBandRingsSegmentsIndex);
    const SNodeEdit* pEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[c_nBandRingsSegmentsIndex].nEditIndex);
    std::vector<float> vecPositions;
    if (pEdit != nullptr && pEdit->pProfile != nullptr)
        pEdit->pProfile->ComputeDistribution(static_cast<unsigned>(n), vecPositions, pCurve);
    else if (pCurve != nullptr)
        pCurve->ComputeDistribution(static_cast<unsigned>(n), vecPositions, nullptr);
    else
        // Without a curve the rings share the band evenly, as a flat curve shares it.
        for (int k = 0; k <= n; ++k)
            vecPositions.push_back(static_cast<float>(k) / static_cast<float>(n));

    const SFrameVertex sFirst = m_vecSpine.front();
    const SFrameVertex sLast = m_vecSpine.back();
    // Positions 1 to n - 1 are the inner rings; a distribution that skipped boundaries ends early (before its 1).
    for (size_t i = 1; i < static_cast<size_t>(n) && i + 1 < vecPositions.size(); ++i)
    {
        const float e = vecPositions[i];
        SFrameVertex sRing = sFirst;
        sRing.m_vecPosition = sFirst.m_vecPosition + (sLast.m_vecPosition - sFirst.m_vecPosition) * e;
        sRing.m_fDistance = sFirst.m_fDistance + (sLast.m_fDistance - sFirst.m_fDistance) * e;
        sRing.m_fT = sFirst.m_fT + (sLast.m_fT - sFirst.m_fT) * e;
        sRing.m_nVertexCount = static_cast<int32_t>(
            static_cast<float>(sFirst.m_nVertexCount) +
            static_cast<float>(sLast.m_nVertexCount - sFirst.m_nVertexCount) * e);
        m_vecSpine.insert(m_vecSpine.end() - 1, sRing);
    }
}

void CStitchNode::BuildBandTriangles(SStitchLodGeometry& sRecord)
{
    if (!m_bStitchValid)
        return;
    CSkin& band = sRecord.m_skinBand;
    if (m_vecSpine.size() < 2)
    {
        band.SetTriangleIndexCount(0);
        return;
    }
    // Every ring must lie within the band's vertices and every U and V be a number, or the zipper would read
    // past the band or never settle its progress, and the band would carry texture coordinates that are not
    // numbers.
    uint64_t uTotal = 0;
    for (size_t i = 0; i < m_vecSpine.size(); ++i)
    {
        const SFrameVertex& s = m_vecSpine[i];
        bool bSound = s.m_nVertexCount >= 1 && s.m_nFirstVertex >= 0 &&
                      static_cast<uint64_t>(s.m_nFirstVertex) + static_cast<uint64_t>(s.m_nVertexCount) <=
                          band.m_uiNumVertices;
        for (int32_t k = 0; bSound && k < s.m_nVertexCount; ++k)
        {
            const OxaVec4& vecTexCoords = band.m_pVertices[s.m_nFirstVertex + k].in_vTexCoords;
            bSound = std::isfinite(vecTexCoords.x) && std::isfinite(vecTexCoords.y);
        }
        if (!bSound)
        {
            band.SetTriangleIndexCount(0);
            SetStitchValid(false);
            return;
        }
        if (i + 1 < m_vecSpine.size())
            uTotal += 3u * static_cast<uint64_t>(s.m_nVertexCount + m_vecSpine[i + 1].m_nVertexCount - 2);
    }
    if (uTotal > UINT32_MAX)
    {
        band.SetTriangleIndexCount(0);
        SetStitchValid(false);
        return;
    }
    band.SetTriangleIndexCount(static_cast<uint32_t>(uTotal));

    uint32_t j = 0;
    for (size_t i = 0; i + 1 < m_vecSpine.size(); ++i)
    {
        SFrameVertex& sA = m_vecSpine[i];
        const SFrameVertex& sB = m_vecSpine[i + 1];
        sA.m_nFirstIndex = static_cast<int32_t>(j);
        const uint32_t a0 = static_cast<uint32_t>(sA.m_nFirstVertex);
        const uint32_t b0 = static_cast<uint32_t>(sB.m_nFirstVertex);
        SBandRingWalk a;
        SBandRingWalk b;
        a.Start(band.m_pVertices + a0, sA.m_nVertexCount);
        b.Start(band.m_pVertices + b0, sB.m_nVertexCount);
        while (a.m_fProgress <= c_fBandRingsFinished || b.m_fProgress <= c_fBandRingsFinished)
        {
            band.m_pIndices[j] = b0 + static_cast<uint32_t>(b.m_nAt);
            band.m_pIndices[j + 1] = a0 + static_cast<uint32_t>(a.m_nAt);
            if (b.m_fProgress <= a.m_fProgress)
            {
                band.m_pIndices[j + 2] = b0 + static_cast<uint32_t>(b.m_nAt + 1);
                ++b.m_nAt;
                b.Update();
            }
            else
            {
                band.m_pIndices[j + 2] = a0 + static_cast<uint32_t>(a.m_nAt + 1);
                ++a.m_nAt;
                a.Update();
            }
            j += 3;
        }
    }
}
