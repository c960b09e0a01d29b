// The second half of a featured branch skin: every triangulated point becomes a skin vertex rebuilt from the
// two rings it lies between, with the deformations ring vertices get (flares, shape noise, squash, weld
// transition, displacement), colour and texture coordinates; then the normals, the stitch parent's blend,
// vertex edits, light seams, extension normals and welded seams.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchDisplacement.h"
#include "nodes/BranchNode/BranchFeaturePoints.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/BranchRingShape.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/BranchNode/BranchSkinSettings.h"
#include "nodes/BranchNode/BranchVertexData.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/SkinInterpolation.h"
#include "nodes/core/VertexEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nRebuildMessageVertexEditsLost = 104;
constexpr float c_fRebuildDegrees = 0.017453292f;
constexpr float c_fRebuildMarkFailed = -1000.0f;

OxaVec3 RebuildUnit(const OxaVec3& vec)
{
    return vec.Normalized();
}

// Turns v about the unit axis by the angle (radians).
OxaVec3 RebuildTurn(const OxaVec3& v, const OxaVec3& vecAxis, float fAngle)
{
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    return v * c + Cross(vecAxis, v) * s + vecAxis * (Dot(vecAxis, v) * (1.0f - c));
}

// The point of a ring at u: between its vertices int((n - 1) u) and the next, clamped to the last.
OxaVec3 RebuildRingPoint(const CSkin& skin, const SFrameVertex& sRing, float u)
{
    const int n = sRing.m_nVertexCount;
    if (n <= 0 || sRing.m_nFirstVertex < 0 ||
        static_cast<uint64_t>(sRing.m_nFirstVertex) + static_cast<uint64_t>(n) > skin.m_uiNumVertices)
        return sRing.m_vecPosition;
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(n - 1);
    const int i0 = std::clamp(static_cast<int>(x), 0, n - 1);
    const int i1 = std::min(i0 + 1, n - 1);
    const OxaVec3 a = skin.m_pVertices[sRing.m_nFirstVertex + i0].in_vPosition.GetXYZ();
    const OxaVec3 b = skin.m_pVertices[sRing.m_nFirstVertex + i1].in_vPosition.GetXYZ();
    return a + (b - a) * (x - static_cast<float>(i0));
}

// The weld ring's vertex at u, interpolated between its points int((m - 1) u) and the next.
SSkinVertex RebuildWeldPoint(const std::vector<SSkinVertex>& vecRing, float u, int nWindType)
{
    const int m = static_cast<int>(vecRing.size());
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(m - 1);
    const int i0 = std::clamp(static_cast<int>(x), 0, m - 1);
    const int i1 = std::min(i0 + 1, m - 1);
    SSkinVertex sOut;
    InterpolateSkinVertex(vecRing[static_cast<size_t>(i0)], vecRing[static_cast<size_t>(i1)], nWindType,
                          x - static_cast<float>(i0), sOut);
    return sOut;
}

// Keeps the normal and rebuilds binormal and tangent around it: an orthonormal frame.
void RebuildFrameAroundNormal(SSkinVertex& sVertex, const OxaVec3& vecNormal, const OxaVec3& vecTangentHint)
{
    const OxaVec3 N = RebuildUnit(vecNormal);
    const OxaVec3 B = RebuildUnit(Cross(N, vecTangentHint));
    const OxaVec3 T = RebuildUnit(Cross(B, N));
    sVertex.in_vNormal.SetXYZ(N);
    sVertex.in_vBinormal.SetXYZ(B);
    sVertex.in_vTangent = T;
}

// Welds vertex b onto vertex a: one position (their midpoint), one normal and one orthonormal frame.
void RebuildWeldPair(SSkinVertex& a, SSkinVertex& b)
{
    const OxaVec3 N = RebuildUnit(a.in_vNormal.GetXYZ() + b.in_vNormal.GetXYZ());
    const OxaVec3 vecTangent = RebuildUnit(a.in_vTangent + b.in_vTangent);
    const OxaVec3 P = (a.in_vPosition.GetXYZ() + b.in_vPosition.GetXYZ()) * 0.5f;
    const OxaVec3 L = (a.in_vLodData.GetXYZ() + b.in_vLodData.GetXYZ()) * 0.5f;
    for (SSkinVertex* pVertex : {&a, &b})
    {
        RebuildFrameAroundNormal(*pVertex, N, vecTangent);
        pVertex->in_vPosition.SetXYZ(P);
        pVertex->in_vLodData.SetXYZ(L);
    }
}

uint32_t RebuildPackColor(const float* pColor)
{
    uint32_t uiColor = 0;
    for (int c = 0; c < 4; ++c)
    {
        const float f = std::clamp(pColor[c], 0.0f, 1.0f);
        uiColor |= static_cast<uint32_t>(static_cast<int>(f * 255.0f + 0.5f)) << (8 * c);
    }
    return uiColor;
}

// The painted displacement grid when it holds every one of its values.
const SPaintBuffer* RebuildPaintGrid(const SNodeEditData* pEditData)
{
    if (pEditData == nullptr)
        return nullptr;
    const SPaintBuffer& sGrid = pEditData->m_aPaintMaps[SNodeEditData::ePaintDisplacement];
    if (sGrid.m_nWidth <= 0 || sGrid.m_nHeight <= 0 ||
        sGrid.m_vecData.size() != static_cast<size_t>(sGrid.m_nWidth) * static_cast<size_t>(sGrid.m_nHeight))
        return nullptr;
    return &sGrid;
}
} // namespace

void CBranchNode::RebuildFeatureVertices(SBranchSkinRecord& sRecord, int nLod, const SFeaturePoints& sPoints,
                                         const CSkin& ringSkin)
{
    CSkin& skin = sRecord.m_cSkin;
    const std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    const size_t nRings = vecRings.size();
    const auto nPoints = static_cast<uint32_t>(sPoints.Count());
    const bool bExtension = IsExtension();
    const int nWindType = GetModelWindType();

    // 1. Settings read once.
    SDisplacementNoise sNoise;
    SDisplacementSettings sDisplacement;
    sDisplacement.m_nSeed = sNoise.m_sNoiseA.m_sNoise.m_nSeed;
    sDisplacement.m_nLengthSeed = sNoise.m_sNoiseB.m_sNoise.m_nSeed;
    FillDisplacementSettings(sDisplacement, bExtension, 1);
    sNoise.m_sNoiseA.m_sNoise.m_nSeed = sDisplacement.m_nSeed;
    sNoise.m_sNoiseB.m_sNoise.m_nSeed = sDisplacement.m_nLengthSeed;
    const SPaintBuffer* pPaint = RebuildPaintGrid(m_pEditData);
    const bool bNoRelief = !bExtension && sDisplacement.m_fAmount == 0.0f && sDisplacement.m_fLengthAmount == 0.0f &&
                           sDisplacement.m_fFineAmount == 0.0f && pPaint == nullptr;
    const std::vector<SFrameVertex>* pParentRings = nullptr;
    CSkin* pParentSkin = nullptr;
    if (bExtension && !GetExtensionParentRecord(0, pParentRings, pParentSkin))
    {
        pParentRings = nullptr;
        pParentSkin = nullptr;
    }
    SRingShapeTerms sShape;
    sShape.Prepare(*this);
    const float fSquash = std::min(GetEffectiveFloat(eBranchRecordSkinSquashAmount), 0.999f);
    const float fSquashRotate = GetEffectiveFloat(eBranchRecordSkinSquashRotate) * 180.0f;
    const float fRoll = GetEffectiveFloat(eBranchRecordSkinRoll) * 180.0f;
    const float fGrowth = (m_uBranchFlags & c_uBranchRadiusLock) != 0 ? m_fGrowthScale : 1.0f;
    const float fRandom = GetSkinRandomValue();
    const bool bMirroredU = TestState(c_uiStateEndContinuation);
    const SWeldRing* pWeld = (m_uBranchFlags & c_uBranchWeldRing) != 0 ? m_pWeldRing : nullptr;
    const int Q = pWeld != nullptr ? pWeld->m_nTransitionRings : 0;
    const bool bWeld = pWeld != nullptr && !pWeld->m_vecRingA.empty() && Q >= 1 && static_cast<size_t>(Q) + 1 < nRings;
    const float tQ = bWeld ? vecRings[static_cast<size_t>(Q)].m_fT : 0.0f;
    CNode* pParent = GetParentNode();
    std::vector<SSkinVertex> vecStitch;
    if (pParent != nullptr && pParent->HasStitchData())
        pParent->GetStitchVertices(nLod, vecStitch);
    CNode* pStitch = vecStitch.empty() ? nullptr : pParent;
    const float W = nRings > 0 && m_fLength > 0.0f ? 6.2831855f * m_fStartRadius / m_fLength : 0.0f;

    // 2. Every point as a vertex between its rings.
    std::vector<int32_t> vecPointRing(nPoints, 0);
    std::vector<OxaVec3> vecStitchNormals(pStitch != nullptr ? nPoints : 0);
    const SSkinVertex sDefaultVertex;
    const SSkinVertexData sDefaultData;
    std::fill(skin.m_pVertices, skin.m_pVertices + nPoints, sDefaultVertex);
    std::fill(skin.m_pVertexData, skin.m_pVertexData + nPoints, sDefaultData);
    const auto RingU = [&ringSkin](const SFrameVertex& sRing, bool bLast) {
        const int32_t v = sRing.m_nFirstVertex + (bLast ? std::max(0, sRing.m_nVertexCount - 1) : 0);
        return v >= 0 && static_cast<uint32_t>(v) < ringSkin.m_uiNumVertices ? ringSkin.m_pVertices[v].in_vTexCoords.x
                                                                              : 0.0f;
    };
    for (uint32_t p = 0; p < nPoints && nRings >= 1; ++p)
    {
        const float y = static_cast<float>(sPoints.Y(p));
        const float u = W > 0.0f ? static_cast<float>(sPoints.X(p)) / W : 0.0f;
        if (nRings < 2 || !(y >= vecRings.front().m_fT && y <= vecRings.back().m_fT))
            continue;
        size_t k = static_cast<size_t>(
            std::upper_bound(vecRings.begin(), vecRings.end(), y,
                             [](float fValue, const SFrameVertex& sRing) { return fValue < sRing.m_fT; }) -
            vecRings.begin());
        k = std::min(k == 0 ? 0 : k - 1, nRings - 2);
        vecPointRing[p] = static_cast<int32_t>(k);
        const SFrameVertex& sA = vecRings[k];
        const SFrameVertex& sB = vecRings[k + 1];
        const float fSpan = sB.m_fT - sA.m_fT;
        const float w = fSpan > 0.0f ? std::clamp((y - sA.m_fT) / fSpan, 0.0f, 1.0f) : 0.0f;
        const OxaVec3 vecCentre = sA.m_vecPosition + (sB.m_vecPosition - sA.m_vecPosition) * w;
        const float t = sA.m_fT + (sB.m_fT - sA.m_fT) * w;
        const float fRingRadius = sA.m_fRadius + (sB.m_fRadius - sA.m_fRadius) * w;
        const float fTheta = (u * 360.0f + fRoll) * c_fRebuildDegrees;
        const float c = std::cos(fTheta);
        const float s = std::sin(fTheta);
        const OxaVec3 Dk = sA.m_vecAxisA * c + sA.m_vecAxisB * s;
        const OxaVec3 Dk1 = sB.m_vecAxisA * c + sB.m_vecAxisB * s;
        const float r = sShape.Apply(*this, fRingRadius * fGrowth, fRingRadius, u, t);
        OxaVec3 vecPosition = vecCentre + (Dk * r + (Dk1 * r - Dk * r) * w);

        // The frame handed on: ring k's turned toward ring k + 1's by w of the angle between their axes.
        OxaVec3 vecFrameA = Dk;
        OxaVec3 vecFrameB = sA.m_vecAxisB * c - sA.m_vecAxisA * s;
        OxaVec3 vecFrameC = sA.m_vecAxisC;
        const float fCos = std::clamp(Dot(RebuildUnit(sA.m_vecAxisC), RebuildUnit(sB.m_vecAxisC)), -1.0f, 1.0f);
        const float fAngle = std::acos(fCos);
        if (fAngle > 0.001f * c_fRebuildDegrees)
        {
            OxaVec3 vecAxis = Cross(sA.m_vecAxisC, sB.m_vecAxisC);
            if (vecAxis.Length() > 0.0f)
            {
                vecAxis = RebuildUnit(vecAxis);
                vecFrameA = RebuildTurn(vecFrameA, vecAxis, w * fAngle);
                vecFrameB = RebuildTurn(vecFrameB, vecAxis, w * fAngle);
                vecFrameC = RebuildTurn(vecFrameC, vecAxis, w * fAngle);
            }
        }
        OxaVec3 vecSquashA = sA.m_vecAxisA;
        OxaVec3 vecSquashB = sA.m_vecAxisB;
        if (fRoll != 0.0f)
        {
            const float fRollRadians = fRoll * c_fRebuildDegrees;
            vecSquashA = sA.m_vecAxisA * std::cos(fRollRadians) + sA.m_vecAxisB * std::sin(fRollRadians);
            vecSquashB = sA.m_vecAxisB * std::cos(fRollRadians) - sA.m_vecAxisA * std::sin(fRollRadians);
        }
        ApplySquash(vecPosition, vecCentre, vecSquashA, vecSquashB, fSquash, fSquashRotate, t, 1.0f);

        // The weld transition at u, as the transition rings get it, with f = t / t_Q.
        if (bWeld && tQ > 0.0f && t < tQ)
        {
            const float f = t / tQ;
            const float fSpread = 1.0f - EvaluatePropertyCurve(eBranchRecordSkinWeldingSpreadAmount, f);
            const float fPull = 1.0f / (1.0f + std::exp(-(12.0f * fSpread - 6.0f)));
            const OxaVec3 vecWeld = RebuildWeldPoint(pWeld->m_vecRingA, u, nWindType).in_vPosition.GetXYZ();
            const OxaVec3 R0 = RebuildRingPoint(ringSkin, vecRings[0], u);
            const OxaVec3 RQ = RebuildRingPoint(ringSkin, vecRings[static_cast<size_t>(Q)], u);
            const OxaVec3 M = RebuildRingPoint(ringSkin, vecRings[static_cast<size_t>(Q) + 1], u);
            const OxaVec3 a = vecWeld + (RQ - vecWeld) * f;
            const OxaVec3 b = R0 + (RQ - R0) * f;
            OxaVec3 v = b + (a - b) * fSpread;
            const OxaVec3 vecLine = RQ - M;
            const float fLine = Dot(vecLine, vecLine);
            if (fLine > 0.0f)
            {
                const OxaVec3 F = M + vecLine * (Dot(v - M, vecLine) / fLine);
                v = v + (F - v) * (fPull * pWeld->m_fAngleFactor);
            }
            vecPosition = v;
        }

        SSkinVertex& sVertex = skin.m_pVertices[p];
        SSkinVertexData& sData = skin.m_pVertexData[p];
        sVertex.in_vPosition = OxaVec4(vecPosition, 1.0f);
        sVertex.in_vNormal.SetXYZ(RebuildUnit(vecFrameA));
        sVertex.in_vBinormal = OxaVec4(RebuildUnit(vecFrameC), fRandom);
        sVertex.in_vTangent = RebuildUnit(vecFrameB);
        const float fFirstU = RingU(sA, false);
        const float fLastU = RingU(sA, true);
        const float fAlong = bMirroredU ? 1.0f - u : u;
        sVertex.in_vTexCoords = OxaVec4(fFirstU + (fLastU - fFirstU) * fAlong, sA.m_fV + (sB.m_fV - sA.m_fV) * w, 0.0f, 0.0f);
        sVertex.SetWindData(sA.m_aWindData);
        sVertex.in_vAnchor.w = 0.0f;

        if (!bNoRelief)
        {
            SRingSample sSample;
            sSample.m_vecCentre = vecCentre;
            sSample.m_fT = t;
            sSample.m_fDistance = sA.m_fDistance + (sB.m_fDistance - sA.m_fDistance) * w;
            sSample.m_fU = u;
            sSample.m_fWeight = sA.m_fDisplacementWeight + (sB.m_fDisplacementWeight - sA.m_fDisplacementWeight) * w;
            sSample.m_bRamp = bWeld && t < tQ;
            sSample.m_fRamp = sSample.m_bRamp && tQ > 0.0f ? t / tQ : 1.0f;
            sSample.m_vecForward = sA.m_vecAxisC;
            DisplaceVertex(sVertex, sDisplacement, sNoise, sSample, pPaint, pParentRings, pParentSkin, bExtension, -1);
        }

        float afColor[4];
        for (int ch = 0; ch < 4; ++ch)
        {
            const float fA = static_cast<float>((sA.m_uColor >> (8 * ch)) & 0xFFu) / 255.0f;
            const float fB = static_cast<float>((sB.m_uColor >> (8 * ch)) & 0xFFu) / 255.0f;
            afColor[ch] = fA + (fB - fA) * w;
        }
        if (m_pEditData != nullptr)
            ApplyVertexPaint(*m_pEditData, afColor, u, t);
        sVertex.in_vColor = RebuildPackColor(afColor);

        // The stitch parent pulls the first stretch onto its surface.
        if (pStitch != nullptr)
        {
            const float fDistance = sA.m_fDistance + (sB.m_fDistance - sA.m_fDistance) * w;
            const float fWeight = pStitch->EvaluateStitchBlend(fDistance);
            if (fWeight > 0.0f)
            {
                const OxaVec3 vecOwn = sVertex.in_vPosition.GetXYZ();
                const OxaVec3 vecRadial = RebuildUnit(vecOwn - vecCentre);
                OxaVec3 vecNormal;
                const float d = pStitch->ProjectOntoParent(vecCentre, vecRadial, sA.m_vecAxisC, vecNormal);
                if (d > 0.0f)
                {
                    sVertex.in_vPosition.SetXYZ(vecOwn + (vecCentre + vecRadial * d - vecOwn) * fWeight);
                    vecStitchNormals[p] = vecNormal;
                }
                else
                    vecStitchNormals[p] = OxaVec3(c_fRebuildMarkFailed, 0.0f, 0.0f);
            }
            else
                vecStitchNormals[p] = OxaVec3(c_fRebuildMarkFailed, 0.0f, 0.0f);
        }

        sData.vecAux0 = OxaVec2(u, t);
        sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
        SetBranchVertexCentre(sData, vecCentre);
        SetBranchVertexURange(sData, fFirstU, fLastU);
        sData.afNodeValues1[0] = u;
        sData.afNodeValues1[1] = t;
        for (int j = 0; j < 4; ++j)
            sData.afNodeValues2[j] = sA.m_afLerped[j] + (sB.m_afLerped[j] - sA.m_afLerped[j]) * w;
    }
    // Points 0 .. n sit on the stitch's blend vertices, the seam point on the first.
    const size_t nStitch = vecStitch.size();
    if (pStitch != nullptr)
        for (size_t p = 0; p <= nStitch && p < nPoints; ++p)
            skin.m_pVertices[p].in_vPosition.SetXYZ(vecStitch[p == nStitch ? 0 : p].in_vPosition.GetXYZ());
    for (uint32_t p = 0; p < nPoints; ++p)
        skin.m_pVertices[p].in_vLodData = OxaVec4(skin.m_pVertices[p].in_vPosition.GetXYZ(), 1.0f);

    // 3. Normals shared by every vertex at one position, then the stitch's normals.
    skin.SmoothNormalsNoSeams(1.0f, false);
    if (pStitch != nullptr)
    {
        for (size_t p = 0; p <= nStitch && p < nPoints; ++p)
        {
            SSkinVertex& sVertex = skin.m_pVertices[p];
            RebuildFrameAroundNormal(sVertex, vecStitch[p == nStitch ? 0 : p].in_vNormal.GetXYZ(), sVertex.in_vTangent);
        }
        for (size_t p = nStitch + 1; p < nPoints; ++p)
        {
            const float fWeight = pStitch->EvaluateStitchBlend(static_cast<float>(sPoints.Y(p)) * m_fLength);
            if (!(fWeight > 0.0f) || !(vecStitchNormals[p].x > -500.0f))
                continue;
            SSkinVertex& sVertex = skin.m_pVertices[p];
            const OxaVec3 n = sVertex.in_vNormal.GetXYZ();
            RebuildFrameAroundNormal(sVertex, RebuildUnit(n + (RebuildUnit(vecStitchNormals[p]) - n) * fWeight),
                                     sVertex.in_vTangent);
        }
    }

    // 4. Hand edits.
    if (CVertexEditor* pEditor = GetVertexEditor(0, nLod, false))
    {
        if (pEditor->Update(this, &skin, 0, nLod))
            ReportBranchMessage(c_nRebuildMessageVertexEditsLost);
        pEditor->ApplyMoveEdits();
        skin.SmoothNormals(false, 1.0f);
        pEditor->ApplyRotationEdits();
    }

    // 5. Light seams and the weld ring's lighting.
    const float L = GetEffectiveFloat(eBranchRecordSkinLightSeamReduction);
    for (uint32_t p = 0; p < nPoints && nRings > 0; ++p)
    {
        SSkinVertex& sVertex = skin.m_pVertices[p];
        const float y = static_cast<float>(sPoints.Y(p));
        OxaVec3 n = sVertex.in_vNormal.GetXYZ();
        if (L > 0.0f)
        {
            const OxaVec3 C = vecRings[static_cast<size_t>(vecPointRing[p])].m_vecAxisC;
            const float wL = (L * y + 1.0f - L) * EvaluatePropertyCurve(eBranchRecordSkinLightSeamReduction, y);
            n = C + (n - C) * wL;
        }
        if (bWeld)
        {
            const float e = std::clamp(EvaluatePropertyCurve(eBranchRecordSkinWeldingBlendLighting, tQ > 0.0f ? y / tQ : y),
                                       0.0f, 0.99999f);
            const float u = W > 0.0f ? static_cast<float>(sPoints.X(p)) / W : 0.0f;
            const OxaVec3 vecWeldNormal = RebuildWeldPoint(pWeld->m_vecRingA, u, nWindType).in_vNormal.GetXYZ();
            n = RebuildUnit(n + (vecWeldNormal - n) * e);
        }
        sVertex.in_vNormal.SetXYZ(n);
    }

    // 6. An extension's normals lean toward the radial direction of its start axis.
    const float fSmooth = GetEffectiveFloat(eBranchRecordExtensionsSkinNormalSmooth);
    if (bExtension && fSmooth != 0.0f)
    {
        const OxaVec3 vecAxis = RebuildUnit(m_matFrame.GetColumn(2));
        for (uint32_t p = 1; p < nPoints; ++p)
        {
            SSkinVertex& sVertex = skin.m_pVertices[p];
            const float y = static_cast<float>(sPoints.Y(p));
            const OxaVec3 vecOffset = sVertex.in_vPosition.GetXYZ() - m_vecPos;
            const OxaVec3 R = RebuildUnit(vecOffset - vecAxis * Dot(vecOffset, vecAxis));
            const OxaVec3 n = sVertex.in_vNormal.GetXYZ();
            const float fCurve =
                std::clamp(EvaluatePropertyCurve(eBranchRecordExtensionsSkinNormalSmooth, y) * fSmooth, 0.0f, 1.0f);
            const float fWeight = fCurve * (Dot(n, R) + 1.0f) * 0.5f;
            sVertex.in_vNormal.SetXYZ(RebuildUnit(n + (R - n) * fWeight));
        }
    }

    // 7. The seams: each ring's first and last vertex, and every seam twin with the point before it.
    for (const SFrameVertex& sRing : vecRings)
    {
        const int64_t nFirst = sRing.m_nFirstVertex;
        const int64_t nLast = nFirst + sRing.m_nVertexCount - 1;
        if (sRing.m_nVertexCount >= 2 && nFirst >= 0 && nLast < static_cast<int64_t>(nPoints))
            RebuildWeldPair(skin.m_pVertices[nFirst], skin.m_pVertices[nLast]);
    }
    for (const uint32_t s : sPoints.m_vecTwins)
        if (s >= 1 && s < nPoints)
            RebuildWeldPair(skin.m_pVertices[s - 1], skin.m_pVertices[s]);
}
