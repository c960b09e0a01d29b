#pragma once
// CLeafNode: the older leaf: a camera-facing card or a mesh copy on its parent (type key "Leaf"). The type is
// deprecated (every placement reports so to the generator) but still computes, saves and reads back fully.
// Here: identity, members, effective values, the model-file form, the 77-record template and its rows and
// buttons, the placement with its bounds and level-of-detail drop, the collision state, the geometry stage (card
// or mesh skin), the drawing and the export.
#include "nodes/LeafNode/LeafNodeTemplate.h"
#include "nodes/core/NodeType.h"

#include <cstdint>
#include <set>
#include <vector>

class CSkin;
class CTreeModel;
struct SMeshInfo;
struct SWeldPoint;

// One level of detail of one leaf.
struct SLeafLod
{
        static constexpr uint8_t c_uiDropped = 1u << 0; // the leaf is left out at this level
        static constexpr uint8_t c_uiSpare = 1u << 1;   // only ever cleared

        CSkin* m_pSkin = nullptr; // owned; null when the level has no geometry
        uint64_t m_uiReserved0 = 0;
        uint64_t m_uiReserved1 = 0;
        uint8_t m_uiFlags = 0;
};

class CLeafNode : public TNodeType<CLeafNode, eLeafRecordCount, eLeafSeedCount, 2>
{
    public:
        // Bits of m_uiLeafFlags.
        static constexpr uint8_t c_uiLeafFlipped = 1u << 0;
        static constexpr uint8_t c_uiLeafAttached = 1u << 1; // sits on the parent's surface
        static constexpr uint8_t c_uiLeafFacing = 1u << 2;   // a camera-facing card
        // Effective geometry: 0 a card, -3 the library's built-in mesh, -2 names nothing, else a mesh asset.
        static constexpr int32_t c_nGeometryCard = 0;
        static constexpr int32_t c_nGeometryBuiltIn = -3;
        static constexpr int32_t c_nGeometryNone = -2;
        static constexpr int c_nLeafGeometrySlot = 0;
        static constexpr int c_nMessageDeprecated = 105;

        CLeafNode();
        ~CLeafNode() override;

        // Identity.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool CanHaveChildren() const override { return false; }
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        static const char* GetGeneratorIconPath();

        // The template (LeafNodeTemplate.cpp).
        void BuildPropertyTemplate() override;
        static void FillPropertyTemplate(SNodeTypeTemplate& sTemplate);
        static void DeriveLeafRecordFlags(SPropertyRecord& sRecord, int nRecord, int nParentPreset, int nProfilePreset,
                                          bool bCurve, int eEdit, bool bRowList);

        // The model file.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;

        // Rows, tabs, buttons and resets (LeafNodeProperties.cpp).
        void PropertiesChanged() override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;
        void ApplyWindType(int nWindType) override;
        void ClearWindEdits() override;
        void SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // The three node-edit handles (LeafManipulators.cpp): none before the leaf has level-of-detail records.
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void BuildManipulators(std::vector<SManipulatorHandle>& vecHandles);

        // Small queries.
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;
        bool IsCullable() const override { return true; }
        bool AffectsProxyCulling() const override { return true; }
        int GetGeometryType() const override { return 5; }
        bool TurnsCardsToCamera() const override { return true; }
        int GetManipulatorMode() const override { return 2; }
        bool UsesWind(const std::vector<OxaProperty*>& /*vecProperties*/) const override { return true; }
        int GetWindPropertyIndex() const override { return eLeafRecordWindScalar; }
        // Nothing attaches to a leaf.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // Placement, bounds and level-of-detail drop (LeafPlacement.cpp).
        bool ComputePlacement() override;
        void UpdateBounds();
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        void BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& vecCurves) override;
        const SLodBasis* GetLodBasis(CGenerator* pGenerator) const override;
        bool IsDroppedFromLod() const;

        // The lighting anchors (LeafAnchors.cpp): the point the global smoothing turns away from (false, and the
        // origin, when the parent curve cannot be evaluated) and the point a fraction a of the leaf's path
        // distance back down the hierarchy (the origin when there is none).
        bool FindGlobalLightingAnchor(OxaVec3& vecPoint) const;
        OxaVec3 FindHierarchyAnchor(float a) const;

        // The geometry stage (LeafGeometry.cpp): one level-of-detail record, a card or a mesh skin.
        void ComputeGeometry() override;
        // The flip rule: the node's own "Leaves:Flip" row decides first (1 flipped, 2 not), else every other
        // leaf of a flipping generator (the even instance numbers).
        bool ResolveLeafFlip() const;
        // The twelve wind floats: the parent's wind at the leaf's attachment, or the wind type's fixed values.
        void FillLeafWindData(float* afWind) const;
        // Float 11 of every vertex: the table entry that "Cards:Leaf card offset B" picks.
        float GetLeafRandomValue() const;

        // Card leaves (LeafCard.cpp).
        void BuildLeafCard();
        void ComputeCardLightingNormal(OxaVec3& n, OxaVec3& t, OxaVec3& b) const;
        // The "Lighting:Range" remap of a lighting vector, shared by cards and mesh leaves.
        OxaVec3 ApplyLightingRange(const OxaVec3& v) const;

        // Mesh leaves (LeafMeshOrientation.cpp, LeafMeshSkin.cpp, LeafMeshNormals.cpp). The orientation turns a
        // copy of the node's frame; bUnify says the out and right rotations turn the other way. nFacingSide is
        // the placement's facing side (0 keep, 1 turn, other values by the roll).
        OxaMatrix3 OrientLeafMesh(bool& bUnify, int nFacingSide) const;
        // Sizes a mesh leaf (camera-facing bit, width and height) for geometry g.
        void SizeLeafMesh(int32_t g);
        // The mesh level of geometry g copied into the first level's skin through frame F; false (and an
        // empty skin) when the mesh or its level cannot be used.
        bool BuildLeafMeshSkin(int32_t g, const OxaMatrix3& F, bool bFlipped);
        void SmoothLeafMeshNormals(CSkin& skin, const OxaVec3& vecCentroid) const;
        // The built-in leaf mesh (-3) or the library's mesh of id g; null when there is none.
        const SMeshInfo* FindLeafMesh(int32_t g) const;

        // Drawing and export (LeafExport.cpp).
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;
        void ApplyCollisionResult(InstanceListMap& mapInstances) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        // The vertex-buffer kind by wind group: 7 or 9 for a camera-facing leaf, 8 or 10 for a mesh leaf in the world.
        int GetLeafBufferKind() const;

        // Collision state (LeafCollision.cpp).
        float GetLeafSize(bool bUsePlacedPosition, bool bFromGeometry, OxaVec3& vecCentre) const override;
        void SetCulled(bool bCulled) override;
        OxaVec3 ApplyLeafCulling(const OxaVec3& vecPoint) override;
        void ResetCollisionSpread() override;
        float GetCollisionCullScalar() const override;
        float GetCollisionSpreadScalar() const override;

        // Effective per-node values.
        float GetEffectiveFloat(int nRecord) const;
        bool GetEffectiveBool(int nRecord) const;
        int GetEffectiveOption(int nRecord) const;
        // The material of the node: "Leaves:Type" with its edit (-1 standing for no material).
        int32_t GetEffectiveMaterial() const;
        // The geometry the node uses: the override when one is set (-1 a card, -2 kept), else the generator's pick.
        int32_t GetEffectiveGeometry() const;
        // The generator's curve of a record at t clamped to [0, 1], the node's edit curve in its place when it has one.
        float RecordCurveValue(int nRecord, float t) const;
        // Whether the node carries any per-node edit or a trim.
        bool HasNodeEdits() const;
        bool IsTrimmed() const;
        CTreeModel* GetLeafTreeModel() const;

        // The geometry pair is the aux pair of slot 0 (GetAuxPrimary: the Geometry of the node's "Leaves:Type"
        // row; GetAuxSecondary: the node-edit override, saved as "AltOffset", 0 none), and the three seeds are
        // the seed cursors of the node-type block. The type's own members follow.
        std::vector<SLeafLod> m_vecLods;
        OxaVec3 m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecOriginalPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecGlobalUp = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecCollisionOffset = OxaVec3(0.0f, 0.0f, 0.0f);
        float m_fPivotX = 0.0f;
        float m_fPivotY = 0.0f;
        float m_fWidth = 0.0f;
        float m_fHeight = 0.0f;
        OxaVec4 m_vecRotation = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f); // unit axis and angle in degrees
        SWeldPoint* m_pWeldPoint = nullptr;                      // owned; made at the first welded placement
        uint8_t m_uiLeafFlags = 0;

    private:
        // Deletes the skin of every level, keeping the records.
        void DeleteLodSkins();
        // Points every level's skin at the leaf's point.
        void AnchorLodSkins();
};
