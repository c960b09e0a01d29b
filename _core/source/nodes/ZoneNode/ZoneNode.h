#pragma once
// CZoneNode: an area of the scene (type key "Zone") in which the children of the generators below it are placed,
// each anchoring at a point of the zone instead of a point of a branch. Without meshes a zone is a disc of a given
// radius, pushed out from its place on the parent, turned and sized; with "Meshes:Enable" it takes the shape of a
// mesh asset, and its children then sit on the mesh's triangles, picked at random with weights from forces and
// areas, filtered by their generator's placement masks, tilted towards the surface and sunk into it. The zone mesh
// can become part of the tree's geometry ("Meshes:Include in model").
#include "nodes/core/NodeType.h"
#include "nodes/core/NodeTypeStatics.h"
#include "nodes/core/Skin.h"

#include <map>
#include <vector>

struct SZoneTriangle
{
        uint32_t m_uiFirstIndex = 0; // in the LOD-0 skin's triangle index list; the corners are it and the next two
        float m_fWeight = 0.0f;
        float m_fArea = 0.0f;
};

// The candidate triangles that pass one list of masks, in the order of the zone's triangle table.
struct SZoneMaskCache
{
        std::vector<SZoneTriangle> m_vecTriangles;
};

class CZoneNode : public TNodeType<CZoneNode, 34, 3, 2>
{
    public:
        enum ERecord
        {
            eRecordMeshSize = 0,
            eRecordUseActualSize = 1,
            eRecordAlignment = 2,
            eRecordHang = 3,
            eRecordUpRotation = 4,
            eRecordOutRotation = 5,
            eRecordRightRotation = 6,
            eRecordMaxDistance = 7,
            eRecordMinDistance = 8,
            eRecordExponent = 9,
            eRecordDistance = 10,
            eRecordAngle = 11,
            eRecordMeshesEnable = 12,
            eRecordIncludeInModel = 13,
            eRecordMeshes = 14,
            eRecordAoOffset = 15,
            eRecordAoContrast = 16,
            eRecordAoMin = 17,
            eRecordAoMax = 18,
            eRecordRadius = 19,
            eRecordInfluenceOfForces = 20,
            eRecordIterationScale = 21,
            eRecordAdaptToMasks = 22,
            eRecordSurfaceAdhesion = 23,
            eRecordConstantSink = 24,
            eRecordSlopeBasedSink = 25,
            eRecordLevelOfDetail = 26,
            eRecordApplyWind = 27,
            eRecordAreaInfluence = 28,
            eRecordPlaceAtOrigin = 29,
            eRecordLightmapWeight = 30,
            eRecordFanOutChildren = 31,
            eRecordAlignAmount = 32,
            eRecordAlignStyle = 33,
            eRecordCount = 34
        };
        // Bits of m_nZoneFlags.
        static constexpr uint8_t c_uiZoneHasMeshSkins = 0x1;
        static constexpr uint8_t c_uiZoneCollection = 0x2; // the mesh is a collection, used untransformed
        // The zone mesh keeps its levels of detail 0 to 2.
        static constexpr int c_nMaxLodSkins = 3;
        // The most placement attempts one child makes on a masked mesh ("Meshes:Growth:Iteration scale" times the
        // candidate count is clamped to it), so a huge scale cannot stall the placement.
        static constexpr int c_nMaxAnchorAttempts = 1 << 20;

        CZoneNode();
        ~CZoneNode() override;

        // Identity, template, model-file state and pane answers (ZoneNode.cpp).
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        // The mesh variant of the icon while the generator's "Meshes:Enable" is on.
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        // The node state, the mesh override ("AltOffset", whenever set), and, for a shown zone outside autosaves
        // and undo records, the mesh skins ("ZoneMesh" or "Branch" skins, LODs 1 and 2 in "LODs"/"LOD") and the
        // ambient-occlusion settings, both only while the root embeds geometry.
        void SaveXml(OxaXMLInterface& xml) override;
        // Reads back the override and at most three skins' stored occlusion ("LODs" "Count" outside 0 to 2 is
        // ignored).
        void LoadXml(OxaXMLInterface& xml) override;
        // The first changed node-edit row recomputes the node or its geometry and the model.
        void PropertiesChanged() override;
        // In node edit mode the ambient-occlusion rows stay hidden.
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;
        // A dropped mesh switches "Meshes:Enable" on, a dropped material "Meshes:Include in model"; the hidden mesh
        // list takes drops.
        bool UsesZoneAssets() const override;
        void OnMeshAssetAssigned(const std::vector<OxaProperty*>& vecProperties) override;
        void OnMaterialAssigned(const std::vector<OxaProperty*>& vecProperties) override;
        // The mesh: the node-edit override (-1 none, -2 kept as -2) or the generator's pick.
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;
        // Children start from a zone as trunks start from the ground.
        bool IsAreaType() const override;

        // Placement (ZonePlacement.cpp): centre, frame, radius, and the mesh skin with its triangle table or the two
        // disc skins.
        bool ComputePlacement() override;
        // Marks the zone as model geometry while its mesh is included in the model.
        void ComputeGeometry() override;

        // Anchor points (ZoneAnchors.cpp): a point of the disc, or of a mesh triangle with bMode (the mesh flag).
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                 float fPosition, float fRoll) override;
        // The anchor on the zone mesh for seeds t, the roll fraction and the seed ID, filtered by the generator's
        // masks; false when no sample is accepted.
        bool ComputeWeightedTriangleAnchorPoint(OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                                float t, float fRoll, uint32_t uiSeedId, CGenerator* pGenerator);
        // Empties the mask cache, then the children's.
        void ClearMaskCache() override;

        // Services (ZoneServices.cpp).
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        bool IsDisplayable(bool bCheckAncestors) override;
        bool IsPlacementHelper() const override;
        // The world-building export: a placed, shown zone grows the bounds by its own box; it adds no instances.
        void CollectProxyGeometry(WorldInstanceMap& mapInstances, int nNameSource, OxaBox& boxBounds,
                                  const std::string& strFolder) override;
        float GetLength() const override;
        float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        int GetGeometryType() const override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        int GetAlignmentMode() const override;
        float GetAlignmentStrength() const override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        // The largest and smallest value the generator's first curve can take ("LOD basis data").
        void BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& vecCurves) override;
        // The generator's pair, or null after an internal-error line (a generator whose basis was never built).
        const LeafLodBasis* GetZoneLodBasis(const CGenerator* pGenerator) const;
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        int GetManipulatorMode() const override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        bool HasMeshSkins() const { return (m_nZoneFlags & c_uiZoneHasMeshSkins) != 0; }
        // The mesh the zone's buffers and skins name: the effective "Meshes:Meshes" value.
        int32_t GetMeshMaterial() const;

        OxaVec3 m_vecCenter;
        float m_fDistance = 0.0f;
        // Defined before the first placement that computes them (a disc of radius 1).
        float m_fRadius = 1.0f;
        float m_fArea = 6.2831855f;
        std::vector<CSkin> m_vecLodSkins; // index 0 the most detailed
        float m_fMinHeight = 0.0f;
        float m_fMaxHeight = 0.0f;
        std::vector<SZoneTriangle> m_vecTriangles;
        std::map<std::vector<int>, SZoneMaskCache> m_mapMaskCache;
        std::map<const CGenerator*, LeafLodBasis> m_mapLodBasis;
        OxaVec3 m_vecPlaneNormal{0.0f, 0.0f, 1.0f};
        float m_fPlaneOffset = 0.0f;
        CSkin m_sOutlineSkin;
        CSkin m_sDiscSkin;
        uint8_t m_nZoneFlags = 0;

    private:
        // Placement steps (ZonePlacement.cpp).
        void PlaceCentreAndFrame();
        void ComputeRadius();
        // False when the mesh asset is missing.
        bool BuildMeshSkin();
        void BuildTriangleTable();
        void BuildDiscSkins();
        void StoreBounds();
        // The disc answer of EvaluateFrame.
        void EvaluateDiscFrame(OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame, float& fDistance,
                               float& fAttachRadius, float t, float fRoll) const;
        // The candidates of a mask list: the cached entry, built by the pre-filter on first use (under the lock).
        const std::vector<SZoneTriangle>& FindMaskedTriangles(const std::vector<int>& vecMasks);
};
