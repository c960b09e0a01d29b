// The branch's growth pass: how far the branch has grown at the timeline time, cut and re-placed on its
// parent's grown spine, with its wind factors, wobble and unfurl, and what a growing child asks of its branch
// parent (its growth state, the time at which it reaches a length, its frame on the current spine).
#include "nodes/BranchNode/BranchNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchGrowth.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"
#include "nodes/BranchNode/SpineFrame.h"
#include "nodes/BranchNode/WeldRing.h"
#include "nodes/core/GrowthState.h"
#include "nodes/core/SkinInterpolation.h"
#include "oxacommon/CohesionNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t c_nGrowthShellMessage = 33;
// The lookup of a parent without growth: so late that nothing on it ever starts.
constexpr float c_fGrowthNever = 5000000.0f;

float GrowthSpineLength(const std::vector<SFrameVertex>& vecSpine)
{
    return vecSpine.empty() ? 0.0f : vecSpine.back().m_fDistance;
}

// Degrees between two directions: 0 when either is zero, 0 or 180 at the ends of the cosine range.
float GrowthAngle(const OxaVec3& a, const OxaVec3& b)
{
    const float r = a.Length() * b.Length();
    if (r == 0.0f)
        return 0.0f;
    const float c = Dot(a, b) / r;
    if (c >= 1.0f)
        return 0.0f;
    if (c <= -1.0f)
        return 180.0f;
    return std::acos(c) * 57.295776f;
}

FastNoiseLite MakeGrowthNoise(int nSeed, float fFrequency)
{
    FastNoiseLite sNoise;
    sNoise.m_nSeed = nSeed;
    sNoise.m_fFrequency = fFrequency;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eFractalType = FRACTAL_NONE;
    sNoise.m_nOctaves = 3;
    sNoise.m_fLacunarity = 2.0f;
    sNoise.m_fGain = 0.5f;
    sNoise.m_fWeightedStrength = 0.0f;
    sNoise.m_fPingPongStrength = 2.0f;
    sNoise.m_fFractalBounding = 0.5714286f;
    sNoise.m_eCellularDistanceFunction = CELLULAR_DISTANCE_EUCLIDEAN_SQ;
    sNoise.m_eCellularReturnType = CELLULAR_RETURN_DISTANCE;
    sNoise.m_fCellularJitterModifier = 1.0f;
    sNoise.m_eDomainWarpType = 0;
    sNoise.m_eWarpTransformType3D = 3;
    sNoise.m_fDomainWarpAmp = 1.0f;
    return sNoise;
}

// Turns a point's position about a centre and its frame by a rotation.
void RotateSpinePoint(SFrameVertex& sPoint, const OxaMatrix3& matRotation, const OxaVec3& vecCentre)
{
    sPoint.m_vecPosition = vecCentre + TransformByMatrix3x3(sPoint.m_vecPosition - vecCentre, matRotation);
    sPoint.m_vecAxisA = TransformByMatrix3x3(sPoint.m_vecAxisA, matRotation);
    sPoint.m_vecAxisB = TransformByMatrix3x3(sPoint.m_vecAxisB, matRotation);
    sPoint.m_vecAxisC = TransformByMatrix3x3(sPoint.m_vecAxisC, matRotation);
}

bool IsUsableDivisor(float f)
{
    return f != 0.0f && std::isfinite(f);
}
} // namespace

void CBranchNode::GetGrowthOrigin(SGrowthOrigin& sOrigin) const
{
    sOrigin = SGrowthOrigin();
    if (m_pGrowth == nullptr)
        return;
    for (int i = 0; i < 4; ++i)
    {
        sOrigin.afWindFactors[i] = m_pGrowth->m_afWindFactors[i];
        sOrigin.auWindFactorSet[i] = m_pGrowth->m_auWindFactorSet[i];
    }
    sOrigin.fTurnAngle = m_pGrowth->m_fTurnAngle;
}

bool CBranchNode::GetGrowthInfo(SGrowthState& sState) const
{
    sState = SGrowthState();
    if (m_pGrowth == nullptr)
        return false;
    sState.bHasGrowth = true;
    // With either spine empty the two lengths and their ratio are all 0.
    sState.fGrownFraction = 0.0f;
    if (!m_sSkin.m_vecRings.empty() && !m_pGrowth->m_vecSpine.empty())
    {
        sState.fSize = GrowthSpineLength(m_sSkin.m_vecRings);
        sState.fFullSize = GrowthSpineLength(m_pGrowth->m_vecSpine);
        if (sState.fFullSize > 0.0f)
            sState.fGrownFraction = sState.fSize / sState.fFullSize;
    }
    sState.fSpeedScale = GetEffectiveFloat(eBranchRecordGrowthSpeedScale);
    sState.fStartTime = m_pGrowth->m_fStartTime;
    sState.fTypeScale = IsExtension() ? m_pGrowth->m_fExtensionFraction : m_fGrowthScale;
    sState.bTypeFlag = IsExtension();
    sState.fSlope = m_pGrowth->m_fSlope;
    return true;
}

float CBranchNode::GetGrowthDelay(float fLength) const
{
    if (m_pGrowth == nullptr)
        return c_fGrowthNever;
    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    const float fRate = pModel != nullptr ? pModel->m_sTimelineData.m_fBranchRate : 0.0f;
    const float fSpeed = GetEffectiveFloat(eBranchRecordGrowthSpeedScale) * fRate;
    const float F = GrowthSpineLength(m_pGrowth->m_vecSpine);
    if (!IsUsableDivisor(fSpeed) || !IsUsableDivisor(F) || !std::isfinite(fLength))
        return -1.0f;
    // The x at which the speed profile reaches the asked fraction (the profile rises along the branch).
    const float v = fLength / F;
    constexpr int c_nSamples = 1000;
    float fPrevious = EvaluatePropertyCurve(eBranchRecordGrowthSpeedScale, 0.0f);
    float u = 1.0f;
    if (fPrevious >= v)
        u = 0.0f;
    else
        for (int i = 1; i <= c_nSamples; ++i)
        {
            const float x = static_cast<float>(i) / c_nSamples;
            const float fValue = EvaluatePropertyCurve(eBranchRecordGrowthSpeedScale, x);
            if (fValue >= v)
            {
                const float fSpan = fValue - fPrevious;
                u = x - (fSpan > 0.0f ? (fValue - v) / fSpan : 0.0f) / c_nSamples;
                break;
            }
            fPrevious = fValue;
        }
    return m_pGrowth->m_fStartTime + F * u / fSpeed;
}

bool CBranchNode::EvaluateGrowthFrame(int /*nAnchorIndex*/, OxaVec3& vecPoint, OxaMatrix3& matFrame,
                                      OxaVec3& vecExtra, float fPosition, float fRoll)
{
    // The grown point at the fraction of the length, turned by the child's roll around the branch (the growing
    // child takes it as its placement frame, as it took the frame at its angle when fully grown).
    float fFraction = 0.0f;
    if (!TestState(c_uiStateValidPosition) || !GetGrowthPoint(fPosition, vecPoint, matFrame, vecExtra, fFraction))
        return false;
    matFrame = RollSpineFrame(matFrame, fRoll);
    return true;
}

void CBranchNode::ComputeGrowth()
{
    const uint16_t uSavedPassFlags = m_uPassFlags;
    const auto giveUp = [this]() {
        SetState(c_uiStateHiddenByGrowth, true);
        EmptySkinRecords();
    };
    if (GetEffectiveBool(eBranchRecordDecoratorEnabled))
    {
        ReportBranchMessage(c_nGrowthShellMessage);
        giveUp();
        return;
    }
    CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetTreeModel() : nullptr;
    if (m_pGrowth == nullptr || m_pGrowth->m_uShown == 0 || pModel == nullptr)
    {
        giveUp();
        return;
    }

    SetState(c_uiStateHiddenByGrowth, false);
    m_fGrowthScale = 1.0f;
    SBranchGrowth& sGrowth = *m_pGrowth;
    CNode* pParent = GetParentNode();
    SGrowthState P;
    if (pParent != nullptr)
        pParent->GetGrowthInfo(P);
    const float R = pModel->m_sTimelineData.m_fBranchRate;
    const float T = pModel->m_sTimelineData.m_fGrowthFrame;
    const float fEnd = static_cast<float>(pModel->m_sTimelineData.m_uiEndFrame);
    const float S = GetEffectiveFloat(eBranchRecordGrowthSpeedScale);
    const float F = GrowthSpineLength(sGrowth.m_vecSpine);
    const bool bExtension = IsExtension();
    float fAttachment = sGrowth.m_fAttachment;
    int nStyle = GetEffectiveChoice(eBranchRecordGrowthTimingStyle);
    if (bExtension && !GetEffectiveBool(eBranchRecordGrowthAllowExtensionControl))
    {
        fAttachment = 0.99f;
        nStyle = 0;
    }

    // Timing: when the branch starts and how far along its growth it is (p < 0: not started).
    const float fOffset = static_cast<float>(std::max(0, GetEffectiveInt(eBranchRecordGrowthTimingOffset)));
    const bool bTimed = !P.bHasGrowth || nStyle == 0 || nStyle == 1;
    float fStart = 0.0f;
    float p = 0.0f;
    bool bOutOfRange = false;
    float fSlope = 0.0f;
    // The pass divides by the full length and by the rate: without either the branch does not grow.
    const bool bDivisible = IsUsableDivisor(F) && IsUsableDivisor(S * R);
    if (!P.bHasGrowth)
    {
        fStart = static_cast<float>(GetEffectiveInt(eBranchRecordGrowthTimingOffset));
        p = T < fStart || !bDivisible ? -1.0f : std::clamp((T - fStart) * S * R / F, 0.0f, 1.0f);
    }
    else if (nStyle == 0 || nStyle == 1)
    {
        bool bNever = false;
        if (nStyle == 0)
        {
            fStart = pParent->GetGrowthDelay(P.fFullSize * fAttachment + m_fStartRadius * P.fTypeScale);
            bNever = fStart == -1.0f;
            if (!bExtension)
                fStart += fOffset;
        }
        else
        {
            const float x = P.bTypeFlag ? 0.95f : GetEffectiveFloat(eBranchRecordGrowthTimingStartPercent);
            const float fParentRate = R * P.fSpeedScale;
            bNever = !IsUsableDivisor(fParentRate);
            fStart = bNever ? 0.0f : P.fStartTime + (x * P.fFullSize) / fParentRate;
            if (!bExtension)
                fStart += fOffset;
            const float t2 = pParent->GetGrowthDelay(m_fStartRadius + P.fFullSize * (1.0f - fAttachment));
            fStart = std::max(fStart, t2);
        }
        if (bNever || T <= fStart || !bDivisible)
            p = -1.0f;
        else
        {
            p = (T - fStart) * S * R / F;
            bOutOfRange = p > 1.0f || p < 0.0f;
        }
    }
    else if (nStyle == 2)
    {
        fStart = P.fStartTime;
        p = P.fGrownFraction;
        bOutOfRange = p > 1.0f || p < 0.0f;
        if (P.fSize > 0.0f)
            fSlope = P.fSlope * (GrowthSpineLength(sGrowth.m_vecSpine) / P.fSize);
    }
    sGrowth.m_fStartTime = fStart;
    const float V = nStyle == 2 && P.bHasGrowth ? p : EvaluatePropertyCurve(eBranchRecordGrowthSpeedScale, p);

    // Speed noise.
    const FastNoiseLite sSpeedNoise = MakeGrowthNoise(2 * GetEffectiveInt(eBranchRecordGrowthNoiseSeed),
                                                      1.75f * GetEffectiveFloat(eBranchRecordGrowthNoiseSpeedFrequency));
    const OxaVec3 q = sGrowth.m_vecStart + sGrowth.m_matAxis.GetColumn(2) * V;
    const float n = EvaluateNoise(sSpeedNoise, q.x, q.y, q.z);
    const float s = (0.9f * n + 0.81f) / 1.62f;
    const float a = GetEffectiveFloat(eBranchRecordGrowthNoiseSpeedAmount) * V;
    const float c = EvaluatePropertyCurve(eBranchRecordGrowthNoiseSpeedAmount, V);
    const float M = p < 0.0f ? p : V + s * a * c;
    const float g = std::isfinite(M) ? std::clamp(M, 0.0f, 1.0f) : 0.0f;

    if (bTimed)
    {
        const OxaBezierSpline* pCurve = GetGeneratorCurve(eBranchRecordGrowthSpeedScale);
        if (M > 1.0f || bOutOfRange || pCurve == nullptr)
            fSlope = 0.0f;
        else
            fSlope = EvaluateCurveSlope(m_pPropertyValues[eBranchRecordGrowthSpeedScale], *pCurve, m_aEdits, g);
    }
    sGrowth.m_fSlope = fSlope;

    if (g <= 0.0f || p < 0.0f)
        SetState(c_uiStateHiddenByGrowth, true);
    if (TestState(c_uiStateHiddenByGrowth) || (pParent != nullptr && pParent->TestState(c_uiStateHiddenByGrowth)) ||
        sGrowth.m_vecSpine.empty())
    {
        sGrowth.m_fGrownFraction = 0.0f;
        giveUp();
        return;
    }

    // Where the branch sits on the parent's grown spine.
    m_fGrowthScale = P.fTypeScale;
    float a0 = fAttachment;
    float fGrown = g;
    if (P.bHasGrowth && nStyle == 2)
        a0 = fAttachment * P.fGrownFraction;
    else if (P.bHasGrowth)
    {
        a0 = fAttachment - (1.0f - P.fGrownFraction);
        fGrown = g * (P.bTypeFlag ? P.fGrownFraction : 1.0f);
    }
    sGrowth.m_fGrownFraction = fGrown;

    bool bPlaced = true;
    OxaVec3 vecNewPos = m_vecPos;
    OxaMatrix3 matNew = m_matFrame;
    if (!bExtension)
    {
        OxaVec3 vecExtra;
        bPlaced = pParent != nullptr &&
                  pParent->EvaluateGrowthFrame(m_nAnchorIndex, vecNewPos, matNew, vecExtra, a0, sGrowth.m_fAngle);
        if (bPlaced)
        {
            ApplyPlacementEdits(vecNewPos, matNew);
            m_vecPos = vecNewPos;
            m_matFrame = matNew;
        }
    }

    std::vector<SFrameVertex>& vecSpine = m_sSkin.m_vecRings;
    if (!bPlaced)
    {
        SetState(c_uiStateHiddenByGrowth, true);
        EmptySkinRecords();
    }
    else
    {
        vecSpine = sGrowth.m_vecSpine;
        const OxaVec3 vecOffset = vecNewPos - sGrowth.m_vecStart;
        sGrowth.m_vecGrown = vecNewPos;

        // Cut at g; a stretched profile squeezes the whole radius profile into the grown part.
        if (GetEffectiveChoice(eBranchRecordGrowthRadiusStyle) == 1)
            for (SFrameVertex& sPoint : vecSpine)
            {
                if (sPoint.m_fT > g)
                    break;
                const float fFull = EvaluateProfileCurve(sPoint.m_fT);
                if (fFull != 0.0f)
                {
                    const float fFactor = EvaluateProfileCurve(std::min(sPoint.m_fT / g, 1.0f)) / fFull;
                    sPoint.m_fRadius *= fFactor;
                    sPoint.m_fRadius2 *= fFactor;
                }
            }
        const int nWindType = GetModelWindType();
        size_t k = 0;
        while (k < vecSpine.size() && vecSpine[k].m_fT <= g)
            ++k;
        if (k > 0 && k < vecSpine.size())
        {
            const float fSpan = vecSpine[k].m_fT - vecSpine[k - 1].m_fT;
            const float f = fSpan > 0.0f ? (g - vecSpine[k - 1].m_fT) / fSpan : 0.0f;
            if (f > 0.0f)
            {
                SFrameVertex sCut;
                InterpolateFrameVertex(vecSpine[k - 1], vecSpine[k], nWindType, f, sCut);
                vecSpine[k] = sCut;
                vecSpine.resize(k + 1);
            }
            else
                vecSpine.resize(k);
        }

        // A welded branch keeps as many points as its weld ring spans.
        const bool bWelded = (m_uPassFlags & c_uPassWelding) != 0 && m_pWeldRing != nullptr;
        const int nWeldSpan = bWelded ? m_pWeldRing->m_nTransitionRings : 0;
        if (nWeldSpan > 0 && vecSpine.size() <= static_cast<size_t>(nWeldSpan) + 1)
        {
            if (vecSpine.size() > 2)
                vecSpine.erase(vecSpine.begin() + 1, vecSpine.end() - 1);
            if (vecSpine.size() == 2)
            {
                const SFrameVertex sFirst = vecSpine.front();
                const SFrameVertex sLast = vecSpine.back();
                for (int i = 1; i <= nWeldSpan; ++i)
                {
                    SFrameVertex sPoint;
                    InterpolateFrameVertex(sFirst, sLast, nWindType,
                                           static_cast<float>(i) / static_cast<float>(nWeldSpan + 2), sPoint);
                    vecSpine.insert(vecSpine.begin() + i, sPoint);
                }
            }
        }

        // Growth velocities (kept with each point for the vertices built on it).
        const float fSkinLength = GetSkinLength();
        float fVelocityScale = fSlope;
        if (bTimed)
            fVelocityScale *= R * S;
        OxaVec3 vecExtensionVelocity(0.0f, 0.0f, 0.0f);
        if (bExtension && pParent != nullptr && pParent->IsBranchType())
        {
            const auto* pBranchParent = static_cast<const CBranchNode*>(pParent);
            if (!pBranchParent->m_sSkin.m_vecRings.empty())
            {
                const float* pEnd = pBranchParent->m_sSkin.m_vecRings.back().m_afLerped;
                vecExtensionVelocity = OxaVec3(pEnd[0], pEnd[1], pEnd[2]);
            }
        }
        for (size_t i = 0; i < vecSpine.size(); ++i)
        {
            OxaVec3 vecVelocity(0.0f, 0.0f, 0.0f);
            if (i > 0 && sGrowth.m_fGrownFraction != 0.0f && fSkinLength > 0.0f)
            {
                const OxaVec3 d = vecSpine[i].m_vecPosition - vecSpine[0].m_vecPosition;
                if (d.Length() > 0.0f)
                    vecVelocity = d.Normalized() * (vecSpine[i].m_fDistance / fSkinLength * fVelocityScale);
            }
            vecVelocity = vecVelocity + vecExtensionVelocity;
            vecSpine[i].m_afLerped[0] = vecVelocity.x;
            vecSpine[i].m_afLerped[1] = vecVelocity.y;
            vecSpine[i].m_afLerped[2] = vecVelocity.z;
        }

        // Wind levels: the first growing node of a level sets the level's factor for everything below it.
        SGrowthOrigin sOrigin;
        if (pParent != nullptr)
            pParent->GetGrowthOrigin(sOrigin);
        for (int i = 0; i < 4; ++i)
        {
            sGrowth.m_afWindFactors[i] = sOrigin.afWindFactors[i];
            sGrowth.m_auWindFactorSet[i] = sOrigin.auWindFactorSet[i];
        }
        const int l = GetWindHierarchyLevel();
        if (l >= 1 && l <= 4 && sGrowth.m_auWindFactorSet[l - 1] == 0)
        {
            sGrowth.m_afWindFactors[l - 1] = std::pow(g, 8.0f);
            sGrowth.m_auWindFactorSet[l - 1] = 1;
        }
        for (SFrameVertex& sPoint : vecSpine)
            for (int j = 0; j < 4; ++j)
                if (sGrowth.m_auWindFactorSet[j] != 0)
                    sPoint.m_aWindData[3 * j + 2] *= sGrowth.m_afWindFactors[j];

        // Frames.
        const int nSkinType = GetEffectiveChoice(eBranchRecordSkinType);
        if (bExtension && (nSkinType == 0 || nSkinType == 3))
        {
            if (pParent != nullptr && pParent->IsBranchType())
            {
                const auto* pBranchParent = static_cast<const CBranchNode*>(pParent);
                if (!pBranchParent->m_sSkin.m_vecRings.empty())
                {
                    const SFrameVertex& sEnd = pBranchParent->m_sSkin.m_vecRings.back();
                    sGrowth.m_fJointRadius = sEnd.m_fRadius;
                    sGrowth.m_fExtensionFraction = P.fTypeScale;
                    m_fGrowthScale = P.fTypeScale;
                    const OxaVec3 vecFrom = sGrowth.m_matJoint.GetColumn(2);
                    const OxaVec3 vecTo = sEnd.m_vecAxisC;
                    OxaMatrix3 matTurn;
                    const float fAngle = GrowthAngle(vecFrom, vecTo);
                    if (fAngle > 0.0001f && Cross(vecFrom, vecTo).Length() > 0.0f)
                        matTurn.RotateAboutAxis(Cross(vecFrom, vecTo).Normalized(), fAngle);
                    const OxaVec3 vecBase = vecSpine.front().m_vecPosition;
                    for (SFrameVertex& sPoint : vecSpine)
                    {
                        RotateSpinePoint(sPoint, matTurn, vecBase);
                        sPoint.m_vecPosition = sPoint.m_vecPosition - vecBase + sEnd.m_vecPosition;
                    }
                    if (sGrowth.m_fTurnAngle != 0.0f)
                    {
                        OxaMatrix3 matSpin;
                        matSpin.RotateAboutAxis(vecTo, sGrowth.m_fTurnAngle);
                        for (SFrameVertex& sPoint : vecSpine)
                            RotateSpinePoint(sPoint, matSpin, sEnd.m_vecPosition);
                    }
                }
            }
        }
        else
        {
            m_fGrowthScale *= EvaluatePropertyCurve(eBranchRecordGrowthRadius, sGrowth.m_fGrownFraction);
            const OxaVec3 d = sGrowth.m_matStart.GetColumn(2);
            const OxaVec3 e = TransformByMatrix3x3(matNew.GetColumn(2), sGrowth.m_matGrown);
            const float fAngle = GrowthAngle(d, e);
            OxaMatrix3 matTurn;
            if (fAngle > 0.001f && Cross(d, e).Length() > 0.0f)
                matTurn.RotateAboutAxis(Cross(d, e).Normalized(),
                                        fAngle * (1.0f - GetEffectiveFloat(eBranchRecordGrowthSmoothing)));
            OxaVec3 vecShift = vecOffset;
            if (bWelded && !vecSpine.empty())
                vecShift = vecShift + (sGrowth.m_vecGrown - (vecSpine.front().m_vecPosition + vecOffset)) *
                                          (1.0f - P.fTypeScale);
            for (SFrameVertex& sPoint : vecSpine)
                sPoint.m_vecPosition = sPoint.m_vecPosition + vecShift;
            if (!vecSpine.empty())
            {
                const OxaVec3 vecBase = vecSpine.front().m_vecPosition;
                for (SFrameVertex& sPoint : vecSpine)
                    RotateSpinePoint(sPoint, matTurn, vecBase);
            }
        }
        if (sGrowth.m_pSavedWeldRing != nullptr && !ReweldForGrowth())
            m_uPassFlags = static_cast<uint16_t>(m_uPassFlags & ~c_uPassWelding);
    }

    // Wobble and unfurl.
    const float W = GetEffectiveFloat(eBranchRecordGrowthNoiseWobbleAmount);
    const float U = GetEffectiveFloat(eBranchRecordGrowthUnfurl);
    const float fSpan = fEnd - fStart;
    const float w = fSpan != 0.0f ? (T - fStart) / fSpan : 0.0f;
    if ((W != 0.0f || U != 0.0f) && w > 0.0f && std::isfinite(w) && !vecSpine.empty() && IsUsableDivisor(F))
    {
        const FastNoiseLite sWobbleNoise =
            MakeGrowthNoise(GetEffectiveInt(eBranchRecordGrowthNoiseSeed),
                            1.75f * GetEffectiveFloat(eBranchRecordGrowthNoiseWobbleFrequency));
        const OxaVec3 q2 = sGrowth.m_vecStart + sGrowth.m_matAxis.GetColumn(2) * (T / 300.0f);
        const float n1 = 0.9f * EvaluateNoise(sWobbleNoise, q2.x, q2.y, q2.z);
        const float n2 = 0.9f * EvaluateNoise(sWobbleNoise, q2.y, q2.z, q2.x);
        const float cw = EvaluatePropertyCurve(eBranchRecordGrowthNoiseWobbleAmount, w);
        const float A1 = cw * 20.0f * W * (n1 / 0.6f);
        const float A2 = cw * 20.0f * W * (n2 / 0.6f);
        const OxaVec3 aY = sGrowth.m_matAxis.GetColumn(1);
        const OxaVec3 aX = sGrowth.m_matAxis.GetColumn(0);
        const OxaVec3 d = vecSpine.front().m_vecAxisC.Normalized();
        const OxaVec3 e = m_matFrame.GetColumn(2).Normalized();
        const OxaVec3 vecUnfurlAxis = Cross(d, e);
        const float fUnfurl = U * GrowthAngle(d, e);
        const float u = EvaluatePropertyCurve(eBranchRecordGrowthUnfurl, sGrowth.m_fGrownFraction);
        const OxaVec3 p0 = vecSpine.front().m_vecPosition;
        for (SFrameVertex& sPoint : vecSpine)
        {
            const float fRatio = sPoint.m_fDistance / F;
            const float s2 = fRatio * fRatio;
            OxaMatrix3 matTurn;
            if (fUnfurl > 0.0f && !bExtension && vecUnfurlAxis.Length() > 0.0f)
                matTurn.RotateAboutAxis(vecUnfurlAxis.Normalized(), fUnfurl * u + fUnfurl * u * sPoint.m_fT);
            matTurn.RotateAboutAxis(aY, A1 * s2);
            matTurn.RotateAboutAxis(aX, A2 * s2);
            RotateSpinePoint(sPoint, matTurn, p0);
        }
    }

    if (vecSpine.size() < 2)
    {
        SetState(c_uiStateHiddenByGrowth, true);
        EmptySkinRecords();
    }
    else
    {
        SetState(c_uiStateHiddenByGrowth, false);
        if (GetEffectiveChoice(eBranchRecordSkinType) != 3)
        {
            m_uPassFlags |= c_uPassFixedSpine;
            ComputeBranchRings(m_sSkin, 0, nullptr, 0.0f);
            m_uPassFlags = static_cast<uint16_t>(m_uPassFlags & ~c_uPassFixedSpine);
        }
    }
    // Welding comes back as it was for the next full computation.
    m_uPassFlags = static_cast<uint16_t>((m_uPassFlags & ~c_uPassWelding) | (uSavedPassFlags & c_uPassWelding));
}
