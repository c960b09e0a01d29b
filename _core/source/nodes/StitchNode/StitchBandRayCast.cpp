// The band's vertices of a Band stitch: rays from the band spine outwards into the child's blend region and
// the parent's region, blended along the band by the Overlap curve, with the texture coordinates of the
// child's mapping or new ones about the band's own axis.
#include "nodes/StitchNode/StitchBandGeometry.h"
#include "nodes/StitchNode/StitchBandRings.h"
#include "nodes/StitchNode/StitchBandTexCoords.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "nodes/StitchNode/StitchSteal.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/RecordCurves.h"
#include "nodes/core/SkinInterpolation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr int32_t c_nBandRayMessageParentMiss = 77;
constexpr int32_t c_nBandRayMessageChildMiss = 78;
constexpr int c_nBandRayPinchLow = 31;  // "Band Region:Geometry:Pinch V:Low"
constexpr int c_nBandRayPinchHigh = 32; // "Band Region:Geometry:Pinch V:High"
constexpr int c_nBandRayOverlap = 44;   // "Band Region:Geometry:Overlap"
constexpr int c_nBandRayUShift = 62;    // "Band Region:Geometry:U shift"
constexpr int c_nBandRayVScale = 63;    // "Band Region:Geometry:V Scale"
constexpr float c_fBandRayOriginNudge = 0.0001f;
constexpr float c_fBandRayHintLength = 5.0f;
constexpr float c_fBandRayPinchUnit = 0.01f;
constexpr float c_fBandRayTurn = 6.2831855f;
constexpr int c_nBandRayNoUvArea = -10;

// Empties the band: no vertices, triangles or quads, no face planes; the vertex block stays for reuse.
void ClearBand(CSkin& band)
{
    band.m_uiNumVertices = 0;
    band.m_uiNumIndices = 0;
    band.m_uiNumQuadIndices = 0;
    delete band.m_pFacePlanes;
    band.m_pFacePlanes = nullptr;
    band.m_nScratch = 0;
}

// The point at arc length x along a loop with running lengths vecLengths: on the segment that passes x, or the
// loop's last vertex when x lies at or past its end (or is not a number).
OxaVec3 PointAtArcLength(const std::vector<SSkinVertex>& vecLoop, const std::vector<float>& vecLengths, float x)
{
    for (size_t k = 1; k < vecLoop.size(); ++k)
        if (vecLengths[k] > x)
        {
            const OxaVec3 a = vecLoop[k - 1].in_vPosition.GetXYZ();
            const OxaVec3 b = vecLoop[k].in_vPosition.GetXYZ();
            const float fSpan = vecLengths[k] - vecLengths[k - 1];
            const float f = fSpan > 0.0f ? (x - vecLengths[k - 1]) / fSpan : 0.0f;
            return a + (b - a) * f;
        }
    return vecLoop.back().in_vPosition.GetXYZ();
}

bool CastAt(const CSkin& skin, const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sHit,
            SSkinVertexData& sHitData)
{
    const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, vecDirection.x, vecDirection.y, vecDirection.z};
    return skin.IntersectRay(afRay, sHit, sHitData);
}

// The ray from vecOrigin, retried from the first nine jittered origins after a miss; the origin that hit stays
// in vecOrigin. After ten misses vecOrigin is moved by the tenth offset, where the failed ray is recorded.
bool CastWithJitter(const CSkin& skin, OxaVec3& vecOrigin, const OxaVec3& vecDirection, float fJitter,
                    SSkinVertex& sHit, SSkinVertexData& sHitData)
{
    if (CastAt(skin, vecOrigin, vecDirection, sHit, sHitData))
        return true;
    for (int k = 0; k < 9; ++k)
    {
        const OxaVec3 vecTry =
            vecOrigin + OxaVec3(kBandRayJitter[k][0], kBandRayJitter[k][1], kBandRayJitter[k][2]) * fJitter;
        if (CastAt(skin, vecTry, vecDirection, sHit, sHitData))
        {
            vecOrigin = vecTry;
            return true;
        }
    }
    vecOrigin = vecOrigin + OxaVec3(kBandRayJitter[9][0], kBandRayJitter[9][1], kBandRayJitter[9][2]) * fJitter;
    return false;
}
} // namespace

void CStitchNode::CastBandRings(SStitchLodGeometry& sRecord)
{
    if (m_vecSpine.size() < 2)
        return;
    CSkin& band = sRecord.m_skinBand;
    ClearBand(band);
    const size_t nRecords = m_vecSpine.size();
    // The first and last rings walk the loops, so their counts must match them.
    if (static_cast<size_t>(m_vecSpine.front().m_nVertexCount) != sRecord.m_vecParentLoop.size() ||
        static_cast<size_t>(m_vecSpine.back().m_nVertexCount) != sRecord.m_vecChildLoop.size() ||
        sRecord.m_vecParentLoop.empty() || sRecord.m_vecChildLoop.empty())
    {
        SetStitchValid(false);
        return;
    }
    uint64_t uTotal = 0;
    for (SFrameVertex& sRing : m_vecSpine)
    {
        sRing.m_nFirstVertex = static_cast<int32_t>(uTotal);
        uTotal += static_cast<uint64_t>(std::max(sRing.m_nVertexCount, 0));
        if (uTotal > static_cast<uint64_t>(INT32_MAX))
        {
            SetStitchValid(false);
            return;
        }
    }
    const auto N = static_cast<uint32_t>(uTotal);
    band.SetVertexCount(N);

    std::vector<float> vecParentLengths;
    std::vector<float> vecChildLengths;
    float fParentTotal = 0.0f;
    float fChildTotal = 0.0f;
    ComputeLoopArcLengths(sRecord.m_vecParentLoop, vecParentLengths, fParentTotal);
    ComputeLoopArcLengths(sRecord.m_vecChildLoop, vecChildLengths, fChildTotal);

    const OxaVec3 Z = m_matFrame.GetColumn(2).Normalized();
    const OxaVec3 vecNudge = Z * (m_fMaxRadius * c_fBandRayOriginNudge);
    const float fJitter = m_fMaxRadius * kBandRayJitterScale;
    const OxaVec3 P0 = m_vAxisStart;
    const OxaVec3 P1 = m_vAxisEnd;
    const int nWindType = StealWindType(*this);
    const float fPinchLow = GetFloat(c_nBandRayPinchLow) * c_fBandRayPinchUnit;
    const float fPinchHigh = GetFloat(c_nBandRayPinchHigh) * c_fBandRayPinchUnit;
    const OxaBezierSpline* pOverlap = FindRecordProfile(m_pGenerator, c_nBandRayOverlap);
    const SNodeEdit* pOverlapEdit = FindNodeEdit(m_aEdits, m_pPropertyValues[c_nBandRayOverlap].nEditIndex);

    bool bMissed = false;
    for (size_t i = 0; i < nRecords && m_bStitchValid; ++i)
    {
        const SFrameVertex& sRing = m_vecSpine[i];
        const bool bFirst = i == 0;
        const bool bLast = i + 1 == nRecords;
        const float w = bLast ? 1.0f : EvaluateRecordCurve(pOverlap, pOverlapEdit, sRing.m_fT, 0.0f);
        for (int32_t j = 0; j < sRing.m_nVertexCount && m_bStitchValid; ++j)
        {
            OxaVec3 O = sRing.m_vecPosition;
            OxaVec3 D;
            if (bFirst)
            {
                D = (sRecord.m_vecParentLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ() - P0).Normalized();
                O = O + vecNudge;
            }
            else if (bLast)
            {
                D = (sRecord.m_vecChildLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ() - P1).Normalized();
                O = O - vecNudge;
            }
            else
            {
                // A ring of one vertex aims at the loops' ends.
                const float f = sRing.m_nVertexCount > 1
                                    ? static_cast<float>(j) / static_cast<float>(sRing.m_nVertexCount - 1)
                                    : 1.0f;
                const OxaVec3 A = PointAtArcLength(sRecord.m_vecParentLoop, vecParentLengths, f * fParentTotal);
                const OxaVec3 B = PointAtArcLength(sRecord.m_vecChildLoop, vecChildLengths, f * fChildTotal);
                const OxaVec3 a = (A - P0).Normalized();
                const OxaVec3 b = (B - P1).Normalized();
                D = (a + (b - a) * sRing.m_fT).Normalized();
            }

            SSkinVertex sChild;
            SSkinVertexData sChildData;
            SSkinVertex sParent;
            SSkinVertexData sParentData;
            const bool bChildHit = CastWithJitter(m_skinChildRegion, O, D, fJitter, sChild, sChildData);
            // A ray through an edge of the parent's region can slip between its two triangles; the parent side
            // gets the same retries before the ray counts as a miss.
            OxaVec3 vecParentOrigin = O;
            const bool bParentHit =
                bChildHit && CastWithJitter(m_skinParentRegion, vecParentOrigin, D, fJitter, sParent, sParentData);
            if (!bChildHit || !bParentHit)
            {
                SetStitchValid(false);
                ReportStitchMessage(bChildHit ? c_nBandRayMessageParentMiss : c_nBandRayMessageChildMiss);
                m_vecHintSegments.push_back(O);
                m_vecHintSegments.push_back(O + D * (m_fMaxRadius * c_fBandRayHintLength));
                bMissed = true;
                break;
            }

            SSkinVertex sBand;
            if (bLast)
                sBand = sChild;
            else
                InterpolateSkinVertex(sParent, sChild, nWindType, w, sBand);
            sBand.in_vTexCoords.x = sChildData.vecAux0.x;
            sBand.in_vTexCoords.y = sChildData.vecAux0.y;
            if (bFirst)
            {
                sBand.in_vPosition.SetXYZ(sRecord.m_vecParentLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ());
                sBand.in_vTexCoords.y += fPinchLow;
            }
            else if (bLast)
            {
                sBand.in_vPosition.SetXYZ(sRecord.m_vecChildLoop[static_cast<size_t>(j)].in_vPosition.GetXYZ());
                sBand.in_vTexCoords.y -= fPinchHigh;
            }
            FinishBandHitVertex(sBand, Z);
            const auto uiAt = static_cast<uint32_t>(sRing.m_nFirstVertex + j);
            band.m_pVertices[uiAt] = sBand;
            band.m_pVertexData[uiAt] = SSkinVertexData();
        }
    }
    if (bMissed)
    {
        // The rings built so far go with the band; the mirror of the count remembers the band's size.
        ClearBand(band);
        return;
    }

    if (!(m_bInPlace || GetOption(StitchProperty::eBandUvStyle) == 1))
        return;
    // New maps about the band's own axis, one turn of the largest radius over the material's aspect.
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fAspect =
        pModel != nullptr ? pModel->GetAssets().GetMaterialAspectRatio(m_nBandMaterialId, c_nBandRayNoUvArea) : 1.0f;
    const float fPeriod = fAspect > 0.0f ? m_fMaxRadius * c_fBandRayTurn / fAspect : 1.0f;
    const float fUShift = GetFloat(c_nBandRayUShift);
    const float fVScale = GetFloat(c_nBandRayVScale);
    const OxaVec3 F = m_vecSpine.front().m_vecPosition;
    const OxaVec3 G = m_vecSpine.back().m_vecPosition;
    const OxaVec3 vecAxis = G - F;
    const float fAxisSquared = Dot(vecAxis, vecAxis);
    const OxaVec3 X = m_matFrame.GetColumn(0);
    for (uint32_t k = 0; k < band.m_uiNumVertices && m_bStitchValid; ++k)
    {
        SSkinVertex& v = band.m_pVertices[k];
        const OxaVec3 p = v.in_vPosition.GetXYZ();
        const float s = fAxisSquared > 0.0f ? Dot(p - F, vecAxis) / fAxisSquared : 0.0f;
        const OxaVec3 Q = F + vecAxis * s;
        const float fV = (F - Q).Length() / fPeriod * fVScale;
        v.in_vTexCoords.x = ComputeWrappedAngle(p, Q, X, Z) + fUShift;
        v.in_vTexCoords.y = fV;
        m_fMaxBandV = std::max(m_fMaxBandV, fV);
    }
}
