#pragma once
// The node-type pattern: what every node type declares once (GUIDs, type key, display name, icon, object
// size) and the class-level statics that form its property template (seed names, property records, the
// order in which generators create the properties, the name-to-index map, the record count). The template
// is built on the first BuildPropertyTemplate call and kept until the process ends.
#include "Node.h"
#include "OxaTexture.h"
#include "PropertyRecord.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>


struct SNodeTypeTemplate
{
        std::vector<std::string> m_vecSeedNames;
        std::vector<SPropertyRecord> m_vecRecords;
        std::vector<int> m_vecOrder; // a permutation of the record indices
        std::map<std::string, int> m_mapIndex;
        uint32_t m_uiRecordCount = 0;
};

// A type's template is inconsistent when its builder wrote another number of order entries than it made
// records: then the type prints "<alert>[INTERNAL ERROR - <node name>]<szShortName> template does not have
// matching property order and property record vectors." and the process ends at once with status -1.
void CheckPropertyTemplate(const CNode& node, const char* szShortName, uint32_t uiRecordCount, size_t nOrderEntries);

// Empties the map and enters every record's name with its index in record order, so that for a name used
// twice the later record's index stands.
void FillPropertyIndexMap(const std::vector<SPropertyRecord>& vecRecords, std::map<std::string, int>& mapIndex);

// The change handler that node types run for their node-edit properties: nothing while the node-edit
// properties are being synchronised; otherwise the node base's handler, then the reactions the records'
// flags ask for (pane refresh, invalidation, buffer rebuild, hand-drawn resynchronisation).
void RunNodeTypePropertiesChanged(CNode& node);

// The generator icon of one node type, kept until the process ends (the texture cache is made before it, so
// that the cache outlives it).
class CNodeTypeIcon
{
    public:
        // szIconPath: the icon file under the application folder ("/../app_data/...").
        explicit CNodeTypeIcon(const char* szIconPath);
        // Loads the icon while the texture holds none (a failed load is tried again at the next call), then
        // binds it as the 2-D texture.
        void Bind();

    private:
        const char* m_szIconPath;
        OxaTexture m_texture;
};

// Whether a property name contains "Forces:".
bool IsForcesPropertyName(const std::string& strName);

// The factories of node type T. An array comes from the array form of new and must go back through
// DeleteNodeArray of the same type; an empty array is null.
template <class T> CNode* CreateNodeArray(uint32_t nCount)
{
    return nCount > 0 ? new T[nCount] : nullptr;
}

template <class T> void DeleteNodeArray(CNode* pFirst)
{
    if (pFirst)
        delete[] static_cast<T*>(pFirst);
}
