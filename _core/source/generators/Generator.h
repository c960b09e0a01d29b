#pragma once
// CGenerator: one box of the generator graph. It owns its template node, its generation modes and the
// property records of its node type, and lists the node instances it generated on the instances of its
// parent generators (the node tree owns the instances).
#include "generators/BaseReference.h"
#include "nodes/core/PropertyRecord.h"
#include "oxacommon/CohesionNoise.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/MessageCollector.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaGuid.h"
#include "oxacommon/OxaInput.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <atomic>
#include <boost/container/container_fwd.hpp>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CForceObject;
class CGenerationAlgorithm;
class CNode;
class CSkin;
class CSplineProperty;
class CTreeBuffer;
class CTreeModel;
class OxaMultiProperty;
class OxaPropertyContainer;
class OxaXMLInterface;
struct SAssetEntry;
struct SGeometryKindShaders;
struct SChildPlacement;

using ChildPlacementQueue = boost::container::deque<SChildPlacement>;

// One force acting on the generator; the node instances keep one force entry per record, in this order.
struct SForceRecord
{
        OxaPropertyContainer* m_pOwner = nullptr; // the generator holding the strength property
        CSplineProperty* m_pStrength = nullptr;   // "Forces:" followed by the force name
        CForceObject* m_pForce = nullptr;
        SGuid m_guidForce;
        std::string m_strForceName;
        std::string m_strPrefix;
        bool m_bEnabled = false; // the strength property's Enabled option
        // The index in the force's behaviour list of the behaviour the strength property names; set by the
        // model before each computation.
        int32_t m_nBehaviorIndex = 0;
};

// One weighted material of a node: a material, its weight and the UV area it uses (-10 the whole map).
struct SSeasonMaterial
{
        int32_t m_nMaterialId = 0;
        float m_fWeight = 0.0f;
        int32_t m_nUvArea = -10;
};

// The direction "Generation:Shared:Mesh alignment" chooses for a node placed on a mesh: 1 to 3 the given
// normal, tangent or binormal, 4 to 6 the axes of the parent frame, 7 to 9 the model axes. False, with the
// output untouched, for "None" (0), any other value or a null property.
bool GetMeshAlignmentDirection(OxaProperty* pMeshAlignment, OxaVec3& vecOut, const OxaVec3& vecNormal,
                               const OxaVec3& vecBinormal, const OxaVec3& vecTangent, const OxaMatrix3& matFrame);

class CGenerator : public OxaInput, public CGrovanithBaseObject
{
    public:
        static constexpr int c_nModeCount = 10;
        // The source of the current time (seconds) behind the time-seeded property defaults.
        using TimeSource = int64_t (*)();

        // Builds the generator for one node type: its ten generation modes, its own generation, force and
        // random-seed properties and one derived property per property record of the template, all set to
        // their defaults. Without a template only the properties that need none exist, and computing for the
        // generator stays disabled.
        explicit CGenerator(CTreeModel* pTreeModel = nullptr, CNode* pTemplateNode = nullptr);
        // Deletes the generation modes and the batched template; the instances belong to the node tree.
        ~CGenerator() override;
        CGenerator(const CGenerator&) = delete;
        CGenerator& operator=(const CGenerator&) = delete;

        // Replaces the clock of the time-seeded defaults (null restores the system clock); returns the
        // previous one.
        static TimeSource SetTimeSource(TimeSource pfnTime);
        // The wall clock (milliseconds) behind the time slices of the node computation; replaceable (null
        // restores the steady system clock), returns the previous one.
        using WallClock = double (*)();
        static WallClock SetWallClock(WallClock pfnClock);
        static double GetWallClockMs();

        // Deletes the instances with their subtrees, then releases the properties.
        void Release() override;
        // With a template whose instances follow its selection, every instance takes the state too.
        void SetSelected(bool bSelected) override;
        // The class identity is the template node's: its type GUID and class name; none without a template.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override;
        // The editor state of the generation editor ("Extra" element of the model file).
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;
        void OnPropertyAction(OxaProperty* pProperty) override;
        bool IsActionProperty(OxaProperty* pProperty) override;
        // A property name may be used once per generator: a second property of that name is refused.
        bool InsertProperty(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        bool GetUvAreaName(int nMaterialId, int nAreaIndex, std::string& strName) override;
        bool IsRandomSeedProperty(OxaProperty* pProperty) override;
        // The template node's tabs, decided over this generator's properties; the list as it is without one.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;
        SMessageCollector* GetMessageCollector() override { return &m_sMessageCollector; }
        // A generator has no place in space of its own.
        bool HasLocalMatrix() override { return false; }
        void SetHidden(bool bHidden) override;
        void ToggleHidden() override;

        // The tree model that owns the generator; null means no generation information.
        CTreeModel* GetTreeModel() const { return m_pTreeModel; }
        void SetTreeModel(CTreeModel* pTreeModel) { m_pTreeModel = pTreeModel; }
        // The depth of the generator in the graph: 0 for the root's generator.
        int GetLevel() const { return m_nLevel; }
        void SetLevel(int nLevel) { m_nLevel = nLevel; }
        // Zero: nothing in this system writes it.
        const uint8_t* GetEditorRecord() const { return m_aucEditorRecord; }
        // The template binds its icon; without a template an internal error is printed.
        void BindIcon();
        bool IsRootGenerator() const { return m_bIsRootType; }

        // The current generation mode (selected by "Generation:Mode"), or null while it has no object.
        CGenerationAlgorithm* GetCurrentMode() const;
        int GetCurrentModeIndex() const { return m_nCurrentMode; }
        // The clamped value of "Generation:Mode" becomes the current mode.
        void UpdateCurrentMode();
        // Mode object n (0 to 9), or null.
        CGenerationAlgorithm* GetMode(int nMode) const;
        // Takes ownership of a mode object for mode slot n (deleting the previous one).
        void SetMode(int nMode, CGenerationAlgorithm* pMode);

        // Node lists. The lists may hold empty slots (null) between compactions; every walk skips them.
        // Lists the node (as visible) and gives it one force entry per force record, in order; a force acts on
        // the node by default when its record is enabled, "Forces:Allow forces" is on and the template is not
        // the root type.
        void AddNode(CNode* pNode);
        // Empties the node's slots; the first and the last slot of each list stay occupied. Removals in list
        // order cost one slot test each; a removal that had to walk past 101 or more empty slots compacts.
        void RemoveNode(CNode* pNode);
        // Drops the empty slots of both lists when removals left some.
        void CompactNodeLists();
        // Refills the visible list with every listed node that is neither hidden nor concealed.
        void CollectVisibleNodes();
        // Deletes every instance with its subtree (taken out of its parent first) and empties both lists; a
        // base-reference generator first drops the stored placements of every generator of the model.
        void ClearNodes();
        // Empties the messages and marks every visible instance dirty (with bUpdateVisibleState also its
        // shown-in-hierarchy state).
        void InvalidateNodes(bool bUpdateVisibleState);
        // Empties the message collector's per-thread lists and merged messages.
        void ClearMessages();
        // Marks every occupied slot of the visible list dirty.
        void InvalidateVisibleNodes();
        // Clears the in-vertex-buffer state of every instance.
        void MarkNodeGeometryAsUnreported();

        // Appends this generator's child placements on one parent node to the queue: from the parent's anchors,
        // the projector hits and reference nodes of a base generator, the current mode plus the parent's
        // click-placed children, or one fixed placement; then knockout, force-mesh containers, extend-parent
        // children, the clip window and the final pass (seeds, rotation and position offsets). uiSeedOffset
        // is the parent's seed offset, fFactor its length measure; bBatched is set only by the batched
        // template generating its instances.
        void GenerateNodeInstances(uint32_t uiSeedOffset, ChildPlacementQueue& queue, CNode* pParent, bool bBatched,
                                   float fFactor);
        // -2 when the template takes no click-placed children, else the clamped "Generation:Shared:Click place".
        int32_t GetClickPlaceMode() const;
        // Fills one node's per-node values from the generator: its seed and, with bForcesChanged or bAll,
        // its force entries' strengths and allowed flags. A hidden or culled node is left alone.
        void ComputeNodePropertyValues(CNode* pNode, bool bForcesChanged, bool bAll);
        // True on a thread while ComputeNodePropertyValues fills a node's values in full (bAll), false while the
        // change pass hands a node only the records that changed: node types whose values trigger actions
        // tell a user's change from a refresh of the same values with it.
        static bool IsFillingAllValues();
        // The property change pass: decides from the changed properties how much is redone (new per-node
        // values, recomputed or regenerated nodes, recomputed parents) and marks it; runs on the first read
        // of a property after a change.
        void PropertiesChanged() override;
        // The value of record i for one node (seed-driven draws, curve evaluation, group rows). nMasterRow
        // carries the master group row of this node from its master record to the records that share it.
        void UpdateMaterialSumPerNode(CNode* pNode, int nRecord, int& nMasterRow);
        // A property's value for an existing node: the parent-curve product over the node and its ancestors,
        // then the variance drawn from the cursor (null: none).
        float EvaluatePropertyForNode(CNode* pNode, CSplineProperty* pProperty, unsigned* pCursor,
                                      float fCohesionOffset) const;
        // A property's value for a child about to be placed on the parent at range position x.
        float EvaluatePropertyAtParentPosition(CNode* pParent, CSplineProperty* pProperty, unsigned* pCursor, float x,
                                               float y, float fCohesionOffset) const;
        // New values for "Random Seeds:Generation" (kept next to stitching), "Random Seeds:Forces" and every
        // seed slot: drawn from the cursor when given, else from rand().
        void RandomizeSeeds(unsigned* pCursor, bool bNoUndo);
        // Empties the messages and makes every generator feeding this one generate its children again.
        void RequestRecompute();
        // Marks the instances for regeneration of their children and the generator for compute.
        void MarkForRecompute();
        // The derived property of a record, or null (with an internal error) when the index is out of range.
        OxaProperty* GetPropertyByIndex(uint32_t uiIndex) const;
        // Set while a change pass found only appearance-only changes.
        bool IsAppearanceOnlyChange() const { return m_bAppearanceOnly; }
        // Prepares the generator for a compute pass; true when its nodes need computing (always with bForced,
        // the needs-compute flag, no visible instance, a dirty one or changed geometry).
        bool BeginComputePass(bool bForced);
        // One time-limited step of the pass: computes the instances from the next node index on (serially in
        // sibling order, one by one when there are few, else in parallel chunks of one instance per thread),
        // then deletes the children the computation pruned. bChanged is set when a node did work. A stop
        // comes once more than 300 ms have passed since dReferenceMs, or with bStyleOne since this step began
        // (30 ms during a view drag, 1000 ms in long slices, none in unlimited ones). True when finished.
        bool ComputeNodesQuantized(bool& bChanged, double dReferenceMs, bool bStyleOne);
        // The same with the step's own start as reference and the model's compute style.
        bool ComputeNodesQuantized(bool& bChanged);
        // Vertex buffers, per level of detail and slot, keyed by {geometry kind, material ID}: kind in signed
        // order, then material in unsigned order. Each buffer carries what the node types add beside it: their
        // tag, the pick ID and the three optional index lists (highlight, second highlight, points).
        struct SVertexBufferKey
        {
                int32_t m_nKind = 0;
                uint32_t m_uiMaterial = 0;
                bool operator<(const SVertexBufferKey& other) const
                {
                    return m_nKind != other.m_nKind ? m_nKind < other.m_nKind : m_uiMaterial < other.m_uiMaterial;
                }
        };
        struct SVertexBufferEntry
        {
                CTreeBuffer* m_pBuffer = nullptr; // owned by the store
                int32_t m_nTag = -1;
                int32_t m_nPickId = 0;
                std::vector<uint32_t> m_vecHighlight;
                std::vector<uint32_t> m_vecSecondHighlight;
                std::vector<uint32_t> m_vecPoints;
                uint32_t m_auiListBuffers[3] = {}; // GL element buffers of the three lists
                int32_t m_anHighlightCounts[2] = {}; // fed by the nodes' statistics counts A and B
                int32_t m_anSecondHighlightCounts[2] = {}; // the same for the second highlight list
        };
        using VertexBufferSlot = std::map<SVertexBufferKey, SVertexBufferEntry>;
        // Sizes the store to the LOD count (deleting it first when the count changes) and empties every buffer;
        // the next build refills everything.
        void ResetVertexBuffers(int32_t nLodCount);
        // Frees every buffer with its GL objects and empties the store.
        void DeleteVertexBuffers();
        // Builds the buffers of one level: empties them when asked, lets the instances add their skins when
        // they have new ones, uploads. Nothing while the geometry did not change or the generator is hidden.
        void CreateVertexBuffers(int32_t nLod, int32_t nLodCount, bool bPartial);
        // Called back by the nodes while the generator refills: adds a skin (may be null: counters only) to the
        // buffer of its key, creating it.
        void AddSkinToVertexBuffer(int32_t nKind, int32_t nSkinArgument, int32_t nTag, int32_t nLod, int32_t nSlot,
                                   uint32_t uiMaterial, CSkin* pSkin, int32_t nCountA, int32_t nCountB,
                                   int32_t nCountC);
        // Draws the buffers of one level for one pass (codes 0 to 10); true when pass 0 met a kind drawn at a
        // higher draw level than nDrawLevel. pnPickCounter: the running pick counter of pass 3.
        virtual bool DrawVertexBuffers(int32_t nPass, int32_t nLod, int32_t nDrawLevel, uint32_t* pnPickCounter,
                                       bool bTransparent);
        // Refills the index lists of the buffers of level nLod from the node skins' recorded ranges. Selection
        // part: the highlight lists (selected nodes and the model's node under edit) and the point lists (the
        // node under edit). Hover part (bHover): the second highlight lists of the model's hovered node, or the
        // whole-highlight flag when the hovered object is this generator. The lists are filled without GL; the
        // filled ones are uploaded when a GL context is current (GeneratorNodeBuffers.cpp).
        void RebuildNodeBuffers(int32_t nLod, bool bHover);
        // Appends every non-empty buffer with its material and whether the template is a leaf type.
        void CollectVertexBuffers(std::vector<CTreeBuffer*>& vecBuffers, std::vector<uint32_t>& vecMaterials,
                                  std::vector<bool>& vecLeafFlags);
        // Hide-all and show-all of the instances (show-all also clears their concealed state); the root
        // generator is left alone.
        void HideAllNodes();
        void ShowAllNodes();
        // The generation editor's state taken over by a generator that replaces this one.
        void CopyEditorStateTo(CGenerator& target);
        // The depth of the subdivision chain from this generator down.
        int32_t CountSubDLevels(bool bFirst, bool bState);
        // Marks which generators take part in subdivision, from this one down.
        void PropagateSubDFlag(bool bInherited);

        // Forces, asset choices, asset drops, collections and season materials.
        // Lets the generator react to a changed scene object; objects that are not the force of a record are
        // ignored. A force marks the nodes it acts on (unless its mesh is this generator's own geometry) and
        // keeps the strength's behaviour reference valid.
        virtual void ForceChanged(OxaPropertyContainer* pObject);
        // Brings the force records, their strength properties and the nodes' force entries in step with the
        // model's force list (model order): forces gone from their position lose theirs, renamed forces take
        // the new name, and forces at the end of the list without a record get one.
        virtual void UpdateForceProperties(const std::vector<CForceObject*>& vecForces);
        // The material, roughness, mesh and mask choices take the asset library's list as their options; a
        // choice whose asset left the library falls back to its kind's default. Nothing changes while the
        // records and the derived properties are out of step.
        virtual void UpdateMaterialProperties(const std::vector<SAssetEntry>& vecMaterials);
        virtual void UpdateRoughnessProperties(const std::vector<SAssetEntry>& vecMaps);
        // Also rebuilds the "Generation:Collections:" switches from the collection meshes of the list.
        virtual void UpdateMeshAssetProperty(const std::vector<SAssetEntry>& vecMeshes);
        virtual void UpdateMaskProperties(const std::vector<SAssetEntry>& vecMasks);
        // The Mesh column of one group: "Any", "Primary", "Not the primary", then the cut-out meshes of each
        // entry's material. Unless objects are being pasted, an entry whose choice is not among them falls
        // back to "Any" and, unless bKeepMaterials, to Material 0.
        void UpdateManyMeshAssetProperty(OxaProperty* pProperty, bool bKeepMaterials);
        // Appends the mask of every "Generation:Masks" entry (-1 for "None").
        void GetMaskIndices(std::vector<int>& vecOut);
        // Drops onto the group of record nPropertyIndex (nothing for an index out of range). A material goes
        // to every entry (bAllEntries), else to the entries holding nOldId, else to every entry of a selected
        // generator or the unset entries of another one; with the Alt key, bNewEntry or no entry to take it, a
        // new entry gets it. The generator then calculates at once and its visible nodes recompute.
        void AssignMaterial(int nOldId, int nNewId, int nPropertyIndex, bool bAllEntries, bool bNewEntry);
        // Sets a derived integer property (a dropped displacement map and the like), then recomputes as a drop.
        void SetPropertyIntByIndex(int nValue, int nPropertyIndex);
        // A dropped mesh: into a new entry (Alt key, bNewEntry or no entry), every entry (nOldMeshId -1 or
        // bAllEntries) or the entries holding nOldMeshId with material nMaterialId.
        void AssignMeshAsset(int nMaterialId, int nOldMeshId, int nNewMeshId, int nPropertyIndex, bool bAllEntries,
                             bool bNewEntry);
        // A dropped mask: a new "Generation:Masks" entry, recorded as the undo step "dropped mask".
        void AddMask(int nMaskId);
        // The collection IDs whose "Generation:Collections:" switch is on; whether any is on.
        void GetCollectionIndices(std::vector<int>& vecOut) const;
        bool BelongsToAnyCollection() const;
        // The weighted materials of the group of record uiRecordIndex for one node at its season (a material
        // group expanded into its members), filtered by the entries' "First" placement; returns the total
        // weight. Runs on the node computation's workers: it never calculates the generator, which the
        // computation brings up to date beforehand.
        float GetSeasonMaterialForNode(unsigned uiRecordIndex, CNode* pNode, std::vector<SSeasonMaterial>& vecOut,
                                       bool bFirst) const;

        // A new curve property with the curve defaults, inserted into this generator's list; null when the
        // generator refuses it.
        CSplineProperty* AddSplineProperty(const std::string& strName);

        // One Boolean switch per collection, named prefix + collection name, in the collections' order; a
        // switch keeps its state across rebuilds by collection ID, a new collection starts off.
        struct SCollectionEntry
        {
                int32_t m_nCollectionId = 0;
                OxaProperty* m_pProperty = nullptr;
                int32_t m_nValue = -1;
        };
        struct SCollection
        {
                std::string m_strName;
                int32_t m_nCollectionId = 0;
        };
        static void RebuildCollectionProperties(OxaPropertyContainer& container, std::vector<SCollectionEntry>& vecEntries,
                                                const std::vector<SCollection>& vecCollections,
                                                const std::string& strPrefix);

        // Forces by name (exact comparison, record order): the force's packed colour (-1 without a match),
        // the force object (null), and selecting it in the active tree window (nothing without a match).
        int32_t GetForceColorByName(const std::string& strName) const;
        CForceObject* FindForceByName(const std::string& strName) const;
        void SelectForceByName(const std::string& strName);

        // Collapse animation of the generation editor.
        // Hides the generator and its descendants into the point, or shows them from it (the showing stops
        // below a collapsed generator).
        void SetHiddenByCollapse(bool bHidden, const OxaVec2& vecPoint);
        // Moves a collapsed generator's box towards its target and lets every descendant follow.
        void AnimateCollapse(float t);
        // The box opacity at animation time t; a finished fade ends the fade policy.
        float GetFadeFactor(float t);

        // The derived properties, indexed by record index; null where the container refused one.
        const std::vector<OxaProperty*>& GetDerivedProperties() const { return m_vecDerivedProperties; }
        const std::vector<SPropertyRecord>& GetPropertyRecords() const { return m_vecPropertyRecords; }
        // The per-seed properties, in the template's seed order.
        const std::vector<OxaProperty*>& GetSeedProperties() const { return m_vecSeedProperties; }

        CNode* m_pTemplateNode = nullptr; // null: computing for this generator is disabled
        std::vector<CNode*> m_vecNodes;   // every node instance, in generation order; may hold empty slots
        std::vector<CNode*> m_vecVisibleNodes; // the instances that are not hidden; may hold empty slots
        // The generation editor's order of the instances: indices into m_vecNodes, each taken modulo the
        // instance count where it is read. Selecting "first child" in node mode prefers the children it lists.
        std::vector<int32_t> m_vecOrderedIndices;
        bool m_bCompactionPending = false;     // the lists hold empty slots left by RemoveNode
        std::vector<SForceRecord> m_vecForceRecords;
        std::string m_strForcePrefix = "Forces:"; // name prefix of the force strength properties
        std::vector<SBaseReference> m_vecBaseReferences;
        bool m_bClearBaseReferences = true; // ClearNodes of a base-reference generator drops every generator's
        SMessageCollector m_sMessageCollector;
        // Shape control: how deep below this generator the shape control it carries reaches (written by the
        // shape-control pass, read by the branch nodes' shape-control answers); 0 none.
        int32_t m_nShapeControlDepth = 0;
        bool m_bDisabled = false;    // transient: the nodes draw no overlay and build no bones
        // A mesh of the generator takes its wind from the spines grown below it; set by the nodes' computation.
        std::atomic<bool> m_bWindFromSpines{false};
        bool m_bNeedsCompute = true; // the nodes need computing
        bool m_bFullRefill = true;   // the nodes re-add every skin at the next buffer build
        // The nodes' geometry changed since the buffers were built; set by the node computation from many
        // threads at once.
        std::atomic<bool> m_bGeometryChanged{true};
        // The generator's messages changed; set by the node computation from many threads at once.
        std::atomic<bool> m_bMessagesChanged{false};
        bool m_bVisibilityChanged = false; // a node was hidden or shown since the buffers were built
        int32_t m_nSelectedNodes = 0;      // the number of the generator's nodes whose selected bit is set
        CNode* m_pBatchedTemplate = nullptr; // owned: the one batched node of a batched generator, or null
        bool m_bAnchorsInUse = false;        // the instances are being placed at anchor points

        // Editor state of the generation editor.
        bool m_bHasDescendants = false;   // the generator has child generators
        bool m_bHandDrawn = false;        // the nodes are drawn by hand; the generator does not generate
        bool m_bHandDrawnTarget = false;  // receives new hand-drawn nodes among its siblings
        bool m_bHandDrawnSource = true;
        bool m_bEverBeenLinked = false;
        OxaVec2 m_vecCollapseTarget = OxaVec2(0.0f, 0.0f); // where a collapse animation moves the box
        OxaVec2 m_vecAnimationStart = OxaVec2(0.0f, 0.0f);
        OxaVec2 m_vecBoxPosition = OxaVec2(0.0f, 0.0f);
        bool m_bCollapsed = false;        // the box is collapsed: its descendants are hidden into it
        bool m_bHiddenByCollapse = false; // an ancestor box is collapsed
        int32_t m_eFadePolicy = 0;        // 0 none, 1 fading in, 2 hidden, 3 fading out
        int32_t m_nOrderValue = 0;        // order of the box among its siblings
        bool m_bLeafOnlyBelow = false;    // every generator below is of a leaf kind (or there is none)
        bool m_bBeingDragged = false;     // part of the running box drag; not drawn in place
        float m_fForceDotCounter = 0.0f;  // the editor's running count of force dots drawn for the box
        std::vector<std::string> m_vecNoteLines; // note lines the editor shows under the box
        int32_t m_nMaPass = 0;
        bool m_bSetForegroundIconColor = false;
        OxaVec4 m_vecForegroundIconColor = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        bool m_bSetBackgroundIconColor = false;
        OxaVec4 m_vecBackgroundIconColor = OxaVec4(0.0f, 0.0f, 0.0f, 0.0f);
        int32_t m_nFirstMultiMaterialRecord = 0; // 0: none seen
        int32_t m_nMasterGroupRow = -1;
        std::vector<SCollectionEntry> m_vecCollectionEntries; // the "Generation:Collections:" switches

        bool m_bDrawsBuffers = true;    // while false the generator generates nothing
        bool m_bComputeHidden = false;  // computes its nodes even when they are hidden
        bool m_bSkipped = false;        // the generator and every generator below it are hidden
        bool m_bNoVisibleChildren = false; // every generator linked below it is hidden
        // Post-compute mark: the nodes computed or changed in this computation, so the batched node places its
        // instances again; cleared when the computation finishes.
        bool m_bBatchedRecompute = false;
        bool m_bUsedByForce = false;    // its geometry feeds a force
        bool m_bForceRegistered = false; // its geometry went to the forces in this computation
        bool m_bHasTreeStructuredChild = false; // a child generator's current mode is tree-structured
        // Vertex buffer store and its flags.
        std::vector<std::vector<VertexBufferSlot>> m_vecVertexBuffers;
        bool m_bSkinRefresh = false;    // the next build empties and refills
        bool m_bPickExcluded = false;   // left out of picking, drawn with the marking constant
        bool m_bOverlayPick = false;    // its nodes' attachment overlays are picked in generator edit mode
        bool m_bInView = true;          // cleared when the draw mask rejects one of its buffers
        bool m_bWholeHighlight = false; // passes 2 and 9 draw whole buffers
        bool m_bSubDPart = false;       // takes part in subdivision
        bool m_bSubDSource = false;
        bool m_bComputeExcluded = false;
        // Set by the model while it computes the generator's nodes in its subdivision step.
        bool m_bComputingSubDPass = false;
        int32_t m_nNodePrimitiveTotal = 0; // primitives of the node kinds drawn, from the last statistics
        // Pass bookkeeping: the pass the generator computes in, the pass in which it was last scheduled
        // (written by the node computation unless m_bKeepComputedPass), and whether that stays fixed.
        int32_t m_nPass = 0;
        int32_t m_nComputedPass = 0;
        bool m_bKeepComputedPass = false;
        int32_t m_nNextNodeIndex = 0;

        // Compute pass state (BeginComputePass, ComputeNodesQuantized).
        bool m_bComputed = false;     // the nodes are computed in the current pass
        bool m_bReset = false;        // the pass must compute the generator; nothing is drawn meanwhile
        bool m_bBuffersReset = false; // the vertex buffers start afresh
        bool m_bStarted = false;      // the pass took its first step
        bool m_bComputeDone = false;  // the pass completed
        bool m_bSerial = false;       // the nodes are computed one after the other in sibling order
        bool m_bFewInstances = false; // at most a quarter of the thread count: one by one in list order
        bool m_bAnyWorkDone = false;  // a node computed in the current step did work
        int32_t m_nThreadCount = 1;
        std::vector<uint8_t> m_vecThreadWork;  // per OpenMP thread: a node it computed did work
        std::vector<OxaBox> m_vecThreadBounds; // per OpenMP thread: bounds of the nodes it computed
        float m_fProgress = 0.0f;              // next node index / instance count, for display
        float m_fElapsedComputeMs = 0.0f;
        double m_dComputeStartMs = 0.0;
        double m_dComputeEndMs = 0.0;
        // The Geometry forces named by the two "Generation:Shared:Force Mesh Containers" strings; a list is in
        // use while its string is not empty.
        std::vector<CForceObject*> m_vecIncludeContainers;
        std::vector<CForceObject*> m_vecExcludeContainers;
        bool m_bUseIncludeContainers = false;
        bool m_bUseExcludeContainers = false;

        // State the model's compute set-up refreshes before each recomputation.
        bool m_bActive = true;             // "Generation:Shared:Active" at the model's resolution, as last seen
        bool m_bAllChildrenHidden = false; // every child generator is hidden or concealed (also without children)
        bool m_bForceSelected = false;     // a selection-mode Geometry force takes it, directly or through others
        int32_t m_nLevelsBelow = 0;        // CountSubDLevels from here, minus 1
        // Creation order of the generators of the process; orders the model's pending set so that runs repeat.
        const uint64_t m_uiCreationSerial = TakeCreationSerial();
        static uint64_t TakeCreationSerial();

        // The noise source of the cohesion term of this generator's curve properties; fixed at construction.
        SCohesionNoise m_sCohesionNoise = CreateGeneratorCohesionNoise();

        // The generator's own properties (null where the container refused one or the template decides
        // against it).
        OxaProperty* m_pModeProperty = nullptr;    // "Generation:Mode"
        OxaProperty* m_pAnchorsProperty = nullptr; // "Generation:Anchors"
        CSplineProperty* m_pFirst = nullptr;
        CSplineProperty* m_pLast = nullptr;
        CSplineProperty* m_pClip = nullptr;
        CSplineProperty* m_pActive = nullptr;
        OxaProperty* m_pPass = nullptr;
        CSplineProperty* m_pRotation = nullptr;
        CSplineProperty* m_pPosition = nullptr;
        CSplineProperty* m_pSink = nullptr;
        CSplineProperty* m_pPruning = nullptr;
        OxaProperty* m_pExtendParent = nullptr;
        CSplineProperty* m_pExtendParentCount = nullptr;
        CSplineProperty* m_pKnockout = nullptr;
        CSplineProperty* m_pResolution = nullptr;
        CSplineProperty* m_pProximityRange = nullptr;
        CSplineProperty* m_pProximityWeight = nullptr;
        OxaProperty* m_pForceMeshInclude = nullptr;
        OxaProperty* m_pForceMeshExclude = nullptr;
        OxaProperty* m_pClickPlace = nullptr;
        int32_t m_nLastClickGroup = 1; // the group of the last click made on one of its nodes
        OxaProperty* m_pMeshAlignment = nullptr;
        CSplineProperty* m_pSizeScalar = nullptr;
        OxaMultiProperty* m_pMasks = nullptr;
        OxaProperty* m_pAllowForces = nullptr;
        OxaProperty* m_pGenerationSeed = nullptr; // "Random Seeds:Generation"
        OxaProperty* m_pForceSeed = nullptr;      // "Random Seeds:Forces"
        OxaProperty* m_pRandomizeAll = nullptr;
        OxaProperty* m_pSeedStyle = nullptr; // "Random Seeds:Style"; only where the block sits inside the order

    private:
        void CreateGenerationProperties();
        void CreateDerivedProperties();
        void AddRandomSeedBlock(bool bFull);
        void ApplyDefaults();
        void ApplyRecordDefaults();
        // Removes the node from one list; -1 when it was not found there. The hint is tried first.
        int RemoveFromList(std::vector<CNode*>& vecList, CNode* pNode, int64_t nHint, bool bUseCache,
                           size_t& nEmptyPassed);
        bool IsForceStrengthProperty(const OxaProperty* pProperty) const;
        // Asset choices and drops: false, with an internal error, while records and derived properties differ;
        // the recompute that follows every drop.
        bool CheckPropertyRecordCount() const;
        void RecomputeAfterDrop();
        // Change pass helpers. A group whose own value did not change may still have a changed entry.
        enum class EGroupEntryChange
        {
            eNone,
            eSeedMarked,
            eBadSeedReference
        };
        EGroupEntryChange ApplyGroupEntryChange(int nRecord);
        // Negative entry weights of a group go back into their range, on the change pass's own thread.
        void ClampNegativeGroupWeights(int nRecord);
        // New size scalars or sinks of hand-drawn instances after their properties changed.
        void RefreshHandDrawnScalars();
        bool IsOwnGenerationRow(const OxaProperty* pProperty) const;
        // Node-instance generation steps.
        void AppendBasePlacements(ChildPlacementQueue& queue, CNode* pParent);
        void AppendExtendParentPlacements(ChildPlacementQueue& queue, CNode* pParent, unsigned& uiCursor);
        void CullByContainers(ChildPlacementQueue& queue, size_t nStart, CNode* pParent) const;
        // Draws one buffer of DrawVertexBuffers for its pass; GL context current.
        void DrawOneVertexBuffer(SVertexBufferEntry& entry, const SVertexBufferKey& sKey, int32_t nPass,
                                 const SGeometryKindShaders& sShaders, uint32_t* pnPickCounter, bool bTransparent,
                                 int32_t nEditMode);
        // The time rule of the node computation. bMouseHeld: a mouse action was in progress when the step began
        // (read on the calling thread: the input state belongs to the user interface, not to the workers).
        bool IsTimeSliceExceeded(double dReferenceMs, double dStepStartMs, bool bStyleOne, bool bMouseHeld) const;
        // Ends a pass: timings, flags and, for a base-reference template, the reset of the later base generators.
        void CompleteComputePass(bool& bChanged);

        static uint32_t s_uiRemovalHint; // the list index of the previous removal, of any generator

        CTreeModel* m_pTreeModel;
        int32_t m_nLevel = 0;
        uint8_t m_aucEditorRecord[16] = {};
        bool m_bIsRootType = false;
        CGenerationAlgorithm* m_apModes[c_nModeCount] = {};
        int32_t m_nCurrentMode = 0;
        std::vector<SPropertyRecord> m_vecPropertyRecords;
        std::vector<OxaProperty*> m_vecDerivedProperties;
        std::vector<OxaProperty*> m_vecSeedProperties;
        std::vector<uint8_t> m_vecSeedDirty;
        bool m_bAppearanceOnly = false;
        bool m_bSettlingDefaults = false; // the constructor's change pass: the defaults are not acted on
};

// The per-node seed of a lineage number for a seed value: (L x value) mod 2^32, then mod 9999.
uint32_t NodeSeedFromLineage(uint32_t uiLineage, int32_t nSeedValue);
// The product of the property's parent curves: curve 0 at x, curve 1 at the node's position on its parent,
// curve 2 at the parent's position, and so on up to the last node ancestor; 1.0 without curves or node.
float EvaluatePropertyParentCurves(CNode* pNode, CSplineProperty* pProperty, float x);
// For every GUID of the set, in set order, the model's first generator with that object GUID is appended to the
// list; GUIDs that match none are removed from the set.
void ResolveGeneratorGuids(CTreeModel& model, std::vector<SGuid>& vecGuids, std::vector<CGenerator*>& vecOut);
// Whether subdivision cages above the generator depend on it: its template is a cage or the root, or can carry
// subdivision geometry while the generator has no instances or one of them is a subdivision skin.
bool IsSubDRelevantGenerator(const CGenerator& generator);
