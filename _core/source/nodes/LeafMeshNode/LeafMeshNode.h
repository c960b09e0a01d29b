#pragma once
// CLeafMeshNode: one leaf made from a level of a mesh asset (type key "Leaf Mesh"): its 125-record property
// template, its per-leaf state, its model-file additions, the visibility, action and tab handling of its
// properties and its small queries; its placement phase, leaf frame, skin and lighting normals.
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstdint>

class CForceObject;
class CTreeModel;
class OxaBezierSpline;
struct SMeshInfo;
struct SMeshLod;

// One level of detail of one leaf.
struct SLeafMeshLod
{
        CSkin m_cFront;
        CSkin m_cBack;
        int32_t m_nMeshLevel = 0; // 0 while the level is cleared
        uint8_t m_uiBuilt = 0;    // bit 0: built and locked against re-adding to the vertex buffers
};

// A snapshot of the finished leaf that the growth animation poses from. Plain data: made with these defaults
// while the model's growth animation is on.
struct SLeafGrowthRecord
{
        float fStartPosition = 0.0f;
        float fRoll = 1.0f;
        OxaMatrix3 matFinalFrame;
        OxaMatrix3 matPlacementFrame;
        OxaMatrix3 matRelativeFrame;
        float fStartTime = 0.0f;
        OxaVec3 vecPlacementPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        float afUnused[3] = {};
        float fFullSize = 0.0f;
        float fCurlOffset = 0.0f;
        float fFoldOffset = 0.0f;
        OxaVec3 vecWeldDirection = OxaVec3(0.0f, 0.0f, 0.0f);
        float fWeldDistance = 0.0f;
        OxaMatrix3 matFinalFrameInverse;
        uint8_t bShown = 0;
        float fGrowthScale = 0.0f;
        float fProgress = 0.0f;
        uint8_t bParentDriven = 0;
};

class CLeafMeshNode : public TNodeType<CLeafMeshNode, 125, 3, 2>
{
    public:
        // Record numbers the type's own code addresses.
        enum ERecord
        {
            eRecordLeavesSize = 0,
            eRecordLeavesUseActualSize = 1,
            eRecordLeavesFlip = 2,
            eRecordLeavesWeld = 3,
            eRecordLeavesType = 4,
            eRecordSkyInfluence = 5,
            eRecordLocalFold = 6,
            eRecordLocalAlign = 7,
            eRecordLocalFace = 8,
            eRecordSensitivityParentAmount = 9,
            eRecordSensitivitySky = 10,
            eRecordFinalUp = 11,
            eRecordFinalRight = 12,
            eRecordFinalOut = 13,
            eRecordDeformFold = 14,
            eRecordDeformCurl = 15,
            eRecordDeformScaleX = 16,
            eRecordDeformScaleY = 17,
            eRecordDeformScaleZ = 18,
            eRecordVertexAmount = 19,
            eRecordVertexNoise = 20,
            eRecordVertexSeed = 21,
            eRecordParentPuffinessAmount = 22,
            eRecordPuffiness = 23,
            eRecordWindScalar = 24,
            eRecordGrowthSpeedScale = 26,
            eRecordSeasonDroop = 38,
            eRecordSeasonCurl = 39,
            eRecordSeasonFold = 40,
            eRecordFallenFlatten = 43,
            eRecordFallenJumble = 45,
            eRecordWindSeed = 47,
            eRecordMeshLodOffset = 48,
            eRecordMeshLod = 49,
            eRecordCollisionStyle = 50,
            eRecordLeavesCross = 54,
            eRecordDynamicLodMeshIndex = 56,
            eRecordColorRedStyle = 59,
            eRecordColorRedValue = 60,
            eRecordColorGreenStyle = 61,
            eRecordColorGreenValue = 62,
            eRecordColorBlueStyle = 63,
            eRecordColorBlueValue = 64,
            eRecordMeshColorContribution = 65,
            eRecordDeformTwist = 66,
            eRecordLightingUp = 68,
            eRecordLightingOut = 69,
            eRecordLightingRight = 70,
            eRecordFixWinding = 71,
            eRecordLightingUnify = 72,
            eRecordUnification = 73,
            eRecordSensitivityParentAnchor = 74,
            eRecordParentPuffinessAnchor = 75,
            eRecordMeshColorStyle = 76,
            eRecordLightingSmooth = 83,
            eRecordAlignAmount = 89,
            eRecordAlignStyle = 90,
            eRecordAlignMatchParent = 91,
            eRecordLightingWorldUp = 94,
            eRecordParentPuffinessShiftPosition = 95,
            eRecordParentPuffinessShiftAmount = 96,
            eRecordWindVfxWeight = 98,
            eRecordWindVfxCross = 99,
            eRecordWindVfxLock = 101,
            eRecordWindGamesWeight = 102,
            eRecordWindGamesCross = 103,
            eRecordWindGamesLock = 104,
            eRecordWindLegacyWeight = 105,
            eRecordWindLegacyCross = 106,
            eRecordWindLegacyLock = 107,
            eRecordWindLumberyardWeight = 108,
            eRecordWindLumberyardCross = 109,
            eRecordInitialOrientation = 110,
            eRecordAnchorStyle3D = 111,
            eRecordLightingStyle = 112,
            eRecordGlobalTiny = 113,
            eRecordGlobalSmall = 114,
            eRecordGlobalMedium = 115,
            eRecordGlobalLarge = 116,
            eRecordGlobalHuge = 117,
            eRecordGlobalWorldUp = 118,
            eRecordGlobalProjectors = 119,
            eRecordEditGlobalSettings = 120,
            eRecordDeformHeight = 121,
            eRecordSeasonStartOffset = 35,
            eRecordSeasonTimeScale = 36,
            eRecordSeasonDropTime = 37,
            eRecordFallenGroundDuration = 41,
            eRecordFallenSpread = 42,
            eRecordFallenSlopeLimit = 44,
            eRecordLightmapWeight = 46,
            eRecordCollisionTakeParent = 51,
            eRecordCollisionWeight = 52,
            eRecordCollisionPivotThreshold = 53,
            eRecordResolutionSizeIncrease = 55,
            eRecordDynamicLodWeight = 57,
            eRecordDynamicLodScaleFactor = 58,
            eRecordCollisionSphereThreshold = 67,
            eRecordCollisionRemoveDescendants = 84,
            eRecordCollisionIgnoreParent = 85,
            eRecordLeavesPercentOfParent = 86,
            eRecordGeometryKillAction = 92,
            eRecordGeometryTolerance = 93,
            eRecordKeepFailedWelds = 97,
            eRecordWindVfxGroup = 100,
            eRecordShadePruningStyle = 122,
            eRecordShadePruningThreshold = 123,
            eRecordSeasonSize = 124,
            eRecordCount = 125
        };
        // Bits of m_uiLeafFlags.
        static constexpr uint8_t c_uiLeafMirrored = 1u << 0;
        static constexpr uint8_t c_uiLeafWelded = 1u << 1;
        static constexpr uint8_t c_uiLeafHasBackSkin = 1u << 2;
        static constexpr uint8_t c_uiLeafTurned = 1u << 3;
        static constexpr uint8_t c_uiLeafFallen = 1u << 4;
        static constexpr uint8_t c_uiLeafWindingFixed = 1u << 5;
        static constexpr uint8_t c_uiLeafFromGrowthFrame = 1u << 6;
        static constexpr uint8_t c_uiLeafKept = 1u << 7;

        CLeafMeshNode();
        // Frees the growth and weld records and the skins of every level.
        ~CLeafMeshNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        // The node core's state, then "AltOffset" when the offset is not 0.
        void SaveXml(OxaXMLInterface& xml) override;
        // Reading marks the node for a full recompute.
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        // "Common:Clear node edits" and "Lighting:Global Adjustments:Edit global settings...".
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;

        OxaVec4 GetTypeColor() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        void BuildPropertyTemplate() override;
        // Copies the "Leaves:Type" entries of a generator into one whose list is still empty (a generator
        // converted into a leaf-mesh generator).
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;
        float GetLength() const override;
        float GetGeometrySize() const override;
        // The frame of a child at one of the leaf's anchors; anchor -1 asks the leaf's own parent.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // The parent radius the node core stored at the leaf's own attachment.
        float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const override;
        bool AffectsProxyCulling() const override;
        bool IsBillboard() const override;
        bool DependsOnLightSettings() const override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        bool UsesSeasonMaterials() const override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;
        int GetAlignmentMode() const override;
        float GetAlignmentStrength() const override;
        void GetAlignmentVectors(OxaVec3& vecFirst, OxaVec3& vecSecond) const override;
        bool UsesParentAlignment() const override;
        // Older files kept one wind setting set: it becomes the settings of every current wind type.
        void UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties) override;
        bool HasCollisionGeometry() const override;
        bool IsCullable() const override;
        bool OffersInheritChoice() const override;
        float GetLeafSize(bool bUsePlacedPosition, bool bFromGeometry, OxaVec3& vecCentre) const override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        int GetWindPropertyIndex() const override;
        int GetManipulatorMode() const override;
        // The node-edit handles: eight records from the node's first handle index.
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void FillLeafMeshManipulators(std::vector<SManipulatorHandle>& vecHandles);
        bool HasEditableGeometry() const override;
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        int MapLegacyPropertyIndex(int nIndex) const override;
        // Resets the per-compute state, keeps or drops the growth record, places the leaf on its parent (welded
        // when "Leaves:Weld" asks for it) and refreshes the bounds. The leaf's skins are emptied when it cannot
        // be placed.
        bool ComputePlacement() override;

        // Anchor frames, wind lock, season and overlays. The anchors of the mesh level the leaf was built from
        // carry children; an index outside the anchor list (or naming corners outside the skin) reports
        // message 62 where a frame is asked and leaves the caller's values alone.
        void GetLeafMeshAnchor(OxaMatrix3& matFrame, int nAnchorIndex) override;
        bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                 float fPosition, float fRoll) override;
        void GetWindLockData(int nAnchorIndex, int nRequest, OxaVec3& vecPivot, float& fWeight,
                             float& fPackedDirection, float& fLeafRandom) override;
        // Children on the anchors of the chosen mesh level (the 3D list when it has entries, else the flat list),
        // the colour and wind data at an anchor, and the growth state growing children read.
        bool IsMeshBased() const override;
        void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset, int nAnchorChoice,
                         float fFirst, float fLast) override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        bool GetGrowthInfo(SGrowthState& sState) const override;
        // The growth pass: the leaf's progress at the model's growth time, hidden before it starts, otherwise posed
        // on its parent's grown frame and skinned in growth mode. Writes only this leaf.
        void ComputeGrowth() override;
        // The season time; bGone is the season's removal of the leaf.
        float GetSeasonPosition(bool& bFallen, bool& bGone) const override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;

        // The geometry phase: material, mesh, season, size, landing or welding, kills by geometry forces,
        // colour, the growth snapshot and the skin.
        void ComputeGeometry() override;

        // Levels of detail, growth defaults, wind and lightmap settings.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void AllocateLodRecords(int nCount) override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace,
                                    int nLevel) override;
        void ApplyWindType(int nWindType) override;
        void ClearWindEdits() override;
        void SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual) override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // Vertex buffers, collection, instances, export and collision.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        void ApplyCollisionResult(InstanceListMap& mapInstances) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        bool TakesPartInCollision() const override;
        void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore) override;
        void CollisionUpdate() override;
        bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                               float& fLeafScale) override;

        // The type's own operation: its property-pane tabs.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // The generator icon, under the application folder.
        static const char* GetGeneratorIconPath();

        // The bounds: a cube around the leaf position that holds the leaf's mesh at its size in any turn.
        void UpdateLeafBounds();
        // Builds m_matLeafFrame from the placement frame: stood up, turned to its side, unified, oriented by
        // the artist's settings (or laid on the ground when fallen) and bent toward the forces.
        void BuildLeafFrame();
        // The mesh level for the model's resolution and d (the "Dynamic LOD:Mesh index" curve value), falling
        // back to a coarser level with vertices; -2 when the built-in card is to be used instead.
        int ChooseMeshLevel(const SMeshInfo* pMesh, bool bAllowCard, float d) const;
        // Fills one level record's front skin (and its back skin) with the leaf: the mesh level copied, deformed,
        // lit, wound, grounded when fallen and with the artist's vertex edits. Safe on many nodes at once.
        void BuildLeafSkin(int nMeshId, SLeafMeshLod& sLod, const OxaMatrix3& matFrame, const OxaVec3& vecGroundNormal,
                           const OxaVec3& vecExtraPoint, float fLevelParameter, float fSeasonTime);
        // "Lighting:Style" Global: every normal bent toward the model's puffs, projection surfaces and world up.
        void ApplyGlobalLeafLighting(CSkin& skin);
        // The season time in [0, 1]; sets bFallen (never clears it) and answers bGone, the leaf removed by the
        // season.
        float ComputeSeason(bool& bFallen, bool& bGone) const;
        // Level k's record: m_sLod0 for 0, else element k - 1 of m_pLods; null when the level has no record.
        SLeafMeshLod* GetLodRecord(int nLevel);
        // Clears the placed flag and empties both skins of level 0.
        void RemoveLeaf();
        // Empties both skins of level 0 (and forgets the level they were built from).
        void EmptyLeafSkins();
        // The mesh a material lookup's selector names: -8, -9 and -10 pick among the material's cut-out meshes
        // (supplemental, primary, either) by the leaf's draw u; without a material (pSupplemental null) the
        // selector stands. A result below 1 is the built-in card, -3.
        static int32_t ChooseCutoutMesh(const std::vector<int32_t>* pSupplemental, int32_t nPrimary,
                                        int32_t nSelector, uint32_t u);

        SLeafMeshLod m_sLod0;
        SLeafMeshLod* m_pLods = nullptr; // levels 1 to n (level k is element k - 1); null until set up
        int32_t m_nLodRecordCount = 0;   // the elements of m_pLods
        OxaMatrix3 m_matLeafFrame;       // the leaf frame
        OxaMatrix3 m_matBaseFrame;       // a copy of the finished leaf frame
        OxaVec3 m_vecGroundNormal = OxaVec3(0.0f, 0.0f, 0.0f);
        float m_fSeasonTime = 0.0f;
        OxaVec3 m_vecCentre = OxaVec3(0.0f, 0.0f, 0.0f); // the leaf position
        OxaVec3 m_vecColor = OxaVec3(0.0f, 0.0f, 0.0f);
        float m_fSize = 1.0f;
        int32_t m_nMaterialId = -1; // -9: no material could be chosen
        int32_t m_nMeshId = -1;     // -3: the model's built-in card mesh
        int32_t m_nBackMaterialId = -1;
        SLeafGrowthRecord* m_pGrowth = nullptr;
        uint32_t* m_pWeldRecord = nullptr; // three words
        uint8_t m_uiLeafFlags = c_uiLeafKept;

    private:
        // The effective value of a record for this node: the generator's value with the node's edit of it.
        int GetEffectiveInt(int nRecord) const;
        bool GetEffectiveBool(int nRecord) const;
        float GetEffectiveFloat(int nRecord) const;
        // An integer record (seeds, offsets) with the integer offset of the node's edit added.
        int GetOffsetInt(int nRecord) const;
        // The generator's profile curve of a record (null when the record has none) and the node's own edit
        // curve of it (null without one); RecordCurveValue evaluates the pair at x clamped to [0, 1].
        const OxaBezierSpline* GetRecordProfile(int nRecord) const;
        const OxaBezierSpline* GetRecordEditCurve(int nRecord) const;
        float RecordCurveValue(int nRecord, float x) const;
        CTreeModel* GetLeafTreeModel() const;
        // The local lighting steps of "Lighting:Style" Local on a freshly deformed skin.
        void ApplyLocalLeafLighting(CSkin& skin, const SMeshInfo& sMesh, int nLevel, bool bMirror, float fSmooth);
        // Deselects everything and shows the light with its global settings, unless a document is loading or a
        // snapshot is being restored.
        void EditGlobalSettings();
        // The mesh level whose anchors children use, or null when the leaf has no usable anchors.
        const SMeshLod* GetAnchorLevel(int nLevel) const;
        // The three corner positions and vertex indices of an anchor triangle, in the corner order of the
        // list; false when the triangle or a corner lies outside the front skin.
        bool GetAnchorCorners(int32_t nTriangle, bool bSwap, uint32_t (&auiCorners)[3]) const;
        void ReportAnchorOutOfBounds() const;
        // The level ChooseMeshLevel picks for the anchors children use (-2 culled, -1 without a mesh).
        int ChooseAnchorLevel() const;
        // Runs the geometry-force tests of the geometry phase; true when a force removes the leaf.
        bool IsKilledByTouch(const std::vector<CForceObject*>& vecForces) const;
        bool IsKilledByQuickTest(const std::vector<CForceObject*>& vecForces) const;
        bool IsKilledByAccurateTest(const std::vector<CForceObject*>& vecForces) const;
        // Lands a fallen leaf; false when it finds no ground.
        bool LandFallenLeaf(const std::vector<CForceObject*>& vecGeometryForces);
        // Welds the leaf to its parent's surface; false when the weld failed.
        bool WeldToParentSurface();
};
