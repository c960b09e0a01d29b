#pragma once
// CCardNode: one leaf card (type key "Card"): a copy of one level of its material's cut-out mesh, or of the
// model's standing built-in card, sized, mirrored, turned, deformed, lit, coloured from its parent and aged by
// the season; its 47-record property template, its levels of detail, vertex buffers, collision and export.
#include "nodes/CardNode/CardNodeTemplate.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstddef>
#include <cstdint>

struct SMeshAnchor;
struct SMeshInfo;
struct SMeshLod;
struct SWeldPoint;
class CTreeModel;
class OxaBezierSpline;

// One level of detail of one card. Only the front skin is ever filled.
struct SCardLod
{
        CSkin m_cFront;
        CSkin m_cBack;
        uint8_t m_uiFlags = 0; // bit 0: the level is empty (no geometry, or collapsed into the level below)

        bool IsEmpty() const { return (m_uiFlags & 1u) != 0; }
        void SetEmpty(bool bEmpty) { m_uiFlags = static_cast<uint8_t>(bEmpty ? m_uiFlags | 1u : m_uiFlags & ~1u); }
};

class CCardNode : public TNodeType<CCardNode, eCardRecordCount, 3, 2>
{
    public:
        // Bits of m_uiLeafFlags.
        static constexpr uint8_t c_uiCardFlipped = 1u << 0;
        static constexpr uint8_t c_uiCardWelded = 1u << 1;
        // m_nMeshId: the material has no cut-out mesh, or the material is not in the model.
        static constexpr int32_t c_nMeshBuiltInCard = -3;
        static constexpr int32_t c_nMeshUnknownMaterial = -10;
        // m_nMaterialId when no material passed the season test.
        static constexpr int32_t c_nNoMaterial = -9;

        CCardNode();
        ~CCardNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        static const char* GetGeneratorIconPath();

        void BuildPropertyTemplate() override;
        // Builds the template from the first nRows rows of the table (all of them in the program); another
        // count than the type's ends the process.
        void BuildPropertyTemplate(size_t nRows);
        static void FillPropertyTemplate(SNodeTypeTemplate& sTemplate, size_t nRows);

        // The node core's state, then "AltOffset" when the offset is not 0 and the node is saved in full.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // Small queries.
        float GetLength() const override;
        float GetGeometrySize() const override;
        float GetLeafSize(bool bUsePlacedPosition, bool bFromGeometry, OxaVec3& vecCentre) const override;
        bool UsesSeasonMaterials() const override;
        // The material the node uses: the generator's pick for alternative 0, 0 for -1, otherwise the alternative.
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;
        bool IsBillboard() const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        int GetWindPropertyIndex() const override;
        int GetManipulatorMode() const override;
        // The node-edit handles: six records from the node's first handle index.
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void FillCardManipulators(std::vector<SManipulatorHandle>& vecHandles);
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;

        // Children on the anchors of the card's mesh row (none on the built-in card).
        bool IsMeshBased() const override;
        void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset, int nAnchorChoice,
                         float fFirst, float fLast) override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        // The mesh row whose anchors children use: null when the card is not placed, has no skin, sits on the
        // built-in card or its row is culled or missing.
        const SMeshLod* GetAnchorRow() const;
        // The "Leaves:Type" rows of an older layout's settings, as the leaf mesh takes them over.
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;

        // Wind presets and lightmap resets (asked on the generator's template node with its property list, or
        // on the nodes of a tree).
        // After the wind type changed: "Wind:Scalar" back to 1 with its default curves.
        void ApplyWindType(int nWindType) override;
        // Drops this node's edit of "Wind:Scalar", then its children's.
        void ClearWindEdits() override;
        // The preset of a wind level: above 1 only a non-zero "Wind:Scalar" becomes 0; otherwise "Wind:Group"
        // takes the level and the scalar's profile starts at 1 (level 1) or 0 (level 0).
        void SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual) override;
        // Drops this node's edit of "Lightmap:Weight" (an undo step when it had one), then its children's.
        void ResetLightmapScalars() override;
        // "Lightmap:Weight" to 0 with a flat parent curve at 1.
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // Placement and geometry.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        float GetSeasonPosition(bool& bFallen, bool& bGone) const override;
        // The season in [0, 1]; bDropped when it is past "Season:Drop time". bOther is never set.
        float ComputeSeason(bool& bDropped, bool& bOther) const;
        // A cube about the pivot that holds the mesh's first level at the card's size in any turn.
        void UpdateCardBounds();

        // Skin building. ChooseMeshLod answers the mesh row (-2: culled at this resolution) and c.
        int ChooseMeshLod(const SMeshInfo* pMesh, bool bAllowCull, float x, float* pC = nullptr) const;
        void BuildCardSkin(int nMeshId, CSkin& skin, const OxaMatrix3& matFrame, float fResolution);

        // Levels of detail.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        void ComputeLodGeometry(int nLevel, bool bCollapse, float fResolution, float fPositionScale,
                                float fLodPositionScale, const SVisibilityInfo& sInfo, bool bFlag) override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        SCardLod* GetLodRecord(int nLevel);

        // Vertex buffers, drawing, collision and export.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;
        bool TakesPartInCollision() const override;
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        void CollisionUpdate() override;
        void ApplyCollisionResult(InstanceListMap& mapInstances) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;

        SCardLod m_sLod0;
        SCardLod* m_pLods = nullptr; // levels 1 to n - 1 (level k is element k - 1); null until allocated
        int32_t m_nLodRecordCount = 0;
        OxaMatrix3 m_matCardFrame; // the card's orientation frame
        float m_fSeason = 0.0f;
        OxaVec3 m_vecPivot = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecColor = OxaVec3(0.0f, 0.0f, 0.0f);
        float m_fSize = 1.0f;
        int32_t m_nMaterialId = -1;
        int32_t m_nMeshId = -1;
        int32_t m_nBackMaterialId = -1;
        SWeldPoint* m_pWeld = nullptr; // made the first time welding is on
        uint8_t m_uiLeafFlags = 0;

        // Effective values of a record for this node (the value with the node's edit of it).
        float GetEffectiveFloat(int nRecord) const;
        bool GetEffectiveBool(int nRecord) const;
        int GetEffectiveOption(int nRecord) const;
        // An integer with the edit's value added (seeds, offsets and the vertex-colour styles).
        int GetOffsetInt(int nRecord) const;
        // The edit value of a record's node edit; 0 without an edit.
        int32_t GetEditValue(int nRecord) const;
        const OxaBezierSpline* GetRecordProfile(int nRecord) const;
        const OxaBezierSpline* GetRecordEditCurve(int nRecord) const;
        // The generator's curve of the record at x clamped to [0, 1], with the node's edit curve when it has one.
        float RecordCurveValue(int nRecord, float x) const;
        CTreeModel* GetCardTreeModel() const;
        // The mesh an id names: the model's standing built-in card for -3, else the mesh asset (null without).
        const SMeshInfo* FindCardMesh(int nMeshId) const;

    private:
        void EmptyLod0();
        // The anchor's three skin vertices, corners 1 and 2 read swapped on a flipped card; false (nothing
        // written) when the anchor's triangle or a corner lies outside the level-0 skin.
        bool GetAnchorCorners(const SMeshAnchor& sAnchor, uint32_t (&auiCorners)[3]) const;
        void ReportAnchorOutOfBounds() const;
};
