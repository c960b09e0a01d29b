#pragma once
// CKnotNode: a knot (type key "Knot") on the surface of its parent node, usually a branch, as three families of
// rings: the outer rings bulge out of the parent's surface and end in a lip, the inner rings run from the lip down
// into the knot as a funnel, and the core rings close the funnel with a disc. Every ring vertex is laid out in the
// parent's surface parameters (position along, angle around) near the knot's placement, put onto the parent's
// real skin by the parent's frame and a ray cast, then pushed outward; so the knot follows any parent shape, and
// fails with a message where the parent's surface cannot be found.
#include "nodes/KnotNode/KnotNodeTemplate.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"
#include "oxacommon/CohesionNoise.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

// Skins split from one family's skin by the parent's material areas; the pieces belong to the list.
struct SKnotSkinList
{
        SKnotSkinList() = default;
        SKnotSkinList(const SKnotSkinList&) = delete;
        SKnotSkinList& operator=(const SKnotSkinList&) = delete;
        ~SKnotSkinList();
        void Clear();

        std::vector<CSkin*> m_vecSkins;
};

// The material of one split outer piece: the parent's material of the piece's area and its UV area (-10 none).
struct SKnotPieceMaterial
{
        int32_t m_nMaterialId = 0;
        int32_t m_nUvArea = -10;
};

// The geometry of one level of detail of a knot.
struct SKnotLod
{
        static constexpr uint8_t c_uiCollapsed = 1u << 0; // the level shows nothing of the knot

        CSkin m_cOuter;
        CSkin m_cInner;
        CSkin m_cCore;
        uint8_t m_uiFlags = 0;
        // Null until the parent's skin is split by material areas; a family with pieces is drawn and exported
        // through them instead of its single skin.
        std::unique_ptr<SKnotSkinList> m_pSplitOuter;
        std::unique_ptr<std::vector<SKnotPieceMaterial>> m_pSplitOuterMaterials; // one per outer piece
        std::unique_ptr<SKnotSkinList> m_pSplitInner;
        std::unique_ptr<SKnotSkinList> m_pSplitCore;

        bool IsCollapsed() const { return (m_uiFlags & c_uiCollapsed) != 0; }
        void SetCollapsed(bool bCollapsed)
        {
            m_uiFlags = static_cast<uint8_t>(bCollapsed ? (m_uiFlags | c_uiCollapsed) : (m_uiFlags & ~c_uiCollapsed));
        }
        // The skin of family k (0 outer, 1 inner, 2 core); null for any other k.
        CSkin* Family(int nFamily);
        // The three skins without vertices, indices or quads (their storage kept).
        void Empty();
        static void EmptySkin(CSkin& skin);
        // The pieces of family k; null while it has no list.
        SKnotSkinList* SplitFamily(int nFamily);
};

// One ring of a ring grid: its render vertices and their data records.
struct SKnotRingRow
{
        std::vector<SSkinVertex> m_vecVertices;
        std::vector<SSkinVertexData> m_vecData;
};

// The shape parameters of one computation (BuildShape): lengths are in the parent's units, angles in degrees.
struct SKnotShape
{
        float m_fRadius = 0.0f;
        float m_fOuterOffset = 0.0f;
        float m_fOuterScale = 1.0f;
        float m_fLip = 0.0f;
        float m_fRotation = 0.0f;
        float m_fOuterShapeAmount = 0.0f;
        float m_fOuterShapeScale = 0.0f;
        float m_fOuterOffsetAmount = 0.0f;
        float m_fOuterOffsetScale = 0.0f;
        float m_fInnerRadius = 0.0f;
        float m_fInnerScale = 1.0f;
        float m_fInnerShapeAmount = 0.0f;
        float m_fInnerShapeScale = 0.0f;
        float m_fCurvature = 0.0f;
        float m_fOverlap = 0.0f;
        float m_fSlant = 0.0f;
        float m_fCoreSize = 0.0f;
        float m_fCoreRadius = 0.0f;
        float m_fCoreOffset = 0.0f;
        float m_fCoreShapeAmount = 0.0f;
        float m_fCoreShapeScale = 0.0f;
        float m_fCoreOffsetAmount = 0.0f;
        float m_fCoreOffsetScale = 0.0f;
        float m_fLengthFactor = 0.0f;
        // What every builder reads of the placement: the parent radius and the point in the parent's parameters
        // (position along plus its edit, angle plus its edit).
        float m_fParentRadius = 0.0f;
        float m_fAlong = 0.0f;
        float m_fAround = 0.0f;
};

// The knot noise of one computation: the noise state, its gain and the two offsets drawn for it.
struct SKnotNoise
{
        static constexpr float c_fGain = 0.9f;

        FastNoiseLite m_sNoise;
        OxaVec3 m_vecOffsetA{0.0f, 0.0f, 0.0f};
        OxaVec3 m_vecOffsetB{0.0f, 0.0f, 0.0f};
};

// What a knot keeps while the timeline grows the model.
struct SKnotGrowth
{
        float m_fStartPosition = 0.0f;
        float m_fStartAngle = 1.0f;
        float m_fScale = 0.0f; // no geometry before the first growth pass
        bool m_bValid = false;
        OxaVec3 m_vecAnchor{0.0f, 0.0f, 0.0f};
};

class CKnotNode : public TNodeType<CKnotNode, eKnotRecordCount, 2, 4>
{
    public:
        // The auxiliary pairs of the two material records: the UV area choice, then the node value.
        static constexpr int c_nInnerMaterialSlot = 0;
        static constexpr int c_nCoreMaterialSlot = 2;
        // The handles a knot adds to the manipulator's list.
        static constexpr int c_nHandleCount = 7;
        // The ring and slice counts come from files as any number: what one family builds is held to these
        // (every vertex costs a frame evaluation and a ray cast on the parent).
        static constexpr int c_nMaxRings = 256;
        static constexpr int c_nMaxSlices = 1024;
        // Messages of a failed placement on the parent.
        static constexpr int32_t c_nMessageParentDeformed = 64;
        static constexpr int32_t c_nMessageTooHigh = 65;
        static constexpr int32_t c_nMessageTooLow = 66;
        static constexpr int32_t c_nMessageVertexEditsLost = 104;

        // Flags of GridToSkin.
        static constexpr uint32_t c_uiKeepFirstRing = 1u << 0;
        static constexpr uint32_t c_uiWrapU = 1u << 1;
        static constexpr uint32_t c_uiGridTangents = 1u << 2;
        static constexpr uint32_t c_uiPoleAtEnd = 1u << 3;

        CKnotNode();
        ~CKnotNode() override;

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

        // Model file: the node core's state only; a read node is placed again.
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;

        // Nothing attaches to a knot.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // Small answers.
        float GetLength() const override;
        float GetGeometrySize() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        bool AffectsProxyCulling() const override;
        int GetAlignmentMode() const override;
        int GetManipulatorMode() const override;
        bool HasEditableGeometry() const override;
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        OxaMatrix3 GetFrame(int nVertex) const override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        bool IsLodEmpty(int nLod) const override;

        // Compute stages.
        void ComputeGrowth() override;
        bool ComputePlacement() override;
        void ComputeGeometry() override;

        // Levels of detail: record 0 in the node, the higher ones in an array from AllocateLodRecords.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        // Record k (0 the node's own), or null beyond the allocated records.
        SKnotLod* GetLodRecord(int nLevel);
        const SKnotLod* GetLodRecord(int nLevel) const;
        int GetLodRecordCount() const { return m_nLodRecordCount; }

        // Buffers, skin lists, overlay and export.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // Handles: the five shape rings round the knot centre and the node-edit "Position" and "Rotation".
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void UpdateHandles(std::vector<SManipulatorHandle>& vecHandles);

        // The builders of one computation, in the order the stages call them. Each builder that fails clears the
        // placement-valid bit and empties the level's three skins.
        void BuildShape(SKnotShape& sShape) const;
        void BuildNoise(SKnotNoise& sNoise) const;
        void BuildOuterRings(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, float afURange[2],
                             OxaVec3& vecCoreCentre, float fLodFraction, float& fUSpan, const SKnotNoise& sNoise);
        void BuildInnerRings(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, const float afURange[2],
                             const OxaVec3& vecCoreCentre, float fLodFraction, float fOuterUSpan,
                             const SKnotNoise& sNoise);
        void BuildCoreRings(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, const float afURange[2],
                            float fLodFraction, const SKnotNoise& sNoise);
        // Turns a grid of n rings of m vertices into the skin: frames, the U wrap, the triangles and quads.
        void GridToSkin(CSkin& skin, std::vector<SKnotRingRow>& vecGrid, uint32_t uiFlags, const float afURange[2]);

        const std::vector<SKnotRingRow>& GetOuterGrid() const { return m_vecOuterGrid; }
        const std::vector<SKnotRingRow>& GetInnerGrid() const { return m_vecInnerGrid; }
        const std::vector<SKnotRingRow>& GetCoreGrid() const { return m_vecCoreGrid; }
        const OxaVec3& GetKnotCentre() const { return m_vecCentre; }
        int32_t GetOuterMaterialId() const { return m_nOuterMaterialId; }
        int32_t GetInnerMaterialId() const { return m_nInnerMaterialId; }
        int32_t GetCoreMaterialId() const { return m_nCoreMaterialId; }
        const SKnotGrowth* GetGrowthRecord() const { return m_pGrowth.get(); }

    private:
        float GetEffectiveFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        // A record's profile at x: the node's edit curve over the generator's curve, else the generator's.
        float ProfileValue(int nRecord, float x) const;
        // The slice count and the ring count of a family (its "Segments:Rings:*" record) at the LOD fraction,
        // held to the limits above.
        int SliceCount(float fLodFraction) const;
        int RingCount(int nRingsRecord, float fLodFraction) const;
        // Whether the family's grid fits the vertex budget; a grid that does not warns once per computation.
        bool FitsBudget(int nRings, int nSlices);
        // Puts pattern point (w, u) onto the parent's skin: frame evaluation, then the ray cast from outside
        // along minus the frame's second axis. False when either fails.
        bool PlaceOnParentSkin(const SKnotShape& sShape, float w, float u, float fLodFraction, bool bHinted,
                               SSkinVertex& sVertex, SSkinVertexData& sData, OxaVec3& vecOutward);
        // A failed build: the placement becomes invalid, the level's three skins empty, and the message by the
        // position along the parent (bByPosition) or the deformed-parent message goes to the generator.
        void FailBuild(SKnotLod& sLod, float fAlong, bool bByPosition);
        // Non-finite noise or frames: one warning per computation, then AbandonLevel.
        void AbandonNonFinite(SKnotLod& sLod);
        // The placement becomes invalid and the level's three skins empty.
        void AbandonLevel(SKnotLod& sLod);
        // Whether the node has a parent with geometry and length.
        bool HasUsableParent() const;
        // The family's split list emptied (and the outer materials' list with the outer family).
        void ClearSplitFamily(SKnotLod& sLod, int nFamily);
        // Splits a family's skin by the parent's material areas and maps each piece into the UV area.
        void SplitByParentAreas(SKnotLod& sLod, int nFamily, int32_t nMaterial, int32_t nUvArea);
        // Maps the whole skin into the UV area of the material when the area names one.
        void MapIntoUvArea(CSkin& skin, int32_t nMaterial, int32_t nUvArea) const;
        // Re-applies the hand vertex edits of a family at a level.
        void ApplyVertexEdits(CSkin& skin, int nFamily, int nLevel);
        // Reads the material of a family's material record for the season (0 when negative).
        int32_t ReadSeasonMaterial(int nRecord, int nSlot);
        // The start the inner and core families share: their split list emptied, their material and UV area read
        // (0 and -10 without a usable parent) and their grid of rings by slices sized for the LOD fraction. False,
        // with the level abandoned, without a usable parent or when the grid does not fit the vertex budget.
        bool BeginRingFamily(SKnotLod& sLod, int nFamily, int nMaterialRecord, int nSlot, int nRingsRecord,
                             float fLodFraction, int32_t& nMaterialId, int32_t& nUvArea,
                             std::vector<SKnotRingRow>& vecGrid, int& nRings, int& nSlices);
        // The three families built into the record; true when the placement stayed valid.
        bool BuildFamilies(const SKnotShape& sShape, SKnotLod& sLod, int nLevel, float fLodFraction);
        // The whole grid's growth anchors during the growth pass.
        void StampGrowthAnchor(SSkinVertexData& sData) const;
        void FreeLodRecords();
        // Stamps the bone of the parent at the knot's position into every vertex of the skin.
        void StampBones(CSkin& skin) const;
        // The model's wind-type code (9 without a model).
        int GetModelWindType() const;

        std::vector<SKnotRingRow> m_vecOuterGrid;
        std::vector<SKnotRingRow> m_vecInnerGrid;
        std::vector<SKnotRingRow> m_vecCoreGrid;
        SKnotLod m_sLod0;
        SKnotLod* m_pLods = nullptr;   // levels 1 .. n - 1 (level k is element k - 1)
        int32_t m_nLodRecordCount = 0; // the elements of m_pLods
        int32_t m_nOuterMaterialId = 0;
        int32_t m_nInnerMaterialId = 0;
        int32_t m_nCoreMaterialId = 0;
        OxaVec3 m_vecCentre{0.0f, 0.0f, 0.0f};
        float m_fKnotLength = 0.0f;
        int32_t m_nSurfaceHint = 0;
        int32_t m_nInnerUvArea = -10;
        int32_t m_nCoreUvArea = -10;
        std::unique_ptr<SKnotGrowth> m_pGrowth;
        uint8_t m_uiKnotFlags = 0; // bit 0: the growth pass recomputes the geometry
        bool m_bBudgetWarned = false;
        bool m_bNoiseWarned = false;
};
