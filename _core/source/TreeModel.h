#pragma once
// CTreeModel: the scene of one tree (generators, links, forces, collision objects, assets, wind)
// and its compute pipeline.
#include "Assets.h"
#include "RayCast.h"

#include <vector>

class CControlPoint;
class CNode;

class CTreeModel
{
    public:
        CTreeModel() = default;
        virtual ~CTreeModel() = default;

        // The asset library of this tree.
        CAssets& GetAssets() { return m_cAssets; }

        // Makes a node type's template node ready: builds the type's property template and refills its
        // name-to-index map.
        static void PrepareNodeTemplate(CNode* pTemplate);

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

    private:
        CAssets m_cAssets{this};
};
