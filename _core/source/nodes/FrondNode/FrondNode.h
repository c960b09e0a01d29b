#pragma once
// CFrondNode: a frond (type key "Frond"): flexible blades, or bent copies of a mesh asset, grown along a stretch
// of the parent's spine. Its 100-record property template, its per-node state, its model-file addition, the
// visibility, action and tab handling of its properties; the choice of its mesh level with the services of the
// mesh's anchors, and its season value.
#include "nodes/FrondNode/FrondNodeTemplate.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SMeshInfo;
struct SMeshLod;

// One level of detail of one frond: the front and back skin.
struct SFrondLod
{
        static constexpr uint8_t c_uiInvalid = 1u << 0;

        CSkin m_cFront;
        CSkin m_cBack;
        uint8_t m_uiFlags = 0; // bit 0: the record is invalid
};

// The shape parameters one section of a mesh frond varies by (one record per variant of the mesh level).
struct SFrondSectionVariance
{
        float m_fFold = 0.0f;
        float m_fGravity = 0.0f;
        float m_fCurl = 0.0f;
        float m_fRoll = 0.0f;
};

class CFrondNode : public TNodeType<CFrondNode, eFrondRecordCount, 3, 2>
{
    public:
        // Bits of m_uiFrondFlags.
        static constexpr uint8_t c_uiFrondFlipped = 1u << 0;      // the frond is flipped across ("Material:Flip")
        static constexpr uint8_t c_uiFrondHasBackSkin = 1u << 2;  // a back skin exists
        static constexpr uint8_t c_uiFrondGrowthDriven = 1u << 3; // the growth pass drives the shape
        // The auxiliary pair of "Material:Frond": the generator's material choice and the "AltOffset" value.
        static constexpr int c_nMaterialSlot = 0;
        // The mesh level answer that stands for "no geometry of the mesh" (the placeholder is drawn instead).
        static constexpr int c_nNoMeshLevel = -2;
        // The mesh id that stands for "no mesh".
        static constexpr int32_t c_nNoMesh = -3;

        CFrondNode();
        // Frees the further level records; the skins, sections and variance records go with their members.
        ~CFrondNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        // The node core's state, then "AltOffset" when the material slot value is not 0.
        void SaveXml(OxaXMLInterface& xml) override;
        // Reads "AltOffset" (0 when missing) and marks the placement for recomputation.
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        // "Common:Clear node edits" and the node's "Lighting:Global Adjustments:Edit global settings...".
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        OxaVec4 GetTypeColor() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        std::string GetSeedDisplayName(int nSeed) const override;
        void BuildPropertyTemplate() override;
        // Builds the template from the first nRows rows of the table; a count other than the full table ends the
        // process with an internal error (the value slots rely on it).
        void BuildPropertyTemplate(size_t nRows);
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;

        // Offers its children no frame yet.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // The mesh asset's services (children at the anchors of the mesh level, colour and wind there, the rib
        // wind level, the wind extents).
        bool IsMeshBased() const override;
        void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset, int nAnchorChoice,
                         float fFirst, float fLast) override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        int GetWindLevel() const override;
        void CollectWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                                float& fLeafScale) override;
        // The season value in [0, 1]; both flags tell whether the season has dropped the frond.
        float GetSeasonPosition(bool& bFallen, bool& bDropped) const override;

        // The mesh level to use of pMesh (null: no mesh) for x, normally the "Dynamic LOD:Mesh" value; -2 for no
        // geometry of the mesh (the generator's placeholder is drawn instead).
        int ChooseMeshLod(const SMeshInfo* pMesh, float x) const;
        // The "Dynamic LOD:Mesh" value the anchor services choose the level with.
        float GetDynamicLodMeshValue() const;

        // The generator icon, under the application folder.
        static const char* GetGeneratorIconPath();
        // Fills the template statics from the first nRows rows of the property table (generated from
        // tools/frond_template/).
        static void FillPropertyTemplate(SNodeTypeTemplate& sTemplate, size_t nRows);

        std::vector<SFrondSectionVariance> m_vecSectionVariance;
        SFrondLod m_sLod0;
        SFrondLod* m_pLods = nullptr;  // levels 1 to n (level k is element k - 1); null until set up
        int32_t m_nLodRecordCount = 0; // the elements of m_pLods
        int32_t m_nFrontMaterialId = -1;
        int32_t m_nBackMaterialId = -1;
        int32_t m_nMeshId = -1; // -3: no mesh
        int32_t m_nMeshLevel = -1;
        float m_fMaxWidth = 0.0f;
        float m_fSeason = 0.0f;
        uint8_t m_uiFrondFlags = 0;

    private:
        // The effective value of a record: the generator's value with the node's edit of it.
        float GetEffectiveFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        int GetEffectiveOption(int nRecord) const { return GetNodeEffectiveOption(*this, nRecord); }
        // An integer record with the integer offset of the node's edit added.
        int GetOffsetInt(int nRecord) const;
        // The level whose anchors the services read, or null when the frond has nothing to read (no mesh, not
        // placed, no level-0 skin) or the level is "no level" or outside the mesh.
        const SMeshLod* GetAnchorLevel() const;
        // The three corner vertices of an anchor triangle (corners two and three swapped on a flipped frond);
        // false when the anchor or its triangle lies outside the level or the skin.
        bool GetAnchorCorners(const SMeshLod& sLevel, int nAnchorIndex, uint32_t (&auiCorners)[3]) const;
        void ReportAnchorOutOfBounds() const;
};
