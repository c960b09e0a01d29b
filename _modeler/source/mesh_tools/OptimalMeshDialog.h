#pragma once
// COptimalMeshDialog: the cut-out mesh editor, opened modally from the mesh pane on one mesh record of the asset
// library, which it edits in place. This holds what the opener sets and reads: the library and record, the
// updating flag, the material combo, the view's material, display options and level records, the three level
// previews with their statistics, the cut-out build, and the "Generate" button with its "Generate Points"
// pop-up and the three generation slots.
#include "assets/Assets.h"

#include <QDialog>

class CAutoGenerationDialog;
class CNoWheelComboBox;
class COpenGLPreview;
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
        // The view back to its starting state: no material, no levels, the default display options.
        void ResetView();
        // The view's material (none: null), display options and level records.
        void SetViewContent(const CAssets::SMaterial* pMaterial, bool bColor, bool bOpacity, bool bHeight,
                            std::vector<SMeshLod>* pLods);
        // The three previews show the record's levels with "V:%1  F:%2".
        void UpdatePreviews();
        // The point-generation resolution of a density value (0 to 10000): 4 to 20.
        static int GenerationResolution(int nDensity);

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

        // What the view shows.
        const CAssets::SMaterial* m_pViewMaterial = nullptr;
        bool m_abViewOptions[3] = {true, true, false};
        std::vector<SMeshLod>* m_pViewLods = nullptr;
        // The resolution and method of the last point generation.
        int m_nLastResolution = 0;
        bool m_bLastSlices = false;
        bool m_bLastCenter = false;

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

    private:
        void GeneratePoints(bool bSlices, bool bCenter);
};
