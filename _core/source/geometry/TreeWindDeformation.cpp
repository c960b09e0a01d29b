// The wind deformation of the tree (the formula is in the header); standard_shaders/vs.fx carries its GLSL twin,
// function for function and step for step under the same names: a change to one is a change to both.
#include "geometry/TreeWindDeformation.h"

#include "nodes/core/SkinInterpolation.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fWindTwoPi = 6.28318531f;

float SumXyz(const float (&afVector)[4])
{
    return afVector[0] + afVector[1] + afVector[2];
}

void SetLevel(STreeWindMotion& sMotion, int nLevel, float fBend, float fOscillation, float fPhase)
{
    sMotion.Bend[nLevel] = fBend;
    sMotion.Oscillation[nLevel] = fOscillation;
    sMotion.Phase[nLevel] = fPhase;
}

bool IsFiniteVec(const OxaVec3& vec)
{
    return std::isfinite(vec.x) && std::isfinite(vec.y) && std::isfinite(vec.z);
}

// Turns p about the anchor, about the unit axis, by the angle (Rodrigues).
OxaVec3 TurnAbout(const OxaVec3& p, const OxaVec3& vecAnchor, const OxaVec3& k, float fAngle)
{
    const OxaVec3 v = p - vecAnchor;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const float fDot = k.x * v.x + k.y * v.y + k.z * v.z;
    const OxaVec3 vecCross(k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x);
    return vecAnchor + v * c + vecCross * s + k * (fDot * (1.0f - c));
}

// The branch levels a vertex's words pack: anchors and weights (0 to 1); answers the number of levels.
int DecodeWindLevels(const STreeWindMotion& sMotion, const float* w, OxaVec3 (&avecAnchors)[4], float (&afWeights)[4])
{
    for (OxaVec3& vec : avecAnchors)
        vec = OxaVec3(0.0f, 0.0f, 0.0f);
    std::fill(std::begin(afWeights), std::end(afWeights), 0.0f);
    switch (sMotion.Family)
    {
        case eTreeWindLegacy:
            // The weight counts thousandths in its whole part; the fraction is the branch's rotation.
            afWeights[0] = std::trunc(w[0]) * 0.001f;
            afWeights[1] = std::trunc(w[2]) * 0.001f;
            break;
        case eTreeWindGames:
            afWeights[0] = w[3];
            afWeights[1] = w[7];
            break;
        case eTreeWindVfx:
        case eTreeWindLumberyard:
            for (int k = 0; k < 4; ++k)
                afWeights[k] = w[3 * k + 2];
            break;
        default:
            return 0;
    }
    const int nLevels = sMotion.Family == eTreeWindLegacy || sMotion.Family == eTreeWindGames ? 2 : 4;
    const bool bAnchors = sMotion.Family == eTreeWindVfx || sMotion.Family == eTreeWindLumberyard;
    for (int k = 0; k < nLevels; ++k)
    {
        const float fScale = sMotion.LevelScale[k];
        const float fWeight = fScale > 0.0f ? afWeights[k] / fScale : afWeights[k];
        afWeights[k] = std::isfinite(fWeight) ? std::clamp(fWeight, 0.0f, 1.0f) : 0.0f;
        // A level without weight turns nothing, so its anchor is never read: most vertices sit on fewer levels
        // than the family packs, and decoding costs two sines and cosines each.
        if (bAnchors && afWeights[k] != 0.0f)
            avecAnchors[k] = DecodePackedWindVector(w[3 * k]);
    }
    return nLevels;
}
} // namespace

STreeWindMotion GetTreeWindMotion(const SWindConfig& sBlock)
{
    STreeWindMotion sMotion;
    const SWindState& sState = sBlock.State;
    const int32_t nType = sBlock.Type;
    const float* pDirection = nullptr;
    if (nType >= eWindTypeLegacyNone && nType <= eWindTypeLegacyPalm)
    {
        const float(&v)[15][4] = sState.LegacyOutputs;
        sMotion.Family = eTreeWindLegacy;
        pDirection = v[0];
        sMotion.Strength = v[0][3];
        // Each level bends by its branch distance and swings by as much again at its oscillation's phase.
        for (int b = 0; b < 2; ++b)
            SetLevel(sMotion, b, v[4 + 2 * b][1], v[4 + 2 * b][1], v[4 + 2 * b][0]);
        for (int g = 0; g < 2; ++g)
        {
            sMotion.RippleAmplitude[g] = v[8 + 3 * g][1];
            sMotion.RipplePhase[g] = v[8 + 3 * g][0];
        }
    }
    else if (nType == eWindTypeGames)
    {
        const float(&v)[12][4] = sState.GamesOutputs;
        sMotion.Family = eTreeWindGames;
        pDirection = v[0];
        sMotion.Strength = v[0][3];
        // The travelling offsets of the groups are their phases.
        SetLevel(sMotion, 0, v[6][0], v[6][1], SumXyz(v[5]));
        SetLevel(sMotion, 1, v[8][0], v[8][1], SumXyz(v[7]));
        for (int g = 0; g < 2; ++g)
        {
            sMotion.RippleAmplitude[g] = v[10][0];
            sMotion.RipplePhase[g] = SumXyz(v[9]);
        }
    }
    else if (nType == eWindTypeVfx)
    {
        const float(&v)[21][4] = sState.VfxOutputs;
        sMotion.Family = eTreeWindVfx;
        pDirection = v[0];
        sMotion.Strength = v[0][3];
        for (int k = 0; k < 4; ++k)
        {
            SetLevel(sMotion, k, v[6 + 2 * k][0], v[6 + 2 * k][1], SumXyz(v[5 + 2 * k]));
            sMotion.LevelScale[k] = v[2][k] > 0.0f ? v[2][k] : 1.0f;
        }
        for (int g = 0; g < 2; ++g)
        {
            sMotion.RippleAmplitude[g] = v[17 + 3 * g][1];
            sMotion.RipplePhase[g] = SumXyz(v[16 + 3 * g]);
        }
    }
    else if (nType == eWindTypeLumberyard)
    {
        const float(&v)[12] = sState.LumberyardOutputs;
        sMotion.Family = eTreeWindLumberyard;
        pDirection = v;
        sMotion.Strength = v[3];
        const float fPhase = v[4] * v[8]; // time times the detail frequency
        const float fHeight = v[9] > 0.0f ? 1.0f / v[9] : 1.0f;
        for (int k = 0; k < 4; ++k)
        {
            SetLevel(sMotion, k, v[5], v[6], fPhase);
            sMotion.LevelScale[k] = fHeight;
        }
        for (int g = 0; g < 2; ++g)
        {
            sMotion.RippleAmplitude[g] = v[7];
            sMotion.RipplePhase[g] = fPhase;
        }
    }
    if (pDirection != nullptr)
        for (int i = 0; i < 3; ++i)
            sMotion.Direction[i] = pDirection[i];
    if (!std::isfinite(sMotion.Strength))
        sMotion.Family = eTreeWindRest;
    return sMotion;
}

OxaVec3 DeformTreeWindPoint(const STreeWindMotion& sMotion, const OxaVec3& vecRest, const float* afWords, bool bLeaf,
                            int32_t nLeafGroup, const OxaVec3& vecNormal, const OxaVec3& vecLeafAnchor)
{
    if (sMotion.Family == eTreeWindRest || sMotion.Strength == 0.0f || !IsFiniteVec(vecRest))
        return vecRest;
    const float s = sMotion.Strength;
    OxaVec3 p = vecRest;

    // Step 3 first: leaves ripple along their normal before the levels turn them.
    if (bLeaf)
    {
        const int g = nLeafGroup == 1 ? 1 : 0;
        const float fWave = std::sin(c_fWindTwoPi * sMotion.RipplePhase[g] + vecLeafAnchor.x + vecLeafAnchor.y);
        const float fRipple = s * sMotion.RippleAmplitude[g] * fWave * afWords[12];
        if (fRipple != 0.0f && std::isfinite(fRipple))
        {
            const float fReach = (vecRest - vecLeafAnchor).Length();
            const OxaVec3 vecMoved =
                p + vecNormal * (std::clamp(fRipple, -c_fTreeWindMaxRipple, c_fTreeWindMaxRipple) * fReach);
            if (IsFiniteVec(vecMoved))
                p = vecMoved;
        }
    }

    // The turning axis: horizontal, across the wind; a wind straight up or down turns nothing.
    const float d0 = sMotion.Direction[0];
    const float d1 = sMotion.Direction[1];
    const float fAcross = std::sqrt(d0 * d0 + d1 * d1);
    if (!(fAcross > 1e-6f))
        return p;
    const OxaVec3 k(-d1 / fAcross, d0 / fAcross, 0.0f);

    // Step 1 (DecodeWindLevels): the branch levels the words pack, anchors and weights.
    OxaVec3 avecAnchors[4];
    float afWeights[4];
    const int nLevels = DecodeWindLevels(sMotion, afWords, avecAnchors, afWeights);
    // Step 2: the deepest level turns first, then each level above it turns the result.
    for (int nLevel = nLevels - 1; nLevel >= 0; --nLevel)
    {
        const float W = afWeights[nLevel];
        if (W == 0.0f)
            continue;
        const OxaVec3& A = avecAnchors[nLevel];
        const float fSwing = std::sin(c_fWindTwoPi * sMotion.Phase[nLevel] + A.x + A.y);
        const float fAngle = s * W * (sMotion.Bend[nLevel] + sMotion.Oscillation[nLevel] * fSwing);
        if (fAngle == 0.0f || !std::isfinite(fAngle) || !IsFiniteVec(A))
            continue;
        const OxaVec3 vecTurned = TurnAbout(p, A, k, std::clamp(fAngle, -c_fTreeWindMaxTurn, c_fTreeWindMaxTurn));
        if (IsFiniteVec(vecTurned))
            p = vecTurned;
    }
    return p;
}
