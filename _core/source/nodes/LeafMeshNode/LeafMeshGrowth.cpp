// The leaf mesh's growth pass: how far the leaf has grown at the model's growth time, and the partly grown leaf
// re-posed on its partly grown parent and skinned again. Runs for one depth of the tree at a time on workers; a
// leaf writes only its own record, members and skins.
#include "nodes/LeafMeshNode/LeafMeshNode.h"

#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/GrowthState.h"
#include "oxacommon/CohesionNoise.h"

#include <algorithm>
#include <cmath>

namespace
{
// Growth records of the template the pass reads by number.
constexpr int c_nGrowthOrientation = 28;
constexpr int c_nGrowthCurl = 29;
constexpr int c_nGrowthFold = 30;
constexpr int c_nGrowthStartPercent = 31;
constexpr int c_nGrowthTimingStyle = 32;
constexpr int c_nGrowthTimingOffset = 33;
constexpr int c_nGrowthSize = 34;
constexpr int c_nGrowthWobbleAmount = 77;
constexpr int c_nGrowthWobbleFrequency = 78;
constexpr int c_nGrowthNoiseSeed = 79;
constexpr int c_nGrowthSpeedNoiseAmount = 80;
constexpr int c_nGrowthSpeedNoiseFrequency = 81;
constexpr int c_nGrowthSmoothing = 82;

// Value-cubic noise without rotation or fractal; the speed and wobble noises differ in seed and frequency only.
FastNoiseLite MakeLeafGrowthNoise(int nSeed, float fFrequency)
{
    FastNoiseLite sNoise;
    sNoise.m_nSeed = nSeed;
    sNoise.m_fFrequency = fFrequency;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eRotationType3D = 0;
    sNoise.m_eTransformType3D = NOISE_TRANSFORM_NONE;
    sNoise.m_eFractalType = FRACTAL_NONE;
    return sNoise;
}

// Gram-Schmidt on the axes in order; an axis of length 0 becomes zero.
OxaMatrix3 OrthonormalizeGrowthFrame(const OxaMatrix3& mat)
{
    const auto unit = [](const OxaVec3& v) {
        const float fLength = v.Length();
        return fLength > 0.0f ? v / fLength : OxaVec3(0.0f, 0.0f, 0.0f);
    };
    const OxaVec3 x = unit(mat.GetColumn(0));
    const OxaVec3 y = unit(mat.GetColumn(1) - x * Dot(mat.GetColumn(1), x));
    const OxaVec3 z = unit(mat.GetColumn(2) - x * Dot(mat.GetColumn(2), x) - y * Dot(mat.GetColumn(2), y));
    return OxaMatrix3::FromColumns(x, y, z);
}

// a + (b - a) t, element by element.
OxaMatrix3 BlendGrowthFrames(const OxaMatrix3& a, const OxaMatrix3& b, float t)
{
    OxaMatrix3 mat;
    for (int i = 0; i < 9; ++i)
        mat.m[i] = a.m[i] + (b.m[i] - a.m[i]) * t;
    return mat;
}
} // namespace

void CLeafMeshNode::ComputeGrowth()
{
    const auto hide = [this] {
        SetState(c_uiStateHiddenByGrowth, true);
        EmptyLeafSkins();
    };
    // 1.
    SetState(c_uiStateHiddenByGrowth, false);
    SLeafGrowthRecord* pRecord = m_pGrowth;
    if (pRecord == nullptr || pRecord->bShown == 0 || TestState(c_uiStateCollided))
        return hide();

    // 2. Parent state.
    CNode* pParent = GetParentNode();
    const CTreeModel* pModel = GetLeafTreeModel();
    if (pParent == nullptr || pModel == nullptr)
        return hide();
    SGrowthState P;
    pParent->GetGrowthInfo(P);
    pRecord->bParentDriven = 0;
    const float fSpeed = GetEffectiveFloat(eRecordGrowthSpeedScale);
    const float fSize = pRecord->fFullSize;
    if (!(fSize > 0.0f))
    {
        pRecord->fProgress = 0.0f;
        return hide();
    }

    // 3. Raw progress.
    const float T = pModel->m_sTimelineData.m_fGrowthFrame;
    const float fOffset = static_cast<float>(GetOffsetInt(c_nGrowthTimingOffset));
    const auto ownProgress = [&](float t) {
        if (!(T > t))
            return -1.0f;
        float x = (T - t) * fSpeed * pModel->m_sTimelineData.m_fLeafRate / fSize;
        if (std::isnan(x))
            x = 0.0f;
        return RecordCurveValue(eRecordGrowthSpeedScale, x);
    };
    bool bInPlace = false;
    bool bParentStyle = false;
    float g = 0.0f;
    const int nStyle = GetEffectiveInt(c_nGrowthTimingStyle);
    if (!P.bHasGrowth)
    {
        pRecord->fStartTime = fOffset;
        g = ownProgress(pRecord->fStartTime);
    }
    else if (nStyle == 0)
    {
        const float fParentStart = pParent->GetGrowthDelay(P.fFullSize * pRecord->fStartPosition);
        bInPlace = true;
        pRecord->fStartTime = fParentStart + fOffset;
        g = fParentStart == -1.0f ? -1.0f : ownProgress(pRecord->fStartTime);
    }
    else if (nStyle == 1)
    {
        const float a = std::max(0.0f, GetEffectiveFloat(c_nGrowthStartPercent) * P.fFullSize);
        const float fParentRate = P.fSpeedScale * pModel->m_sTimelineData.m_fBranchRate;
        bParentStyle = true;
        // A parent that does not move never brings the leaf's start point: the leaf never starts.
        if (!(fParentRate > 0.0f))
        {
            pRecord->fProgress = 0.0f;
            return hide();
        }
        const float t0 = a / fParentRate + P.fStartTime + fOffset;
        pRecord->fStartTime =
            std::max(t0, pParent->GetGrowthDelay(P.fFullSize * (1.0f - pRecord->fStartPosition)));
        g = ownProgress(pRecord->fStartTime);
    }
    else if (nStyle == 2)
    {
        g = P.fGrownFraction;
        pRecord->fStartTime = P.fStartTime;
        const float fParentLength = pParent->GetLength();
        pRecord->fGrowthScale = fParentLength > 0.0f ? P.fSlope * (GetLength() / fParentLength) : P.fSlope;
        pRecord->bParentDriven = 1;
    }

    // 4. Speed noise.
    const int nSeed = GetOffsetInt(c_nGrowthNoiseSeed);
    const float fSpeedNoise = GetEffectiveFloat(c_nGrowthSpeedNoiseAmount);
    if (fSpeedNoise != 0.0f)
    {
        const FastNoiseLite sNoise =
            MakeLeafGrowthNoise(2 * nSeed, 1.75f * GetEffectiveFloat(c_nGrowthSpeedNoiseFrequency));
        const OxaVec3 u = pRecord->vecPlacementPosition + pRecord->matPlacementFrame.GetColumn(2) * g;
        const float n = EvaluateNoise(sNoise, u.x, u.y, u.z);
        const float s = (0.9f * n + 0.81f) / 1.62f;
        g += s * (fSpeedNoise * g) * RecordCurveValue(c_nGrowthSpeedNoiseAmount, g);
    }
    g = std::isnan(g) ? 0.0f : std::clamp(g, 0.0f, 1.0f);

    // 5. Transition offsets.
    pRecord->fCurlOffset = GetEffectiveFloat(c_nGrowthCurl) * RecordCurveValue(c_nGrowthCurl, g);
    pRecord->fFoldOffset = GetEffectiveFloat(c_nGrowthFold) * RecordCurveValue(c_nGrowthFold, g);
    pRecord->fProgress = g;

    // 6.
    if (g <= 0.0f || pParent->TestState(c_uiStateHiddenByGrowth))
        return hide();

    // 7. Where on the grown parent.
    float q = pRecord->fStartPosition;
    if (!bInPlace)
        q = bParentStyle ? q - (1.0f - P.fGrownFraction) : q * P.fGrownFraction;

    // 8. The parent's grown frame.
    OxaVec3 p(0.0f, 0.0f, 0.0f);
    OxaMatrix3 G;
    OxaVec3 e(0.0f, 0.0f, 0.0f);
    if (!pParent->EvaluateGrowthFrame(m_nAnchorIndex, p, G, e, q, pRecord->fRoll))
        return hide();

    // 9.
    ApplyPlacementEdits(p, G);
    const bool bAnchored = m_nAnchorIndex >= 0;
    if (!bAnchored)
        G.RotateAboutAxis(OxaVec3(0.0f, 0.0f, 1.0f), pRecord->fRoll * 360.0f);

    // 10.
    m_vecCentre = p;
    m_fSize = pRecord->fFullSize * RecordCurveValue(c_nGrowthSize, g);

    // 11. The finished pose on the grown frame (B), the young pose (Y), the blend between them.
    const OxaMatrix3 B = MultiplyMatrix3x3(G, pRecord->matRelativeFrame);
    OxaMatrix3 Y = G;
    if (bAnchored)
        Y = OxaMatrix3::FromColumns(G.GetColumn(2) * -1.0f, G.GetColumn(1), G.GetColumn(0));
    const float fTheta = GetEffectiveFloat(c_nGrowthOrientation) * 90.0f * 0.017453292f;
    const float fCos = std::cos(fTheta);
    const float fSin = std::sin(fTheta);
    Y = OxaMatrix3::FromColumns(Y.GetColumn(0), Y.GetColumn(1) * fCos + Y.GetColumn(2) * fSin,
                                Y.GetColumn(1) * -fSin + Y.GetColumn(2) * fCos);
    if ((m_uiLeafFlags & c_uiLeafWelded) != 0)
    {
        const OxaVec3 d = pRecord->vecWeldDirection * (P.fTypeScale * pRecord->fWeldDistance);
        m_vecCentre += TransformByMatrix3x3(TransformByMatrix3x3(d, pRecord->matFinalFrameInverse), B);
    }
    OxaMatrix3 F = BlendGrowthFrames(Y, B, RecordCurveValue(c_nGrowthOrientation, g));
    F = OrthonormalizeGrowthFrame(F);
    F = BlendGrowthFrames(F, pRecord->matFinalFrame, GetEffectiveFloat(c_nGrowthSmoothing));

    // 12. Wobble.
    const float w = GetEffectiveFloat(c_nGrowthWobbleAmount);
    if (w != 0.0f)
    {
        const float fSpan = static_cast<float>(pModel->m_sTimelineData.m_uiEndFrame) - pRecord->fStartTime;
        const float tt = (T - pRecord->fStartTime) / fSpan;
        if (tt > 0.0f)
        {
            const FastNoiseLite sNoise =
                MakeLeafGrowthNoise(nSeed, 1.75f * GetEffectiveFloat(c_nGrowthWobbleFrequency));
            const OxaVec3 u = pRecord->vecPlacementPosition +
                              TransformByMatrix3x3(OxaVec3(0.0f, 0.0f, T / 300.0f), pRecord->matPlacementFrame);
            const float k = RecordCurveValue(c_nGrowthWobbleAmount, tt) * 20.0f * w;
            F.RotateX(k * (0.9f * EvaluateNoise(sNoise, u.x, u.y, u.z)) / 0.6f);
            F.RotateY(k * (0.9f * EvaluateNoise(sNoise, u.y, u.z, u.x)) / 0.6f);
        }
    }

    // 13. The grown skin.
    m_uiLeafFlags |= c_uiLeafFromGrowthFrame;
    BuildLeafSkin(m_nMeshId, m_sLod0, F, m_vecGroundNormal, e, 0.0f, m_fSeasonTime);
    m_uiLeafFlags &= static_cast<uint8_t>(~c_uiLeafFromGrowthFrame);
}
