#pragma once
// CFrondNode: a frond (type key "Frond"): flexible blades, or bent copies of a mesh asset, grown along a stretch
// of the parent's spine. Its 100-record property template, its per-node state, its model-file addition, the
// visibility, action and tab handling of its properties; the choice of its mesh level with the services of the
// mesh's anchors, and its season value.
#include "nodes/FrondNode/FrondNodeTemplate.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class OxaBezierSpline;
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

// The random shape variation of one layer of a mesh frond: variances of gravity, fold, curl and roll, then
// their offsets.
struct SFrondSectionVariance
{
        float m_afVariance[4] = {}; // gravity, fold, curl, roll
        float m_afOffset[4] = {};   // gravity, fold, curl, roll
};

// One cut of the borrowed spine: the spine point (the frond's own parameter along it), the parent's parameter,
// and the ribs grown from it to both sides (one pair per layer of a mesh frond besides).
struct SFrondSection
{
        SFrameVertex m_sSpine;
        float m_fParentT = 0.0f;
        std::vector<SFrameVertex> m_vecLeftRib;  // side 1
        std::vector<SFrameVertex> m_vecRightRib; // side 0
        std::vector<std::vector<SFrameVertex>> m_vecLeftLayerRibs;
        std::vector<std::vector<SFrameVertex>> m_vecRightLayerRibs;
};

// What one rib build takes: the side frame (rows 0 to 2; row 2 points from the spine out to the side), the
// side, the section's wind block, position and growth offset, the step length h, the section's place t along
// the frond, the side's left-right variance v and optionally a layer's variance record.
struct SFrondRibInput
{
        int nPoints = 2;
        OxaVec3 avecSideFrame[3];
        int nSide = 0;
        const float* pWindBlock = nullptr; // 12 floats
        OxaVec3 vecStart;
        float h = 0.0f;
        float t = 0.0f;
        float v = 0.0f;
        OxaVec3 vecGrowthOffset;
        const SFrondSectionVariance* pVariance = nullptr;
};

// How a rib build ended.
enum class EFrondRib
{
    eBuilt,
    eKnockedOut, // a Geometry force knocked the frond out: its caller drops the geometry
    eNotReady    // a Geometry force the frond uses is not computed yet (message 102)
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

        // The frame of a child at one of the mesh's anchors; anchor -1 asks the frond's parent.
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
        bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                               float& fLeafScale) override;
        // The season value in [0, 1]; both flags tell whether the season has dropped the frond.
        float GetSeasonPosition(bool& bFallen, bool& bDropped) const override;

        // The mesh level to use of pMesh (null: no mesh) for x, normally the "Dynamic LOD:Mesh" value; -2 for no
        // geometry of the mesh (the generator's placeholder is drawn instead).
        int ChooseMeshLod(const SMeshInfo* pMesh, float x) const;
        // The "Dynamic LOD:Mesh" value the anchor services choose the level with.
        float GetDynamicLodMeshValue() const;

        // Grows one rib into vecRib (resized once to the point count): bent by fold, roll, curl, gravity, the
        // forces, the season and the growth, with the rib wind of the active wind type.
        EFrondRib BuildRib(std::vector<SFrameVertex>& vecRib, const SFrondRibInput& sInput) const;
        // Rebuilds the sections from the parent's spine of level nLod (or the nearest lower level that has one);
        // false when no sections could be built (the reasons that carry a message clear the valid position).
        bool BuildSections(CNode* pParent, int nLod);
        // Turns a spine point's frame about its row 2 toward the node's forces by "Forces:Align:Amount".
        void AlignSectionToForces(SFrameVertex& sPoint) const;
        bool ComputePlacement() override;
        void ComputeGrowth() override;
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const override;
        // Empties the level-0 front skin and frees the further level records.
        void DropGeometry();

        // The geometry stage: the flip decision, then the blade or mesh skins of level 0.
        void ComputeGeometry() override;
        // The point of a rib at parameter t (copied at 0 and 1, extrapolated beyond 1); false and untouched when
        // the rib has fewer than two points or no pair of points brackets t.
        static bool SampleRib(SFrameVertex& sOut, const std::vector<SFrameVertex>& vecRib, int nWindType, float t);
        // The point a fraction s from a to b: positions, frames and values lerped, the vertex range of a, node
        // words 0, the trailing words of sOut kept; frame made orthonormal; wind by the wind type's rules.
        static void InterpolateRibPoint(SFrameVertex& sOut, const SFrameVertex& a, const SFrameVertex& b,
                                        int nWindType, float s);
        // Fills sLod's front (and back) skin with the blade grid over the sections' ribs.
        void BuildBladeSkins(SFrondLod& sLod, int nLod, float fLodValue);
        // Whether the skins come from a mesh asset (or its placeholder) rather than the blade builder.
        bool HasMeshSkin() const;
        // Fills sLod's skins with the mesh level bent along the sections' ribs; a level that stands for "no
        // geometry of the mesh" switches the node to the placeholder mesh (mesh id -3).
        void BuildMeshSkins(SFrondLod& sLod, int nLod, float fLodValue);
        // The "Local" lighting style: three fixed turns of every vertex frame, both skins.
        void ApplyLocalLighting(SFrondLod& sLod);
        // The "Global" lighting style: puffs, projectors and world up blended into the front skin's normals.
        void ApplyGlobalLighting(SFrondLod& sLod);
        // The lighting style of the builders: 1 Local, anything else Global.
        bool UsesLocalLighting() const;

        // Levels of detail: record 0's front skin, the records of levels 1 .. n - 1, level k built from sections
        // of level k and collapsed onto the spine when the tree model removes it.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        // Two geometry groups, front and back, for the vertex editors.
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        // Record k (0 the node's own), or null beyond the allocated records.
        SFrondLod* GetLodRecord(int nLevel);

        // The skins of a level in the generator's vertex buffers (kind 6, code 2) and in the views' skin lists;
        // an unused back skin takes part in neither.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        // Vertex frames, the puffiness anchor, the ribs and the global-lighting normals; then the children's.
        // The GL state is left as it was found.
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;
        // The points of a rib as GL points (size 8, light cyan), then one line strip through them.
        static void DrawPointPolyline(const std::vector<SFrameVertex>& vecPoints);
        // Four handles from the node's first handle index on: "Roll", "Width scale", "Fold" and "Curl".
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        // Fills the four handles from the current state; a list too short for them gets a warning and keeps
        // the entries that fit.
        void BuildHandles(std::vector<SManipulatorHandle>& vecHandles);

        // The export and the model's queries: the instance record, the export items of the current level with
        // bone IDs from the parent branch's bones, length and area, the growth queries handed to the parent,
        // the materials in use, and the node core's small type queries.
        void ApplyCollisionResult(InstanceListMap& mapInstances) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        float GetLength() const override;
        float GetGeometrySize() const override;
        bool GetGrowthInfo(SGrowthState& sState) const override;
        bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                 float fPosition, float fRoll) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        OxaMatrix3 GetFrame(int nVertex) const override;
        bool AffectsProxyCulling() const override;
        float GetFrondWidth() const override;
        bool DependsOnLightSettings() const override;
        bool UsesSeasonMaterials() const override;
        bool IsFrondType() const override;
        bool OffersInheritChoice() const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        bool SkipsGeneration() const override;
        bool SupportsClickPlacement() const override;
        int GetManipulatorMode() const override;
        bool HasEditableGeometry() const override;

        // Preset hooks on the generator's curves: the wind upgrade of older files, the wind wizard's rows of
        // the active wind type, the ribs option, the growth wizard's defaults, the lightmap reset and its
        // default curve. A missing or non-curve row skips its step.
        void UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties) override;
        void ApplyWindPreset(const std::vector<OxaProperty*>& vecProperties, bool bParentHasSkin,
                             bool bWideFlatFronds) override;
        void SetWindOption(bool bOption, const std::vector<OxaProperty*>& vecProperties) override;
        void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace,
                                    int nLevel) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;
        void ApplyWindType(int nWindType) override;

        // The collision and shade-pruning pass: the frond's record (no anchor, keyed by its grandparent's
        // position) and the collapse of its triangles when the pass removes it.
        bool TakesPartInCollision() const override;
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        void CollisionUpdate() override;
        bool HasCollisionGeometry() const override;

        // The most vertices across a blade: "Segments:Width:Absolute" is read from files (up to 100000).
        static constexpr int c_nMaxAcross = 1024;
        // The most vertices one blade skin may hold (both sides); a larger build makes empty skins.
        static constexpr uint64_t c_uiMaxBladeVertices = 4u * 1024u * 1024u;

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
        std::vector<SFrondSection> m_vecSections;
        float m_fMaxWidth = 0.0f;
        float m_fSeason = 0.0f;
        uint8_t m_uiFrondFlags = 0;

    private:
        // The generator's profile curve of a record; null without one.
        const OxaBezierSpline* GetRecordProfileCurve(int nRecord) const;
        // A record's curve at x (clamped to [0, 1]): with bWithEdit the node's edit curve offset by the
        // generator's curve when the node has one, else the generator's curve; fMissing without a curve.
        float CurveValue(int nRecord, float x, float fMissing = 1.0f, bool bWithEdit = true) const;
        // The first parent curve of a record at x; 1 without one.
        float ParentCurveValue(int nRecord, float x) const;
        // Whether a "Ribs:Apply branch wind" row is on: an edit of 1 turns it on, any other non-zero edit off;
        // without one the generator's value stands.
        bool IsRibWindOn(int nRecord) const;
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
        // BuildSections for the level-of-detail pass: a failure frees nothing (the caller marks its record).
        bool BuildSectionsKeepingLods(CNode* pParent, int nLod);
        bool m_bInLodBuild = false;
        // Brings the vertex editors of both skins of a level up to date (message 104 when edits were lost) and
        // re-applies their moves and turns.
        void ApplyFrondVertexEdits(SFrondLod& sLod, int nLod);
        // A section-build failure with its message: the position becomes invalid.
        void ReportSectionMessage(int32_t nId);
        // A section-build failure the user's numbers caused (no length, a non-finite width): a warning that
        // names the node; the position becomes invalid. Always false.
        bool FailSections(const char* szWhy);
};
