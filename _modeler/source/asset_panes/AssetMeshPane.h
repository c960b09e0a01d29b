#pragma once
// CAssetMeshPane: the pane of the mesh assets of the active tree's asset library, on the asset pane frame. A mesh
// has three levels of detail (High, Med, Low), each read from a mesh file or embedded in the model, the settings
// the reader applies when it reads them (orientation, flip, normal and winding fixes), the wind system's
// directions, a scale, a mesh that supplies further levels and a cut-out for the cut-out editor. Every edit
// records one undo step before it and hands the changed list to the generators and the root.
#include "asset_panes/AssetPane.h"
#include "property_pane/SmallInputWidgets.h"

class CDoubleSpinBox;
class CMyLineEdit;
class COpenGLPreview;
class COptimalMeshDialog;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CAssetMeshPane : public CAssetPane, public CCMyLineEditBuddy
{
        Q_OBJECT

    public:
        // Named "Meshes", which titles its dock.
        explicit CAssetMeshPane(QWidget* pParent);
        ~CAssetMeshPane() override;

        // The current mesh; null without one.
        CAssets::SMesh* GetCurrentMesh() const;
        const CAssets::SMesh& GetClipboard() const { return m_sClipboard; }
        COptimalMeshDialog* GetCutoutEditor() const { return m_pCutoutEditor; }
        // Replaces the main window's save dialog of the export (given the proposed name); null restores it.
        using SaveChooser = std::function<QString(const QString& strProposed)>;
        static void SetSaveChooser(SaveChooser chooser);
        // The "Mesh load other LODs" preference used instead of the main window's (-1: the main window's).
        void SetLoadOtherLodsPreference(int nPreference) { m_nLoadOtherLodsOverride = nPreference; }

        // The process-wide switch of the previews' alignment figure.
        static bool IsAlignmentHelpShown();
        static void SetAlignmentHelpShown(bool bShown);

        void UpdateGUI() override;
        // The idle step after a requested refresh: with bPreviewDirty the preview rebuilds what it draws.
        void RefreshPreview(bool bPreviewDirty);

        QGroupBox* m_pwGeometryGroupBox = nullptr;
        QPushButton* m_pMakeCutout = nullptr;
        QLabel* m_pwMainLabel = nullptr;
        QLabel* m_pwLOD1Label = nullptr;
        QLabel* m_pwLOD2Label = nullptr;
        CMyLineEdit* m_pwFilename = nullptr;
        CMyLineEdit* m_pwFilenameLevel1 = nullptr;
        CMyLineEdit* m_pwFilenameLevel2 = nullptr;
        QPushButton* m_pwBrowse = nullptr;
        QPushButton* m_pwBrowseLevel1 = nullptr;
        QPushButton* m_pwBrowseLevel2 = nullptr;
        QPushButton* m_pwReload = nullptr;
        QPushButton* m_pwReloadLevel1 = nullptr;
        QPushButton* m_pwReloadLevel2 = nullptr;
        QPushButton* m_pwExport = nullptr;
        QPushButton* m_pwExportLevel1 = nullptr;
        QPushButton* m_pwExportLevel2 = nullptr;
        QLabel* m_pMoreLodsLabel = nullptr;
        CNoWheelComboBox* m_pMoreLods = nullptr;
        QLabel* m_pDraftLabel = nullptr;
        QWidget* m_pDraft = nullptr;
        QCheckBox* m_pSimpleAtDraft = nullptr;
        COpenGLPreview* m_pwPreview = nullptr;
        CNoWheelComboBox* m_pwLodCombo = nullptr;
        QCheckBox* m_pwShowAlignmentHelp = nullptr;
        QLabel* m_pwStats = nullptr;
        CNoWheelComboBox* m_pwOrient = nullptr;
        CNoWheelComboBox* m_pwFlip = nullptr;
        QCheckBox* m_pwFlipNormals = nullptr;
        QCheckBox* m_pwFixWinding = nullptr;
        QGroupBox* m_pwWindGroupBox = nullptr;
        CNoWheelComboBox* m_pwWind = nullptr;
        CNoWheelComboBox* m_pwRipple = nullptr;
        CDoubleSpinBox* m_pwScale = nullptr;
        QPushButton* m_pwComputeScale = nullptr;

    public slots:
        void AddSpecial() override;
        void Browse();
        void Filename();
        void Reload();
        void Export();
        void EditCutout(int iMaterialID = -1);
        void FixWinding(bool bState);
        void FlipNormals(bool bState);
        void DraftIsSimple(bool bState);
        void FlipChange(int iCurrentIndex);
        void OrientChange(int iCurrentIndex);
        void WindChange(int iCurrentIndex);
        void RippleChange(int iCurrentIndex);
        void MoreChanged(int iCurrentIndex);
        void ScaleChanged(double dValue);
        void ScaleDone();
        void ScaleStartScroll();
        void EndScroll();
        void ComputeScale();
        void SlotAlignmentHelp(bool bState);
        void LodIndexChanged(int nIndex);

    protected:
        bool event(QEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;
        void dragEnterEvent(QDragEnterEvent* pEvent) override;
        void dropEvent(QDropEvent* pEvent) override;
        void OnLineEditFocusIn(QLineEdit* pEdit) override;

        int GetAssetCount() const override;
        std::string GetAssetName(int nIndex) const override;
        int GetAssetId(int nIndex) const override;
        void SetAssetName(int nIndex, const std::string& strName) override;
        int AddAsset(const std::string& strName) override;
        void RemoveAsset(int nIndex) override;
        void SwapAssets(int nFirst, int nSecond) override;
        void TakeSettings(int nIndex, int nSourceIndex) override;
        void CopyToClipboard(int nIndex) override;
        std::string GetClipboardName() const override { return m_sClipboard.Name; }
        void FillEntries(std::vector<SAssetEntry>& vecEntries) const override;
        void RefreshReferences() override;
        void ShowCurrent() override;
        void ShowNone() override;

    private:
        // The level (0-2) of a row widget among the three of a kind; -1 for another widget.
        static int LevelOf(QObject* pSender, QWidget* pHigh, QWidget* pMed, QWidget* pLow);
        CMyLineEdit* FileField(int nLevel) const;
        // After a new High file: offers the Med and Low files found beside it; true when it took them.
        bool OfferOtherLods(CAssets::SMesh& sMesh);
        // With bLoad false whether another level file lies beside the High file; with bLoad true the first two
        // become the Med and Low file names (and the answer is false).
        bool FindOtherLodFiles(CAssets::SMesh& sMesh, bool bLoad);
        // The preview on level nLevel (rebuilt when that is another level), repainted.
        void ShowPreviewLevel(int nLevel);
        // The undo step and the field change of a setting slot, then its follow-up.
        void ReadAgain();
        // Names a new mesh after the path and reads its levels; its index.
        int AddMeshFile(const std::string& strPath, bool bOfferLevels);
        void FinishAddedMeshes(int nLastIndex, bool bRaise);

        CAssets::SMesh m_sClipboard;
        COptimalMeshDialog* m_pCutoutEditor = nullptr;
        bool m_bScrolling = false;
        int m_nLoadOtherLodsOverride = -1;
};
