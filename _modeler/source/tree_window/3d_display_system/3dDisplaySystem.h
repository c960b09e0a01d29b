#pragma once
// C3dDisplaySystem: the 3D view of one tree window. It owns four viewport positions (0 upper left, 1 lower left,
// 2 upper right, 3 lower right), each with a grid, a camera record and a projection, shows one, two or four of
// them by its layout, keeps the list of display objects it draws (not owned), draws a frame with GL error checks
// around it, frames the scene and saves its viewport settings with the model file. Construction, layouts, the
// display list, XML, extents and framing make no GL call; the frame and the graphics set-up need the window's
// context current. GUI thread only.
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaTexture.h"
#include "oxacommon/OxaTextureText.h"
#include "tree_window/3d_display_system/FrustumCull.h"
#include "tree_window/3d_display_system/PlaneDrag.h"
#include "tree_window/3d_display_system/StrokeGeometry.h"
#include "tree_window/3d_display_system/TransformManipulator.h"

#include <cstdint>
#include <string>
#include <vector>

class CControlPoint;
class CGenerator;
class CGrovanithBaseObject;
class CNode;
class CProjection;
class CTreeDocument;
class CTreeModel;
class OxaDisplayObject;
class OxaGrid;
class OxaXMLInterface;
struct OxaMatrix4;
struct SViewportCamera;

// A viewport rectangle in window pixels (origin lower left); sizes are never negative.
struct SViewportRect
{
        int m_nX = 0;
        int m_nY = 0;
        int m_nWidth = 0;
        int m_nHeight = 0;
};

class C3dDisplaySystem
{
    public:
        enum ELayout : int
        {
            LO_SINGLE = 0,
            LO_FOUR = 1,
            LO_TWO_HORIZONTAL = 2,
            LO_TWO_VERTICAL = 3,
        };
        static constexpr int c_nPositions = 4;
        // A split layout narrower or lower than this shows only the background.
        static constexpr int c_nMinimumSplitSize = 11;

        // The owner receives the view's object-level messages and cursors; the model is the one shown. The
        // positions start as an XY plane, an XZ plane, a perspective and a YZ plane.
        C3dDisplaySystem(CTreeDocument* pOwner, CTreeModel* pModel);
        // Frees the positions, the graphics objects it keeps and the list, not the display objects in it.
        virtual ~C3dDisplaySystem();
        C3dDisplaySystem(const C3dDisplaySystem&) = delete;
        C3dDisplaySystem& operator=(const C3dDisplaySystem&) = delete;

        // One frame of every viewport of the layout, with the window's context current.
        virtual void Draw();

        // Mouse input of the view, handed on by the tree window. A press on a separator bar starts its drag; with
        // Space the freehand tools paint, brush-select or trim; a press on a node handle drags it, one on a handle
        // of the transform manipulator drags that; otherwise the middle button navigates the viewport under the
        // mouse and the left button navigates and asks the next frame for a pick (a click without motion selects
        // there, a press drags what lies under it along the view plane); the wheel zooms or, in vertex editing
        // and the bend tool, changes the brush; a middle double click toggles the single layout and a left one
        // frames the scene, isolates the node under edit (Alt) or flies to the point under the mouse. MouseMove
        // and MouseWheel answer whether the view must be redrawn; a jump of more than 300 pixels sets bRebase.
        // No handler makes a GL call: what needs the rendered depth waits for the next frame.
        virtual void MouseDown(OxaMouseState& mouseState);
        virtual void MouseDoubleClick(OxaMouseState& mouseState);
        virtual void MouseUp(OxaMouseState& mouseState);
        virtual bool MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY, float fScale);
        virtual bool MouseWheel(OxaMouseState& mouseState, int16_t nDelta);
        // Position 2 alone into size x size pixels at the window's lower left, without clear, grid or label; while
        // the model draws its depth shadows the objects see a shadow render.
        virtual void RenderSquare(unsigned int uiSize);
        // Stores the window size and its aspect ratio (1 for a height of 0) and sets the fixed line, normal,
        // shading and two-sided lighting states; the GL states only with a context current.
        virtual void Resize(unsigned int uiWidth, unsigned int uiHeight);
        // Deletes the render-state display list.
        virtual void ReleaseGraphics();
        // True while any projection animates; every projection takes its step.
        virtual bool IsAnimating();
        // With the context current: the separate-specular query, the overlay text, the size figures and a blank
        // texture.
        virtual void InitGraphics();
        // Attaches the vertex editor of the node under edit to the window's vertex mover (or detaches it) and
        // refreshes the transform manipulator.
        virtual void OnSelectionChanged();
        virtual void RemoveObject(OxaDisplayObject* pObject);
        // Handle objects go first (last while a document loads); an object already listed is ignored.
        virtual void AddObject(OxaDisplayObject* pObject);
        // Takes the object out of the list and forgets every reference the view keeps to it.
        virtual void DetachObject(OxaDisplayObject* pObject);
        // Forgets every reference the view keeps to an object that is going away: the last pick, the pending
        // menu object, the node under edit, the release receiver, the hover objects, the cursor probes' objects,
        // the plane drag's entries, the manipulators' targets and handles, the process-wide pick candidate and a
        // placement the object waits for. The display list is left alone.
        void ForgetObject(OxaDisplayObject* pObject);
        // Appends the list, in drawing order, to the vector.
        virtual void GetObjects(std::vector<OxaDisplayObject*>& vecObjects);
        // The viewport settings as children of the cursor's element: clipping, projection kinds, grids,
        // projection states and the current viewport (not the layout).
        virtual void SaveXml(OxaXMLInterface& xml);
        virtual void LoadXml(OxaXMLInterface& xml);

        // Replaces the projection at the position by a new one of the type (0 to 6, 6 as 0); any other type
        // prints an error and keeps it. The projection there gets the old show-background flag and the extents.
        void ChangeProjection(int nPosition, int nType);

        // Scene extents and framing.
        // The bounds of everything listed (the model by its own box), each flat axis widened by 0.1 on both
        // sides; (-20, -20, -5)-(20, 20, 50) when there is nothing to measure. Not stored.
        OxaBox ComputeSceneExtents();
        // Frames the whole scene in the current (or every) viewport and derives the automatic clipping distances.
        void ZoomAll(bool bAllViewports);
        // Frames the selection (the node under edit, else the selected generators' nodes, with the selected
        // display objects) in the current (or every) viewport. Requests no redraw.
        void ZoomSelected(bool bAllViewports);
        // Whether the perspective camera of the position may see some part of the box through this frame's
        // clipping pair; a view of another kind counts as seeing it, an invalid box is never seen.
        bool ViewportMaySee(int nPosition, const OxaBox& box);

        // Layouts.
        // The split lines: the window size times the split fractions, truncated.
        int GetSplitX() const;
        int GetSplitY() const;
        // The positions the layout shows, in drawing order.
        std::vector<int> GetDrawingOrder() const;
        // The rectangle of the position in the current layout (the whole window in the single layout).
        SViewportRect GetViewportRect(int nPosition) const;
        // The position under the mouse.
        int DetermineProjection(const OxaMouseState& mouseState);
        // The mouse relative to the lower left corner of the current viewport; left unchanged, with a message,
        // when the layout does not show the current viewport.
        void ConvertMouseToProjectionCoordinates(const OxaMouseState& mouseState, unsigned int& uiX, unsigned int& uiY);
        // Whether the mouse is on a separator bar; sets the owner's cursor and, unless bHoverOnly, the hit.
        bool HitTestSeparators(const OxaMouseState& mouseState, bool bHoverOnly);
        // GL viewport and scissor box (when the view widget has a size) and the scissor test on.
        void SetViewport(int nX, int nY, int nWidth, int nHeight);
        // The four-way cursor over the transform manipulator's handles 1 to 17, the arrow otherwise.
        void SetHandleCursor(int nHandle, int nUnused);
        // Appends the camera display objects of the object's subtree to m_vecSceneCameras.
        void CollectCameras(OxaDisplayObject* pObject);
        // Replaces the current viewport's projection by the type (4 with the camera, or the scene's first camera;
        // 6 an old-style FBX camera named szName, shown as a perspective).
        void SetActiveProjection(int nType, OxaDisplayObject* pCamera, const char* szName);
        // Whether a navigation drag may act on the current viewport: a locked camera refuses, a frozen one turns
        // the viewport into a perspective view first.
        bool CanNavigate();

        // Mouse input helpers: the copy of an event's state, the event's position in the current viewport, and
        // whether the owner's Space tool takes the mouse (Space held outside freehand editing or with tool 3 or 4).
        void CopyMouseState(const OxaMouseState& mouseState);
        void GetViewportMouse(const OxaMouseState& mouseState, int& x, int& y);
        bool IsSpaceToolActive();
        // The node manipulator's freehand tool while it is in freehand editing, else 6 (no tool).
        int FreehandTool() const;

        // Render passes and picking of the frame.
        // Counts the selected objects and stores the world matrices of the subtree (not below the model).
        void UpdateWorldMatrices(OxaDisplayObject* pObject, const OxaMatrix4& matParentWorld);
        // The fixed render states before a viewport: lights and clip planes off; unless m_nInitialize is 1 the
        // view's switches, the head light and the state list; the stencil marking when asked.
        void ApplyRenderStates();
        // Compiles the fixed states (blending, culling, depth, fog, stencil, clip planes) into m_uiDisplayList.
        void BuildRenderStateList();
        // One viewport's scene: fog constants, pass 0 over the objects, the ground disc, the ambient colours,
        // pass 1.
        void RenderViewport(SViewportCamera& view);
        // The object (unless it is left out or hidden) under its local matrix, then its children with that
        // matrix, never below the model. Without bSpecialObjects the light, the wind fan and the axis are left
        // out with their subtrees.
        void RenderObject(OxaDisplayObject* pObject, SViewportCamera& view, bool bSpecialObjects, int nPass);
        // The light, the fan and the axis can be switched out of the view; their subtrees go with them, in the
        // render pass and in the pick pass alike.
        // An image of the view is being drawn (a thumbnail, an export picture): no icons, ruler or overlays.
        bool IsRenderingImage() const;
        bool IsSwitchedOutOfView(OxaDisplayObject* pObject) const;
        // The overlays after the scene of a viewport (3dDisplaySystemOverlays.cpp), in order: the height ruler,
        // the focus lines, the camera's viewport hook, then (not in beauty render) the node manipulator, the
        // transform manipulator with its readouts and the force debug marks.
        void DrawViewportOverlays(SViewportCamera& view);
        // Whether the height ruler shows in the drawn viewport: not for a square render, while objects are
        // concealed, while an image renders or in beauty render, not in the XY plane view, and only with
        // "Viewport:Show height" and a valid tree box.
        bool IsHeightRulerShown() const;
        void DrawHeightRuler(SViewportCamera& view);
        void DrawFocusLines(SViewportCamera& view);
        void DrawTransformManipulator(SViewportCamera& view);
        void DrawManipulatorTexts(SViewportCamera& view);
        void DrawForceDebugMarks(SViewportCamera& view);
        // The two passes with the ground and the ambient colours between them, without the light, the fan, the
        // axis and any overlay: the tree window's renders through a given projection.
        void RenderObjects(SViewportCamera& view);
        // The translucent disc under the tree (ground program of the model), when the ground is shown.
        void DrawGroundShadow(SViewportCamera& view);
        // Binds the background picture (or the blank texture) to unit 0 and writes the background constants;
        // answers the active label colour's blue.
        float BindBackgroundTextures(SViewportCamera& view);
        // The constants of BindBackgroundTextures without OpenGL: the picture's adjustment (when bound), its
        // scale, the linear clear colour and the ambient slots it replaces, and the projections' label colours.
        float WriteBackgroundConstants(const SViewportCamera& view, bool bImageBound);
        // The picture's texture scale for a style ("Stretched image" (1, 1), "Spherical panorama" (-1, h / w),
        // "Full frame image" filling the view, the other styles letterboxed).
        static OxaVec2 GetBackgroundImageScale(int nStyle, int nViewWidth, int nViewHeight, int nImageWidth,
                                               int nImageHeight);
        // Half the side of the background cube of a perspective view: it grows with the clipping pair.
        static float GetBackgroundCubeHalfSize(float fNear, float fFar) { return (fNear + fFar) * 0.25f; }
        // Loads a pending picture (emptying the path), then draws the background of the projection when it shows
        // one, every shader constant it changes given back but float 101.
        void HandleBackgroundImage(CProjection* pProjection);

        // The ground disc over a box's footprint: centre (the box's x/y middle), radius 3 s and the ring's vertex
        // count 5 s limited to 20 .. 1000, with s the box's largest extent; centre (0, 0) and s = 0 for an
        // invalid box.
        struct SGroundDisc
        {
                float m_fCenterX = 0.0f;
                float m_fCenterY = 0.0f;
                float m_fRadius = 0.0f;
                int m_nSegments = 20;
        };
        static SGroundDisc ComputeGroundDisc(const OxaBox& box);
        // Serves m_nPendingPick in the current viewport and resets it: draws into the process's pick framebuffer
        // (made again for another size or display system; a framebuffer that cannot be made ends the request
        // with no pick) and reads the depth at the mouse pixel. Needs the context current; runs inside the frame.
        void ProcessPendingPick();
        // The object pick of one object and its subtree: the object becomes the pick candidate when drawing it
        // changes the depth at the pick pixel.
        void PickRenderObject(OxaDisplayObject* pObject);
        // The node manipulator's hover for the mouse in the current viewport; true when it changed.
        bool UpdateManipulatorAtMouse();
        // Selects the objects whose world box lies strictly inside the box (after deselecting all, unless Ctrl).
        void SelectInBox(const OxaBox& box);
        // Deselects every listed object and its descendants.
        void ClearSelection();
        // Unprojects the current projection's last mouse position at m_fPickDepth into m_vecPointUnderMouse (and
        // every camera record's copy); nothing changes when that fails.
        void UpdatePointUnderMouse();
        // The transform manipulator's targets and the node manipulator's handles from the selection.
        int RefreshManipulator();

        // Hand-drawn strokes, click placing and trimming strokes, as the mouse input and the pick pass reach them.
        // The press of the trim tool: the press position starts the node manipulator's trimming stroke.
        void BeginTrimStroke();
        // Every release: a trimming stroke under way trims each hand-editable branch it crosses (within the
        // pane's level range) at its crossing farthest towards the tip, then ends.
        void EndTrimStroke();
        // A mouse move during a stroke: the mouse of the current viewport becomes a stroke point.
        void AddStrokePoint();
        // The mouse position (viewport pixels) minus the extension offset, cast onto the stroke plane, becomes a
        // stroke point when it lies farther than m_fStrokeMinSpacing from the last; the receiving node takes the
        // whole stroke. A ray that misses the plane's front, or meets it behind the eye, adds nothing.
        void AddStrokePoint(int x, int y);
        // Pick request 3 (a press with the Space tool): an end control point continues its hand-drawn branch;
        // a node that takes strokes starts a stroke or, with the click-place tool, takes a click placement.
        void ServeStrokePick();
        // The start of a hand-drawn branch on the node (or, failing that, on the ground in front of the start
        // node) at the press; the release after it requests no click pick.
        void BeginStroke(OxaDisplayObject* pObject);
        // The press on a hand-drawn branch's end control point: the node takes the stroke from the point on, in the
        // plane through the point that faces the viewer.
        void BeginExtension(CControlPoint& controlPoint);
        // The release that ends the primary gesture: no stroke is under way any more, its points and its record
        // (start node, values along it, the node that received it) are forgotten.
        void ResetStroke();
        // A click placement on the node at the press, and the child generator that grows from it.
        void ClickPlace(OxaDisplayObject* pObject);
        // Merges the click-place template into the document and links its top generator under the parent as the
        // child for the index; a template that cannot be read is reported and adds nothing.
        void AddClickPlaceGenerator(CGenerator& parent, int nIndex);
        // The release of a transform-manipulator handle with a node under edit: the pending move and turn of the
        // vertex mover go into the edited vertices, weighted by the soft selection.
        void CommitVertexEdits();
        // The current projection's last mouse position unprojected at the window depth with the current
        // viewport's camera record; false when that fails.
        bool UnprojectMouse(double dDepth, OxaVec3& vecPoint) const;
        // The mouse unprojected at window depths 0 and 1 in the current viewport; on failure a warning and the
        // segment (0, -10, 0)-(0, 10, 0).
        void GetMouseRay(OxaVec3& vecStart, OxaVec3& vecEnd);

        // The process's first entry, exit and object checks drain pending GL errors silently; tests start over
        // with this.
        static void ResetFirstGlErrorChecks();

        // The owner and the model.
        CTreeDocument* m_pOwner;
        CTreeModel* m_pTreeModel;

        // Viewport positions.
        OxaGrid* m_apGrids[c_nPositions] = {};
        SViewportCamera* m_apCameras[c_nPositions] = {};
        CProjection* m_apProjections[c_nPositions] = {};

        // Scene and clipping.
        OxaBox m_boxSceneExtents;
        float m_fNearClip = 0.1f;
        float m_fFarClip = 100.0f;
        bool m_bAutomaticClipping = true;
        float m_fManualNearClip = 0.1f;
        float m_fManualFarClip = 100.0f;
        float m_fNearClipScale = 1.0f;
        float m_fFarClipScale = 1.0f;
        float m_fFogStart = 0.0f;
        float m_fFogExponent = 0.0f;
        bool m_bExtentsDirty = true;
        float m_fZoomSelectedBias = 1.0f;
        OxaBox m_boxGround;
        std::vector<OxaDisplayObject*> m_vecSceneCameras;

        // Render settings, copied from the owner's view properties.
        int m_n3dIcons = 2;
        float m_f3dIconScale = 1.0f;
        bool m_bFrustumCulling = true;
        bool m_bLevelOfDetail = true;
        int m_nInitialize = 0;
        bool m_bLighting = false;
        bool m_bWireframe = false;
        bool m_bTextureMapping = true;
        bool m_bBackfaceCulling = false;
        float m_fLineWidth = 1.0f;
        bool m_bLineSmooth = true;
        float m_fAlphaTestValue = 0.1f; // kept for the view settings; the alpha test compares with 0.1
        float m_fPointSize = 2.0f;
        bool m_bPointSmooth = true;
        bool m_bShowGround = true;
        bool m_bShowLight = false;
        bool m_bShowAxisIndicator = true;
        bool m_bShowHeight = false;
        int m_eShowLabels = 0;
        OxaVec4 m_colLabel{1.0f, 1.0f, 1.0f, 1.0f};
        bool m_bShowOverlay = true;
        OxaVec4 m_colBackground{0.2f, 0.3f, 0.4f, 1.0f};
        int m_nBackgroundStyle = 0;
        std::string m_strBackgroundImage; // a picture to load at the next viewport draw; empty when none waits
        unsigned int m_uiBackgroundTexture = 0;
        int m_nBackgroundWidth = 1; // the loaded picture's size before its power-of-two resize; 1 x 1 without one
        int m_nBackgroundHeight = 1;
        float m_fPanoramaBrightness = 0.0f;
        float m_fPanoramaContrast = 0.0f;
        float m_fPanoramaRotation = 0.0f;
        bool m_bGridChangesToAll = true;
        bool m_bPrintSceneGraph = false;
        bool m_bCheckGLErrors = false;
        bool m_bBlending = true;
        bool m_bAlphaTest = true;
        bool m_bHeadlight = true;
        OxaVec4 m_colLightAmbient{0.1f, 0.1f, 0.1f, 1.0f};
        OxaVec4 m_colLightDiffuse{1.0f, 1.0f, 1.0f, 1.0f};
        OxaVec4 m_colLightSpecular{0.5f, 0.5f, 0.5f, 1.0f};
        bool m_bTwoSidedLighting = false;
        OxaVec4 m_colAmbient{0.05f, 0.05f, 0.05f, 1.0f};
        bool m_bRenderGround = true;
        bool m_bStencilMark = false;
        unsigned int m_uiDisplayList = 0;

        // Window and layout.
        int m_nWidth = 1;
        int m_nHeight = 1;
        double m_dAspect = 1.0;
        int m_eLayout = LO_SINGLE;
        int m_ePreviousLayout = LO_FOUR;
        float m_fSplitX = 0.5f;
        float m_fSplitY = 0.5f;
        unsigned short m_usSeparatorHalfWidth = 2;
        OxaVec3 m_colSeparator{0.5f, 0.5f, 0.5f};
        int m_nSeparatorHit = 4; // 0 both bars, 1 horizontal, 2 vertical, 3 or 4 none
        bool m_bDraggingSeparator = false;
        int m_nCurrentViewport = 2;
        int m_nDrawnViewport = 2;
        int m_nHoverViewport = 2;
        int m_nSingleViewport = 2;
        float m_fDrawnViewportTop = 0.0f;
        bool m_bViewChanged = false;
        bool m_bRenderingSquare = false;

        // Display list and selection.
        std::vector<OxaDisplayObject*> m_vecDisplayObjects;
        int m_nSelectedObjects = 0;
        OxaDisplayObject* m_pHoverObject = nullptr;
        // What the view offers as the hover tip of m_pHoverObject; empty for none.
        std::string m_strHoverText;
        // The view takes typed text (a label or value being entered in it): no hover tip meanwhile.
        bool m_bTextEntry = false;
        OxaDisplayObject* m_pPickedObject = nullptr;
        OxaDisplayObject* m_pPendingMenuObject = nullptr;
        CNode* m_pEditNode = nullptr;
        float m_fPickDepth = 1.0f;
        bool m_bShowFocusLines = false;

        // Input and editing state.
        OxaMouseState m_mouseState;
        bool m_bMouseActionActive = false;
        bool m_bClickPending = false;
        int m_nPendingPick = 0;
        bool m_bSuppressClickPick = false;
        bool m_bStrokeActive = false;
        CNode* m_pMouseUpReceiver = nullptr;
        // The hand-drawn stroke: the node a new branch starts on (none while no start is pending) with its spine
        // position, the stroke's start, plane and points, the spacing of new points and the offset that keeps an
        // extension at its control point.
        CNode* m_pStrokeParent = nullptr;
        float m_fStrokeParentU = 0.0f;
        float m_fStrokeParentV = 0.0f;
        int32_t m_nStrokeParentIndex = 0;
        OxaVec3 m_vecStrokeStart;
        SStrokePlane m_planeStroke;
        std::vector<OxaVec3> m_vecStrokePoints;
        float m_fStrokeMinSpacing = 0.1f;
        int32_t m_anStrokeMouseOffset[2] = {0, 0};
        // An object waiting for the next click pick: mode 0 the picked node becomes the node under edit, 1 the
        // object receives the picked node, 2 the point under the mouse.
        CGrovanithBaseObject* m_pPlacingObject = nullptr;
        int m_nPlacingMode = 0;
        bool m_bPointUnderMouseValid = false;
        OxaVec3 m_vecPointUnderMouse;
        SPlaneDrag m_planeDrag;
        CTransformManipulator m_transformManipulator;
        SManipulatorSnap m_gridSnap; // the current viewport's grid snapping at the last press
        CNodeManipulator m_nodeManipulator;
        CFrustumCull m_aFrustumCulls[2];

        // Overlay resources.
        OxaTextureText m_text;
        OxaTexture m_texMan;
        OxaTexture m_texSquirrel;
        unsigned int m_uiBlankTexture = 0;
        bool m_bSeparateSpecular = false;

    private:
        // The pending picture as an RGB16F texture with power-of-two sides, linear, clamped to 0 .. 65000; no
        // texture (1 x 1) when it reads neither as given nor beside the light presets.
        void LoadBackgroundImage();
        void ReleaseBackgroundImage();
        // Pass 0 over the objects, the ground disc, the ambient colours, pass 1.
        void RenderScenePasses(SViewportCamera& view, bool bSpecialObjects);
        // What the scene objects read of the frame besides the camera: the handle size, the cursor pixel, the
        // shadow render (bShadow), the model's suppression flags and the image and visibility renders. The
        // cursor depth probe's request and its record belong to the pass that asks for it.
        void FillSceneObjectState(SViewportCamera& view, bool bShadow);
        // The object checks' part of ResetFirstGlErrorChecks.
        static void ResetFirstObjectGlErrorCheck();
        // Reports every pending GL error through the owner, or drains them silently on the process's first check.
        void CheckGlErrors(const char* szWhen, bool& bFirstCheckDone);
        // The camera records' clipping pair of this frame.
        void ApplyClippingPairs();
        // That pair: the automatic distances times their scales, or the manual ones.
        void GetClippingPair(float& fNear, float& fFar) const;
        // The scene extents into m_boxSceneExtents and every projection.
        void RefreshSceneExtents();
        // Step 9 of the frame: the pick pass of the current viewport and the placement it completes.
        void RunPendingPick();
        // Pick pass pieces (GL context current): the framebuffer made ready and bound (false when it cannot be
        // made), the object pick over the objects, and the requests.
        bool BindPickFramebuffer();
        void PickObjects(const std::vector<OxaDisplayObject*>& vecObjects, SViewportCamera& view, bool bKeepDepth);
        void ServeClickPick(SViewportCamera& view);
        void ServeDragPick(SViewportCamera& view);
        void ServeHoverPick(SViewportCamera& view, int nRequest);
        void ServeDropPick(SViewportCamera& view);
        void ServeFocusPick(SViewportCamera& view);
        // The point under the mouse at a model hit's depth; a miss leaves no point.
        void TakeModelPointUnderMouse(bool bHit, float fDepth);
        bool SelectVertexAtMouse(SViewportCamera& view);
        void PlaceTargetsAtPoint(CNode* pNodeHit, float fModelDepth, SViewportCamera& view);
        // Mouse input pieces: the press's freehand tools (true when one took the press) and the snapping of the
        // current viewport's grid.
        bool BeginFreehandPress(int nButton);
        void CaptureGridSnap();
        void DrawViewports();
        void DrawSeparatorBars();
        // The icon settings of every camera record.
        void ApplyIconSettings();
        // A new projection of the type for the position (types 0 to 6); null for another type.
        CProjection* CreateProjection(int nPosition, int nType);
};
