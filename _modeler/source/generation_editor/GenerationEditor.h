#pragma once
// CGenerationEditor: the 2-D editor of the active tree's generator graph. One box per generator, levels 4 layout
// units apart (the root "Tree" generator at level 0) and neighbouring boxes 4 units apart; in landscape a layout
// point (x, y) is shown at (y, -x). Every re-arrangement animates the boxes from where they were to their new
// targets over 0.2 s. The editor lives in the "Generation" dock and shows the model of the active tree window;
// it runs on the GUI thread only.
//
// Box state lives on the generators: the target position is m_vecCollapseTarget, the start of the running
// animation m_vecAnimationStart and the drawn position m_vecBoxPosition.
#include "widgets/QtGuiLayer.h"

#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaTexture.h"
#include "oxacommon/OxaTextureText.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGenerator;
class CMiniColorDialog;
class OxaPropertyContainer;
class CTreeModel;
class CTreeWindow;
class QMenu;
class QAction;
class QDragMoveEvent;
class QDropEvent;
class QOpenGLWidget;

// A clickable icon recorded by the last draw (view units), with the object a click on it selects.
struct SHotSpot
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    OxaPropertyContainer* m_pObject = nullptr;
};

// A place where the dragged boxes can be dropped on the level under the mouse (layout units). Kind 0, 1 or 2
// tells how the zone was found; the index is where the boxes go in the model's generator list.
struct SDropZone
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    int32_t m_nKind = 0;
    int32_t m_nInsertIndex = 0;
};

class CGenerationEditor : public QObject, public CQtGuiLayer, public OxaDisplaySystem
{
        Q_OBJECT

    public:
        CGenerationEditor();
        ~CGenerationEditor() override;
        CGenerationEditor(const CGenerationEditor&) = delete;
        CGenerationEditor& operator=(const CGenerationEditor&) = delete;

        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "GenerationEditor"; }

        // Width and height in device pixels; the view keeps its centre and height and takes the window's aspect.
        void Resize(int nWidth, int nHeight) override;
        // The view set-up and the template folder, once a GL context exists.
        void OnGraphicsReady() override;
        // Any zoom request fits the whole graph.
        void Zoom(int nType) override { ZoomAll(); }
        void ZoomAll();
        // Redraws through the application's generation invalidation (no change, no arrangement).
        void RequestRedraw() override;
        // Advances the box animation; true while it runs.
        bool IsAnimating();
        // Widens the view so that every selected box is shown.
        void RevealSelectedBoxes();

        // Drawing (GenerationEditorDraw.cpp), with the editor's GL context current.
        // Repaints the whole editor: ground, links, boxes with their badges, names, force dots (recorded as hot
        // spots), hints, statistics and the drag overlay.
        void Draw() override;
        // Loads the process's one bitmap font from the application data folder once; until a load succeeds
        // every call tries again and reports why it failed. Also makes texture name 0 plain white.
        void LoadFont();
        // The bound texture as a square of the size about a layout position (aspect stretches it, the angle in
        // degrees turns it); its view rectangle goes to m_boxLastIcon.
        void DrawIcon(const OxaVec2& vecPosition, float fSize, float fAspect = 1.0f, float fAngle = 0.0f);
        // The S-shaped link line from one layout position to another, in as many points as its length needs.
        void DrawLinkCurve(const OxaGrid& grid, const OxaVec2& vecFrom, const OxaVec2& vecTo);

        // Assigns every box a target, the graph bounds, the order values and the leaf-only flags; nothing
        // without a model. Does not restart the animation: each box starts again from where it is.
        void LayoutGraph();
        // Moves the generators of the level to the front of the model's list, in the order of their parents'
        // list positions, then lays the graph out.
        void ReorderLevel(int nLevel);

        // The model shown (not owned); null when no tree window is active.
        CTreeModel* GetModel() const { return m_pModel; }
        void SetModel(CTreeModel* pModel);

        // The pop-up menus. Each menu is built fresh when it opens; bToolbar tells that the dock pane opened it
        // rather than a right press in the graph. FillTemplateMenu appends the template entries of a folder (an
        // empty folder stands for the template folder).
        void FillTemplateMenu(QMenu* pMenu, const std::string& strFolder);
        void ShowSelectionMenu(bool bToolbar);
        void ShowBackgroundMenu(bool bToolbar);
        // The two menus filled as they would open, not run: each Show... builds its menu here and runs it through
        // RunMenu, so what a menu offers can be read without a modal loop.
        std::unique_ptr<QMenu> BuildSelectionMenu(bool bToolbar);
        std::unique_ptr<QMenu> BuildBackgroundMenu(bool bToolbar);
        // "Zoom all", "Layout generators", "Style", "Orientation" and "Make all generator names unique".
        void AddLayoutEntries(QMenu* pMenu);
        // Runs a built menu at the cursor and answers the chosen entry (its command has run), null when the menu
        // was closed without a choice. Batch mode opens no menu. Every pop-up of the editor goes through here;
        // tests replace the loop (null restores it).
        static QAction* RunMenu(QMenu& menu);
        using MenuRunner = std::function<QAction*(QMenu& menu)>;
        static void SetMenuRunner(MenuRunner runner);

        // Asset drops (GenerationEditorAssetDrop.cpp): the hosting view hands over drags of the asset panes.
        // A drop on a box writes the asset into that generator or, when it is selected, into every selected
        // generator of its node type (a mask into every selected generator), one undo step each.
        void Drop(QDropEvent* pEvent) override;
        // Hover feedback and the level under the pointer while a drag passes over the editor.
        void DragMove(QDragMoveEvent* pEvent) override;

        // Settings shared by every editor, read from the settings store by the constructor.
        static bool s_bLandscape;    // levels run left to right
        static bool s_bAutoOrient;   // the orientation follows the window's and the graph's proportions
        static bool s_bShowAllNames; // names under every box, not only the selected and hovered ones
        static bool s_bCompact;      // the compact layout style (each level centred) instead of the tidy tree

        OxaGrid m_cGrid;
        OxaMouseState m_cMouseDownState;
        OxaMouseState m_cMouseState;
        // The icon textures of the boxes and badges, loaded by OnGraphicsReady from the application data folder.
        OxaTexture m_cTexGround;
        OxaTexture m_cTexShadow;
        OxaTexture m_cTexRing;
        OxaTexture m_cTexLink;
        OxaTexture m_cTexHighlight;
        OxaTexture m_cTexArrow;
        OxaTexture m_cTexHandDrawn;
        OxaTexture m_cTexTarget;
        OxaTexture m_cTexNotHandDrawnSource;
        OxaTexture m_cTexHidden;
        OxaTexture m_cTexDrop;
        OxaTexture m_cTexGroupTop;
        OxaTexture m_cTexGroupTopSelected;
        OxaTexture m_cTexGroupBottom;
        OxaTexture m_cTexGroupBottomSelected;
        OxaTexture m_cTexCrosshair;
        OxaTexture m_cTexZzz;
        OxaTexture m_cTexDot;
        OxaTexture m_cTexBlank;
        OxaTexture m_cTexBorder;
        OxaTexture m_cTexError;
        OxaTexture m_cTexWarning;
        OxaTexture m_cTexNote;
        OxaTextureText m_cText; // every label; keeps its position until the font is loaded
        CTreeModel* m_pModel = nullptr;
        // Graph bounds (min x, min y, max x, max y) in layout units, written by LayoutGraph.
        float m_boxGraph[4];
        bool m_bFitPending = true; // the next draw fits the view to the graph
        CGenerator* m_pHoverGenerator = nullptr;
        OxaVec2 m_vecPressPos = OxaVec2(0.0f, 0.0f);
        int32_t m_nMouseLevel = 0; // level under the mouse
        bool m_bDragCandidateFound = false; // a box that can be dragged was under the press
        CGenerator* m_pDragCandidate = nullptr;
        // Generators being dragged, each with its offset from the mouse; non-empty while a drag runs.
        std::map<CGenerator*, OxaVec2> m_mapDragged;
        // Level of the dragged generator when its drag began; INT_MAX after a press that found no candidate.
        int32_t m_nDragLevel = 0;
        std::vector<SDropZone> m_vecDropZones;
        bool m_bReparentMode = false; // the running drag re-parents onto a hovered generator
        double m_dAnimStart = 0.0;
        double m_dAnimEnd = 0.0;
        float m_fAnimFraction = 1.0f; // eased, 0 to 1
        QOpenGLWidget* m_pwGL = nullptr; // the view hosting the editor; not owned
        bool m_bHoverAcceptsDrop = false; // the hovered generator would accept the dragged boxes
        bool m_bOverButton = false;       // the mouse is near one of the two button points
        OxaVec2 m_vecButtonPos[2] = {OxaVec2(-1.98f, -1.875f), OxaVec2(1.98f, -1.875f)};
        CGenerator* m_pMessageGenerator = nullptr; // generator whose message icon is under the mouse
        float m_fPixelRatio = 1.0f;
        std::string m_strGpuInfo;
        std::string m_strTemplateFolder;
        float m_boxLastIcon[4];
        std::vector<SHotSpot> m_vecHotSpots; // cleared and refilled by every draw
        SHotSpot* m_pHotSpot = nullptr;      // the hot spot under the mouse; points into m_vecHotSpots
        CMiniColorDialog* m_pColorDialog = nullptr; // owned
        int32_t m_nTimes = 0; // statistics under every box: 0 none, 1 compute time, 2 per instance, 3 polygons

    public slots:
        // Rebuilds the levels from the links, puts the generator list into breadth-first order, restarts the
        // animation and lays the graph out.
        void SlotArrangeGenerators();
        void SlotZoomAll() { ZoomAll(); }
        // New random seeds for the selected generators, or for all of them.
        void SlotRandomize();
        // The "Upgrade" dialog, then the model's upgrade of its older generator kinds.
        void SlotUpgradeLegacyGenerators();

        // Mouse and keys (GenerationEditorMouse.cpp). Every handler does nothing without a model.
        void MouseDown(OxaMouseState& mouseState) override;
        void MouseDoubleClick(OxaMouseState& mouseState) override;
        void MouseUp(OxaMouseState& mouseState) override;
        // True when the view must be redrawn; a move of more than 300 pixels in x is a jump and is ignored.
        bool MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY) override;
        void MouseWheel(OxaMouseState& mouseState, int nDelta) override;
        // The cursor of the hosting GL widget (a Qt cursor shape).
        void SetViewCursor(int nCursorShape) override;
        void KeyPress(QKeyEvent* pEvent) override;
        // Arms the last generator in list order (not hidden by a collapse, not the root) whose box centre lies
        // closer than 0.75 to the mouse as the drag candidate.
        void FindDragCandidate();
        // Selects the first generator in list order within 1.0 of the mouse, else the first link within five
        // pixels (or with its midpoint within 0.2); true when a generator was hit, is selected now and no
        // generator drag runs. bClearFirst deselects everything first unless Ctrl or Shift is held.
        bool SelectAtMouse(bool bClearFirst);
        // The hovered generator, the message icon under the mouse, the drop-accept and button flags and the
        // cursor; true when any of them changed.
        bool UpdateHover();
        // Four pixels or more apart on either axis.
        static bool IsBeyondClickDistance(const OxaVec2& vecA, const OxaVec2& vecB);
        // Ends the rubber band at the release position and selects the boxes inside it (grown by 0.7), or the
        // links whose midpoints lie inside when no box does.
        void SelectInRubberBand(const OxaVec2& vecRelease);
        // The mouse position in layout units (the grid's mouse position turned back in landscape).
        OxaVec2 GetMouseLayoutPosition() const;
        // The box's drawn position for the current animation fraction, stored as its current position.
        OxaVec2 UpdateBoxPosition(CGenerator& generator) const;
        // Forgets the hovered, message and drag-candidate generators (and drops the dragged set) when they are
        // no longer in the model's generator list; ForgetGenerator forgets one generator about to be deleted.
        void ForgetDeletedGenerators();
        void ForgetGenerator(const CGenerator* pGenerator);
        // Forgets a generator that a conversion or an upgrade replaced, with the hot spots of the last draw.
        void ForgetReplacedGenerator(const CGenerator& old);

        // Generator drag and re-parenting (GenerationEditorDrag.cpp).
        // Starts a drag of the drag candidate and its descendants at the mouse layout position.
        void BeginGeneratorDrag(const OxaVec2& vecMouse);
        // Rebuilds the drop zones of the level under the mouse.
        void UpdateDropZones();
        // Ends the drag: into a zone (new level and list position, no undo step), onto a generator that can have
        // children (re-parented, one "link creation" step), or anywhere else (the boxes fly back).
        void DropDraggedGenerators(const OxaVec2& vecMouse);
        // Links the selected generators of lower levels to the hovered generator as its parent (with bForce
        // also when more than one generator is selected).
        void LinkSelectionTo(bool bForce);

    public slots:
        // Clipboard, delete and selection commands (GenerationEditorClipboard.cpp).
        void SlotDelete();
        void SlotCut();
        void SlotCopy();
        void SlotPaste();
        void SlotPasteInto();
        void SlotDuplicate();
        void SlotSelectAllLike();
        void SlotSelectAllDescendants();
        void SlotToggleVisibility();
        void SlotToggleLock();
        void SlotPasteProperties();

        // The commands on the generator graph, the editor's settings and generator templates
        // (GenerationEditorCommands.cpp, GenerationEditorTemplates.cpp). A slot that takes a menu choice reads it
        // from the data of the QAction that sent it and does nothing for any other sender; every command does
        // nothing without a model, and those that need the active document or tree window without one.
    public:
        // Replaces the generator by a new one of the node type with the type key ("Leaf Mesh", "BatchedLeaf" ...),
        // which takes over its level, name (unless it contains "Batched"), property values and, when exactly one
        // link leads into it, its place in the graph: the parent link and the children, which stay linked below the
        // new generator when its type can have children. The old generator then leaves the model (its undo record
        // keeps it). Nothing for a null generator, one of another model or a type key without a node template.
        void ConvertGenerator(CGenerator* pGenerator, const std::string& strTypeKey);
        // Adds the generators of a template file below the selection (the root generator when nothing is selected)
        // through the active document, then frames the whole graph.
        void AddTemplateFile(const std::string& strPath);

    public slots:
        // The template file whose absolute path is the action's data.
        void SlotAddTemplate();
        // A generator of the node template at the index of the action's data: below the first selected generator
        // that can have children (nothing when none can), or unlinked on the level under the mouse (at least 1)
        // when nothing is selected.
        void SlotAddDefault();
        // Orientation from the action's data (0 portrait, 1 landscape, 2 automatic); the settings are written in any
        // case.
        void SlotOrganize();
        void SlotRename();
        // Asks for a file and writes the selected generators (the root never) with the links among them as a
        // template, their lowest level becoming 1.
        void SlotSaveAsTemplate();
        // Asks for a file: a "gvt" template is added below the selection, any other file is imported with the
        // choices of the import dialog.
        void SlotAddTemplateFromFile();
        void SlotSelectForce();
        void SlotSelectCollisionObject();
        void SlotAddCollisionSphere();
        void SlotAddCollisionCapsule();
        void SlotAddForce();
        void SlotAddGeneratorMeshForce();
        void SlotGenerateCollisionPrimitives();
        // The hand-drawn target flag of the selected hand-drawn generators.
        void SlotTarget();
        // Each selected generator converted to hand drawn.
        void SlotConvertToHandDrawn();
        void SlotClearNodeEdits();
        void SlotSelectNodesWithEdits();
        void SlotClearVariances();
        void SlotUniformVariances();
        void SlotGaussianVariances();
        void SlotCohesiveVariances();
        void SlotBlendedVariances();
        void SlotSelectAllLikeLevel();
        void SlotSelectAllLikeSameColor();
        void SlotSelectAndRevealHiddenNodes();
        // ConvertGenerator on each selected generator, to "Leaf Mesh" / "BatchedLeaf".
        void SlotConvertToLeafMesh();
        void SlotConvertToBatchedLeaf();
        // The selected hand-drawn generators drop their nodes and generate them again (no undo step).
        void SlotClearHandDrawn();
        void SlotAddToForce();
        void SlotRemoveFromForce();
        void SlotReplaceInForce();
        // Names under every box, or only under the selected and hovered ones; stored.
        void SlotShowAllNames();
        void SlotShowSelectedNames();
        void SlotSetForegroundColor();
        void SlotSetBackgroundColor();
        void ForegroundColorChanged(QColor cColor);
        void BackgroundColorChanged(QColor cColor);
        void SlotResetForegroundColor();
        void SlotResetBackgroundColor();
        // The standard (tidy tree) or the compact layout style; stored.
        void SlotStandard();
        void SlotCompact();
        void SlotSelectAllLikeDescendants();
        void SlotSelectAllLikeDescendantsSameColor();
        void SlotClearFreehandEdits();
        // The statistics under the boxes from the action's data; stored.
        void SlotTimes();
        // Every generator gets a name no other generator has; of a group sharing one name the last in list order
        // keeps it. No undo step.
        void SlotUniqueNames();
        // The selected (or every) generator back to the state of the last opened or saved model file ("revert").
        void RevertSelected();
        void RevertAll();

    private:
        void RestartAnimation();
        // The active display system as a tree window; the clipboard commands work on its document, and only there.
        static CTreeWindow* GetActiveTreeWindow();
        // No drag any more: no dragged flags, candidate, dragged set or drop zones.
        void EndGeneratorDrag();
        // Every generator's m_bHasDescendants from its outgoing links.
        void RefreshHasDescendants();
        // The previous position of every dragged generator, for the fly-back of a cancelled drop.
        std::map<CGenerator*, OxaVec2> m_mapDragOrigins;
        // Set while a context menu runs: one menu at a time.
        static bool s_bMenuOpen;
        // The icon textures, in member order (after the view set-up of OnGraphicsReady).
        void LoadIconTextures();
        // One label of m_cText at a view point: scale, alignment, text and maximum width (0 none).
        void DrawLabel(const OxaVec2& vecAnchor, float fScale, int nAlignment, const std::string& strText,
                       float fMaxWidth = 0.0f);
};

// True when the model has a generator of an older kind (spine, subdivision or leaf) that the upgrade replaces,
// selected or not; false for a missing model. bSelectedSpineOrSubDiv and bSelectedLeaf tell whether a selected
// generator is of the spine or subdivision kind, and of the leaf kind.
bool HasLegacyGenerators(const CTreeModel* pModel, bool& bSelectedSpineOrSubDiv, bool& bSelectedLeaf);
