#pragma once
// CFinNode: a bark fin (type key "Fin"): a small mesh piece (peeling bark, a scale, a flake) that stands on or
// leans away from the skin of its parent. A fin takes a material and a mesh from its "Fins:Type" list, bends,
// curls, scales and roughens the mesh and wraps it onto the parent's surface through the parent's frame and a ray
// onto the parent's skin. Its 46-record template (generated from tools/fin_template/), rows, tabs and model-file
// addition; the skin builder; the compute stages; the handles, buffers, export and collision hooks.
#include "nodes/FinNode/FinNodeTemplate.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CTreeModel;
class OxaBezierSpline;
struct SMeshInfo;
struct SWeldPoint;

// One level of detail of one fin: the front and the back skin.
struct SFinLod
{
        static constexpr uint8_t c_uiEmpty = 1u << 0; // the record holds no geometry for its level

        CSkin m_cFront;
        CSkin m_cBack;
        uint8_t m_uiFlags = 0;

        bool IsEmpty() const { return (m_uiFlags & c_uiEmpty) != 0; }
        void SetEmpty(bool bEmpty)
        {
            m_uiFlags = static_cast<uint8_t>(bEmpty ? (m_uiFlags | c_uiEmpty) : (m_uiFlags & ~c_uiEmpty));
        }
};

// What the growth preview keeps of a fin between its passes; made on placement while the preview is on.
struct SFinGrowthRecord
{
        float fStartPosition = 0.0f; // t at placement
        float fStartAngle = 1.0f;    // the angle around the parent at placement
        float fStartTime = 0.0f;
        OxaVec3 vecPlacementPosition{0.0f, 0.0f, 0.0f};
        float fFullSize = 1.0f;   // "Fins:Size" at the last full build
        float fScaleAlong = 1.0f; // the scale factor along the parent at the last full build
        float fCurlOffset = 0.0f;
        float fFoldOffset = 0.0f;
        float fProgress = 0.0f;       // the growth value g
        float fGrowthPosition = 0.0f; // the position along the parent used while growing
        bool bMayGrow = false;
        OxaVec3 vecAnchor{0.0f, 0.0f, 0.0f}; // the parent's anchor at the growing position
        float fSpeed = 1.0f;
        bool bParentStartAndEnd = false;
        float fSeason = 0.0f;
};

class CFinNode : public TNodeType<CFinNode, eFinRecordCount, 3, 2>
{
    public:
        // Bits of m_uiFinFlags.
        static constexpr uint8_t c_uiFinFlipped = 1u << 0;     // the fin is mirrored
        static constexpr uint8_t c_uiFinHasBackSkin = 1u << 1; // the back skin is in use
        static constexpr uint8_t c_uiFinGrowthPass = 1u << 3;  // set while the growth pass builds
        // The auxiliary pair of "Fins:Type": the generator's entry choice and the "AltOffset" value.
        static constexpr int c_nMaterialSlot = 0;
        // The mesh ID of the model's built-in fin mesh (its standing "Simple leaf").
        static constexpr int32_t c_nDefaultMesh = -3;
        // The handles a fin adds to the manipulator's list.
        static constexpr int c_nHandleCount = 7;
        // Message ids.
        static constexpr int32_t c_nMessageAttachFailed = 56;
        static constexpr int32_t c_nMessageVertexEditsLost = 104;

        CFinNode();
        ~CFinNode() override;

        // Identity and template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        bool CanHaveChildren() const override { return false; }
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        static const char* GetGeneratorIconPath();

        // Model file: the node core's state, then "AltOffset" while the override is set.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;

        // Nothing attaches to a fin.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // Small answers.
        float GetGeometrySize() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        bool AffectsProxyCulling() const override;
        bool UsesSeasonMaterials() const override;
        int GetAlignmentMode() const override;
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;
        // The effective "Fins:Type" entry: the "AltOffset" override when set (-1 standing for 0), else the
        // generator's choice.
        int32_t GetMaterialChoice() const;
        int GetManipulatorMode() const override;
        bool HasEditableGeometry() const override;
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        OxaMatrix3 GetFrame(int nVertex) const override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        void ApplyWindType(int nWindType) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;
        void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace,
                                    int nLevel) override;

        // Compute stages.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        void ComputeGrowth() override;
        // The fin's season value in [0, 1]; a fin is never dropped by the season.
        float GetSeasonPosition(bool& bFallen, bool& bDropped) const override;
        // Whether the fin is mirrored by "Fins:Flip" with its node override and the sibling draw.
        bool DecideFlip() const;
        // The mesh ID the mesh selector of material nMaterialId resolves to (-8, -9, -10 pick from the material's
        // cut-out meshes; anything that names no mesh gives the built-in mesh, -3).
        int32_t ResolveMeshSelector(int32_t nMaterialId, int32_t nSelector) const;

        // The skin of one level from one mesh (-3: the built-in mesh); see the source for the steps.
        void BuildFinSkin(int32_t nMeshId, SFinLod& sRecord, int nLevel, float fLodFraction, float fSeason);
        // The fold (in the x-z plane) and the curl (in the y-z plane) of a scaled mesh point p, F and C their amounts;
        // the three frame vectors (when given) take the curl turn, then the fold turn.
        void FoldAndCurl(OxaVec3& p, float F, float C, OxaVec3* pFrame) const;
        // The level of pMesh the build uses; bDefault comes back true when the built-in mesh takes its place.
        int ChooseMeshLevel(const SMeshInfo& sMesh, float fLodFraction, bool& bDefault) const;

        // Levels of detail.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        bool IsLodEmpty(int nLod) const override;
        // Record k (0 the node's own), or null beyond the allocated records.
        SFinLod* GetLodRecord(int nLevel);
        const SFinLod* GetLodRecord(int nLevel) const;
        int GetLodRecordCount() const { return m_nLodRecordCount; }

        // Buffers, skin lists, overlay, instances and export.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;
        void ApplyCollisionResult(InstanceListMap& mapInstances) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;

        // Collision: the fin's record (its box over its own positions) and the knock-out.
        bool TakesPartInCollision() const override;
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        void CollisionUpdate() override;
        bool HasCollisionGeometry() const override;

        // Handles: "Start angle", "Roll", "Size", "Fold", "Curl", "Position" and "Rotation".
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void UpdateHandles(std::vector<SManipulatorHandle>& vecHandles);

        const OxaVec3& GetAnchorPosition() const { return m_vecAnchorPosition; }
        int32_t GetMaterialId() const { return m_nMaterialId; }
        int32_t GetFirstMaterialId() const { return m_nFirstMaterialId; }
        float GetSeasonValue() const { return m_fSeason; }
        bool IsFlipped() const { return (m_uiFinFlags & c_uiFinFlipped) != 0; }
        const SFinGrowthRecord* GetGrowthRecord() const { return m_pGrowth.get(); }

        // The most vertices one fin level may hold: mesh levels come from files.
        static constexpr uint64_t c_uiMaxFinVertices = 4u * 1024u * 1024u;

    private:
        float GetEffectiveFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        int GetEffectiveOption(int nRecord) const { return GetNodeEffectiveOption(*this, nRecord); }
        // A record's profile curve at x: the node's edit curve over the generator's, else the generator's alone;
        // fMissing without either.
        float ProfileValue(int nRecord, float x, float fMissing = 1.0f) const;
        CTreeModel* GetModel() const;
        void FreeLodRecords();
        // A build with non-finite results: the level is emptied with one warning per node and computation.
        void WarnNonFinite();
        // The front-skin vertices the index list names, with the bone of the parent at the fin.
        void StampBones(CSkin& skin) const;

        SFinLod m_sLod0;
        SFinLod* m_pLods = nullptr;    // levels 1 .. n - 1 (level k is element k - 1)
        int32_t m_nLodRecordCount = 0; // the elements of m_pLods
        OxaVec3 m_vecAnchorPosition{0.0f, 0.0f, 0.0f};
        int32_t m_nMaterialId = -1;
        int32_t m_nMeshId = -1; // -3 after resolution: the built-in mesh
        int32_t m_nFirstMaterialId = -1;
        std::unique_ptr<SWeldPoint> m_pPlacementHint; // the parent's search hint; made on the first placement
        std::unique_ptr<SFinGrowthRecord> m_pGrowth;  // only while the model's growth preview is on
        uint8_t m_uiFinFlags = 0;
        float m_fSeason = 0.0f;
        bool m_bNonFiniteWarned = false;
};
