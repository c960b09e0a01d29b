// Materials and displacement assets built from the map files a region or stitch bake wrote.
#include "nodes/ConversionToolsNode/MaterialFromMaps.h"

#include "assets/Assets.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/ConversionToolsNode/ConversionToolsNode.h"
#include "oxacommon/OxaSysApp.h"

#include <filesystem>

namespace
{
// The channels the builder fills, in lookup order; a later hit on a channel replaces an earlier one. The Height
// entry's suffix depends on where the height goes and is filled in by the builder.
struct SSuffixChannel
{
        const char* m_szSuffix;
        EMaterialChannel m_eChannel;
};
constexpr SSuffixChannel c_asMapSuffixes[] = {
    {"", eChannelColor},
    {"_Opacity", eChannelOpacity},
    {"_NRM", eChannelNormal},
    {"_Normal", eChannelNormal},
    {"_AO", eChannelAO},
    {"_AmbientOcclusion", eChannelAO},
    {"_Subsurface", eChannelSubsurfaceColor},
    {"_SubsurfaceColor", eChannelSubsurfaceColor},
    {"_SubsurfaceAmount", eChannelSubsurfaceAmount},
    {nullptr, eChannelHeight},
    {"_Roughness", eChannelGloss},
    {"_Gloss", eChannelGloss},
};

bool MapFileExists(const std::string& strFile)
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(strFile), error);
}

// A map read as a plain value scaled by 1 (the channel's constant no longer dims it).
void SetMapFullScale(SMaterialMap& sMap)
{
    sMap.ColorX = 1.0f;
    sMap.ColorY = 0.0f;
}
} // namespace

SMapFileName::SMapFileName(const std::string& strMapFile)
{
    const size_t nSlash = strMapFile.find_last_of("/\\");
    const size_t nNameStart = nSlash == std::string::npos ? 0 : nSlash + 1;
    const size_t nDot = strMapFile.rfind('.');
    if (nDot != std::string::npos && nDot >= nNameStart)
    {
        m_strBase = strMapFile.substr(0, nDot);
        m_strExtension = strMapFile.substr(nDot + 1);
    }
    else
        m_strBase = strMapFile;
    m_strName = m_strBase.substr(nNameStart);
}

std::string SMapFileName::WithSuffix(const std::string& strSuffix) const
{
    return m_strExtension.empty() ? m_strBase + strSuffix : m_strBase + strSuffix + "." + m_strExtension;
}

bool AssignMapIfPresent(const std::string& strMapFile, const std::string& strSuffix, SMaterialMap& sChannel)
{
    if (g_pSysApp != nullptr && g_pSysApp->IsStateFlagSet())
        return false;
    const std::string strFile = SMapFileName(strMapFile).WithSuffix(strSuffix);
    if (!MapFileExists(strFile))
        return false;
    sChannel.TexFilename = strFile;
    sChannel.TexEnabled = true;
    sChannel.TextureDirty = true;
    sChannel.LoadFailed = false;
    return true;
}

int CreateMaterialFromMaps(const std::string& strMapFile, CAssets* pAssets, bool bHeightInMaterial)
{
    if (pAssets == nullptr)
        return -1;
    if (g_pSysApp != nullptr && g_pSysApp->IsStateFlagSet())
        return 0;
    std::string strName = SMapFileName(strMapFile).m_strName;
    const int nIndex = pAssets->AddMaterial(strName, -1);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= pAssets->m_asMaterials.size())
        return -1;
    CAssets::SMaterial& sMaterial = pAssets->m_asMaterials[static_cast<size_t>(nIndex)];
    for (const SSuffixChannel& entry : c_asMapSuffixes)
    {
        const bool bHeight = entry.m_szSuffix == nullptr;
        const char* szSuffix = bHeight ? (bHeightInMaterial ? "_VertexDisplacement" : "_Height") : entry.m_szSuffix;
        SMaterialMap& sChannel = sMaterial.Maps[entry.m_eChannel];
        if (!AssignMapIfPresent(strMapFile, szSuffix, sChannel))
            continue;
        if (bHeight)
            SetMapFullScale(sChannel);
        // "_Roughness" holds the inverse of gloss; a "_Gloss" map after it is gloss again.
        if (entry.m_eChannel == eChannelGloss)
            sChannel.TexInvert = std::string(szSuffix) == "_Roughness";
    }
    for (const EMaterialChannel eChannel : {eChannelGloss, eChannelSubsurfaceAmount})
        if (!sMaterial.Maps[eChannel].TexFilename.empty())
            SetMapFullScale(sMaterial.Maps[eChannel]);
    const int nId = sMaterial.ID;
    if (nId < 0)
        return -1;
    pAssets->m_bChanged = true;
    pAssets->RebuildIdMaps();
    if (pAssets->m_pTreeModel != nullptr)
        pAssets->m_pTreeModel->RefreshMaterialReferences(true, true);
    return nId;
}

int CConversionToolsNode::CreateDisplacementAsset(const std::string& strMapFile)
{
    if (g_pSysApp != nullptr && g_pSysApp->IsStateFlagSet())
        return 0;
    const SMapFileName name(strMapFile);
    const std::string strFile = name.WithSuffix("_VertexDisplacement");
    if (!MapFileExists(strFile))
        return -2;
    CGenerator* pGenerator = GetGenerator();
    CTreeModel* pModel = pGenerator != nullptr ? pGenerator->GetTreeModel() : nullptr;
    if (pModel == nullptr)
        return -1;
    CAssets& assets = pModel->GetAssets();
    std::string strName = name.m_strName;
    const int nIndex = assets.AddRoughness(strName, -1);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= assets.m_asRoughness.size())
        return -1;
    CAssets::SRoughness& sRoughness = assets.m_asRoughness[static_cast<size_t>(nIndex)];
    sRoughness.Filename = strFile;
    if (sRoughness.ID < 0)
        return -1;
    assets.m_bChanged = true;
    assets.RebuildIdMaps();
    CAssets::LoadRoughness(sRoughness);
    pModel->RefreshRoughnessReferences(true);
    return sRoughness.ID;
}
