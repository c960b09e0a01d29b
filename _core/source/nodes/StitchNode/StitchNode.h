#pragma once
// CStitchNode: the stitch between a meshed parent and its child generator (type key "Stitch"). Its identity,
// its geometry records of every level of detail and the answers the child branch reads from them (the seam
// loop and its angles), the gizmo offset it keeps on its parent and the parent it casts rays against, its
// property template and tabs, its reactions to property changes and its placement on the parent's surface.
// Its loop detection and seam ordering are in StitchLoop.cpp; the mesh primitives its builders cut, weld and
// load meshes with are StitchClip.h and StitchWeld.h; the steals of the parent's triangles are StitchSteal.h
// and StitchSteal.cpp, the Bake mapping StitchBake.cpp, the band's rings and triangles StitchBandRings.cpp; what
// it hands to the buffers and exports StitchOutput.cpp, its overlay StitchDrawing.cpp with the icon and the band
// preview StitchIconDrawing.cpp, the legacy style's seam loop StitchLegacyStyle.cpp, its tools StitchTools.cpp
// and StitchPlacementTools.cpp, its property rules and queries StitchQueries.cpp.
#include "nodes/RegionSpine.h"
#include "nodes/StitchNode/StitchLodGeometry.h"
#include "nodes/StitchNode/StitchSteal.h"
#include "nodes/core/FrameVertex.h"
#include "nodes/core/NodeType.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaMatrix.h"

class OxaProperty;
struct SViewportCamera;
struct SStitchPlacement;

// One point of the outline that placement casts around the stitch point.
struct SStitchOutlinePoint
{
        OxaVec3 m_vecPosition;
        uint8_t m_ucHit = 0; // 1: the ray met the parent's surface
};

class CStitchNode : public TNodeType<CStitchNode, 83, 2, 2>
{
    public:
        static constexpr int eRecordCount = 83;
        static constexpr int c_nOutlineRays = 32;
        // Values of "Settings:Style".
        enum EStyle
        {
            eStyleWrap = 0,
            eStyleBand = 1,
            eStyleCut = 2,
            eStyleDisabled = 3,
            eStyleLegacy = 4, // stored by older models; the style list does not offer it
            eStyleBake = 5,
        };

        CStitchNode() = default;
        ~CStitchNode() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        std::string GetDisplayName() const override;
        SGuid GetTypeGuid() const override;
        // Children attach at the stitch point in the stitch frame; a Bake stitch with a spine offers its last
        // point. Both frames get the same; true while the stitch is valid.
        bool EvaluateFrame(int nAnchorIndex, OxaVec3& vecPos, OxaMatrix3& matFrame, OxaMatrix3& matAttachFrame,
                           float& fDistance, float fStartPercent, float fAngle, float& fAttachRadius,
                           SWeldPoint* pWeldPoint, uint32_t uiSiblingIndex, CGenerator* pGenerator, int nMode) override;
        // Material choices offer "Inherited": the parent's material.
        bool CanInheritMaterial() const override { return true; }

        void BuildPropertyTemplate() override;
        void BindGeneratorIcon(CGenerator* pGenerator) override;
        // With its node-edit rows: its copies of the tool and texture buttons and "Common:Clear node edits".
        // Without them: "Common:Clear node edits", and no property at all (the pane's default action).
        bool IsActionProperty(OxaProperty* pProperty) override;
        // The tools (StitchTools.cpp): Center, Orient to look vector, Align with parent (short 3, medium 7, long
        // 15 passes along the node's Z axis), Reset, Copy and Paste placement, the band's textures and material,
        // and last "Clear node edits"; without node-edit rows the pane's default action centres. Nothing runs
        // while a document is read or a snapshot restored.
        void OnPropertyAction(OxaProperty* pProperty) override;
        // Centres the stitch in its parent's cross-section through its anchor offset ("Center stitch"); false,
        // changing nothing, without a parent mesh or when the centring fails.
        bool CenterStitch();
        // Turns the stitch axis towards the viewer ("Orient stitch to look vector").
        void OrientToLookVector();
        // The band's textures at the size "Texture size" asks (its height by m_fTextureAspect), saved through
        // the host; the alerts when the generator has several stitches and this one is not selected, or the
        // band is not built. The band's own material reloads its maps.
        void GenerateBandTextures();
        bool PrepareBandTextures(int& nWidth, int& nHeight);
        // Saves the band's textures (empty: not saved), m_bTexturesPending set meanwhile and left set.
        std::string SaveBandTextures();
        // "Create/Apply material...": the textures saved as above, then a material made of the saved maps
        // (the height into the material) assigned to "Band Region:Band Material:Material"; none after a
        // cancelled save.
        void CreateBandMaterial();
        // Moves the anchor so that the next placement puts the node at the position and frame (as a pasted
        // placement), then refreshes the display and the views as asked.
        void MoveAnchorTo(const OxaVec3& vecPosition, const OxaMatrix3& matFrame, bool bUpdateDisplay, bool bRedraw);
        // Never "Common:Number of children"; with its node-edit rows also not its copies of "Settings:In
        // place", the eight texture-blend rows, "Settings:Tools:Align length scale" and "Band Region:Enable".
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        // The tabs of the property pane: the generator's style when its property list is given, else the node's
        // own effective style.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        void GetGeneratorPropertyGroups(std::vector<SPropertyGroup>& vecGroups,
                                        const std::vector<OxaProperty*>& vecProperties) override
        {
            GetPropertyGroups(vecGroups, &vecProperties);
        }
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups, const std::vector<OxaProperty*>* pProperties);

        // Walks the records whose node-edit property changed: recompute or subtree marking as the record asks,
        // and then the parent's surface node is marked too; pane refreshes for a selected node.
        void PropertiesChanged() override;
        // A locked stitch keeps its geometry; otherwise the parent's surface node is marked as well.
        void InvalidateGeometry() override;

        OxaVec4 GetTypeColor() const override;
        bool IsStitchType() const override { return true; }
        bool PicksNodesAsObjects() const override { return true; }
        // A tool node: placed by its own placement, never at anchors.
        bool SkipsAnchorPlacement() const override { return true; }
        bool IsValidPosition() const override { return true; }
        // Placement starts the parent's ray caster lazily, which is safe only while stitches compute one by one.
        bool RequiresSerialGeneration() const override { return true; }

        // "m_fGizmoOffset" before the node state; reading marks the node as loaded (a pending conversion
        // placement never applies to it) and dirty.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        // Linked interactively to a node, the gizmo sits 0.75 x the parent's length out; a model being read
        // or a snapshot being restored keeps the saved offset.
        void LinkTo(OxaDisplayObject* pNewParent, bool bRelink) override;
        // The parent's size figure.
        float GetLength() const override;
        // The stitch spine's length; the parent's size figure while there is no spine.
        float GetSpineLength() const override;
        // The smallest outline distance: what a child attaching to the stitch takes as its attach radius.
        float GetAttachmentLength() const override;
        // Placement lifts the node by the gizmo offset along its own Z axis.
        OxaVec3 GetPlacementTarget() const override;
        void ScaleOffsetEdits(const std::string& strDescription, float fFactor) override;
        // Summed triangle area of level 0: Wrap its main and band skins, Band also the child skin; 0 otherwise.
        float GetGeometrySize() const override;
        // The bounds of the outline placement cast.
        void AccumulateBounds(OxaBox& box) const override;

        // What the branches continuing the stitch read: whether the stitch shapes them (Wrap and Bake, Band
        // with existing maps), the shaping (pull-in 0, shaping length, acceptance distance) and its profile.
        bool GetExtensionShapeStyle() const override;
        bool GetExtensionShape(float& fPullIn, float& fLength, float& fAcceptance) const override;
        float SampleStitchProfile(float fPosition) const override;
        // Whether the stitch makes new maps for its geometry (Wrap, Band with new maps).
        bool UsesNewMaps() const;
        // Weight of the snap region at a distance: 1 without a falloff, 0 beyond it, else its profile curve.
        float EvaluateStitchBlend(float fPosition) const override;
        // Wrap and Band.
        bool IsStitchActive() const override;
        // The Bake geometry has triangles.
        bool IsStitchBaked() const override;
        // Set while the parent mesh bakes its stitches.
        void SetStitchFlag(bool bFlag) override;
        // Distance along vecDirection to the parent's surface within the clearance (up to 40 casts, the origin
        // stepping along vecSecond); -1 without a kept parent, a started caster or a hit.
        float ProjectOntoParent(const OxaVec3& vecCentre, const OxaVec3& vecDirection, const OxaVec3& vecSecond,
                                OxaVec3& vecNormal) override;

        // Finds the stitch's place on the parent's surface: outline, radii, status colour, blend region,
        // spines and planes, then the style's completion.
        bool ComputePlacement() override;
        // The placement tools (StitchPlacementTools.cpp). Each changes the seven anchor edits through the node's
        // properties (a missing property is skipped; a differing value is clamped, stored and announced) and marks
        // the node and its parent for recompute.
        // The conversion's pending anchor, when it was left for this node's generator: applied as a paste and
        // then cleared. Called by the first placement of a Band stitch with "Use existing maps".
        void ApplyConversionPlacement();
        // Moves the anchor to the copied placement (nothing before a copy); it stays copied.
        void PastePlacement();
        // Copies the node's position and frame.
        void CopyPlacement();
        // Walks back down the parent's whole surface (GetWholeParentSkin) from the stitch point in nPasses steps of 0.2
        // x m_fProbeRadius, each centred in the mesh's cross-section (a step whose centring fails is skipped); the unit
        // directions of the steps that face vecDirection are summed into vecOutDirection, normalised at the end. True
        // when a step was centred; false, with vecOutDirection untouched, for an invalid stitch, a parent without a
        // surface node or level-0 skin, or when every step fails. vecDirection may be vecOutDirection itself.
        bool CenterInParentMesh(int nPasses, const OxaVec3& vecDirection, OxaVec3& vecOutDirection);
        // The surface the centring tools cast on: a mesh parent's whole backup mesh, else a copy in whole of
        // the level-0 skin with the triangles this stitch took put back (the hole it cut about its point would
        // leave the ray pairs there open). Null when the surface has neither.
        const CSkin* GetWholeParentSkin(CNode& surface, CSkin& whole) const;
        // "Settings:Tools:Align with parent" (3, 7 or 15 passes, the node frame's Z axis): sets the anchor rotation
        // rows the node has so that after the next placement its frame is the turn from the model's Z axis onto
        // the parent's direction found by CenterInParentMesh; nothing when that fails. Redraws the views.
        void AlignWithParent(int nPasses, const OxaVec3& vecDirection);
        // "Settings:Tools:Reset": anchor offsets 0, axis (0, 0, 1), angle 0, and the gizmo 0.75 x the parent's
        // length out (kept without a parent node).
        void ResetPlacement();
        // The active view redraws (and with bRedrawAll every view).
        void RequestViewUpdate(bool bRedrawAll = true);
        // The frame the anchor edits are expressed in: the parent's frame the placement starts from.
        OxaMatrix3 GetAnchorBaseFrame() const;
        // Creates and syncs the node-edit rows, then sets the anchor edits so that the next placement puts the
        // node at the record's position and frame (offset ranges clamp). Nothing unless the record is valid.
        void ApplyPlacementRecord(const SStitchPlacement& sRecord);
        // The Bake completion's trace of the spine rings: from the stitch point down through the parent (its
        // caster started) for "Snap Region:Blend:Range" × the largest radius, then relaxed "Snap Region:Blend:Relax"
        // times; true when traced. CompleteBakePlacement then works on the rings.
        bool TraceSnapOutline(CNode& parentMesh);
        // Turns the frames of the stitch spine (about the spine's direction, first to last point) and of the spine
        // rings (each about its own Z) so that their X axes face the first vertex of the seam range, positions
        // unchanged; nothing for an empty range or spine. The Bake placement calls it with level 0's seam loop.
        void AlignSpineFrames(const SSkinVertex* pFirstSeamVertex, const SSkinVertex* pSeamEnd);
        // The legacy style's seam loop (a stored "Settings:Style" of 4): the parent's triangles of lodSkin above
        // plane (the blend plane) whose corners project within "Blend Region:Clearance" x m_fMaxRadius of the
        // stitch point and reach below m_planeClip; their vertices (from pBackupSkin where it has them, weight 1,
        // the neutral wind) welded at 0.01 per axis; the boundary above the plane walked from its first edge into
        // sRecord's m_vecSeamVertices, each vertex once, and ordered (OrderSeamLoop). Builds no mesh and reports
        // nothing: without taken triangles or three boundary edges the seam loop stays as it was, an open or
        // runaway walk empties it. Only while the stitch is valid.
        void BuildLegacyStyleGeometry(SStitchLodGeometry& sRecord, const CSkin* pBackupSkin, const CSkin& lodSkin,
                                      const OxaVec4& plane);
        // The Bake placement on traced spine rings: takes the parent's triangles of the blend region into
        // level 0 (StealToBlend), detects its child loop from the cut (message 74 and invalid when none
        // closes), keeps that loop without its closing repeat as the seam loop, orders it, turns the spine's
        // frames toward its first vertex and sets the snap falloff. The stitch must be valid.
        void CompleteBakePlacement(CNode& parentMesh);

        // The parent-side step of the band builders: takes the parent's triangles around the stitch axis out
        // of the parent's skin of level nLod (collapsing them to (0, 0, 0), its index count unchanged).
        // Measured against the cylinder of radius S = "Blend Region:Clearance" x m_fMaxRadius about
        // m_vAxisStart along the blend plane's normal, every triangle not collapsed yet with a corner above
        // m_planeBlend is
        // - removed and stolen when every corner lies within S of the axis, unless all three lie above
        //   m_planeClip (then only removed);
        // - else removed when every corner lies within the flaring radius S + g S "Clearance spread" / 10
        //   (g its height above the blend plane).
        // The removed count goes to the parent through SetMeshLod. The stolen patch is kept unclipped in
        // m_skinParentRegion; cut at the blend plane (the part above dropped only for the Band style, whose
        // cut vertices become sRecord's m_vecParentCutPoints; other styles leave that list empty), welded,
        // cut at the clip plane (the part above dropped), welded again, it becomes sRecord's m_skinStolen with
        // the parent's material and the node's hand edits of skin 0 (message 104 when their vertex count
        // changed). The welds join positions closer than half the smallest vertex spacing above 0.00001 (x
        // "Settings:Weld Scale:Position"; unbounded when no two vertices are that far apart) with texture
        // coordinates within "Settings:Weld Scale:UV" x 0.000001.
        // Only while the stitch is valid; a parent that cannot be stitched makes it invalid with message 79, a
        // missing skin of the level or a negative blend height silently. The parent's skin is edited in place:
        // stitch generators compute one node at a time. Level 0 keeps the collapsed triangles in
        // m_vecBandParentTaken for GiveBackBandTriangles.
        void StealBandRegion(SStitchLodGeometry& sRecord, CNode& parentMesh, int nLod);
        // Before a level-0 band build: the parent's and (when given) the child's level-0 skins get back what
        // the last level-0 band build collapsed in them unless they were built afresh since, so that the
        // backups and the build see whole skins and the surface under the band is neither lost nor doubled.
        void GiveBackBandTriangles(CNode& parentMesh, CNode* pChild);
        // At the start of a placement: the surface's level-0 skin gets back what the last level-0 patch, band
        // or Bake steal collapsed in it, unless it was built afresh since; the lists are emptied.
        void GiveBackParentTriangles(CNode& surface);

        // The Bake mapping of level 0's stolen patch into the child's texture space, from the first child's
        // spine frames of level 0 (the child's spine query, GetLodSkinRecords). Every vertex gets U from its
        // angle about the spine rings (seen from the ring frame's first axis, 0 to 1 turning about its third),
        // V continuing the child's own V from its base along the rings (V0 - L s Vrate, s the position along
        // the rings, L their length), the bake blend weight min(0.95, s (1 - "Snap Region:Blend:Stretch") +
        // 0.01) in wind word 1, and the frame of the child's surface: the ray from just above the child's base
        // along U's direction, or a first-ring vertex of the child at the same position (m_fLoopTolerance)
        // whose U differs by less than 0.1. A triangle that straddles the U seam (a corner below 0.33 and one
        // above 0.667) is replaced by a copy whose low corners are raised by whole turns to at least 0.667.
        // Then U moves by the child's first U, wind word 0 is U x "Snap Region:Blend:Repeat" + "Snap
        // Region:Blend:Shift", and the result is m_skinBakeMapped, the unmapped copy m_skinBakeReference; the
        // node's bounds become the patch's box. Message 80 when the child's U bounds are more than 1 apart.
        // Nothing changes without a child with two spine frames and a skin, with a second frame at distance 0,
        // or while the stitch is invalid; a U that is not a number makes the stitch invalid.
        void BuildBakeMapping();
        // m_skinBaked: m_skinBakeMapped with every vertex frame re-expressed against the frame of the same
        // vertex of m_skinBakeReference (rows tangent, binormal, normal: the columns of D M^-1, each
        // normalised); a vertex whose reference frame cannot be inverted keeps its frame.
        void ComputeBakeFrames();

        // Orders the cut line of a clipped mesh into one closed loop of its vertices. vecCutPoints are the
        // positions the clipper reported for the cut (ClipTriangleByPlane); a vertex of mesh whose weight
        // (in_vLodData w) is below -1.5 is a vertex of the cut. The tolerance t is 0.01 x the longest triangle
        // edge between two cut vertices, times 1.0, 0.5, 0.1, 0.01, 1.25 and 2.0 in turn until one closes.
        // "Matches" below means closer than t on each axis (equal with t 0).
        // - A corner is near the cut when it matches a cut point. The edges i0-i1, i0-i2, i1-i2 of every
        //   triangle, in that order and named from their first corner, enter the edge set when both ends are
        //   cut vertices and one of them at least is near the cut (the clipper reports one end of each cut
        //   edge), unless an edge of the set has first and second ends within t (at most t apart on each axis)
        //   of theirs.
        // - With more than two edges the walk starts at the edge end whose direction from the first placement
        //   frame's position is nearest that frame's first axis (of equals the first in insertion order). It
        //   runs forward from a first end and backward from a second end, always taking the first remaining
        //   edge, in insertion order, with an end that matches the far end, until the far end matches the
        //   start; an edge with no successor fails the attempt.
        // A closed walk: m_fLoopTolerance = t, a vertex that its successor matches goes (the last two stay),
        // the loop turns counter-clockwise about the node's Z axis seen from +Z with its start first and
        // repeated last, and the result is true. When no factor closes a loop the stitch becomes invalid
        // (SetStitchValid(false)) and the result is false, vecLoop holding what the last attempt walked. An
        // invalid stitch, or one without placement frames, answers false at once and leaves vecLoop as it was.
        // Positions that are not finite never take part. Expected time linear in the mesh and the cut (grids
        // over the cut points and the edge ends).
        bool DetectStitchLoop(const std::vector<OxaVec3>& vecCutPoints, const CSkin& mesh,
                              std::vector<SSkinVertex>& vecLoop);
        // The seam loop of a record (each vertex once) as "Snap Region:Reverse" and "Snap Region:Rotate" of
        // the node ask, with more than two vertices: reversed when Reverse is on, then turned by Rotate r
        // (taken modulo the vertex count): r < 0 moves the first vertex to the end -r times, r > 0 the last to
        // the front r times. Then m_vecSeamAngles: 0, each further entry the previous plus the angle about
        // m_vStitchPoint from the vertex before, negative when the turn's axis is not at least 0.1 along the
        // node's Z axis, and 2 pi last (n + 1 entries). A step that does not rise reports message 71.
        void OrderSeamLoop(SStitchLodGeometry& sRecord);
        // The band's ring layout and triangles (StitchBandRings.cpp).
        // Reduces m_vecSpine to its two end records and inserts the rings between them, spaced by the
        // distribution of "Band Region:Geometry:Segments" (the edit's own curve over the generator's when it has
        // one): n segments give n - 1 rings, fewer when the distribution has fewer positions. The end records take
        // the vertex counts of the parent and the child loop, an inserted ring the count between them at its
        // position, truncated. A parent loop of fewer than 3 vertices or a child loop of fewer than 3 reports
        // message 76 and makes the stitch invalid, the spine left with its two ends; a spine without two ends is
        // left as it is, for the band build to report. Only while the stitch is valid; n is bounded so that the
        // distribution's memory stays small.
        void DistributeBandRings(SStitchLodGeometry& sRecord);
        // Triangulates sRecord's m_skinBand between consecutive spine rings (each ring m_nVertexCount vertices
        // from m_nFirstVertex, its strip starting at m_nFirstIndex): a zipper that advances along whichever ring
        // lags behind in texture U (U that falls more than 0.25 below the ring's largest U so far counts a whole
        // turn on), ring B first on a tie, count_A + count_B - 2 triangles per pair. A single record gives no
        // triangles. A ring without vertices, outside the band's vertices, or a texture U that is not a number
        // makes the stitch invalid and leaves the band without triangles. Only while the stitch is valid.
        void BuildBandTriangles(SStitchLodGeometry& sRecord);

        // The band's texture coordinates (StitchBandTexCoords.cpp).
        // The child's blend region, mapped about the stitch axis m_vAxisStart-m_vAxisEnd: vecExtras becomes one
        // record per vertex (occlusion words x and w 1.0, all else 0) whose vecAux0 is (U, V) of the vertex in
        // a triangle of the lists: U the wrapped angle about the axis point nearest it (ComputeWrappedAngle, X
        // and Z the node's frame), V that point's distance from m_vAxisStart over the axis length. A triangle
        // with a corner's U below 0.33 and one above 0.667 straddles the seam: two copies of it are appended,
        // one with every U raised by whole turns to at least 0.667 and one lowered to at most 0.333, and its
        // own entries become (0, 0, 0). m_fUvMinU to m_fUvRangeV receive the range of the base texture
        // coordinates of the triangles' corners (minimum FLT_MAX, maximum -FLT_MAX, range -infinity without
        // triangles). Triangles with an entry outside the vertices are left alone.
        void MapBlendRegionTexCoords(std::vector<SSkinVertex>& vecVertices, std::vector<uint32_t>& vecIndices,
                                     std::vector<SSkinVertexData>& vecExtras);
        // The band's triangles across the seam of U: every triangle of sRecord's m_skinBand with a corner's
        // texture u above 0.667 and one below 0.33 is replaced by a copy of its three vertices with u raised by
        // whole turns to at least 0.667 (default data records), appended after the band's vertices and indices;
        // its own entries become (0, 0, 0). The band's vertices, records and indices stay as they were.
        void CopyBandSeamTriangles(SStitchLodGeometry& sRecord);

        // The style geometry (StitchPatchGeometry.cpp, StitchWrapBlend.cpp, StitchParentBand.cpp).
        // The Wrap and Cut patch of level nLod into sRecord's m_skinStolen: SelectAxisPatch takes the parent's
        // triangles about the axis out of its skin of that level; the copy is cut at m_planeBlend with marks
        // (corners on or below -1, cut vertices -2; Cut drops what lies above), welded (ComputeStealWeldTolerances),
        // and for Wrap cut off at m_planeClip and sliced by "Blend Region:Geometry:Segments" n >= 2 at the
        // fractions of its curve between m_vAxisStart and m_vAxisEnd, welded after each cut and once more. The
        // skin's vertices rest where they stand with the model's neutral wind data; it is refined by
        // TessellatePatchSkin with "Blend Region:Geometry:Tesselate", takes the parent's material and the
        // node's hand edits (FinishStolenSkin). Level 0 tells the parent the removed count (SetMeshLod) and
        // keeps the collapsed triangles, so that a rebuild on a parent skin that was not built again puts them
        // back first. Only while valid: a parent that cannot be stitched makes it invalid with message 79, a
        // negative "Blend Region:Height" silently; a missing skin of the level leaves the record as it was.
        void BuildPatchGeometry(SStitchLodGeometry& sRecord, int nLod, CNode& parentMesh);
        // Whether the parent's level-0 skin holds again a triangle the last level-0 patch build collapsed: the
        // parent was built afresh and the patch must be cut again.
        bool IsParentSkinRebuilt(CNode& parentMesh);
        // The Wrap transition on the patch just built (its m_skinStolen): above the blend-start plane (by more
        // than 0.01 x m_fMinRadius) each vertex's LOD weight fades with its height fraction I (height over the
        // "Blend Region:Height" curve at its turn about the stitch x the blend height), broken up by noise when
        // "Blend Region:Opacity:Enable" is on, and with "Blend Region:Geometry:Seal" above 0 it is pulled onto
        // the first child (its near ray query towards the axis, else its surface query away from it), kept the
        // minimum gap away; a vertex both rays miss gets weight 1 and a problem segment. Every vertex takes the
        // neutral wind data and its position as LOD position; other vertices weight 1. Nothing without a
        // positive blend height.
        void ApplyWrapBlend(SStitchLodGeometry& sRecord);
        // The Band style's band from the parent's own surface, level nLod: the parent's surface node keeps a
        // backup, StealBandRegion cuts the patch, the loop of the cut becomes m_vecParentLoop (message 72 and
        // invalid when none closes; a loop of fewer than 3 vertices stops here and leaves the stitch valid),
        // m_vecChildLoop the top ring (the circle at m_vAxisEnd halfway between the radii, as many vertices,
        // closing on its first), DistributeBandRings the rings, and every ring vertex is a ray hit on
        // m_skinParentRegion (the first ring's at the exact loop position): a miss records its ray in
        // m_vecHintSegments and, once all rays are cast, empties the band with message 77 and invalid. Then the
        // texture coordinates (MapParentBandTexCoords), BuildBandTriangles, LOD weight 1 on the record's skins
        // and the hand edits of the band (group 1, message 104).
        void BuildBandFromParent(SStitchLodGeometry& sRecord, int nLod);
        // The band's U about the stitch frame's X (0 on the first and 1 on the last vertex of each ring) plus
        // "Band Region:Geometry:U shift", and V the axial distance from the first spine point over D (the loop
        // length over the band material's aspect, 1 for an aspect not above 0), 0.01 x "Pinch V:Low" more on
        // the first ring, times "V Scale"; m_fMaxBandV the largest V before scaling, each spine point t x it.
        void MapParentBandTexCoords(SStitchLodGeometry& sRecord, float fLoopLength);

        // The geometry phase and the levels of detail (StitchGeometryPhase.cpp).
        // Marks the node as having geometry: the style geometry is built in the bone pass. A Bake stitch reports
        // message 83 while its parent mesh still needs the bake.
        void ComputeGeometry() override;
        // The level-0 style geometry once per placement (m_bRecompute), and again when the parent's skin was
        // built afresh under a Wrap or Cut patch; unless the generator is hidden. Then the band's UV area, the
        // children's bones (also for an invalid stitch: they take the incoming bone) and message 84 while
        // problem segments stand and the stitch is valid.
        void BuildBones(SBone* pParentBone, bool bFlag, float fValue) override;
        // The parent's bone at its end; 0 without a parent node.
        int GetBoneAt(uint32_t uiChildSeedId, float fPosition, float fEditOffset) const override;
        // The level-0 skins of the style: Wrap and Bake the patch and the band, Band the patch, the child's
        // remainder and the band; none for the others.
        void SetupLods(std::vector<CSkin*>& vecSkins) override;
        // L - 1 records for levels 1 and up (none for L < 2), reused while the count stays; every level starts
        // out built.
        void AllocateLodRecords(int nCount) override;
        // Level k from the parent's geometry of level k (In place and Band on the call without bFlag, the
        // others on the calls with it); a level whose level above holds nothing holds nothing, and a dropped
        // level holds nothing while the level above shrinks into m_vAxisStart. Message 81 when it makes a valid
        // stitch invalid.
        void ComputeLodGeometry(int nLevel, bool bRemoved, float fLodPosition, float fStartScale, float fEndScale,
                                const SVisibilityInfo& sInfo, bool bFlag) override;
        // "Dynamic LOD:Weight".
        float GetDynamicLodWeight() const override;
        // Stitches form their own level-of-detail group.
        int GetGeometryType() const override { return 7; }
        // The skins of a record that the style builds, in the order of SetupLods.
        void CollectStyleSkins(SStitchLodGeometry& sRecord, std::vector<CSkin*>& vecSkins) const;

        // The Band build of one level (StitchBandGeometry.cpp, StitchBandRayCast.cpp, StitchBlendProjection.cpp).
        // The whole band of level nLod from the current placement and neighbour skins: the child's blend region
        // (m_skinChildRegion, mapped about the stitch axis), the parent's steal (StealBandRegion) and loop
        // (message 72 when none closes), the child's remainder below the cut plane taken out of the child's
        // skin (its entries (0, 0, 0), the count told through SetMeshLod; welded, with the node's hand edits of
        // skin 2) and its loop (73), m_fTextureAspect, the rings (DistributeBandRings, CastBandRings), the
        // triangles and their seam copies, the parent's blend source from its level-0 backup skin, the texture-
        // blend shell (BuildBlendProjection), and weights 1.0 on the band, stolen and child skins. A child or
        // parent that cannot be stitched reports 79; the band material is resolved only at level 0. Every
        // stage runs only while the stitch is valid and a failure clears it; once the loops are found, the
        // triangles, the shell and the weights are built from whatever the band holds; a build that stops
        // before leaves the band empty. The child's and the parent's skins are edited in place: only from the
        // serial stitch compute. Level 0 first gives both skins back what the last level-0 build took
        // (GiveBackBandTriangles), then has both keep their backups; lower levels leave the backups as they
        // are. The per-level geometry step calls it with GetLodRecord(k) and k for a Band stitch that is not
        // in place; the refresh pass with m_lod0 and 0.
        void BuildBandGeometry(SStitchLodGeometry& sRecord, int nLod);
        // The band's vertices, ring by ring along m_vecSpine (each record's m_nFirstVertex set here): a ray
        // from the record's position, aimed at the parent loop on the first ring, at the child loop on the last
        // and between the two loops' points at the same arc-length fraction elsewhere, is cast at
        // m_skinChildRegion (retried from nine jittered origins, kBandRayJitter x m_fMaxRadius x 0.001) and at
        // m_skinParentRegion; the vertex blends the parent-side and the child-side hit by the "Band
        // Region:Geometry:Overlap" curve at the record's t (the last ring takes the child-side hit), the first
        // and last rings sit on the loop positions, u and v come from the child region's mapping with "Pinch
        // V" on the end rings. With "Settings:In place" or "Use existing maps" u and v are made anew about
        // the band's axis (U shift, V Scale, the band material's aspect) and m_fMaxBandV follows the largest
        // v. A ray that misses the child region (78) or the parent region (77) makes the stitch invalid,
        // records the ray in m_vecHintSegments and empties the band.
        void CastBandRings(SStitchLodGeometry& sRecord);
        // Turns m_skinBlendProjection (the parent's blend source) into the texture-blend shell about the stitch
        // axis: blend U, V from sRecord's band where a radial ray meets it (else the cylinder about the axis),
        // opacity in the vertex weight from the height and the opacity curves and noise, every vertex moved onto
        // the cylinder of radius 1.17 x m_fMaxRadius, triangles across the seam of U copied by whole turns, and
        // wind words 0 and 1 the texture-blend coordinates ("Band Region:Texture Blend" repeat, shift,
        // stretch; v at most 0.95). Nothing changes while the stitch is invalid or with a blend height <= 0. A
        // vertex whose rays all miss reports 75 and adds a hint segment; a U that is not finite makes the
        // stitch invalid.
        void BuildBlendProjection(SStitchLodGeometry& sRecord);

        // The stitch's pictures (StitchIconDrawing.cpp, drawn by the overlay; GUI thread, GL context current; GL
        // state, depth range, matrices and the shared constant block restored).
        // The state icon, 40 x 40 pixels at the stitch point whatever the distance, drawn over the model: good or
        // bad by m_bStitchValid, the node pictures while editing nodes, yellow when selected; nothing while the
        // model shows icons of selected stitches only and neither the node nor its generator is selected.
        void DrawIcon(const SViewportCamera& view);
        // The texture-blend preview panel from (50, 50) along the bottom of the active view, as wide as the view
        // less 100 pixels and as tall as that times the axis length over the mean circumference, on a black
        // 5-pixel border: the child's blend region and the texture-blend shell by "Band Region:Texture Blend:
        // Show" (0 both, 1 the shell, 2 the region, else only the panel). Nothing for an invalid stitch, an empty
        // texture range, a band without circumference or without an active view.
        void DrawTexturePreview();
        // What the stitch hands on (StitchOutput.cpp). The skins of level nLod by style to the generator's
        // buffers (Wrap its patch blending over the parent, Cut and Bake the patch, the others patch, child
        // remainder and the band under tag 27), once per computation unless bFullRefill; the node's slot is its
        // index modulo the slot count. The same skins to a collection. The export items of the geometry's
        // level: Wrap and Cut the patch with the band as its blend skin; Band its band, patch and child
        // remainder, or without a band material (or while its textures render) the child region with the
        // texture-blend shell; Bake the patch, while its parent bakes level 0's patch with the baked skin;
        // Disabled nothing. Every exported vertex carries the stitch's bone.
        void AddToVertexBuffer(int nNodeIndex, int nLod, int nSlot, int nSlotCount, bool bFullRefill) override;
        void CollectVertexBufferSkins(int nLod, std::vector<CSkin*>& vecSkins, bool bForce) override;
        void AddToGeometry(CTreeGeometry* pGeometry) override;
        // Hand editing: Wrap, Band and Bake; groups "Parent" (the patch), "Band" (the Bake mapping, any level)
        // and "Child" (the child remainder), any other "Error".
        bool HasEditableGeometry() const override;
        int GetGeometryGroupCount() const override;
        std::string GetGeometryGroupName(int nGroup) const override;
        CSkin* GetLodGeometry(int nGroup, int nLod) override;

        // The overlay (StitchDrawing.cpp): the Bake preview while the parent mesh wants the bake; in node
        // editing mode, for a selected generator or a highlighted node, the region with its fading wall (valid
        // and selected) or else the diagnostic rays of the outline; an unselected Band stitch without a band
        // material raises the model's pending-preview notice; then the children. GL state is restored.
        void DrawOverlay(bool bFlag, int nLod, int nValue, const SViewState* pView) override;
        void DrawBakePreview();
        void DrawRegion();
        void DrawProblemSegments() const;
        void DrawDiagnosticRays();
        // Answers to the node core and the generator (StitchQueries.cpp).
        // Rays cast at a stitch ask its parent's surface; a hit above the clip plane belongs to the child and
        // does not count.
        bool RayCastAttach(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                           SSkinVertexData& sData, uint32_t uiSeedId, int* pHintTriangle, float fLodFraction,
                           float fMaxDistance) override;
        bool RayCastSurfacePoint(const OxaVec3& vecOrigin, const OxaVec3& vecDirection, SSkinVertex& sVertex,
                                 OxaMatrix3& matFrame) override;
        // What a child reads as its parent's rings and skin: the level-0 band skin at every level, no second
        // skin; the spine with the usable flag unless the side is -5 (the skin alone). An invalid stitch gives
        // nothing.
        void GetLodSkinRecords(int nSide, int nLod, const std::vector<SFrameVertex>*& pRings, CSkin*& pSkin,
                               CSkin*& pBlendSkin, bool& bMainSide, bool& bBroken, bool bForward) override;
        // Code 27 of a Band stitch: the band material and its UV area; 0 otherwise.
        int GetMaterialForProperty(int nCode, int& nUvArea) override;
        int GetSegmentPropertyIndex() const override;
        // Stitches and what hangs on them compute one by one; deleting one refreshes the model; the timeline
        // does not reach them; they are always saved; never added by a click; moved with the anchor handle
        // unless in place.
        bool RequiresSerialChildGeneration() const override { return true; }
        bool AffectsProxyCulling() const override { return true; }
        bool FollowsTimeline() const override { return false; }
        bool CountsAsEdited() const override { return true; }
        bool SupportsClickPlacement() const override { return false; }
        bool IsPlacementHelper() const override;
        int GetManipulatorMode() const override { return 3; }
        // What a child continues: one U tile, V from the band's largest V, the mean radius.
        void GetTexCoordSettings(STexCoordSettings& sSettings) const override;
        // Clears the node's "Lightmap:Weight" edit (one undo step when there was one), then the children's.
        void ResetLightmapScalars() override;
        // "Lightmap:Weight" at 1, its parent curve flat at 1, its profile from 1 down to 0.5.
        void ResetLightmapWeightProperty(const std::vector<OxaProperty*>& vecProperties) override;
        // The generator's rows that follow the style; "U shift" and "V Scale" greyed for "Make new maps".
        bool IsGeneratorPropertyVisible(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties,
                                        bool bHandDrawn, bool bComputeVertexColors) const override;
        // The generator's buttons: the tools (which act on single nodes), Randomize and the band material.
        bool IsActionTarget(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) const override;
        // Randomize gives the seven texture-blend values new draws; nothing while a document is read or a
        // snapshot restored.
        void PerformAction(OxaProperty* pProperty, const std::vector<OxaProperty*>& vecProperties) override;
        // The randomizer's start in the random table from the seconds since start (low 32 bits, mod 9999), and
        // the seven values it draws from uiSeed + 1 on ("Noise scale" 2 + 18 r, the others r).
        static unsigned TextureBlendSeed(double fElapsedSeconds);
        static void RandomizeTextureBlend(const std::vector<OxaProperty*>& vecProperties, unsigned uiSeed);

        // The stitch's valid flag: the node's valid-position bit and m_bStitchValid, which the builders read.
        void SetStitchValid(bool bValid);
        // Reports message nId for the node to its generator's collector.
        void ReportStitchMessage(int32_t nId);

        // The child's answers from the seam loop of a level: whether level 0 holds one, its vertices, and the
        // angle of vertex k of n at the fraction u (the stored angle when the table has n entries, else
        // interpolated in the table, 2 pi past its end).
        bool HasStitchData() const override;
        void GetStitchVertices(int nLod, std::vector<SSkinVertex>& vecVertices) const override;
        float GetRingAngle(int nLod, int k, int n, float u) const override;

        // The parent's surface node is kept, and its ray caster started, from the begin to the end of the ray
        // casting; the end forgets it, so that nothing follows it once that node is gone.
        void BeginParentRayCast() override;
        void EndParentRayCast() override;
        CRayCast* GetParentRayCaster() override;

        // The geometry record of a level: level 0 the node's own, level k element k - 1 of the array; null for
        // a level the records do not reach.
        SStitchLodGeometry* GetLodRecord(int nLod);
        const SStitchLodGeometry* GetLodRecord(int nLod) const;

        // Effective values of the records.
        float GetFloat(int nRecord) const { return GetNodeEffectiveFloat(*this, nRecord); }
        bool GetBool(int nRecord) const { return GetNodeEffectiveBool(*this, nRecord); }
        int GetOption(int nRecord) const { return GetNodeEffectiveOption(*this, nRecord); }

        // The node's own state in the order of construction, each field at its initial value. The value slots,
        // the seed-record pair and the seed cursors are the node-type block ahead of these. Nothing here
        // allocates until a placement or a builder fills it.
        CSkin m_skinChildRegion;     // child triangles near the stitch, clipped (first ray target of the band)
        CSkin m_skinParentRegion;    // unclipped copy of the parent triangles around the stitch
        CSkin m_skinChildRemainder;  // child triangles on the far side of the cut, before clip and weld
        CSkin m_skinBlendProjection; // the parent's blend source region, then the texture-blend shell
        CSkin m_skinBlendSource;     // copy of the blend projection before it runs; placement keeps it
        SStitchLodGeometry m_lod0;                          // m_sLodGeometry
        SStitchLodGeometry* m_pLodGeometry = nullptr;       // levels 1 and up (owned)
        int32_t m_nLodGeometryCount = 0;                    // records behind m_pLodGeometry
        std::vector<SFrameVertex> m_vecPlacementFrames;     // m_vecStubSpine; the first is the loop reference
        std::vector<SFrameVertex> m_vecSpine;               // the stitch spine across the blend region
        std::vector<SRegionSpinePoint> m_vecSpineRings; // Bake: the rings traced through the parent along the stitch
        int32_t m_nShapingMode = 0;
        float m_fMaxRadius = 1.0f;                          // m_fBaseRadius
        float m_fMinRadius = 0.0f;
        float m_fProbeRadius = -1.0f;                       // m_fCenterRadius
        OxaVec4 m_vCrossSectionShape = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f); // m_colIndicator
        float m_fTextureAspect = 1.0f; // axis length over the mean circumference
        std::vector<SStitchOutlinePoint> m_vecProbes;       // m_vecOutline
        OxaBox m_boxOutline;
        int32_t m_nProbeMisses = 0;                         // m_nOutlineMisses
        std::vector<OxaVec3> m_vecHintSegments;             // m_vecProblemPoints (pairs)
        OxaVec3 m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f); // m_vecBlendStart
        OxaVec3 m_vAxisEnd = OxaVec3(0.0f, 0.0f, 0.0f);   // m_vecBlendEnd
        OxaVec4 m_planeBlend = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f); // m_planeBlendStart
        OxaVec4 m_planeClip = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);  // m_planeBlendEnd
        OxaVec4 m_planeCut = OxaVec4(0.0f, 0.0f, 1.0f, 0.0f);   // m_planeBlendEndReversed
        int32_t m_nStolenMaterialId = -1; // m_nMaterialId: the parent triangles taken into m_skinStolen
        int32_t m_nParentMaterialId = -1; // m_nBandBlendMaterialId: the parent mesh at the stitch
        int32_t m_nChildMaterialId = -1;  // m_nBlendMaterialId: the child mesh
        int32_t m_nBandMaterialId = -1;
        int32_t m_eStyle = eStyleWrap;
        CSkin m_skinBakeMapped;    // Bake: the stolen skin with bake texture coordinates and blend weights
        CSkin m_skinBaked;         // Bake: the mapped skin with frames relative to m_skinBakeReference
        CSkin m_skinBakeReference; // Bake: the reference of the bake frames
        float m_fUvMinU = 0.0f;    // texture-coordinate bounds of m_skinChildRegion
        float m_fUvMaxU = 0.0f;
        float m_fUvRangeU = 0.0f;
        float m_fUvMinV = 0.0f;
        float m_fUvMaxV = 0.0f;
        float m_fUvRangeV = 0.0f;
        float m_fGizmoOffset = 0.0f;
        bool m_bRecompute = false;    // m_bGeometryDirty: placed, style geometry still to build
        bool m_bTexturesPending = false;
        OxaVec3 m_vStitchPoint = OxaVec3(0.0f, 0.0f, 0.0f);             // m_vecStitchPoint
        OxaMatrix3 m_matStitchFrame;
        float m_fMaxBandV = 0.0f;
        bool m_bInPlace = false;
        bool m_bConversionPlacementApplied = false;         // m_bLoadedFromFile
        float m_fBakeFalloff = 0.0f;  // m_fSnapFalloff
        CNode* m_pParentMesh = nullptr;                     // m_pParentGeometryNode (not owned)
        bool m_bExportBaked = false;
        bool m_bBaking = false;
        float m_fLoopTolerance = 0.1f; // the tolerance that closed the last stitch loop
        int32_t m_nBandUvArea = -10;   // UV area of the band material; -10 none
        bool m_bStitchValid = false;  // valid flag (bit 1) as placement left it; geometry steps clear it
        // The style geometry's own state.
        std::vector<SStitchTakenTriangle> m_vecPatchTaken; // level-0 parent triangles the patch collapsed
        size_t m_nHintSegmentsBeforeBuild = 0; // m_vecHintSegments as placement left them
        std::vector<SStitchTakenTriangle> m_vecBandParentTaken; // level-0 parent triangles the band collapsed
        std::vector<SStitchTakenTriangle> m_vecBandChildTaken;  // level-0 child triangles the band collapsed
        std::vector<SStitchTakenTriangle> m_vecBakeTaken;       // level-0 parent triangles the Bake steal collapsed
        bool m_bBandUvAreaMapped = false;      // the level-0 band's texture coordinates are in its UV area
};
