#pragma once
// The wind constants the shaders draw with: one process-wide copy of the active wind type's parameter block,
// published by the tree model before it draws, and the time of that publication. GUI thread only.
#include "wind/WindConfig.h"

// Where the stepped block's outputs lie in the shader constant block: floats 578 to 661, the active type's
// outputs (legacy 15, games 12, visual effects 21 vectors, Lumberyard 12 floats) from the first float on, zeros
// after them. The standard vertex shader's wind reads them there.
constexpr int c_nWindShaderConstantFloat = 578;
constexpr int c_nWindShaderConstantCount = 84;

struct SPublishedWindConstants
{
        int32_t m_nType = eWindTypeNone; // the wind type the block was published for
        // Only the block of m_nType's family is current: games (6), visual effects (7), Lumberyard (8), else legacy.
        SWindLegacyParams m_sLegacy;
        SWindGamesParams m_sGames;
        SWindVfxParams m_sVfx;
        SWindLumberyardParams m_sLumberyard;
        // The outputs of m_nType as the shaders receive them (all zero for no wind).
        float m_afOutputs[c_nWindShaderConstantCount] = {};
};

extern SPublishedWindConstants g_sPublishedWind;
extern float g_fWindPublishTime; // OxaSysApp::GetElapsedSeconds at the last publication

// Copies the active block of the configuration's wind type and its current outputs, records the time and
// writes the outputs into the shader constant block's wind floats.
void PublishWindConstants(const SWindConfig& sConfig);
// Back to the state before any publication (the shader constant block's wind floats zero again).
void ResetPublishedWind();
