#pragma once
// CCapNode: a cap (type key "Cap"): a displaced dome with a lip that closes the open end of a branch. The cap
// skin is a disc of rings from the branch's last ring in to one centre vertex; the lip skin is a band of rows
// from the branch's own last ring to the cap skin's first ring, in the branch's bark. Both are built in the
// owner's space (the node whose skin the cap closes) from the owner's end ring, skin and material.
#include "nodes/CapNode/CapNodeTemplate.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

struct SCagePolygon;

// The lip split by the owner's material areas: one piece per area with the material it is drawn in. The
// pieces belong to the record.
struct SCapSplitLips
{
        SCapSplitLips() = default;
        SCapSplitLips(const SCapSplitLips&) = delete;
        SCapSplitLips& operator=(const SCapSplitLips&) = delete;
        ~SCapSplitLips();

        std::vector<CSkin*> m_vecSkins;
        std::vector<int32_t> m_vecMaterials; // one per piece
};

// The geometry of one level of detail of a cap.
struct SCapLod
{
        static constexpr uint8_t c_uiEmpty = 1u << 0; // the level shows nothing of the cap
        // The level's skins came out with numbers that are not finite: emptied, it stays empty until built again.
        static constexpr uint8_t c_uiNotFinite = 1u << 1;

        CSkin m_cCap;
        CSkin m_cLip;
        uint8_t m_uiFlags = 0;
        std::unique_ptr<SCapSplitLips> m_pSplitLips; // null until the lip is split by material areas

        bool IsEmpty() const { return (m_uiFlags & (c_uiEmpty | c_uiNotFinite)) != 0; }
        void SetEmpty(bool bEmpty)
        {
            m_uiFlags = static_cast<uint8_t>(bEmpty ? (m_uiFlags | c_uiEmpty) : (m_uiFlags & ~c_uiEmpty));
        }
        bool IsNotFinite() const { return (m_uiFlags & c_uiNotFinite) != 0; }
        void SetNotFinite(bool bNotFinite)
        {
            m_uiFlags = static_cast<uint8_t>(bNotFinite ? (m_uiFlags | c_uiNotFinite) : (m_uiFlags & ~c_uiNotFinite));
        }
};

// One ring of the cap skin being built: its vertices and their data records, and one displacement sample each.
struct SCapRingRow
{
        std::vector<SSkinVertex*> m_vecVertices;
        std::vector<SSkinVertexData*> m_vecData;
        std::vector<float> m_vecSamples;
};

// The end the cap closes, as the cap reads it from its owner for one level: a copy of the owner's ring list
// (the end ring last; the owner's own list is never written), the owner's skin, and what the lip takes from
// the last rings that advance along the spine (the V rate and the lip direction).
struct SCapEnd
{
        std::vector<SFrameVertex> m_vecRings;
        CSkin* m_pSkin = nullptr;
        float m_fVRate = 1.0f;
        OxaVec3 m_vecLipDirection{0.0f, 0.0f, 1.0f};

        const SFrameVertex& End() const { return m_vecRings.back(); }
};

class CCapNode : public TNodeType<CCapNode, eCapRecordCount, 3, 2>
{
    public:
        // The auxiliary pair of "Cap:Material": the generator's UV area choice and the node value.
        static constexpr int c_nMaterialSlot = 0;
        // The handles a cap adds to the manipulator's list.
        static constexpr int c_nHandleCount = 7;
        // "Segments:Rings" and "Segments:Lip" come from files as any whole number: the counts a cap builds
        // are held to these.
        static constexpr int c_nMaxRings = 1024;
        static constexpr int c_nMaxLipRows = 1024;
        // Bit 0 of m_uiGrowthFlags: the cap follows the timeline's growth.
        static constexpr uint8_t c_uiGrowthFollowsTimeline = 1u << 0;

        CCapNode();
        ~CCapNode() override;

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

        // Nothing attaches to a cap.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;

        // Small answers: sizes handed on from the parent, the area of the end, the type's capabilities.
        bool HasOwnSurface() const override;
        float GetLength() const override;
        float GetAttachmentLength() const override;
        float GetSpineLength() const override;
        float GetSkinLength() const override;
        float GetBaseRadius() const override;
        float GetGeometrySize() const override;
        float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        bool AffectsProxyCulling() const override;
        int GetWindLevel() const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        bool SkipsGeneration() const override;
        bool UsesExtendParent() const override;
        bool SupportsClickPlacement() const override;
        int GetManipulatorMode() const override;
        bool HasEditableGeometry() const override;
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        OxaMatrix3 GetFrame(int nVertex) const override;

        // Compute stages.
        void ComputeGrowth() override;
        bool ComputePlacement() override;
        void ComputeGeometry() override;

        // Levels of detail: record 0 in the node, the higher ones in an array from AllocateLodRecords.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        bool IsLodEmpty(int nLod) const override;
        // Record k (0 the node's own), or null beyond the allocated records.
        SCapLod* GetLodRecord(int nLevel);
        const SCapLod* GetLodRecord(int nLevel) const;
        int GetLodRecordCount() const { return m_nLodRecordCount; }

        // Buffers, skin lists, overlay and export.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // Subdivision: a cap of a subdivision branch hands its quads to the nearest cage above it.
        bool IsSubDSkin() const override;
        bool CanCarrySubD() const override;
        bool IsSubDReady() const override;
        void GetOwnWindData(float* pWindData) const override;
        std::vector<SCagePolygon>* GetSubDMesh() override;
        CSkin* GetSubDSkin(int nGroup) override;

        // Handles: seven arc handles at the cap's offset point over the end's centre.
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void UpdateHandles(std::vector<SManipulatorHandle>& vecHandles);

        // The builders of one record, in the order the stages call them. BuildCapSkin leaves the record
        // untouched without a parent node or owner and marks it empty when there is nothing to close.
        void BuildCapSkin(SCapLod& sRecord, int nLevel, float fLodPosition);
        void BuildLipSkin(SCapLod& sRecord, int nLevel, float fLodPosition);
        void ApplySpread(SCapLod& sRecord, int nLevel);
        void FinishSkins(SCapLod& sRecord);
        // After FinishSkins: a record whose skins hold a position, frame, texture coordinate or LOD position that
        // is not finite (a slope, height or offset from a file) is emptied and marked, with one warning per node
        // and computation; false then.
        bool KeepFiniteSkins(SCapLod& sRecord);
        // The quads of a subdivision cap skin over the ring grid; an odd ring is closed by a last quad that
        // repeats the centre, so that the refined surface has no hole.
        void BuildSubDQuads(CSkin& skin);

        // The owner: the surface node of the parent node; null without either.
        CNode* GetOwner() const;
        // The ring list the cap closes: -5 for a cap on the branch's start, else the placement's end.
        int GetAttachmentIndex() const;
        // Reads the end of level nLod into sEnd; false without parent node, owner or owner skin.
        bool ReadEnd(int nLod, SCapEnd& sEnd) const;
        // Whether the cap faces the other way (it closes a start, or its owner faces the other way).
        bool FacesOtherWay() const { return TestState(c_uiStateEndContinuation); }

        const std::vector<SCapRingRow>& GetRingGrid() const { return m_vecRingGrid; }
        int32_t GetCapMaterialId() const { return m_nCapMaterialId; }
        int32_t GetLipMaterialId() const { return m_nLipMaterialId; }

    private:
        float GetEffectiveFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        // A record's profile at x: the node's edit curve over the generator's curve, else the generator's.
        float ProfileValue(int nRecord, float x) const;
        // The model's wind-type code (9 without a model).
        int GetModelWindType() const;
        // Frees the array of higher records.
        void FreeLodRecords();
        // Stamps the bone of the parent at the cap's position into every vertex of the skin.
        void StampBones(CSkin& skin) const;
        // A count or size too large for the vertex budget: one warning per node and computation.
        void WarnVertexBudget(int64_t nVertices);
        void WarnNonFinite();

        std::vector<SCagePolygon> m_vecCagePolygons;
        SCapLod m_sLod0;
        SCapLod* m_pLods = nullptr;    // levels 1 .. n - 1 (level k is element k - 1)
        int32_t m_nLodRecordCount = 0; // the elements of m_pLods
        int32_t m_nCapMaterialId = 0;
        int32_t m_nLipMaterialId = 0;
        int32_t m_nLipUvArea = -10;
        int32_t m_nCapUvArea = -10;
        std::vector<SCapRingRow> m_vecRingGrid;
        uint8_t m_uiGrowthFlags = 0;
        bool m_bBudgetWarned = false;
        bool m_bNonFiniteWarned = false;
};
