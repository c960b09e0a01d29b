#pragma once
// CTreeModel: the scene of one tree (generators, links, forces, collision objects, assets, wind)
// and its compute pipeline.
#include "assets/Assets.h"
#include "assets/MeshRecords.h"
#include "forces/RayCast.h"
#include "model/AmbientOcclusion.h"
#include "model/AtlasAdjustment.h"
#include "model/CollisionRecords.h"
#include "model/ComputeBudget.h"
#include "model/ImmediateBufferSet.h"
#include "model/LodSettings.h"
#include "model/TimelineData.h"
#include "oxacommon/OxaDisplayObject.h"
#include "render/ShaderProgram.h"
#include "scripts/RuleScript.h"
#include "wind/WindConfig.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class CAxis;
class CCollisionObject;
class CCollisionThread;
class CControlPoint;
class CFan;
class CForceObject;
class CGenerator;
class CGeoCapture;
class CLink;
class CNode;
class CProjector;
class CSceneCamera;
class CSplineProperty;
class CStartNode;
class CSkin;
class CTreeGeometry;
class OxaLight;
class OxaDisplayObject;
class OxaDisplaySystem;
class OxaProperty;
struct SAssetDrop;
struct SBone;
struct SViewportCamera;

// What the model draws, per geometry kind, with its bounds: one record for everything drawn, one for the
// selection.
struct SModelStatistics
{
        static constexpr int c_nKinds = 22;
        int32_t m_anKindCounts[c_nKinds] = {};
        int32_t m_anKindPrimitives[c_nKinds] = {}; // GL_TRIANGLES (4) or GL_QUADS (7)
        int32_t m_nTotalA = 0;
        int32_t m_nForceVertices = 0;
        int32_t m_nTrianglesConstant = 4;
        int32_t m_nTotalB = 0;
        int32_t m_nCageFaces = 0;
        float m_afBounds[6] = {};
        // Counts 0, primitives GL_TRIANGLES, empty bounds.
        void Reset();
};

// The process-wide copy of the camera-facing rotation that leaf nodes read; written with the model's own.
extern OxaMatrix4 g_matFacing;

// The shaders of one geometry kind of the generators' vertex buffers.
struct SGeometryKindShaders
{
        uint32_t m_uiCategoryMask = 0; // drawn when it shares a bit with the model's draw mask
        SShaderProgram m_aPrograms[4];
        int32_t m_nOption = 0;
};

// The pick state shared by the model's picking and the nodes' overlay drawing: the object the overlay phase
// found (or null), the pick pixel and the overlay's depth there.
struct SOverlayPickState
{
        OxaDisplayObject* m_pObject = nullptr;
        int32_t m_nX = 0;
        int32_t m_nY = 0;
        float m_fDepth = 1.0f;
};
extern SOverlayPickState g_sOverlayPick;

// One debug mark of the force evaluation: a line from the position to position + direction with a point at the
// position and an optional label at the line's end; drawn by the 3D view when the model shows debug marks.
struct SForceDebugMark
{
        float m_afPosition[3] = {};
        float m_afDirection[3] = {};
        std::string m_strLabel;
        float m_fExtra = 0.0f;
        float m_afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f}; // line and point; its alpha also for the outline
        float m_afLabelColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_fPointSize = 1.0f;
        float m_fLineWidth = 1.0f;
        bool m_bFollowsDebugPoint = false; // placed at the debug point of the spine once the spine is built
};

// The global lighting of leaf and frond normals, which the scene light copies into the model and node types
// read.
struct SGlobalLighting
{
        float m_fBaseWeight = 1.0f; // kept by the light
        float m_afPuffs[5] = {};    // "Global:Puffs:" Tiny, Small, Medium, Large, Huge
        float m_fProjectors = 0.0f; // 0 unless a force projects normals for the global lighting
        float m_fWorldUp = 0.0f;
        float m_fKeptWeight = 1.0f;     // kept by the light
        float m_afAnchorShifts[3] = {}; // Small, Medium, Large; the light sets them to 1.0
        int32_t m_nNormalStride = 1;    // normal visualisation: every n-th vertex (1 or 10)
        int32_t m_nNormalShow = 1;      // 0 never, 1 when the light is selected, 2 always
        float m_fNormalScale = 1.0f;
};

// The last choices of the collision-object generation, kept with the model and saved in its file.
struct SCollisionGenerationSettings
{
        bool m_bClearExisting = true;
        bool m_bCapsules = true;
        int32_t m_nBranchCapsules = 3;
        float m_fEncompassPercentage = 0.75f;
        bool m_bSpheres = true;
        int32_t m_nLeafSpheres = 3;
        float m_fLeafEncompassPercentage = 0.5f;
        bool m_bSphereLeaves = true;
        bool m_bSphereForces = true;
        bool m_bSphereZones = true;
};

class CTreeModel : public OxaDisplayObject
{
    public:
        // The first model made in a process fills the blend-mask lists and loads the target node's marker
        // meshes from the application folder; later models share them.
        // Builds the default scene: the root generator with its one node "Tree", the node-type templates, the
        // built-in leaf meshes, the timeline curves, the rule script, the light, the wind object and the axis.
        CTreeModel();
        // Stops a running collision pass first; nodes still waiting for deletion go with the model.
        ~CTreeModel() override;
        CTreeModel(const CTreeModel&) = delete;
        CTreeModel& operator=(const CTreeModel&) = delete;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "TreeModel"; }
        bool IsAnimating() override { return m_bAnimating; }
        bool IsSceneObject() override { return true; }
        // Loads the asset library's graphics and, unless the application's state flag is set, marks the
        // shaders stale and rolls the wind forward to the application clock in steps of 0.2 s.
        void InitGraphics() override;

        // Deletes the generators with their nodes, the links, forces and collision objects, and with
        // bTemplates also the node-type templates.
        void DeleteAllObjects(bool bTemplates);

        // Creates the 24 node-type templates in their fixed order, then loads the target node's markers
        // (once per process, not while the application's state flag is set).
        void CreateNodeTemplates();
        // Fills the two built-in "Simple leaf" meshes: the hanging leaf (0) and the standing leaf (1).
        void BuildSimpleLeafMeshes();

        // Collision thread. Start: clears the abort request and starts the thread unless it runs. Stop: when
        // the thread runs, asks the pass to abort and waits for it without time limit, in every mode, so
        // that nothing the pass reads is changed or deleted under it.
        void StartCollisionThread();
        void StopCollisionThread();
        // The collision pass (on the collision thread) and its finishing step (on the GUI thread).
        void NewCollision();
        void FinishCollision();
        CCollisionThread& GetCollisionThread() { return *m_pCollisionThread; }

        // The name itself when no generator (force) other than pIgnore has it; else the name counted on: a last
        // blank-separated word that is a 32-bit integer is increased by 1, any other name gets " 2", until free.
        std::string MakeUniqueGeneratorName(const std::string& strName, const CGenerator* pIgnore = nullptr) const;
        std::string MakeUniqueForceName(const std::string& strBaseName, const CForceObject* pIgnore = nullptr) const;
        // Records a scene object whose change the generators are told about at the next update; while the user
        // drags with interaction degradation on, it waits in the deferred set until the drag ends.
        void QueueObjectChange(OxaPropertyContainer* pObject);
        std::set<OxaPropertyContainer*> m_setDeferredChanges;

        // Editing operations on the model as a whole (TreeModelSelection.cpp, TreeModelDeletion.cpp).
        // Deselects (or selects) the model, the node tree and every scene object, control points included.
        void SelectAll(bool bSelect);
        // Appends the selection: unless bGeneratorsAndNodesOnly the selected forces, links, collision objects,
        // scene cameras, projectors, geometry captures and control points, then the selected generators, then
        // the selected nodes of the node tree in pre-order. Recounts the selection statistics below and marks
        // the forces acting on the selection.
        void GatherSelection(std::vector<OxaPropertyContainer*>& vecObjects, bool bGeneratorsAndNodesOnly);
        // The selected nodes of pNode's subtree (pre-order, depth first), with their subdivision flags and the
        // marks of the forces acting on them; nothing for null.
        void GetSelectedNodes(CNode* pNode, std::vector<OxaPropertyContainer*>& vecNodes);
        // Selection statistics of the last GatherSelection.
        int32_t m_nSelectedGenerators = 0;
        int32_t m_nSelectedLinks = 0;
        int32_t m_nSelectedObjects = 0; // the gathered list's size before the nodes
        int32_t m_nSelectedForces = 0;
        int32_t m_nSelectedCollisionObjects = 0;
        int32_t m_nSelectedControlPoints = 0;
        int32_t m_nSelectedAnchorControlPoints = 0;
        int32_t m_nSelectedGeometryForces = 0;
        int32_t m_nSelectedOtherForces = 0;
        int32_t m_nForces = 0;
        int32_t m_nGeometryForces = 0;
        bool m_bSelectionSubDSkin = false;
        bool m_bSelectionSubDRoot = false;
        // Deletes scene objects (generators, links, nodes, forces, collision objects) with what hangs on them: a
        // collapsed generator takes its descendant generators along, every link into or out of a deleted
        // generator goes, a node goes with its subtree. Objects of other kinds, or not in the model, are skipped.
        // False, with nothing changed, when the user declined the loss of node edits; true otherwise.
        bool DeleteObjects(const std::vector<OxaPropertyContainer*>& vecObjects, bool bRecordUndo);
        // The node instances of the generators (with bIncludeDescendants also of the unselected generators
        // linked below them) that carry node or freehand edits or a drawn spine and are not deleted; 0 when the
        // preference to warn about such losses is off.
        int CountLostNodeEdits(const std::vector<CGenerator*>& vecGenerators, bool bIncludeDescendants) const;

        // The model's own settings, saved in its element of the model file (TreeModelSettingsXml.cpp).
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        std::map<std::string, SAtlasAdjustment> m_mapAtlasAdjustments; // by name

        // The asset library of this tree.
        CAssets& GetAssets() { return m_cAssets; }

        // Reference refreshes, run after the asset library changed (by its reader and the editors; removing a
        // material that was a back material runs the mesh one itself). They hand the kind's list to the
        // generators (bGenerators) and the root node (bRoot) so that their asset properties follow; each counts
        // its calls in m_asAssetRefreshes (index: CAssets::EAssetKind). The forces' mesh and material selectors
        // always follow; a selector whose asset left the library falls back to "None".
        //
        // With a scope (an undo step that restored generators and nodes while the library stayed as it was) the
        // lists go to the scope's objects alone: each of its generators and every node that generator holds, and
        // each of its nodes, in place of every generator and the root's whole tree; the library's own derived
        // data (the mesh level chains) is not rebuilt.
        struct SAssetRefreshScope
        {
                std::vector<CGenerator*> m_vecGenerators;
                std::vector<CNode*> m_vecNodes;
        };
        void RefreshMaterialReferences(bool bGenerators, bool bRoot, const SAssetRefreshScope* pScope = nullptr);
        // Also rebuilds the combined geometry of every mesh linked to a mesh with more levels of detail.
        void RefreshMeshReferences(bool bGenerators, bool bRoot, const SAssetRefreshScope* pScope = nullptr);
        void RebuildMeshLodChains();
        void RefreshRoughnessReferences(bool bRoot, const SAssetRefreshScope* pScope = nullptr);
        void RefreshMaskReferences(const SAssetRefreshScope* pScope = nullptr);
        struct SAssetRefreshCalls
        {
                int32_t m_nCount = 0;
                bool m_bGenerators = false; // the flags of the last call
                bool m_bRoot = false;
        };
        SAssetRefreshCalls m_asAssetRefreshes[4];
        // A displacement value at (u, v), both wrapping: nSource -2 reads the built-in table (result in [0, 1]),
        // -3 the height displacement of material nMaterialId, any other value the roughness map of that ID.
        // A missing asset or one without values gives the neutral 0.5. Only reads the library.
        float SampleRoughness(int nSource, int nMaterialId, float u, float v) const;
        // The built-in table: 64 x 64 values (row = v) of the form k / 255 - 0.5.
        static const float* GetBuiltInDisplacementTable();

        // Makes a node type's template node ready: builds the type's property template and refills its
        // name-to-index map.
        static void PrepareNodeTemplate(CNode* pTemplate);

        // Generator graph queries. They append to the list, never clear it, and only read the link list, so
        // they may run inside the node computation's parallel loops.
        // The source of every link whose target is the generator, in link order.
        void GetParentGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const;
        // Every link whose source is the generator, in link order.
        void GetLinksFromGenerator(const CGenerator* pGenerator, std::vector<CLink*>& vecLinks) const;
        // The target of every link whose source is the generator, in link order.
        void GetChildGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const;
        // Every generator linked below the generator: its children together, then the first child's
        // descendants, then the second's, and so on. Sets m_bHasDescendants on every generator that has children.
        void GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const;

        // Every link whose target is the generator, in link order.
        void GetLinksToGenerator(const CGenerator* pGenerator, std::vector<CLink*>& vecLinks) const;
        // Whether some link of the model ends at the generator.
        bool IsLinkTarget(const CGenerator* pGenerator) const;
        // The generators above the generator: its parents, then each parent's ancestors depth first; a
        // generator reachable along two paths is listed once per path.
        void GetAncestorGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const;
        // Marks the subdivision cages and roots above a subdivision-relevant generator for recomputation; with
        // null every cage or root generator of the model.
        void MarkSubDCagesDirty(CGenerator* pGenerator);
        bool m_bLodDirty = false;     // the levels of detail are built again at the next need
        bool m_bComputedOnce = false; // the whole tree was computed since the last non-appearance change
        bool m_bResetBuffers = false; // the vertex buffers are refilled at the next update

        // Children that the node computation pruned inside a parallel loop wait here: deleting a node tells
        // the application (property bar, views, handles), which only the calling thread may do. True when the
        // node was not queued yet. Called inside the node computation's critical section.
        bool QueuePrunedNode(CNode* pNode);
        // Deletes the queued nodes with their subtrees, each taken out of its parent's children list.
        // Calling thread only, outside parallel regions.
        void DeletePrunedNodes();

        // Repairs after a model file was read. Frond generators of files written by 8.0 and 8.1 take the collision
        // style "Nothing" (3); UpdateHiddenByCollapse derives the generators' collapse-hidden state from their
        // collapsed ancestors; UpgradeLegacyContent converts content of older layouts.
        void UpgradeFrondCollisionStyle();
        void UpdateHiddenByCollapse();
        void UpgradeLegacyContent();
        // Frees a generator dropped by UpdateHiddenByCollapse with its nodes and the links to and from it.
        void DeleteDroppedGenerator(CGenerator* pGenerator);
        // Merges one of the application's internal templates (by file name) into the model through the active
        // document and answers the last added generator of the template's top level, null when nothing could
        // be added. With bAttachToRoot that generator takes level 1 under the root generator.
        CGenerator* LoadInternalTemplate(const std::string& strName, bool bAttachToRoot);
        // Pastes the property clipboard onto the selection (the root generator when nothing is selected): each
        // copied property into every visible property of the same display name and a compatible kind (with a
        // group text, the names compared after the group text; with a row property, first that row alone when
        // the clipboard holds one property). A dry run only answers whether anything would match.
        bool PastePropertyToSelection(const std::string& strGroup, OxaProperty* pRowProperty, bool bDryRun);
        // A mesh asset dropped on a node (it and, when selected, every selected node take it as their own mesh),
        // a generator (its entries holding the mesh under the mouse take the new one), a Geometry force (it or
        // the selected ones), or anything else (a new Geometry force carrying the mesh, after asking).
        void DropMeshOnObject(const SAssetDrop& sDrop, OxaDisplayObject* pTarget);
        // What an edit of the node (force) applies to: the selected nodes (forces) when it is selected, else it.
        void GetNodesForEdit(CNode* pNode, std::vector<CNode*>& vecNodes);
        void GetForcesForEdit(CForceObject* pForce, std::vector<CForceObject*>& vecForces);
        // Recompute, vertex-buffer rebuild and redraw requests after a mesh drop.
        void FinishMeshDrop();

        // The model's template node of a node class (by class name), or null.
        CNode* GetNodeTemplate(const std::string& strClassName) const;
        // The template node at an index of m_vecNodeTemplates; an index outside the list is reported as an internal
        // error and answers null.
        CNode* GetNodeTemplate(int nIndex) const;

        std::vector<CNode*> m_vecNodeTemplates;     // one template node per node type
        std::vector<CGenerator*> m_vecGenerators;   // creation order
        std::vector<CLink*> m_vecLinks;             // creation order
        std::vector<CForceObject*> m_vecForces;     // model order; owned
        std::vector<CGenerator*> m_vecComputeOrder; // not owned
        std::vector<CProjector*> m_vecProjectors;
        std::vector<CSceneCamera*> m_vecSceneCameras;
        std::vector<CGeoCapture*> m_vecGeoCaptures;
        std::vector<CCollisionObject*> m_vecCollisionObjects; // owned
        // The objects of the scene lists that a tree window's view draws, in one list: forces, collision objects,
        // projectors, scene cameras and mesh helpers, in that order.
        std::vector<OxaDisplayObject*> CollectSceneObjects() const;
        bool m_bForcesChanged = false; // the generators bring their force properties in step at the next update
        std::set<OxaPropertyContainer*> m_setChangedObjects; // filled by QueueObjectChange
        bool m_bGeometryForcesChanged = false; // the meshes of Geometry forces included in the model changed
        bool m_bGeometryReady = false;         // the highlight of selected generators is up to date
        bool m_bLightmapPackPending = false;   // the lightmap layout must be repacked
        bool m_bAnimating = false;     // the model asks for further redraws

        // One entry per geometry kind of the generators' vertex buffers, and the mesh programs.
        static constexpr int c_nGeometryKinds = 22;
        SGeometryKindShaders m_aGeometryKinds[c_nGeometryKinds];
        SShaderProgram m_aMeshPrograms[6];
        // The program of the stitch's texture-blend preview pass; empty while not built (the pass then draws
        // without a program).
        SShaderProgram m_aBlendPreviewProgram;
        SImmediateBufferSet m_aOverlayBuffers[4];
        uint32_t m_uiDrawMask = 0; // geometry categories that are drawn

        CStartNode* m_pRootNode = nullptr;               // "Tree"; the root generator's one instance, which owns it
        CFan* m_pFan = nullptr;                          // the wind object "Fan"; owned
        CAxis* m_pAxis = nullptr;                        // the axis object "Axis"; owned
        SMeshInfo m_aSimpleLeafMeshes[2];                // "Simple leaf": hanging (0) and standing (1)
        STimelineData m_sTimelineData;                   // refers to the two curves below without owning them
        CSplineProperty* m_pGrowthCurve = nullptr;       // "Growth"; owned
        CSplineProperty* m_pWindStrengthCurve = nullptr; // "Wind Strength"; owned
        CRuleScript m_cRuleScript{this};
        SCollisionGenerationSettings m_sCollisionGeneration;

        // Guards the writes of m_bAbortCollision by those who stop the collision thread; the pass reads the
        // flag at its checkpoints.
        std::mutex m_mutexCollision;
        std::atomic<bool> m_bAbortCollision{false};

        // Sets "Lighting:Style" of every leaf-type and/or frond-type generator to its first value and
        // recomputes them.
        void ResetLightingStyles(bool bLeaves, bool bFronds);

        OxaLight* m_pLight = nullptr; // the scene light; owned, made by the constructor
        SGlobalLighting m_sGlobalLighting;

        // Leaf geometry services: the quad output of leaf skins and the projection surfaces of the global
        // leaf lighting.
        bool m_bQuadLeaves = false; // leaf, frond and mesh skins keep their quad index lists
        bool m_bQuadBranches = false; // branch skins keep their quad index lists ("Branches/Caps" "Quads")
        // Subdivision surfaces: what the cages read of the model.
        bool m_bQuadSubdivision = false; // subdivision skins keep their quad index lists ("Quads")
        bool m_bSubDSelected = false;    // the selection touches a subdivision generator (cage wireframes)
        // Spine caps: the displacement is scaled by the factor their spine node passes.
        bool m_bScaleCapDisplacement = false;
        // The closest point to vecPoint on the mesh of any Geometry force whose "Force:Normals projection" is
        // on; false when there is none. Safe on many threads.
        bool FindClosestGeometryForcePoint(const OxaVec3& vecPoint, OxaVec3& vecClosest) const;
        bool m_bShadersStale = false; // the shader programs are rebuilt before the next draw with shaders

        // Takes the control points of a node (of every node when null) out of the control-point list, and then
        // lets each node concerned release its own. Without bUpdateView a node whose points include a selected
        // one keeps them all. Nothing happens while the list is empty.
        void RemoveControlPoints(CNode* pNode, bool bUpdateView);
        // Switches a node between its generated spine and a hand-drawn one, with the undo step "Toggle hand
        // drawn". With bRequireState the node must differ from bMakeHandDrawn, else nothing happens. A
        // hand-drawn node reverts to its generated spine (the result is that of CNode::ClearHandDrawn); false
        // for a null node and whenever nothing reverted.
        bool ToggleHandDrawnNode(CNode* pNode, bool bRequireState = false, bool bMakeHandDrawn = false,
                                 bool bStartFlag = false);

        // Ends a held subdivision: when results are held back (m_bDeferredRedraw) the hold is dropped, the dirty
        // nodes recompute at the next frame and every view redraws; nothing otherwise.
        void ReleaseSubdivisionHold();

        // Converts every node of a generator that can be drawn by hand into a hand-drawn node of the same shape
        // and marks the generator hand drawn (undo step "Toggle hand drawn"); its forces, noise and droop are
        // switched off and it becomes the hand-drawn target among its siblings. Nothing for a generator that is
        // already hand drawn, cannot be or has no nodes.
        void ConvertGeneratorToHandDrawn(CGenerator* pGenerator);

        // Makes the node the node under edit (none ends node editing): the edit ray caster moves to its mesh and
        // the active view refreshes its property pane; while node editing follows the cursor the node's spine
        // point nearest to the cursor becomes the edited one. Nothing happens, not even a redraw, for the node
        // already under edit.
        void SetEditNode(CNode* pNode);
        CNode* m_pEditNode = nullptr; // the node under edit; null when none
        bool m_bEditPoint = false;    // node editing works on the spine point nearest to the cursor
        int32_t m_nEditSpinePoint = 0; // that spine point of the node under edit
        // While a handle of the node under edit is dragged, every other node is hidden (the view's isolate option).
        bool m_bIsolateEditNode = false;
        // The node a hand-drawn stroke started on and the node made from it, while the view turns the stroke into
        // a node (the start blocks a second turn), and the stroke's value along the start node (-1 when idle).
        // This is the record of the handle the user is dragging: every press forgets the start, and the release
        // that ends the drag finishes the node's stroke and builds its control points before clearing all three.
        CNode* m_pHandDrawnStart = nullptr;
        CNode* m_pHandDrawnNode = nullptr;
        float m_fHandDrawnStrokeValue = -1.0f;
        // The vertex edits shown while a node is under edit; emptied when node editing ends.
        struct SVertexEditEntry
        {
                std::string m_strName;
        };
        std::vector<SVertexEditEntry> m_vecVertexEditEntries;

        // Selection and visibility commands of the tree window (TreeModelSelection.cpp, TreeModelVisibility.cpp).
        // The active window's edit mode decides whether they work on generators (0 or less) or on nodes.
        // Moves the selection to relatives of the selected objects: 0 the parents (a node's parent only when it
        // is not the root node), 1 the next and 2 the previous sibling (wrapping round), 3 every sibling, 4 the
        // first child (in node mode the children the child generator's order lists), 5 every child; 6 adds
        // everything below the selection. A code that finds nothing leaves the selection of generators as it
        // was (in node mode the old selection is gone).
        void SelectRelative(int nCode);
        // 0 hides the shown and shows the hidden selected objects; 1 conceals everything but the selection, or,
        // when nothing is selected or the selection is isolated already, shows everything concealed again; 2
        // shows everything. Every code ends with the generators' visible lists rebuilt and a redraw.
        void ApplyVisibilityAction(int nCode);
        // Recomputes m_bConcealed from the objects of the current edit mode, the forces and the collision
        // objects; after a file was opened or imported.
        void UpdateConcealedState();
        bool m_bConcealed = false; // some objects are concealed (an isolated selection is on show)

        // Node visibility and generator levels (TreeModelVisibility.cpp).
        // Hides every node but the given ones and their node ancestors; nMode 0 also shows their descendants
        // and the base nodes placed on base-reference nodes among them, 1 their siblings, other values nothing
        // more.
        void ShowOnlyNodes(const std::vector<CNode*>& vecNodes, int nMode);
        void ShowAllNodes();
        // The generation editor's "Expose" and "Conceal": show the hidden generators of the next level beyond
        // the selection (or beyond the outermost visible level), or hide the outermost visible level beyond the
        // selection (never level 1 or below).
        void ExposeNextLevel();
        void ConcealOuterLevel();

        // Resolution and timeline (TreeModelViewSettings.cpp). Every resolution change stops a running
        // collision pass and ends node editing; raising and lowering step through the presets 0, 0.333, 0.667
        // and 1 and leave any other value alone.
        void SetResolution(float fValue);
        void RaiseResolution();
        void LowerResolution();
        // Takes the timeline settings over (the model's own curve references and ownership stay); the forces
        // switch is always left off. With growth off only a season change regenerates, and only the
        // generators whose nodes follow the timeline.
        void SetTimelineData(const STimelineData& sData);

        // Editing operations (TreeModelEditing.cpp).
        // Clears the node edits and drawn spines of the selected generators' nodes (the root generator's only get
        // undo steps), after the user confirmed the loss.
        void ClearNodeEdits();
        // New random seeds for every generator (or only the selected ones), after the user confirmed the loss
        // of the node edits of their nodes and of every node below; node editing ends in any case.
        void RandomizeGenerators(bool bOnlySelected);
        // Hand-drawn flags of the generators: the target flag of the selected hand-drawn generators toggles,
        // making each the only target among its siblings; MakeHandDrawnTarget makes one generator the target;
        // the source flag of the selected generators of a range flips.
        void ToggleHandDrawnTarget();
        void MakeHandDrawnTarget(CGenerator* pGenerator);
        void ToggleHandDrawnSource(std::vector<CGenerator*>::const_iterator itFirst,
                                   std::vector<CGenerator*>::const_iterator itEnd);
        // The object under the cursor while the user may draw by hand: while hand drawing is active only a node
        // that can be a freehand target and whose generator is a hand-drawn source.
        void SetHandDrawnHoverObject(OxaDisplayObject* pObject);
        // Lists a control point a node built and hands it to the active view; nothing without one. Its first update
        // then stores its edit without marking the owner for recompute.
        void AddControlPoint(CControlPoint* pPoint);
        // Queues a control-point insert for the next compute: one position per node, the latest wins.
        void RequestControlPointInsert(CNode* pNode, int32_t nPosition);
        // Scales the scene (root settings and edits, wind, forces, collision objects) with undo steps under the
        // text; projectors, scene cameras and geometry captures keep their size. Nothing without a root node.
        void ScaleScene(const std::string& strUndoText, float fFactor);
        // "<base> <n>" with the smallest n from 1 that no collision object is named (exact comparison).
        std::string MakeUniqueCollisionObjectName(const std::string& strBase) const;
        CRayCast m_cEditRayCast;      // over the node under edit
        int m_nCurrentGeometryGroup = 0; // the geometry group the vertex tools edit
        bool m_bEditNodeChanged = false;
        bool m_bNeedsRedraw = false;
        int m_nOverlayDrawLevel = 0; // generators at or above this level draw no node overlays
        bool m_bRebuild = false;     // the model rebuilds its buffers at the next update
        bool m_bRebuildBuffers = false; // the next update rebuilds the vertex buffers (as m_bBuffersDirty does)
        bool m_bRestartCollision = false; // the next update starts a new collision pass
        bool m_bCollisionDone = false;    // the last collision pass finished and its results stand
        bool m_bHighlight = false;
        // The nodes compute vertex colours (the root's "Compute Flags:Vertex colors", off in a new model).
        bool m_bComputeVertexColors = false;
        bool m_bRecomputePending = false;    // the next frame recomputes the dirty nodes
        bool m_bFullRecompute = false;       // the next frame invalidates the whole tree from its root
        bool m_bDeferredRedraw = false; // set by the subdivision step; the next node edit turns it into a recompute
        // Nodes whose control points are removed at the next frame.
        std::vector<CNode*> m_vecControlPointRemovals;
        // The control points on show; their owner nodes own them.
        std::vector<CControlPoint*> m_vecControlPoints;

        // Node computation state.
        int32_t m_nCurrentPass = 0;     // the pass the node computation is in
        bool m_bForceRecompute = false; // every node is placed and skinned again
        bool m_bCheckPlacement = false; // placements of nodes never placed before do not count as valid
        int32_t m_nLodCount = 1;        // the number of levels of detail
        float m_fResolution = 0.0f;     // generation resolution: the "Generation:Resolution" profile's input
        int32_t m_eComputeStyle = 0;    // 1: the computation is time-sliced per generator step
        bool m_bLongSlice = false;      // time slices of 1000 ms instead of 300 ms
        bool m_bUnlimitedSlice = false; // time slices without limit
        double m_dComputeReferenceMs = 0.0; // wall clock (CGenerator::GetWallClockMs) the slice limit counts from
        std::vector<CForceObject*> m_vecActingForces; // forces taking geometry from generators in this computation

        // The root generator (the root node's, else the first generator without an incoming link) and the node
        // at the top of the node tree (the root node, else the root generator's first instance).
        CGenerator* FindRootGenerator() const;
        CNode* FindRootNode() const;

        // Node computation. Compute is the per-frame compute entry; ComputeModel sets a recomputation up and
        // runs its first slice (bInterrupted: the slice ran out of time and later frames go on); ComputeNodes
        // runs one time slice; ScheduleNextPass fills the batch from the pending generators; FinishCompute ends
        // a recomputation once.
        bool Compute();
        bool ComputeModel(bool& bInterrupted);
        void ComputeNodes(bool& bChanged);
        void ScheduleNextPass();
        void FinishCompute(bool bCollisionWanted);
        // Grows the model's bounding box by what the node computation did not merge: the shown nodes of the
        // generators it found clean (a recomputation computes only what changed, but the box starts empty) and
        // the batches of leaves, which are no nodes.
        void IncludeUncomputedBounds();
        // The growth pass over the node tree; true when it ran to the end.
        bool ComputeGrowth();
        // Measures the wind level scales of the computed tree.
        void ComputeWindLevelScales();
        // The compute steps a frame owes, run at once (a sequence render's growth frame): roughness maps flagged
        // for reload, the subdivision step, the wind level scales when flagged, and growth when on and allowed.
        void ComputePendingSteps();
        // The text of the model's progress line for a generator at a progress fraction.
        static std::string FormatComputeProgress(const std::string& strName, float fProgress);

        // The per-frame update before the views draw (pView: the active viewport's camera).
        void UpdateBeforeDraw(SViewportCamera* pView);
        // Chooses m_nCurrentLod, the LOD position and the blend for the view (step of UpdateBeforeDraw).
        void SelectLevelOfDetail(const SViewportCamera* pView);
        // The lightmap size (texels) of a "Lightmap:Target resolution" choice; 128 outside 0 to 8.
        static int32_t GetLightmapTargetSize(int32_t nChoice);
        // Repacks the lightmap layout shown in lightmap mode.
        void PackLightmapLayout();
        // Starts the background collision pass when it is owed and the levels of detail are current.
        void StartCollision(bool bCullProxies);
        // Rebuilds the generators' vertex buffers of one level of detail (bAllLevels: every level).
        void CreateVertexBuffers(int32_t nLod, bool bAllLevels);
        // Levels of detail, built lazily when a lower level is shown or bForce asks for them.
        void ComputeLods(bool bForce);
        // Renders the tree from 64 directions and builds the visibility grid of the lookup type (0 levels of
        // detail, 1-4 ambient-occlusion quality, 5 shade pruning; others as 1). Leaves the grid as it was without
        // a root node, with a degenerate box, or where no GL work may run (AmbientOcclusion.cpp).
        void RenderVisibilityLookup(int32_t nMode);
        // Culls the proxy nodes before a collision pass.
        void CullProxies();
        // Fills an export geometry from the computed model.
        void BuildGeometry(CTreeGeometry& geometry);
        // Levels of detail, export build, wind level scales and proxy culling (TreeModelLods.cpp,
        // TreeModelExportBuild.cpp).
        // Copies the root generator's "Dynamic LOD" settings into m_nLodCount, m_bLodEnabled and m_sLodSettings
        // once no collision pass runs (disabled levels of detail count as one level); a changed count rebuilds
        // the vertex buffers.
        void UpdateLodSettings();
        // After a change of the level count or of what is shown: unless no GL entry points are loaded, the
        // generators' vertex buffers start afresh with the current level count, the forces reload their display
        // models and the views refresh.
        void ResetBuffersForDisplay();
        SLodSettings m_sLodSettings;
        // The largest size on each wind hierarchy level (1 to 4; 1.0 for a level without nodes) and the largest
        // leaf, as the last ComputeWindLevelScales measured them.
        float m_afWindLevelScales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_fWindLeafScale = 0.0f;
        // Two proxies overlap when the sum of their radii times this exceeds their distance.
        float m_fProxyCollisionScale = 1.0f;
        // Leaf and proxy collision settings the root node keeps here ("Leaf Collision:" and "Proxy Collision:").
        float m_fLeafCullTolerance = 0.45f;
        float m_fLeafSpreadFactor = 1.0f;
        int32_t m_eLeafCollisionAutomatic = 4; // 0 None, 1 Cull, 2 Spread, 3 Spread then cull, 4 Cull then spread
        bool m_bLeafCollision = false;
        int32_t m_eLeafCollisionStyle = 2; // 0 Classic, 1 Accelerated, 2 Best guess
        bool m_bProxyCollisionAutomatic = false;
        // The corner order of leaf quads: 0, 1, 2, 3 while leaves keep quads, empty otherwise.
        std::vector<int32_t> m_vecLeafQuadCorners;
        // The light's "Ambient Occlusion:Quality", clamped into its range (0 without a light).
        int32_t GetAmbientOcclusionQuality() const;
        // Tells every generator that the queued objects changed, then empties the queue; once no drag is in
        // progress, the changes deferred during one join them.
        void ReportChangedObjects();
        // Marks every generator for a full recomputation (the recompute-all request).
        static void InvalidateGeneratorForRecompute(CGenerator& generator);

        // The two unwrap-rendering switches of the unwrap preview: floats 474 and 475 of the shared constant block
        // (0 or 1). The conversion map export turns both on for its bake and the second off again after it.
        static constexpr int c_anUnwrapSwitchFloats[2] = {474, 475};
        static float& UnwrapRenderingSwitch(int nSwitch);

        // Statistics and shader constants.
        void ComputeStatistics();
        void SetShaderTransform(const SViewportCamera& sView);
        void ComputeFacingMatrix(const SViewportCamera& sView);

        int32_t m_nFinishCount = 0; // recomputations finished by FinishCompute

        // Node computation state of the running recomputation.
        double m_dStepStartMs = 0.0; // the latest restart of the step clock
        bool m_bComputeRunning = false; // Compute is between its start and its end (style 1: until completion)
        bool m_bSchedulerArmed = false; // the next batch is taken from the pending set
        int32_t m_nGeneratorCount = 0;  // generators of the compute order when the computation started
        int32_t m_nBatchIndex = 0;
        int32_t m_nBatchSize = 0;
        int32_t m_nGeneratorsTaken = 0;
        int32_t m_nComputeCounter = 0;
        // Waiting for their pass; in creation order, so that batches and runs repeat.
        struct SGeneratorCreationLess
        {
                bool operator()(const CGenerator* pLeft, const CGenerator* pRight) const;
        };
        std::set<CGenerator*, SGeneratorCreationLess> m_setPendingGenerators;
        std::vector<CGenerator*> m_vecReadyGenerators; // the batch computed in the current step
        std::vector<CGenerator*> m_vecPreviousBatch;
        bool m_bAnyChange = false;  // some node changed in this computation
        std::string m_strProgress;  // "Computing <generator> [..........]"
        double m_dComputeStartMs = 0.0; // the node computation's set-up was done
        double m_dNodeEndMs = 0.0;      // the node computation completed
        float m_fComputeTimeMs = 0.0f;  // the duration of the last recomputation
        int32_t m_nMaxDrawLevel = INT_MAX; // generators above this level are neither built nor drawn
        bool m_bComputeFinished = false;
        bool m_bCollisionPending = false; // a collision pass is owed
        bool m_bShadePruning = false;
        int32_t m_eCollisionQuality = 0;
        bool m_bGrowthDisabled = false;
        bool m_bSuspendCompute = false; // a recomputation does nothing
        bool m_bHasFirstCompute = false; // a recomputation finished since the model was loaded

        // Per-frame update state.
        bool m_bBuffersDirty = false;          // the generators' vertex buffers are rebuilt
        bool m_bStatisticsDirty = false;       // the statistics are recounted at the next draw
        bool m_bSelectionBuffersDirty = false; // the selection highlight is rebuilt
        // The selection's display is drawn anew: the generators' highlight and the selection buffers (a changed
        // selection style).
        void MarkSelectionDisplayStale()
        {
            m_bGeometryReady = false;
            m_bSelectionBuffersDirty = true;
        }
        bool m_bCullProxiesRequest = false;
        bool m_bReducedComputeOwed = false; // a compute ran with reduced scope while a text entry had the focus
        bool m_bVisibilityRender = false;   // the ambient-occlusion visibility lookup is being rendered
        // View draw options: 0x100 vertex frames of selected nodes, 0x200 surface mapping of the ground, 0x1000
        // world-building instances; bit 21 ("Disable two sided rendering") keeps back-face culling on for
        // two-sided materials.
        uint32_t m_uiDrawFlags = 0;
        // The view's show switches as one word of bits: the geometry categories (leaves 0x3, branches 0x4, fronds
        // 0x8, zones and meshes 0x200, targets 0x400, proxies 0x1000 and the rest of c_uiDrawCategoryBits) are read
        // from and flipped in m_uiDrawMask, every other bit in m_uiDrawFlags.
        static constexpr uint32_t c_uiDrawCategoryBits = 0x1E1F;
        bool AnyDrawBitSet(uint32_t uiBits) const;
        void ToggleDrawBits(uint32_t uiBits);
        bool m_bLowestLodRequest = false;   // the views show the last level of detail
        bool m_bLightmapMode = false;       // the views show the packed lightmap layout
        int32_t m_nLightmapTargetSize = 128;
        int32_t m_nLightmapPackedSize = 0;
        int32_t m_nLightmapDisplaySize = 0;
        // The packed lightmap layout the views show: three corners per triangle in the unit square, and the
        // object that owns each triangle.
        std::vector<OxaVec2> m_vecLightmapCorners;
        std::vector<OxaDisplayObject*> m_vecLightmapOwners;
        // An image sequence is being rendered: the depth shadows keep one framing for all its frames.
        bool m_bRenderingSequence = false;
        bool m_bLodEnabled = false;
        int32_t m_eLodPreviewMode = 0; // 0 manual, 1 screen area "Close", 2 screen area "Far"
        float m_fManualLod = 0.0f;
        float m_fLodPosition = 0.0f;   // 0 the most detailed level, 1 the least detailed
        int32_t m_nCurrentLod = 0;     // the level on show
        float m_fLodBlend = 1.0f;

        // Buffer drawing, level-of-detail build and control-point selection state.
        bool m_bForceLod0 = false;       // draw and count LOD 0 whatever the current LOD; no ground overlays
        bool m_bLodComputedOnce = false; // the LOD build has rendered its visibility lookup for this model
        int32_t m_nDrawMaterial = 0;     // the material the last generator buffer was drawn with
        // Carried out by the next update: grow selects the unselected neighbouring main points of every selected
        // control point; shrink deselects every selected control point with a missing or unselected neighbour.
        bool m_bGrowControlPointSelection = false;
        bool m_bShrinkControlPointSelection = false;

        // Shader constants and statistics.
        bool m_bShadowPass = false;
        int32_t m_eTransparencyStyle = 0;
        OxaMatrix4 m_matFacing;
        // The light's orthographic projection of the last depth pass, and the shadow matrix: that projection
        // after the light's view, the transform of the depth pass and of the shadow look-ups.
        OxaMatrix4 m_matLightProjection;
        OxaMatrix4 m_matLightViewProjection;
        unsigned int m_uiShadowTexture = 0; // the depth map of the last depth pass; owned by the tree window
        // Raised by a stitch node whose texture blend previews while neither it nor its generator is selected;
        // the window shows a notice for the frame and clears it at the frame's end.
        bool m_bStitchPreviewNotice = false;
        // Set: stitch nodes show their state icon only while they or their generator are selected.
        uint8_t m_ucStitchIconsSelectedOnly = 0;
        // Messages of the computation for the view's overlay; emptied after each frame has shown them.
        std::vector<std::string> m_vecOverlayMessages;
        // Notices of the frame for the view's overlay; emptied after each frame has shown them.
        std::vector<std::string> m_vecNotices;
        // Polygons of fronds and fins and of leaf meshes that the post-processing takes away.
        int32_t m_nFrondPostReduction = 0;
        int32_t m_nLeafMeshPostReduction = 0;
        // The overlay's notices of growth and collision: growth on while generator-based geometry forces act,
        // collision switched off for growth, and whether the view menu hides no geometry.
        bool m_bGrowthActive = false;
        bool m_bGeneratorGeometryForces = false;
        bool m_bCollisionOffForGrowth = false;
        bool m_bAllGeometryVisible = true;
        float m_vecViewPosition[6] = {}; // camera position, then view direction, of the last shader transform
        float m_aViewValues[4] = {};
        float m_aRenderValues[12] = {};
        SModelStatistics m_sStatistics[2];

        // The model's wind parameter block (type 8 at first), refilled from the wind object.
        SWindConfig m_sWindConfig;
        bool m_bWindScalesNeeded = false; // the next compute measures the wind level scales again
        bool m_bOffscreenRender = false;  // set while the model is drawn into an offscreen picture
        // Lets every generator switch its wind properties to the active wind type and recompute.
        void RefreshWindProperties();
        // Writes the generators' games wind weights from the wind level lengths (written to pLengths, four
        // values, when not null).
        void SetupWindLevelCurves(int nMode, float* pLengths);
        // The longest path of branch lengths from a node of each wind level 1 to 4 (written to pLengths when
        // not null); fronds add no length.
        void MeasureWindLevelLengths(float* pLengths);
        // fStart plus the longest chain of displayable measure lengths from the node down its display children.
        static float MeasureLongestPath(CNode* pNode, float fStart);

        // Compute set-up, finish, growth and bones of a recomputation.
        // The subdivision step of ComputeModel: cages and roots first, by generator level.
        void ComputeSubD();
        // Marks the generators a selection-mode Geometry force takes, and those of the selection-mode Geometry
        // forces their force records name, each generator once.
        void MarkForceSelectedGenerators(CForceObject* pForce, std::set<CGenerator*>& setVisited);
        // Rebuilds the bone list from the node tree (not during a degraded recomputation).
        void BuildBoneHierarchy();
        // A new bone record in the bone list, with the next bone ID, hung below pParentBone (when given).
        SBone* AddBone(SBone* pParentBone);
        std::vector<std::unique_ptr<SBone>> m_vecBones; // record 0: the root bone (ID 0)
        // Interaction degradation: the two switches the root node pushes, and the state of this and the
        // previous recomputation. A degraded recomputation refreshes the generators up to m_nMaxDrawLevel only.
        bool m_bDegradationEnabled = false;         // "Interactive Degradation:Enabled"
        bool m_bLowDetailNavigationEnabled = false; // "Interactive Degradation:Low detail navigation"
        bool m_bDegradedNow = false; // the running computation is a reduced one during an interactive edit
        bool m_bFullComputePending = false; // the first recomputation after a degraded one resets every node
        bool m_bDegradedLastTime = false;
        bool m_bLowDetailNavigation = false;
        CNode* m_pManipulatedNode = nullptr;        // the node being manipulated in the view; null when none
        CNode* m_pComputeManipulatedNode = nullptr; // the manipulated node when this recomputation started
        bool m_bSynchronousCompute = false; // batch work computes synchronously: no progress reports
        // Hand-drawn node -> the control point after which a new one is inserted at the next recomputation.
        std::map<CNode*, int32_t> m_mapControlPointInserts;

        // Collision pass and restores (TreeModelCollision.cpp, TreeModelRestores.cpp, AmbientOcclusion.cpp).
        // The settings are saved with the model; the pass fills the map and leaves it filled until the next
        // pass. The running counters (culled polygons of anchored records, then of no-anchor records) are
        // written by the pass; FinishCollision publishes them for the statistics.
        bool m_bSphericalTests = false;    // every leaf-against-leaf test is a sphere test
        float m_fClusterPlaneScale = 0.0f; // above 0 runs the cluster pass
        CollisionMap m_mapCollision;
        int32_t m_nCulledPolygons = 0;
        int32_t m_nCulledNoAnchorPolygons = 0;
        int32_t m_nPublishedCulledPolygons = 0;
        int32_t m_nPublishedCulledNoAnchorPolygons = 0;
        // Shade pruning's grid (lookup 5); SampleVisibility reads it over the drawn geometry's padded box and
        // answers 1 while it is empty.
        SVisibilityGrid m_sShadeVisibility;
        float SampleVisibility(const OxaVec3& vecPoint) const;
        // Ambient occlusion (AmbientOcclusion.cpp). The levels of detail's grid (lookup 0) and the occlusion
        // grid (lookups 1-4); the occlusion values live in the fourth position component of every render
        // vertex of the generators' and occluding Geometry forces' buffers.
        SVisibilityGrid m_sLodVisibility;
        SVisibilityGrid m_sAoVisibility;
        void ComputeAmbientOcclusion();
        void ClearAmbientOcclusion();
        void ComputeVisibilityInfo(SVisibilityInfo& sInfo, const std::vector<CSkin*>& vecSkins) const;
        // Model drawing (TreeModelDrawing.cpp). The alpha state of pass 0 by the transparency style, the shadow
        // pass and the render mode; the visibility render keeps the state as it is.
        void ApplyTransparencyStyle();
        // The length of a Geometry force's vertex frames for its scale axes and uniform scale: 1 over the
        // smallest scaled axis, or that value itself when it is zero or negative.
        static float VertexFrameLength(const float afScale[3], float fUniform);
        // The view's two passes: pass 0 the geometry (also the shadow-map, picking and visibility renders), pass 1
        // the overlays, outlines and trim range. Nothing without a current GL context.
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override;
        // Pass 1 outlines the selection; the view's corner marks would only hide it.
        void DrawSelection(int nFlags, int nPass, SViewState* pViewState) override {}
        // The view never walks the node tree for world matrices.
        bool IsTraversalLeaf() override { return true; }
        // A changed "Growth" curve while the timeline drives growth recomputes the whole tree.
        void PropertiesChanged() override;
        // Called by the view with the object under the mouse; a change rebuilds the hover lists at the next draw.
        void SetHoverObject(OxaDisplayObject* pObject);
        // Draws the branch generators whose level lies in [nLowest, nHighest] (whatever m_nMaxDrawLevel says) with
        // the pass code in the range colour; a further draw level follows while the last generator drawn asks.
        void DrawBranchLevelRange(int32_t nPassCode, int32_t nLowest, int32_t nHighest);
        OxaDisplayObject* m_pHoverObject = nullptr; // a generator, a node or null
        // The view is being dragged (orbit, pan, zoom or a drag-select): set by the tree window's mouse moves,
        // cleared by the next move or release, by every per-frame update and by the subdivision pass.
        bool m_bNavigating = false;
        // How far the tree is ghosted while the display's manipulator is in use: 0.35 x (1 - its fade-in) when
        // the display reports it active, 0 otherwise and without a display.
        static float ManipulatorGhostAmount(OxaDisplaySystem* pDisplay);
        float m_fDrawGhost = 0.0f; // the amount the geometry pass now drawing ghosts the tree by; 0 none
        int32_t m_nMaterialUnderCursor = -1; // of the solid mesh the cursor depth probe met last; -1 none
        bool m_bHoverBuffersDirty = false;          // the hover lists are rebuilt at the next pass 1
        bool m_bScribed = false;                    // the render mode outlines every triangle edge
        float m_fFrameTime = 0.0f; // milliseconds between the two latest pass-0 draws of the process
        double (*m_pfnFrameClockMs)() = nullptr; // the frame time's clock in milliseconds; null: the steady clock
        // Undo what leaf and proxy collision did to the whole model, with progress: leaves back to their
        // computed positions, every node of a leaf-type generator un-culled, every proxy un-culled. Each
        // stops a running collision pass first.
        void RestoreLeafPositions();
        void RestoreCulledLeaves();
        void RestoreProxies();

        // Read by the root and branch node types.
        // The draw flag (in m_uiDrawFlags) that shows the ground's surface mapping.
        static constexpr uint32_t c_uiDrawSurfaceMapping = 0x200;
        // While set, a branch's recompute marking does not reach its stitch parent.
        bool m_bKeepStitchParents = false;

        // Shaders, wind advance, synchronous compute, mesh shaders, picking and model utilities
        // (TreeModelShaders.cpp, TreeModelWind.cpp, TreeModelSynchronous.cpp, TreeModelMeshShaders.cpp,
        // TreeModelPicking.cpp, TreeModelUtilities.cpp).
        // Builds every program of m_aGeometryKinds and m_aMeshPrograms from the render mode; true when built
        // or when no GL work is possible; false when a build failed and was reported or abandoned.
        bool LoadShaders();
        // The common define block: shadow samples, the wind modeller lines, the legacy wind options of a
        // legacy wind type, the screenshot assist.
        std::string BuildShaderHeader() const;
        // The lines LoadShaders adds to it: one "GV_WIND_SHADER_MODE_" line per wind type (1 for nWindMode, else
        // 0), a blank line, then the tone mapper's define.
        static std::string BuildShaderModeDefines(int nWindMode, int nTonemapper);
        std::string m_strRenderMode; // the render-mode file; LoadShaders takes "Lit.fx" (else the first) when empty
        int32_t m_nScreenshotAssist = 0;
        // Brings the wind to the moment about to be drawn and publishes the active wind block.
        void AdvanceWind(bool bWindOff);
        // The wind blows in the view: not switched off (m_bWindOff), the wind object there and enabled, and the
        // timeline not driving it.
        bool IsWindOn();
        bool m_bWindOff = false;
        bool m_bWindTimeFixed = false; // renders of frame series step the wind to m_fFixedWindTime
        float m_fFixedWindTime = 0.0f;
        bool m_bSynchronous = false; // a synchronous computation (or a frame-series render) is running
        // The wind step AdvanceWind runs; replaceable so that its calls can be observed.
        void (*m_pfnStepWind)(SWindConfig& sConfig, bool bAdvance, float fTime) = nullptr;
        // Brings a loaded model to its drawn state in one call in the calling thread (batch jobs). A job that reads
        // no ambient occlusion passes false: the visibility grid is then not rendered (a game export renders its
        // own when it builds its geometry).
        void ComputeSynchronously(int nValue, bool bAmbientOcclusion = true);
        // Builds the display buffers a synchronous computation left out (it builds none unless its collision pass
        // draws them): what draws the tree or reads the bounds counted from them calls it first. Does nothing
        // when none are owed (every interactive model).
        void BuildOwedDisplayBuffers();
        int32_t m_nSynchronousValue = 0; // the value of the last synchronous computation
        bool m_bDisplayBuffersOwed = false; // a synchronous computation with graphics left the buffers unbuilt
        // The nodes and vertices the running computation may still make; reset when a recomputation starts.
        CComputeBudget m_cComputeBudget;
        bool m_bGlStateSet = false;      // the synchronous computation prepared the GL state
        bool m_abDrawRefresh[2] = {};    // the views refresh what they draw
        // Shader set-up for a force mesh (material, object matrix, optional colour) and for the previews.
        void SetupMeshShader(int nMaterialId, const OxaMatrix4& matObject, int nHasColour, const float* pafColor);
        void UsePreviewShader();
        bool m_bAxisConversion = false; // the mesh transform is Obj x m_matAxisConversion
        OxaMatrix4 m_matAxisConversion;
        // Gram-Schmidt on the x, y, z of stored rows 0 to 2 in order; a row of length 0 becomes (0, 0, 0). The
        // rows' fourth components and row 3 stay.
        static void OrthonormalizeRows3(OxaMatrix4& matrix);
        // What lies under a pixel of the view: generator, node and depth; outputs null when nothing.
        void PickAtPixel(CGenerator*& pGenerator, CNode*& pNode, float& fDepth, const SViewportCamera& sView, int nX,
                         int nY, bool bPickNode, bool bBranchMeshesOnly);
        // Slot and item index of the last picked draw item; for a batched generator its material and the pick
        // kind 4 (a material).
        int32_t m_anPickedElements[2] = {-1, -1};
        CNode* m_pNodeUnderMouse = nullptr;        // the node of the last pick; borrowed
        // The material slot the property pane shows (an index among the node type's multi-material records);
        // asset drops on the view go to that slot. -1: none.
        int32_t m_nCurrentMaterialSlot = 0;
        // Debug marks of the force evaluation, emptied by the compute pass; safe from many threads.
        void AddForceDebugMark(const SForceDebugMark& sMark);
        std::vector<SForceDebugMark> m_vecForceDebugMarks;
        // Whether the 3D view draws the force debug marks ("Force debug:Enabled" of the window).
        bool m_bShowForceDebug = false;
        // The spine debug display: while the switch is on, a selected branch (or one of a selected generator)
        // leaves marks of its growth; the debugged node also shows its forces at the chosen spine point.
        uint8_t m_uSpineDebug = 0;
        CNode* m_pSpineDebugNode = nullptr;
        int32_t m_nSpineDebugPoint = 0;
        // A name no scene camera (geometry capture) carries: numbered on from the proposal while taken.
        std::string MakeUniqueCameraName(const std::string& strName) const;
        std::string MakeUniqueGeoCaptureName(const std::string& strName) const;
        void GetSelectedGenerators(std::vector<CGenerator*>& vecGenerators) const;
        static bool HasSelectedControlPoint(const std::vector<CControlPoint*>& vecPoints);
        // Regenerates the base generators after a projector changed.
        void RefreshBaseGenerators();

    private:
        // The compute set-up's steps: generator states, forces and the pending control-point inserts.
        void RefreshGeneratorStates();
        void RefreshForces();
        void ApplyControlPointInserts();
        void ApplyInteractionDegradation();
        void PrepareGeneratorsForCompute();
        // Every generator's vertex buffers and the forces' mesh records start afresh; a GL context is current.
        void ResetAllVertexBuffers();

        // Node computation helpers: the budget test of the running step, the forces' generator geometry, the
        // forces acting on a generator about to compute, and the finishing of a completed computation.
        bool IsComputeStepOverBudget() const;
        void RegisterForceGeometry();
        void CollectActingForces(CGenerator* pGenerator);
        void FinishNodeComputation(bool& bChanged);

        // The steps of Draw (TreeModelDrawing.cpp). The pass loop runs the pass code over the compute order,
        // level by level while a generator asks for a further draw level (ten at most), over the generators
        // pfnTakes accepts.
        void DrawGeometryPass(const SViewportCamera& sView);
        void DrawOverlayPass(const SViewportCamera& sView);
        void DrawPassLoop(int32_t nPassCode, bool (*pfnTakes)(const CTreeModel& model, CGenerator& generator));
        void DrawForceVertexFrames();
        void DrawSelectionOutline();
        void DrawHoverOutline(const SViewportCamera& sView);
        void DrawTrimRange();

        CAssets m_cAssets{this};
        std::vector<CNode*> m_vecPrunedNodes;
        // Held by pointer so that users of the model do not see the thread class.
        std::unique_ptr<CCollisionThread> m_pCollisionThread;
};

// Adds a node the user placed by clicking on the parent's surface at vecPoint, looking along vecDirection:
// sets its placement values, names it "<generator>.<instance count>", adds it to its generator and below the
// parent, gives it the seed and the parent's scale, computes its values and lets it place itself. The surface
// normal there goes to vecNormal: the negated unit normal of the parent surface the ray from just before the
// point hits, or vecDirection unchanged when the ray misses.
void AttachNodeAtPoint(CNode* pNode, CNode* pParent, uint32_t uiSeed, const OxaVec3& vecPoint,
                       const OxaVec3& vecDirection, OxaVec3& vecNormal, float fStartPercent, float fAngleStartPercent);

// Adds a node the user drew by hand from the parent: attached where the stroke meets the parent (the ray from the
// eye through the stroke's first point, or along vecDirection when that is not zero), as AttachNodeAtPoint names,
// links and seeds it, with its spine from the stroke (a default straight spine for a stroke of one point).
// vecUsed receives the direction of the attachment (AttachNodeAtPoint's normal). Nothing happens for an empty
// stroke, a node without a generator or no parent; vecUsed is then vecDirection.
void AttachDrawnNode(CNode* pNode, CNode* pParent, uint32_t uiSeed, const std::vector<OxaVec3>& vecStroke,
                     const OxaVec3& vecEye, const OxaVec3& vecDirection, OxaVec3& vecUsed, float fStartPercent,
                     float fAngleStartPercent);
