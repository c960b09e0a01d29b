#pragma once
// COptimalMeshDialog: the cut-out mesh editor, opened modally from the mesh pane on one mesh record of the asset
// library, which it edits in place. A wrapping tool bar chooses the view's editing tool and runs the point, straighten,
// anchor and paint commands; the left pane holds the mesh options, the brush and the material with its display
// options; the centre holds the editing view with the status line below it; the right pane shows the record's three
// levels with a load and a save button each. Every edit ends in UpdateMesh, which rebuilds the cut-out mesh in the
// view and writes the status line. The form's construction lives in OptimalMeshDialogForm.cpp, the slots in
// OptimalMeshDialogSlots.cpp.
#include "assets/Assets.h"
#include "mesh_tools/CutoutEditorState.h"
#include "widgets/ClickAwayDialog.h"
// Complete, so that callers can press the menu buttons.
#include "widgets/MenuButton.h"

class CAutoGenerationDialog;
class CClickSlider;
class CColorButton;
class CMiniColorDialog;
class CNoWheelComboBox;
class COpenGLPreview;
class COptimalMeshWidget;
class CThumbWheel;
class QCheckBox;
class QLabel;
class QPushButton;
class QSplitter;
class QToolButton;

class COptimalMeshDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit COptimalMeshDialog(QWidget* pParent);
        ~COptimalMeshDialog() override;

        // The record edited in place and its library (neither owned).
        void SetMesh(CAssets* pAssets, CAssets::SMesh* pMesh);
        // The view back to its starting navigation without material: zoom 1, no pan.
        void ResetView();
        // The view's material (none: null), display options and the record whose High level the view copies from.
        void SetViewContent(const CAssets::SMaterial* pMaterial, bool bColor, bool bOpacity, bool bHeight,
                            std::vector<SMeshLod>* pLods);
        // The form's mesh options as a build reads them.
        SCutoutFormValues FormValues() const;
        // Builds the cut-out mesh from the view's points into the two lists.
        void BuildMesh(std::vector<OxaVec3>& vecVertices, std::vector<int>& vecIndices);
        // Rebuilds the mesh and writes the status line (nothing while updates are blocked).
        void UpdateMesh();
        // Replaces the outline from the material's opacity (slices, optionally with a centre line, or adaptive),
        // resets the mask and rebuilds.
        void GeneratePoints(bool bSlices, bool bCenter);
        // Runs the dialog modally from a clean state: whatever the opener set up is not an unsaved change.
        int exec() override;
        // Tool-bar buttons show their labels (settings key "preferences/m_bCompressedCutoutToolbar").
        void UpdateToolbar();
        // Whether the High level has loaded since the last show (it loads 100 ms after the show).
        bool HasLoadedAfterShow() const { return m_bLoadedAfterShow; }

        CAssets* m_pAssets = nullptr;
        CAssets::SMesh* m_pMesh = nullptr;
        bool m_bBlockUpdates = false;
        // True while the tool bar shows text labels with its icons.
        bool m_bCompressedCutoutToolbar = false;
        CMiniColorDialog* m_pColorDialog = nullptr;
        CAutoGenerationDialog* m_pAutoGeneration = nullptr;

        // Tool bar.
        QToolButton* m_pAddPoints = nullptr;
        QToolButton* m_pSelectMove = nullptr;
        QToolButton* m_pRemovePoints = nullptr;
        QToolButton* m_pResetPoints = nullptr;
        QToolButton* m_pMirror = nullptr;
        CMenuButton* m_pAutoPoints = nullptr;
        QToolButton* m_pStraighten = nullptr;
        QToolButton* m_pStraightenStraighten = nullptr;
        QToolButton* m_pResetStraighten = nullptr;
        QToolButton* m_pAddAnchors = nullptr;
        QToolButton* m_pRemoveAnchors = nullptr;
        QToolButton* m_pResetAnchors = nullptr;
        QToolButton* m_pAddMask = nullptr;
        QToolButton* m_pPaint = nullptr;
        CMenuButton* m_pLayer = nullptr;
        CMenuButton* m_pResetColor = nullptr;
        QToolButton* m_pCompressButton = nullptr;
        QSplitter* m_pSplitter = nullptr;

        // Left pane: mesh options.
        CThumbWheel* m_pwThumbWheel = nullptr;
        QToolButton* m_pResetRotate = nullptr;
        CNoWheelComboBox* m_pTesselationStyle = nullptr;
        CClickSlider* m_pTessellation = nullptr;
        CClickSlider* m_pTessellationEdge = nullptr;
        CClickSlider* m_pSnapThreshold = nullptr;
        QCheckBox* m_pwDoubleSided = nullptr;
        // Brush.
        QPushButton* m_pMark = nullptr;
        QPushButton* m_pErase = nullptr;
        CColorButton* m_pPaintColor = nullptr;
        CNoWheelComboBox* m_pPaintSizeType = nullptr;
        CClickSlider* m_pPaintSize = nullptr;
        CClickSlider* m_pPaintFalloff = nullptr;
        QCheckBox* m_pUsePaintThreshold = nullptr;
        CClickSlider* m_pPaintThreshold = nullptr;
        QLabel* m_pPaintSizeTypeLabel = nullptr;
        QLabel* m_pPaintSizeLabel = nullptr;
        QLabel* m_pPaintFalloffLabel = nullptr;
        QLabel* m_pPaintThresholdLabel = nullptr;
        // Material.
        CNoWheelComboBox* m_pMaterial = nullptr;
        CNoWheelComboBox* m_pUVWarnings = nullptr;
        QCheckBox* m_pShowAllMeshes = nullptr;
        QCheckBox* m_pShowColor = nullptr;
        QCheckBox* m_pShowOpacity = nullptr;
        QCheckBox* m_pShowHeight = nullptr;

        // Centre and bottom row.
        COptimalMeshWidget* m_pwPreview = nullptr;
        QLabel* m_pMainLabel = nullptr;
        QPushButton* m_pCancel = nullptr;
        QPushButton* m_pDone = nullptr;

        // Right pane: the three levels.
        QToolButton* m_pLoadHigh = nullptr;
        QToolButton* m_pLoadMed = nullptr;
        QToolButton* m_pLoadLow = nullptr;
        QToolButton* m_pSaveHigh = nullptr;
        QToolButton* m_pSaveMed = nullptr;
        QToolButton* m_pSaveLow = nullptr;
        COpenGLPreview* m_pwMeshPreviewHigh = nullptr;
        COpenGLPreview* m_pwMeshPreviewMed = nullptr;
        COpenGLPreview* m_pwMeshPreviewLow = nullptr;
        QLabel* m_pLabelHigh = nullptr;
        QLabel* m_pLabelMed = nullptr;
        QLabel* m_pLabelLow = nullptr;

    public slots:
        void IntChanged(int nValue);
        void SpinnerChange();
        void AngleChanged(int nValue);
        void Other();
        void ModeChange();
        void MaskChange();
        void ResetPoints();
        void ResetMask();
        void ColorClicked();
        void ColorChanged(QColor color);
        void BrushChanged(int nValue = 0);
        void ResetColor();
        void ResetAnchors();
        void ColorTypeChanged();
        // A straighten handle moved: everything that depends on the straightening follows.
        void CenterMoved() { MaterialChanged(); }
        // Takes the current combo entry's material into the view and into the record's cut-out material.
        void MaterialChanged(int nIndex = -1);
        void SaveButton();
        void LoadButton();
        // The three previews show the record's levels with "V:%1  F:%2".
        void UpdatePreviews();
        void StraightenLinear();
        void StraghtenReset();
        // Kept for the mesh pane: generates slices.
        void RebuildMesh(int nFirst, int nSecond);
        void GenerateSlices() { GeneratePoints(true, false); }
        void GenerateSlicesCenter() { GeneratePoints(true, true); }
        void GenerateAdaptive() { GeneratePoints(false, false); }
        void GenerateAdaptiveCenter() { GeneratePoints(false, true); }
        void ResetRotate();
        void OpacityThresholdChanged(int nValue);
        void OpacityThresholdChanged();
        void AutoGeneration();
        void LayerChoice();
        void Compress();
        void Done();

    protected:
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        void showEvent(QShowEvent* pEvent) override;

    private:
        void BuildForm();
        void ConnectForm();
        // The material the combo's current entry names, or null ("None", no library).
        CAssets::SMaterial* CurrentMaterial() const;
        // The opacity of the current material through the straightening, nSize rows.
        SCutoutOpacityImage RenderOpacity(int nSize, bool bApplyMask);
        // The paint-mask threshold of the form: -1 without "Opacity margin", else 0 to 5.
        float PaintThreshold() const;
        // The edited mesh's ID while other cut-out meshes may be shown, else -1.
        int OtherMeshesExceptId() const;
        bool StraighteningIsNeutral() const;
        // Selection cleared, as every tool switch and menu command leaves the view.
        void ClearSelection();
        // Switches the view's tool, resetting navigation when entering or leaving the straighten tool.
        void SwitchMode(int nMode, bool bColorChanged);
        // The view's colour fill (0 black, 1 white, 2 brush colour) or section fill (1 set, else clear).
        void FillColor(int nKind);
        // Loads the High level 100 ms after every show.
        void LoadHighAfterShow();
        // Announces a view edit the way the view does: rebuild, modified.
        void EmitPivotMoved();

        bool m_bSplitterSized = false;
        bool m_bLoadedAfterShow = false;
};
