#pragma once
// CSubDivNode: the subdivision-surface branch (type key "SubDiv"): a spine grown from a cage node or from another
// SubDiv node, turned into the control polygons of a Catmull-Clark cage that the cage node refines into two smooth
// skins, one for the branch surface and one for its end cap. The type is kept for older models: every placement
// reports that it is no longer supported. Here: its identity, its 104-record template with the pane's tabs, its
// capabilities, its placement phase with the generated spine (SubDivPlacement.cpp) and its geometry phase: the
// frames resampled along the spine (SubDivGeometry.cpp), the cage rings with their flares and displacement
// (SubDivCageRings.cpp) and the control polygons with the junction and the end cap, handed to the cage
// (SubDivCagePolygons.cpp, SubDivEndCap.cpp); the hand-drawn spine (SubDivHandDrawn.cpp), the claim of its
// children on its cage (SubDivAttachment.cpp), its frame queries (SubDivFrameQueries.cpp) and its physics bones
// (SubDivBones.cpp), and what it hands on once its cage filled its skins: vertex buffers, export items, bounds,
// wind data and collections (SubDivOutput.cpp).
#include "model/Bone.h"
#include "nodes/CageNode/CagePolygon.h"
#include "nodes/SubDivNode/SubDivNodeTemplate.h"
#include "nodes/SubDivNode/SubDivRecords.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeType.h"
#include "nodes/core/Skin.h"

#include <cstdint>
#include <set>
#include <vector>

class CSubDivNode : public TNodeType<CSubDivNode, eSubDivRecordCount, 2, 2>
{
    public:
        // The wind data by the wind type the application reports (no model is known yet): 6 eight zeros and then
        // 50.5099, 50.5099, 0, 0; 7 the triple (0.0001, 50.5099, 0) four times; any other type zeros.
        CSubDivNode();
        // Takes the node's control points out of the tree model before its hand-drawn record frees them.
        ~CSubDivNode() override;

        // Identity. The class identifier is the cage's: types are found by their class name.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // The type's icon "/../app_data/generator_subdiv.tga".
        void BindGeneratorIcon(CGenerator* pGenerator) override;

        // The 104 records, their pane order and the two seed names, built once for all SubDiv nodes
        // (SubDivNodeTemplate.cpp, generated from tools/subdiv_template/).
        void BuildPropertyTemplate() override;
        // Six tabs, "Gen" first; five without "Gen" while the application edits nodes.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // Capabilities.
        bool IsSubDSkin() const override { return true; }
        bool CanCarrySubD() const override { return true; }
        // Deleting a SubDiv node puts the model's subdivision surfaces out of date.
        bool AffectsSubdivision() const override { return true; }
        bool OffersInheritChoice() const override { return true; }
        bool CanInheritMaterial() const override { return true; }
        bool SupportsHandDrawing() const override { return true; }
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        // The geometry of a SubDiv node is collected through its cage: no collection rows.
        bool ShowsCollectionProperties() const override { return false; }
        int GetWindPropertyIndex() const override { return eSubDivRecordWindWeight; }
        // Siblings claim faces of their parent's cage: they attach one after the other, so that no two claim at
        // once and the result does not depend on the number of threads.
        bool RequiresSerialChildGeneration() const override { return true; }

        // The spine's length (0 for a discarded node).
        float GetLength() const override { return m_fLength; }
        std::vector<SCagePolygon>* GetSubDMesh() override { return &m_vecCagePolygons; }
        // Group 0 the branch skin, group 1 the cap skin, otherwise null.
        CSkin* GetSubDSkin(int nGroup) override;
        void MarkSubDDirty() override { m_bCageFault = true; }
        bool IsSubDDirty() const override { return m_bCageFault; }
        // All twelve values of m_aWindData.
        void GetOwnWindData(float* pWindData) const override;
        // The point, frame (rolled by the fraction fAngle of a whole turn), distance from the parent's base and
        // 0.85 times the radius at parameter fStartPercent along the resampled frames; the frame's segment in the
        // weld point. False, with nothing written, beyond the last frame, without frames or after a failed
        // attachment. A sunk start moves the point back along the second frame's direction.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // The node's physics bones: a chain of "Physics:Bones" bones (or one per 25 units of unscaled length for
        // the Relative style) along the resampled frames, over the "Physics:Length scalar" fraction of the node,
        // the first hung from the given bone; each child gets the last bone starting at or before it. None for a
        // hidden node or one without cage polygons: its children get the given bone. Nothing at all while the
        // generator builds no bones.
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        // The ID of the last bone starting at or before fPosition; the parent's bone at this node's start otherwise.
        int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const override;
        // (parameter, bend angle in degrees) at every frame, 0 at both ends; unchanged with fewer than 3 frames.
        void GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const override;

        // Hand-overs once the cage has filled the skins (SubDivOutput.cpp). The buffers take the branch skin as
        // kind 3 under key 64 and the cap skin as kind 5 under key 65, both bounded by the node's box, once per
        // refill; the occlusion pass gets both skins unless the cages are drawn.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        // The export items: the branch skin (kind 1, with the frames) and the cap skin (kind 2) when they have
        // triangles, after the bone IDs were written into both; then one spine per bone.
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        // Writes the bone IDs of both skins: without bones the parent's bone at this node's start everywhere; with
        // bones each branch vertex the last bone started by its spine parameter (the parent's at the base and
        // before the first bone), every cap vertex the last bone.
        void StampBoneIds();
        // The wind record at parameter fPosition along the frames (the model's wind type's defaults, the first four
        // values interpolated, the whole record for the per-vertex types 6 and 7); the wind level to nLevels.
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        int GetWindLevel() const override;
        // A placed trunk-level node adds its start and raises the first level's length.
        bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                               float& fLeafScale) override;
        // The node core's bounds, grown by both skins while the node and its ancestors are shown.
        void AccumulateBounds(OxaBox& box) const override;
        // The collections the cage's generator takes part in, then the children's.
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        // Property behaviour (SubDivProperties.cpp). Both levels: the perturbance rows 12, 14 and 15 are enabled
        // with "Spine:Perturbance:Enabled"; the length, spine length and radius rows show by their styles;
        // "Physics:Breakable chance" never shows. The generator's "Hand Drawn:Toggle hand drawn" is an action.
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // The node-level reactions: the first changed record that does not only refresh the pane recomputes the
        // node (or its subtree) and its cage and the model; pane-only records refresh the pane.
        void PropertiesChanged() override;
        // "Physics:Bones" whole numbers for the Absolute "Physics:Bone style", real for Relative; the generator's
        // with the range 0 to the largest float, the node's by its own style.
        void ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties) override;
        void ConfigureNodeBoneCount();
        // The generator's "Wind:Weight" back to 1 (variance 0, flat parent curve, or the "Spine:Length" curve, and
        // its rising profile) and "Wind:Rotation" to 0 (variance 1, flat parent curve); the nodes' edits of both
        // are dropped through the whole tree.
        void ApplyWindType(int nWindType) override;
        void ClearWindEdits() override;
        bool GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const override;
        void SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties) override;
        // "Spine:Length" for the Absolute style; for Relative "Spine:Length %" of the one parent generator's
        // estimate (0 with none or several).
        float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const override;
        // 0.85 times the two radii at fPosition along the frames (the second to fSecond); 0 without frames or past
        // the last one.
        float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const override;
        float GetNewCurveFit() const override;
        int GetNewControlPointStyle() const override;
        float GetResampleCurveFitScalar() const override;
        int GetResampleControlPointStyle() const override;
        // "Lightmap:Weight": the node's edit dropped (with the undo step "reset lightmap scalars" when it was
        // modified), through the whole subtree; the generator's curve flat at 1 with the profile falling to 0.5.
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // The model file (SubDivFile.cpp): after the node core's state the "AmbientOcclusion" element with the
        // node's four occlusion values, unless the node or an ancestor is hidden, an undo snapshot or a copy of
        // objects is written, or the root does not embed geometry. Reading takes the level-0 skins of an older
        // file's "LODs" first, then the node core's state, and marks the node for recomputation.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        bool WritesAmbientOcclusionXml();

        // The view and hand drawing (SubDivDrawing.cpp). The overlay: the control polygons of a failed attachment
        // with "Cages" on (orange, red with a cage fault), the bones ("Bones"), and for a selected node its vertex
        // frames ("Normals") and its frame line and cage points ("Hints"); then the children's overlays.
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        // The failed attachment's control polygons as filled quads, for the passes that need only their shape.
        void DrawCageQuads() override;
        // The growth path: glyphs of the display list along the frames, weighted by their distance from the
        // fraction within the window, or a line from the start through the grown frames to the end node.
        void DrawGrowthPath(bool bGlyphs, CNode* pEndNode, unsigned int uiDisplayList, int nColor, float fWindowStart,
                            float fWindowEnd, float fFraction, float fWidth, float fSharpness);
        // The spine parameter nearest to the point (-1 with fewer than two frames) and the roll fraction of the
        // point about the frame there, seen along the view direction onto the plane of the two plane vectors;
        // false when the frame cannot be evaluated, the plane faces away or the ray runs backwards.
        bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp = OxaVec3(0.0f, 0.0f, 1.0f),
                               const OxaVec3& vecRight = OxaVec3(1.0f, 0.0f, 0.0f),
                               const OxaVec3& vecView = OxaVec3(0.0f, 1.0f, 0.0f)) override;
        bool PickSpineParameter(const OxaVec3& vecPoint, const OxaVec3& vecPlane1, const OxaVec3& vecPlane2,
                                const OxaVec3& vecView, float& fStart, float& fRoll, int& nThird);
        // The rotation about X by "Spine:Start angle" x 180 degrees, clamped to 0 to 180.
        OxaMatrix3 GetHandDrawnProfile() override;
        // Switches the generator's perturbance off.
        void PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties) override;
        // On: the node's perturbance forced off and its forces off (unless a document load or an undo keeps its
        // stored overrides), its roll and its edits of position and roll back to 0. Off: the type's record freed.
        float SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize) override;
        // The node core's record and the type's freed; the perturbance override back to inherit (except while a
        // document loads or an undo restores) and the forces as the generator has them.
        int ClearHandDrawn() override;
        void FreeSubDivHandDrawn();
        // The raw spine's points, base to tip.
        void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const override;
        // The control points "cp.0", "cp.1", ... of the drawn spine, linked as a cubic chain of anchors and
        // handles; the same objects again while their count stays, otherwise new ones listed with the model.
        void BuildControlPoints() override;
        // Deletes the control points (the model has let go of them) and asks for a rebuild.
        void RemoveControlPoints() override;
        // The first vertex of the branch skin, and the side axis of the first frame.
        void GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const override;
        // The control points are the only handles.
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        // The node-level "Hand Drawn:Toggle hand drawn" switches the node between generated and drawn.
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsSubDivOverlayOwnerSelected() const;

        // The default wind record of a wind type: 6 eight zeros and then 50.5099, 50.5099, 0, 0; 7 the triple
        // (0.0001, 50.5099, 0) four times; any other type zeros.
        static void FillDefaultWindData(int nWindType, float* pWindData);
        // The first frame whose parameter is at least t (less a small slack) in nB, the one before it in nA (the
        // same one when the first frame qualifies) and t's fraction between them (1 when they share a parameter);
        // false when no frame qualifies.
        bool FindFramePair(float t, size_t& nA, size_t& nB, float& f) const;
        // The wind type of the node's model; the application's without a model.
        int GetWindTypeForQueries() const;

        // The placement phase: message 105 (the type is no longer supported), the node placed on its cage or
        // SubDiv parent, the attachment to a SubDiv parent's cage, then the raw spine, hand drawn or generated.
        // Leaves the node valid (raw spine of at least two points, length above 0) or discarded (no spine, empty
        // box, length 0, claimed faces handed back); answers whether it is valid.
        bool ComputePlacement() override;
        // The geometry phase: materials, ring positions, frames, wind data, then the cage rings and polygons
        // handed to the cage above. The node's own skins stay empty until the cage's build fills them.
        void ComputeGeometry() override;
        // The material answer children ask: key 64 the branch material, 65 the cap material, else 0; the UV area
        // becomes -10.
        int GetMaterialForProperty(int nCode, int& nUvArea) override;
        // The base and detail texture-coordinate blocks of the cage rings (U tile in m_fURepeat, U absolute in
        // m_nUAbsolute, V tile in m_fVScaleSigned, minus the V offset in m_fVStart, twist in m_fUTwist, the
        // detail clamps).
        void GetTexCoordSettings(STexCoordSettings& sSettings) const override;
        void GetDetailTexCoordSettings(STexCoordSettings& sSettings) const override;
        // One ring of cage vertices around every frame, with flares and displacement (m_vecCageVertices, the
        // closing vertices in m_vecSeamVertices); nothing without a cage above or without frames.
        void BuildCageRings();
        // The junction, ring and cap polygons of the rings, then the registration with the cage; nothing without
        // a cage above or with fewer than two frames.
        void BuildCagePolygons();
        // The raw spine from the node's Spine, Branch and "Segments:Accuracy" values, its perturbance streams and
        // the scene's forces and collision geometry; may discard the node.
        void ComputeGeneratedSpine();
        // The raw spine from the node's hand-drawn record: the drawn points carried onto the placement (tilted by
        // the start angle, scaled by the size scalar over the drawing scale), read as a chain of whole cubic
        // segments, resampled evenly and walked again point by point, so that forces, jinks and disturbance still
        // bend the drawn shape; then the frames rebuilt along the walked points and rolled. With fewer than two
        // drawn points the node keeps its last spine; fewer than two samples give an empty spine.
        void ComputeHandDrawnSpine();
        // The base radius: the forced radius while a ring size is forced, else the absolute or relative radius,
        // never thicker than the parent where its radius is known.
        float ComputeRadius() const;

        // Serving SubDiv children and subdivision branches (their placement calls these on the parent).
        // AttachChild claims the free ring faces of this node's cage around the child's start (the line through
        // it against the child's normal row, the footprint of its radius widened by the spreads), moves the start
        // onto the cage and hands back the rim of the hole as a ring of this node's cage vertices, walked from the
        // corner nearest the hit face's first direction, with that corner's signed angle: 0 attached, 1 no face
        // on the line, a needed face held by a sibling or not a ring face, or no usable rim (the ring is empty;
        // claimed faces stay listed for the caller to release), 4 no cage above this node or its own attachment
        // failed. ReleaseFaces frees the listed faces again (indices outside the cage are ignored) and empties the
        // list. Both take the cage-face lock.
        virtual int AttachChild(OxaVec3& vecPosition, float& fAttachmentAngle, float& fParentUTiles,
                                const OxaMatrix3& matChildFrame, std::vector<SSubDivCageVertex>& vecRing, float fRadius,
                                float fUpperSpread, float fLowerSpread, float fExtra,
                                std::vector<int32_t>& vecUsedFaces, bool bFlag);
        virtual void ReleaseFaces(std::vector<int32_t>& vecUsedFaces);
        // After the cage was built anew: children about to be placed again forget their claims on the old cage,
        // the others claim their faces of the new one again.
        void CarryChildClaims();

        // More points than this are never made, whatever "Segments:Accuracy" and its edit ask for.
        static constexpr int c_nMaxRawSpinePoints = 1000000;
        // Where the perturbance streams of a seed start: stream A at (7 x seed) mod 9999 and stream B at
        // seed mod 9999, both in 32-bit unsigned arithmetic (seeds run to 2147483648, beyond an int32).
        static void GetStreamStarts(int64_t nSeed, uint32_t& uiStreamA, uint32_t& uiStreamB);

        std::vector<SFrameVertex> m_vecRawSpine; // the placement's spine: one record per point, base to tip
        float m_fLength = 0.0f;
        float m_fRadius = 0.0f;
        CSkin m_skinBranch;                                 // skin group 0
        CSkin m_skinCap;                                    // skin group 1
        std::vector<SFrameVertex> m_vecFrames;              // the geometry phase's resampled frames
        std::vector<SSubDivCageVertex> m_vecAttachmentRing; // the parent's cage vertices around this node's hole
        std::vector<OxaVec3> m_vecAttachmentOffsets;        // one per attachment-ring vertex
        float m_fAttachmentAngle = 0.0f;
        float m_fBaseUTiles = 1.0f; // whole base texture tiles around a ring, at least 1
        float m_fDetailUTiles = 1.0f;
        float m_fParentUTiles = 1.0f; // the parent's base U tiles
        float m_aWindParams[4] = {};
        int32_t m_nWindLevel = 0; // 1 marks a trunk-level node
        std::vector<SSubDivFlare> m_vecFlares;
        float m_fCageLength = 0.0f;                       // the running length along m_vecFrames
        float m_fAttachmentBaseV = 0.0f;                  // base texture V at the centre of the attachment ring
        float m_fAttachmentDetailV = 0.0f;                // detail texture V there
        std::vector<SSubDivCageVertex> m_vecCageVertices; // ring after ring
        std::vector<SSubDivCageVertex> m_vecSeamVertices; // the closing vertex of each ring
        std::vector<SCagePolygon> m_vecCagePolygons;      // handed to the cage
        std::vector<SSubDivCageFace> m_vecCageFaces;      // parallel to m_vecCagePolygons
        std::vector<int32_t> m_vecUsedParentFaces;        // faces of the parent's cage this node claimed
        int32_t m_nForcedRingSize = -1;                   // a ring size imposed from outside; -1 none
        float m_fForcedRadius = 0.0f;                     // the radius that goes with it
        float m_aWindData[12] = {};
        int32_t m_nTipPolygon = -1; // the first polygon of the last ring pair
        OxaVec3 m_vecCapCentre;     // the centre of the displaced tip ring
        bool m_bCageFault = false;    // the node owns a faulty cage face
        bool m_bAttachFailed = false; // the attachment to the parent's cage failed: no polygons for the cage
        int32_t m_nBranchMaterial = 0;
        int32_t m_nCapMaterial = 0;
        SSubDivHandDrawn* m_pSubDivHandDrawn = nullptr; // owned; null while the node is generated
        std::vector<SBone> m_vecBones;                  // ascending start parameter
        // The jink chance of the last spine build: the fourth power of the frequency for a generated spine, the
        // frequency itself for a hand-drawn one (0 with perturbance off).
        float m_fJinkChance = 0.0f;
        // Where the last generated spine left its perturbance streams A and B.
        uint32_t m_auiStreamCursors[2] = {};

    protected:
        // The collision answer of one force entry for the step from P along the unit direction over fStep with
        // clearance fRadius (TestCollision of the entry's force with the generator's collision setting nSetting).
        virtual int TestSpineCollision(const SNodeForce& sEntry, int nSetting, const OxaVec3& vecPoint,
                                       const OxaVec3& vecDirection, float fStep, float fRadius);

    private:
        // The sum of the pulls of the node's force entries that act on it, at point P and parameter t of a spine
        // whose current frame is F, initial direction X and placement direction Q.
        OxaVec3 SumSpineForces(const OxaMatrix3& matStart, const OxaVec3& P, float t, const OxaMatrix3& F,
                               const OxaVec3& X, const OxaVec3& Q);
        // The bone count of the Physics settings, within the record's range.
        int ComputeBoneCount() const;
        // The integer value of record nRecord with its edit's integer offset, in 64 bits: both come from files.
        int64_t IntWithEdit(int nRecord) const;
        // The value of record nRecord's profile curve at x, with the node's edit profile of it; 1 without a curve.
        float ProfileValue(int nRecord, float x) const;
        // The fields a base or detail texture-coordinate block shares, from its style record and the five after it.
        void FillTexCoordBlock(STexCoordSettings& sSettings, int nStyleRecord) const;
        // The cage's parameter positions of the rings along the spine (Relative or Absolute count, the joint
        // smoothing on a SubDiv parent).
        void ComputeRingPositions(std::vector<float>& vecPositions) const;
        // The frames at the positions, orthonormal, with their distances, then smoothed.
        void BuildFrames(const std::vector<float>& vecPositions, int nWindType);
        void ApplyFrameWind(int nWindType);
        // The flares of one build (m_vecFlares), from the flare properties and seed.
        void BuildFlares();
        // The sum of the flares' falloffs at ring fraction fTurn, parameter t and distance d.
        float SumFlares(float fTurn, float t, float d) const;
        // The end cap after the ring polygons: the displaced tip ring, the lip bands and the cap rows.
        void BuildEndCap();
        // The wind type of the node's model (9 without one).
        int GetModelWindType() const;
        // Leaves the node discarded: claimed faces handed back to a SubDiv parent, no spine, no frames, the empty
        // box, not valid, length 0.
        void Discard();
};
