#pragma once
// CNodeManipulator: the direct-manipulation layer of a tree window's 3D view: its edit mode and the state of the
// freehand tools. One manipulator belongs to each 3D display system, which hands it out through
// OxaDisplaySystem::GetNodeManipulator.
#include "oxacommon/GrovanithBaseObject.h"

#include <cstdint>
#include <vector>

class CEditHelper;
class CNode;
class CTreeModel;
struct SManipulatorHandle;
struct SViewportCamera;

// One entry of the manipulator's node selection.
struct SSelectedNode
{
        CNode* m_pNode = nullptr;
};

class CNodeManipulator : public CGrovanithBaseObject
{
    public:
        static constexpr int32_t c_nFreehandEdit = 2;   // m_eEditMode
        static constexpr int32_t c_nVertexEditTool = 2; // m_eFreehandTool
        static constexpr int32_t c_nTrimTool = 5;       // m_eFreehandTool

        // Whether the model outlines the branch generators of the trim's level range while Space is held: the
        // trim tool of the freehand edit mode with the pane's "Show range" check on.
        bool ShowsTrimRange() const
        {
            return m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nTrimTool && m_bTrimShowRange;
        }

        // Updates the hovered handle and, in freehand editing, the vertex hover for the window position (x, y) of
        // the view; true when something changed. Nothing is hovered yet: no handles are built.
        bool UpdateAtMouse(int nX, int nY, SViewportCamera* pView) { return false; }
        // Drops a handle drag: not dragging, no current handle, no selected nodes.
        void DropHandleDrag()
        {
            m_bDragging = false;
            m_pCurrentHandle = nullptr;
            m_vecSelectedNodes.clear();
        }

        SManipulatorHandle* m_pCurrentHandle = nullptr; // the handle under the mouse, or the one being dragged
        bool m_bDragging = false;                       // a handle is being dragged
        bool m_bRefreshHandles = false; // the next draw refreshes every handle from its node
        CTreeModel* m_pModel = nullptr;                 // the window's model
        int32_t m_eEditMode = 0;      // 0 generator edit, 1 node edit, 2 freehand edit
        int32_t m_eFreehandTool = 0;  // 0 bend, 1 paint, 2 vertex edit, 3 hand draw, 4 click placement, 5 trim
        int32_t m_nTrimMinLevel = 0;  // "Hierarchy Level Range": the lowest hierarchy level a trim stroke affects
        int32_t m_nTrimMaxLevel = 99; // the highest
        bool m_bTrimShowRange = true; // the trim pane's "Show range"
        CEditHelper* m_pEditHelper = nullptr; // the window's vertex mover
        int32_t m_nVertexEditLod = 0;          // level of detail and skin whose vertex editor is used
        int32_t m_nVertexEditSkin = 0;
        std::vector<SSelectedNode> m_vecSelectedNodes; // the nodes whose handles are offered
        bool m_bPainting = false;  // a paint stroke is in progress
        int32_t m_ePaintMode = 0;  // 0 displacement, 1 feature vertices, 2 vertex colours
        // The operation of each paint mode; for vertex colours 0 adjust, 1 smooth, 2 set, 3 erase.
        int32_t m_aePaintOperation[3] = {0, 0, 0};
};
