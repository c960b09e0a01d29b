#pragma once
// CTreeWindow: the document window of one open tree. It is the tree's document (and through it holds the model),
// the display system its view widget shows, and the owner of the 3D view, its own view settings (the window
// properties), a demo camera, the vertex edit helper and the tool bar's pop-ups. Made without arguments with the
// default scene of a new model; the main window then reads a model file into it and, interactively, builds its
// widgets. Works without widgets or a GL context (batch work and private models of dialogs). GUI thread only.
#include "document/TreeDocument.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaTexture.h"
#include "oxacommon/OxaTextureText.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/DemoCamera.h"
#include "widgets/QtGuiLayer.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAnchor;
struct SAssetDrop;
class CGenerator;
class OxaLight;
class FbxSceneContext;
class CEditHelper;
class CErrorDialog;
class CFan;
class OxaTransform;
class CProjection;
class CResolutionSelector;
class CSeasonSelector;
class CTextureStreamer;
class QAction;
class QMenu;
class QPushButton;
class QTimer;
class QWidget;

// A screen rectangle as min x, min y, max x, max y; empty while min > max.
struct SOverlayBox
{
        float m_fMinX = 3.402823466e+38f;
        float m_fMinY = 3.402823466e+38f;
        float m_fMaxX = -3.402823466e+38f;
        float m_fMaxY = -3.402823466e+38f;
};

// One queued overlay text: anchor point in view pixels (origin lower left), anchor code of OxaTextureText,
// colour, height in pixels, a turn in degrees counter-clockwise about the anchor point and the text drawn verbatim.
struct SOverlayText
{
        float m_fX = 0.0f;
        float m_fY = 0.0f;
        int m_nAnchor = 0;
        float m_fRotation = 0.0f;
        float m_afColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float m_fSize = 12.0f;
        std::string m_strText;
};

class CTreeWindow : public QObject, public CGrovanithBaseObject, public CTreeDocument, public CQtGuiLayer
{
        Q_OBJECT

    public:
        // The size of the window property table; ids 8 to 13 stay empty.
        static constexpr int c_nWindowPropertyIds = 109;
        // Ids of the properties the window's own operations name.
        enum EWindowPropertyId : int
        {
            WP_UPDATE_AUTOMATIC_PLANES = 31,
            WP_MANUAL_NEAR_PLANE = 32,
            WP_MANUAL_FAR_PLANE = 33,
            WP_RESET_TO_DEFAULTS = 43,
            WP_HOVER_OBJECT = 54,
            WP_HOVER_Y_PERCENT = 58,
            WP_TRANSPARENCY = 24,
            WP_MANIPULATOR_MODE = 25,
            WP_SHOW_GRID = 44,
            WP_SHOW_LIGHT = 41,
            WP_SHOW_OVERLAY = 42,
            WP_SHOW_GROUND = 62,
            WP_SHOW_HEIGHT = 73,
            WP_SHOW_AXIS_INDICATOR = 75,
            WP_GRID_CHANGES_TO_ALL = 53,
            WP_SCREENSHOT_ASSIST_ENABLED = 83,
            WP_LAYOUT = 36,
            WP_BACKGROUND_STYLE = 77,
            WP_BACKGROUND_IMAGE = 76,
            WP_LIGHTMAP_VIEW_PERCENT = 93,
        };
        // Message kinds with an icon on the message bar: errors (0 and 1), warnings, notes.
        static constexpr int c_nMessageKinds = 4;

        CTreeWindow();
        ~CTreeWindow() override;

        // Renames the document; always accepted.
        bool SetName(const std::string& strName) override;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Tree Window"; }
        bool IsActionProperty(OxaProperty* pProperty) override;

        // The model, then the view, then the remembered degradation and extras states.
        void SaveXml(OxaXMLInterface& xml) override;
        void LoadXml(OxaXMLInterface& xml) override;

        // View hooks.
        void ResetViewColors() override;
        // With the view's context current: the light, the wind object and the axis, then the model, get their
        // graphics; the next frame computes ambient occlusion once.
        void OnGraphicsReady() override;
        // With the view's context current, after OnGraphicsReady: the layout property follows the view, the knob,
        // message-icon and wind-noise textures are loaded, the 3D view sets up its graphics and the overlay text
        // gets its size. A missing picture is reported by the loader and leaves texture 0.
        void InitGraphics() override;
        // Whether the application has a generation editor, whose message icons the message bar shows.
        virtual bool HasGenerationEditor() const;
        void ReleaseViewGraphics() override;
        void Resize(int nWidth, int nHeight) override;
        // One frame of the window with its context current: the frame constants, the model brought up to date,
        // the depth shadows, every viewport, the overlay and the one-shot requests. Draws nothing while an
        // interactive export shows its progress.
        void Draw() override;
        // One frame of the active view alone into the framebuffer (0: the default one) at width x height, with its
        // context current: cleared to the clear colour first; the ground only where the view shows it and bGround
        // is set; depth shadows by bShadows; the render-mode file (relative to the render-modes folder; empty keeps
        // the view's); with bOverrideBackground the view's background takes the clear colour's red, green and
        // blue. No grid, overlay or viewport label. The view's size, layout, background, ground, draw flags and render
        // mode are put back afterwards. False, with nothing drawn, without a context or for an empty size.
        virtual bool RenderImage(int nWidth, int nHeight, bool bGround, bool bShadows, const std::string& strRenderMode,
                         bool bOverrideBackground, const float (&afClearColor)[4], unsigned int uiFramebuffer);
        // The model file's thumbnail: the active tree window's view (not necessarily this one's) rendered off screen
        // at 512 x 512 with its own background and ground, upright, as JPEG bytes; empty without an active tree
        // window or an OpenGL context.
        std::vector<unsigned char> RenderThumbnailJpeg() override;
        // Mouse input of the view: the window's message bar takes its clicks, everything else goes to the 3D view
        // (navigation, picking, separators), and "Viewport:Layout" follows the layout the view chose.
        void MouseDown(OxaMouseState& mouseState) override;
        void MouseDoubleClick(OxaMouseState& mouseState) override;
        void MouseUp(OxaMouseState& mouseState) override;
        bool MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY) override;
        void MouseWheel(OxaMouseState& mouseState, int nDelta) override;
        // The light's sky, horizon and ground colours (linear) and the ambient intensity into the shader
        // constants; the 3D view calls it for every viewport it renders.
        void UploadAmbientColors() override;
        void SetViewCursor(int nCursorShape) override;
        void AddDisplayObject(OxaDisplayObject* pObject) override;
        void RemoveDisplayObject(OxaDisplayObject* pObject) override;
        void GetDisplayObjects(std::vector<OxaDisplayObject*>& vecObjects) override;
        // Adds the model's forces, collision objects, projectors, scene cameras and mesh helpers that the view lacks
        // and drops from it those that left the model's lists (compared by address only: they may be gone).
        void ShowSceneObjects() override;
        // The object leaves the scene: out of the view's list (and its hover) before it is deleted.
        void ForgetObject(OxaDisplayObject* pObject) override;
        // A scene camera's preview projection, bound to the camera with its own grid and record.
        std::shared_ptr<CProjection> CreateSceneCameraProjection(CSceneCamera* pCamera, OxaGrid* pGrid,
                                                                 SViewportCamera* pViewport, bool bPerspective) override;
        CNodeManipulator* GetNodeManipulator() override { return &m_DisplaySystem.m_nodeManipulator; }
        // A full rebuild of the property pane.
        void RefreshProperties() override;
        // The space bar held outside freehand editing, or the hand-draw or click-placement tool in it.
        bool IsHandDrawingActive() override;
        void RequestHandleRefresh() override { m_bReplaceAnchors = true; }
        // The view's selection display follows the model's selection: the vertex editor's helper and the
        // manipulator of the node under edit.
        void RefreshSelectionDisplay() override { m_DisplaySystem.OnSelectionChanged(); }

        // Copies every changed window property into the 3D view, its viewports, grids and projections; the grid
        // rows and the view's snapping wait while a document loads. The grid rows write the current viewport's
        // grid, or all four with "Viewport:Grid:Apply changes to all projections".
        void PropertiesChanged() override;
        // "Frustum:Update automatic planes now" and "Viewport:Reset to defaults".
        void OnPropertyAction(OxaProperty* pProperty) override;
        // The window property of the name; a neutral stand-in when there is none.
        OxaProperty& Property(const char* szName);
        // Reads the cameras of a scene file; the view then looks through its first camera. A file that cannot be
        // read, or holds no camera, leaves none.
        void LoadFbxCameras(const std::string& strPath);
        // Frames every viewport on the whole scene (0) or on the selection (1); another type is reported and
        // changes nothing.
        void Zoom(int nType) override;
        // The window's text commands: a projection for the active viewport, framing, and the two camera choices,
        // which only check that they got one argument. Names are compared whole and case-sensitively; an unknown
        // one is reported. True only for a camera command with its one argument. The argument of the container's
        // form is a list of 32-bit values, or null for none.
        const std::vector<std::string>& GetCommandNames() override;
        bool ExecuteCommand(const std::string& strCommand, void* pArgument) override;
        bool ExecuteCommand(const std::string& strCommand, const std::vector<uint32_t>& vecArguments);
        // Brings the ribbon in step with the window: edit-mode buttons, icons, enabling and the draw-flag actions.
        // Nothing without the view widget.
        void UpdateToolBarState();

        // View services (TreeWindowServices.cpp). Depth shadows on or off: the draw flag, the menus and a new
        // shadow buffer.
        void SetShadowsEnabled(bool bEnabled) override;
        // "Viewport:Background:Style" back to the ambient colours; nothing when it is there already.
        void ResetBackgroundStyle() override;
        // Whether the gizmo is dragged or hovered (Space held hides a hovered one); a drag stops the blend.
        bool IsManipulatorActive() override;
        float GetManipulatorBlend() const override { return m_fFadeValue; }
        // The view's size; with bSafeFrame and the safe frame shown, the height of the safe frame's aspect at
        // the view's width.
        void GetSize(int& nWidth, int& nHeight) override;
        void GetSize(int& nWidth, int& nHeight, bool bSafeFrame);
        // The manipulator's tool in node and freehand editing; 6 in generator editing.
        int GetEditTool();
        void RequestPropertyBarRebuild();
        // The active viewport looks through the camera in a single layout, and afterwards gets its projection,
        // layout and viewport back; an end without a begin changes nothing.
        void BeginSceneCameraView(CSceneCamera* pCamera) override;
        void EndSceneCameraView() override;
        // A scene camera's preview inset: the scene through its projection into the current GL viewport.
        void RenderViewport(CSceneCamera* pCamera, CProjection* pProjection, int nWidth, int nHeight) override;
        // An object asks for node editing on one of its parts; generator editing switches to node editing.
        void SetNodeEditTarget(OxaDisplayObject* pObject, int nIndex);
        // A selected node gets an anchor handle in the view; a deselected one loses it.
        void NotifySelectionChange(OxaDisplayObject* pObject, int nFlag) override;
        void CreateNodeAnchor(CNode* pNode);
        // Drops and deletes the first anchor that targets the object; nothing when none does.
        void RemoveHandleObject(OxaDisplayObject* pObject) override;
        // The manipulator follows the mouse where the view regains the focus.
        void FocusIn(QFocusEvent* pEvent) override;
        // The property pane's tabs of the window properties.
        void GetPropertyGroups(std::vector<SPropertyGroup>& vecGroups) override;

        // Tree-view services (TreeWindowTreeView.cpp). An object going away leaves the view first; when it is the
        // node under edit, editing ends and the drag that may be under way stops at the next move and release.
        void OnObjectDeleted(OxaBase* pObject) override;
        // Every display object of the list leaves the view; the manipulator follows.
        void RemoveObjects(const std::vector<OxaBase*>& vecObjects);
        // The window became the active one: buffers rebuilt, and the node under edit dropped when neither it nor
        // its generator is still selected.
        void OnActivated();
        // The idle step's tick: the demo camera, the manipulator's blend and the capture camera's light turn.
        // True while the window must keep drawing; m_bAnimationFrames tells whether it wants every frame or
        // only the wind's pace.
        bool UpdateAnimation();

        // Builds the window's widgets in its display group (interactive only): keeps the group's view and
        // ribbon, makes the messages dialog, the ribbon's groups and buttons and the hidden draw-flag actions, and
        // applies the stored "preferences/m_bCompressedToolbar".
        void SetupGui(QWidget* pGroupWidget);
        // Shows the ribbon with or without its captions (as m_bCompressedToolbar says) and stores the choice for
        // the windows opened afterwards.
        void ApplyRibbonCompression();
        // The LOD button's icon for the model's resolution level (high, medium, low, draft); a level between
        // those leaves it as it is.
        void UpdateResolutionIcon();

        // The scene-object menus of the generation dock's tool bar: the force and collision-object commands
        // appended to a menu, and the scene-camera, projector and mesh-helper menus built and run at the cursor.
        void FillForcesMenu(QMenu* pMenu);
        void FillCollisionObjectsMenu(QMenu* pMenu);
        void ShowSceneCamerasMenu();
        void ShowProjectorsMenu();
        void ShowMeshHelpersMenu();
        // The scene objects' requests (TreeWindowSceneMenus.cpp): a pick switches generator editing to node
        // editing and waits for the next click in the view; the pop-up menu runs at the cursor.
        void RequestPick(CGrovanithBaseObject* pRequester, int nMode) override;
        int ChooseFromPopupMenu(const std::vector<std::string>& vecEntries) override;

        // The property of the window-property id; null for an unused id or one out of range.
        OxaProperty* GetWindowProperty(int nId) const;
        // Whether the current viewport's camera sits on its own pivot, so that it shows nothing.
        bool IsViewUnplaced();
        // Frames every viewport of an unplaced view, at once and again after the first computation, and that of
        // a placed view that sees none of the first computed tree.
        void FrameUnseenView();
        // Brings "Viewport:Layout" in step with the view's layout after a press or a double click.
        void SyncLayoutProperty();
        // Whether the window point (truncated) lies inside the message bar the overlay drew last.
        bool IsOverMessageBar(float fX, float fY) const;
        // Mouse hot spots (TreeWindowMouse.cpp). The wind panel is shown: wind on, the fan enabled, not from
        // the timeline.
        bool IsWindPanelShown();
        // Over the shown wind panel, or, for a gesture other than the primary one, over the square below the
        // light corner.
        bool IsOverWindHotSpot(const OxaMouseState& mouseState);
        // On the current viewport's label strip (edges included); false before a label was drawn.
        bool IsOnViewportLabel(float x, float y);
        // The light and the fan turned by a drag (the larger part of the move only), and the wind strength.
        void RotateLightByDrag(float fDeltaX, float fDeltaY);
        void RotateFanByDrag(float fDeltaX, float fDeltaY);
        void DragWindStrength(CFan* pFan, float fDeltaY);
        // The pointing hand over a hovered or dragged control.
        void UpdateHoverCursor();
        // The release that ends the primary gesture: the view's stroke is reset, and the node of the model's
        // dragged-handle record finishes its stroke and builds its control points before the record is cleared.
        void FinishHandleDrag();
        // Whether the move just handled drags the view: a primary or navigation gesture, or a secondary one
        // under Alt navigation, while no manipulator handle is being dragged.
        bool IsNavigatingDrag();

        CTreeModel& GetTreeModel() { return GetModel(); }
        // Appends what the panes show as the selection: the selected light, fan and axis, then the model's
        // selection; the window itself when nothing else is selected and it is.
        void CollectSelection(std::vector<OxaPropertyContainer*>& vecObjects);

        // Frame steps (TreeWindowFrame.cpp). Each needs the window's context current unless it says otherwise.
        // "General Rendering:Transparency", clamped to its range; no context needed.
        int GetTransparencyMode();
        // Rewrites the Screenshot Assist record from the window properties and reloads the shaders when the
        // model asks for it or the record's enabled state changed; true when the shaders were reloaded.
        bool UpdateScreenshotAssist();
        // The light direction and colour into the shader constants; no context needed.
        void WriteLightConstants();
        // Creates the shadow framebuffer and its depth texture at the size of "Shadows:Quality" when the
        // re-creation request is set; a failure is printed once and leaves shadows unavailable until the next
        // request.
        void RecreateShadowBuffer();
        // The shadow constants, the depth pass when depth shadows are on and available, the ground-shadow weight
        // and the shadow matrix into the constants.
        void RenderDepthShadows();
        // Brings "Manipulator:Mode" in line with a changed gizmo mode; no context needed.
        void SyncManipulatorMode();
        // The overlay (TreeWindowOverlay.cpp), drawn after the viewports with the context current.
        // Appends a text to the group that shares one backing box.
        void AddOverlayText(int nAnchor, const float* pafColor, const std::string& strText, float fX, float fY,
                            float fSize);
        void ClearOverlayText() { m_vecOverlayText.clear(); }
        // Draws the group over one rounded box and every boxed text over a box of its own, in the box colour with
        // the margin (logical pixels); empties the boxed list, keeps the group. With bTrackBounds the group's box
        // becomes m_boxOverlay. Answers the top of the group's box; -FLT_MAX for boxed texts alone, 0 for none.
        float FlushOverlayText(const float* pafBoxColor, bool bTrackBounds, float fMargin);
        // The panel of polygon counts in the upper left corner.
        void DrawPolygonStatistics();
        // Everything flat on top of the view: the pick banner, status lines, statistics, the lightmap view, the
        // hover tip, LOD slider and button, wind panel, safe frame, notices, the message bar.
        void DrawOverlay();
        // The bar of the messages dialog's first message above the status lines (fStatusTop their box's top, 0
        // without them), when the window message style shows its kind; stores its rectangle, empty without a bar.
        void DrawMessageBar(float fStatusTop);
        // The prompt of a pending pick at the top of the view, in a frame round the view (overlay on or off).
        void DrawPickBanner();
        // The packed lightmap layout in the lower left corner with its size captions; stores the displayed size.
        void DrawLightmapView();
        // The hovered object's tip by the mouse once the hover timer has run out; until then (re)starts it.
        void DrawHoverTip();
        // The value of the node handle being dragged, "label: value", beside the mouse.
        void DrawHandleReadout();
        // The LOD slider and its menu button at the left edge (every frame, the overlay on or off).
        void DrawLodSlider();
        // The wind panel at the right edge (overlay on, wind on and enabled, not from the timeline, not wind type
        // 8, a view of 100 pixels or more), or "Using timeline" for a selected fan the timeline drives.
        void DrawWindPanel();
        // A knob: the strength indicator in the fill colour, then its outline, over the box; mirrored left to right
        // for knobs that point left.
        void DrawKnobQuads(const SOverlayBox& box, const float* pafFill, const float* pafOutline, bool bMirrored);
        // Draws one overlay text at its anchor point; every overlay text goes through here.
        virtual void DrawOverlayString(const SOverlayText& text);
        // Makes the shadow framebuffer's id; replaceable so that tests can make it fail as a driver may.
        static unsigned int (*ms_pfnCreateShadowFramebuffer)();

    public slots:
        // The commands of the ribbon, the view's menus and a few timers, declared in the order the menus and the
        // tool bar's string connections rely on. A slot serving several menu entries reads the int, bool, float
        // or object address that its QAction sender carries and does nothing without such a sender. The toggles
        // with a bool take it with a default (so that a plain "clicked()" reaches them) and do nothing while the
        // tool bar is brought in step.
        // Generator editing and node editing in turn, keeping the model's node under edit in step.
        void SlotAllowNodeEditing();
        // The edit modes (TreeWindowEditModes.cpp). Node and freehand editing work on the node chosen to edit;
        // generator editing keeps a node under edit and selects its generator. Nothing while the ribbon updates
        // its edit buttons.
        void SlotNodeEdit();
        void SlotGeneratorEdit();
        void SlotFreehandEdit();
        void SlotSelection();
        void SlotSelectAction();
        void SlotSelectForce();
        void SlotSelectCollisionObject();
        void SlotRename();
        void SlotToggleExtras(bool bState = true);
        void SlotToggleHighlighting(bool bState = true);
        void SlotAddSceneObject();
        void SlotAddForce();
        void SlotAddForceFromGenerators();
        void SlotAddCollisionSphere();
        void SlotAddCollisionCapsule();
        void SlotToggleForces(bool bState = true);
        void SlotToggleCollisionObjects(bool bState = true);
        void SlotToggleWind(bool bState = true);
        void SlotTranslate();
        void SlotScale();
        void SlotRotate();
        void SlotDelete();
        void SlotToggleLowDetailNav();
        void SlotToggleInteractiveDegradation();
        // Computing off, or back on with everything that changed meanwhile recomputed at the next draw.
        void SlotToggleDisableCompute();
        void SlotEditDegradation();
        void SlotEditInteractiveDegradation();
        void SlotDegradationButton(bool bState = true);
        // The render mode its QAction sender carries (a path relative to its folder).
        void SlotSetRenderMode();
        void SlotZoomAll();
        void SlotZoomSelected();
        void SlotVisibilityAction(bool bState = true);
        // The window properties in the property pane; false does nothing.
        void SlotWindowProperties(bool bState = true);
        void SlotLayout();
        void SlotViewport();
        // The active viewport shows or hides the background picture.
        void SlotViewportDisableBackground();
        void SlotNavigation();
        // The "Generate Collision Objects" dialog with the model's last choices; accepted, the choices are kept and
        // the collision objects generated in the active view (TreeWindowCollisionGeneration.cpp).
        void SlotGenerateCollisionPrimitives();
        // The wind or fan command of its QAction sender's code (the wind, show and window menus).
        void SlotWindMenuResult();
        // The selection style its QAction sender carries (0 outline, 1 wireframe) for every window.
        void SlotSelectionStyleResult();
        void SlotZoomResult();
        void SlotTransformMenu();
        // Outlines on every triangle edge, or not; the argument is not used.
        void SlotScribed(bool bState);
        // Each selected node between generated and hand drawn.
        void SlotConvertToHandDrawn();
        void SlotCamera();
        // The clipboard of generators, forces and collision objects.
        void SlotCut();
        void SlotCopy();
        void SlotPaste();
        // The selection copied and pasted through a document of its own: the clipboard keeps what it held.
        void SlotDuplicate();
        // The show, selection and window menus at the cursor.
        void SlotWindowMenu();
        // Each flips its "Viewport:Show ..." window property.
        void ToggleOverlay();
        void ToggleLight();
        void ToggleHeightIndicator();
        void ToggleAxisIndicator();
        void ToggleGrid();
        void ToggleGroundShadow();
        // A picture file chosen for "Viewport:Background:Image".
        void SlotSelectBackgroundImage();
        // "Viewport:Background:Image" becomes empty.
        void SlotClearBackgroundImage();
        // The window properties, searched for the background rows.
        void SlotEditBackground();
        // The Target command: with nothing to manipulate the next press in the view picks the focus point (the
        // model's surface under the mouse), which the view then pivots around; otherwise the hovered view turns
        // to the point picked last.
        void SlotNavigationFocus();
        void SlotComputeFocus();
        void SlotComputeFocusSiblings();
        void SlotComputeFocusAncestors();
        void SlotEndComputeFocus();
        // The render-mode menu at the cursor; closed without a choice, the current mode's shaders reload.
        void SlotNewRenderModeMenu();
        // The resolution pop-up below the ribbon's "LOD" button.
        void SlotResolutionMenu();
        // The resolution factor its QAction sender carries; the tree recomputes from its root.
        void SlotNewResolution();
        void SlotNewShowMenu();
        void SlotNewSelectionMenu();
        void SlotNewForcesMenu();
        void SlotNewCollisionObjectsMenu();
        // The wind menu at the cursor (the wind panel, the wind corner and the ribbon's "Wind").
        void SlotNewWindMenu();
        // The light menu of the model's light at the cursor.
        void SlotNewLightMenu();
        void SlotNewCameraMenu();
        // The ribbon's "Zoom": frames the active viewport on the selection when something is selected, else on
        // the whole scene.
        void SlotZoomSmart();
        void SlotSelect();
        // The season pop-up below the ribbon's "Season" button.
        void SlotSeason();
        void SlotGizmo();
        void SlotSeasonMouse();
        // The ribbon's "Add": the generation editor's template menu at the cursor; with Shift held the main
        // window's "Add Geometry" dialog of template pictures below the button.
        void SlotAddGeometry();
        void SlotVisibilityMenu();
        // The ambient occlusion of the active tree computed again.
        void SlotAO();
        // The shade-pruning and collision-quality menus; a choice records its undo step and recomputes.
        void SlotShadePruning();
        void SlotFastEdit(bool bState);
        void SlotCompress();
        // The draw flags its QAction sender carries, flipped; the remembered extras are forgotten.
        void SlotToggleDrawFlag();
        void SlotCollision();
        // The main window's export of the tree.
        void SlotExport();
        // The texture streamer's signal: the next frame draws what arrived anyway.
        void SlotTexturesFinishedStreaming() {}
        void SlotAddSceneAnchor() {}
        // The hover timer ran out: the tip shows from the next frame on.
        void SlotHoverTimer();
        // The active viewport's camera locked against navigation, or free again.
        void SlotToggleViewLock();
        // The active viewport's camera remembered, and put back where it was remembered.
        void SlotSaveCamera();
        void SlotRestoreCamera();
        void SlotAddCameraPerspective();
        void SlotAddCameraOrtho();
        // A camera read from a scene file.
        void SlotAddCameraFbx();
        void SlotToggleCameras(bool bState = true);
        void SlotSelectCamera();
        void SlotCameraProjection();
        void SlotToggleBeautyRender();
        void SlotDropCamera();
        void SlotComputeStyle();
        // The node under edit prints what it knows of itself to the console; nothing without one.
        void SlotReport();
        void SlotAddProjector();
        void SlotSceneObjectsMenu();
        void SlotProjectorsMenu();
        void SlotToggleProjectors(bool bState = true);
        void SlotSelectProjector();
        // "Add mesh helper": a start dot and its end dot, buddies, placed on the tree's axis; the start dot selected.
        void SlotAddGeoCapture();
        void SlotToggleGeoCaptures(bool bState = true);
        void SlotSelectGeoCapture();
        void SlotSceneCamerasMenu();
        void SlotMeshHelpersMenu();

    public:
        QWidget* m_pViewWidget = nullptr;
        std::vector<OxaProperty*> m_vecProperties;
        C3dDisplaySystem m_DisplaySystem;
        int m_nWidth = 1;
        int m_nHeight = 1;
        OxaVec3 m_vecPickNear;
        OxaVec3 m_vecPickFar;
        OxaTextureText m_TextFont;
        OxaTexture m_texStrengthIndicator;
        OxaTexture m_texStrengthIndicatorOutline;
        // The window's texture streamer (the model's asset library owns it); none in batch work.
        CTextureStreamer* m_pTextureStreamer = nullptr;
        // The generation editor's message icons by message kind.
        OxaTexture m_atexMessageIcons[c_nMessageKinds];

        // Overlay controls: the LOD slider and the four bars of the wind panel.
        float m_fLodSliderStart = 0.0f;
        float m_fLodSliderEnd = 0.0f;
        bool m_bLodKnobHovered = false;
        bool m_bLodKnobDragged = false;
        float m_fLodGrabOffset = 0.0f;
        bool m_bLodMenuHovered = false;
        SOverlayBox m_boxLodSlider;
        SOverlayBox m_boxLodMenu;
        bool m_abWindBarHovered[4] = {};
        bool m_abWindBarDragged[4] = {};
        float m_afWindBarGrabOffset[4] = {};
        SOverlayBox m_aboxWindBars[4]; // strength knob, gust strength knob, gust frequency knob, variance band
        SOverlayBox m_boxWindPanel;

        unsigned int m_nShadowFramebuffer = 0;
        unsigned int m_nShadowTexture = 0;
        int m_nShadowSize = 1024;
        bool m_bShadowsValid = true;
        bool m_bRecreateShadows = true;
        // The box the last depth pass framed; the ground disc lies under it.
        OxaBox m_boxShadowRegion;
        OxaTexture m_texWindNoise;
        CDemoCamera m_DemoCamera;
        bool m_bBeautyRender = false;
        bool m_bUpdatingToolbar = false;
        bool m_bRefreshManipulator = false;
        bool m_bRestoreLowDetailNav = true;
        bool m_bRestoreInteractiveDegradation = false;
        int m_nRestoreExtras = 32;
        // The cameras of "Viewport:Camera FBX file"; none without a readable file that holds cameras.
        std::unique_ptr<FbxSceneContext> m_pFbxCameraScene;
        QWidget* m_pRibbon = nullptr;
        bool m_bRenderingImage = false;
        // How long the latest frame took to draw (milliseconds): the overlay's draw time.
        float m_fFrameDrawMs = 0.0f;
        // The view was framed after the first computation when its camera had no place of its own.
        bool m_bViewFramed = false;
        bool m_bFrameAfterCompute = false; // the view was unplaced: framed again after the first computation
        int m_nDragNavigation = 0;
        bool m_bCompressedToolbar = false;
        bool m_bLightmapPicked = false;
        bool m_bEditNodeLost = false;
        float m_fFadeTarget = 1.0f;
        float m_fFadeStart = 1.0f;
        float m_fFadeValue = 1.0f;
        float m_fFadeEnd = -1.0f;
        // Parented to the main window, which may go first: the pointers then read null instead of dangling.
        QPointer<CSeasonSelector> m_pSeasonSelector;
        QPointer<CResolutionSelector> m_pResolutionSelector;
        bool m_bHoverTipShown = false;
        std::string m_strLastReadout; // the handle readout of the last frame that drew one
        QTimer* m_pHoverTimer = nullptr;
        SOverlayBox m_boxOverlay;
        std::vector<SOverlayText> m_vecOverlayText;
        std::vector<SOverlayText> m_vecOverlayBoxes;
        float m_fLodKnobPosition = 0.0f;
        SOverlayBox m_boxLodKnob;
        float m_fCaptureStart = -1.0f;
        bool m_bAnimationFrames = false; // the last UpdateAnimation wanted every frame, not only the wind's pace
        // The anchors of the selected nodes (owned: removed with their node's deselection or with the window),
        // placed on their targets again at the next frame with m_bReplaceAnchors.
        std::vector<CAnchor*> m_vecAnchors;
        bool m_bReplaceAnchors = false;
        CEditHelper* m_pEditHelper = nullptr;
        std::vector<OxaDisplayObject*> m_vecSceneObjectsInView; // what ShowSceneObjects added, in model order
        bool m_bUpdatingEditButtons = false;
        SOverlayBox m_boxMessageBar;
        bool m_bMessageBarHovered = false;
        CErrorDialog* m_pMessagesDialog = nullptr;
        // The ribbon, in the order of its layout (the last three stand in no layout and stay hidden).
        QPushButton* m_pGeneratorButton = nullptr;
        QPushButton* m_pNodeButton = nullptr;
        QPushButton* m_pFreehandButton = nullptr;
        QPushButton* m_pComputeStyleButton = nullptr;
        QPushButton* m_pAddButton = nullptr;
        QPushButton* m_pVisibilityButton = nullptr;
        QPushButton* m_pSeasonButton = nullptr;
        QPushButton* m_pLodButton = nullptr;
        QPushButton* m_pSceneObjectsButton = nullptr;
        QPushButton* m_pForcesButton = nullptr;
        QPushButton* m_pCollisionObjectsButton = nullptr;
        QPushButton* m_pWindButton = nullptr;
        QPushButton* m_pLightButton = nullptr;
        QPushButton* m_pCamerasButton = nullptr;
        QPushButton* m_pRenderButton = nullptr;
        QPushButton* m_pShowButton = nullptr;
        QPushButton* m_pGizmoButton = nullptr;
        QPushButton* m_pZoomButton = nullptr;
        QPushButton* m_pTargetButton = nullptr;
        QPushButton* m_pAOButton = nullptr;
        QPushButton* m_pCollisionButton = nullptr;
        QPushButton* m_pShadeButton = nullptr;
        QPushButton* m_pExportButton = nullptr;
        QPushButton* m_pCompressButton = nullptr;
        QPushButton* m_pFastEditButton = nullptr;
        QPushButton* m_pToolButton = nullptr;
        QPushButton* m_pWindowButton = nullptr;
        // Each captioned button with its expanded caption.
        std::vector<std::pair<QPushButton*, QString>> m_vecRibbonCaptions;
        // The draw-flag actions (leaves, fronds, branches, zones and meshes, proxies, targets) on the hidden tool
        // bar, each with its mask of model draw flags as data.
        std::vector<QAction*> m_vecDrawFlagActions;
        // What SetNodeEditTarget stored: the object and its part.
        OxaDisplayObject* m_pEditTarget = nullptr;
        int m_nEditTargetIndex = 0;
        CProjection* m_pSavedProjection = nullptr;
        int m_nSavedLayout = 0;
        int m_nSavedViewport = 2;
        bool m_bViewSaved = false;
        // Set when the view's graphics became ready: the next frame computes ambient occlusion once.
        bool m_bGraphicsReadyRequest = false;

        // The render-mode menu (TreeWindowRenderModeMenu.cpp): one checkable action per ".fx" file of the
        // application's folder, then of the user's, files before sub-folders, each carrying its path relative to
        // its folder's root; the application folder's first eight top-level files show their Ctrl+number hint.
        void FillRenderModeMenu(QMenu* pMenu);
        // One folder of a root (the user's with bUserFolder, else the application's); empty strFolder is the root's
        // top level. Nothing for a folder that does not exist.
        void AddRenderModeFolder(QMenu* pMenu, bool bUserFolder, const QString& strFolder);
        // The model draws with the render-mode file (relative to its folder): its scribed and lightmap flags follow
        // the name, a changed lightmap flag recomputes and rebuilds the buffers, the shaders reload.
        void ApplyRenderMode(const std::string& strMode);
        // The hot-spot menus (TreeWindowHotSpotMenus.cpp), each built and run at the cursor. The LOD menu acts on
        // a root of the root type only; the light menu needs a light.
        void ShowLodMenu();
        void ShowLightMenu(OxaLight* pLight);
        // The "Show fan" sub-menu ("Always", "When wind is on", "Never") appended to a menu, its entries sending
        // their codes to SlotWindMenuResult.
        void AddFanVisibilityMenu(QMenu& menu);
        // One wind or fan command by its menu code; the fan's own commands do nothing without a fan, unknown codes
        // nothing at all.
        void ApplyWindMenuCode(int nCode);
        // The selection style's entries ("Toggle highlighting", "Outline", "Wireframe"); the show menu's hint also
        // names the grave accent.
        void AddSelectionStyleEntries(QMenu& menu, bool bHighlightHint);
        // The light's background menu: "Ambient", "HDRI" (with a loaded image whose file exists), the window
        // settings.
        void ShowBackgroundMenu(const std::string& strHdriFile, unsigned int uiHdriTexture) override;
        // What a closed background, collision or light menu chose, applied; nothing for no choice.
        void ApplyBackgroundChoice(QAction* pChosen, QAction* pAmbient, QAction* pHdri, QAction* pSettings,
                                   const std::string& strHdriFile);
        void ApplyCollisionChoice(QAction* pChosen, QAction* const (&apQualities)[4], QAction* const (&apOverlaps)[4],
                                  QAction* pSpherical);

        // Scene objects in the view's menus (TreeWindowSceneMenus.cpp, TreeWindowContextMenu.cpp). Entries that
        // name an object carry its address; it is looked up in the model's current lists before use, so that an
        // object deleted while the menu was open is left alone.
        // The scene-cameras menu, with or without "Drop a camera here".
        void BuildSceneCamerasMenu(QMenu* pMenu, bool bWithoutDrop);
        // The "Add projector" sub-menu and, unless bAddOnly, the projector commands and one entry per projector.
        void AddProjectorMenu(QMenu* pMenu, bool bAddOnly);
        // "Add mesh helper" and, unless bAddOnly, the mesh-helper commands and one entry per start point.
        void AddMeshHelperMenu(QMenu* pMenu, bool bAddOnly);
        // The generator the last click picked, when geometry forces are made from it: a menu of them at the
        // cursor, whose force entry selects that force. The pending generator is cleared in every case.
        void ShowPendingSelectionMenu();
        // The view's context menu at the cursor; the label form holds only the viewport entries.
        void ShowContextMenu(bool bLabel);
        // Icons of the scene-object entries: the force kind's in the colour (0: the default light grey; else red
        // in the low byte), the sphere or capsule, the perspective or orthographic camera.
        static void SetForceActionIcon(QAction* pAction, int nKind, uint32_t uiColor);
        static void SetCollisionObjectActionIcon(QAction* pAction, bool bCapsule);
        static void SetCameraActionIcon(QAction* pAction, bool bOrthographic);
        // Asset drops from the asset panes (TreeWindowDrop.cpp): the hover follows the drag; a drop applies the
        // asset to what lies under the cursor and records the pick ray for placing new objects.
        void DragMove(QDragMoveEvent* pEvent) override;
        void Drop(QDropEvent* pEvent) override;
        // A checked payload applied by its kind to the model's hover object (or, for a mesh, to empty space).
        void ApplyAssetDrop(const SAssetDrop& drop);

    private:
        // The node under edit, else the first node of the first selected generator in compute order that has
        // one, selected; null when there is none.
        CNode* ChooseNodeToEdit();
        void RotateByDrag(OxaTransform* pObject, float fDeltaX, float fDeltaY, bool bNegateDirection);
        // The window properties with their combo items, defaults and clamps, in creation order.
        void CreateWindowProperties();

        // The window's commands: delete, forces, edit-mode cycling, tool commands, keys and degradation.
    public:
        // The delete command (TreeWindowDelete.cpp): the selected vertices in freehand editing, else the selected
        // scene objects, control points, nodes and generators with their links, each with its undo step.
        void DeleteSelection() override;
        // Where a force added under the mouse goes: the point of the ray's line nearest the scene centre, moved
        // onto the ground when it lies below it; the origin for a ray without length (TreeWindowForces.cpp).
        OxaVec3 ComputePlacementPoint(const OxaVec3& vecNear, const OxaVec3& vecFar);
        // A new force of the kind (0 to 10; 11 and above a Geometry force on library mesh kind - 11) at the
        // placement point, with the undo step "new force"; no redraw.
        void AddForce(int nKind) override;
        // Generator, node, freehand and generator editing again (Tab and Shift+Tab).
        void CycleEditMode();
        // The end of a manipulator drag; true when a node handle was being dragged.
        bool ResetInteraction() override;
        // The manipulator's tool (0 none, 1 translate, 2 rotate, 3 scale); see TreeWindowToolToggles.cpp.
        void SetManipulatorMode(int nMode);
        void SelectTranslateTool();
        void SelectRotateTool();
        void SelectScaleTool();
        // Global and local manipulator space in turn.
        void ToggleManipulatorSpace();
        // Only the node under edit on show with what grows from it, or with its siblings; nothing without one.
        void FocusEditNode();
        void FocusEditNodeWithSiblings();
        // The view's keys (TreeWindowKeyboard.cpp).
        void KeyPress(QKeyEvent* pEvent) override;
        void KeyRelease(QKeyEvent* pEvent) override;
        // The n-th (from 0) ".fx" file of the render-modes folder, by file name, becomes the render mode.
        void SelectRenderModeByNumber(int nNumber);

    private:
        // The refreshes every degradation command ends with.
        void FinishDegradationCommand();
        // The int data of the QAction that sent the running slot; false without such a sender.
        bool GetSenderInt(int& nValue) const;
        bool GetSenderBool(bool& bValue) const;
        // A window property set through its clamping setter, notified only when it changed.
        void SetWindowPropertyInt(int nId, int nValue);
        // The first generator carrying the root mark; null when there is none.
        CGenerator* FindRootMarkedGenerator();

    public:
        // Presentation of the window properties (TreeWindowPresentation.cpp): the tooltip of a window property
        // (the container's for one without its own), the background image's file filter (empty for every other
        // property), the pane's visibility test (by name, then by id; also asked about other objects' properties)
        // and the background colour as the view's clear colour.
        std::string GetPropertyTooltip(OxaProperty* pProperty) override;
        std::string GetPropertyFileFilter(OxaProperty* pProperty) override;
        bool IsPropertyVisible(OxaProperty* pProperty) override;
        OxaVec4 GetClearColor() override;

        // Scene scale (TreeWindowSceneScale.cpp), after the model was scaled by the factor: one undo step with the
        // caller's text, the icon scale and the cameras' distances scaled, and the clipping planes computed again
        // from the scaled scene. Draws nothing.
        void ApplySceneScale(const std::string& strDescription, float fFactor);

        // Hand-drawn node creation (TreeWindowHandDrawn.cpp), a step of the frame while the Space tool is held: a
        // stroke started on a node of a hand-drawing source becomes a new node of the receiving generator below
        // it (found, or loaded from the template HandDrawnTemplateName names), with one undo step; the stroke is
        // consumed in every case and the new node receives the release.
        void CreateHandDrawnNode();
        static std::string HandDrawnTemplateName(const CGenerator& parent, const CNode& start, bool bSubDSkin);

    private:
        void GrowHandDrawnNode(CNode& start, CGenerator& parent);
        CGenerator* DuplicateStitchGenerator(CGenerator& generator);
};

Q_DECLARE_METATYPE(CTreeWindow*)
