#include "mesh_tools/TexturePackingSources.h"

const STexturePackingSource TexturePackingSources[c_nNumTexturePackingSources] = {
    {true, true, "Empty / Black", "vBlack"},
    {true, true, "White", "vWhite"},
    {true, true, "Color", "sInput.m_vColor"},
    {false, false, "Opacity", "sInput.m_fOpacity"},
    {false, false, "Opacity (noisy)", "fNoisyOpacity"},
    {true, false, "Normal", "sInput.m_vNormal"},
    {true, false, "Normal (flipped green)", "vFlippedGreenNormal"},
    {false, false, "Gloss", "sInput.m_fGloss"},
    {false, false, "Gloss^2", "sInput.m_fGloss * sInput.m_fGloss"},
    {false, false, "Roughness (1-Gloss)", "1.0 - sInput.m_fGloss"},
    {false, false, "Roughness (1-Gloss^2)", "1.0 - sInput.m_fGloss * sInput.m_fGloss"},
    {true, true, "Specular", "sInput.m_vSpecularColor"},
    {false, false, "Metallic", "sInput.m_fMetallic"},
    {true, true, "Subsurface Color", "sInput.m_vSubsurfaceColor"},
    {false, false, "Subsurface Amount", "sInput.m_fSubsurfaceAmount"},
    {true, true, "Subsurface (color*amount)", "vCombinedSubsurface"},
    {false, false, "Ambient Occlusion", "sInput.m_fAmbientOcclusion"},
    {false, false, "Height", "sInput.m_fHeight"},
    {true, true, "Custom", "sInput.m_vCustom"},
    {true, true, "Custom2", "sInput.m_vCustom2"},
};

const std::string TexturePackingShaderPreamble =
    "\tconst float3 vBlack = float3(0,0,0);\n"
    "\tconst float3 vWhite = float3(1,1,1);\n"
    "\tconst float3 vFlippedGreenNormal = float3(sInput.m_vNormal.r, 1.0 - sInput.m_vNormal.g, sInput.m_vNormal.b);\n"
    "\tconst float3 vCombinedSubsurface = sInput.m_vSubsurfaceColor * sInput.m_fSubsurfaceAmount;\n"
    "\tconst float fNoisyOpacity = sInput.m_fOpacity * (sInput.m_fNoise * 2.0 + 1.0) / 3.0;\n";

const std::string TexturePackingComponentNames[4] = {"Red", "Green", "Blue", "Gray"};
const std::string TexturePackingTypeLabels[4] = {"Auto", "Color", "Texture", "Full Texture"};
const std::string TexturePackingTypeNames[4] = {"Auto", "Color", "Texture", "FullTexture"};

int g_nTexturePackingWidgetCount = 0;

void ResetTexturePackingWidgetCount()
{
    g_nTexturePackingWidgetCount = 0;
}

std::string NextTexturePackingSuffix()
{
    std::string strSuffix;
    if (g_nTexturePackingWidgetCount > 0)
        strSuffix = "_tex" + std::to_string(g_nTexturePackingWidgetCount + 1);
    ++g_nTexturePackingWidgetCount;
    return strSuffix;
}

static bool IsSourceIndex(int nSource)
{
    return nSource >= 0 && nSource < c_nNumTexturePackingSources;
}

void TexturePackingChannelExpression(std::string& strOut, int nSource, int nComponent)
{
    strOut.clear();
    if (!IsSourceIndex(nSource))
        return;
    const STexturePackingSource& source = TexturePackingSources[nSource];
    if (!source.m_bVector)
        strOut = source.m_strExpression;
    else if (nComponent == 3)
        strOut = "Luminance(" + source.m_strExpression + ")";
    else if (nComponent >= 0 && nComponent < 3)
        strOut = source.m_strExpression + "." + "rgb"[nComponent];
}

std::string TexturePackingMipGenerationFlag(int nRedSource, int nAlphaSource)
{
    if (IsSourceIndex(nAlphaSource) &&
        TexturePackingSources[nAlphaSource].m_strLabel.find("Opacity") != std::string::npos)
        return "AlphaIsOpacity";
    if (IsSourceIndex(nRedSource) && TexturePackingSources[nRedSource].m_strLabel.find("Normal") != std::string::npos)
        return "RgbIsNormal";
    return {};
}

std::string TexturePackingShaderText(const std::vector<STexturePackingTextureSetup>& vecTextures)
{
    static const char* const s_aszChannels[4] = {".r = ", ".g = ", ".b = ", ".a = "};
    std::string strText = "void TexturePacking(STexturePackingInput sInput, inout STexturePackingOutput sOutput)\n{\n";
    strText += TexturePackingShaderPreamble;
    strText += "\n";
    std::string strExpression;
    for (size_t j = 0; j < vecTextures.size(); ++j)
    {
        const STexturePackingTextureSetup& texture = vecTextures[j];
        const std::string strTarget = "\tsOutput.m_vTexture" + std::to_string(j);
        for (int c = 0; c < 4; ++c)
        {
            TexturePackingChannelExpression(strExpression, texture.m_anSource[c], texture.m_anComponent[c]);
            strText += strTarget + s_aszChannels[c] + strExpression + ";\n";
        }
        strText += strTarget + " = saturate(sOutput.m_vTexture" + std::to_string(j) + ");\n";
        if (texture.m_bSrgb)
            strText += strTarget + ".rgb = LinearTosRgb(sOutput.m_vTexture" + std::to_string(j) + ".rgb);\n";
        strText += "\n";
    }
    strText += "}\n";
    return strText;
}
