#pragma once
// CBranchMeshNode: a mesh asset used where a generated branch would stand (type key "BranchMesh"): a trunk, a
// branch, a root flare, a stump. Each node picks a mesh and material, is placed on its parent (or follows the
// branch found through its parent chain), stands in a box when it has no mesh and offers points on its surface and
// its mesh's anchors to its own children.
#include "nodes/BranchMeshNode/BranchMeshNodeTemplate.h"
#include "nodes/BranchMeshNode/MeshNodeRecord.h"
#include "nodes/core/NodeType.h"

#include <memory>
#include <string>
#include <vector>

class CBranchNode;
struct SMeshInfo;
struct SMeshLeafReference;

class CBranchMeshNode : public TNodeType<CBranchMeshNode, eBranchMeshRecordCount, 3, 2>
{
    public:
        // The auxiliary pair of "Mesh:Material": the generator's choice and the node's override.
        static constexpr int c_nMaterialSlot = 0;
        static constexpr int32_t c_nMessageNoMesh = 67;
        static constexpr int32_t c_nMessageNoSeasonMaterial = 68;
        static constexpr int32_t c_nMessageAnchorOutOfBounds = 69;
        static constexpr int32_t c_nMessageVertexEditsLost = 104;
        // ChooseMeshLod's answer when there is no mesh level to use.
        static constexpr int c_nNoMeshLod = -2;
        // Bits of m_uiMeshFlags.
        static constexpr uint8_t c_uiFlagAnchors = 1u << 0;  // the chosen mesh level has anchor points
        static constexpr uint8_t c_uiFlagWeldRan = 1u << 1;
        static constexpr uint8_t c_uiFlagWeldFailed = 1u << 2;
        static constexpr uint8_t c_uiFlagBaking = 1u << 3;

        CBranchMeshNode();
        ~CBranchMeshNode() override;

        // Identity and template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        OxaVec4 GetTypeColor() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        static const char* GetGeneratorIconPath();
        void BuildPropertyTemplate() override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        void PropertiesChanged() override;

        // What the node answers of itself.
        bool IsBranchMeshType() const override { return true; }
        CNode* GetOwningBranch() override { return nullptr; }
        bool IsMeshBased() const override { return (m_uiMeshFlags & c_uiFlagAnchors) != 0; }
        bool CanBeStitched() const override { return true; }
        void GetStitchSkins(int nLod, CSkin*& pBackup, CSkin*& pSkin) override;
        bool IsStitchTargetValid() const override { return m_nRenderMaterialId <= 0; }
        void SetStitchFlag(bool bFlag) override;
        void SetMeshLod(int nLod) override { m_nRemovedTriangles = nLod; }
        float GetLength() const override;
        float GetAttachmentLength() const override;
        float GetGeometrySize() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        int GetMaterialForProperty(int nCode, int& nUvArea) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        bool FollowsTimeline() const override { return false; }
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp = OxaVec3(0.0f, 0.0f, 1.0f),
                               const OxaVec3& vecRight = OxaVec3(1.0f, 0.0f, 0.0f),
                               const OxaVec3& vecView = OxaVec3(0.0f, 1.0f, 0.0f)) override;
        int GetManipulatorMode() const override { return 0; }
        bool SupportsDisplacementPaint() const override { return true; }
        bool SupportsVertexColorPaint() const override { return true; }
        CSkin* GetPaintSkin(int nLevel) override;
        bool GetPaintCoordinates(int nFirstIndex, OxaVec2& vecUv, float& fVScale, OxaVec3& vecNormal, float fU,
                                 float fV) const override;
        float GetBrushScale(const OxaVec3& vecPoint, float fParameter, OxaVec3& vecNormal) const override;
        bool HasEditableGeometry() const override { return true; }
        int GetGeometryGroupCount() const override { return 1; }
        std::string GetGeometryGroupName(int nGroup) const override;
        OxaMatrix3 GetFrame(int nVertex) const override;

        // Vertex buffers and export geometry.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const override;
        // Vertex frames, the weld's rings with their arrows (red when the weld failed) and, for the node under edit,
        // the weld's ray list; then the children's overlays.
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        // The weld rings as drawn: two 64-point strips of the ring radius across the mesh's length axis at the ring
        // centres, and the four connecting lines with their arrow heads (pairs of ends) seen along vecView.
        void GetWeldRingOverlay(const OxaVec3& vecView, std::vector<OxaVec3> (&avecRings)[2],
                                std::vector<OxaVec3>& vecLines) const;

        // The bake buttons: at generator level (one selected mesh only), at node level, and the node core's
        // "Common:Clear node edits".
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // The size the stitches bake at: the material's largest map by "Tools:Resolution"; (0, 0) without maps.
        void GetStitchBakeSize(float& fWidth, float& fHeight) const;
        // Bakes the node and the stitches below it in bake style into maps the user names; the chosen file name,
        // empty when cancelled or when nothing could be baked.
        std::string BakeStitchMaps();
        // Bakes and makes a library material of the written maps; its ID, 0 when nothing was baked, -1 when the
        // material could not be made.
        int32_t CreateStitchMaterial();
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;
        // The buffer kind "Wind:Apply" chooses: 15 for a mesh that keeps still, 0 for one that sways as a branch.
        int32_t GetBufferKind() const;
        // The material the node is drawn and exported in: the render material once one is set, else its own.
        int32_t GetDrawnMaterial() const;

        // Levels of detail: level 0 in the node, the higher ones in an array from AllocateLodRecords.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        SMeshNodeRecord* GetLodRecord(int nLod);
        int GetLodRecordCount() const { return m_nLodRecordCount; }
        // The mesh level to use for mesh index m ("Dynamic LOD:Mesh index"); c_nNoMeshLod for no mesh, for a
        // mesh without levels, or when the resolution asks for none while nothing below the generator shows.
        int ChooseMeshLod(const SMeshInfo* pMesh, float fMeshIndex) const;

        // Compute stages.
        bool ComputePlacement() override;
        void ComputeGeometry() override;
        // Level k (0 = full detail) of the node's levels of detail: the mesh mapped again for the level's mesh
        // index, or collapsed onto the node (fLodPosition is the level's value along the LOD range).
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        bool IsLodEmpty(int nLod) const override;
        // The second pass: the spine wind of level 0, then the children's pass, each child under the ring record
        // of the branch the mesh follows where the child sits along it.
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        // The wind of the spines grown below the node, for level k ("Wind:Compute weights from spines").
        void ComputeWindFromSpines(int nLevel);
        // Appends the node when it is a "Spine only" branch, then the same for its children, depth first.
        static void CollectWindSpineBranches(CNode* pNode, std::vector<CBranchNode*>& vecBranches);
        // The mesh mapped rigidly into the mesh frame at the node position, scaled by L, into the record's mesh
        // skin for LOD level k (the mesh level the "Dynamic LOD:Mesh index" value at fLodValue picks).
        void PlaceMeshRigid(SMeshNodeRecord& sRecord, int k, float fLodValue);
        // The mesh bent along the branch node's spine: each vertex's y picks a spine sample, its x and z become
        // offsets in the sample's frame.
        void DeformAlongBranch(SMeshNodeRecord& sRecord, int k, float fLodValue);
        // The mesh frame of a spine point with axes A, B, C: X' = A, Y' = C, Z' = -B, made by turning the frame a
        // quarter turn about A with the single-precision cosine of 90 degrees (so Y' = C + cos B, Z' = cos C - B).
        static OxaMatrix3 SpineMeshFrame(const OxaVec3& A, const OxaVec3& B, const OxaVec3& C);
        // Cuts the base of the record's mesh away near the parent and replaces it by a band pulled onto the
        // parent's surface by rays ("Weld:Enabled"); messages 4 to 7 when it fails.
        void WeldToParent(SMeshNodeRecord& sRecord);
        static constexpr int32_t c_nMessageWeldKeptRings = 4;
        static constexpr int32_t c_nMessageWeldKeptDiscs = 5;
        static constexpr int32_t c_nMessageWeldRemovedRings = 6;
        static constexpr int32_t c_nMessageWeldRemovedDiscs = 7;
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // The frame turned about its own X, then Y, then Z axis by the fractions of a full turn (a zero angle
        // skipped): the mesh frame of "Orientation:Rotate".
        static OxaMatrix3 TurnMeshFrame(const OxaMatrix3& matFrame, float fTurnsX, float fTurnsY, float fTurnsZ);
        // The triangle table and base plane children placed on the surface read, from the copy skin.
        void BuildTriangleWeights();
        // Children at the mesh's anchors, and the height fraction a child's point would take.
        void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset, int nAnchorChoice,
                         float fFirst, float fLast) override;
        float GetPlacementHeight(int nAnchorIndex, float fValue) override;
        // Moves and turns a handle's matrix into the node frame at the node position (M <- M * [frame | position]).
        void ApplyPlacementToMatrix(OxaMatrix4& matHandle) const override;

        // Rays cast at the main mesh skin through the node's ray caster (started on first use; casting only reads).
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& matFrame) override;
        // The caster the stitches below read: the node's own, on the copy skin.
        void BeginParentRayCast() override;
        void EndParentRayCast() override;
        CRayCast* GetParentRayCaster() override;
        // The colour at anchor nAnchorIndex (weighted corner colours), or off the anchors (-1) where the mesh
        // comes nearest to vecPos; (0, 0, 0) without geometry or for an anchor outside the lists (message 69).
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        // The wind record of the mesh skin's first vertex (-1) or of the anchor's first corner; the neutral record
        // of the active wind type without geometry or for an anchor outside the lists (message 69).
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        // The "Dynamic LOD:Mesh index" value at x: the node's value through the generator's curve.
        float MeshIndexAt(float x) const;
        // The curve of record nRecord at x: the node's edit curve over the generator's, fMissing without either.
        float RecordCurveAt(int nRecord, float x, float fMissing) const;

        // A record's value with the node's edit of it.
        float EffectiveFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        bool EffectiveBool(int nRecord) const { return GetNodeEffectiveBool(*this, nRecord); }
        int EffectiveInt(int nRecord) const { return GetNodeEffectiveInt(*this, nRecord); }

        // Per-node state.
        SMeshNodeRecord m_sLod0;
        CSkin m_cCopySkin; // the last mapped mesh skin: ray casts, picking, painting and children's surface
        CSkin m_cQuadSkin;
        float m_fMeshScale = 1.0f; // L: the box edge and the mapping scale
        int32_t m_nMaterialId = -1;
        int32_t m_nRenderMaterialId = -1; // counts only when above 0
        int32_t m_nSpareId = -1;
        int32_t m_nMeshId = -1;
        CNode* m_pBranchNode = nullptr; // the nearest branch node through the parent chain (borrowed)
        int32_t m_nRemovedTriangles = 0;
        std::vector<STriangleWeight> m_vecTriangles;
        float m_fTotalArea = 0.0f;
        float m_afHeightRange[2] = {0.0f, 0.0f};
        OxaVec3 m_vecBaseNormal = OxaVec3(0.0f, 0.0f, 1.0f);
        float m_fBaseDistance = 0.0f;
        float m_fDeformationStart = 0.0f;
        std::vector<OxaVec3> m_vecRays;
        float m_fGroupFactor = 1.0f;
        float m_fLargestRadius = 0.0f;
        OxaMatrix3 m_matMeshFrame; // the frame the mesh is mapped into: the node frame turned by "Orientation:Rotate"
        // The last weld: both ring planes (normal, distance: n . p + d = 0), their centres on the mesh axis, the
        // centres of the mesh's cross-sections cut at them, and the rings' radius (the clearance L x C).
        OxaVec4 m_avecWeldPlanes[2];
        OxaVec3 m_avecRingCentres[2];
        OxaVec3 m_avecSectionCentres[2];
        float m_fRingRadius = 0.0f;
        uint8_t m_uiMeshFlags = 0;

    private:
        // Surface mode: a point drawn by area on the copy skin's triangles (draws u1, u2 and the seed), kept
        // when it passes every mask of the generator, its frame turned onto the face.
        bool EvaluateSurfaceFrame(OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame, float u1,
                                  float u2, int32_t nSeed, CGenerator* pGenerator, bool bAlign) const;
        // Anchor mode: the anchor's point on the main skin with its frame in the mesh frame (or in the frame of
        // the branch's spine where the anchor lies along it).
        bool EvaluateAnchorFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame,
                                 OxaMatrix3& matAttachFrame) const;
        OxaMatrix3 AnchorFrameOnBranch(const SMeshLeafReference& sAnchor, const OxaMatrix3& matRigid) const;
        // The anchor of the chosen mesh level with its triangle's skin vertices; null (message 69 when the index
        // or its triangle lies outside the lists) without a mesh, placement or skin.
        const SMeshLeafReference* FindAnchor(int nAnchorIndex, uint32_t (&auiCorners)[3]) const;
        bool CastAtMesh(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                        SSkinVertexData* pData);
        void FreeLodRecords();
        // The group factor of "Mesh:Adjust size for group": the mesh's height against the tallest mesh of its
        // material's group, through "Mesh:Group size scale".
        float ComputeGroupFactor() const;
        // The colour set-up shared by both mappings and the colour of one mapped vertex.
        struct SMeshColorSetup
        {
                bool m_bCompute = false;    // the model computes vertex colours
                bool m_bWindColors = false; // wind type 8: the parent's (or the spine's) colour
                float m_afValue[3] = {0.0f, 0.0f, 0.0f};
                OxaVec3 m_vecBase; // c0: the parent's colour in the channels offset from it
                float m_fContribution = 0.0f;
                bool m_bAdd = false;   // "Vertex Color:Mesh Asset:Style" "Add"
                bool m_bPaint = false; // the node's vertex-colour paint applies
                uint32_t m_uiParentColor = 0xFFFFFFFFu;
        };
        SMeshColorSetup PrepareMeshColors(bool bMeshContribution) const;
        uint32_t MeshVertexColor(const SMeshColorSetup& sSetup, float t, const OxaVec3& vecMeshColor,
                                 const OxaVec2& vecUv, const uint32_t* pSampleColor) const;
        // Empties the record's skins (and the ray list) for a mapping that finds no mesh.
        void EmptyMeshRecord(SMeshNodeRecord& sRecord);
        // The hand vertex edits re-applied to the level's mesh skin (message 104 when they no longer fit).
        void ApplyMeshVertexEdits(CSkin& skin, int k);
        // The four-vertex quad skin of the geometry pass.
        void BuildQuadSkin();
        void ReportNodeMessage(int32_t nMessage) const;

        std::unique_ptr<SMeshNodeRecord[]> m_pLods; // levels 1 .. n - 1 (level k is element k - 1)
        int32_t m_nLodRecordCount = 0;
};
