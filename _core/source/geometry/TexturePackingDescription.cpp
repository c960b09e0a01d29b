/*
 * Turns the name of a texture packing into its parsed description and the folder it was found in.
 * FindTexturePackingDescription vets the name, reads each candidate folder's file as bounded text
 * and passes that text to the parser; the first one that parses wins. The outputs are reset before
 * any work, so a failed call leaves no half-filled description behind.
 */
#include "geometry/TexturePackingDescription.h"

#include <QFile>
#include <QString>
#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace
{
bool EqualsNoCase(const char* szValue, const char* szWanted)
{
    return QString::fromUtf8(szValue).compare(QLatin1String(szWanted), Qt::CaseInsensitive) == 0;
}

// An unknown or empty word falls through to eAuto, so a misspelt type does not make the whole
// description fail.
STexturePackingSlot::EType SlotType(const char* szType)
{
    if (EqualsNoCase(szType, "Color"))
        return STexturePackingSlot::eColor;
    if (EqualsNoCase(szType, "Texture"))
        return STexturePackingSlot::eTexture;
    if (EqualsNoCase(szType, "FullTexture"))
        return STexturePackingSlot::eFullTexture;
    return STexturePackingSlot::eAuto;
}

// The name is joined into a path, so it has to be a plain file name: "a/b" and ".." are refused,
// and so is "a..b". An embedded NUL could cut the path short.
bool IsSafePackingName(const std::string& strName)
{
    return !strName.empty() && strName.find_first_of("/\\") == std::string::npos &&
           strName.find("..") == std::string::npos && strName.find('\0') == std::string::npos;
}
} // namespace

// Counts down from the top because gaps are allowed: with only slots 0 and 3 present the answer is
// 4, and slots 1 and 2 keep their places as absent ones.
int STexturePackingDescription::SlotCount() const
{
    for (int i = c_nTexturePackingSlots; i > 0; --i)
        if (Slots[static_cast<size_t>(i - 1)].Present)
            return i;
    return 0;
}

bool ReadTexturePackingFile(const std::string& strPath, std::string& strText)
{
    strText.clear();
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(c_nTexturePackingFileLimit))
        return false;
    // Asking for one byte beyond the limit catches a file that grew after the size check or
    // reports too small a size: 1048577 bytes read means too large.
    const QByteArray bytes = file.read(static_cast<qint64>(c_nTexturePackingFileLimit) + 1);
    if (bytes.size() > static_cast<qsizetype>(c_nTexturePackingFileLimit))
        return false;
    strText.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

bool ReadTexturePackingDescription(const std::string& strText, STexturePackingDescription& sDescription)
{
    sDescription = STexturePackingDescription();
    if (strText.size() > c_nTexturePackingFileLimit)
        return false;
    pugi::xml_document document;
    if (!document.load_buffer(strText.data(), strText.size(), pugi::parse_default, pugi::encoding_auto))
        return false;
    const pugi::xml_node root = document.document_element();
    if (std::strcmp(root.name(), "GrovanithTexturePacker") != 0)
        return false;
    STexturePackingDescription sRead;
    sRead.Shader = root.attribute("Shader").as_string();
    sRead.ForceTextures = EqualsNoCase(root.attribute("ForceTextures").as_string(), "true");
    for (int i = 0; i < c_nTexturePackingSlots; ++i)
    {
        const std::string strElement = "Texture" + std::to_string(i);
        const pugi::xml_node element = root.child(strElement.c_str());
        // A skipped element leaves its slot just like a missing one: not present, with defaults.
        if (!element || EqualsNoCase(element.attribute("Skip").as_string(), "true"))
            continue;
        STexturePackingSlot& sSlot = sRead.Slots[static_cast<size_t>(i)];
        sSlot.Present = true;
        sSlot.Suffix = element.attribute("Suffix").as_string();
        sSlot.Type = SlotType(element.attribute("Type").as_string("Auto"));
        const char* szMip = element.attribute("MipGenerationFlag").as_string();
        sSlot.RgbIsNormal = EqualsNoCase(szMip, "RgbIsNormal");
        sSlot.AlphaIsOpacity = EqualsNoCase(szMip, "AlphaIsOpacity");
    }
    sDescription = std::move(sRead);
    return true;
}

bool FindTexturePackingDescription(const std::string& strName, const std::string& strBuiltInDir,
                                   const std::string& strUserDataDir, STexturePackingDescription& sDescription,
                                   std::string& strFolder)
{
    sDescription = STexturePackingDescription();
    strFolder.clear();
    if (!IsSafePackingName(strName))
        return false;
    // The order decides: a user's file is used only when the built-in folder has no valid
    // description of that name.
    std::vector<std::string> vecFolders;
    if (!strBuiltInDir.empty())
        vecFolders.push_back(strBuiltInDir);
    if (!strUserDataDir.empty())
        vecFolders.push_back(strUserDataDir + "/texture_packing");
    for (const std::string& strDir : vecFolders)
    {
        std::string strText;
        if (!ReadTexturePackingFile(strDir + "/" + strName + ".xml", strText))
            continue;
        // The root is checked for every folder: a file that is no description is never used.
        if (ReadTexturePackingDescription(strText, sDescription))
        {
            strFolder = strDir;
            return true;
        }
    }
    return false;
}
