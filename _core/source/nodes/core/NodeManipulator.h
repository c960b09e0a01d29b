#pragma once
// CNodeManipulator: the direct-manipulation layer of a tree window's 3D view: its edit mode (generator, node or
// freehand editing), the state of the freehand tools (bend, paint, vertex edit, hand draw, click placement, trim),
// the handles through which an artist changes properties, edits, bends and brush settings by dragging, painting on
// the node under edit, brush vertex selection, the group of clicked placements, and the pick mode in which the
// next picked node is handed to it. One manipulator belongs to each 3D display system, which hands it out through
// OxaDisplaySystem::GetNodeManipulator, fills its defaults and reads its preferences. GUI thread only.
#include "nodes/core/ManipulatorHandle.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/Oxa3dCamera.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

class CEditHelper;
class CNode;
class CTreeModel;
class CVertexEditor;
class OxaDisplayObject;
class OxaProperty;

class CNodeManipulator : public CGrovanithBaseObject
{
    public:
        static constexpr int32_t c_nGeneratorEdit = 0; // m_eEditMode
        static constexpr int32_t c_nNodeEdit = 1;
        static constexpr int32_t c_nFreehandEdit = 2;
        static constexpr int32_t c_nBendTool = 0; // m_eFreehandTool
        static constexpr int32_t c_nPaintTool = 1;
        static constexpr int32_t c_nVertexEditTool = 2;
        static constexpr int32_t c_nHandDrawTool = 3;
        static constexpr int32_t c_nClickPlaceTool = 4;
        static constexpr int32_t c_nTrimTool = 5;
        static constexpr int32_t c_nPaintMapSize = 1024; // texels along each side of a paint map

        CNodeManipulator();
        // Stores the two preferences ("preferences/ad_gizmo", "preferences/bend_gizmo").
        ~CNodeManipulator() override;
        CNodeManipulator(const CNodeManipulator&) = delete;
        CNodeManipulator& operator=(const CNodeManipulator&) = delete;

        // Reads the two preferences, each only when its key exists (the display system's construction).
        void ReadPreferences();
        // The process-wide bend-gizmo preference: the bend tool shows its three rings.
        static bool s_bBendGizmo;

        // Whether the model outlines the branch generators of the trim's level range while Space is held: the
        // trim tool of the freehand edit mode with the pane's "Show range" check on.
        bool ShowsTrimRange() const
        {
            return m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nTrimTool && m_bTrimShowRange;
        }

        // Pick mode delivery and its prompt.
        void OnNodePicked(OxaDisplayObject* pObject) override;
        std::string GetPickPrompt(int ePickKind) override;

        // The three edit modes; each requests a full redraw, also when the mode does not change.
        void SetGeneratorEditMode();
        void SetNodeEditMode(bool bKeepSelection);
        void SetFreehandEditMode();
        // One of the freehand pane's eight buttons (EFreehandButton order: bend, displacement, trim, hand draw,
        // click placement, vertex edit, feature vertices, vertex colours): sets the tool and paint mode and clears
        // the edit helper's vertex editor.
        void ChooseFreehandButton(int nButton);

        // Not dragging, no current handle, no node handles.
        void ClearHandles();
        // Handles drop their drag (the name the view's removal path uses).
        void DropHandleDrag() { ClearHandles(); }
        // Rebuilds the handles of the edit mode from the selection (null: the node under edit) at the mouse position
        // in the view (null: no view).
        void RebuildHandles(const std::vector<OxaDisplayObject*>* pSelection, int nX, int nY, const SViewState* pView);
        // Places the fixed handles of the bend tool and the move handle for the node under edit.
        void UpdateHandles(const SViewState* pView, bool bKeepBendPoint);
        bool IsHandleActive(const SManipulatorHandle& handle) const;
        // Puts the paint brush where the mouse ray meets the node under edit; true when it lies on the surface.
        bool PlaceBrushAtMouse(int nX, int nY, const SViewState* pView);

        // Updates the hovered state for the window position (x, y) of the view (window pixels, y up): the vertex
        // editor follows the model's geometry group, the paint brush the mouse, and the handle under the mouse
        // becomes the current one; true when the view should redraw.
        bool UpdateAtMouse(int nX, int nY, const SViewState* pView);
        // One drag position of a press: a paint dab, a brush selection, a trim stroke point or a handle drag step;
        // true when the model changed (or the stroke grew, or the view should redraw).
        bool OnMouseDrag(const SViewState* pView, int nX, int nY, int nDeltaX, int nDeltaY);

        // Drawing into the viewport of the view after the scene; nothing outside the active viewport. Every
        // outline (window and world points, drag points, culled flag) is computed by the GL-free Place routines
        // from the view's matrices, so hover and drag work on what the last draw placed.
        void Draw(const SViewState* pView, bool bActiveViewport);
        void SetHandleColor(const SManipulatorHandle& handle) const;
        // The two colours of the trim stroke's dashes by kind (the caller passes 5, "Untrim", while Shift is held).
        static void GetTrimStrokeColours(int nKind, float afA[4], float afB[4]);
        void DrawArcHandle(SManipulatorHandle& handle, const SViewState& view);
        void DrawDiskHandle(SManipulatorHandle& handle, const SViewState& view);
        void DrawBendRing(SManipulatorHandle& ring, int nAxis, const SViewState& view, int nPass);
        void DrawSelectionCursor(const SViewState& view);
        // Outline placement without GL. False (and the handle culled) when a point cannot be placed on screen.
        bool PlaceArcOutline(SManipulatorHandle& handle, const SViewState& view) const;
        bool PlaceNodeDiskOutline(SManipulatorHandle& handle, const SViewState& view) const;
        bool PlaceArrowOutline(SManipulatorHandle& handle, const SViewState& view) const;
        // The bend point, range-size and move handles: a camera-facing disk of a fixed pixel radius.
        bool PlaceFixedDiskOutline(SManipulatorHandle& handle, const SViewState& view);
        void PlaceRingOutline(SManipulatorHandle& ring, int nAxis, const SViewState& view) const;
        // The brush frame and circles (outer and inner radius, the strength track's ends and knob) with the
        // outlines of the three brush handles; false when the brush has no frame.
        struct SBrushShape
        {
                OxaMatrix3 matFrame;
                float fRadius = 0.0f;
                float fInnerRadius = 0.0f;
                OxaVec3 vecTrackStart;
                OxaVec3 vecTrackEnd;
                OxaVec3 vecKnob;
                std::vector<OxaVec3> vecOuter; // world points of the two circles
                std::vector<OxaVec3> vecInner;
        };
        void PlaceBrushOutlines(const SViewState& view, SBrushShape& shape);
        // The pixel scales and the bend-gizmo-drawn flag of the frame.
        void UpdatePixelScales(const SViewState& view);
        // The twist handle's frame and place beside the spine at the bend point, across the view.
        void PlaceTwistHandle(const SViewState& view);

        // Hover and dragging.
        // The outline read as triangles (strips for shapes 4 and 5, fans for 6); on a hit the edge end and start.
        static bool HitTestHandle(const SManipulatorHandle& handle, float fX, float fY, float fZ, OxaVec3& vecEdgeEnd,
                                  OxaVec3& vecEdgeStart);
        // A left press on the current handle (window pixels).
        void BeginHandleDrag(int nX, int nY, const SViewState* pView);
        // The release.
        void EndHandleDrag();
        OxaVec3 IntersectMouseRayWithPlane(int nX, int nY, const float afPlane[4], const SViewState& view) const;
        void GetMouseRay(int nX, int nY, const SViewState& view, OxaVec3& vecNear, OxaVec3& vecFar) const;
        OxaVec3 ClosestPointOnLineToMouseRay(const SViewState& view, const OxaVec3 aLine[2], int nX, int nY) const;
        void ShowHandleHelp(const SManipulatorHandle* pHandle);
        // The property a node handle changes in the current mode; null when it has none.
        OxaProperty* ResolveHandleTarget(const SManipulatorHandle& handle) const;
        // The current handle is a fixed handle or lies in m_vecHandles.
        bool IsCurrentHandleValid() const;

        // Painting. A stroke starts on the press of the paint tool (with an undo step) and ends on the release.
        void BeginPaintStroke();
        // The node accepts painting in mode nMode (0 displacement, 1 feature vertices, 2 vertex colours).
        static bool AcceptsPaintMode(const CNode& node, int nMode);
        // The undo text of a paint mode.
        static const char* GetPaintUndoText(int nMode);
        // The freehand paint tool is on vertex colours: the view shows the tree's vertex colours meanwhile.
        bool IsPaintingVertexColors() const
        {
            return m_eEditMode == c_nFreehandEdit && m_eFreehandTool == c_nPaintTool && m_ePaintMode == 2;
        }

        // One dab in the node's own paint coordinates (u around, v along) with the signed strength: the texels of
        // the brush ellipse (v radius divided by fVScale) in the current mode's maps, with the stroke's operation.
        void PaintInParameterSpace(CNode& node, const OxaVec2& vecUv, float fVScale, float fStrength);

        // Brush vertex selection of the vertex-edit tool.
        void BeginBrushSelect(const SViewState* pView, int nX, int nY);
        bool BrushSelect(const SViewState* pView, int nX, int nY);

        // Click placement: the group a click on pClicked gets (may write the selected generator's click-place value).
        int GetClickPlaceGroup(CNode* pClicked);

        // Fields, in the order of their roles; the display system, the tree window and the freehand pane read and
        // write several directly.
        int32_t m_nArtDirectorGizmo = 0; // 0: node handles on; 1: off
        std::vector<SManipulatorHandle> m_vecHandles; // the node handles
        SManipulatorHandle* m_pCurrentHandle = nullptr; // the handle under the mouse, or the one being dragged
        bool m_bDragging = false;                       // a handle is being dragged
        bool m_bRefreshHandles = false;                 // the next draw refreshes every handle from its node
        OxaVec3 m_vecDragPoint;
        OxaVec3 m_vecDragPoint2;
        OxaVec3 m_vecDragStart;
        OxaVec3 m_lineDragAxis[2];
        OxaVec3 m_lineDragAxis2[2];
        SViewState m_view;              // a copy of the active viewport's view state
        CTreeModel* m_pModel = nullptr; // the window's model
        bool m_bBrushSettingsChanged = false;
        std::string m_strReadoutLabel;
        float m_fReadoutValue = 0.0f;
        bool m_bShowReadout = false;
        int32_t m_nMouseX = 0;
        int32_t m_nMouseY = 0;
        int32_t m_eEditMode = 0; // 0 generator edit, 1 node edit, 2 freehand edit
        float m_planeBendDrag[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        OxaVec3 m_vecRangeStartPoint;
        OxaVec3 m_vecBendPoint;
        OxaVec3 m_vecBendTarget;
        SManipulatorHandle m_hBendPoint;
        SManipulatorHandle m_hRingX;
        SManipulatorHandle m_hRingY;
        SManipulatorHandle m_hRingZ;
        SManipulatorHandle m_hSlideRange;
        SManipulatorHandle m_hRangeSize;
        SManipulatorHandle m_hTwist;
        SManipulatorHandle m_hMoveRotate;
        float m_fRangeWidth = 0.25f;
        float m_fCurvature = 0.25f;
        float m_fRangeStart = 0.4f;
        float m_fRangeEnd = 0.6f;
        bool m_bShowBendGizmo = true; // false while Control is held: the bend point follows the mouse
        OxaMatrix3 m_matDragFrame;
        OxaMatrix3 m_matDragFrameInverse;
        float m_fGrabParameter = 0.0f;
        float m_fGrabRangeStart = 0.0f;
        float m_fGrabRangeEnd = 0.0f;
        float m_fGrabSizeParameter = 0.0f;
        float m_fGrabSizeRangeEnd = 0.0f;
        float m_fWorld40Pixels = 0.0f;
        float m_fWorldPerPixelBend = 0.0f;
        float m_fWorldPerPixelMove = 0.0f;
        float m_fWorldPerPixelRing = 0.0f;
        std::vector<OxaVec3> m_vecSlidePolyline; // window points of the spine between range start and end
        bool m_bFirstBendStep = false;
        bool m_bFirstMove = true;
        bool m_bLoadBendRange = false;
        bool m_bBendGizmoDrawn = false;
        int32_t m_nEnabledFixedHandles = 255; // the fixed handles 1..128 that may be hovered and drawn
        int32_t m_eFreehandTool = 0; // 0 bend, 1 paint, 2 vertex edit, 3 hand draw, 4 click placement, 5 trim
        bool m_bPainting = false;    // a paint stroke is in progress
        bool m_bFirstDab = false;    // the next dab is the first of the stroke
        OxaVec3 m_vecLastDab;        // model space
        bool m_bBrushPlaced = false; // the paint brush lies on the node's surface
        float m_fBrushSize = 0.275f;
        float m_fBrushFalloff = 0.5f;
        float m_fBrushStrength = 0.5f;
        OxaVec3 m_vecBrushPosition;
        OxaVec3 m_vecBrushNormal;
        float m_fBrushScale = 0.0f; // the node's local surface scale under the brush
        // The operation of each paint mode: 0 adjust, 1 smooth, 2 set, 3 erase.
        int32_t m_aePaintOperation[3] = {0, 0, 2};
        int32_t m_ePaintOperation = 0; // the current stroke's
        int32_t m_ePaintMode = 0;      // 0 displacement, 1 feature vertices, 2 vertex colours
        float m_fPaintSetValue = 0.0f;
        float m_colPaintSet[3] = {1.0f, 0.0f, 0.0f};
        int32_t m_nPaintChannels = 7; // adjust in vertex-colour mode: bit 0 red, bit 1 green, bit 2 blue
        SManipulatorHandle m_hBrushSize;
        SManipulatorHandle m_hBrushFalloff;
        SManipulatorHandle m_hBrushStrength;
        CNode* m_pBrushNode = nullptr;        // the node on which a rebuild last placed the brush
        CEditHelper* m_pEditHelper = nullptr; // the window's vertex mover
        int32_t m_nVertexEditLod = 0;         // level of detail and geometry group whose vertex editor is used
        int32_t m_nVertexEditSkin = 0;
        float m_fSelectionBrushSize = 0.2f;
        float m_fLastSelectDepth = -1.0f; // camera distance of the last brush selection; -1 none yet
        OxaVec3 m_vecLastSelectCentre;
        bool m_bSelecting = false;
        int32_t m_nNextClickGroup = 0; // the group of the next click placements; 0 automatic
        bool m_bStrokeActive = false;  // a trim stroke is being captured
        std::vector<OxaVec2> m_vecStrokePoints;
        float m_boxStroke[4] = {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; // min x, min y, max x, max y
        int32_t m_eTrimKind = 0;       // 0 "Cut", 1 "Stop", 2 "Shrink", 3 "Prune", 4 "Expand", 5 "Untrim"
        int32_t m_nTrimMinLevel = 0;   // "Hierarchy Level Range": the lowest hierarchy level a trim stroke affects
        int32_t m_nTrimMaxLevel = 99;  // the highest
        bool m_bTrimShowRange = true;  // the trim pane's "Show range"
        int32_t m_ePickMode = 0;       // 0 none, 1 spine assignment, 2 vertex selection

    private:
        CNode* EditNode() const;
        // The fixed handles in member order.
        SManipulatorHandle* FixedHandle(int nIndex);
        // The three brush handles take part or not.
        void EnableBrushHandles(bool bEnable);
        // The vertex editor follows the model's current geometry group (vertex-edit tool only).
        void FollowGeometryGroup();
        // The painting branch of OnMouseDrag.
        bool PaintDab(const SViewState& view, int nX, int nY);
        // The handle branch of OnMouseDrag.
        bool DragHandle(int nX, int nY, int nDeltaX, int nDeltaY);
        // Drag axis 1 (and 2 when the handle has one) from the window points of the grabbed edge.
        void SetDragAxes(const SManipulatorHandle& handle, const OxaVec3& vecEdgeEnd, const OxaVec3& vecEdgeStart);
        // The hover test over node, twist, move and brush handles, then the bend tool's; the taken handle or null.
        SManipulatorHandle* FindHandleAt(float fX, float fY);
        // A node handle's change by the amount in node or freehand edit mode, or in generator edit mode.
        void ApplyNodeHandleAmount(float fAmount);
        // One brush selection at the point H (depth D) with the world radius r.
        void SelectAt(CVertexEditor& editor, const OxaVec3& vecCentre, float fDepth, float fRadius);
};
