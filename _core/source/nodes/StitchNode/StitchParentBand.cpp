// The band of a Band stitch built from the parent's own surface: a loft from the loop where the parent is cut
// at the blend start to a circle at the blend end, each vertex a ray hit on the cut-out part of the parent, so
// that the band keeps the parent's interpolated attributes.
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchBandRings.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/core/SeasonMaterialLookup.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nParentBandMessageLoopFailed = 72;
constexpr int32_t c_nParentBandMessageRayMissed = 77;
constexpr int c_nParentBandMaterialRecord = 27;    // "Band Region:Band Material:Material"
constexpr int c_nParentBandPinchLowRecord = 31;    // "Band Region:Geometry:Pinch V:Low"
constexpr int c_nParentBandUShiftRecord = 62;      // "Band Region:Geometry:U shift"
constexpr int c_nParentBandVScaleRecord = 63;      // "Band Region:Geometry:V Scale"
constexpr float c_fParentBandRayLift = 0.0001f;    // of m_fMaxRadius: the end rings' rays start this far inside
constexpr float c_fParentBandProblemLength = 5.0f; // of m_fMaxRadius: the drawn line of a failed ray
constexpr float c_fParentBandTurn = 6.2831855f;
constexpr float c_fParentBandRetryTurn = 1e-4f; // radians: the second try of a ray that slipped along an edge

// The loop at arc length s: linear between the two vertices about it, the last vertex beyond the loop.
OxaVec3 SampleParentBandLoop(const std::vector<SSkinVertex>& vecLoop, const std::vector<float>& vecLengths, float s)
{
    for (size_t i = 1; i < vecLoop.size(); ++i)
        if (s <= vecLengths[i])
        {
            const float fSpan = vecLengths[i] - vecLengths[i - 1];
            const float f = fSpan > 0.0f ? (s - vecLengths[i - 1]) / fSpan : 0.0f;
            const OxaVec3 a = vecLoop[i - 1].in_vPosition.GetXYZ();
            return a + (vecLoop[i].in_vPosition.GetXYZ() - a) * f;
        }
    return vecLoop.back().in_vPosition.GetXYZ();
}

// The nearest back-face hit of the ray on the patch. A ray that meets the patch exactly on an edge can slip
// between the two triangles there; it is tried again turned by a hair about the axis either way, which puts
// the point inside one of them.
bool CastParentBandRay(const CSkin& patch, const OxaVec3& vecOrigin, const OxaVec3& vecDirection, const OxaVec3& Z,
                       SSkinVertex& sHit)
{
    SSkinVertexData sHitData;
    const OxaVec3 vecSide = Cross(Z, vecDirection);
    for (const float fTurn : {0.0f, c_fParentBandRetryTurn, -c_fParentBandRetryTurn})
    {
        const OxaVec3 d = (vecDirection + vecSide * fTurn).Normalized();
        const float afRay[6] = {vecOrigin.x, vecOrigin.y, vecOrigin.z, d.x, d.y, d.z};
        if (patch.IntersectRay(afRay, sHit, sHitData))
            return true;
    }
    return false;
}

} // namespace

void CStitchNode::BuildBandFromParent(SStitchLodGeometry& sRecord, int nLod)
{
    CNode* pParent = GetParentNode();
    CNode* pPlacement = pParent != nullptr ? pParent->AsNode() : nullptr;
    CNode* pSurface = pPlacement != nullptr ? pPlacement->GetSurfaceNode() : nullptr;
    if (pSurface == nullptr)
    {
        SetStitchValid(false);
        return;
    }
    CSkin& band = sRecord.m_skinBand;
    m_bBandUvAreaMapped = false;
    // The parent patch: m_skinParentRegion holds the triangles about the axis uncut, the rays' target.
    if (nLod == 0)
        GiveBackBandTriangles(*pSurface, nullptr);
    pSurface->BackupSkinPositions();
    StealBandRegion(sRecord, *pSurface, nLod);
    // The loop of the cut at the blend start. A stitch the steal made invalid has reported why already.
    if (m_bStitchValid &&
        !DetectStitchLoop(sRecord.m_vecParentCutPoints, sRecord.m_skinStolen, sRecord.m_vecParentLoop))
    {
        SetStitchValid(false);
        ReportStitchMessage(c_nParentBandMessageLoopFailed);
    }
    const size_t n = sRecord.m_vecParentLoop.size();
    if (m_bStitchValid && n < 3)
        return;

    if (m_bStitchValid)
    {
        // The top ring: a circle at the blend end halfway between the two radii, closing on its first vertex.
        // It stands where the child loop stands in a band between two loops.
        std::vector<SSkinVertex>& vecTop = sRecord.m_vecChildLoop;
        vecTop.assign(n, SSkinVertex());
        const OxaVec3 X = m_matStitchFrame.GetColumn(0);
        const OxaVec3 Y = m_matStitchFrame.GetColumn(1);
        const float fRingRadius = 0.5f * (m_fMinRadius + m_fMaxRadius);
        for (size_t i = 0; i < n; ++i)
        {
            const float b = static_cast<float>(i) / static_cast<float>(n - 1) * c_fParentBandTurn;
            vecTop[i].in_vPosition = OxaVec4(m_vAxisEnd + (X * std::cos(b) + Y * std::sin(b)) * fRingRadius, 1.0f);
        }
        DistributeBandRings(sRecord);
    }
    if (m_bStitchValid && m_vecSpine.size() < 2)
    {
        g_pSysApp->Print("<error>[INTERNAL ERROR] Stitch spine initialized improperly.\n");
        SetStitchValid(false);
    }

    if (m_bStitchValid)
    {
        band.SetVertexCount(0);
        band.SetTriangleIndexCount(0);
        band.m_uiNumQuadIndices = 0;
        int32_t nMaterial = 0;
        int32_t nSecond = 0;
        int32_t nUvArea = -10;
        GetSeasonMaterialForNode(m_pPropertyValues[c_nParentBandMaterialRecord], this, c_nParentBandMaterialRecord,
                                 m_aEdits, nullptr, nMaterial, nSecond, true, &nUvArea);
        m_nBandMaterialId = nMaterial;
        m_nBandUvArea = nUvArea;
        int32_t nVertices = 0;
        for (SFrameVertex& sPoint : m_vecSpine)
        {
            sPoint.m_nFirstVertex = nVertices;
            nVertices += std::max(sPoint.m_nVertexCount, 0);
        }
        band.SetVertexCount(static_cast<uint32_t>(nVertices));

        const std::vector<SSkinVertex>& vecLoop = sRecord.m_vecParentLoop;
        const std::vector<SSkinVertex>& vecTop = sRecord.m_vecChildLoop;
        std::vector<float> vecLoopLengths;
        std::vector<float> vecTopLengths;
        float L1 = 0.0f;
        float L2 = 0.0f;
        ComputeLoopArcLengths(vecLoop, vecLoopLengths, L1);
        ComputeLoopArcLengths(vecTop, vecTopLengths, L2);

        // One ray per ring vertex at the parent patch; every failing ray is recorded before the band empties.
        const OxaVec3 Z = m_matStitchFrame.GetColumn(2);
        const float fLift = c_fParentBandRayLift * m_fMaxRadius;
        bool bMissed = false;
        for (size_t s = 0; s < m_vecSpine.size(); ++s)
        {
            const SFrameVertex& sPoint = m_vecSpine[s];
            const int32_t c = sPoint.m_nVertexCount;
            for (int32_t k = 0; k < c; ++k)
            {
                const float u = c > 1 ? static_cast<float>(k) / static_cast<float>(c - 1) : 0.0f;
                OxaVec3 vecOrigin = sPoint.m_vecPosition;
                OxaVec3 vecDirection;
                const auto kk = static_cast<size_t>(std::min<int32_t>(k, static_cast<int32_t>(n) - 1));
                if (s == 0)
                {
                    vecOrigin = vecOrigin + Z * fLift;
                    vecDirection = (vecLoop[kk].in_vPosition.GetXYZ() - m_vAxisStart).Normalized();
                }
                else if (s + 1 == m_vecSpine.size())
                {
                    vecOrigin = vecOrigin - Z * fLift;
                    vecDirection = (vecTop[kk].in_vPosition.GetXYZ() - m_vAxisEnd).Normalized();
                }
                else
                {
                    const OxaVec3 a = SampleParentBandLoop(vecLoop, vecLoopLengths, u * L1);
                    const OxaVec3 b = SampleParentBandLoop(vecTop, vecTopLengths, u * L2);
                    const OxaVec3 da = (a - m_vAxisStart).Normalized();
                    const OxaVec3 db = (b - m_vAxisEnd).Normalized();
                    vecDirection = (da + (db - da) * sPoint.m_fT).Normalized();
                }
                SSkinVertex sHit;
                if (!CastParentBandRay(m_skinParentRegion, vecOrigin, vecDirection, Z, sHit))
                {
                    bMissed = true;
                    m_vecHintSegments.push_back(vecOrigin);
                    m_vecHintSegments.push_back(vecOrigin + vecDirection * (c_fParentBandProblemLength * m_fMaxRadius));
                    continue;
                }
                if (s == 0)
                    sHit.in_vPosition.SetXYZ(vecLoop[kk].in_vPosition.GetXYZ());
                FinishBandHitVertex(sHit, Z);
                const auto i = static_cast<uint32_t>(sPoint.m_nFirstVertex + k);
                band.m_pVertices[i] = sHit;
                band.m_pVertexData[i] = SSkinVertexData();
            }
        }
        if (bMissed)
        {
            SetStitchValid(false);
            ReportStitchMessage(c_nParentBandMessageRayMissed);
            band.SetVertexCount(0);
            band.SetTriangleIndexCount(0);
        }
        else
            MapParentBandTexCoords(sRecord, L1);
        BuildBandTriangles(sRecord);
    }

    for (CSkin* pSkin : {&sRecord.m_skinStolen, &sRecord.m_skinChild, &band})
        for (uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
            pSkin->m_pVertices[i].in_vLodData.w = 1.0f;
    ApplyStitchVertexEdits(*this, band, 1, nLod);
}

void CStitchNode::MapParentBandTexCoords(SStitchLodGeometry& sRecord, float fLoopLength)
{
    CSkin& band = sRecord.m_skinBand;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fAspect =
        pModel != nullptr ? const_cast<CTreeModel*>(pModel)->GetAssets().GetMaterialAspectRatio(m_nBandMaterialId, -10)
                          : 1.0f;
    const float D = fAspect > 0.0f ? fLoopLength / fAspect : 1.0f;
    const float fPinchLow = 0.01f * GetFloat(c_nParentBandPinchLowRecord);
    const float fUShift = GetFloat(c_nParentBandUShiftRecord);
    const float fVScale = GetFloat(c_nParentBandVScaleRecord);
    const OxaVec3 X = m_matStitchFrame.GetColumn(0);
    const OxaVec3 Z = m_matStitchFrame.GetColumn(2);
    const OxaVec3 vecFirst = m_vecSpine.front().m_vecPosition;
    const OxaVec3 vecAxis = m_vecSpine.back().m_vecPosition - vecFirst;
    const float fAxisSquared = Dot(vecAxis, vecAxis);
    m_fMaxBandV = 0.0f;
    for (size_t s = 0; s < m_vecSpine.size(); ++s)
    {
        const SFrameVertex& sPoint = m_vecSpine[s];
        for (int32_t k = 0; k < sPoint.m_nVertexCount; ++k)
        {
            SSkinVertex& v = band.m_pVertices[sPoint.m_nFirstVertex + k];
            const OxaVec3 p = v.in_vPosition.GetXYZ();
            const float fFoot = fAxisSquared > 0.0f ? Dot(p - vecFirst, vecAxis) / fAxisSquared : 0.0f;
            const OxaVec3 vecFootPoint = vecFirst + vecAxis * fFoot;
            float V = (vecFootPoint - vecFirst).Length() / D;
            if (s == 0)
                V += fPinchLow;
            float U = 0.0f;
            if (k + 1 == sPoint.m_nVertexCount)
                U = 1.0f;
            else if (k > 0)
            {
                const OxaVec3 vecRadial = (p - vecFootPoint).Normalized();
                const float fAngle = AngleBetweenDegrees(X, vecRadial);
                U = (Dot(Cross(X, vecRadial), Z) > 0.0f ? fAngle : 360.0f - fAngle) / 360.0f;
            }
            m_fMaxBandV = std::max(m_fMaxBandV, V);
            v.in_vTexCoords.x = U + fUShift;
            v.in_vTexCoords.y = V * fVScale;
        }
    }
    for (SFrameVertex& sPoint : m_vecSpine)
        sPoint.m_fV = sPoint.m_fT * m_fMaxBandV;
}
