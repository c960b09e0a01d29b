#pragma once
// The object hierarchy of an export: one entry per scene object an export item stands for (and its ancestor nodes),
// each with a unique path of names, its depth, its anchor frame in export space and its spine points as text. The
// exporters that write extra attributes (USD, Alembic, the game twins) number the entries and write their paths,
// frames and spines as tables that every face points into.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CNode;
class CTreeGeometry;
class OxaDisplayObject;
struct STreeGeometryItem;

struct SExportHierarchyEntry
{
        int32_t Index = -1; // the position in the numbered tables; -1 until numbered, and for late entries
        int32_t Depth = -1; // 1 at the top; -1 for an object registered without its ancestors
        std::string Path;   // names joined by "/", never beginning with "/"; empty for an unauthored entry
        std::string Spine;  // "{x, y, z}" texts joined by ", "
        double Frame[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; // rows: X, Y, Z, position
};

class CExportHierarchy
{
    public:
        // An object's key: its address as a number. An item that stands for no scene object of its own is keyed by
        // its owner's number plus its instance index.
        static uintptr_t KeyOf(const void* pObject) { return reinterpret_cast<uintptr_t>(pObject); }
        static uintptr_t KeyOf(const STreeGeometryItem& sItem);

        // Registers every item of the geometry (in item order, ancestors first), then sets the frames and spines in
        // a breadth-first pass over the batch tree, then numbers the entries in key order. With
        // bFullOwnerEntries an owner first met in the frame pass (of an item, so also of its vertices, or of a
        // batch) gets its path and depth too; otherwise it stays an unauthored entry (no path, depth -1), which
        // readers take as no element.
        void Build(const CTreeGeometry& geometry, bool bFullOwnerEntries = false);
        void Clear();

        const std::map<uintptr_t, SExportHierarchyEntry>& Entries() const { return m_mapEntries; }
        // The entry of a key; one is added unnumbered (index and depth -1) when the key is missing.
        const SExportHierarchyEntry& Find(uintptr_t uiKey) { return m_mapEntries[uiKey]; }
        // The numbered entries' paths, frames and spines, in index order.
        std::vector<std::string> Paths() const;
        std::vector<std::string> Spines() const;
        std::vector<const SExportHierarchyEntry*> Numbered() const;

    private:
        void RegisterItem(const STreeGeometryItem& sItem, const CNode* pRoot);
        const SExportHierarchyEntry& RegisterNode(const CNode* pNode, const CNode* pRoot);
        SExportHierarchyEntry& AddEntry(uintptr_t uiKey, std::string strName, const CNode* pParent, const CNode* pRoot);

        std::map<uintptr_t, SExportHierarchyEntry> m_mapEntries;
        std::map<std::string, int> m_mapNameCounts;
        int32_t m_nNumbered = 0;
};
