#pragma once
// CBatchedLeafNode: the batch node of a batched-leaf generator (type key "BatchedLeaf"). No node is made per
// leaf: the generator's one batch node places all of its leaves at once, as child placement records sorted
// into a fixed number of batches, one batch skin and buffer per batch and leaf kind. This header holds the
// type's identity, its 92-record property template, its batch records and the batch computation.
#include "generators/ChildPlacement.h"
#include "model/TreeBuffer.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"
#include "oxacommon/OxaBezierSpline.h"

#include <cstdint>
#include <memory>
#include <vector>

class CSplineProperty;
class CTreeModel;
struct SBatchedForceLink;
struct SMeshInfo;

// One kind of leaf the batches hold: one (material, cut-out mesh) pair of one "Leaves:Type" row.
struct SLeafKind
{
        int32_t m_nMaterialId = 0;
        int32_t m_nMeshId = -3; // -3: the material has no cut-out mesh, the model's built-in card is used
        CSplineProperty* m_pWeightProperty = nullptr; // the row's weight column; null when it is no curve
        int32_t m_nBackMaterialId = -1;               // -1 also when the material is not in the library
        int32_t m_nLeafVertexCount = 1;               // of the mesh level used; 1 when the mesh is unknown
        int32_t m_nMeshLevel = 0;                     // the level used, after the fallbacks to a level with vertices
        float m_fBackSpacing = 0.0f;
        OxaBezierSpline m_cSeasonCurve; // the flat curve through (0, 1) and (1, 1) unless the material offers one
        float m_fWeight = 1.0f;         // of the material in its group
};

// The leaves of one kind in one batch. A buffer may draw its slot's skin in place (m_pAttachedSkin): slots
// live behind pointers so that no resize moves a skin a buffer refers to.
struct SLeafBatchSlot
{
        CSkin m_cFrontSkin;
        CTreeBuffer m_cFrontBuffer;
        CSkin m_cBackSkin;
        CTreeBuffer m_cBackBuffer;
        int32_t m_nPlacedLeaves = 0;  // placements given this kind in this batch
        int32_t m_nBuiltLeaves = 0;   // leaves the skin building emitted
        int32_t m_nFrameFailures = 0; // leaves whose frame could not be evaluated
        // Indices of one leaf in the front skin's triangle and quad lists, as the last skin building wrote them.
        uint32_t m_uiLeafIndexCount = 0;
        uint32_t m_uiLeafQuadIndexCount = 0;
        OxaVec3 m_vecParentAnchor = OxaVec3(0.0f, 0.0f, 0.0f); // last parent-sensitivity anchor point
        OxaVec3 m_vecPuffAnchor = OxaVec3(0.0f, 0.0f, 0.0f);   // last parent-puffiness anchor point
        OxaBox m_cBounds;
        // The identifiers the buffers drew with in the last pick pass; -1 none (a cleared pixel, 0, names no slot).
        int32_t m_nPickIdFront = -1;
        int32_t m_nPickIdBack = -1;

        // Empties skins and buffers (keeping their storage), zeroes the counters and the parent anchor marker
        // (the puffiness marker stays), forgets the pick identifiers and empties the bounds. The buffers let go
        // of their skins.
        void Reset();
};

// One batch: the placements of the parent instances one thread gave it, and one slot per leaf kind, in kind
// order.
struct SLeafBatch
{
        ChildPlacementQueue m_queuePlacements;
        std::vector<std::unique_ptr<SLeafBatchSlot>> m_vecSlots;
};

// One buffer a render pass of the batch draws: the buffer, its material and, in the pick pass, its identifier.
struct SBatchDraw
{
        CTreeBuffer* m_pBuffer = nullptr;
        int32_t m_nMaterialId = 0;
        uint32_t m_uiPickId = 0;
};

// One built leaf, for the export: where its vertices and indices are in its slot's front skin.
struct SLeafInstance
{
        const SChildPlacement* m_pPlacement = nullptr;
        const SLeafBatchSlot* m_pSlot = nullptr;
        const SLeafKind* m_pKind = nullptr;
        OxaVec3 m_vecPosition = OxaVec3(0.0f, 0.0f, 0.0f); // the leaf's pivot
        OxaMatrix3 m_matFrame;                             // columns: the leaf's local X, Y and Z axes
        float m_fSize = 0.0f; // 0 for a leaf removed before its mesh was copied (failed weld, near-surface, Quick)
        uint32_t m_uiFirstVertex = 0;
        uint32_t m_uiVertexCount = 0;
        uint32_t m_uiFirstIndex = 0;
        uint32_t m_uiIndexCount = 0;
        uint32_t m_uiFirstQuadIndex = 0;
        uint32_t m_uiQuadIndexCount = 0;
        int32_t m_nLod = 0;
        int32_t m_nMeshId = -3;
        int32_t m_nMeshRow = 0;
};

class CBatchedLeafNode : public TNodeType<CBatchedLeafNode, 92, 1, 2>
{
    public:
        // Record numbers the type's own code addresses.
        enum ERecord
        {
            eRecordLeavesUseActualSize = 0,
            eRecordLeavesSize = 1,
            eRecordLeavesFlip = 2,
            eRecordLeavesWeld = 3,
            eRecordLeavesType = 4,
            eRecordLocalFold = 6,
            eRecordLocalAlign = 7,
            eRecordLocalFace = 8,
            eRecordSensitivityParent = 9,
            eRecordSensitivitySky = 10,
            eRecordFinalUp = 11,
            eRecordFinalRight = 12,
            eRecordFinalOut = 13,
            eRecordDeformFold = 14,
            eRecordDeformCurl = 15,
            eRecordWindScalar = 24,
            eRecordWindGroup = 25,
            eRecordSeasonStartOffset = 26,
            eRecordSeasonTimeScale = 27,
            eRecordSeasonDropTime = 28,
            eRecordSeasonGroundDuration = 32,
            eRecordMeshLod = 37,
            eRecordCollisionWeight = 38,
            eRecordCollisionPivotThreshold = 39,
            eRecordCollisionStyle = 40,
            eRecordCollisionTakeParent = 41,
            eRecordLightmapWeight = 52,
            eRecordWindVfxWeight = 66,
            eRecordWindVfxGroup = 68,
            eRecordLightingStyle = 77,
            eRecordEditGlobalSettings = 85,
            eRecordShadePruningStyle = 88,
            eRecordCollisionIgnoreParent = 90,
            eRecordCount = 92
        };
        // At most this many placements of one generator are shown; the surplus is hidden with one console
        // line. A million leaves keep every slot's vertex count (leaves x vertices of a level) addressable for
        // meshes of up to 4,000 vertices, and their placement records near 120 MB.
        static constexpr uint32_t c_uiMaxLeaves = 1000000;

        CBatchedLeafNode();
        ~CBatchedLeafNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        // The batch node keeps no state in the model file: the generator writes its "Batched" element.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        OxaVec4 GetTypeColor() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;

        // The batch node is never computed as an instance.
        void ComputeGrowth() override;
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        // Nothing attaches to a batched leaf: success, with nothing written.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        bool ShowsCollectionProperties() const override;
        bool AffectsProxyCulling() const override;
        bool DependsOnLightSettings() const override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        // Meshes are not dropped on single batched leaves (-1); the generator-level drop rebuilds the batches.
        int GetMeshPropertyIndex() const override;
        // Unless "Collision:Style" (with the node's edit) is "Knock out others only" or "Nothing".
        bool TakesPartInCollision() const override;
        // Puts the skins' positions back when asked, then registers every leaf with a parent node with the
        // collision pass, one record per leaf under the point of its parent's own parent (BatchedLeafPasses.cpp).
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        // Older files' wind rows carried into the per-wind-type rows.
        void UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties) override;
        // The wind wizard's level for the visual-effects wind type (nothing under another wind type).
        void SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;
        // The eleven rings on the view's point under the mouse, written only into room a caller made: the batch
        // node adds no handles of its own (BatchedLeafHandles.cpp).
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        bool IsCullable() const override;
        bool OffersInheritChoice() const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        int GetManipulatorMode() const override;
        bool IsBatched() const override;
        void ComputeBatch() override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // The batch buffers, drawing, picking and counts. While m_bBuffersStale is set (skins rebuilt after the
        // buffers were) nothing is drawn, picked, collected or counted: the generator rebuilds the buffers first.
        // Every buffer of a slot skin with vertices and triangles is made to draw that skin in place (prepared
        // per batch on the worker threads), then uploaded on the calling thread when a GL context is current;
        // the other buffers are emptied. Clears m_bBuffersStale.
        void BuildBatchVertexBuffers() override;
        void DrawBatched(int nPass, uint32_t* pnPickCounter) override;
        int GetBatchedGeometryKind() const override;
        void CollectBatchedBuffers(std::vector<CTreeBuffer*>& vecBuffers, std::vector<uint32_t>& vecMaterials,
                                   std::vector<bool>& vecLeafFlags) override;
        bool PickBatchInstance(int nLod, uint32_t uiColor, int& nMaterial, int& nKind) override;
        void AddBatchStatistics(int32_t& nTotal, int32_t& nSelected, int32_t& nTotalPrimitive,
                                int32_t& nSelectedPrimitive, OxaBox& boxModel, OxaBox& boxSelection) const override;
        void SetBatchMaterial(int nMaterialId) override;
        // The mesh selector column of every "Leaves:Type" row takes nMeshId (clamped to the column's range).
        void BuildBatchSkins(int nMeshId) override;
        void RefreshBatchBuffers() override;
        // The built leaves of all slots, and that count with thousands separators.
        int CountBatchInstances() const override;
        std::string GetInstanceCountText() const override;
        void GetBatchedLeafScale(float& fLeafScale) const override;
        // Shown, not excluded, not hidden or culled, with a shown generator; the batch node never gets the
        // computed bit that the node test asks for.
        bool IsDisplayable(bool bCheckAncestors) override;
        // The export: one item per built leaf of level 0 and side, each a range of its slot's shared skin.
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        // One instance record per built leaf under its kind's material name; the size is divided by the mesh's
        // reference size (0 for a mesh the library does not hold).
        void ApplyCollisionResult(InstanceListMap& mapInstances) override;

        // The GL-free choices of the drawing. The program of a set of three a render pass draws with: 1 for the
        // pick and second shaded passes (3, 4), 2 for the selection, highlight, edge and second-highlight passes
        // (1, 2, 5, 7, 8, 9), 0 for the others.
        static int PassProgram(int nPass);
        // The geometry kind whose three leaf programs draw the batch: the second set (10) for "Wind:Group" "2",
        // else the first (8).
        int GetProgramKind() const;
        // The shader's pick colour of an identifier: its bytes, lowest first, over 255 as red, green, blue, alpha.
        static OxaVec4 PickColor(uint32_t uiId);
        // A buffer that draws a skin with indices and vertices (its quads under GL_QUADS).
        static bool IsBufferDrawn(const CTreeBuffer& buffer);
        // What a pass draws, without GL: false when it draws nothing at all (stale buffers, passes 1 and 8 of an
        // unselected generator, geometry not shown by the model's display flags); else the drawn buffers in
        // order, front before back, each with its material. The pick pass (3) first forgets the identifiers of
        // the last one, then gives each drawn buffer the counter's next identifier and stores it in the slot.
        bool PlanBatchDraws(int nPass, uint32_t* pnPickCounter, std::vector<SBatchDraw>& vecDraws);

        // The value of the curve property of record nRecord for a leaf about to sit at position x (angle
        // fraction y) on pParent: the generator's parent-position rule with the record number added to the
        // cohesion offset. The plain value without a parent or when the property takes no parent curves; 0 for
        // a record the generator does not have. The cursor (null: no draw) advances by the variance draw.
        float EvaluateAtParentPosition(int nRecord, unsigned* pCursor, CNode* pParent, float x, float y) const;
        // Turns the placements into leaf geometry, filling every slot's skins; with pInstances one record per
        // built leaf is appended, in batch, kind and placement order.
        void BuildSkins(std::vector<SLeafInstance>* pInstances = nullptr);
        // Turns F toward the forces' alignment pull ("Individual": R is F; "Group": R is the parent's frame at
        // angle 0, whose turn F follows). The turn made (new F times the inverse of the old) goes to
        // matRotation and bAligned is set; nothing happens without forces allowed, amount or pull.
        void AlignFrameToForces(bool bUseParentFrame, const OxaVec3& p, const SChildPlacement& sPlacement,
                                OxaMatrix3& F, OxaMatrix3& R, const std::vector<SBatchedForceLink>& vecLinks,
                                bool bAllowForces, bool bMatchParent, OxaMatrix3& matRotation, bool& bAligned);

        // The mesh level a resolution r (clamped to [0, 1]) asks for: trunc(2 - 2r + 0.75), at most 2, at
        // least 0.
        static int RequestedMeshLevel(float r);
        // The vertex count of a level of the mesh, with the fallbacks to a level with vertices (an empty level
        // 2 takes level 1 when that has vertices, every other empty level takes level 0); the level used goes
        // to nLevelUsed.
        static int LeafVertexCount(const SMeshInfo& sMesh, int nLevel, int& nLevelUsed);
        // The number of batches for T threads: ceil(12 / T) x T.
        static int BatchCount(int nThreads);

        std::vector<SLeafBatch> m_vecBatches;
        std::vector<SLeafKind> m_vecLeafKinds;
        bool m_bBuffersStale = false; // set by the batch computation, cleared when the buffers are rebuilt
        float m_fLeafSize = 1.0f;     // the plain "Leaves:Size" of the last skin building
        float m_fLargestLeafSize = 0.0f;
        uint32_t m_uiLeafLimit = c_uiMaxLeaves; // shown placements of the generator at most

    private:
        CTreeModel* GetBatchTreeModel() const;
        // Rebuilds the leaf kinds from the "Leaves:Type" rows for the mesh level.
        void BuildLeafKinds(CTreeModel& model, int nLevel);
        // Sizes the batches to nBatches and the slots of each to the kinds, and resets them.
        void ResetBatches(int nBatches);
        // The placements of the parent generator's instances, in parallel.
        void PlaceLeaves(CGenerator& parent, int nThinning);
        // The season phase and marks of one placement, and its kind; c is the leaf's random cursor.
        void FinishPlacement(SChildPlacement& sPlacement, SLeafBatch& batch, size_t k, int nThinning, CNode* pParent,
                             float fSeasonLight, bool& bReported85);
        // The "Season light" term of the placements on pParent: the largest light of the generator's enabled
        // season-light forces.
        float SeasonLightOnParent(CNode* pParent) const;
        // The weight value v of a kind's weight property for a leaf at x on pParent.
        float KindWeightValue(const SLeafKind& sKind, CNode* pParent, float x) const;
        // Hides every placement past the leaf limit, with one console line naming the generator.
        void EnforceLeafLimit();
        void ClearBatchRecords();
};
