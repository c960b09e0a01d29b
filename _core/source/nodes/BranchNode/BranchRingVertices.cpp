// The vertices of every ring of a branch skin: each ring's frame turned by the skin roll and the start
// angle, the radius with flares and shape noise, the circle (or the weld ring on the first ring), the
// squash, the per-vertex defaults and the bounding box; and the start-angle search that lines a
// subdivision branch's first ring up with its attachment points.
#include "nodes/BranchNode/BranchNode.h"

#include "nodes/BranchNode/BranchPropertyIndex.h"
#include "nodes/BranchNode/BranchRingShape.h"
#include "nodes/BranchNode/SubDAttachment.h"
#include "nodes/BranchNode/WeldRing.h"
#include "oxacommon/ParallelLoop.h"

#include <cmath>
#include <limits>
#include <omp.h>

namespace
{
constexpr float c_fRingDegrees = 0.017453292f;
constexpr float c_fRingTurn = 6.2831855f;

// Turns (A, B) by phi degrees about the third axis.
void TurnRingAxes(OxaVec3& vecA, OxaVec3& vecB, float fDegrees)
{
    const float fRadians = fDegrees * c_fRingDegrees;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    const OxaVec3 vecTurnedA = vecA * c + vecB * s;
    vecB = vecB * c - vecA * s;
    vecA = vecTurnedA;
}
} // namespace

float CBranchNode::SumRingDistanceToAttachment(const SFrameVertex& sRing, int n, float a, float b) const
{
    if (n < 2 || m_pSubDAttachment == nullptr)
        return 0.0f;
    const std::vector<SSubDCageVertex>& vecPoints = m_pSubDAttachment->m_vecBoundary;
    float fSum = 0.0f;
    for (int i = 0; i <= n - 2 && static_cast<size_t>(i) < vecPoints.size(); ++i)
    {
        OxaVec3 vecA = sRing.m_vecAxisA;
        OxaVec3 vecB = sRing.m_vecAxisB;
        TurnRingAxes(vecA, vecB, a + b + 360.0f * static_cast<float>(i) / static_cast<float>(n - 1));
        fSum += (sRing.m_vecPosition + vecA * m_fStartRadius - vecPoints[static_cast<size_t>(i)].m_vecPosition).Length();
    }
    return fSum;
}

float CBranchNode::FindAttachmentStartAngle(const SFrameVertex& sFirstRing, float fStartAngle) const
{
    const int n = m_pSubDAttachment != nullptr ? static_cast<int>(m_pSubDAttachment->m_vecBoundary.size()) + 1 : 0;
    float fLeft = -179.5f;
    float fRight = 179.5f;
    float fLeftSum = SumRingDistanceToAttachment(sFirstRing, n, fLeft, fStartAngle);
    float fRightSum = SumRingDistanceToAttachment(sFirstRing, n, fRight, fStartAngle);
    // Eight halvings: the worse end gives way to the midpoint, whatever the midpoint's own fit.
    for (int nStep = 0; nStep < 8; ++nStep)
    {
        const float fMiddle = (fLeft + fRight) * 0.5f;
        const float fMiddleSum = SumRingDistanceToAttachment(sFirstRing, n, fMiddle, fStartAngle);
        if (fLeftSum > fRightSum)
        {
            fLeft = fMiddle;
            fLeftSum = fMiddleSum;
        }
        else
        {
            fRight = fMiddle;
            fRightSum = fMiddleSum;
        }
    }
    return fStartAngle + (fLeftSum < fRightSum ? fLeft : fRight);
}

float CBranchNode::GetSkinRandomValue() const
{
    CNode* pParent = IsExtension() ? GetParentNode() : nullptr;
    CNode* pSource = pParent != nullptr ? pParent->GetReferenceTarget() : nullptr;
    CSkin* pSkin = pSource != nullptr ? pSource->GetLodGeometry(0, 0) : nullptr;
    if (pSource != nullptr && pSkin == nullptr)
    {
        const std::vector<SFrameVertex>* pRings = nullptr;
        CSkin* pBlendSkin = nullptr;
        bool bMainSide = true;
        bool bBroken = false;
        pSource->GetLodSkinRecords(-1, 0, pRings, pSkin, pBlendSkin, bMainSide, bBroken, false);
    }
    if (pSkin != nullptr && pSkin->m_uiNumVertices > 0 && pSkin->m_pVertices != nullptr)
        return pSkin->m_pVertices[0].in_vBinormal.w;
    return static_cast<float>(m_uiSeed) / 2147483648.0f;
}

void CBranchNode::LayRingVertices(SBranchSkinRecord& sRecord, int nLod, float fRoll, float fStartAngle, bool bSerial)
{
    using namespace BranchProperty;
    // What every ring reads, prepared once: settings, noise states, curves and the boxes of the threads.
    SRingShapeTerms sShape;
    sShape.Prepare(*this);
    const float fSquash = std::min(GetEffectiveFloat(eSkinSquashAmount), 0.999f);
    const float fSquashRotate = GetEffectiveFloat(eSkinSquashRotate) * 180.0f;
    const float fRandom = GetSkinRandomValue();
    const float fMargin = (std::fabs(GetEffectiveFloat(eDisplacementAmount)) +
                           std::fabs(GetEffectiveFloat(eDisplacementFineAmount))) * 0.75f;
    const OxaVec3 vecMargin(fMargin, fMargin, fMargin);
    const bool bWeld = (m_uBranchFlags & c_uBranchWeldRing) != 0 && m_pWeldRing != nullptr;
    const int nTransition = bWeld ? m_pWeldRing->m_nTransitionRings : 0;
    const bool bMirrored = IsExtension() && TestState(c_uiStateEndContinuation);
    const float fGrowth = (m_uBranchFlags & c_uBranchRadiusLock) != 0 ? m_fGrowthScale : 1.0f;
    CNode* pParent = GetParentNode();
    std::vector<SSkinVertex> vecStitch;
    if (pParent != nullptr && pParent->IsStitchType())
        pParent->GetStitchVertices(nLod, vecStitch);
    CNode* pStitch = vecStitch.empty() ? nullptr : pParent;
    // Curves are read through their tables; the first reads build them before the threads share them.
    EvaluatePropertyCurve(eSkinSquashRotate, 0.0f);
    EvaluatePropertyCurve(eSkinSquashAmount, 0.0f);

    std::vector<OxaBox> vecBoxes(static_cast<size_t>(std::max(1, omp_get_max_threads())));
    CSkin& skin = sRecord.m_cSkin;
    const std::vector<SFrameVertex>& vecRings = sRecord.m_vecRings;
    const int nRings = static_cast<int>(vecRings.size());

    // A serial lay, or one inside a parallel pass over the nodes, runs here without a region of its own: one
    // that runs on one thread still costs a team and a wake-up.
    const bool bHere = bSerial || omp_in_parallel();
    ForEachIndex(nRings, bHere ? std::numeric_limits<int64_t>::max() : 0, [&](int64_t nRing) {
        const int i = static_cast<int>(nRing);
        const SFrameVertex& sRing = vecRings[static_cast<size_t>(i)];
        OxaVec3 vecA = sRing.m_vecAxisA;
        OxaVec3 vecB = sRing.m_vecAxisB;
        if (fRoll != 0.0f)
            TurnRingAxes(vecA, vecB, fRoll);
        if (fStartAngle != 0.0f)
            TurnRingAxes(vecA, vecB, fStartAngle);
        const float w = bWeld && i < nTransition ? static_cast<float>(i) / static_cast<float>(nTransition) : 1.0f;
        const float t = sRing.m_fT;
        const int n = sRing.m_nVertexCount;
        const float fStitchWeight = pStitch != nullptr ? pStitch->EvaluateStitchBlend(sRing.m_fDistance) : 0.0f;
        OxaBox boxRing;
        for (int k = 0; k < n; ++k)
        {
            const int nVertex = sRing.m_nFirstVertex + (bMirrored ? n - 1 - k : k);
            SSkinVertex& sVertex = skin.m_pVertices[nVertex];
            SSkinVertexData& sData = skin.m_pVertexData[nVertex];
            const float fRawU = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f;
            float u = fRawU;
            float fTheta = c_fRingTurn * u;
            if (pStitch != nullptr)
            {
                const float fAlpha = pStitch->GetRingAngle(nLod, k, n, u);
                fTheta = fAlpha;
                u += (fAlpha / c_fRingTurn - u) * fStitchWeight;
            }
            const float r = sShape.Apply(*this, sRing.m_fRadius * fGrowth, sRing.m_fRadius, u, t);
            OxaVec3 vecPosition;
            if (i == 0 && bWeld && static_cast<size_t>(k) < m_pWeldRing->m_vecRingA.size())
                vecPosition = m_pWeldRing->m_vecRingA[static_cast<size_t>(k)].in_vPosition.GetXYZ();
            else
                vecPosition = sRing.m_vecPosition + vecA * (r * std::cos(fTheta)) + vecB * (r * std::sin(fTheta));
            ApplySquash(vecPosition, sRing.m_vecPosition, vecA, vecB, fSquash, fSquashRotate, t, w);

            sVertex.in_vPosition = OxaVec4(vecPosition, 1.0f);
            sVertex.in_vBinormal.w = fRandom;
            sVertex.in_vColor = sRing.m_uColor;
            sVertex.in_vLodData = OxaVec4(vecPosition, 1.0f); // the blend alpha of the blend skins
            sVertex.in_vTexCoords.z = 0.0f;
            sVertex.in_vTexCoords.w = 0.0f;
            sVertex.in_vAnchor.w = 0.0f;
            sData.vecAux0 = OxaVec2(u, t);
            sData.vecAmbientOcclusion = OxaVec4(0.0f, 0.0f, 0.0f, 1.0f);
            sData.afNodeValues0[0] = sRing.m_vecPosition.x;
            sData.afNodeValues0[1] = sRing.m_vecPosition.y;
            sData.afNodeValues0[2] = sRing.m_vecPosition.z;
            sData.afNodeValues1[0] = fRawU;
            sData.afNodeValues1[1] = t;
            for (int j = 0; j < 4; ++j)
                sData.afNodeValues2[j] = sRing.m_afLerped[j];
            boxRing.ExpandToInclude(vecPosition);
        }
        if (boxRing.IsValid())
        {
            boxRing.m_vecMin = boxRing.m_vecMin - vecMargin;
            boxRing.m_vecMax = boxRing.m_vecMax + vecMargin;
            vecBoxes[bHere ? 0 : static_cast<size_t>(omp_get_thread_num())].ExpandToInclude(boxRing);
        }
    });

    OxaBox box = GetBoundingBox();
    for (const OxaBox& boxThread : vecBoxes)
        box.ExpandToInclude(boxThread);
    SetBoundingBox(box);
}
