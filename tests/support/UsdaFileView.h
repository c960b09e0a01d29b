#pragma once
// A reader of USD's text form ("#usda 1.0") for the tests, written from the format's grammar: layer metadata, prims
// (specifier, type, name, metadata, properties and children), attributes (type, variability, custom, default value,
// time samples, connections, metadata) and relationships (list operation, targets, metadata). Values stay as the
// file wrote them (numbers as their text), so a test reads each at the precision its type names: a float attribute's
// numbers through Floats() read back bit for bit. Comments, both quote styles, triple-quoted texts and the "@@@" form
// of asset paths are understood; variant sets are not.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SUsdaDictionaryEntry;

struct SUsdaValue
{
        enum EKind
        {
            eNone,       // None
            eNumber,     // strText: the number as written
            eString,     // strText: the text with its escapes resolved
            eIdentifier, // true, false and other bare words
            eAsset,      // strText: the asset path
            ePath,       // strText: the path between < and >
            eTuple,      // ( ... )
            eList,       // [ ... ]
            eDictionary  // { type key = value ... }
        };
        EKind eKind = eNone;
        std::string strText;
        std::vector<SUsdaValue> vecItems;
        std::vector<SUsdaDictionaryEntry> vecEntries;

        // Every number inside the value, depth first, read as the named type (NaN and infinities included).
        std::vector<float> Floats() const;
        std::vector<double> Doubles() const;
        std::vector<int> Ints() const;
        // The strings (or tokens) of a list, or the one string.
        std::vector<std::string> Strings() const;
        // The paths of a path or a list of paths.
        std::vector<std::string> Paths() const;
        // Items of a list (or the value itself when it is no list).
        size_t Count() const { return eKind == eList ? vecItems.size() : 1; }
        const SUsdaValue* Find(const std::string& strKey) const; // a dictionary's entry
};

struct SUsdaDictionaryEntry
{
        std::string strType; // "string", "int[]", "dictionary" ...
        std::string strKey;
        SUsdaValue value;
};

using SUsdaMetadata = std::map<std::string, SUsdaValue>;

struct SUsdaAttribute
{
        std::string strName;
        std::string strTypeName;    // "point3f[]"
        std::string strVariability; // "", "uniform", "varying" or "config"
        bool bCustom = false;
        bool bHasDefault = false;
        SUsdaValue defaultValue;
        bool bHasSamples = false;
        std::vector<std::pair<double, SUsdaValue>> vecSamples; // in file order
        bool bHasConnections = false;
        std::vector<std::string> vecConnections;
        SUsdaMetadata mapMetadata;

        const SUsdaValue* Sample(double dTime) const;
};

struct SUsdaRelationship
{
        std::string strName;
        std::string strListOp; // "", "prepend", "append", "delete", "add"
        bool bCustom = false;
        bool bHasTargets = false;
        std::vector<std::string> vecTargets;
        SUsdaMetadata mapMetadata;
};

struct SUsdaPrim
{
        std::string strSpecifier; // "def", "over", "class"
        std::string strTypeName;
        std::string strName;
        std::string strPath;
        SUsdaMetadata mapMetadata;
        std::vector<SUsdaAttribute> vecAttributes;       // in the order first declared
        std::vector<SUsdaRelationship> vecRelationships; // likewise
        std::vector<std::string> vecPropertyOrder;       // names of both, in file order
        std::vector<std::unique_ptr<SUsdaPrim>> vecChildren;

        const SUsdaAttribute* Attribute(const std::string& strName) const;
        const SUsdaRelationship* Relationship(const std::string& strName) const;
        std::vector<std::string> ChildNames() const;
};

class CUsdaFileView
{
    public:
        bool ReadFile(const std::string& strPath);
        bool Parse(const std::string& strText);
        const std::string& GetError() const { return m_strError; }

        const SUsdaMetadata& LayerMetadata() const { return m_mapLayerMetadata; }
        const SUsdaValue* LayerMetadatum(const std::string& strKey) const;
        const std::vector<std::unique_ptr<SUsdaPrim>>& RootPrims() const { return m_vecRootPrims; }
        const SUsdaPrim* FindPrim(const std::string& strPath) const;
        // Every prim, parents before their children, siblings in file order.
        std::vector<const SUsdaPrim*> AllPrims() const;

    private:
        std::string m_strError;
        SUsdaMetadata m_mapLayerMetadata;
        std::vector<std::unique_ptr<SUsdaPrim>> m_vecRootPrims;
        std::map<std::string, const SUsdaPrim*> m_mapPrims;
};
