#include "wind/WindSimulation.h"

#include "oxacommon/OxaVector.h"
#include "wind/WindConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A logistic step from 0 at p = 0 to 1 at p = 1 (0.0025 at its ends).
float WindEase(float p)
{
    return 1.0f / (1.0f + std::exp(-(12.0f * p - 6.0f)));
}

// One 32-bit xorshift step of the gust generator; a draw in [0, 1).
float DrawWindRandom(SWindState& sState)
{
    uint32_t x = sState.RandomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    sState.RandomState = x;
    return static_cast<float>(static_cast<double>(x) * (1.0 / 4294967296.0));
}

// The two neighbouring samples of the current strength and the fraction between them.
struct SWindSamplePosition
{
        int M = 0;
        int N = 0;
        float f = 0.0f;

        float Interp(const float* afCurve) const
        {
            return afCurve[M] + (afCurve[N] - afCurve[M]) * f;
        }
};

SWindSamplePosition FindWindSamplePosition(int nSamples, float fStrength)
{
    SWindSamplePosition sPosition;
    const float fAt = static_cast<float>(nSamples - 1) * fStrength;
    const float fWhole = std::trunc(fAt);
    if (fWhole + 1.0f >= static_cast<float>(nSamples))
        sPosition.M = sPosition.N = nSamples - 1;
    else if (!(fWhole >= 0.0f)) // also a strength that is not a number
        sPosition.M = sPosition.N = 0;
    else
    {
        sPosition.M = static_cast<int>(fWhole);
        sPosition.N = sPosition.M + 1;
        sPosition.f = fAt - fWhole;
    }
    return sPosition;
}

void SetWindVector(float (&afVector)[4], float a, float b, float c, float d)
{
    afVector[0] = a;
    afVector[1] = b;
    afVector[2] = c;
    afVector[3] = d;
}

void SetDirectionVector(float (&afVector)[4], const SWindState& sState)
{
    SetWindVector(afVector, sState.Direction[0], sState.Direction[1], sState.Direction[2], sState.EffectiveStrength);
}

// A travelling offset moves against the wind by the speed per second.
void AdvanceWindOffset(float (&afVector)[4], const SWindState& sState, float fSpeed)
{
    for (int i = 0; i < 3; ++i)
        afVector[i] += fSpeed * -sState.Direction[i] * sState.TimeStep;
}

bool IsLegacyWindType(int32_t nType)
{
    return nType >= eWindTypeLegacyNone && nType <= eWindTypeLegacyPalm;
}

void ResetLegacyOutputs(SWindState& sState)
{
    float(&v)[15][4] = sState.LegacyOutputs;
    SetWindVector(v[0], 1, 0, 0, 0);
    SetWindVector(v[1], 0, 0, 0, 0);
    SetWindVector(v[2], 0, 0, 1, 1);
    SetWindVector(v[3], 0, -1, -1, -1);
    for (int nBranch = 0; nBranch < 2; ++nBranch)
    {
        SetWindVector(v[4 + 2 * nBranch], 0, 0, 0, 0);
        SetWindVector(v[5 + 2 * nBranch], 0, 0, 0, -1);
    }
    for (int nLeaf = 0; nLeaf < 2; ++nLeaf)
    {
        SetWindVector(v[8 + 3 * nLeaf], 0, 0, 1, 0);
        SetWindVector(v[9 + 3 * nLeaf], 0, 0, 0, 0);
        SetWindVector(v[10 + 3 * nLeaf], 1, 0, -1, -1);
    }
    SetWindVector(v[14], 0, 0, 0, 1);
}

void ResetGamesOutputs(SWindState& sState)
{
    float(&v)[12][4] = sState.GamesOutputs;
    std::memset(v, 0, sizeof(v));
    SetWindVector(v[0], 1, 0, 0, 0);
    SetWindVector(v[1], -0.5f, -0.5f, -0.5f, 0);
    SetWindVector(v[2], 0.5f, 0.5f, 0.5f, 0);
}

void ResetVfxOutputs(SWindConfig& sConfig)
{
    float(&v)[21][4] = sConfig.State.VfxOutputs;
    std::memset(v, 0, sizeof(v));
    SetWindVector(v[0], 1, 0, 0, 0);
    SetWindVector(v[1], 1, 0, 0, 0);
    const float* afSizes = sConfig.Vfx.LevelSizes;
    SetWindVector(v[2], afSizes[0], afSizes[1], afSizes[2], afSizes[3]);
}

void ResetLumberyardOutputs(SWindState& sState)
{
    std::fill(std::begin(sState.LumberyardOutputs), std::end(sState.LumberyardOutputs), 0.0f);
    sState.LumberyardOutputs[0] = 1.0f;
}

// A wind at rest: the outputs of the current type only.
void ResetWindOutputs(SWindConfig& sConfig)
{
    if (IsLegacyWindType(sConfig.Type))
        ResetLegacyOutputs(sConfig.State);
    else if (sConfig.Type == eWindTypeGames)
        ResetGamesOutputs(sConfig.State);
    else if (sConfig.Type == eWindTypeVfx)
        ResetVfxOutputs(sConfig);
    else if (sConfig.Type == eWindTypeLumberyard)
        ResetLumberyardOutputs(sConfig.State);
}

void UpdateWindGust(SWindState& sState, const SWindCommon& sCommon, float t)
{
    const bool bNow = sState.GustNow;
    sState.GustNow = false;
    const bool bMayBegin = t > sState.GustFallEnd || (sState.GustRiseEnd < t && t < sState.GustHoldEnd);
    if (bMayBegin || bNow)
    {
        const float u1 = DrawWindRandom(sState);
        // The chance per step is GustFrequency^2 * 0.1, whatever the step's length; never in an empty step.
        const float fChance = sCommon.GustFrequency * sCommon.GustFrequency * 0.1f;
        if (bNow || sState.TimeStep * fChance > u1 * sState.TimeStep)
        {
            sState.GustStart = t;
            sState.GustStartValue = sState.Gust;
            const float u2 = DrawWindRandom(sState);
            sState.GustTarget =
                std::min(sCommon.GustStrengthMin + (sCommon.GustStrengthMax - sCommon.GustStrengthMin) * u2,
                         1.0f - sState.Strength);
            const float d = 0.5f * sCommon.StrengthResponse +
                            0.5f * sCommon.StrengthResponse * std::fabs(sState.GustTarget - sState.Strength);
            const float u3 = DrawWindRandom(sState);
            const float R = sState.GustTarget > sState.GustStartValue ? sCommon.GustRiseScalar : sCommon.GustFallScalar;
            sState.GustRiseEnd = t + d * (1.0f + u3) * R;
            const float u4 = DrawWindRandom(sState);
            sState.GustHoldEnd =
                sState.GustRiseEnd + sCommon.GustDurationMin + (sCommon.GustDurationMax - sCommon.GustDurationMin) * u4;
            const float u5 = DrawWindRandom(sState);
            sState.GustFallEnd = sState.GustHoldEnd + sCommon.GustFallScalar * d * (2.0f + u5);
        }
    }

    if (t < sState.GustRiseEnd)
    {
        const float fSpan = sState.GustRiseEnd - sState.GustStart;
        const float p = fSpan > 0.0f ? (t - sState.GustStart) / fSpan : 1.0f;
        sState.Gust = sState.GustStartValue + (sState.GustTarget - sState.GustStartValue) * WindEase(p);
    }
    else if (t > sState.GustHoldEnd && sState.GustFallEnd > 0.0f && sState.GustHoldEnd < sState.GustFallEnd)
    {
        const float p = (t - sState.GustHoldEnd) / (sState.GustFallEnd - sState.GustHoldEnd);
        const float s = WindEase(p);
        const float w = (p - s) * 0.5f + s;
        sState.Gust = sState.GustTarget * (1.0f - w);
    }
    sState.Gust = std::clamp(sState.Gust, 0.0f, 1.0f);
}

void UpdateWindDirection(SWindState& sState, float t)
{
    const float fSpan = sState.DirectionEndTime - sState.DirectionStartTime;
    const float p = fSpan != 0.0f ? std::clamp((t - sState.DirectionStartTime) / fSpan, 0.0f, 1.0f) : 1.0f;
    const float s = WindEase(p);
    const float m = (p - s) * 0.5f + s;
    float afDirection[3];
    for (int i = 0; i < 3; ++i)
        afDirection[i] = m < 0.5f ? sState.DirectionStart[i] + (sState.DirectionMid[i] - sState.DirectionStart[i]) * 2.0f * m
                                  : sState.DirectionMid[i] + (sState.DirectionEnd[i] - sState.DirectionMid[i]) * (2.0f * m - 1.0f);
    const float fLength =
        std::sqrt(afDirection[0] * afDirection[0] + afDirection[1] * afDirection[1] + afDirection[2] * afDirection[2]);
    for (int i = 0; i < 3; ++i)
        sState.Direction[i] = fLength > 0.0f ? afDirection[i] / fLength : 0.0f;
}

void UpdateWindStrength(SWindState& sState, int32_t nType, float t)
{
    const float fSpan = sState.StrengthEndTime - sState.StrengthStartTime;
    const float p = fSpan != 0.0f ? std::clamp((t - sState.StrengthStartTime) / fSpan, 0.0f, 1.0f) : 0.0f;
    sState.Strength = sState.StrengthStartValue + (sState.StrengthTarget - sState.StrengthStartValue) * WindEase(p);
    sState.EffectiveStrength = nType == eWindTypeLumberyard ? sState.Strength
                                                            : std::clamp(sState.Strength + sState.Gust, 0.0f, 1.0f);
}

void WriteLegacyOutputs(SWindConfig& sConfig, const SWindSamplePosition& at)
{
    const SWindLegacyParams& L = sConfig.Legacy;
    SWindState& sState = sConfig.State;
    const float* apOscillations[10] = {L.Osc_Global,        L.Osc_Branch_1,      L.Osc_Branch_2,     L.Osc_Leaf_1_Ripple,
                                       L.Osc_Leaf_1_Tumble, L.Osc_Leaf_1_Twitch, L.Osc_Leaf_2_Ripple, L.Osc_Leaf_2_Tumble,
                                       L.Osc_Leaf_2_Twitch, L.Osc_Frond_Ripple};
    for (int i = 0; i < 10; ++i)
        sState.Phases[i] += at.Interp(apOscillations[i]) * sState.TimeStep;

    float(&v)[15][4] = sState.LegacyOutputs;
    const float* d = sState.Direction;
    const float fReach = L.MaxBranchLength * L.AnchorDistanceScale;
    SetDirectionVector(v[0], sState);
    SetWindVector(v[1], L.FrondStyleBranchAnchor[0] + d[0] * fReach, L.FrondStyleBranchAnchor[1] + d[1] * fReach,
                  L.FrondStyleBranchAnchor[2] + (d[2] + L.AnchorOffset) * fReach, sState.Time);
    SetWindVector(v[2], sState.Phases[0], at.Interp(L.GlobalDistance), L.GlobalHeight == 0.0f ? 1.0f : L.GlobalHeight,
                  L.GlobalHeightExponent);
    SetWindVector(v[3], at.Interp(L.GlobalDirectionAdherence), -1, -1, -1);
    const int anDirectional[2] = {SWindLegacyParams::BRANCH_1_DIRECTIONAL, SWindLegacyParams::BRANCH_2_DIRECTIONAL};
    for (int b = 0; b < 2; ++b)
    {
        const SWindLegacyBranch& B = L.Branches[b];
        const float fAdherence =
            at.Interp(B.DirectionAdherence) * (L.Options[anDirectional[b]] ? L.MaxBranchLength : 1.0f);
        SetWindVector(v[4 + 2 * b], sState.Phases[1 + b], at.Interp(B.Distance), B.Twitch, B.TwitchFreqScale);
        SetWindVector(v[5 + 2 * b], at.Interp(B.Whip), fAdherence, B.Turbulence, -1);
    }
    const float* afTwitch[2] = {L.Osc_Leaf_1_Twitch, L.Osc_Leaf_2_Twitch};
    for (int g = 0; g < 2; ++g)
    {
        const SWindLegacyLeaf& G = L.Leaves[g];
        const float I = at.Interp(afTwitch[g]);
        const float fTwitch = I < 0.001f ? 0.0f : 10.0f * G.TwitchSharpness / I;
        SetWindVector(v[8 + 3 * g], sState.Phases[3 + 3 * g], at.Interp(G.RippleDistance), G.LeewardScalar,
                      sState.Phases[4 + 3 * g]);
        SetWindVector(v[9 + 3 * g], at.Interp(G.TumbleFlip), at.Interp(G.TumbleTwist),
                      at.Interp(G.TumbleDirectionAdherence), at.Interp(G.TwitchThrow));
        SetWindVector(v[10 + 3 * g], fTwitch, sState.Phases[5 + 3 * g], -1, -1);
    }
    SetWindVector(v[14], sState.Phases[9], at.Interp(L.FrondRippleDistance), L.FrondRippleTile,
                  L.FrondRippleLightingScalar);
}

void WriteGamesGroup(float (&afOffset)[4], float (&afCurves)[4], const SWindState& sState,
                     const SWindGamesBranch& sGroup, float fIndependence, const SWindSamplePosition& at)
{
    AdvanceWindOffset(afOffset, sState, at.Interp(sGroup.Speed) * 0.1f);
    afOffset[3] = fIndependence;
    SetWindVector(afCurves, at.Interp(sGroup.Bend), at.Interp(sGroup.Oscillation), at.Interp(sGroup.Turbulence),
                  at.Interp(sGroup.Flexibility));
}

void WriteGamesOutputs(SWindConfig& sConfig, const SWindSamplePosition& at)
{
    const SWindGamesParams& G = sConfig.Games;
    SWindState& sState = sConfig.State;
    float(&v)[12][4] = sState.GamesOutputs;
    SetDirectionVector(v[0], sState);
    SetWindVector(v[1], G.BoundsMin[0], G.BoundsMin[1], G.BoundsMin[2], G.HeightStart);
    SetWindVector(v[2], G.BoundsMax[0], G.BoundsMax[1], G.BoundsMax[2], G.StretchLimit[0]);
    WriteGamesGroup(v[3], v[4], sState, G.Shared, G.SharedIndependence, at);
    WriteGamesGroup(v[5], v[6], sState, G.Branch1, G.Branch1Independence, at);
    WriteGamesGroup(v[7], v[8], sState, G.Branch2, G.Branch2Independence, at);
    AdvanceWindOffset(v[9], sState, at.Interp(G.Ripple.Speed) * 0.1f);
    v[9][3] = G.RippleIndependence;
    SetWindVector(v[10], at.Interp(G.Ripple.Planar), at.Interp(G.Ripple.Directional), at.Interp(G.Ripple.Flexibility),
                  G.Shimmer);
    SetWindVector(v[11], G.StretchLimit[1], 0, 0, 0);
}

void WriteVfxOutputs(SWindConfig& sConfig, const SWindSamplePosition& at)
{
    const SWindVfxParams& V = sConfig.Vfx;
    SWindState& sState = sConfig.State;
    float(&v)[21][4] = sState.VfxOutputs;
    const auto perHeight = [&V](float fValue) { return V.Height > 0.0f ? fValue / V.Height : fValue * 0.05f; };

    SetDirectionVector(v[0], sState);
    SetWindVector(v[1], V.Height == 0.0f ? 1.0f : 1.0f / V.Height, 0, 0, 0);
    SetWindVector(v[2], V.LevelSizes[0], V.LevelSizes[1], V.LevelSizes[2], V.LevelSizes[3]);
    for (int b = 0; b < 5; ++b)
    {
        const SWindVfxBranch& B = V.Branches[b];
        AdvanceWindOffset(v[3 + 2 * b], sState, at.Interp(B.Frequency));
        // The shared record's independence is the start value, not a distance.
        v[3 + 2 * b][3] = b == 0 ? B.Independence : perHeight(B.Independence);
        SetWindVector(v[4 + 2 * b], std::min(1.0f, at.Interp(B.Bend)), at.Interp(B.Turbulence),
                      at.Interp(B.Flexibility), B.Chaos);
    }
    AdvanceWindOffset(v[13], sState, at.Interp(V.Frond.TurbulenceFrequency));
    v[13][3] = perHeight(V.Frond.TurbulenceIndependence);
    SetWindVector(v[14], at.Interp(V.Frond.Bend), at.Interp(V.Frond.Turbulence), V.Frond.TurbulenceFlexibility, 0);
    for (int g = 0; g < 2; ++g)
    {
        const SWindVfxLeaf& G = V.Leaves[g];
        AdvanceWindOffset(v[15 + 3 * g], sState, at.Interp(G.TurbulenceFrequency));
        v[15 + 3 * g][3] = perHeight(G.TurbulenceIndependence);
        AdvanceWindOffset(v[16 + 3 * g], sState, at.Interp(G.FlutterFrequency));
        v[16 + 3 * g][3] = at.Interp(G.Bend);
        SetWindVector(v[17 + 3 * g], at.Interp(G.Turbulence), at.Interp(G.Flutter), 0, 0);
    }
}

void WriteLumberyardOutputs(SWindConfig& sConfig)
{
    const SWindLumberyardParams& Y = sConfig.Lumberyard;
    SWindState& sState = sConfig.State;
    const float afOutputs[12] = {sState.Direction[0],
                                 sState.Direction[1],
                                 sState.Direction[2],
                                 sState.EffectiveStrength,
                                 sState.Time,
                                 Y.Bend,
                                 Y.BranchAmplitude,
                                 Y.LeafAmplitude,
                                 Y.DetailFrequency,
                                 Y.GlobalHeight == 0.0f ? 1.0f : 1.0f / Y.GlobalHeight,
                                 0.0f,
                                 0.0f};
    std::copy(std::begin(afOutputs), std::end(afOutputs), std::begin(sState.LumberyardOutputs));
}
} // namespace

void StepWindSimulation(SWindConfig& sConfig, bool bAdvance, float fTime)
{
    SWindState& sState = sConfig.State;
    const float t = std::max(fTime, 0.0f);
    sState.TimeStep = sState.Time == -1.0f ? 0.0f : t - sState.Time;
    sState.Time = t;
    if (!bAdvance)
    {
        ResetWindOutputs(sConfig);
        return;
    }

    const int32_t nType = sConfig.Type;
    if (nType == eWindTypeLumberyard)
        sState.Gust = 0.0f;
    else
        UpdateWindGust(sState, sConfig.GetSimulationCommon(), t);
    UpdateWindDirection(sState, t);
    UpdateWindStrength(sState, nType, t);

    if (IsLegacyWindType(nType))
        WriteLegacyOutputs(sConfig, FindWindSamplePosition(SWindLegacyParams::SampleCount, sState.EffectiveStrength));
    else if (nType == eWindTypeGames)
        WriteGamesOutputs(sConfig, FindWindSamplePosition(SWindGamesParams::SampleCount, sState.EffectiveStrength));
    else if (nType == eWindTypeVfx)
        WriteVfxOutputs(sConfig, FindWindSamplePosition(SWindVfxParams::SampleCount, sState.EffectiveStrength));
    else if (nType == eWindTypeLumberyard)
        WriteLumberyardOutputs(sConfig);
}

void RetargetWindSimulation(SWindConfig& sConfig, const OxaVec3& vecDirection, float fStrength)
{
    const SWindCommon& sCommon = sConfig.GetSimulationCommon();
    SWindState& sState = sConfig.State;

    OxaVec3 vecNew = vecDirection;
    const float fLength = std::sqrt(vecNew.x * vecNew.x + vecNew.y * vecNew.y + vecNew.z * vecNew.z);
    if (fLength > 0.0f)
        vecNew = OxaVec3(vecNew.x / fLength, vecNew.y / fLength, vecNew.z / fLength);
    const float afNew[3] = {vecNew.x, vecNew.y, vecNew.z};
    if (std::memcmp(afNew, sState.Direction, sizeof(afNew)) != 0)
    {
        const float fDot =
            afNew[0] * sState.Direction[0] + afNew[1] * sState.Direction[1] + afNew[2] * sState.Direction[2];
        const float fOpposition = 1.0f - (fDot + 1.0f) / 2.0f; // 0 for the same direction, 1 for the opposite
        float afMid[3];
        for (int i = 0; i < 3; ++i)
        {
            sState.DirectionEnd[i] = afNew[i];
            sState.DirectionStart[i] = sState.Direction[i];
            afMid[i] = (sState.DirectionStart[i] + sState.DirectionEnd[i]) / 2.0f;
        }
        sState.DirectionStartTime = sState.Time;
        sState.DirectionEndTime = sState.Time + sCommon.DirectionResponse * (0.5f + 0.5f * fOpposition);
        const float fMidLength = std::sqrt(afMid[0] * afMid[0] + afMid[1] * afMid[1] + afMid[2] * afMid[2]);
        for (int i = 0; i < 3; ++i)
            sState.DirectionMid[i] = fMidLength > 0.0f ? afMid[i] / fMidLength : 0.0f;
    }

    if (fStrength != sState.Strength)
    {
        sState.StrengthStartTime = sState.Time;
        sState.StrengthEndTime =
            sState.Time + sCommon.StrengthResponse * (0.5f + 0.5f * std::fabs(fStrength - sState.Strength));
        sState.StrengthStartValue = sState.Strength;
        sState.StrengthTarget = fStrength;
    }

    StepWindSimulation(sConfig, true, sState.Time);
}
