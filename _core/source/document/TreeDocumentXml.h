#pragma once
// Small helpers shared by the document's writers and readers: object identifiers as base64 children, and
// the key under which the reader's table keeps an identifier.
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaXMLInterface.h"

#include <map>
#include <string>
#include <vector>

namespace pugi
{
class xml_node;
} // namespace pugi

class OxaPropertyContainer;

// Index of the model file's collection (g_astrObjectGroupNames) that holds objects of this kind; -1 for any
// other object.
int DocumentCollectionOf(OxaPropertyContainer* pObject);

inline void WriteDocumentGuid(OxaXMLInterface& xml, const char* szName, const SGuid& guid)
{
    xml.WriteChildBinary(szName, &guid, sizeof(SGuid));
}

// The identifier of the named child; the null identifier when it is missing or damaged.
inline SGuid ReadDocumentGuid(const OxaXMLInterface& xml, const char* szName)
{
    SGuid guid;
    if (!xml.ReadChildBinary(szName, &guid, sizeof(SGuid)))
        return SGuid();
    return guid;
}

// The text an identifier child holds.
inline std::string EncodeDocumentGuid(const SGuid& guid)
{
    return EncodeBase64(&guid, sizeof(SGuid));
}

inline std::string DocumentGuidKey(const SGuid& guid)
{
    return std::string(reinterpret_cast<const char*>(&guid), sizeof(SGuid));
}

// A new random identifier.
SGuid NewDocumentGuid();
// Gives every object element of the named collections under root a fresh identifier, and every element text
// that names one of them (its GUID, link ends, node parents, force generator lists) the new one. mapTexts
// holds identifier texts replaced by given ones (objects that stand for objects of the open model).
void RenewDocumentGuids(pugi::xml_node root, const std::vector<std::string>& vecCollections,
                        std::map<std::string, std::string> mapTexts);

// The most generators a model may hold, a file read into it included: real trees have tens, rarely a few
// hundred. A file that would pass it is refused before any of its generators is made.
constexpr int c_nMaxDocumentGenerators = 2000;
// The "Generator" elements of the "Generators" child of xml's current element; without bWithRoot those of the
// root type ("Tree") are left out, as a template or an import adds none of them.
int CountDocumentGenerators(const OxaXMLInterface& xml, bool bWithRoot);
// False, after an alert naming the file, when nInModel generators and the file's nInFile would pass the bound.
bool CheckDocumentGeneratorCount(const std::string& strPath, int nInModel, int nInFile);

class OxaMasterXMLInterface;
// Loads the file into xml; reports a missing or unreadable file with the tag ("<alert>" or "<error>").
bool LoadDocumentFile(OxaMasterXMLInterface& xml, const std::string& strPath, const char* szTag);
// Refuses files of a newer major version (reported); files of a newer minor version pass with a warning.
bool CheckDocumentFileVersion(const OxaXMLInterface& xml, const std::string& strPath);
// The root element of the document that holds the node.
pugi::xml_node DocumentRootElement(const pugi::xml_node& node);
