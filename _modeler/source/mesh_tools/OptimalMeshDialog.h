#pragma once
// COptimalMeshDialog: the cut-out mesh editor, opened modally from the mesh pane on one mesh record of the asset
// library, which it edits in place. This holds what the opener sets and reads: the library and record, the
// updating flag, the material combo, the editing view in the centre with the status line below it, the mesh
// options a rebuild reads, the three level previews with their statistics, and the "Generate" button with its
// "Generate Points" pop-up and the generation slots. Every edit ends in UpdateMesh, which rebuilds the cut-out
// mesh in the view and writes the status line.
#include "assets/Assets.h"
#include "mesh_tools/CutoutEditorState.h"

#include <QDialog>

class CAutoGenerationDialog;
class CNoWheelComboBox;
class CClickSlider;
class COpenGLPreview;
class COptimalMeshWidget;
class QCheckBox;
class QLabel;
class QPushButton;

class COptimalMeshDialog : public QDialog
{
        Q_OBJECT

    public:
        explicit COptimalMeshDialog(QWidget* pParent);

        // The record edited in place and its library (neither owned).
        void SetMesh(CAssets* pAssets, CAssets::SMesh* pMesh);
        // The view back to its starting navigation without material: zoom 1, no pan.
        void ResetView();
        // The view's material (none: null), display options and the record whose High level the view copies from.
        void SetViewContent(const CAssets::SMaterial* pMaterial, bool bColor, bool bOpacity, bool bHeight,
                            std::vector<SMeshLod>* pLods);
        // The three previews show the record's levels with "V:%1  F:%2".
        void UpdatePreviews();
        // The form's mesh options as a build reads them.
        SCutoutFormValues FormValues() const;
        // Builds the cut-out mesh from the view's points into the two lists.
        void BuildMesh(std::vector<OxaVec3>& vecVertices, std::vector<int>& vecIndices);
        // Rebuilds the mesh and writes the status line (nothing while updates are blocked).
        void UpdateMesh();

        CAssets* m_pAssets = nullptr;
        CAssets::SMesh* m_pMesh = nullptr;
        bool m_bBlockUpdates = false;
        CNoWheelComboBox* m_pMaterial = nullptr;
        QCheckBox* m_pShowColor = nullptr;
        QCheckBox* m_pShowOpacity = nullptr;
        QCheckBox* m_pShowHeight = nullptr;
        QPushButton* m_pAutoPoints = nullptr;
        CAutoGenerationDialog* m_pAutoGeneration = nullptr;
        COpenGLPreview* m_pwMeshPreviewHigh = nullptr;
        COpenGLPreview* m_pwMeshPreviewMed = nullptr;
        COpenGLPreview* m_pwMeshPreviewLow = nullptr;
        QLabel* m_pLabelHigh = nullptr;
        QLabel* m_pLabelMed = nullptr;
        QLabel* m_pLabelLow = nullptr;
        QLabel* m_pMainLabel = nullptr;
        QPushButton* m_pCancel = nullptr;
        QPushButton* m_pDone = nullptr;
        COptimalMeshWidget* m_pwPreview = nullptr;
        QPushButton* m_pMirror = nullptr;
        CNoWheelComboBox* m_pTesselationStyle = nullptr;
        CClickSlider* m_pTessellation = nullptr;
        CClickSlider* m_pTessellationEdge = nullptr;
        CClickSlider* m_pSnapThreshold = nullptr;
        QCheckBox* m_pwDoubleSided = nullptr;
        CNoWheelComboBox* m_pUVWarnings = nullptr;

    public slots:
        // Takes the current combo entry's material into the view and into the record's cut-out material.
        void MaterialChanged(int nIndex = -1);
        // Builds the cut-out geometry of the record from its outlines.
        void RebuildMesh(int nFirst, int nSecond);
        void AutoGeneration();
        void GenerateSlices() { GeneratePoints(true, false); }
        void GenerateSlicesCenter() { GeneratePoints(true, true); }
        void GenerateAdaptive() { GeneratePoints(false, false); }
        void GenerateAdaptiveCenter() { GeneratePoints(false, true); }
        void Done();
        // A mesh option or a view edit changed: rebuild, and the editor counts as modified.
        void IntChanged(int nValue);
        void Other();
        // A straighten handle moved: everything that depends on the straightening follows.
        void CenterMoved() { MaterialChanged(); }

    public:
        // Replaces the outline from the material's opacity (slices, optionally with a centre line, or adaptive),
        // resets the mask and rebuilds.
        void GeneratePoints(bool bSlices, bool bCenter);

    private:
        // The material the combo's current entry names, or null ("None", no library).
        CAssets::SMaterial* CurrentMaterial() const;
        // The opacity of the current material through the straightening, nSize rows.
        SCutoutOpacityImage RenderOpacity(int nSize, bool bApplyMask);
};
