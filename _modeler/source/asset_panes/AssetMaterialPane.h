#pragma once
// CAssetMaterialPane: the pane of the plain materials of the active tree's asset library, on the asset pane frame.
// A material is twelve texture maps with their colours or values, two-sidedness, colour variations, a back-side
// material, atlas handling, cut-out meshes, UV areas and a season curve. Material sets are records of the same
// list; this pane never lists them, so a combo row carries its material's index in the whole list as its data.
// Every edit records one undo step on the library before it and passes the change on to the tree model.
// The pane is also the property container "Material" of its season curve property, which the curve editor edits.
#include "asset_panes/AssetPane.h"
#include "oxacommon/OxaPropertyContainer.h"

#include <QComboBox>
#include <QRect>
#include <array>

class CClickSlider;
class CColorButton;
class CDoubleSpinBox;
class CMapDialog;
class COpenGLPreview;
class COpenGLPushButton;
class CSplineButton;
class CSplineProperty;
class CUVMeshDialog;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// The combo of a cut-out mesh row: it never asks for more width than 50 pixels, lets the wheel scroll the list
// around it unless it has the focus, and opens its list as wide as its widest entry.
class CNoAdjustComboBox : public QComboBox
{
        Q_OBJECT

    public:
        explicit CNoAdjustComboBox(QWidget* pParent = nullptr) : QComboBox(pParent) {}
        QSize sizeHint() const override { return minimumSizeHint(); }
        QSize minimumSizeHint() const override;
        void showPopup() override;

    protected:
        void wheelEvent(QWheelEvent* pEvent) override;
};

class CAssetMaterialPane : public CAssetPane, public OxaPropertyContainer
{
        Q_OBJECT

    public:
        static constexpr int c_nMaps = 12;
        // The action code of "Paste map adjustments".
        static constexpr int c_nPasteAdjustments = 4;

        // The grid of the map rows for a map area of W x H pixels.
        struct SMapLayout
        {
                int m_nColumns = 1;
                int m_nCellWidth = 0;
                int m_nCellHeight = 0;
                std::array<QRect, c_nMaps> m_aRows;    // each map row's geometry within the map area
                int m_nMinimumHeight = 0;              // of the map area, the lowest cell's bottom
                bool m_bShortSubsurface = false;       // map 6 titled "Subs."
                bool m_bShortSubsurfaceAmount = false; // map 7 titled "Sub%"
        };
        static SMapLayout ComputeMapLayout(int nWidth, int nHeight);

        // Slider positions of the map editor's colour adjustments: the square root of the magnitude with its
        // sign, times 10,000, truncated; and back, the slider's fraction squared with its sign.
        static int AdjustmentToSlider(float fAdjustment);
        static float SliderToAdjustment(int nSlider);
        // The map editor's title of its map group: "Map", and the size when the file is larger than 16 pixels,
        // with the size as loaded when that differs from the file's.
        static QString MapSizeTitle(float fFileWidth, float fFileHeight, int nLoadedWidth, int nLoadedHeight);
        // The map editor's controls from a map (the loaded size of its packed texture for the size title), with
        // enabling by map kind; and the map from the controls (its file name, source, adjustments, flags,
        // generation values, colours and curves; its run-time state untouched).
        static void FillMapDialog(CMapDialog& dialog, const SMaterialMap& sMap, int nMap, int nLoadedWidth,
                                  int nLoadedHeight);
        static void ReadMapDialog(const CMapDialog& dialog, SMaterialMap& sMap);
        // The map editor, made by the first texture-button click (null before).
        CMapDialog* GetMapDialog() const { return m_pMapDialog; }
        // The undo label of a map ("opacity change").
        static const char* MapUndoLabel(int nMap);
        // The internal map names and the row titles, by map index.
        static const char* const c_aszMapNames[c_nMaps];
        static const char* const c_aszMapTitles[c_nMaps];

        explicit CAssetMaterialPane(QWidget* pParent);
        ~CAssetMaterialPane() override;

        // OxaPropertyContainer.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "MaterialPane"; }
        void PropertiesChanged() override;

        void UpdateGUI() override;
        // Repaints the previews without refilling the widgets.
        void UpdatePreviews();
        void LayoutMapRows();

        // The current material's index in the whole material list (-1: none) and the record.
        int GetCurrentMaterialIndex() const;
        CAssets::SMaterial* GetCurrentMaterial() const;
        // Selects the material of that list index (a plain material; a set or an unknown index does nothing).
        void SelectMaterialIndex(int nLibraryIndex);
        // Selects the material with that ID (-1: nothing).
        void SelectMaterial(int nMaterialId);
        int GetSelectedMaterialId() const;
        const CAssets::SMaterial& GetClipboard() const { return m_sClipboard; }
        CSplineProperty* GetSeasonProperty() const { return m_pSeasonProperty; }
        // The number of materials whose own preview the pane rendered (a thumbnail needs GL textures).
        int GetRenderedPreviewCount() const { return m_nRenderedPreviews; }

        // Import of sibling maps: the file base + suffix + "." + extension exists; with bLoad it becomes map k.
        static bool LoadMapFileIfExists(const std::string& strPath, const std::string& strSuffix,
                                        CAssets::SMaterial& sMaterial, int nMap, bool bLoad);
        // Looks for the maps beside the colour map's file; with bLoad loads those found. Whether any exists.
        static bool DetectOtherMaps(CAssets::SMaterial& sMaterial, bool bLoad);
        // Loads the sibling maps as the preference says (asking when it says "Ask" and any was found).
        void OfferOtherMaps(CAssets::SMaterial& sMaterial);
        // The preference "preferences/m_eMaterialLoadOtherMaps" (0 ask, 1 always no, 2 always yes) and the answer
        // to its question; tests replace both.
        using OtherMapsQuestion = std::function<bool()>;
        static void SetOtherMapsQuestion(OtherMapsQuestion question);
        static void SetLoadOtherMapsPreference(int nPreference);

        // The UV-area file: UTF-8 with a byte-order mark, the declaration, the comment "Grovanith UV Areas" and the
        // root "UVAreas" with one "UVArea" element per area (Name and the corners X0 Y0 .. X3 Y3 as "%g"). The
        // writer replaces the file only once it is whole; false when it cannot be written.
        static bool WriteUVAreaFile(const std::string& strPath, const std::vector<SUVArea>& vecAreas);
        // Appends the file's "UVArea" children in document order (other children ignored; attributes by name, a
        // missing Name "Area", a missing coordinate 0). False, with nothing appended, when the file is no
        // readable XML or its root is not "UVAreas".
        static bool ReadUVAreaFile(const std::string& strPath, std::vector<SUVArea>& vecAreas);
        // The name "Area", or the first free "Area_%d" from 2 on.
        static std::string NewUVAreaName(const std::vector<SUVArea>& vecAreas);
        // Replaces the save-file dialog of "Export UV Areas" (caption, filter -> the chosen path); null restores it.
        using SaveFileChooser = std::function<QString(const QString& strCaption, const QString& strFilter)>;
        static void SetSaveFileChooser(SaveFileChooser chooser);
        // The UV area editor, made by the first edit of an area (null before).
        CUVMeshDialog* GetUVDialog() const { return m_pUVDialog; }

        // The form.
        COpenGLPreview* m_pwPreview = nullptr;
        QTabWidget* m_pSettingsTabs = nullptr;
        QScrollArea* m_pMapsScroll = nullptr;
        QWidget* m_pMaps = nullptr;
        QCheckBox* m_pwTwoSided = nullptr;
        CSplineButton* m_pwSeason = nullptr;
        CColorButton* m_pVariation1 = nullptr;
        CColorButton* m_pVariation2 = nullptr;
        CColorButton* m_pVariation3 = nullptr;
        CClickSlider* m_pVariationAmount = nullptr;
        QGroupBox* m_pBackGroup = nullptr;
        CNoWheelComboBox* m_pBackMaterial = nullptr;
        CDoubleSpinBox* m_pBackSpacing = nullptr;
        CDoubleSpinBox* m_pwUnwrapScale = nullptr;
        CNoWheelComboBox* m_pAtlas = nullptr;
        QLineEdit* m_pAtlasName = nullptr;
        CNoWheelComboBox* m_pwResolutionCombo = nullptr;
        QLineEdit* m_pwUserData = nullptr;
        QPushButton* m_pMakeNewGroup = nullptr;
        QPushButton* m_pReloadMaps = nullptr;
        QPushButton* m_pAddMeshButton = nullptr;
        QComboBox* m_pUnwrapAction = nullptr;
        QScrollArea* m_pMeshScroll = nullptr;
        QWidget* m_pMeshScrollContents = nullptr;
        QPushButton* m_pAddUVButton = nullptr;
        QPushButton* m_pLoadUVs = nullptr;
        QPushButton* m_pSaveUVs = nullptr;
        QScrollArea* m_pUVScroll = nullptr;
        QWidget* m_pUVScrollContents = nullptr;
        // The map rows, by map index.
        std::array<QGroupBox*, c_nMaps> m_apMapGroups = {};
        std::array<QWidget*, c_nMaps> m_apMapValues = {}; // a CColorButton or a CDoubleSpinBox
        std::array<QToolButton*, c_nMaps> m_apMapEnabled = {};
        std::array<COpenGLPushButton*, c_nMaps> m_apMapTextures = {};
        // The cut-out mesh rows and the UV-area rows, in list order.
        std::vector<QWidget*> m_vecMeshRows;
        std::vector<QWidget*> m_vecUVRows;
        QAction* m_pPasteAdjustments = nullptr;

    public slots:
        void AddSpecial() override;
        void MapEnabledButton();
        void MapColorButton();
        void ColorChanged(QColor cColor);
        void MapValueChanged(double dValue);
        void MapValueDone();
        void MapValueStartScroll();
        void EndScroll();
        void MapImageButton();
        // The map editor's edit of the map being edited.
        void MapEdited(bool bSaveForUndo, bool bForceReload);
        void TextureFileDropped(QString strFile);
        void ReloadAllMaps();
        void ResolutionComboChanged(int nSelection);
        void UserData();
        void TwoSidedToggled(bool bState);
        void UnwrapScaleChanged(double dValue);
        void UnwrapScaleDone();
        void UnwrapScaleStartScroll();
        void VariationAmountChange();
        void VariationColorClicked();
        void VariationColorChanged(QColor cColor);
        void UnwrapActionChanged();
        void AtlasChanged();
        void AtlasNameChanged();
        void BackMaterialChanged();
        void BackSpacingChanged(double dValue);
        void BackSpacingDone();
        void BackSpacingStartScroll();
        void SlotSeasonCurve();
        void MakeGroup();
        void RenderPreviewImage();
        // The cut-out mesh rows (combo, "Edit...", go-to, delete) and "Add".
        void CutoutMeshChanged(int);
        void GenerateMesh();
        void GoToMesh();
        void DeleteSupplementalMesh();
        void AddMesh();
        // The UV-area rows (edit, delete), "Add", "Export..." and "Import...", and the UV area editor's notice.
        void AddUV();
        void SaveUVs();
        void LoadUVs();
        void EditUV();
        void DeleteUV();
        void UVEdited(bool bSaveForUndo);

    protected:
        void resizeEvent(QResizeEvent* pEvent) override;
        void showEvent(QShowEvent* pEvent) override;
        bool eventFilter(QObject* pObject, QEvent* pEvent) override;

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
        void ShowCurrent() override {}
        void ShowNone() override {}
        void AfterPasteNew(int nIndex) override;
        void RunExtraAction(int nCode) override;

    private:
        // The whole-list index of the material in combo row nRow (the rows count plain materials only); -1.
        int LibraryIndexOfRow(int nRow) const;
        int RowOfLibraryIndex(int nLibraryIndex) const;
        CAssets::SMaterial& MaterialOfRow(int nRow) const;
        // The map row that holds the sender (value widget, texture button or enable button); stored as the map
        // being edited. A sender in no row leaves the stored map.
        int MapOfSender();
        void FillMaterialWidgets(CAssets::SMaterial& sMaterial);
        // A number field's spin records its undo step once, at its start; a typed value records it when the edit
        // ends. `SpinStepTarget` is the material the end writes to (after its step), null while updating or
        // without a material.
        void StartSpinStep(const char* szLabel);
        CAssets::SMaterial* SpinStepTarget(const char* szLabel);
        void FillMeshRows(const CAssets::SMaterial& sMaterial);
        void FillUVRows(const CAssets::SMaterial& sMaterial);
        // The row of a list whose widget at that position of its layout is the sender; -1 when none is.
        static int RowOfSender(const std::vector<QWidget*>& vecRows, int nPosition, const QObject* pSender);
        // The row's mesh ID: the cut-out mesh for row 0, else entry row - 1 of the supplemental list.
        static int32_t& RowMeshId(CAssets::SMaterial& sMaterial, int nRow);
        void RefreshMeshReferences();
        // Points the UV area editor at its material's record as the library now holds it (none when it is gone).
        void RetargetUVDialog();
        // Repaint the preview, render the thumbnail and redraw the views.
        void PreviewUpdate();
        // The height map's changes: the reload flag, and with bRefresh the displacement references.
        void HeightStep(CAssets::SMaterial& sMaterial, int nMap, bool bRefresh);
        void MarkModel();
        void RequestRedraw();
        // The previews let go of the records before the list changes.
        void ForgetRecords();

        CAssets::SMaterial m_sClipboard;
        CSplineProperty* m_pSeasonProperty = nullptr; // owned by the container
        int m_nEditedMap = 0;
        CColorButton* m_pOpenColorButton = nullptr;
        bool m_bColorUndoPending = false;
        bool m_bSpinning = false;
        std::string m_strMapFileAtOpening;
        CMapDialog* m_pMapDialog = nullptr; // a child of the pane
        CUVMeshDialog* m_pUVDialog = nullptr; // a child of the main window (of the pane without one)
        // The material the UV area editor was opened for, by library and ID: an undo or a removal replaces the
        // records, so the editor's pointer is looked up again at every refresh.
        const CAssets* m_pUVDialogAssets = nullptr;
        int32_t m_nUVDialogMaterialId = -1;
        // The editor writes every edit into the area at once, its first notice comes up to a second later: the
        // undo step of an opening is recorded when it opens, before any edit, and that notice records no other.
        bool m_bUVOpeningStepRecorded = false;
        int m_nRenderedPreviews = 0;
};
