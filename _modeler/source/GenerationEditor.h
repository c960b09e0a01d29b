#pragma once
// CGenerationEditor: the 2-D editor of the active tree's generator graph. One box per generator, levels 4 layout
// units apart (the root "Tree" generator at level 0) and neighbouring boxes 4 units apart; in landscape a layout
// point (x, y) is shown at (y, -x). Every re-arrangement animates the boxes from where they were to their new
// targets over 0.2 s. The editor lives in the "Generation" dock and shows the model of the active tree window;
// it runs on the GUI thread only.
//
// Box state lives on the generators: the target position is m_vecCollapseTarget, the start of the running
// animation m_vecAnimationStart and the drawn position m_vecBoxPosition.
#include "QtGuiLayer.h"

#include "oxacommon/OxaDisplaySystem.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaMouseState.h"

#include <QObject>

#include <map>
#include <string>
#include <vector>

class CGenerator;
class CMiniColorDialog;
class OxaPropertyContainer;
class CTreeModel;
class QMenu;
class QOpenGLWidget;

// A clickable icon recorded by the last draw (view units), with the object a click on it selects.
struct SHotSpot
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    OxaPropertyContainer* m_pObject = nullptr;
};

// A place where the dragged boxes can be dropped on the level under the mouse (view units). Kind 0, 1 or 2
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

        // Settings shared by every editor, read from the settings store by the constructor.
        static bool s_bLandscape;    // levels run left to right
        static bool s_bAutoOrient;   // the orientation follows the window's and the graph's proportions
        static bool s_bShowAllNames; // names under every box, not only the selected and hovered ones
        static bool s_bCompact;      // the compact layout style (each level centred) instead of the tidy tree

        OxaGrid m_cGrid;
        OxaMouseState m_cMouseDownState;
        OxaMouseState m_cMouseState;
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

    private:
        void RestartAnimation();
};

// True when the model has a generator of an older kind (spine, subdivision or leaf) that the upgrade replaces,
// selected or not; false for a missing model. bSelectedSpineOrSubDiv and bSelectedLeaf tell whether a selected
// generator is of the spine or subdivision kind, and of the leaf kind.
bool HasLegacyGenerators(const CTreeModel* pModel, bool& bSelectedSpineOrSubDiv, bool& bSelectedLeaf);
