#pragma once
// The node-type pattern: what every node type declares once (GUIDs, type key, display name, icon, object
// size) and the class-level statics that form its property template (seed names, property records, the
// order in which generators create the properties, the name-to-index map, the record count). The template
// is built on the first BuildPropertyTemplate call and kept until the process ends.
#include "nodes/core/Node.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/OxaTexture.h"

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
// flags ask for (pane refresh, invalidation, buffer rebuild, hand-drawn resampling and resynchronisation). With
// bRestartsCollision the buffer-rebuild flag asks the model for a new collision pass instead (types whose
// collision settings carry that flag). With bInvalidatesParent a record that recomputes the node recomputes its
// parent node as well (types whose result the parent's other children see).
void RunNodeTypePropertiesChanged(CNode& node, bool bRestartsCollision = false, bool bInvalidatesParent = false);

// The change handler of node types whose node-edit rows act one at a time: nothing while the rows are being
// synchronised or when the node has none; otherwise the node base's handler, then only the first record (in
// record order) whose row changed: its flags recompute the node or its subtree, the model recomputes, and a
// record that rebuilds the pane of a selected node does so when the node is selected.
void RunFirstChangedRecordReaction(CNode& node);

// The mesh that a node's auxiliary pair nSlot stands for: the node-edit override when one is set (-1 standing for
// no mesh, 0), else the generator's pick.
int32_t ResolveNodeMeshChoice(const CNode& node, int nSlot);
// The effective value of a mesh record: the offset of the node's edit of it when that is set (-1 standing for 0),
// else the value slot.
int32_t GetNodeEffectiveMeshValue(const CNode& node, int nRecord);
// The override of a node's mesh choice in its model-file element: the integer child "AltOffset", written only
// while an override is set and read as 0 when the child (or the element) is missing.
void WriteMeshOverrideXml(OxaXMLInterface& xml, int32_t nOverride);
int32_t ReadMeshOverrideXml(const OxaXMLInterface& xml);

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

// The frame that node types without a spine of their own offer their children: with a valid position the
// node's position, frame and start frame, distance 0 and the node's attachment radius, and true; otherwise
// false with the outputs untouched.
bool EvaluatePlacedNodeFrame(const CNode& node, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                             float& fDistance, float& fAttachRadius);

// A node's effective value of record nRecord: the value slot with the node's edit of it. A Real edit is an
// offset added to the value; a Boolean or option edit is an override (0 none, e stands for e - 1; for a
// Boolean 1 on and any other value off). A numeric Integer (a count, a seed, a step) adds the edit's integer.
float GetNodeEffectiveFloat(const CNode& node, int nRecord);
bool GetNodeEffectiveBool(const CNode& node, int nRecord);
int GetNodeEffectiveOption(const CNode& node, int nRecord);
int GetNodeEffectiveInt(const CNode& node, int nRecord);

// Draws the node position as one point of size 8 in the colour; bOverEverything draws it with the depth range
// [0, 0] and restores [0, 1] afterwards. Needs a current GL context.
void DrawNodePositionPoint(const OxaVec3& vecPos, const OxaVec4& vecColor, bool bOverEverything);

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

// The per-node block and the pattern operations that every node type answers the same way, for node type T
// with nRecords property records, nSeeds random seeds and an auxiliary block of nAux integers. The block
// follows the node base's fields: the value slots (value 0, edit index -1), the auxiliary block and the seed
// cursors (zero). T supplies its identity, its template builder and its behaviour. TBase, a CNode or a class
// derived from it, holds what several node types share beyond the pattern.
template <class T, int nRecords, int nSeeds, int nAux, class TBase = CNode> class TNodeType : public TBase
{
    public:
        TNodeType() { this->m_pPropertyValues = m_aValues; }

        CNode* CreateNew() const override { return new T; }
        // Node types carry child generators unless they say otherwise.
        bool CanHaveChildren() const override { return true; }
        CNode* CreateArray(uint32_t nCount) const override { return CreateNodeArray<T>(nCount); }
        uint32_t GetObjectSize() const override { return sizeof(T); }
        std::vector<std::string>& GetSeedNames() const override { return GetTemplate().m_vecSeedNames; }
        std::vector<SPropertyRecord>& GetPropertyRecords() const override { return GetTemplate().m_vecRecords; }
        std::vector<int>& GetPropertyOrder() const override { return GetTemplate().m_vecOrder; }
        std::map<std::string, int>& GetPropertyIndexMap() const override { return GetTemplate().m_mapIndex; }
        int32_t* GetSeedCursor(int nSeed) override
        {
            return nSeed >= 0 && nSeed < nSeeds ? &m_anSeedCursors[nSeed] : nullptr;
        }
        // The auxiliary pair of slot k is elements k and k + 1 of the block.
        void SetAuxPrimary(int nSlot, int32_t nValue) override
        {
            if (IsAuxSlot(nSlot))
                m_anAux[nSlot] = nValue;
        }
        void SetAuxSecondary(int nSlot, int32_t nValue) override
        {
            if (IsAuxSlot(nSlot))
                m_anAux[nSlot + 1] = nValue;
        }
        bool IsAuxSecondaryUnset(int nSlot) const override { return GetAuxSecondary(nSlot) == 0; }
        int32_t GetAuxPrimary(int nSlot) const override { return IsAuxSlot(nSlot) ? m_anAux[nSlot] : 0; }
        int32_t GetAuxSecondary(int nSlot) const override { return IsAuxSlot(nSlot) ? m_anAux[nSlot + 1] : 0; }

        // The type's template statics, empty until the type's BuildPropertyTemplate fills them.
        static SNodeTypeTemplate& GetTemplate()
        {
            static SNodeTypeTemplate s_sTemplate;
            return s_sTemplate;
        }

    protected:
        static bool IsAuxSlot(int nSlot) { return nSlot >= 0 && nSlot + 1 < nAux; }

        SNodePropertyValue m_aValues[nRecords];
        int32_t m_anAux[nAux] = {};
        int32_t m_anSeedCursors[nSeeds] = {};
};
