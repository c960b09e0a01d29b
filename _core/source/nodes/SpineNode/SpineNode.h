#pragma once
// CSpineNode: the older growing generator: one spine grown on its parent under forces (type key "Spine"): its
// identity, its property template with the pane's tabs, its per-node value cells, its generated path, its
// branch geometry (rings, weld, mapping, caps, frames and indices), its fronds (strips along the spine, their
// copies and faces, and mesh assets mapped onto them), the queries on its spine and surface, its bones, its
// drawing, its instance data in the model file and its export geometry.
#include "model/Bone.h"
#include "nodes/SpineNode/SpineCap.h"
#include "nodes/core/AngularFalloff.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/MeshBudget.h"
#include "nodes/core/NodeType.h"

#include <map>
#include <set>
#include <memory>

class OxaProperty;
struct SHandDrawnWork;
struct SManipulatorHandle;
struct SWeldPoint;

// The geometry of one sub-spine at one level of detail: its sample points, its branch skin with the cap, its
// frond skins, its flares and its bones.
struct SSpinePart
{
        std::vector<SFrameVertex> m_vecPoints;
        float m_fLength = 0.0f;  // the cumulative length of the last point
        float m_fLength2 = 0.0f; // the same, kept apart for the later builders
        // The frond range: first and last point index (-1 none), the cumulative length where it starts, its
        // span and length.
        int32_t m_nFrondFirst = -1;
        int32_t m_nFrondLast = -1;
        float m_fFrondStart = 0.0f;
        float m_fFrondSpan = 0.0f;
        float m_fFrondLength = 0.0f;
        int32_t m_nFrondCount = 0;
        int32_t m_nFrondIndexCount = 0; // triangle indices of one frond copy
        int32_t m_nFrondGuideCount = 0; // guide vertices of one cross-section of the strip
        int32_t m_nFrondDropped = 0;    // sample points the frond optimisation left out of the strip
        uint32_t m_uFrondFlags = 0;     // bit 0: the strip's texture is mirrored
        // The spine parameter of every vertex of the frond mesh skin, replaced on every build.
        std::vector<float> m_pfMeshVertexParams;
        std::unique_ptr<CSkin> m_pBranchSkin;
        std::unique_ptr<SSpineCap> m_pCap;
        std::unique_ptr<CSkin> m_pFrondSkin;
        std::unique_ptr<CSkin> m_pFrondMeshSkin;
        // The branch flares: angle (radians in [0, 2 pi]), angular width, height (strength) and length.
        std::vector<SAngularFeature> m_vecFlares;
        // The part's bones of the last bone pass (first record only; the export copies them to the others): copies
        // of the model's records, which keep the child lists.
        std::vector<SBone> m_vecBones;
};

// One level of detail: the main spine and the two fork sides.
struct SSpineLod
{
        SSpineLod() = default;
        SSpineLod(SSpineLod&&) noexcept = default;
        SSpineLod& operator=(SSpineLod&&) noexcept = default;
        ~SSpineLod();

        std::unique_ptr<SSpinePart> m_apParts[3];
        int32_t m_nWeldPoints = 1;  // sample points of the weld at the start of the main part
        OxaVec3 m_vecForkAxis;      // unit: between the first steps of the two forks
        OxaVec3 m_vecForkCenter;
        float m_fForkRadius = 0.0f; // branch radius at the fork
        float m_fFrondHalfWidth = 0.0f; // half the width of the frond strips
        OxaVec3 m_vecCrotchA;       // the two ends of the crotch line between the forks
        OxaVec3 m_vecCrotchB;
        uint32_t m_uiGeometryFlags = 0;
        // Skins of this level beyond the parts' own; owned.
        std::map<int32_t, CSkin*> m_mapExtraSkins;
};

// Where a sub-spine breaks; spot -1 when it does not.
struct SSpineBreak
{
        float m_fSpot = -1.0f;
        bool m_bBroken = false;
};

class CSpineNode : public TNodeType<CSpineNode, 196, 4, 3>
{
    public:
        CSpineNode();
        ~CSpineNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Its nodes bend like branches and may start a wind level of their own.
        bool HasSpineGeometry() const override { return true; }
        // The frame at spine parameter fStartPercent turned by fAngle full turns, on the part the side chooses,
        // filtered by the generator's masks; false past the part's end.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // Queries on the first level-of-detail record (SpineQueries.cpp). Every one is silent and bounded: no
        // record, an empty part or a parameter past the end gives the empty answer.
        float GetBaseRadius() const override { return m_fStartRadius; }
        bool IsWelded() const override { return (m_uiSpineFlags & c_uSpineWelded) != 0; }
        float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const override;
        void GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const override;
        float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const override;
        void GetBifurcationInfo(int& nForks, float& fPosition) const override;
        // PickSpinePosition with the world axes the placement uses (Z, X and Y).
        bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp = OxaVec3(0.0f, 0.0f, 1.0f),
                               const OxaVec3& vecRight = OxaVec3(1.0f, 0.0f, 0.0f),
                               const OxaVec3& vecView = OxaVec3(0.0f, 1.0f, 0.0f)) override;
        // The part a query at t goes to (0 main, 1 left, 2 right: a fork side above the spot or past the main
        // spine's last parameter, bit 0 of the side picks right); null when the record or the part is missing.
        const SSpinePart* ChooseQueryPart(float t, uint32_t uiSide, int& nPart) const;
        // The surface frame at t: position, orthonormal frame, 0.5 x start radius + the spine radius there;
        // nValue is set to 14. False when there is no record or t is past the part's end.
        bool GetSurfaceFrameAt(OxaVec3& vecPos, OxaMatrix3& matFrame, uint32_t uiSide, int& nValue, float& fRadius,
                               float t) const;
        // The parameter of the spine point nearest to the point (fork sides compete by distance); -1 when the
        // main spine has fewer than two points.
        float FindNearestSpineParam(const OxaVec3& vecPoint) const;
        // The frame and position of the main spine's second point (its only point when there is one); false and
        // nothing written without points.
        bool GetSecondSpineFrame(OxaVec3& vecPos, OxaMatrix3& matFrame) const;
        // The spine parameter, angle fraction and part nearest to the point, seen in the plane of A and B along V.
        bool PickSpinePosition(const OxaVec3& vecPoint, float& fParam, float& fAngle, int& nPart, const OxaVec3& vecA,
                               const OxaVec3& vecB, const OxaVec3& vecV);
        // The nearest hit of a ray on this node's surface (SpineRayCast.cpp): the branch skins searched from the
        // ring that lies fDistance before the position (the whole part without one; fork sides compete by
        // distance), then the frond mesh skins. nPart is the part hit (0 main, 1 left, 2 right).
        bool IntersectRayNear(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                              SSkinVertexData& sData, const SWeldPoint* pPosition, float fDistance, int& nPart) const;
        // IntersectRayNear with the hint as a ring of the main part (no hint: no position).
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        // Whether the generator's placement masks keep a point with this frame.
        bool PassesSpineMasks(CGenerator* pGenerator, const OxaVec3& vecPos, const OxaMatrix3& matFrame) const;

        // The level-of-detail basis of a spine generator, the texture-coordinate settings of both layers and the
        // wind data at a parameter (SpineLodBasis.cpp).
        void BuildLodBasis(CGenerator* pGenerator, const std::vector<CSplineProperty*>& vecCurves) override;
        const SLodBasis* GetLodBasis(CGenerator* pGenerator) const override;
        void GetTexCoordSettings(STexCoordSettings& sSettings) const override;
        void GetDetailTexCoordSettings(STexCoordSettings& sSettings) const override;
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;

        // Bones (SpineBones.cpp): every part cut into bones along its length, their masses from the covered
        // geometry, each child handed the bone at its attachment; children of a node or part without bones get
        // the incoming bone.
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        // The ID of the last bone starting at or before the position on the part the side chooses; without one
        // the parent's bone at this node's attachment.
        int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const override;
        // Appends copies of the bones of the level's parts; nothing for a missing level or a hidden node.
        void GetBones(int nLod, std::vector<SBone>& vecBones);
        // The number of bones of the level's parts: 0 when hidden or for a missing level.
        int GetBoneCount(int nLod);
        // The bone count the settings ask for: "Physics:Bone style" 0 the "Physics:Bones" count (0 below 1),
        // 1 the count per 25 units of the unscaled length, times the "Level of Detail:Bones" curve at 0.
        int ComputeBoneCount() const;
        // The model's record of a bone this node keeps a copy of; the copy when the model has none.
        const SBone& FindModelBone(const SBone& sCopy) const;
        // The parts of the first record that take part: the main part, and both sides when bifurcated.
        int GetPartCount() const { return (m_uiSpineFlags & c_uSpineBifurcated) != 0 ? 3 : 1; }
        // "Geometry Types:Frond" and "Geometry Types:Leaf style fronds" both on for the node.
        bool HasLeafStyleFronds() const;

        // Drawing (SpineDrawing.cpp): the skins of the first record in the generator's buffers (branch kind 0,
        // cap 4, fronds 6, leaf-style fronds 8 or 10 by wind group), the skins of a level for the views, the
        // vertex frames and bone glyphs of a selected node, its vertex points and the highlight along its spines
        // up to a child (pTarget; its side picks the fork side drawn), as a line or as spheres.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;
        void DrawFadeOverlay(int nLod, bool bSphere, const CNode* pTarget, unsigned int uiList, bool bAltColor, float s,
                             float e, float c, float h, float k);

        // The model file (SpineXml.cpp): after the node core's state "WindGroup" (leaf-style fronds), "MeshOffset"
        // (when not 0) and "LODs" with the skins and bones of every part, left out for a smart save, a hidden
        // node, an autosave and an undo record; a model saved without its geometry gets the levels and parts
        // without skins or bones. Reading takes the skins back by name and marks the node for recomputation.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;

        // Export and geometry queries (SpineExport.cpp): the skins of the geometry's level as items 5k to 5k + 3
        // with every vertex bound to a bone, and the part's bones registered; bounds of every record; the
        // collision capsule up to a parameter; the base and fork points; the materials of the records 16
        // ("Materials:Branch"), 50 ("Materials:Cap") and 79 ("Materials:Frond", also the mesh record).
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        void AccumulateBounds(OxaBox& box) const override;
        bool GetCollisionCapsule(float fFraction, OxaVec3& vecStart, float& fRadius, bool& bKeep,
                                 OxaVec3& vecEnd) const override;
        void CollectSpinePoints(std::vector<OxaVec3>& vecPoints) override;
        void CollectMaterials(std::set<int32_t>& setMaterials) override;
        int GetMaterialForProperty(int nCode, int& nUvArea) override;
        int GetMeshInUse(int nPropertyIndex) const;
        int GetMeshIndex() const override;
        int GetMeshPropertyIndex() const override;
        float GetCollisionPriority() const override;
        int GetGeometryType() const override;

        // Material choices offer "Inherited": the parent's material.
        bool CanInheritMaterial() const override { return true; }
        // Its spine can be drawn by hand, as a branch's.
        bool SupportsHandDrawing() const override { return true; }

        // Hand-drawn spines (SpineHandDrawn.cpp). The start rotation: "Spine:Start angle" about X, then
        // "Spine:Roll" about Y, each a fraction of half a turn.
        OxaMatrix3 GetHandDrawnProfile() override;
        bool IsFreehandTarget() const override { return true; }
        // A drawn spine is not perturbed: the generator's "Spine:Perturbance" is switched off.
        void PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties) override;
        // On: perturbance forced off and forces disallowed for the node (kept while a document loads or an undo
        // applies, which bring their own edits); the roll edit and the placement edits zeroed; then the node
        // core's record. Off: the cache freed, then the node core.
        float SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize) override;
        int ClearHandDrawn() override;
        void UpdateHandDrawnStartFrame() override;
        // The main path's first point and each point farther than 0.1 from the last one taken.
        void GetAttachedHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const override;
        // Every position of the main path in order.
        void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const override;
        // One control-point object per drawn position, named "cp.%d", linked as a chain of cubic segments; the
        // node's old objects leave the model first when the count changes.
        void BuildControlPoints() override;
        void RemoveControlPoints() override;
        float GetNewCurveFit() const override;
        int GetNewControlPointStyle() const override;
        float GetResampleCurveFitScalar() const override;
        int GetResampleControlPointStyle() const override;
        // The first vertex of the main branch skin (position and its pick index) and the X axis of the main
        // part's first sample frame; nothing without a skin.
        void GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const override;
        // The sample points of part k (positions, radii, frames) and the path fitted to control positions, each
        // chosen path point adding radius 5 and its frame; nothing for a fork of a node that is not bifurcated.
        void GetSpineCurveData(int nPart, std::vector<OxaVec3>& vecControl, std::vector<OxaVec3>& vecPositions,
                               std::vector<float>& vecRadii, std::vector<OxaMatrix3>& vecFrames) const;
        // The drawn curve as the main path: world points, cubic samples, arc-length resampling, the transported
        // frames and their turns, then the stepping of the generated path with the drawn turns and steps. Fewer
        // than four usable control points leave the previous path; a curve of no length removes the spine.
        void ComputeHandDrawnSpine();
        // The per-step preparation shared with the generated path: perturbance angles, the disturbance and jink
        // cursors and the force iterations.
        void PrepareSpineSteps();
        // The frames of the resampled points (transport, half-turn guard, alignment, twist) and the turns that
        // carry each frame onto the next; the twist of segment k is vecTwist[k] degrees.
        static void TransportHandDrawnFrames(const std::vector<OxaVec3>& vecPoints, const OxaMatrix3& matStart,
                                             float fAlignment, const std::vector<float>& vecTwist,
                                             std::vector<OxaMatrix3>& vecFrames, std::vector<OxaMatrix3>& vecTurns);

        // Generator settings, visibility and actions (SpineSettings.cpp).
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        bool IsSeedVisible(int nSeed, const std::vector<OxaProperty*>& vecProperties,
                           OxaProperty* pSeedProperty) const override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        void ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties) override;
        void SyncHandDrawnProperties() override;
        bool IsPropertyOmittedOnSave(const OxaProperty* pProperty) const override;
        // One random entry serves every material list: "Materials:Sync index" on, "Materials:Branch" and the
        // frond or cap list with more than one entry each.
        bool UsesSeasonMaterials() const override;
        int GetSpecialPropertyIndex() const override;
        // A drawn generator's length: rewritten to the node's length when shorter, or always for one node.
        void MatchGeneratorLength(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) override;
        // Wind level 1 adds its position and length, level 2 its length; the children count in every case.
        bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                               float& fLeafScale) override;
        bool UsesWind(const std::vector<OxaProperty*>& vecProperties) const override;
        // The wind wizard's group: above 2 only "Wind:Weight" is zeroed.
        void SetupWindDefaults(const std::vector<OxaProperty*>& vecProperties, int nClass, bool bIndividual) override;
        bool GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const override;
        void SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties) override;
        int GetWindPropertyIndex() const override;
        // The wind rows of the generator back to their defaults after a change of the wind set-up.
        void ApplyWindType(int nWindType) override;
        void ClearWindEdits() override;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // Manipulators (SpineManipulators.cpp): six handles and one per force entry.
        int GetManipulatorMode() const override { return 2; }
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void FillManipulators(std::vector<SManipulatorHandle>& vecHandles);

        // The 196 records, their pane order and the four seed names, built once for all spine nodes.
        void BuildPropertyTemplate() override;
        // The generator's own seeds go in front of the third row of the pane order.
        int GetSeedBlockPosition() const override;

        // Three value cells that the generator fills ("Materials:Frond" value, the variances of
        // "Bifurcation:Angle" and "Bifurcation:Radius scale") and one override, the node's frond mesh offset,
        // whatever cell is named: only the "Materials:Frond" value can be overridden per node.
        void SetAuxPrimary(int nSlot, int32_t nValue) override;
        void SetAuxSecondary(int nSlot, int32_t nValue) override;
        bool IsAuxSecondaryUnset(int nSlot) const override;
        int32_t GetAuxPrimary(int nSlot) const override;
        int32_t GetAuxSecondary(int nSlot) const override;

        // Nine tabs; "Branch" and "Frond" gain their segment rows when their geometry type is on in the
        // generator's property list (by record index), or when there is no list.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        void GetGeneratorPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                        const std::vector<OxaProperty*>& vecProperties) override
        {
            GetPropertyGroups(vecGroups, &vecProperties);
        }
        static void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                      const std::vector<OxaProperty*>* pProperties);

        // The generator icon for the generator's "Geometry Types:Branch", "Geometry Types:Frond" and "Geometry
        // Types:Leaf style fronds": a path under the application folder.
        static const char* ChooseGeneratorIcon(bool bBranch, bool bFrond, bool bLeafStyle);
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        // The flag reactions of the changed node-edit rows, then one resynchronisation when a row asked for it.
        void PropertiesChanged() override;
        // "Wind:Edit global wind", "Hand Drawn:Toggle hand drawn" and the node reset.
        bool IsActionProperty(OxaProperty* pProperty) override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        // The node-edit rows of the four integer seeds get a dice button.
        bool IsRandomSeedProperty(OxaProperty* pProperty) override;
        // The appearance settings of another spine layout: the branch, cap and frond material lists into lists
        // still empty, then the texture coordinates.
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;
        static void CopyMaterialSettings(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo,
                                         bool bTextureCoordinates);

        // Placement: message 105 (the type is deprecated), the node on its parent, then the generated path's
        // preparation. A node that cannot be placed, or whose length is 0 or not finite, is emptied: no points,
        // no levels of detail, an empty box and no valid position.
        bool ComputePlacement() override;
        // The unscaled spine length: "Spine:Length", or for the "Relative" style a share of the parent's length.
        float ComputeSpineLength() const;
        // The start radius; sets m_fStartRadius2 (the second radius, from the parent's second radius).
        float ComputeStartRadius();
        // Sets the welded flag and m_fWeldLength.
        void ComputeWeldLength();
        // The generated path's preparation: point count, bifurcation with its jitter, radius, length, the
        // random sequences and the fork index.
        void ComputeGeneratedSpine();
        float GetLength() const override { return m_fLength; }

        // The start frame from the placement frame: start angle, unified orientation, the half turn about the
        // growth axis, alignment towards world +Z and the start roll. Sets or clears the flipped flag.
        void ComputeStartFrame();
        // The profile of a record's curve at t along the spine: the node's own profile curve over the
        // generator's, else the generator's (flat at 1 when there is none).
        float EvaluateSpineProfile(int nRecord, float t) const;
        // Walks the main sub-spine and, for a bifurcated node, both fork sides; false when a collision removed
        // the node.
        // pTurns and pSteps: the drawn path's turn after each step's disturbance and its step lengths.
        bool WalkGeneratedSpine(const std::vector<OxaMatrix3>* pTurns = nullptr,
                                const std::vector<float>* pSteps = nullptr);
        // After the walk: whether the bifurcation survives, the three breaks and the cosines at the fork.
        void ResolveBreaksAndForks();
        // Leaves the node as a failed placement does: no points, no levels of detail, an empty box, no valid
        // position and no length.
        void RemoveSpine();

        // One force's pull on a step (the scene's force evaluation) and one collision test of a step; tests
        // count and steer them.
        virtual OxaVec3 EvaluateSpineForce(const SNodeForce& sEntry, float fStrength, const OxaVec3& vecPos,
                                           const OxaMatrix3& matFrame);
        virtual int TestSpineCollision(const SNodeForce& sEntry, int nBehavior, const OxaVec3& vecPos,
                                       const OxaVec3& vecDirection);

        // Geometry. The sample points of every part of the record from the path, their frond ranges, the fork
        // trimming and axis, and their wind data; a path without length leaves the parts empty and the node
        // without geometry.
        void SampleSpinePoints(SSpineLod& sLod);
        // A part's frond range from its first and last fraction index (-1 none); nLimit is the fork index on the
        // main part of a bifurcated node (-1 otherwise).
        void SetFrondRange(SSpinePart& sPart, int nLimit, int nFirst, int nLast, float fStart, float fEnd) const;
        // Removes the nearly straight sample points of the parts.
        void ReduceSpinePoints(std::unique_ptr<SSpinePart>* apParts);
        // The twelve wind floats of every sample point of the record.
        void ComputeSpineWindData(SSpineLod& sLod);
        // Deletes the branch skins and caps of every record (and its extra skins) and resets the main points'
        // ring indices; ClearFrondGeometry does the same for the frond skins and ranges.
        void ClearBranchGeometry();
        void ClearFrondGeometry();
        // The ring counts, radii and ring vertices of part k (0 main, 1 left fork, 2 right fork) of the first
        // record in the part's branch skin, with the flares, the weld widening and the fork centre.
        void BuildBranchRings(int k);
        // Moves the main part's first ring onto the parent's surface by rays from a ring further up (the first
        // whose every ray hits), bends the rings between, prepares the parent-texture blend and removes the
        // points buried in the parent. A failed weld clears the welded flags (message 98 in "Classic").
        void WeldToParent();
        // The geometry phase: the record rebuilt in place, the builders in order, the fork junction, the size
        // figures, occlusion defaults, the sink offset and the bounds (SpineGeometry.cpp).
        void ComputeGeometry() override;
        // Texture coordinates of part k's rings (V along the spine, U around), the radial displacement and the
        // jaggedness along the spine (SpineSurface.cpp).
        void MapBranchSurface(int k);
        // Whether part k keeps an end cap, and its record's settings; gives back the spare ring when the cap is
        // not joined (SpineCaps.cpp).
        void BuildBranchCap(int k);
        // Vertex frames, triangles and quads of part k's branch skin (SpineNormals.cpp).
        void ComputeBranchNormals(int k);
        void BuildBranchTriangles(int k);
        void BuildBranchQuads(int k);
        // Joins the forks' first rings to the main part's last ring (equal odd counts): shared positions and
        // averaged frames, the seam between the forks closed. Other counts leave the forks open with a warning.
        void CompleteBifurcation();
        // Whether the part's last ring is joined to a cap ring after it: a cap record with a border, and the
        // spare ring inside the skin.
        static bool IsCapRingJoined(const SSpinePart& sPart);
        // The frond of part k of the first record (SpineFrond.cpp): the strip of guide vertices along the
        // part's frond range (size, guide count, flips, contour, the dropping of nearly straight points, roll,
        // displacement, texture coordinates and wind values), its frames and triangles, the mesh asset mapped
        // onto it when the node has one (which then replaces the strip), and the strip's copies around the
        // spine and its back faces. A part 1 or 2 of a node that is not bifurcated loses its frond skins.
        //
        // The strip's vertices carry in their data record the spine point's position (afNodeValues0) and the
        // point's second frame row (afNodeValues2[0..2]); wind extras go to texture z, texture w and anchor w.
        void BuildFrond(int k);
        // The frond mesh identifier of the node's settings: m_nMeshOffset -1 none (0), 0 the "Materials:Frond"
        // choice, -2 the frond mesh a spine parent uses (-2 under any other parent), anything else itself.
        int32_t ResolveFrondMeshId() const;
        // Maps the frond mesh asset onto part k's strip (SpineFrondMesh.cpp); the mesh skin replaces the strip.
        // False when a vertex could not be placed: the warning is printed and every part's fronds are cleared.
        bool MapFrondMesh(int k);
        // A roughness source of a record: the node's edit replaces the generator's value, except an edit of -1.
        int GetDisplacementSource(int nRecord) const;
        // Prints the warning that a displacement or radius was not a finite number, once per computation.
        void WarnNonFiniteGeometry();

        // The flare records of a part from the flare settings.
        void DrawBranchFlares(std::vector<SAngularFeature>& vecFlares) const;

        // The most fractions a part samples; more asked for by the settings are clamped with a warning.
        static constexpr int c_nMaxSampleFractions = 100000;
        // The most ring vertices one part's branch skin takes; a larger build is refused with a warning.
        static constexpr int64_t c_nMaxRingVertices = c_nMaxNodeMeshVertices;
        // The most ring vertices one ring takes.
        static constexpr int c_nMaxRadialSegments = 10000;
        // The most cap rings a part gets ("Segments:Cap" and its multipliers beyond it are clamped with a
        // warning).
        static constexpr int c_nMaxCapRings = 1000;
        // The most flares a node draws.
        static constexpr int c_nMaxFlares = 1000;
        // The most vertices one part's frond strip takes, its copies and back faces included; a larger build is
        // refused with a warning.
        static constexpr int64_t c_nMaxFrondVertices = 4000000;
        // The most guide vertices of one cross-section that the settings may ask for before the multipliers.
        static constexpr int64_t c_nMaxFrondGuides = 10000;

        // The path's seed cursor for a seed value read from a file: the value clamped to [0, 2147483647]
        // with the edit offset added in 64 bits, reduced by a floored modulo into [0, 9998].
        static unsigned SeedCursor(int64_t nSeed, int64_t nOffset);
        // The most points a sub-spine gets ("Segments:Accuracy" beyond it is clamped with a warning).
        static constexpr int c_nMaxSpinePoints = 100000;

        // Bits of SSpineLod::m_uiGeometryFlags.
        static constexpr uint32_t c_uGeometryNoBranch = 1u << 0;
        static constexpr uint32_t c_uGeometryNoCaps = 1u << 1;
        static constexpr uint32_t c_uGeometryNoFronds = 1u << 2;
        static constexpr uint32_t c_uGeometryWelded = 1u << 3;

        // Bits of m_uiSpineFlags.
        static constexpr uint8_t c_uSpineLodFromSpine = 1u << 1; // frond LOD positions are the spine's
        static constexpr uint8_t c_uSpineWelded = 1u << 2;
        static constexpr uint8_t c_uSpineBifurcated = 1u << 3;
        static constexpr uint8_t c_uSpineBifurcationDrawn = 1u << 4;
        static constexpr uint8_t c_uSpineGenerated = 1u << 5;
        static constexpr uint8_t c_uSpineFlipped = 1u << 6;

        std::vector<SSpineLod> m_vecLods;
        std::vector<SFrameVertex> m_avecSpinePoints[3]; // main spine, left fork, right fork
        float m_afCutParam[3] = {-1.0f, -1.0f, -1.0f};
        float m_fTotalLength = 0.0f; // spine length plus the sink into the parent
        float m_fLength = 0.0f;
        float m_fStartRadius = 0.0f;
        float m_fStartRadius2 = 0.0f;
        int32_t m_nBifurcationIndex = -1;
        float m_fBifurcationSpot = 0.0f;
        float m_fHalfForkAngle = 0.0f;
        float m_afForkRadiusJitter[2] = {};
        float m_afForkAngleJitter[2] = {}; // x, y
        float m_fWeldLength = 0.0f;
        OxaVec3 m_vecStartDirection;
        SSpineBreak m_aBreaks[3];
        std::unique_ptr<SWeldPoint> m_pWeld;
        // The prepared path: points per sub-spine, step length, angles and the cursors of the random sequences
        // (the walk advances them).
        int32_t m_nPointCount = 0;
        float m_fStepLength = 0.0f;
        float m_fDisturbanceAngle = 0.0f;
        float m_fJinkAngle = 0.0f;
        float m_fJinkFrequency = 0.0f;
        int32_t m_nForceIterations = 0;
        unsigned m_uiBifurcationCursor = 0;
        unsigned m_uiDisturbanceCursor = 0;
        unsigned m_uiJinkCursor = 0;
        OxaMatrix3 m_matStartFrame; // the frame the path starts with
        float m_fRoll = 0.0f;       // "Spine:Roll" and its profile at the start
        float m_fRollStart = 0.0f;
        float m_fTipRadius = 0.0f;
        float m_fPathForkRadius = 0.0f;            // the radius at the fork
        float m_afForkCosines[3] = {};             // left with right, main with left, main with right
        int32_t m_anStopIndex[3] = {-1, -1, -1};   // where a blocked sub-spine stopped; -1 none
        int32_t m_nWindLevel = 0;                  // the node's level in the wind hierarchy
        float m_afWindValues[4] = {};              // the values of the node's own wind level
        int32_t m_nForkRingVertices = 0;           // the ring vertex count of the forks, set by the main part
        int32_t m_nMeshOffset = 0;                 // the per-node frond mesh offset; 0 none
        int32_t m_nBranchMaterial = 0;             // the branch material the texture mapping chose
        int32_t m_nCapMaterial = 0;
        int32_t m_nFrondMaterial = 0;
        int32_t m_nFrondMeshInUse = 0;             // the frond mesh the last build mapped; 0 none
        float m_fGeometryLength = 0.0f;            // the main part's length plus the longer fork's
        float m_fBranchVolume = 0.0f;              // the size figures the level-of-detail thresholds compare
        float m_fFrondArea = 0.0f;
        int32_t m_nCurrentFrondCount = 0;          // the frond count of the part BuildFrond works on
        bool m_bNonFiniteWarned = false;           // the non-finite warning was printed in this computation
        bool m_bFrondLimitWarned = false;          // so was the warning of a frond left out
        uint8_t m_uiSpineFlags = 0;
        // The hand-drawn cache: world points, resampled points, start frame, curve transform and the
        // control-point objects (owned; the model lists them too). Null while the node is generated.
        SHandDrawnWork* m_pHandDrawnWork = nullptr;
        bool m_bRebuildControlPoints = false;
        // Frees the cache, taking its control points out of the model first.
        void FreeHandDrawnWork();
};
