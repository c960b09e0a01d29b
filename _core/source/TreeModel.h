#pragma once
// CTreeModel: the scene of one tree (generators, links, forces, collision objects, assets, wind)
// and its compute pipeline.
#include "Assets.h"
#include "OxaDisplayObject.h"
#include "RayCast.h"
#include "WindConfig.h"

#include <cstdint>
#include <vector>

class CControlPoint;
class CForceObject;
class CGenerator;
class CLink;
class CNode;

class CTreeModel : public OxaDisplayObject
{
    public:
        // The first model made in a process fills the blend-mask lists and loads the target node's marker
        // meshes from the application folder; later models share them.
        CTreeModel();
        // Nodes still waiting for deletion go with the model.
        ~CTreeModel() override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "TreeModel"; }

        // The asset library of this tree.
        CAssets& GetAssets() { return m_cAssets; }

        // Reference refreshes, run after the asset library changed (by its reader and the editors; removing a
        // material that was a back material runs the mesh one itself). They hand the kind's list to the
        // generators (bGenerators) and the root node (bRoot) so that their asset properties follow. Until the
        // generators take asset lists, each only counts its calls in m_asAssetRefreshes (index: CAssets::EAssetKind).
        void RefreshMaterialReferences(bool bGenerators, bool bRoot);
        void RefreshMeshReferences(bool bGenerators, bool bRoot);
        void RefreshRoughnessReferences(bool bRoot);
        void RefreshMaskReferences();
        struct SAssetRefreshCalls
        {
                int32_t m_nCount = 0;
                bool m_bGenerators = false; // the flags of the last call
                bool m_bRoot = false;
        };
        SAssetRefreshCalls m_asAssetRefreshes[4];

        // Makes a node type's template node ready: builds the type's property template and refills its
        // name-to-index map.
        static void PrepareNodeTemplate(CNode* pTemplate);

        // Generator graph queries. They append to the list, never clear it, and only read the link list, so
        // they may run inside the node computation's parallel loops.
        // Every link whose source is the generator, in link order.
        void GetLinksFromGenerator(const CGenerator* pGenerator, std::vector<CLink*>& vecLinks) const;
        // The target of every link whose source is the generator, in link order.
        void GetChildGenerators(const CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const;
        // Every generator linked below the generator: its children together, then the first child's
        // descendants, then the second's, and so on. Sets m_bHasDescendants on every generator that has children.
        void GetDescendantGenerators(CGenerator* pGenerator, std::vector<CGenerator*>& vecGenerators) const;

        // Children that the node computation pruned inside a parallel loop wait here: deleting a node tells
        // the application (property bar, views, handles), which only the calling thread may do. True when the
        // node was not queued yet. Called inside the node computation's critical section.
        bool QueuePrunedNode(CNode* pNode);
        // Deletes the queued nodes with their subtrees, each taken out of its parent's children list.
        // Calling thread only, outside parallel regions.
        void DeletePrunedNodes();

        std::vector<CGenerator*> m_vecGenerators; // creation order
        std::vector<CLink*> m_vecLinks;           // creation order
        std::vector<CForceObject*> m_vecForces;   // model order

        // Takes the control points of a node (of every node when null) out of the control-point list, and then
        // lets each node concerned release its own. Without bUpdateView a node whose points include a selected
        // one keeps them all. Nothing happens while the list is empty.
        void RemoveControlPoints(CNode* pNode, bool bUpdateView);

        CNode* m_pEditNode = nullptr; // the node under edit; null when none
        CRayCast m_cEditRayCast;      // over the node under edit
        bool m_bEditNodeChanged = false;
        bool m_bNeedsRedraw = false;
        int m_nOverlayDrawLevel = 0; // generators at or above this level draw no node overlays
        bool m_bRebuild = false;     // the model rebuilds its buffers at the next update
        bool m_bRebuildBuffers = false;
        bool m_bHighlight = false;
        bool m_bRecomputePending = false; // the next frame recomputes the dirty nodes
        bool m_bFullRecompute = false;    // the next frame invalidates the whole tree from its root
        bool m_bDeferredRedraw = false;   // set by the subdivision step; the next node edit turns it into a recompute
        // Nodes whose control points are removed at the next frame.
        std::vector<CNode*> m_vecControlPointRemovals;
        // The control points on show; their owner nodes own them.
        std::vector<CControlPoint*> m_vecControlPoints;

        // Node computation state.
        int32_t m_nCurrentPass = 0;     // the pass the node computation is in
        bool m_bForceRecompute = false; // every node is placed and skinned again
        bool m_bCheckPlacement = false; // placements of nodes never placed before do not count as valid
        int32_t m_nLodCount = 1;        // the number of levels of detail

        // The model's wind parameter block (type 8 at first), refilled from the wind object.
        SWindConfig m_sWindConfig;

    private:
        CAssets m_cAssets{this};
        std::vector<CNode*> m_vecPrunedNodes;
};
