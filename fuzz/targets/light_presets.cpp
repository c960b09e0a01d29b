// Fuzz target: light presets files, through ReadLightPresets.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "render/Light.h"

#include <cstdio>
#include <string>

// Writes the input to a scratch file once, then reads it by path on each call and lists every
// preset as one line of text. An input that yields no presets gives an empty result.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("light_presets.xml", pData, nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        std::string strResult;
        for (const SLightPreset& preset : ReadLightPresets(strPath))
        {
            // %a prints a float exactly, so the smallest difference shows. A double needs at most
            // 24 characters this way; six with their spaces and the terminator take 151 of the
            // 160.
            char aValues[160];
            std::snprintf(aValues, sizeof(aValues), " %a %a %a %a %a %a", preset.m_fDirectionalIntensity,
                          preset.m_fAmbientIntensity, preset.m_fDirectionalTint, preset.m_fSpecularScale,
                          preset.m_fSubsurfaceScale, preset.m_vecSkyColor.x);
            strResult += preset.m_strName + aValues + " " + preset.m_strHdriFile + "\n";
        }
        return strResult;
    });
}
