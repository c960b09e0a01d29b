#include "document/ModelFileInfo.h"

#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaQuietFileLoad.h"
#include "oxacommon/OxaXMLInterface.h"

#include <cstring>
#include <pugixml.hpp>

namespace
{
// The first element of that name in document order, or an empty node.
pugi::xml_node FindModelFileElement(const pugi::xml_node& start, const char* szName)
{
    return start.find_node([szName](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::strcmp(node.name(), szName) == 0;
    });
}
} // namespace

std::map<std::string, std::string> ReadModelFileInfo(const std::string& strPath)
{
    std::map<std::string, std::string> mapInfo;
    OxaQuietFileLoadScope quiet;
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strPath))
        return mapInfo;
    const pugi::xml_node document = xml.GetCurrentElement().root();

    // The preview block stands at the head of the file for readers like this one: items with "Key" and
    // "Value" children.
    if (const pugi::xml_node preview = FindModelFileElement(document, "Preview"); preview)
    {
        if (const pugi::xml_node info = preview.child("Info"); info)
        {
            for (const pugi::xml_node& item : info.children("Item"))
            {
                const std::string strKey = item.child_value("Key");
                const std::string strValue = item.child_value("Value");
                if (!strKey.empty() && !strValue.empty())
                    mapInfo[strKey] = strValue;
            }
            return mapInfo;
        }
    }
    // Older files carry it only with the root node: items with "Key" and "Value" attributes.
    if (const pugi::xml_node treeInfo = FindModelFileElement(document, "TreeInfo"); treeInfo)
    {
        for (const pugi::xml_node& item : treeInfo.children("Item"))
        {
            const std::string strKey = item.attribute("Key").as_string();
            const std::string strValue = item.attribute("Value").as_string();
            if (!strKey.empty() && !strValue.empty())
                mapInfo[strKey] = strValue;
        }
    }
    return mapInfo;
}

std::vector<unsigned char> ReadModelFileThumbnail(const std::string& strPath)
{
    OxaQuietFileLoadScope quiet;
    OxaMasterXMLInterface xml;
    if (!xml.LoadFile(strPath))
        return {};
    const pugi::xml_node preview = FindModelFileElement(xml.GetCurrentElement().root(), "Preview");
    const char* szText = preview ? preview.child_value("Thumbnail") : "";
    // Base64 without line breaks: four symbols per three bytes, the "=" padding standing for missing ones.
    const size_t nSymbols = std::strlen(szText);
    size_t nPadding = 0;
    while (nPadding < 2 && nPadding < nSymbols && szText[nSymbols - 1 - nPadding] == '=')
        ++nPadding;
    const size_t nBytes = nSymbols / 4 * 3 - (nSymbols % 4 == 0 ? nPadding : 0);
    std::vector<unsigned char> vecBytes(nBytes);
    if (nBytes == 0 || !DecodeBase64(szText, vecBytes.data(), nBytes))
        return {};
    return vecBytes;
}
