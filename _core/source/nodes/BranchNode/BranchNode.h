#pragma once
// CBranchNode: the branch: a spine with its skin (type key "Branch"). One node is one trunk, branch or
// twig; it keeps its per-level skin records, its spine and the records of its weld, growth, tiling, hand
// drawing and subdivision attachment, and answers what the spine phase, the skin builder and its children
// ask of it.
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/NodeType.h"

#include <cstdint>
#include <vector>

struct SBranchGrowth;
struct SDisplacementNoise;
struct SPaintBuffer;
struct SRingSample;
struct SRingVPass;
struct SBranchTiling;
struct SDisplacementSettings;
struct SFlareSettings;
struct SHandDrawnWork;
struct SManipulatorHandle;
struct SObstructionContext;
struct SWeldPoint;
struct SWeldRing;
struct SubDAttachment;
struct SSubDFace;
class OxaXMLInterface;

class CBranchNode : public TNodeType<CBranchNode, 280, 5, 2>
{
    public:
        // Construction leaves every value slot at 0 without an edit and every member at its default.
        CBranchNode();
        // Takes the control points of a hand-drawn branch out of the model before freeing them, then frees
        // the owned records (the dynamic levels of detail last to first).
        ~CBranchNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // The frame at the start percent along the level-0 spine, turned by the angle fraction.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // Material choices offer "Inherited": the parent's material.
        bool CanInheritMaterial() const override { return true; }

        // Type services: template, identity of the generator box, change handling, buttons, legacy settings
        // and the wind rows.
        void BuildPropertyTemplate() override;
        // "Branch" followed by "_Polygons", "_SubD" or "_Spine" after the generator's "Skin:Type".
        std::string GetSkinTypedClassName(CGenerator* pGenerator) const override;
        int GetSeedingVersion() const override;
        int GetSeedBlockPosition() const override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        OxaVec4 GetTypeColor() const override;
        // False for "Skin:Type" 3 ("Spine only").
        bool HasMeshSkin(CGenerator* pGenerator) const override;
        bool IsBranchType() const override;
        bool HasSpine() const override;
        bool HasSpineGeometry() const override;
        bool SupportsHandDrawing() const override;
        // A generator turned hand drawn loses its spine noise ("Spine:Noise:Early:Amount" and
        // "Spine:Noise:Late:Amount" become 0): drawn spines keep the shape they were drawn with.
        void PrepareHandDrawnGenerator(const std::vector<OxaProperty*>& vecProperties) override;
        void PropertiesChanged() override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        // Also marks a stitch parent, unless the model keeps stitch parents out of it.
        void InvalidateGeometry() override;
        // Painting, vertex editing and click placement: what the freehand tools ask of a branch (a decorator
        // takes none of them).
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        bool HasEditableGeometry() const override;
        bool IsFreehandTarget() const override;
        bool SupportsDisplacementPaint() const override;
        bool SupportsFeaturePaint() const override;
        bool SupportsVertexColorPaint() const override;
        CSkin* GetPaintSkin(int nLevel) override;
        bool PaintsInParameterSpace() const override;
        void GetPaintWrap(bool& bWrapU, bool& bWrapV) const override;
        // The paint coordinate (around, along) of a hit in the level-0 skin's triangle at nFirstIndex, the ratio
        // by which the texel radius along the branch shrinks, and the normal interpolated from the hit's vertices.
        bool GetPaintCoordinates(int nFirstIndex, OxaVec2& vecUv, float& fVScale, OxaVec3& vecNormal, float fWeight1,
                                 float fWeight2) const override;
        // The paint coordinate of one skin vertex (the same as a hit on it); false when its ring has no U range.
        bool GetVertexPaintCoordinates(const SSkinVertex& sVertex, const SSkinVertexData& sData, OxaVec2& vecUv) const;
        // The painted vertex colours over the skin's colours: every vertex takes the colour paint at its own
        // paint coordinate, so that the colour lands where the brush went. Nothing without colour paint.
        void ApplyVertexColorPaint(CSkin& skin) const;
        // The branch's radius at spine parameter fParameter, with the direction from the spine there to vecPoint.
        float GetBrushScale(const OxaVec3& vecPoint, float fParameter, OxaVec3& vecNormal) const override;
        bool CarriesClickPlacements() const override;
        void ClearClickedChildren() override;
        // The found triangles index the skin that changed: forgotten here and in a stitch parent.
        void RefreshPaintData() override;
        // Copies the older spine layout's material lists and texture-coordinate settings.
        void MapLegacyPropertyName(OxaPropertyContainer* pFrom, OxaPropertyContainer* pTo) const override;
        // Resets the generator's weight curves of the wind type to their defaults.
        void ApplyWindType(int nWindType) override;
        // Drops the node's edits of the model's wind type's weight values, then the children's.
        void ClearWindEdits() override;
        // Refreshes the node-edit rows that depend on others (run after changes of records with 0x10000).
        void SyncHandDrawnProperties() override;
        // Every spine point's position, in spine order: the stroke from which a generated node becomes
        // hand drawn.
        void GetSpinePoints(std::vector<OxaVec3>& vecPoints) const override;
        void GetSpinePointsWithParameters(std::vector<OxaVec3>& vecPoints,
                                          std::vector<float>& vecParameters) const override;

        // Output hooks: vertex buffers and view overlays, bend points, the growth pass, bones, the level-of-detail
        // hooks and the property-pane row rules.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        int GetFeatureCount() const override;
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawSkinPoints(int nLod) override;
        void DrawCageQuads() override;
        // A band of copies of a display list along the spine between s and e, largest at the centre fraction
        // c and fading over the half width h with the falloff k.
        void DrawFadeOverlay(int nLod, bool bEnable, unsigned int uiList, bool bAltColor, float s, float e, float c,
                             float h, float k);
        void FindBifurcationPoints(std::vector<std::pair<float, float>>& vecPoints, bool bUsePreEditSpine,
                                   float fThreshold, float fFraction, float fHalfSpacing,
                                   float fLocality) const override;
        void ComputeGrowth() override;
        void GetGrowthOrigin(SGrowthOrigin& sOrigin) const override;
        bool GetGrowthInfo(SGrowthState& sState) const override;
        float GetGrowthDelay(float fLength) const override;
        bool EvaluateGrowthFrame(int nAnchorIndex, OxaVec3& vecPoint, OxaMatrix3& matFrame, OxaVec3& vecExtra,
                                 float fPosition, float fRoll) override;
        // The bone count the bone settings ask for (clamped, computed in double).
        int ComputeBoneCount() const;
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        // What BuildBones works out from the node alone (which way it goes, and its own bones' shapes and
        // weights), kept for the next BuildBones: safe on any thread, one node per thread. The bone hierarchy
        // prepares its branches in parallel, then builds the bones in walk order. ForgetPreparedBones drops it.
        void PrepareBones();
        void ForgetPreparedBones();
        int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const override;
        void GetSpineSegment(std::vector<std::pair<float, float>>& vecBends) const override;
        bool IsLimitedByForceGenerators() const override;
        bool ComputeObstruction(const OxaVec3& vecPos, const OxaVec3& vecU, const OxaVec3& vecT,
                                OxaVec3& vecResult) override;
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        float GetDynamicLodWeight() const override;
        int GetGeometryType() const override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        // The weld ring kept for growth, refitted to the grown spine; false when it no longer fits.
        bool ReweldForGrowth();

        // Spine and placement queries (on the level-0 spine unless m_vecSpine is named). Children computed in
        // parallel call them: they only read the branch.
        // "Forces:Align:Style" and "Forces:Align:Amount" with the node's edits.
        int GetAlignmentMode() const override;
        float GetAlignmentStrength() const override;
        // Y then Z under a branch parent, else Z then Y.
        void GetAlignmentVectors(OxaVec3& vecFirst, OxaVec3& vecSecond) const override;
        // The point at t (kind 16): position and frame interpolated between the points around t (the frame
        // made orthonormal again), the radius 0.5 x the start radius plus the spine's, a sunk branch's point
        // moved back along the second point's third axis. False beyond the tip, without points or for a t that
        // is not a number.
        bool GetSpinePointAt(float t, OxaVec3& vecPos, OxaMatrix3& matFrame, int& nKind, float& fRadius) const;
        // The parameter of the spine nearest to the point; -1 with fewer than two points or a point that is
        // not finite.
        float FindSpineParameter(const OxaVec3& vecPoint) const;
        // A child's placement from a point picked on the surface spanned by A and B, seen along vecView: its
        // start fraction and its roll fraction around the branch. False without a spine and for a pick on the
        // side that faces away.
        bool ProjectPointToPlacement(const OxaVec3& vecPoint, const OxaVec3& vecSurfaceA, const OxaVec3& vecSurfaceB,
                                     const OxaVec3& vecView, float& fStart, float& fRoll);
        // The placement from a surface point seen along the world axes.
        bool FindStartAndAngle(const OxaVec3& vecPoint, float& fStart, float& fAngle, int& nValue,
                               const OxaVec3& vecUp = OxaVec3(0.0f, 0.0f, 1.0f),
                               const OxaVec3& vecRight = OxaVec3(1.0f, 0.0f, 0.0f),
                               const OxaVec3& vecView = OxaVec3(0.0f, 1.0f, 0.0f)) override;
        // The start point: the node's position and the direction the branch leaves in (the second spine
        // point's third axis; a single point's own; (1, 1, 1) without a spine).
        void GetTipFrame(OxaVec3& vecPos, OxaVec3& vecDirection) const override;
        // Position and frame of the second spine point (of the only one when there is one); false and nothing
        // written without points.
        bool GetSecondSpineFrame(OxaVec3& vecPos, OxaMatrix3& matFrame) const;
        // The first spine point's frame; the node's frame without a spine.
        OxaMatrix3 GetFrame(int nVertex) const override;
        // The point of m_vecSpine nearest to the position (the first on ties); 0 for an empty spine.
        int FindNearestSpinePoint(const OxaVec3& vecPoint) const override;
        // The first spine point of a shown node with a spine and a parent, then the children's.
        void CollectSpinePoints(std::vector<OxaVec3>& vecPoints) override;

        // Wind, growth and lightmap answers.
        // The wind data at spine parameter fPosition (at the tip for bFlag), with m_nWindLevel as the level.
        void GetWindData(float* pWindData, int nAnchorIndex, int nChildIndex, int& nLevels, bool bFlag,
                         float fPosition) const override;
        // m_nWindLevel as the ring wind data set it.
        int GetWindLevel() const override;
        // The level when the ring wind data assigned the node its own level block; 0 otherwise.
        int GetWindHierarchyLevel() const override;
        // The first node of each level adds its spine length to the level's maximum; level 1 also its position
        // to the pivot sum. A node that is not there hides its subtree.
        bool AddOwnWindExtents(OxaVec3& vecPositionSum, int& nTrunkCount, float* pLevelScales,
                               float& fLeafScale) override;
        float GetWindWeightOverride(int nLevel) const override;
        // The "Wind:Games:Weight:Amount" curve at x.
        float EvaluateWindProfile(float fPosition) const override;
        // "Wind:Games:Weight:Amount" and "Wind:Games:Weight:Style".
        int GetWindLevelCurveIndex() const override;
        int GetWindWeightStyleIndex() const override;
        // The positions of the first branches of levels 1 and 2 above (and at) this node.
        void GetWindParentPoint(OxaVec3& vecLevel1, OxaVec3& vecLevel2) const override;
        // The Apply row and the weight row of the active wind type's group.
        bool GetWindEnabled(const std::vector<OxaProperty*>& vecProperties) const override;
        void SetWindEnabled(bool bEnabled, const std::vector<OxaProperty*>& vecProperties) override;
        int GetWindPropertyIndex() const override;
        // Carries the legacy wind rows of an older file into the per-algorithm groups.
        void UpgradeLegacyWindProperties(const std::vector<OxaProperty*>& vecProperties) override;
        // The growth wizard's rows for a trunk (bInPlace) or a branch of level nLevel.
        void SetDefaultGrowthCurves(const std::vector<OxaProperty*>& vecProperties, bool bInPlace,
                                    int nLevel) override;
        // The grown spine at x of the branch's length (its spine length when broken or trimmed): position,
        // frame, growth velocity and the fraction between the two points around x. False without a length,
        // beyond the tip or for an x that is not a number.
        bool GetGrowthPoint(float x, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaVec3& vecSecond,
                            float& fFraction) const;
        void ResetLightmapScalars() override;
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;

        // The generator-box icon and colour for a generator's "Decorator:Enabled", "Spine:Droop:Enabled" and
        // "Skin:Type" (first match: decorator, droop, SubD surfaces, spine only, polygons).
        static const char* ChooseGeneratorIcon(bool bDecorator, bool bDroop, int nSkinType);
        static OxaVec4 ChooseGeneratorColor(bool bDecorator, bool bDroop, int nSkinType);
        // "_Polygons", "_SubD", "_SubD" or "_Spine" for "Skin:Type" 0 to 3, else empty.
        static const char* GetSkinTypeSuffix(int nSkinType);
        // Centres the hand-drawn control points after the first inside the parent's mesh: each point whose fan of
        // 100 rays across the spine finds the parent's surface in all four quarters within 7 x the branch radius
        // there moves to the centre of the hits' box. One undo step "Fit to mesh"; a node without a parent
        // surface or spine moves nothing.
        void FitToMesh();

        // Generator property hooks: the bone count's whole-number style, the skin type copied between
        // generators, old property numbers, the node-edit seeds, the V-style warning and the decorator switch.
        void ConfigureGeneratorProperties(const std::vector<OxaProperty*>& vecProperties) override;
        void CopyPropertyRange(std::vector<OxaProperty*>& vecTarget, const std::vector<OxaProperty*>& vecSource) override;
        // Below 55 unchanged; 55, 56, 61 and 62 dropped (-1); 57 to 60 minus 2; 63 and above minus 4.
        int MapLegacyPropertyIndex(int nIndex) const override;
        bool IsRandomSeedProperty(OxaProperty* pProperty) override;
        void GetPropertyWarning(std::string& strText, const std::vector<OxaProperty*>& vecProperties) const override;
        bool IsDecoratorGenerator(const std::vector<OxaProperty*>& vecProperties) const;

        // Node edit handles: six property arcs around the base (none for a hand-drawn node), then one arrow per
        // force entry, from the node's first-handle index on. A list too short for them gets a warning.
        int GetManipulatorMode() const override;
        void CreateManipulators(std::vector<SManipulatorHandle>& vecHandles) override;
        void UpdateManipulators(std::vector<SManipulatorHandle>& vecHandles, const SViewState* pView) override;
        void BuildManipulators(std::vector<SManipulatorHandle>& vecHandles);

        // Freehand bending. The bend tool's points and parameters live on the spine; a drag adds one bend (or
        // twist) to the node's freehand record with one undo step "Bend", and its later steps move that bend.
        bool CanBend() const override;
        bool SupportsBending() const override;
        bool GetBendSpinePoint(float fPosition, float fOffset, OxaVec3& vecPoint) const override;
        float GetBendParameterNearRay(const OxaVec3& vecOrigin, const OxaVec3& vecDirection) const override;
        void ApplyBend(const OxaVec3& vecTarget, const OxaVec3& vecPlanePoint, bool bFirstStep, bool bStretch,
                       float fRangeStart, float fRangeEnd, float fCurvature) override;
        void ApplyTwist(bool bFirstStep, float fRangeStart, float fRangeEnd, float fAmount, float fCurvature) override;
        void DrawBendRange(bool bCurrent, float fStart, float fEnd, float fCurvature, int nWidth,
                           int nSegments) override;
        void GetBendRangePoints(float fStart, float fEnd, std::vector<OxaVec3>& vecPoints) const override;
        // The level-0 spine point at fraction x, k points on (clamped to the spine); false without points.
        bool GetSpinePointAtFraction(float x, int k, OxaVec3& vecPoint) const;
        // The spine parameter nearest to the line through A and B: 1 on the last segment, 0 without segments.
        float FindSpineParameterNearLine(const OxaVec3& A, const OxaVec3& B) const;
        // A bend from pivot fraction fPivot to fGrab: the spine point P is pulled towards Q. A step that repeats
        // the last bend (not the first of a drag) moves that bend's target instead of adding one.
        void AddBendAtFraction(float fPivot, float fGrab, float fCurvature, bool bShift, const OxaVec3& vecP,
                               const OxaVec3& vecQ, bool bNewDrag);
        void AddBendEntry(float fPivot, float fGrab, float fCurvature, float fTwist, bool bNewDrag);
        // Draws the spine points between fractions a and b with sizes growing from d to e by exponent 10 c; with
        // bLine also the line through them.
        void DrawSpineRange(float a, float b, float c, float d, float e, bool bLine) const;
        // The point sizes of that range over a spine of n points: the k-th of the points g .. h is
        // (k / (h - g))^(10 c) x (e - d) + d, a one-point range e, none when h < g; nFirst is g.
        static std::vector<float> ComputeSpineRangeSizes(size_t n, float a, float b, float c, float d, float e,
                                                         int& nFirst);
        // Appends the point pairs of the spine segments between fractions a and b.
        void CollectSpineSegments(std::vector<OxaVec3>& vecPoints, float a, float b) const;

        // Hand drawing and its control points.
        float SetHandDrawn(bool bOn, const OxaVec3& vecStart, const OxaMatrix3& matFrame, float fSize) override;
        void UpdateHandDrawnStartFrame() override;
        // Answers true unless spine construction has started.
        int ClearHandDrawn() override;
        void BuildControlPoints() override;
        void RemoveControlPoints() override;
        void DeleteControlPoints();
        // The spine thinned to points at least 0.1 apart.
        void GetAttachedHandDrawnPoints(std::vector<OxaVec3>& vecPoints) const override;
        void GetSpineEnd(OxaVec3& vecEnd, float& fU, OxaVec3& vecDirection) const override;
        float GetNewCurveFit() const override;
        int GetNewControlPointStyle() const override;
        float GetResampleCurveFitScalar() const override;
        int GetResampleControlPointStyle() const override;
        // Writes the node's length into the generator's absolute length (no variance, flat curves) unless the
        // generator already reaches it with more than one node.
        void MatchGeneratorLength(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) override;

        // The branch object: its records, start radius, spine-phase services, property groups, texture
        // settings, shape-control answers, nominal length and geometry reset.
        // Bits of m_uBranchFlags.
        static constexpr uint16_t c_uBranchWeldRing = 1u << 0;               // the weld ring is in use
        static constexpr uint16_t c_uBranchSpineStarted = 1u << 1;           // spine construction has started
        static constexpr uint16_t c_uBranchStartFlipped = 1u << 2;           // the start frame was flipped
        static constexpr uint16_t c_uBranchSubD = 1u << 3;                   // the skin is a subdivision surface
        static constexpr uint16_t c_uBranchSplitSideSmaller = 1u << 4;       // side 1 of a split is the smaller one
        static constexpr uint16_t c_uBranchNoRadiusProfile = 1u << 5;        // rings keep the start radius
        static constexpr uint16_t c_uBranchRadiusLock = 1u << 6;             // growing: the start radius is kept
        static constexpr uint16_t c_uBranchGrowthCollision = 1u << 7;        // collision during growth
        static constexpr uint16_t c_uBranchWindLevelAssigned = 1u << 8;      // m_nWindLevel is set
        static constexpr uint16_t c_uBranchMayGrow = 1u << 9;                // cleared by the collision code
        static constexpr uint16_t c_uBranchCollisionUpdated = 1u << 10;      // the collision pass updated the node
        static constexpr uint16_t c_uBranchUvDisplacementPending = 1u << 11; // displacement by UV areas
        static constexpr uint16_t c_uBranchFirstOfWindLevel = 1u << 12;      // first node of its wind level

        // Levels of detail: for a count of at least 2 the records of levels 1 to count - 1, made like the
        // level-0 record; the old ones go first. Clears the no-skin flag of every record.
        void AllocateLodRecords(int nCount) override;
        // Lays out the rings of a record along the spine and gives them their radius, wind data and colour;
        // the ring builder makes the mesh afterwards. fLodAmount is 0 for level 0.
        void PrepareSkinRecordForLod(SBranchSkinRecord& sRecord, float fLodAmount);
        // The radius factor at t along the branch: the radius curve (for an extension blended with the
        // extension curve), lifted by the length compensation.
        float EvaluateProfileCurve(float t) const;
        // Writes the rings of the target record from the spine: their count from the segment settings, reduced
        // for the level of detail and the model's resolution, spread by the segment distribution curve, cut at
        // a break, stop or trim, led in by the weld rings, then turned to the chain, smoothed and thinned
        // where they add little bend. With a length record, its length (and for the level-0 record the node's
        // bounds). A branch that cannot be laid out loses its valid position.
        void LayoutSegments(SBranchSkinRecord& sTarget, SBranchSkinRecord* pLengthRecord, float fLodAmount);
        // The wind data of every ring of a laid-out record by the model's wind type, with the node's wind level
        // and its wind flags; a match-parent branch copies its parent's instead.
        void AssignRingWindData(SBranchSkinRecord& sRecord);
        // The model's wind type; 9 (none) without a model.
        int GetModelWindType() const;
        // Texture V of every ring, U and V of every vertex, then the bark displacement. The reduced mode
        // (bStopAfterCoordinates) stops after the coordinates; bVOnly writes V alone.
        void ComputeBranchTexCoords(SBranchSkinRecord& sRecord, const STexCoordSettings& sSettings,
                                    bool bStopAfterCoordinates, bool bVOnly);
        // Removes rings that crowd a whole-number V tile boundary (their vertices stay in the mesh).
        void PruneRingsNearTileBoundaries(SBranchSkinRecord& sRecord);
        // Normal, binormal and tangent of every ring vertex from the final positions, with the light seam at
        // the base, the weld ring's lighting blend, the mirror flag and the smoothing of extensions.
        void ComputeRingNormals(SBranchSkinRecord& sRecord);
        // Squash and deformation settings of the skin build. ApplySquash pulls a ring vertex toward the line
        // through the ring centre along the ring's first axis turned by the squash rotation curve at t
        // (squash x the squash curve at t x weight of the way); nothing for a squash of 0 or below.
        void ApplySquash(OxaVec3& vecVertex, const OxaVec3& vecCentre, const OxaVec3& vecAxisA,
                         const OxaVec3& vecAxisB, float fSquash, float fRotate, float t, float fWeight) const;
        // The skin pipeline: turns the prepared rings of one record into the record's skin (vertices, normals,
        // triangles and quads), with the stages of the skin in their order. A replacement weld ring is used
        // for this run only; the node's own pointer is back afterwards whatever happens.
        void ComputeBranchRings(SBranchSkinRecord& sRecord, int nLod, SWeldRing* pWeldRing, float fLodAmount);
        // Vertices per ring of the branch at one level of detail, at least 4 (an extension takes its parent's
        // last ring's count).
        int ComputeRadialSegments(int nLod, float fLodAmount) const;
        // The smallest count of at least nCount and 3 k with (count - 1) divisible by k = int(fUTiles + 0.5),
        // so that a split's tiles span whole segments; -1 when the tile count asks for no whole tile (k < 1).
        static int ComputeSplitTarget(int nCount, float fUTiles);
        // The vertex count and first vertex of every ring from the base count and its adjustments; returns the
        // total. bStitchAngles: a stitch parent supplies the ring angles.
        uint32_t AssignRingVertexCounts(SBranchSkinRecord& sRecord, int nLod, float fLodAmount, float fUTiles,
                                        bool& bStitchAngles);
        // The skin is a subdivision surface with its attachment record: the one question every stage asks
        // (the spine phase sets the flag for the computation it runs).
        bool UsesSubDAttachment() const
        {
            return (m_uBranchFlags & c_uBranchSubD) != 0 && m_pSubDAttachment != nullptr;
        }
        // The ring list and skin of the parent's extension source at this level; false when it has no rings.
        bool GetExtensionParentRecord(int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin) const;
        // The ring loop: every ring's vertices, turned by fRoll and fStartAngle (degrees), and the node's box
        // grown by them. bSerial: stay on the calling thread (the caller already runs in parallel).
        void LayRingVertices(SBranchSkinRecord& sRecord, int nLod, float fRoll, float fStartAngle, bool bSerial);
        // How far the first ring, turned by a + b degrees, lies from the subdivision attachment's n - 1 points
        // (measured at the start radius); 0 for n < 2.
        float SumRingDistanceToAttachment(const SFrameVertex& sRing, int n, float a, float b) const;
        // The start angle that best lines the first ring up with the attachment points: ten fits in all, at
        // most 179.5 degrees either way from fStartAngle.
        float FindAttachmentStartAngle(const SFrameVertex& sFirstRing, float fStartAngle) const;
        // The random value every skin vertex carries: the node seed / 2^31, or for an extension the value of
        // its parent's extension source.
        float GetSkinRandomValue() const;
        // Triangle strips between consecutive rings (equal indices dropped); each ring's strip start is kept.
        static void BuildRingTriangles(SBranchSkinRecord& sRecord);
        // Quads between consecutive rings and two triangles for each; a subdivision branch also keeps a copy
        // in its attachment with each ring closed at its seam.
        void BuildRingQuads(SBranchSkinRecord& sRecord);
        // Stages of the skin pipeline: the split decision (m_nSplitState), the tile chooser (the aspect of the
        // tile drawn at level 0, replayed by the others), the V of the rings of a tiled branch with rings at
        // the tile boundaries, the splits' two sides, the patches, the weld transition, the smoothing, the
        // blend skins, the shape extension and the feature triangles.
        void DecideSplit(float fUTiles);
        float ChooseTile(int nLod, uint32_t uiCount);
        void ComputeTilingTexCoords(SBranchSkinRecord& sRecord, int nLod, const STexCoordSettings& sSettings);
        void ApplyWeldTransition(SBranchSkinRecord& sRecord, bool bSerial);
        void SmoothSkinAlongSpine(SBranchSkinRecord& sRecord);
        // Pulls the vertices of ring nRing toward the surface the stitch parent casts onto: by fShape toward
        // C + (H - C)(1 - fPullIn) for a hit H nearer than fAcceptance from the ring centre C (or, failing
        // that, from an earlier ring's centre).
        void ShapeExtension(SBranchSkinRecord& sRecord, size_t nRing, CNode& stitch, float fAcceptance,
                            float fPullIn, float fShape, bool bSerial);
        void ComputeSplits(SBranchSkinRecord& sRecord, int nLod);
        void ComputeFeatureBlendSkin(SBranchSkinRecord& sRecord, int nLod);
        void ComputeBlendSkin(SBranchSkinRecord& sRecord, int nLod, bool bSerial);
        void ComputePatches(SBranchSkinRecord& sRecord, int nLod, bool bSerial);
        // The skin rebuilt around mesh features: skin points, cut-out mesh points per texture tile, stitch
        // rings, hand-placed and painted points in the domain (u x W, t), triangulated and turned back into
        // vertices. False when no triangulation was found: the node's geometry is reset, message 50 reported
        // and the record's skins are empty.
        bool ComputeFeatureTriangles(SBranchSkinRecord& sRecord, int nLod, float fLodAmount);
        // One ring of points at height y across the width (seam twin at x = W); a point closer than a quarter
        // spacing to one already in the list in both x and y becomes a placeholder.
        static void AddStitchRing(int nCount, struct SFeaturePoints& sPoints, float y, float fWidth, float fScaleU);
        // Every point of the list as a skin vertex interpolated between its rings, then normals, the stitch
        // parent's blend, vertex edits, light seams, extension normals and welded seams.
        void RebuildFeatureVertices(SBranchSkinRecord& sRecord, int nLod, const SFeaturePoints& sPoints,
                                    const CSkin& ringSkin);
        // The displacement settings; noise offsets and seeds only when an amount asks for them (or for an
        // extension, whose amounts are scaled by "Extensions:Skin:Displacement scale").
        void FillDisplacementSettings(SDisplacementSettings& sSettings, bool bExtension, int nFlag) const;
        // The flare settings; a flare height of 0 turns flares off (radius 0).
        void FillFlareSettings(SFlareSettings& sSettings) const;
        // Texture V along the rings and the bark relief. The V of every ring, forward from the base (anchor
        // "Start", extensions) or backward from the tip, or over one tile; the patch tiles share it.
        void ComputeRingV(std::vector<SFrameVertex>& vecRings, const STexCoordSettings& sSettings,
                          const SRingVPass& sPass) const;
        // The largest ring radius and the V skew at the end (also the answer); extensions ask their parent.
        float GetVSkewAtEnd(float& fVScalar, float& fSkew) const override;
        float GetVScale() const override;
        // Moves one skin vertex away from (or toward) its ring centre and along the spine by the bark relief:
        // noise or a displacement map, the fine layer and the painted grid; a subdivision skin collects the
        // radial change in its attachment instead (nVertex: its entry, -1 none).
        void DisplaceVertex(SSkinVertex& sVertex, const SDisplacementSettings& sSettings,
                            const SDisplacementNoise& sNoise, const SRingSample& sSample, const SPaintBuffer* pPaint,
                            const std::vector<SFrameVertex>* pParentRings, const CSkin* pParentSkin, bool bExtension,
                            int32_t nVertex);
        // The displacement of every ring vertex (rings in parallel), with the seam twins, rest positions, wind
        // blocks and U ranges of the vertices.
        void DisplaceRings(SBranchSkinRecord& sRecord, const SDisplacementSettings& sSettings,
                           const SDisplacementNoise& sNoise, const std::vector<SFrameVertex>* pParentRings,
                           const CSkin* pParentSkin, bool bExtension);
        // The map displacement that waited for patch UVs, for a vertex of a tile mapped into a UV area.
        void DisplaceVertexForUvArea(SSkinVertex& sVertex, const SSkinVertexData& sData,
                                     const SDisplacementSettings& sSettings, int32_t nMaterialId);

        // The skin radius at the base of the branch from the parent's radius, the size scalars and the radius
        // properties; may clear the valid position (a radius below a minimum the parent cannot carry).
        float ComputeStartRadius();
        // Degrees between the parent's axis and the branch's start (0 for an extension).
        float ComputeStartAngle() const;
        // With "Spine:Orientation:Weld start" on, moves the start position onto the parent's surface along
        // the start frame's second axis; a miss leaves it.
        void WeldStart();
        // A curve-valued property at x clamped to [0, 1]: the node's edit curve plus the generator curve when
        // the slot's edit carries a curve, else the generator curve; 1 when there is neither.
        static float EvaluateNodeCurve(const SNodePropertyValue& sSlot, const OxaBezierSpline* pGeneratorCurve,
                                       const std::vector<SNodeEdit>& vecEdits, float x);
        // The same for one of this node's properties, with its generator's curve.
        float EvaluatePropertyCurve(int nRecord, float x) const;
        // The weld ring's ray: against the scene when one is given (with a hit vertex through the caster's
        // attribute query), else against the skin of the parent's surface node within 1.5 x the attachment
        // radius. True on a hit, with the hit point in vecPoint.
        bool CastWeldRay(const CRayCast* pScene, const OxaVec3& vecOrigin, const OxaVec3& vecDirection,
                         SSkinVertex* pHitVertex, OxaVec3& vecPoint);
        // A radial segment count fitted to the texture tiles around the branch: the nearest multiple of the
        // whole tile count plus one, when segments are optimised for tiling; else the count unchanged.
        int OptimizeSegmentCount(int nCount, float fTiles) const;
        // Makes the subdivision attachment record, or resets the one the node has.
        void PrepareSubDAttachment();

        // The property-pane tabs of a branch generator (vecProperties given) or node (null).
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        void GetGeneratorPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                        const std::vector<OxaProperty*>& vecProperties) override
        {
            GetPropertyGroups(vecGroups, &vecProperties);
        }
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups, const std::vector<OxaProperty*>* pProperties);
        void GetTexCoordSettings(STexCoordSettings& sSettings) const override;
        // Appends the cut-out mesh IDs of the branch's materials: the node's material, or with tiles the
        // materials of both weighted tile lists (-3 alone when there are none).
        void GetCutoutMeshIds(std::vector<int>& vecIds) const;
        // Distance along d from P to where this node's shape control stops a descendant at level a, scaled
        // by s; -1 when the control does not reach.
        float GetShapeControlDistance(const OxaVec3& vecP, const OxaVec3& vecQ, const OxaVec3& vecD, int nLevel,
                                      float fScale);
        void GetShapeControlFlags(const std::vector<OxaProperty*>& vecProperties, bool& bOn, bool& bStop,
                                  bool& bOn2) const;
        bool UsesDescendantShapeControl(const std::vector<OxaProperty*>& vecProperties) const;
        bool CanBeShapeControlled() const;
        bool IsShapeControlled() const;
        void PrintDebugInfo() override;

        // The length the length settings ask for, whatever the spine grew to.
        float ComputeNominalLength() const;
        // Drops everything derived from the last computation but the level-0 record: the node counts as
        // having no valid geometry until it is computed again.
        void ResetGeometry();

        // The effective values of one property for this node: the generator's value with the node's edit.
        float GetEffectiveFloat(int nRecord) const;
        int32_t GetEffectiveInt(int nRecord) const;    // a plain integer: the edit's offset added
        int32_t GetEffectiveChoice(int nRecord) const; // an option list: an edit k >= 1 chooses option k - 1
        bool GetEffectiveBool(int nRecord) const;      // an edit 1 is on, 0 the generator's, other off
        // The node continues its parent's end.
        bool IsExtension() const { return TestState(c_uiStateEndPlacement); }

        SBranchSkinRecord m_sSkin;                // level 0
        SBranchSkinRecord* m_pLodSkins = nullptr; // levels 1 to m_nLodSkinCount (level k is element k - 1)
        int32_t m_nLodSkinCount = 0;
        std::vector<SFrameVertex> m_vecSpine; // the full-resolution spine
        float m_fStopFraction = 0.0f;         // where obstruction stopped the spine; -1 none
        float m_fSpineLength = 0.0f;
        float m_fReportedLength = 0.0f; // what the length query answers
        float m_fLength = 0.0f;         // length of the skinned spine
        float m_fStartRadius = 0.0f;
        float m_fVScale = 1.0f;                     // texture V aspect factor
        SHandDrawnWork* m_pHandDrawnWork = nullptr; // owned
        bool m_bBroken = false;
        bool m_bTrimmed = false;
        float m_fBreakSpot = -1.0f; // break parameter; -1 no break
        float m_fVolumeWeight = 0.0f;
        SWeldPoint* m_pWeldPoint = nullptr; // owned
        int32_t m_nMaterialId = 0;
        int32_t m_nWindLevel = 0;                    // 1 to 4
        SWeldRing* m_pWeldRing = nullptr;            // owned
        SubDAttachment* m_pSubDAttachment = nullptr; // owned
        int16_t m_nSplitState = 1;                   // 1 no split, 2 split
        float m_fShapeControlSize = 0.0f;            // shape-control sphere radius
        OxaVec3 m_vecShapeControlCentre = OxaVec3(0.0f, 0.0f, 0.0f);
        OxaVec3 m_vecShapeControlDirection = OxaVec3(0.0f, 0.0f, 0.0f);
        float m_fLengthCompensation = 0.0f;
        CSkin m_cSavedSkin;                 // the level-0 main skin kept for restoring
        SBranchGrowth* m_pGrowth = nullptr; // owned; only while the growth animation is on
        float m_fGrowthScale = 1.0f;        // growth fraction; 1 fully grown
        SBranchTiling* m_pTiling = nullptr; // owned
        int32_t m_nUvArea = -10;            // UV area of an inherited material; -10 none
        float m_fMaxRadius = 0.0f;          // largest ring radius
        uint16_t m_uBranchFlags = c_uBranchMayGrow;

        // Spine queries, the spine phase, UV patches and drops, and the skin phase.
        // Bits of m_uPassFlags: the marks one computation of the branch sets for itself.
        static constexpr uint16_t c_uPassComputed = 1u << 0;         // the spine phase ran this pass
        static constexpr uint16_t c_uPassWelding = 1u << 1;          // welded into the parent's surface
        static constexpr uint16_t c_uPassSpecialExtension = 1u << 3; // an extension of extension index -5
        static constexpr uint16_t c_uPassShapeControl = 1u << 4;     // the shape-control point is set
        static constexpr uint16_t c_uPassFixedSpine = 1u << 5;       // the growth pass rebuilds a cut spine
        static constexpr uint16_t c_uPassSpineChanged = 1u << 6;     // a builder changed the spine length
        static constexpr uint16_t c_uPassSpineChanged2 = 1u << 7;

        // The frame at t along the level-0 spine turned by the roll fraction, the distance from the tree base
        // and 0.85 x the radius; with a locator the segment and the distance into it, with a generator its
        // placement masks. False off the spine, before placement or when a mask refuses.
        bool EvaluateSpineFrame(float t, float fRoll, OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance,
                                float& fRadius, SWeldPoint* pLocator, CGenerator* pGenerator);
        bool FindAttachment(OxaVec3& vecPos, OxaMatrix3& matFrame, float& fDistance, uint32_t uiSiblingIndex,
                            CGenerator* pGenerator, float fStart, float fAngle) override;
        // Whether the generator's placement masks accept the frame at vecPos.
        bool PassesPlacementMasks(CGenerator* pGenerator, const OxaMatrix3& matFrame, const OxaVec3& vecPos);
        float GetAttachmentWidth(uint32_t uiSiblingIndex, float& fSecond, float fPosition) const override;
        OxaVec3 GetVertexColorAtAnchor(int nAnchorIndex, bool bEndPlacement, const OxaVec3& vecPos,
                                       float fPosition) const override;
        // The base radius and the U span around the base ring; nothing without spine points.
        void GetBaseRingSpan(float& fBaseRadius, float& fSpan) const;
        float GetLength() const override;
        float GetSpineLength() const override;
        float GetSkinLength() const override;
        float GetBaseRadius() const override;
        // The radius the skin gives its rings' circumference: the branch's start radius.
        float GetBranchRadius(float fPosition) const override { return m_fStartRadius; }
        float GetGeometrySize() const override;
        float GetGenerationScale(CGenerator* pGenerator, const std::vector<OxaProperty*>& vecProperties) const override;
        CNode* GetSurfaceNode() override;
        CNode* GetOwningBranch() override;
        float GetSeasonDescendantOffset() const;
        // The branch hands its descendant offset down the lineage: its children's inherited season offset.
        float GetTypeOffset() const override;
        void GetLodSkinRecords(int nSide, int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                               CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool bForward) override;
        int GetRingCount() const;
        float GetBaseVertexScalar() const;
        // The U texture scale of the last texture-coordinate pass.
        float GetTextureScale() const override;
        // Mode 0: the level-0 ring count scaled by fSize / spine length; mode 1: the first ring's vertex count
        // scaled by fSize / start radius; to the nearest integer, 0 without a positive divisor.
        int GetProportionalSegmentCount(int nMode, float fSize) const override;
        // The nearest hit on the level-0 skin; a segment index within the spine searches from the ring of
        // the segment fMaxDistance back along the spine (the weld ring's search), else the whole skin.
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        bool RayCastSkinFrom(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                             SSkinVertexData& sData, const SWeldPoint* pLocator, float fSearchLength);
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& matFrame) override;
        bool IsSubDSkin() const override;
        // A branch can carry a subdivision skin ("Skin:Type"), so its generators take part in the subdivision step.
        bool CanCarrySubD() const override;
        // The polygons this branch contributes to its cage (null without a subdivision attachment) and, for
        // skin group 0, the skin the cage's refinement writes back into.
        std::vector<SCagePolygon>* GetSubDMesh() override;
        CSkin* GetSubDSkin(int nGroup) override;
        // Whether a subdivision child continues the branch at its end (its attachment record is marked), and
        // the twelve wind values stored in that record (zeros without one).
        bool IsSubDReady() const override;
        void GetOwnWindData(float* pWindData) const override;
        // Level k's record is missing, or marked as showing no skin.
        bool IsLodEmpty(int nLod) const override;
        // The ends that "Extend parent" children attach to: one per ring list at its far end at level 0 (two
        // when the branch splits), at the last ring of the list.
        int GetExtensionEndCount() const override;
        bool GetExtensionEnd(int nIndex, OxaVec3& vecPoint, OxaVec3& vecAxis, bool& bSkinny,
                             bool& bBreak) const override;

        // The placement phase: material, placement, start roll, start radius, the subdivision attachment and
        // the spine builders in their order.
        bool ComputePlacement() override;
        // The geometry phase: the level-0 skin, the tiling record and the subdivision cage data.
        void ComputeGeometry() override;
        // Resamples the level-0 rings as a clamped uniform cubic B-spline into the attachment's cage spine.
        void ResampleSubDSpine(int nSamplesPerSpan);
        // Copies the skin into the cage vertices and faces and builds the joint into the parent.
        void BuildSubDCage();
        // Pulls the joint's outer corners toward their smoothed midpoints.
        void RelaxSubDJoint(size_t nRingPoints);
        // Frees the dynamic levels, empties the level-0 rings and counts and the attachment's counts.
        void EmptySkinRecords();
        // The angle in degrees between the branch and its parent at the joint (90 perpendicular).
        float GetSubDAttachmentAngle() const;

        // Spine construction: grows the spine point by point from the start frame under the shape settings
        // and the forces, then breaks, noises, straightens and jinks it. A branch that cannot be built loses
        // its valid position.
        void ComputeSpine();
        // The branch length (-1 when a shape control gives none) and the start frame; fRoll gets the degrees
        // the frame was rolled about its growth axis.
        float ComputeSpineStart(OxaMatrix3& matStart, float& fRoll);
        // Obstruction crawling and collision during growth. The set-up copies the obstruction settings into
        // the context, lists the Geometry Forces that obstruct the branch (with bActiveWithStrength only forces
        // of positive strength, without it checking that forces made of generators are ready: bNotReady) and
        // builds their superscene; it answers the first force listed, null for none.
        class CForceObject* SetupObstructionScene(SObstructionContext& sContext, bool bActiveWithStrength,
                                                  bool& bNotReady);
        // Debug display of the spine up to a point (-1: all) for the node under debug.
        void AddSpineDebugMarks(int nLastPoint);
        // The collision tests and the obstruction step of point i of n at p, growing along F's third axis by
        // s; vecCurrent is the growth direction before the point's shape rotations. May turn F. False when the
        // branch was removed (its geometry reset).
        bool RunGrowthCollisionStage(struct SGrowthCollisionState& sState, SObstructionContext& sContext,
                                     CForceObject* pFirstObstruction, int i, int n, float t, float s,
                                     const OxaVec3& p, const OxaVec3& vecCurrent, OxaMatrix3& F);
        // What one outcome code does to the growth at point i (nNext the next point, -1 at the last); the
        // deflected direction turns F. False when the branch was removed.
        bool HandleGrowthOutcome(int nOutcome, SGrowthCollisionState& sState, int i, int nNext, OxaMatrix3& F,
                                 const OxaVec3& vecDeflected);
        // The ground and keep decision after the growth; false when the branch was removed.
        bool KeepGrownBranch(const SGrowthCollisionState& sState, bool bGround);
        // Whether every active mesh force holds the point (the inside test of "Reject mesh escapees").
        bool IsInsideForceMeshes(const OxaVec3& vecPoint) const;
        // Places the shape-control sphere on the final spine (style "Sphere"), or only marks the node as one
        // that shapes its descendants (style "Enabled geometry forces").
        void ComputeShapeControl();
        // Lets the finished spine sag under its own weight: a chain of particles relaxed under gravity, links,
        // bending, pins, obstructing geometry, the ground and optionally its own volume. Only positions and
        // frames of the spine points change.
        void Droop();
        // The whole-spine passes after growth and the decisions that go with them.
        void ApplyLateNoise(float fAmount);
        void ApplyStraightness();
        void ApplyJink();
        // Sets m_bBroken and m_fBreakSpot; a prune point index of 0 or more always breaks there.
        void ComputeBreakSpot(int nPrunePoint);
        // The season position in [0, 1]: mode 0 for the branch's gravity, mode 1 for its season material.
        float ComputeSeasonPosition(int nMode) const;
        // The hand-drawn spine: the drawn curve carried into the scene from the current start frame and size,
        // sampled, framed and grown under the forces and collision tests along its drawn turns (one turn per
        // sample, the first the identity). A curve that gives no spine clears the valid position.
        void ComputeHandDrawnSpine(bool bParentIsMesh);
        void GrowHandDrawnSpine(const std::vector<OxaMatrix3>& vecTurns);
        // The start frame's turn by "Spine:Orientation:Roll" x 180 degrees about Y.
        OxaMatrix3 GetRollMatrix() const;
        // The work record and its control points gone (out of the model's list first).
        void FreeHandDrawnWork();
        // The scale of the drawing in the scene: the parent's size scalar over the one it was drawn at.
        float HandDrawnSceneScale() const;
        // The handle frame at parameter t (the second level-0 spine point's when the query fails).
        bool GetHandleFrame(float t, OxaVec3& vecPos, OxaMatrix3& matFrame);
        // The "Bend" undo step, the freehand record made when missing and the bends kept for redo dropped.
        void StartBendStep();
        // The weld ring of a hand-drawn branch: on a branch-mesh target the mesh weld (the start moved off the
        // hit of the centre ray), on a branch target the ring around the first spine segment that leaves the
        // parent's skin, with the work record's weld start index. A weld that fails keeps the spine unwelded.
        void ComputeHandDrawnWeldRing();
        void ComputeHandDrawnMeshWeld(CNode& target);
        void ComputeHandDrawnBranchWeld(CNode& target);
        void StoreWeldRingForGrowth();
        void ComputeWeldRing(bool bManySiblings);
        // The weld ring's three ways (on a branch parent, on a mesh parent or with forced casts, on the ground
        // under a trunk) and the rule that removes a node whose weld failed or keeps it unwelded.
        void ComputeBranchWeldRing(CNode& target, bool bManySiblings);
        void ComputeMeshWeldRing(CNode& target);
        void ComputeTrunkBaseRing();
        // The weld ring's vertex count (the radial segments, the split's target when bDecideSplit asks for the
        // split decision and the branch splits, then the tile optimisation, at least 2), with rings A, B and C
        // and ring A's extras sized to it.
        int SizeWeldRings(SWeldRing& sWeld, bool bDecideSplit);
        void ApplyWeldFailure(bool bRemove);
        // Rings A, B and C of a mesh weld around sWeld.m_vecCentre, of the radii afRadius, each vertex cast
        // down the start axis (matStart's third column) onto the target and kept within afRadius[0] + fOffset
        // of the centre. On a failure: message 34, the rings emptied, the failed ray kept and the start
        // position back at sWeld.m_vecUnweldedStart; answers false.
        bool PlaceMeshWeldRings(CNode& target, SWeldRing& sWeld, const OxaMatrix3& matStart, float r,
                                const float afRadius[3], float fOffset);
        // Replays the bends in force of the node's freehand record on the spine (positions, frames and, after a
        // shifting bend, an even resampling with the new spine length).
        void ApplyFreehandBends();
        // A decorator's whole geometry phase: the parent's skin from its base up to "Decorator:Position", widened
        // by "Decorator:Scale" about each ring's centre, into the record of LOD nLevel.
        void ComputeDecoratorSkin(SBranchSkinRecord& sRecord, int nLevel);
        // Attachment filters of the placement masks (read only: parallel placement loops call them). Written
        // for the asset library's mask record (CAssets::SMask, the only instantiation), so that this header
        // need not include the asset library.
        template <class TMask>
        bool AcceptAttachmentByElevationAndSlope(const OxaMatrix3& matFrame, const TMask& sMask,
                                                 const OxaVec3& vecPos);
        template <class TMask>
        bool AcceptAttachmentByUvArea(const OxaMatrix3& matFrame, const TMask& sMask, const OxaVec3& vecPos);
        template <class TMask>
        bool AcceptAttachmentByMask(const OxaMatrix3& matFrame, const TMask& sMask, const OxaVec3& vecPos);
        // A subdivision parent attaching a child to its cage: claims the faces around the child's start, snaps
        // the start onto the cage and fills the child's boundary loop and claimed list. 0: attached; 1: a
        // sibling's patch is in the way or the boundary cannot be closed; 3: no face on the start line; 4: no
        // active subdivision ancestor or a failed parent. Sibling workers may call it at once.
        virtual int ComputeSubDAttachment(OxaVec3& vecStart, float& fRoll, float& fParentUTiles,
                                          const OxaMatrix3& matFrame, SubDAttachment& sChild, float fRadius,
                                          float fUpper, float fLower, float fRelax, bool bRectangular);
        // Frees the listed faces (indices out of range are ignored) and empties the list.
        virtual void ReleaseSubDFaces(std::vector<int32_t>& vecClaimed);
        // After the offered faces were built anew: children about to be placed again drop the claims they made
        // on the old faces (releasing those would free a sibling's new claim); the others keep their patches.
        void CarryChildClaims();
        // This branch's attachment to its parent's cage, a subdivision branch or a SubDiv node: the same result
        // codes as ComputeSubDAttachment (a SubDiv parent gives 1 for every refusal of its own, 4 when it serves
        // no children); the rim lands in the record's boundary with each vertex's position and base U, V.
        int AttachToSubDParent(float& fRoll, float fUpper, float fLower, bool bRectangular);
        // Hands the faces this branch claimed back to its parent, whichever kind of cage the parent keeps.
        void ReleaseParentSubDFaces();
        bool HasFailedAttachment() const;
        // The faces this node's cage offers its children (null without a subdivision record).
        const std::vector<SSubDFace>* GetAttachmentFaces() const;
        SubDAttachment* GetSubDAttachment(bool bNone) const { return bNone ? nullptr : m_pSubDAttachment; }
        // A subdivision parent hands out its faces in child order, so claims do not depend on thread timing.
        bool RequiresSerialChildGeneration() const override;
        // A generator whose "Skin:Type" (clamped to its range) is a subdivision type is a subdivision source.
        bool IsSubDSource(const std::vector<OxaProperty*>& vecProperties, bool bState) const override;

        // UV patches and drops.
        bool HasUvPatchRecord() const { return m_pTiling != nullptr; }
        bool HasTilingRecord() const { return m_pTiling != nullptr; }
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void PickUvPatchSegment(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, int32_t nUvArea);
        bool DropUvPatch(int32_t nMaterialId);
        void ClearUvDrops();
        void GetSegmentPatch(int32_t nKey, int32_t nKey2, int32_t& nMaterial, float& fWeight, int32_t& nUvArea) const;
        float GetUvPatchScale() const;
        int GetMaterialForProperty(int nCode, int& nUvArea) override;
        int GetSegmentPropertyIndex() const override;

        // Export geometry, levels of detail and collision.
        // The skin record of a level of detail: level 0 the node's own, level k dynamic record k - 1; null for a
        // level the records do not reach (negative, or past the records made before the level count changed).
        SBranchSkinRecord* GetLodRecord(int nLod);
        const SBranchSkinRecord* GetLodRecord(int nLod) const;
        // Adds the skins of the geometry's level of detail as items (whole skin, or one item per texture
        // patch) and registers the record's bones, also when no item is added.
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        // Binds the vertices of the skin (and of the blend skin, vertex by vertex) to the record's bone at
        // their spine parameter, or to the parent's bone at the node's attachment.
        void StampBoneIds(const SBranchSkinRecord& sRecord, CSkin* pSkin, CSkin* pBlendSkin) const;
        // The same stamp, its parent's bone asked now and its vertex loops left to the geometry's deferred work,
        // which runs the pass's branches side by side.
        void DeferStampBoneIds(CTreeGeometry& geometry, const SBranchSkinRecord& sRecord, CSkin* pSkin,
                               CSkin* pBlendSkin) const;
        // The parent's bone at the node's attachment (0 without a parent).
        int32_t GetStampParentBone() const;
        // Group 0 the main skin, 1 the blend skin of the level's record; null for any other group or level.
        CSkin* GetLodGeometry(int nGroup, int nLod) override;
        // A stitch may sit on a branch and take over triangles of the level's main skin (null for a level
        // without a record); the backup is the copy of the level-0 main skin the stitch had the branch keep
        // before it took any (BackupSkinPositions), which RestoreSkinPositions puts back (not while empty).
        bool CanBeStitched() const override;
        void GetStitchSkins(int nLod, CSkin*& pBackup, CSkin*& pSkin) override;
        void BackupSkinPositions() override;
        void RestoreSkinPositions() override;
        SBranchSkinRecord& GetSkinRecord() { return m_sSkin; }
        // Appends copies of the bone records of the level; nothing for a hidden or culled node.
        void CollectBoneRecords(int nLod, std::vector<SBone>& vecBones);
        // The season position of the node's season material; the node never falls or drops.
        float GetSeasonPosition(bool& bFallen, bool& bDropped) const override;
        // The materials of the tiles in use.
        void CollectUsedAssets(std::set<uint32_t>& setMaterials, std::set<uint32_t>& setMeshes,
                               std::set<uint32_t>& setRoughness, std::set<uint32_t>& setMasks) const override;
        // The level-0 spine for the exporters: per point its position, radius and frame (nine floats); for a
        // node with a full-resolution spine also the control points fitted to it. The four lists are emptied
        // first.
        void ExportSpineLists(std::vector<OxaVec3>& vecControlPoints, std::vector<OxaVec3>& vecPositions,
                              std::vector<float>& vecRadii, std::vector<float>& vecFrames) const;
        // The frame vertex of the level's spine closest to the point and its distance; false with fewer than
        // two spine points.
        bool FindClosestFrameVertex(int nLod, const OxaVec3& vecPoint, SFrameVertex& sVertex, float& fDistance) const;
        // m_fLength x m_fStartRadius.
        float GetCollisionPriority() const override;
        bool GetCollisionCapsule(float fFraction, OxaVec3& vecStart, float& fRadius, bool& bKeep,
                                 OxaVec3& vecEnd) const override;
        void CollectCollisionSpines(std::set<const CSkin*>& setSkins) const override;
        // Chunks of the level-0 skin (runs of 99 triangle indices, or of 100 quad indices), then the children's.
        void CollectCollisionObjects(std::vector<SBranchCollisionRecord>& vecRecords) override;
        void CollisionUpdate() override;
        // The collision pass has updated the node.
        bool HasCollisionGeometry() const override;

        uint16_t m_uPassFlags = 0;
        float m_fGrownFraction = 1.0f;
        float m_fUScale = 1.0f;                 // U texture scale of the last texture-coordinate pass
        float m_fLengthScale = 1.0f;            // spine-change scale of the size measure
        float m_fSkinSize = 0.0f;               // length x radius squared, for the levels of detail
        std::vector<OxaVec4> m_vecVertexExtras; // per-vertex extras of the ring builder, one per vertex

    private:
        // PrepareBones' answer: nothing prepared yet; the children take the passed-in bone (the node's bone
        // records kept or cleared); no spine (the records cleared, the children not walked); the decorator's
        // bones; or the node's own bones, m_vecPreparedBones without their ids.
        enum class EPreparedBones : uint8_t
        {
            eNone,
            ePassedIn,
            ePassedInCleared,
            eNoSpine,
            eDecorator,
            eOwn
        };
        EPreparedBones m_ePreparedBones = EPreparedBones::eNone;
        std::vector<SBone> m_vecPreparedBones;
        // The generator's profile curve of a property (made on first use); null without a generator or a
        // curve property at that place.
        const OxaBezierSpline* GetGeneratorCurve(int nRecord) const;
        // Destroys the dynamic-level records, last to first.
        void FreeLodRecords();
        void ReportBranchMessage(int32_t nId) const;
};
