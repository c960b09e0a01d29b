#include "export_dialog/TexturePackerWriter.h"

#include "oxacommon/OxaXMLFileWriter.h"

#include <cstdio>

bool IsUsableTexturePackerName(const std::string& strName)
{
    if (strName.empty() || strName == "." || strName == "..")
        return false;
    for (const char c : strName)
    {
        const auto uc = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || uc < 0x20 || uc == 0x7f)
            return false;
    }
    return true;
}

STexturePackerFiles WriteTexturePacker(const std::string& strFolder, const std::string& strName,
                                       const std::vector<STexturePackingTextureSetup>& vecTextures)
{
    STexturePackerFiles files;
    files.m_strDescriptionPath = strFolder + strName + ".xml";
    const size_t nDot = files.m_strDescriptionPath.rfind('.');
    const std::string strBase = files.m_strDescriptionPath.substr(0, nDot);
    const size_t nSlash = strBase.find_last_of("/\\");
    files.m_strName = nSlash == std::string::npos ? strBase : strBase.substr(nSlash + 1);

    OxaXMLFileWriter writer;
    if (!writer.Open((strBase + ".xml").c_str(), "Grovanith Texture Packer", false))
        return files;
    FILE* pShader = std::fopen((strBase + ".fx").c_str(), "wb");
    if (pShader == nullptr)
        return files;

    writer.BeginElement("GrovanithTexturePacker");
    writer.AddAttribute("Shader", files.m_strName + ".fx");
    for (size_t j = 0; j < vecTextures.size(); ++j)
    {
        const STexturePackingTextureSetup& texture = vecTextures[j];
        writer.BeginElement(("Texture" + std::to_string(j)).c_str());
        writer.AddAttribute("Suffix", texture.m_strSuffix);
        const bool bKnownType = texture.m_nType >= 0 && texture.m_nType < 4;
        writer.AddAttribute("Type", bKnownType ? TexturePackingTypeNames[texture.m_nType] : TexturePackingTypeNames[0]);
        const std::string strFlag = TexturePackingMipGenerationFlag(texture.m_anSource[0], texture.m_anSource[3]);
        if (!strFlag.empty())
            writer.AddAttribute("MipGenerationFlag", strFlag);
        writer.EndElement();
    }
    const std::string strShader = TexturePackingShaderText(vecTextures);
    const bool bShaderWritten = std::fwrite(strShader.data(), 1, strShader.size(), pShader) == strShader.size();
    const bool bShaderClosed = std::fclose(pShader) == 0;
    const bool bDescriptionWritten = writer.Close();
    files.m_bWritten = bShaderWritten && bShaderClosed && bDescriptionWritten;
    return files;
}
