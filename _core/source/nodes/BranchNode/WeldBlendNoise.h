#pragma once
// The fade noise of the branch's blend skins (the weld blend and the feature blend share it, so both fade alike).
#include "oxacommon/CohesionNoise.h"

#include <cstdint>

// Value-cubic noise without fractal layers at 1.75 × the "noise" setting; seeded by the node only when the
// blend has contrast (without contrast the noise only has to be the same for every node).
inline void SetUpWeldBlendNoise(FastNoiseLite& sNoise, float fContrast, uint32_t uiSeed, float fNoiseSetting)
{
    sNoise.m_nSeed = fContrast != 0.0f ? static_cast<int>(uiSeed) : 1337;
    sNoise.m_fFrequency = fNoiseSetting * 1.75f;
    sNoise.m_eNoiseType = NOISE_VALUE_CUBIC;
    sNoise.m_eFractalType = FRACTAL_NONE;
    sNoise.m_nOctaves = 3;
    sNoise.m_fLacunarity = 2.0f;
    sNoise.m_fGain = 0.5f;
    sNoise.m_fFractalBounding = 1.0f / 1.75f;
    sNoise.m_eCellularDistanceFunction = 1;
    sNoise.m_eCellularReturnType = 1;
    sNoise.m_fCellularJitterModifier = 1.0f;
    sNoise.m_eDomainWarpType = 0;
    sNoise.m_eWarpTransformType3D = 3;
    sNoise.m_fDomainWarpAmp = 1.0f;
}
