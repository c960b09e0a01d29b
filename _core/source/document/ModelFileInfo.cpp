#include "document/ModelFileInfo.h"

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
