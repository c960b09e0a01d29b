#include "wind/WindPublication.h"

#include "oxacommon/OxaSysApp.h"
#include "tables/CoreTables.h"

#include <algorithm>
#include <iterator>

static_assert(c_nWindShaderConstantFloat + c_nWindShaderConstantCount <= 4 * c_nShaderConstantRegisters,
              "the wind floats lie inside the constant block");

SPublishedWindConstants g_sPublishedWind;
float g_fWindPublishTime = 0.0f;

namespace
{
// The shader outputs of the configuration's wind type, flat; none for no wind or an unknown type.
void CopyWindOutputs(const SWindConfig& sConfig, float (&afOutputs)[c_nWindShaderConstantCount])
{
    std::fill(std::begin(afOutputs), std::end(afOutputs), 0.0f);
    const SWindState& sState = sConfig.State;
    const float* pFirst = nullptr;
    size_t nCount = 0;
    if (sConfig.Type >= eWindTypeLegacyNone && sConfig.Type <= eWindTypeLegacyPalm)
    {
        pFirst = &sState.LegacyOutputs[0][0];
        nCount = sizeof(sState.LegacyOutputs) / sizeof(float);
    }
    else if (sConfig.Type == eWindTypeGames)
    {
        pFirst = &sState.GamesOutputs[0][0];
        nCount = sizeof(sState.GamesOutputs) / sizeof(float);
    }
    else if (sConfig.Type == eWindTypeVfx)
    {
        pFirst = &sState.VfxOutputs[0][0];
        nCount = sizeof(sState.VfxOutputs) / sizeof(float);
    }
    else if (sConfig.Type == eWindTypeLumberyard)
    {
        pFirst = sState.LumberyardOutputs;
        nCount = std::size(sState.LumberyardOutputs);
    }
    if (pFirst != nullptr)
        std::copy(pFirst, pFirst + std::min<size_t>(nCount, c_nWindShaderConstantCount), afOutputs);
}

void WriteWindShaderConstants(const float (&afOutputs)[c_nWindShaderConstantCount])
{
    for (int i = 0; i < c_nWindShaderConstantCount; ++i)
        ShaderBlockFloat(c_nWindShaderConstantFloat + i) = afOutputs[i];
}
} // namespace

void PublishWindConstants(const SWindConfig& sConfig)
{
    g_fWindPublishTime = g_pSysApp->GetElapsedSeconds();
    g_sPublishedWind.m_nType = sConfig.Type;
    switch (sConfig.Type)
    {
        case eWindTypeGames:
            g_sPublishedWind.m_sGames = sConfig.Games;
            break;
        case eWindTypeVfx:
            g_sPublishedWind.m_sVfx = sConfig.Vfx;
            break;
        case eWindTypeLumberyard:
            g_sPublishedWind.m_sLumberyard = sConfig.Lumberyard;
            break;
        default:
            g_sPublishedWind.m_sLegacy = sConfig.Legacy;
            break;
    }
    CopyWindOutputs(sConfig, g_sPublishedWind.m_afOutputs);
    WriteWindShaderConstants(g_sPublishedWind.m_afOutputs);
}

void ResetPublishedWind()
{
    g_sPublishedWind = SPublishedWindConstants();
    g_fWindPublishTime = 0.0f;
    WriteWindShaderConstants(g_sPublishedWind.m_afOutputs);
}
