#pragma once
// CNode: the abstract base of every generated element of a plant (trunks, branches, leaves, fronds, caps...).
// One node exists per element a generator produces. The node keeps its place in the node tree, its placement
// on its parent, its per-node property values, the user's edits of them, its per-node force entries and its
// state bits. Everything the rest of the system does with a node goes through the one table of virtual
// operations below: node types derive from CNode and override what they need. The operations are declared
// in their fixed order; node types append their own operations after them.
#include "forces/RayCast.h"
#include "model/CollisionRecords.h"
#include "nodes/core/NodeEdit.h"
#include "nodes/core/NodePropertyValue.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <boost/container/container_fwd.hpp>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <initializer_list>
#include <vector>

class CForceObject;
class CGenerator;
class CSkin;
class CTreeBuffer;
class CSplineProperty;
class CTreeGeometry;
class CVertexEditor;
class OxaProperty;
class OxaPropertyContainer;
class OxaXMLInterface;
class OxaBezierSpline;
struct SBone;
struct SCagePolygon;
struct SChildPlacement;
struct SNodeChildPreparation;
struct SGenerationRecord;
struct SPlacedChild;
struct SFrameVertex;
struct SGrowthOrigin;
struct SGrowthState;
struct SHandDrawnData;
struct SLodBasis;
struct SManipulatorHandle;
struct SNodeEditData;
struct SPaintDab;
struct SAssetEntry;
struct SNodeEditPropertySet;
struct SPropertyRecord;
struct SSkinVertex;
struct SSkinVertexData;
struct STexCoordSettings;
struct SVisibilityInfo;
struct SWeldPoint;

// The child placements a generation mode computes for one parent node.
using ChildPlacementQueue = boost::container::deque<SChildPlacement>;
// {name, asset ID} entries of the asset library, in library order.
using AssetNameList = std::vector<SAssetEntry>;

// One placed instance of a node for the instance lists of the export: the centre, the orientation frame's
// nine floats and the radius.
struct SInstanceRecord
{
        float m_afCentre[3] = {};
        float m_afFrame[9] = {};
        float m_fRadius = 0.0f;
};
// Instance records by the name they are listed under (a generator's or a material's).
using InstanceListMap = std::map<std::string, std::vector<SInstanceRecord>>;

// One placed proxy for the world-building export: its position, its frame's rows X, Y and Z, and its size
// scalar.
struct SWorldInstance
{
        float m_afPosition[3] = {};
        float m_afFrame[9] = {};
        float m_fScale = 1.0f;
};
// World instances by the name they are exported under.
using WorldInstanceMap = std::map<std::string, std::vector<SWorldInstance>>;

// One per force record of the generator, in the generator's order.
struct SNodeForce
{
        OxaProperty* pEditProperty = nullptr; // the node-edit row of this force (borrowed); null without one
        float fStrength = 0.0f;               // the force's strength for this node
        CForceObject* pForce = nullptr;       // borrowed
        OxaBezierSpline* pCurve = nullptr;    // the generator's strength curve of this force (borrowed)
        int32_t nEditIndex = -1;              // the node's edit of this force; -1 none
        bool bAllowed = false;                // whether the force acts on this node by default
};

class CNode : public OxaDisplayObject, public CGrovanithBaseObject
{
    public:
        // State bits of m_uiState; the names in comments are the ones the model file uses.
        static constexpr uint32_t c_uiStateCulled = 1u << 0;                // m_bCulled
        static constexpr uint32_t c_uiStateValidPosition = 1u << 1;         // m_bValidPosition
        static constexpr uint32_t c_uiStatePlacementDirty = 1u << 2;        // m_bPlacementDirty
        static constexpr uint32_t c_uiStateGeometryDirty = 1u << 3;         // m_bGeometryDirty
        static constexpr uint32_t c_uiStateChildrenDirty = 1u << 4;         // m_bChildrenDirty
        static constexpr uint32_t c_uiStateDependentDirty = 1u << 5;        // m_bDependentDirty
        static constexpr uint32_t c_uiStateHasSkin = 1u << 6;               // m_bHasSkin
        static constexpr uint32_t c_uiStateSyncingEditProperties = 1u << 7; // m_bSyncingEditProperties
        static constexpr uint32_t c_uiStateCulledByGeneration = 1u << 8;    // m_bCulledByGeneration
        static constexpr uint32_t c_uiStateDeleted = 1u << 9;               // m_bDeleted
        static constexpr uint32_t c_uiStateComputed = 1u << 10;             // m_bComputed
        static constexpr uint32_t c_uiStateHiddenByGrowth = 1u << 11;       // m_bHiddenByGrowth
        static constexpr uint32_t c_uiStateUneditedSubtree = 1u << 12;      // m_bUneditedSubtree
        static constexpr uint32_t c_uiStateHasEditProperties = 1u << 13;    // m_bHasEditProperties
        static constexpr uint32_t c_uiStateHierarchyValid = 1u << 14;       // m_bHierarchyValid
        static constexpr uint32_t c_uiStateAllowForces = 1u << 15;          // m_bAllowForces
        static constexpr uint32_t c_uiStateEndPlacement = 1u << 16;         // m_bEndPlacement
        static constexpr uint32_t c_uiStateMarksDescendants = 1u << 17;     // m_bMarksDescendants
        static constexpr uint32_t c_uiStateMarkedByAncestor = 1u << 18;     // m_bMarkedByAncestor
        static constexpr uint32_t c_uiStateEndContinuation = 1u << 19;      // m_bEndContinuation
        static constexpr uint32_t c_uiStateCollided = 1u << 20;             // m_bCollided
        static constexpr uint32_t c_uiStateParentGeneration = 1u << 21;     // m_bParentGeneration
        static constexpr uint32_t c_uiStateRandomFlip = 1u << 22;           // the placement's random flip
        static constexpr uint32_t c_uiStateExplicitAnchor = 1u << 23;       // m_bExplicitAnchor
        static constexpr uint32_t c_uiStateSiblingExtensions = 1u << 24;    // m_bSiblingExtensions
        static constexpr uint32_t c_uiStateInVertexBuffer = 1u << 25;       // m_bInVertexBuffer
        static constexpr uint32_t c_uiStateMarked = 1u << 26;               // m_bMarked
        // Read from a file and not placed by its parent since: its first placement counts as a new child's
        // (its per-node values are not stored).
        static constexpr uint32_t c_uiStateUnplaced = 1u << 27;
        // Placed by the model's subdivision step, which withdrew the node's messages first: the computation
        // that runs its geometry next keeps what the placement reported.
        static constexpr uint32_t c_uiStatePlacedBySubDStep = 1u << 28;
        // m_nPlacementMarker until the first placement.
        static constexpr int32_t c_nNeverPlaced = 5000000;
        // A new node needs placing and skinning, stands in a valid hierarchy and lets forces act on it.
        static constexpr uint32_t c_uiInitialState =
            c_uiStatePlacementDirty | c_uiStateGeometryDirty | c_uiStateHierarchyValid | c_uiStateAllowForces;

        // Placement values that carry their own edit index in m_anEditIndex, in this order.
        enum EPlacementEdit
        {
            ePlacementEditPosition,
            ePlacementEditRotation,
            ePlacementEditSizeScalar,
            ePlacementEditNumChildren,
            ePlacementEditX,
            ePlacementEditY,
            ePlacementEditZ,
            ePlacementEditSink,
            ePlacementEditAnchorX,
            ePlacementEditAnchorY,
            ePlacementEditAnchorZ,
            ePlacementEditAnchorAxisX,
            ePlacementEditAnchorAxisY,
            ePlacementEditAnchorAxisZ,
            ePlacementEditAnchorAngle,
            ePlacementEditCount
        };

        // Sets every field to its initial value and draws the buffer bucket; allocates nothing. The node
        // type's constructor then points m_pPropertyValues at its value slots.
        CNode();
        CNode(const CNode&) = delete;
        CNode& operator=(const CNode&) = delete;
        // Withdraws the node's messages, drops its on-screen handle and edit-node role, frees its records.
        ~CNode() override;

        // Inherited operations that nodes answer differently.
        // Nodes are named after their generator and position: "<generator>_node_(X:x, Y:y, Z:z)"; without
        // a generator, the class key.
        std::string GetName() const override;
        bool HasName(std::string_view strName) const override;
        // Node names are derived: the text is ignored.
        bool SetName(const std::string& strName) override;
        void SetSelected(bool bSelected) override;
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PropertiesChanged() override;
        // The node-edit set's "Common:Clear node edits" button clears the node's edits with an undo step.
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // Nodes keep no local matrix of their own.
        bool HasLocalMatrix() override;
        void SetHidden(bool bHidden) override;
        void ToggleHidden() override;
        // Culled, culled by generation or deleted.
        bool IsExcluded() override;
        // Nodes are drawn by their generator's buffers, never one by one: this reports an internal error.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override;
        bool IsNode() override;
        // A node holds one property of a name: a second one is refused.
        bool InsertProperty(OxaProperty* pProperty) override;

        // The node operation table, in its fixed order.
        // Type colours
        virtual OxaVec4 GetTintColor() const;
        virtual OxaVec4 GetTypeColor() const;

        // Type and state predicates
        virtual bool IsReservedType() const;
        virtual bool ShowsTypeInHeader() const;
        virtual bool IsBaseType() const;
        virtual bool IsBaseRefType() const;
        virtual bool IsStitchType() const;
        virtual bool IsRootType() const;
        virtual bool IsAreaType() const;
        virtual bool IsBranchMeshType() const;
        virtual bool ModifiesParentGeometry() const;
        virtual bool IsHelperType() const;
        virtual bool IsBranchType() const;
        virtual bool SkipsAnchorPlacement() const;
        // The world point a selected node's anchor handle sits on: by default the node's own position, where it
        // leaves its parent.
        virtual OxaVec3 GetAnchorPoint() const;
        virtual bool IsConversionToolsType() const;
        // Whether generators of this type can carry child generators: false here and in the types that only end
        // a branch (blank, cap, fin, knot, leaf, proxy, conversion tools); every other node type answers true.
        virtual bool CanHaveChildren() const { return false; }
        virtual bool IsHighlighted();
        virtual bool HighlightsChildren() const;

        // Vertex-buffer hooks
        virtual void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill);
        virtual void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce);
        virtual int GetBufferVertexCount() const;
        virtual int GetBufferExtraCount() const;

        // Overlay drawing
        virtual void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView);
        virtual void DrawSkinPoints(int nLod);
        virtual void DrawCageQuads();
        virtual void DrawLineOverlay(int nLod);

        // Generator link
        virtual void SetGenerator(CGenerator* pGenerator);
        virtual CGenerator* GetGenerator() const;

        // Type identity, factories, icon, property text
        virtual std::string GetDisplayName() const = 0;
        virtual SGuid GetTypeGuid() const = 0;
        virtual std::string GetSkinTypedClassName(CGenerator* pGenerator) const;
        virtual int GetSeedingVersion() const;
        virtual CNode* CreateNew() const = 0;
        virtual CNode* CreateArray(uint32_t nCount) const = 0;
        virtual uint32_t GetObjectSize() const = 0;
        virtual void BindGeneratorIcon(CGenerator* pGenerator);
        virtual bool HasMeshSkin(CGenerator* pGenerator) const;
        virtual std::vector<std::string>& GetSeedNames() const = 0;

        // Property template, seed cursors and per-node auxiliary values
        virtual std::string GetSeedDisplayName(int nSeed) const;
        virtual int GetSeedBlockPosition() const;
        virtual std::vector<SPropertyRecord>& GetPropertyRecords() const = 0;
        virtual std::vector<int>& GetPropertyOrder() const = 0;
        virtual std::map<std::string, int>& GetPropertyIndexMap() const = 0;
        virtual int32_t* GetSeedCursor(int nSeed);
        // The record whose group row the other groups of the type may share (-1: none), and whether they do.
        virtual int GetMasterRecordIndex() const;
        virtual bool SharesMaterialRow() const;
        virtual void BuildPropertyTemplate();
        virtual void SetPropertyInt(int nIndex, int32_t nValue);
        virtual void SetPropertyFloat(int nIndex, float fValue);
        virtual void SetAuxPrimary(int nSlot, int32_t nValue);
        virtual void SetAuxSecondary(int nSlot, int32_t nValue);
        virtual bool IsAuxSecondaryUnset(int nSlot) const;
        virtual int32_t GetAuxPrimary(int nSlot) const;
        virtual int32_t GetAuxSecondary(int nSlot) const;
        // Copies the multi-material list of one generator's properties into another's.
        virtual void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const;

        // Zone asset hooks
        virtual bool UsesZoneAssets() const;
        virtual void OnMeshAssetAssigned(const std::vector<OxaProperty*>& vecProperties);
        virtual void OnMaterialAssigned(const std::vector<OxaProperty*>& vecProperties);

        // Placement scalars
        virtual void SetRelativeStartPercent(float fValue);
        virtual float GetRelativeStartPercent() const;
        virtual float GetRelativeStartPercentForParentCurve() const;
        virtual void SetAbsoluteStartPercent(float fValue);
        virtual float GetAbsoluteStartPercent() const;
        virtual void SetAngleStartPercent(float fValue);
        virtual float GetAngleStartPercent() const;
        virtual void SetSink(float fValue);
        virtual float GetSink() const;
        virtual float GetScaledSink() const;
        virtual float GetLineageOffset() const;
        virtual float GetTypeOffset() const;

        // Hierarchy walks and reference resolution
        virtual void CountNodes(int& nCount) const;
        virtual CNode* GetReferencedNode() const;
        virtual CNode* AsNode();
        virtual CNode* GetSurfaceNode();
        virtual CNode* GetReferenceTarget();
        virtual CNode* GetAttachmentOwner();
        virtual CNode* GetPlacementRoot();
        virtual CNode* GetOwningBranch();
        virtual void GetPlacementParameters(CNode* pParent, float& fAbsoluteStart, float& fRelativeStart,
                                            float& fAngleStart);

        // Mesh placement and stitching support
        virtual bool IsMeshBased() const;
        virtual void PlaceOnMesh(ChildPlacementQueue& queue, CGenerator* pGenerator, uint32_t uiSeedOffset,
                                 int nAnchorChoice, float fFirst, float fLast);
        virtual bool HasOwnSurface() const;
        virtual int GetStitchMode() const;
        virtual void GetStitchParameters(float& fBlend, float& fDistance) const;
        virtual void UpdateStitch();
        virtual bool CanBeStitched() const;
        virtual void GetStitchSkins(int nLod, CSkin*& pBackup, CSkin*& pSkin);
        virtual bool IsStitchActive() const;
        virtual void BackupSkinPositions();
        virtual void RestoreSkinPositions();

        // Length and radius measures
        virtual float GetLength() const;
        virtual float GetAttachmentLength() const;
        virtual float GetSpineLength() const;
        virtual float GetSkinLength() const;
        virtual float GetBaseRadius() const;
        virtual float GetGeometrySize() const;
        virtual float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const;

        // Size scalars and generation weight
        virtual void SetLocalSizeScalar(float fValue);
        virtual float GetLocalSizeScalar() const;
        virtual void SetInheritedSizeScalar(float fValue);
        virtual float GetEffectiveSizeScalar() const;
        virtual float GetGenerationWeight(const std::vector<OxaProperty*>& vecProperties) const;

        // Edit scaling, invalidation, stitch and mesh hooks
        virtual void ScaleOffsetEdits(const std::string& strDescription, float fFactor);
        virtual void SpareHookA();
        virtual void InvalidateGeometry();
        virtual void InvalidateSubtree();
        virtual void InvalidateSkin();
        virtual void RemoveExpandedGenerator(CGenerator* pGenerator);
        virtual bool HasStitchData() const;
        // Whether the node shapes the extensions that continue it (their start frame and roll); false here.
        virtual bool GetExtensionShapeStyle() const;
        // The stitch's blend vertices of a level of detail (skin vertices: position, normal, frame); none here.
        virtual void GetStitchVertices(int nLod, std::vector<SSkinVertex>& vecVertices) const;
        virtual float SampleStitchProfile(float fPosition) const;
        // What a stitch answers the branches that continue it: the angle (radians) of vertex k of n around a
        // ring at the angle fraction u, and the shape of their ends (pull-in fraction, shaping length and
        // acceptance distance). Nothing here: 0 and false.
        virtual float GetRingAngle(int nLod, int k, int n, float u) const;
        virtual bool GetExtensionShape(float& fPullIn, float& fLength, float& fAcceptance) const;
        virtual void BeginParentRayCast();
        virtual void EndParentRayCast();
        virtual CRayCast* GetParentRayCaster();
        // The distance from vecCentre along the unit vecDirection to the stitched-onto surface, with that
        // surface's normal there in vecNormal (vecSecond: a second direction the stitch may cast along); 0 or
        // less when there is none (always here).
        virtual float ProjectOntoParent(const OxaVec3& vecCentre, const OxaVec3& vecDirection, const OxaVec3& vecSecond,
                                        OxaVec3& vecNormal);
        virtual float EvaluateStitchBlend(float fPosition) const;
        virtual bool IsStitchTargetValid() const;
        virtual bool IsStitchBaked() const;
        virtual void SetStitchFlag(bool bFlag);
        virtual void ResetReference();

        // Compute phases
        virtual void ComputeGrowth();
        virtual bool GetBreakInfo(float& fPosition, float& fAngle) const;
        virtual bool ComputePlacement();
        virtual void ComputeGeometry();
        virtual void BuildBones(SBone* pParentBone, bool bFlag, float fValue);
        virtual int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const;
        virtual void ComputeChildren();
        virtual void ComputeSubD();
        virtual void ApplySpineOffsets();
        virtual void FindBifurcationPoints(std::vector<std::pair<float, float>>& vecPoints, bool bUsePreEditSpine,
                                           float fThreshold, float fFraction, float fHalfSpacing,
                                           float fLocality) const;
        virtual void GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const;

        // Frames, attachment and skin queries
        // pWeldPoint: where a welding child's weld ring should start looking on this surface (filled by
        // surfaces that can tell); null when the child does not weld.
        virtual bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                                   float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                                   SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator,
                                   int nMode) = 0;
        // The height fraction (0 at the bounds' bottom, 1 at their top) of the point a child at anchor
        // nAnchorIndex (-1: on the surface, drawn with fValue) would take; fValue here and when there is none.
        virtual float GetPlacementHeight(int nAnchorIndex, float fValue);
        // Moves and turns a handle's matrix (rows 0-2 rotation, row 3 translation) by the node's placement;
        // nothing here.
        virtual void ApplyPlacementToMatrix(OxaMatrix4& matHandle) const;
        virtual bool UnifiesChildOrientations() const;
        virtual bool FindAttachment(OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance, uint32_t uiSiblingIndex,
                                    CGenerator* pGenerator, float fStart, float fAngle);
        virtual void GetLeafMeshAnchor(OxaMatrix3& matFrame, int nAnchorIndex);
        virtual bool SpareQueryA() const;
        virtual bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                   SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                                   float fMaxDistance);
        virtual bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                         OxaMatrix3& matFrame);
        virtual bool FindClosestSurfacePoint(const OxaVec3& vecPoint, OxaVec3& vecClosest, float& fDistance,
                                             int& nFirstIndex);
        virtual float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const;
        virtual void GetBifurcationInfo(int& nForks, float& fPosition) const;
        virtual int GetGenerationPasses() const;
        // The parts of the node's skin record of one level of detail that its children read: the ring list
        // (nSide 0 or 1: that side of a split; -5: the root spine; otherwise the main list), the skin and the
        // blend skin, whether the list is the main side and whether the node is broken or trimmed. With
        // bForward an extension that has not begun to grow answers with its parent's record. The base has none:
        // null pointers, main side, not broken.
        virtual void GetLodSkinRecords(int nSide, int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                                       CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool bForward);
        virtual int GetSkinSampling() const;
        virtual bool IsWelded() const;
        // The material (and UV area) of the buffer of one geometry code: 159 the extension skin, 18 the
        // branch skin; 0 and the UV area untouched in the node base.
        virtual int GetMaterialForProperty(int nCode, int& nUvArea);
        virtual float GetSkinStartRadius() const;
        virtual int GetMaterialIdForProperty(int nPropertyIndex, int& nUvArea);
        virtual int GetSegmentPropertyIndex() const;
        virtual bool SpareQueryB() const;
        virtual bool SpareQueryC() const;

        // Wind type, season, materials, forces and proxy culling
        virtual void ApplyWindType(int nWindType);
        virtual void ClearWindEdits();
        virtual bool ShowsCollectionProperties() const;
        virtual void CollectMaterials(std::set<int32_t>& setMaterials);
        virtual bool RequiresSerialGeneration() const;
        virtual bool RequiresSerialChildGeneration() const;
        virtual bool IsAffectedByGeometryForce(int nSource) const;
        virtual bool AffectsProxyCulling() const;

        // Anchor colour, branch queries, collision data, timeline and light dependence
        virtual OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                               float fPosition) const;
        virtual float GetFrondWidth() const;
        virtual bool IsBillboard() const;
        // Whether the card buffers (kinds 7 and 9) of this node type hold flat cards that the renderer turns to
        // the camera about their anchors.
        virtual bool TurnsCardsToCamera() const { return false; }
        virtual float GetBranchRadius(float fPosition) const;
        virtual void GetCollisionSpheres(std::vector<OxaVec4>& vecSpheres) const;
        virtual bool HasCollisionData() const;
        virtual float GetCollisionRadius() const;
        virtual bool CanDrawCollision() const;
        virtual bool HitsCollision() const;
        virtual void DrawCollision();
        virtual OxaPropertyContainer* GetHighlightSource() const;
        virtual bool HasGeneratorSpecificForce() const;
        virtual bool ComputeObstruction(const OxaVec3& vecPos, const OxaVec3& vecU, const OxaVec3& vecT,
                                        OxaVec3& vecResult);
        virtual bool FollowsTimeline() const;
        virtual bool DependsOnLightSettings() const;
        virtual float GetTextureScale() const;
        // The segment count a child whose resolution follows this node's asks for: mode 0 scales the length
        // segments to the child's spine length, mode 1 the radial segments to its base radius.
        virtual int GetProportionalSegmentCount(int nMode, float fSize) const;

        // Levels of detail and bounds
        virtual void SetupLods(std::vector<CSkin*>& vecSkins);
        virtual void AllocateLodRecords(int nCount);
        // sInfo: what the visibility query found for the node's samples (the default record when it has none);
        // leaves read its lit centre.
        virtual void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale,
                                        float fEndScale, const SVisibilityInfo& sInfo, bool bFlag);
        virtual float GetDynamicLodWeight() const;
        virtual int GetGeometryType() const;
        // Whether level nLod's record is empty (shows nothing of the node); false here.
        virtual bool IsLodEmpty(int nLod) const;
        virtual bool IsValidPosition() const;
        virtual void AccumulateBounds(OxaBox& box) const;
        virtual void BuildBatchGeometry();

        // Edit reset and edit-data record
        virtual void ClearNodeEdits();
        virtual void ClearClickedChildren();
        virtual void DeleteEditData();
        virtual void CreateEditData();

        // Property visibility, actions and edit persistence
        virtual bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                                bool bHandDrawn, bool bComputeVertexColors) const;
        virtual bool IsSeedVisible(int nSeed, const std::vector<OxaProperty*>& vecProperties,
                                   OxaProperty* pSeedProperty) const;
        virtual bool IsOwnProperty(OxaProperty* pProperty) const;
        virtual bool UsesSeasonMaterials() const;
        virtual int GetSpecialPropertyIndex() const;
        virtual void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties);
        virtual bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const;
        virtual void ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties);
        virtual void SyncHandDrawnProperties();
        virtual bool CountsAsEdited() const;

        // Display state tests
        virtual bool IsDisplayable(bool bCheckAncestors);
        virtual bool IsPlaced() const;
        virtual bool IsPlacedInValidHierarchy() const;
        virtual bool IsPlacedForExport() const;
        virtual bool AreAncestorsPlaced() const;

        // Mesh, lighting and alignment settings
        virtual int GetMeshIndex() const;
        // The index of the property record that holds the node's mesh choices (a dropped mesh goes there);
        // -1 for a node without one.
        virtual int GetMeshPropertyIndex() const;
        // Asset drops on the 3D view. Whether a dropped material goes to the node itself (and, in node editing,
        // onto a UV area of it); the material by asset ID; the area (an index, or -10 for the whole map) placed
        // where the ray from vecOrigin along the unit vecDirection meets the node. The base type takes none.
        virtual bool AcceptsDroppedMaterial() const;
        virtual void SetDroppedMaterial(int nMaterialId);
        virtual void PlaceMaterialArea(int nArea, const OxaVec3& vecOrigin, const OxaVec3& vecDirection);
        // Whether the generators of this type recompute from scratch after any drop; whether the type assigns a
        // dropped material through its generator's multi-material lists. No for the base type.
        virtual bool NeedsFullRefresh() const;
        virtual bool HandlesMultiMaterial() const;
        virtual int GetAlignmentMode() const;
        virtual float GetAlignmentStrength() const;
        virtual void GetAlignmentVectors(OxaVec3& vecFirst, OxaVec3& vecSecond) const;
        virtual bool UsesParentAlignment() const;

        // Asset choice lists and mask cache
        virtual void RefreshMaterialChoices(const AssetNameList& vecAssets, bool bRecursive);
        virtual void RefreshRoughnessChoices(const AssetNameList& vecAssets, bool bRecursive);
        virtual void RefreshMeshChoices(const AssetNameList& vecAssets, bool bRecursive);
        virtual void ClearMaskCache();

        // Season position, used assets, geometry export, legacy wind properties and collision
        // The node's place in the season (0 to 1); bFallen tells a leaf that fell (it still lies on the ground),
        // bDropped a node the season removed.
        virtual float GetSeasonPosition(bool& bFallen, bool& bDropped) const;
        virtual void CollectUsedAssets(std::set<uint32_t>& setMaterials, std::set<uint32_t>& setMeshes,
                                       std::set<uint32_t>& setRoughness, std::set<uint32_t>& setMasks) const;
        // Appends the node's instance record to the list of the name it is exported under.
        virtual void ApplyCollisionResult(InstanceListMap& mapInstances);
        virtual void AddToGeometry(CTreeGeometry* pGeometry);
        virtual void UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties);
        // Whether a generator of this type may leave the property out of a saved file.
        virtual bool IsPropertyOmittedOnSave(const OxaProperty* pProperty) const { return false; }
        virtual float GetCollisionPriority() const;
        // The capsule the collision pass tests for the node, from its start up to the parameter limit fFraction;
        // bKeep tells whether the capsule's owner stays when it is hit. False when the node has none.
        virtual bool GetCollisionCapsule(float fFraction, OxaVec3& vecStart, float& fRadius, bool& bKeep,
                                         OxaVec3& vecEnd) const;
        virtual float GetCollisionCullScalar() const;
        virtual float GetCollisionSpreadScalar() const;
        virtual bool TakesPartInCollision() const;
        virtual void RestoreCollisionPositions(CollisionMap& mapCollision, bool bRestore);
        // Adds the skins the node offers the collision pass.
        virtual void CollectCollisionSpines(std::set<const CSkin*>& setSkins) const;
        virtual void CollectCollisionObjects(std::vector<SBranchCollisionRecord>& vecRecords);
        virtual void CollisionUpdate();
        virtual void MarkCollided();
        virtual bool HasCollisionGeometry() const;

        // Level-of-detail basis, generator length and wind
        virtual void BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& vecCurves);
        virtual const SLodBasis* GetLodBasis(CGenerator* pGenerator) const;
        virtual void MatchGeneratorLength(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties);
        virtual void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                                 float fPosition) const;
        // The node's stored wind level (what its children's wind data builds on); -1 for a type without one.
        // GetWindHierarchyLevel is the level only where the node holds a level of its own (0 otherwise): the one
        // the model's wind set-up and the growth pass group nodes by.
        virtual int GetWindLevel() const;
        // The wind extents of the subtree: the positions of its trunks summed and counted, the largest spine
        // length of each of the four levels and the largest leaf, added to what the accumulators hold, node by
        // node in child order. AddOwnWindExtents adds the node's own share and answers whether its children
        // count (a node that is not there hides its subtree); the base adds nothing.
        void CollectWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales, float& fLeafScale);
        virtual bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                                       float& fLeafScale);
        // CollectWindExtents from zeroed accumulators over the whole tree below the node, large subtrees on all
        // threads: the same values, bit for bit, as the walk on one thread.
        void CollectTreeWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales, float& fLeafScale);
        // A batched node raises fLeafScale to its batch's largest leaf; the base leaves it.
        virtual void GetBatchedLeafScale(float& fLeafScale) const;
        virtual void GetWindAnchor(OxaVec3& vecAnchor) const;
        // The games wind weight a node of level nLevel takes over from its ancestors (0: none).
        virtual float GetWindWeightOverride(int nLevel) const;
        virtual float EvaluateWindProfile(float fPosition) const;
        virtual int GetWindHierarchyLevel() const;
        virtual int GetWindLevelCurveIndex() const;
        virtual int GetWindLengthCurveIndex() const;
        // Writes the pivots of wind levels 1 and 2 that hold for the node (each left as it is when none).
        virtual void GetWindParentPoint(OxaVec3& vecLevel1, OxaVec3& vecLevel2) const;

        // Attachment ownership, culling, wind use, generation skipping
        virtual bool HasOwnAttachment() const;
        virtual bool IsCullable() const;
        virtual bool IsFrondType() const;
        virtual bool OffersInheritChoice() const;
        virtual bool HasSpine() const;
        // The leaf's collision sphere: its radius, with its centre in vecCentre (bUsePlacedPosition: the point
        // placement left, before collision moved it; bFromGeometry: from the skin of the first level).
        virtual float GetLeafSize(bool bUsePlacedPosition, bool bFromGeometry, OxaVec3& vecCentre) const;
        virtual void SetCulled(bool bCulled);
        virtual bool IsCulled() const;
        // Moves a leaf to the point the collision pass found and answers the point the leaf now has.
        virtual OxaVec3 ApplyLeafCulling(const OxaVec3& vecPoint);
        virtual void ResetCollisionSpread();
        virtual void SetCulledByGeneration(bool bCulled);
        virtual bool IsCulledByGeneration() const;
        virtual bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const;
        virtual void SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual);
        virtual void ApplyWindPreset(const std::vector<OxaProperty*>& vecProperties, bool bParentHasSkin,
                                     bool bWideFlatFronds);
        virtual bool SkipsGeneration() const;
        virtual bool HasNoChildren() const;
        // Whether the generator's "Extend parent" rows apply to a type that generates nothing (false).
        virtual bool UsesExtendParent() const;
        // The ends at which "Extend parent" children attach (none by default): per end its point and axis
        // (the axis length is the end's frame length), whether it is the skinny side and whether it is a break.
        virtual int GetExtensionEndCount() const;
        virtual bool GetExtensionEnd(int nIndex, OxaVec3& vecPoint, OxaVec3& vecAxis, bool& bSkinny,
                                     bool& bBreak) const;
        // Types that refuse break ends for their "Extend parent" children (false).
        virtual bool AvoidsBreaks() const;
        // Where the single placement of a type that skips generation sits on its parent (1.0).
        virtual float GetFixedPosition() const;
        // Appends one placement per click record of the node in the click-place group nMode (every record
        // for -1), after the generation mode's own between the first and last ordinary positions.
        virtual void AddClickedPlacements(ChildPlacementQueue& queue, CGenerator* pGenerator, int nMode, float fFirst,
                                          float fLast);
        // Whether the point lies inside the node's mesh, for force-mesh containers (false).
        virtual bool ContainsPoint(const OxaVec3& vecPoint) const;
        // Types whose instances follow their generator's selection (false), and that following (nothing).
        virtual bool SelectsWithGenerator() const;
        virtual void SetSelectedWithGenerator(bool bSelected);

        // Manipulators and capabilities
        virtual void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles);
        virtual void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView);
        virtual int PickSpinePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection) const;
        virtual void GetSpineCenter(OxaVec3& vecCenter) const;
        virtual void SetMeshLod(int nLod);
        virtual bool HasToolActions() const;
        virtual void RunToolAction(int nAction);
        virtual bool SupportsHandDrawing() const;
        virtual bool IsFreehandTarget() const;
        virtual bool CarriesClickPlacements() const;
        virtual bool SupportsClickPlacement() const;
        virtual bool PlacesClicksBySurfaceHit() const;
        virtual bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp = OxaVec3(0.0f, 0.0f, 1.0f),
                               const OxaVec3& vecRight = OxaVec3(1.0f, 0.0f, 0.0f),
                               const OxaVec3& vecView = OxaVec3(0.0f, 1.0f, 0.0f));

        // Hand-drawn spine and control points
        // The type's start orientation, applied to the parent's frame in the frame's own axes.
        virtual OxaMatrix3 GetHandDrawnProfile();
        virtual void PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties);
        virtual float SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize);
        virtual void SetHandDrawnEnd(const OxaVec3& vecEnd, const OxaVec3& vecDirection, float fValue);
        virtual void CreateDefaultHandDrawn(const OxaVec3& vecTarget, const OxaVec3& vecDirection, float fValue);
        virtual void CreateHandDrawnFromStroke(const std::vector<OxaVec3>& vecPoints, float fValue);
        virtual OxaVec3 MoveHandDrawnStart(const OxaVec3& vecPoint);
        virtual void UpdateHandDrawnStartFrame();
        virtual void SetHandDrawnPoints(const std::vector<OxaVec3>& vecPoints, int nStyle, float fCurveFit);
        virtual OxaVec3 GetHandDrawnUp() const;
        virtual void GetHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const;
        virtual void GetAttachedHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const;
        virtual void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const;
        // The spine points with their parameter along the spine (the distance from the base, growing towards the
        // tip), as a trimming stroke cuts them; by default the arc length along GetSpinePoints.
        virtual void GetSpinePointsWithParameters(std::vector<OxaVec3>& vecPoints, std::vector<float>& vecParameters) const;
        // The ground a stroke from the node starts on: by default the plane z = 0 (normal +Z, offset 0).
        virtual void GetGroundPlane(OxaVec3& vecNormal, float& fOffset) const;
        virtual void ResampleHandDrawn();
        // The end of a hand-drawn stroke that made or extended the node, before its control points are rebuilt.
        virtual void FinishStroke();
        virtual void BuildControlPoints();
        virtual void RemoveControlPoints();
        // Records a drag of one control point; answers the delta as stored, in the record's own scale.
        virtual OxaVec3 MoveControlPoint(int nIndex, const OxaVec3& vecDelta);
        virtual void SetControlPointStyle(int nIndex, int nStyle);
        virtual float GetNewCurveFit() const;
        virtual int GetNewControlPointStyle() const;
        virtual float GetResampleCurveFitScalar() const;
        virtual int GetResampleControlPointStyle() const;
        virtual void MarkControlPointsEdited();
        // The first skin vertex: its position and texture U, and the direction of the first spine frame's first
        // axis; nothing written without a skin.
        virtual void GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const;
        virtual int ClearHandDrawn();
        virtual void GetTipFrame(OxaVec3& vecPos, OxaVec3& vecDirection) const;
        virtual void CopyPropertyRange(std::vector<OxaProperty*>& vecTarget,
                                       const std::vector<OxaProperty*>& vecSource);
        virtual void OnAssetChanged(int nAssetId);
        virtual void OnPlacedByClick(const OxaVec3& vecPoint, const OxaVec3& vecDirection, CNode* pParent);
        virtual bool IsBakeable() const;
        virtual bool AllowsFirstControlPointToMove() const;

        // Placement queries and proxies
        virtual float GetClampedStartPercent() const;
        virtual float GetAngleWithEdit() const;
        virtual void CollectSpinePoints(std::vector<OxaVec3>& vecPoints);
        virtual void CollectSkinPoints(std::vector<OxaVec3>& vecPoints);
        // The world-building export: proxies add their instances under the name the source asks for (0 the mesh
        // file relative to strFolder, 1 the mesh name, 2 the material name, other values the generator's name),
        // zones grow the bounds by their own; every node passes the call on to its children.
        virtual void CollectProxyGeometry(WorldInstanceMap& mapInstances, int nNameSource, OxaBox& boxBounds,
                                          const std::string& strFolder);
        virtual bool IsProxy() const;
        virtual float GetProxyRadius() const;
        virtual OxaVec3 GetPosition() const;
        virtual bool HasValidPosition() const;
        virtual bool CanCollide() const;
        virtual float GetProxyHeight() const;

        // Spine and subdivision settings
        virtual void AccumulateMeshStats(int& nVertices, int& nTriangles) const;
        virtual bool HasSpineGeometry() const;
        virtual bool GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const;
        virtual void SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties);
        virtual void SetWindOption(bool bOption, const std::vector<OxaProperty*>& vecProperties);
        virtual int GetWindPropertyIndex() const;
        virtual void GetTipPoint(OxaVec3& vecTip) const;

        // Growth
        // The growth wizard's defaults for a generator that grows in place (a trunk) or from its parent, at
        // generator level nLevel.
        virtual void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace, int nLevel);
        virtual bool GetGrowthInfo(SGrowthState& sState) const;
        virtual float GetGrowthDelay(float fLength) const;
        virtual bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                         float fPosition, float fRoll);
        // What a growing child inherits from its parent: the four wind-level growth factors with their set
        // marks and the extension turn angle; zeros for a node that does not grow.
        virtual void GetGrowthOrigin(SGrowthOrigin& sOrigin) const;
        // Feature records of the level-0 skin a buffer counts with the skin; 0 without any.
        virtual int GetFeatureCount() const;
        // Whether a force applying to the node limits it to a non-empty set of generators holding its own.
        virtual bool IsLimitedByForceGenerators() const;
        // The template's property record of the games wind weight style; -1 when the type has none.
        virtual int GetWindWeightStyleIndex() const;

        // Subdivision attachment
        virtual bool IsSubDSkin() const;
        virtual bool CanCarrySubD() const;
        virtual void ValidateSubDProperty(const std::vector<OxaProperty*>& vecProperties);
        virtual bool IsSubDCageSource() const;
        // Subdivision walks of the generators on their derived properties. Base: not a source, never excluded,
        // stopping unless bState, no source; capable for branch types.
        virtual bool IsSubDSource(const std::vector<OxaProperty*>& vecProperties, bool bState) const;
        virtual void QuerySubDStop(const std::vector<OxaProperty*>& vecProperties, bool bState, bool& bStop,
                                   bool& bExcluded, bool& bSource) const;
        virtual bool IsSubDCapable() const;
        // The faces of the node's subdivision cage (0 without one).
        virtual int GetCageFaceCount() const;
        virtual CNode* FindSubDCage() const;
        virtual CNode* GetSubDCage() const;
        virtual bool IsSubDReady() const;
        virtual bool AttachesToSubD() const;
        virtual int GetSubDFaceCount() const;
        virtual void MarkSubDDirty();
        virtual bool IsSubDDirty() const;
        virtual void GetOwnWindData(float* pWindData) const;
        virtual std::vector<SCagePolygon>* GetSubDMesh();
        virtual int FindSubDAttachment() const;
        virtual void ApplySubDCreases();
        virtual CSkin* GetSubDSkin(int nGroup);
        // Whether deleting a node of this type puts the model's subdivision surfaces out of date.
        virtual bool AffectsSubdivision() const;
        // A cage's answer to a contributor that is being destroyed: it drops the node with the faces that came
        // from it (nothing in the node base).
        virtual void ForgetSubDContributor(CNode* pNode);

        // Lightmap weights and growth reset
        virtual void ResetLightmapScalars();
        virtual void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties);
        virtual void ResetGrowth();

        // Batched leaves
        virtual bool IsBatched() const;
        // The view's click pick offers the generator's nodes one by one as pickable objects (their handles
        // draw into the pick buffer as objects do); false in the base.
        virtual bool PicksNodesAsObjects() const { return false; }
        // The batched node's geometry kind, drawing and buffer collection in place of its generator's buffers.
        virtual int GetBatchedGeometryKind() const;
        virtual void DrawBatched(int nPass, uint32_t* pnPickCounter);
        virtual void CollectBatchedBuffers(std::vector<CTreeBuffer*>& vecBuffers, std::vector<uint32_t>& vecMaterials,
                                           std::vector<bool>& vecLeafFlags);
        virtual void ComputeBatch();
        virtual void BuildBatchVertexBuffers();
        virtual std::string GetInstanceCountText() const;
        virtual void CollectBatchInstances(std::vector<CNode*>& vecInstances) const;
        virtual void ExportBatch(CTreeGeometry* pGeometry);
        // A batched generator's batch object: every entry of its mesh selector takes the mesh.
        virtual void BuildBatchSkins(int nMeshId);
        virtual void RandomizeBatch();
        // Whether a buffer of the batch drew with pick identifier uiColor in the last pick pass; its material
        // and the pick kind (4, a material) go to nMaterial and nKind.
        virtual bool PickBatchInstance(int nLod, uint32_t uiColor, int& nMaterial, int& nKind);
        virtual void ClearBatches();
        virtual int CountBatchInstances() const;
        // Adds the batch's polygons to the totals (and to the selected ones for a selected generator), sets the
        // primitives (GL_QUADS or GL_TRIANGLES) and grows the boxes.
        virtual void AddBatchStatistics(int32_t& nTotal, int32_t& nSelected, int32_t& nTotalPrimitive,
                                        int32_t& nSelectedPrimitive, OxaBox& boxModel, OxaBox& boxSelection) const;
        // A material dropped on a batched generator: every "Leaves:Type" row takes it.
        virtual void SetBatchMaterial(int nMaterialId);
        // Sends the vertices of the batch's drawn buffers again after they changed in memory.
        virtual void RefreshBatchBuffers();
        virtual void GetBatchExtent(OxaBox& box) const;
        virtual int GetBatchSize() const;

        // Texture-coordinate settings
        virtual void GetTexCoordSettings(STexCoordSettings& sSettings) const;
        virtual void GetDetailTexCoordSettings(STexCoordSettings& sSettings) const;
        // How V continues along the extensions of this node: the node's stored V scalar and its V skew (the
        // skew is also the answer); nothing is written here. The V tiles over the node's length: 1 here.
        virtual float GetVSkewAtEnd(float& fVScalar, float& fSkew) const;
        virtual float GetVScale() const;

        // Manipulator mode and freehand bending
        virtual int GetManipulatorMode() const;
        virtual bool PropagatesFreehandFlag() const;
        virtual bool IsBroken() const;
        virtual void BendSpine();
        virtual void GetFreehandModes(bool& bFirst, bool& bSecond, bool bKeepFirst) const;
        virtual OxaProperty* GetFreehandProperty(int nIndex) const;
        // Appends the warnings a generator's settings deserve to the text (nothing here).
        virtual void GetPropertyWarning(std::string& strText, const std::vector<OxaProperty*>& vecProperties) const;
        virtual int GetFreehandStyle() const;
        virtual bool IsPlacementHelper() const;
        // Where a node that skips anchor placement sits, in its parent's frame (added to the parent's position).
        virtual OxaVec3 GetPlacementTarget() const;
        virtual bool CanBend() const;
        virtual bool GetBendSpinePoint(float fPosition, float fOffset, OxaVec3& vecPoint) const;
        virtual float GetBendParameterNearRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection) const;
        // One bend step of a drag: the spine between range start and end bends so that the target point moves to
        // the plane point (bStretch: it also stretches); the first step of a drag records the undo step.
        virtual void ApplyBend(const OxaVec3& vecTarget, const OxaVec3& vecPlanePoint, bool bFirstStep, bool bStretch,
                               float fRangeStart, float fRangeEnd, float fCurvature);
        // One twist step of a drag over the range by the amount.
        virtual void ApplyTwist(bool bFirstStep, float fRangeStart, float fRangeEnd, float fAmount, float fCurvature);
        virtual void DrawBendRange(bool bCurrent, float fStart, float fEnd, float fCurvature, int nWidth,
                                   int nSegments);
        virtual void GetBendRangePoints(float fStart, float fEnd, std::vector<OxaVec3>& vecPoints) const;

        // Freehand bend list
        virtual void ClearBends();
        virtual void SetBendIndex(int nIndex);
        virtual int GetBendIndex() const;
        virtual int GetBendCount() const;

        // Painting support
        virtual bool SupportsBending() const;
        virtual bool SupportsDisplacementPaint() const;
        virtual bool SupportsFeaturePaint() const;
        virtual bool SupportsVertexColorPaint() const;
        virtual CSkin* GetPaintSkin(int nLevel);
        virtual bool GetPaintCoordinates(int nFirstIndex, OxaVec2& vecUv, float& fVScale, OxaVec3& vecNormal,
                                         float fWeight1, float fWeight2) const;
        // The local scale of the surface at vecPoint (spine parameter fParameter) with the surface normal there.
        virtual float GetBrushScale(const OxaVec3& vecPoint, float fParameter, OxaVec3& vecNormal) const;
        virtual void GetPaintWrap(bool& bWrapU, bool& bWrapV) const;
        virtual bool PaintsInParameterSpace() const;

        // Editable geometry queries
        virtual bool HasEditableGeometry() const;
        virtual int GetGeometryGroupCount() const;
        virtual std::string GetGeometryGroupName(int nGroup) const;
        virtual CSkin* GetLodGeometry(int nGroup, int nLod);
        virtual OxaMatrix3 GetFrame(int nVertex) const;
        virtual const std::vector<SFrameVertex>* GetSpineRecord(int nLod) const;

        // Trim
        virtual void ApplyTrim(int nStyle, int nMinLevel, float fDistance, float fFraction);
        virtual void CommitTrim(int nMinLevel);

        // Conversion-tool interaction
        virtual bool HandleToolClick(const OxaVec3& vecOrigin, const OxaVec3& vecDirection);
        virtual void SetToolPoint(int nIndex, const OxaVec3& vecPoint);
        virtual void DragToolPoint(int nIndex, const OxaVec3& vecPoint);
        virtual void ClearToolPoint(int nIndex);

        // Spine pick, base reset, legacy indices and debugging
        virtual int FindNearestSpinePoint(const OxaVec3& vecPoint) const;
        virtual void ResetBase();
        virtual int MapLegacyPropertyIndex(int nIndex) const;
        virtual void ProjectLeafMesh();
        virtual void PrintDebugInfo();
        virtual void DumpDebugImages(const std::string& strFolder);

        // The property-bar tabs of a generator of this type, decided over the generator's property list (in record
        // order) where the tabs depend on its settings; the type's own tabs here.
        virtual void GetGeneratorPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                                const std::vector<OxaProperty*>& vecProperties);

        // Whether a generator's material choices of this type start with "Inherited" rather than "None": the
        // branch, spine, stitch and subdivision types can take their parent's material. (The node-edit rows'
        // inherit entry is OffersInheritChoice.)
        virtual bool CanInheritMaterial() const { return false; }

        // Wind queries a leaf child asks of its parent.
        // Fills the wind-lock values of a child locked to this node's wind at one of its anchors: the pivot,
        // wind weight, packed direction and leaf random number come in and go out. Nothing in the node base.
        virtual void GetWindLockData(int nAnchorIndex, int nRequest, OxaVec3& vecPivot, float& fWeight,
                                     float& fPackedDirection, float& fLeafRandom);
        // The games wind type's two extra values (nWhich 1 or 2); 0 in the node base.
        virtual float GetWindExtra(int nWhich) const;

        // Generator and tree model services of the node base.
        // Deletes the node's whole subtree, deepest first, each node taken out of its own generator's lists,
        // and then the node itself (taken out of its generator's lists with bRemoveFromGenerator).
        static void DeleteNodeTree(CNode* pNode, bool bRemoveFromGenerator, bool bMarkDeleting);
        // Appends one force entry (no edit, strength 0, no curve).
        void AddForceEntry(CForceObject* pForce, bool bAllowedByDefault);
        // Removes one force entry with its node-edit row; the record rows after it keep their properties.
        void RemoveForceEntry(size_t nEntry);
        // Creates the edit-data record when missing; returns the number of its geometry groups.
        int EnsureEditData();
        // Painting: the maps of paint mode nMode made ready on the level-0 paint skin (and, for texture-space
        // painting, the record's point-query caster started on it); one texture-space dab, false when nothing
        // could be painted (no skin, no record, an unstarted caster).
        void PreparePaintBuffers(int nMode);
        bool PaintOnUnwrappedGeometry(const SPaintDab& sDab);
        // Forgets the triangles the last paint query found (the skin they index changed).
        virtual void RefreshPaintData();
        // The vertex editor of one geometry group and level of detail; with bCreate a missing one is made.
        // Null without edit data or for a group or level outside the table.
        CVertexEditor* GetVertexEditor(int nGroup, int nLod, bool bCreate);

        // The computation chain.
        // Runs the placement and the geometry phase as the dirty bits ask, then prunes the children whose
        // generator is no longer linked below this node's generator. nPass 0 computes ordinary nodes only,
        // -1 subdivision nodes only, any pass below -1 every node. True when the geometry phase ran. Runs on
        // many nodes at once; inside a parallel region pruned children wait for the loop's caller
        // (CTreeModel::DeletePrunedNodes).
        bool Compute(int nPass);
        // Creates, reuses or deletes the children from the child placements of the generators linked below
        // this node's generator, for every generator whose pass has come. Calling thread only, outside
        // parallel regions.
        void CreateChildren(int nCurrentPass);
        // CreateChildren of every parent, in their order, with the placements of many parents made in
        // parallel first. Calling thread only, outside parallel regions.
        static void CreateChildrenOfNodes(const std::vector<CNode*>& vecParents, int nCurrentPass);
        // A welded node and its welded descendants get new geometry.
        void MarkDependentsDirty();
        // Stores whether the node stands in a valid hierarchy and walks the subtree; a node with 21 or more
        // children that is not itself visited from a fork hands them to a parallel loop.
        void PropagateHierachyValid(bool bParentValid, bool bNested);

        // Placement on the parent.
        // Computes the start position and frame on the parent (or from a stored placement) with the placement
        // edits and forces; returns and stores whether the position is valid. False without touching the
        // valid bit while a Geometry force's generators are not computed yet. The parent's frame evaluation
        // may fill pWeldPoint (null when the node does not weld).
        bool PlaceOnParent(SWeldPoint* pWeldPoint);
        // Adds the node's offset and anchor edits to a position and frame, for node types that place
        // themselves.
        void ApplyPlacementEdits(OxaVec3& vecPos, OxaMatrix3& matFrame) const;
        // Turns matFrame towards the node's active forces by fStrength (0 to 1); with bRelative the forces
        // turn matReference and matFrame follows that turn. Keeps the change in m_matForceRotation.
        void ApplyPlacementForces(bool bRelative, CNode* pParent, OxaMatrix3& matFrame, const OxaMatrix3& matReference,
                                  float fStrength);
        // A reference point up the hierarchy, chosen by nStyle, for lighting and orientation.
        bool FindParentAnchorPoint(int nStyle, OxaVec3& vecPoint, bool bDeeper, bool bFromSelf, float fFraction,
                                   float fWeight);

        // Forces, edit tests, edit data and hierarchy queries.
        // False when a Knockout force acting on the node removes it.
        bool PassesKnockoutForces();
        // Copies each generator force curve's enabled flag to the node's edit property of that force.
        void SyncForcePropertyFlags();
        // Whether value slot nIndex carries an edit or a set auxiliary value.
        bool IsPropertyModified(int nIndex) const;
        // Marks the subtree's unedited nodes (m_bUneditedSubtree); true when the whole subtree is unedited.
        bool MarkUneditedSubtree();
        // Starts the node's own ray caster on its level-0 geometry of group 0.
        void StartRayCast();
        // The middle of the node's geometry under a picked surface point S, for the capture tool: the pick ray
        // (segment P0 to P1) is cast back from P1 to the first surface F behind S, and the middle (S + F) / 2
        // with a quarter of |S - F| as radius comes back. False, with the outputs untouched, when the node has no
        // geometry to cast at or a ray misses.
        bool RayCastSurface(const OxaVec3& vecStart, const OxaVec3& vecEnd, const OxaVec3& vecPicked, OxaVec3& vecMiddle,
                            float& fRadius);
        // Takes a trim off the node (and off its subtree when bRecursive).
        void Untrim(bool bRecursive);
        // Placed, not removed and shown, and so is every ancestor.
        bool IsShownWithAncestors(bool bIgnoreGenerator);

        // Collision invalidation, called by the tree model on its root node.
        // Sets bFound when a node with collision geometry is, or lies below, a displayable node marked for
        // placement or geometry.
        void FindCollisionNodeInDirtySubtree(bool bInherited, bool& bFound);
        // Invalidates every node of the subtree that has collision geometry.
        void InvalidateCollisionNodes();

        // Node edits and node-edit properties. In node edit mode a selected node shows properties of its own:
        // the placement rows, one row per force and one per property record of its type. Changes to them
        // become the node's edits; deselecting deletes the rows again and drops edits that change nothing.
        // Builds the rows when the node has none yet; a template whose order list does not match its records
        // gets the placement and force rows only.
        void CreateNodeEditProperties(const std::vector<SPropertyRecord>& vecRecords);
        // Creates the row of one force entry (when it has none) and fills it from the entry's edit.
        void AddForceEditProperty(SNodeForce& sForce);
        // Fills every row from the node's edits.
        void SyncNodeEditProperties(const std::vector<SPropertyRecord>& vecRecords);
        // Fills the row of one record from the edit of its value slot (the auxiliary value feeds the geometry
        // or mesh column of a multi-material row).
        void SyncRecordEditProperty(const SNodePropertyValue& sSlot, const SPropertyRecord& sRecord,
                                    OxaProperty* pProperty, const std::vector<SNodeEdit>& vecEdits, bool bHasAux,
                                    int32_t nAux);
        // Offers the asset library's current materials, roughness maps and meshes in the asset-choosing rows.
        void RefreshAssetChoices();
        // Brings the rows up to date without any of them counting as changed.
        void PrepareForNodeEdit();
        // Deletes every property of the node and forgets the rows.
        void DeleteNodeEditProperties();
        // Removes the node's edit of record nIndex and resets the record's row.
        void ClearPropertyEdit(int nIndex);
        // The lightmap-weight half of "reset lightmap scalars": drops the node's edits of the records, with one
        // undo step "reset lightmap scalars" when any of them was modified; nothing when none was.
        void ClearLightmapWeightEdits(std::initializer_list<int> lstRecords);
        // Removes every edit that no longer changes anything, keeping the other edits' order and references.
        void ReleaseNeutralEdits();
        // This node's row of record nRecord, or null.
        OxaProperty* GetRecordEditProperty(int nRecord) const;
        // Samples a curve-valued per-node value at nCount points: the edit's profile (with the property's curve
        // as its offset curve) when the edit index names an edit with a profile, else the property's curve;
        // bAlternate picks the high-quality sampling.
        static void SampleEditedCurve(int nEditIndex, unsigned nCount, std::vector<float>& vecOut,
                                      const OxaBezierSpline& curve, const std::vector<SNodeEdit>& vecEdits,
                                      bool bAlternate);

        // Node-tree helpers over the display-object base.
        // The parent when it is a node, else null.
        CNode* GetParentNode() const;
        // A display object as a node when it is one, else null.
        static CNode* FromDisplayObject(OxaDisplayObject* pObject);
        size_t GetChildObjectCount() const;
        // Child i as a node when it is one, else null.
        CNode* GetChildNode(size_t nIndex) const;

        bool TestState(uint32_t uiMask) const { return (m_uiState & uiMask) != 0; }
        // Freehand edits may change the node: it has a valid position and is neither culled by its generation nor
        // deleted.
        bool IsHandEditable() const
        {
            return (m_uiState & (c_uiStateValidPosition | c_uiStateCulledByGeneration | c_uiStateDeleted)) ==
                   c_uiStateValidPosition;
        }
        void SetState(uint32_t uiMask, bool bOn) { m_uiState = bOn ? (m_uiState | uiMask) : (m_uiState & ~uiMask); }
        // The edit of a placement value, or null when the value is not edited.
        const SNodeEdit* GetPlacementEdit(EPlacementEdit eEdit) const;
        // The float offset of a placement value's edit, 0 when the value is not edited.
        float GetPlacementOffset(EPlacementEdit eEdit) const;

        // The wind weight the parent chain gives the node's instance uiInstance at fPosition on its parent.
        float GetParentWindWeight(uint32_t uiInstance, float fPosition) const;

        // The program-wide cursor of the construction draw (the last RandomTable index drawn). Tests read
        // and set it; nothing else may.
        static uint32_t GetConstructionCursor();
        static void SetConstructionCursor(uint32_t uiCursor);
        // While one is open on a thread, the nodes constructed there leave their construction draw (the buffer
        // bucket, from the cursor every construction advances) to TakeConstructionDraw, which the calling
        // thread calls in the order the nodes would have been constructed one by one: nodes may then be
        // constructed on many threads at once.
        class CDeferredConstructionDraws
        {
            public:
                CDeferredConstructionDraws();
                ~CDeferredConstructionDraws();
                CDeferredConstructionDraws(const CDeferredConstructionDraws&) = delete;
                CDeferredConstructionDraws& operator=(const CDeferredConstructionDraws&) = delete;

            private:
                bool m_bPrevious;
        };
        // The construction draw of a node constructed under CDeferredConstructionDraws. Calling thread only.
        void TakeConstructionDraw();

        // Node state, read and written by the node types, generators and the tree model.
        OxaMatrix3 m_matFrame;       // orientation: three axis vectors one after another
        OxaMatrix3 m_matAttachFrame; // the frame as the parent handed it over, before edits and forces
        std::vector<SNodeForce> m_aForces;
        OxaVec3 m_vecPos = OxaVec3(0.0f, 0.0f, 0.0f);
        uint32_t m_uiSeed = 0;
        CGenerator* m_pGenerator = nullptr;                    // borrowed
        SNodeEditPropertySet* m_pNodeEditProperties = nullptr; // owned
        SNodePropertyValue* m_pPropertyValues = nullptr;       // the node type's value slots
        uint32_t m_uiSeedId = 0;                               // sibling index
        float m_fAbsoluteStartPercent = 0.0f;
        float m_fRelativeStartPercent = -1.0f;
        float m_fRelativeStartPercentForParentCurve = -1.0f;
        float m_fAngleStartPercent = 0.0f;
        float m_fLocalSizeScalar = 1.0f;
        float m_fInheritedSizeScalar = 1.0f;
        float m_fSink = 0.0f;
        float m_fLineageOffset = 0.0f;
        float m_fAttachRadius = -1.0f;
        float m_fAttachRadius2 = -1.0f;
        int32_t m_nFirstManipulator = -1;
        float m_fDistanceFromParentBase = 0.0f;
        SHandDrawnData* m_pHandDrawn = nullptr; // owned
        // The cage that lists this node as a contributor of its surface (borrowed): the node tells it when it is
        // destroyed, and the cage clears it when it forgets its contributors.
        CNode* m_pSubDListingCage = nullptr;
        int32_t m_nBufferBucket = 0;            // 0 to 1023, drawn at construction
        int32_t m_nPlacementMarker = c_nNeverPlaced;
        float m_fEffectiveStartPercent = 0.0f;
        int32_t m_nPlacementKind = 2;
        CRayCast m_cRayCast;
        int16_t m_anEditIndex[ePlacementEditCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        std::vector<SNodeEdit> m_aEdits;
        int16_t m_nPlacementGroup = 0;
        uint32_t m_uiChildSeedBase = 0;
        int32_t m_nAnchorIndex = -1;
        SNodeEditData* m_pEditData = nullptr; // owned
        OxaMatrix3 m_matForceRotation;
        int32_t m_nPlacementListIndex = -1;
        std::set<CGenerator*> m_setExpandedGenerators;
        uint32_t m_uiState = c_uiInitialState;
        // The multi-material row drawn for the generator's first multi-material property in this node's latest
        // computation, which later material properties of the same node follow; -1 none. Kept per node because
        // nodes compute in parallel.
        int32_t m_nSeasonMaterialRow = -1;

    private:
        // Prunes (or queues for pruning) the children whose generator no link below this node's targets.
        void PruneUnlinkedChildren();
        // The first half of CreateChildren: the child placements of every generator whose pass has come,
        // without making, deleting or listing any node; safe on many nodes at once. True when it placed for
        // at least one generator.
        bool PrepareChildren(int nCurrentPass, SNodeChildPreparation& sPrepared);
        // The second half: the prepared placements applied (children reused, made, deleted). Calling thread.
        // With bLeavePlacing the placed children are listed in sPrepared for PlaceChild instead.
        void ApplyPreparedChildren(int nCurrentPass, SNodeChildPreparation& sPrepared, bool bLeavePlacing = false);
        // Reuses, creates and deletes the children of one generator after its placements; false when the
        // generator has no template node.
        // pRecord, when given, holds the nodes made beforehand for the new children.
        // With pPlaced, the placed children's own values (PlaceChild) are left to the caller, listed there.
        bool ApplyChildPlacements(CGenerator* pGenerator, const ChildPlacementQueue& queue,
                                  SGenerationRecord* pRecord = nullptr, std::vector<SPlacedChild>* pPlaced = nullptr);
        // A placed child takes its placement's values (seed, placement, scale, flags) and its geometry is marked
        // dirty; a child whose placement changed is handed to pChanged, or, without one, given its per-node
        // values at once. Writes only the child (and a stitch parent's state); safe for many parents at once.
        void PlaceChild(const SPlacedChild& sPlaced, std::vector<CNode*>* pChanged);
        // Reads the "HandDrawn" element of the node's state (LoadXml): a node without it loses its record.
        void LoadHandDrawnXml(OxaXMLInterface& xml);
};

// "(X:x, Y:y, Z:z)" with each component in six significant digits.
std::string FormatVec3(const OxaVec3& vec);
// The deterministic number of a node's place in the node tree: the node and its node ancestors each add
// weight x (sibling index + 1), the weight 100000 at the node and a third of the previous one (at least 1)
// each level up; 32-bit unsigned arithmetic that wraps.
uint32_t NodeLineageId(const CNode* pNode);

// Per-node force entries.
// Whether the force may act on the node: the node allows forces, and the node's edit of the entry forces it
// on (1), or does not force it off (2) and the generator lets it act; without an edit the generator decides.
bool IsForceAllowedOnNode(const SNodeForce& sEntry, const CNode& node);
// Allowed, and the force is enabled and not a Knockout force.
bool IsForceActiveOnNode(const SNodeForce& sEntry, const CNode& node);
// Active, with a positive "Force:Strength".
bool IsForceActiveWithStrengthOnNode(const SNodeForce& sEntry, const CNode& node);
// The behaviour of a Geometry force that the generator's strength curve of force record j names (by the
// behaviour's id), as an index into the force's behaviours; 0 when the curve names none of them.
int FindForceBehavior(const CGenerator* pGenerator, size_t j, const CForceObject* pForce);
// The entry's strength at t (clamped to [0, 1]) along the node, with the node's edit of it; when s is 0 or
// more, times the force's lifetime profile at s.
float EvaluateNodeCurveValue(const SNodeForce& sEntry, const CNode& node, float t, float s);

// Copies the value of the property named strName from one container to the other (curves with their
// variance, parent curves and profile), notifying the target.
void CopyNamedPropertyValue(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo, const std::string& strName);
// The first display object of the subtree (depth first, the object itself first) with this identifier.
OxaDisplayObject* FindObjectByGuid(OxaDisplayObject* pObject, const SGuid& guid);

// Unlinks a value slot from its edit (the edit stays in the node's list until neutral edits are released or
// all edits are cleared) and resets the record's row, when there is one, to its value without an edit.
void ClearNodePropertyEdit(SNodePropertyValue& sSlot, const SPropertyRecord& sRecord, OxaProperty* pProperty);
