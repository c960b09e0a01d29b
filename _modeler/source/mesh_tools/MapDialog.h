#pragma once
// CMapDialog: the pop-up in which the user edits one channel map of a material: where its pixels come from (an
// image file, a linear or radial gradient or noise, each recoloured through two colours and a curve) and the
// adjustments applied to them. The material pane opens it for a map and fills its controls; the dialog itself
// never writes the map: it signals MapEdited, and the pane reads the controls back into the map. Edits are
// gathered for 100 ms into one emission, so that a drag gives a steady stream of them and one undo step.
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "widgets/ClickAwayDialog.h"

#include <array>
#include <functional>
#include <string>

class CClickSlider;
class CColorButton;
class CDoubleSpinBox;
class CMiniColorDialog;
class COpenGLPreview;
class CSplineButton;
class CSplineProperty;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;

class CMapDialog : public CClickAwayDialog, public OxaPropertyContainer
{
        Q_OBJECT

    public:
        explicit CMapDialog(QWidget* pParent);
        ~CMapDialog() override;

        // OxaPropertyContainer: a curve was edited in the curve editor.
        SGuid GetClassGuid() const override;
        std::string GetClassName() const override { return "Map Dialog"; }
        void PropertiesChanged() override;

        // The material and its map number being edited; set by the opener (the material is not owned).
        CAssets::SMaterial* m_pMaterial = nullptr;
        int m_nMapIndex = 0;
        // Pending for the next emission: an undo step, a regeneration or reload of the map.
        bool m_bSaveForUndo = false;
        bool m_bForceReload = false;
        // Set while the opener fills the controls: their changes start no emission.
        bool m_bUpdatingControls = false;
        // A generation field is being dragged: its changes belong to the step its drag started.
        bool m_bSpinning = false;
        // The dialog's own pop-up colour editor, shared by its eight colour buttons.
        CMiniColorDialog* m_pColorDialog = nullptr;

        // The four colour-interpolation curves, one per source, owned by the container.
        CSplineProperty* m_pFileCurve = nullptr;
        CSplineProperty* m_pLinearCurve = nullptr;
        CSplineProperty* m_pRadialCurve = nullptr;
        CSplineProperty* m_pNoiseCurve = nullptr;
        // The curve property of a curve button (1 File, 2 Linear, 3 Radial, 4 Noise).
        CSplineProperty* CurveOf(int nSource) const;
        // Each curve button shows its curve again.
        void RefreshCurveButtons();

        // The form.
        QComboBox* m_pMapType = nullptr;
        QStackedWidget* m_pTypeStack = nullptr;
        QLineEdit* m_pFilename = nullptr;
        QToolButton* m_pBrowse = nullptr;
        QToolButton* m_pReload = nullptr;
        QToolButton* m_pResetFilename = nullptr;
        QLabel* m_pFileLabel = nullptr;
        CClickSlider* m_pRemap = nullptr;
        std::array<CColorButton*, 4> m_apRemapLow = {};  // m_pRemapLow1 .. 4
        std::array<CColorButton*, 4> m_apRemapHigh = {}; // m_pRemapHigh1 .. 4
        std::array<CSplineButton*, 4> m_apColorSpline = {};
        CDoubleSpinBox* m_pLinearCenterX = nullptr;
        CDoubleSpinBox* m_pLinearCenterY = nullptr;
        CDoubleSpinBox* m_pLinearDistance = nullptr;
        CDoubleSpinBox* m_pLinearAngle = nullptr;
        CDoubleSpinBox* m_pRadialCenterX = nullptr;
        CDoubleSpinBox* m_pRadialCenterY = nullptr;
        CDoubleSpinBox* m_pRadialDistance = nullptr;
        CDoubleSpinBox* m_pNoiseCenterX = nullptr;
        CDoubleSpinBox* m_pNoiseCenterY = nullptr;
        CDoubleSpinBox* m_pNoiseScale = nullptr;
        CDoubleSpinBox* m_pNoiseSeed = nullptr;
        QToolButton* m_pNoiseRandomize = nullptr;
        QComboBox* m_pChannel = nullptr;
        QToolButton* m_pCopyPaste = nullptr;
        // "Copy adjustments", "Paste adjustments", "Reset adjustments", offered by m_pCopyPaste.
        QMenu* m_pAdjustmentsMenu = nullptr;
        QAction* m_pCopyAction = nullptr;
        QAction* m_pPasteAction = nullptr;
        QAction* m_pResetAction = nullptr;
        QLabel* m_pChannelLabel = nullptr;
        QCheckBox* m_pToLinear = nullptr;
        QLabel* m_pToLinearLabel = nullptr;
        QCheckBox* m_pNormalize = nullptr;
        QLabel* m_pNormalizeLabel = nullptr;
        QCheckBox* m_pInvert = nullptr;
        QCheckBox* m_pInvertRed = nullptr;
        QCheckBox* m_pInvertGreen = nullptr;
        QCheckBox* m_pInvertBlue = nullptr;
        QLabel* m_pInvertRGBLabel = nullptr;
        CClickSlider* m_pBrightness = nullptr;
        CClickSlider* m_pContrast = nullptr;
        CClickSlider* m_pSaturation = nullptr;
        CClickSlider* m_pRed = nullptr;
        CClickSlider* m_pGreen = nullptr;
        CClickSlider* m_pBlue = nullptr;
        CClickSlider* m_pMinimum = nullptr;
        CClickSlider* m_pMaximum = nullptr;
        QLabel* m_pBrightnessLabel = nullptr;
        QLabel* m_pContrastLabel = nullptr;
        QLabel* m_pSaturationLabel = nullptr;
        QLabel* m_pRedLabel = nullptr;
        QLabel* m_pGreenLabel = nullptr;
        QLabel* m_pBlueLabel = nullptr;
        QLabel* m_pMinimumLabel = nullptr;
        QLabel* m_pMaximumLabel = nullptr;
        QToolButton* m_pResetBrightness = nullptr;
        QToolButton* m_pResetContrast = nullptr;
        QToolButton* m_pResetSaturation = nullptr;
        QToolButton* m_pResetRed = nullptr;
        QToolButton* m_pResetGreen = nullptr;
        QToolButton* m_pResetBlue = nullptr;
        QToolButton* m_pResetMinimum = nullptr;
        QToolButton* m_pResetMaximum = nullptr;
        QGroupBox* m_pMapLabel = nullptr;
        COpenGLPreview* m_pPreview = nullptr;

        // The copied map: kept between openings, shared by every map and material of the pane.
        bool m_bClipboardFilled = false;
        SMaterialMap m_cClipboard;

        // Tests answer the "Open Map" file dialog: it receives the start path and answers the chosen file (empty:
        // cancelled).
        using BrowseHook = std::function<std::string(const std::string& strStart)>;
        static void SetBrowseHook(BrowseHook hook);

    signals:
        void MapEdited(bool bSaveForUndo, bool bForceReload);

    public slots:
        void Browse();
        void SliderPressed();
        void SliderMoved(int nValue);
        void Checkbox();
        void Combobox(int nIndex);
        void ResetSlider();
        void ResetFilename();
        void EmitTimer();
        void Reload();
        void FilenameEdited();
        void CopyPaste();
        void FileSlider(int nValue);
        void ColorClicked();
        void ColorChanged(QColor cColor);
        void EditColorSpline();
        void GenStartSpin();
        void GenValueChanged(double dValue);
        void GenEndSpin();
        void GenNoiseRandom();

    public:
        // The three entries of the adjustments menu.
        void CopyAdjustments();
        void PasteAdjustments();
        void ResetAdjustments();

    protected:
        bool event(QEvent* pEvent) override;

    private:
        // Starts the edit timer unless it runs (or the controls are being filled).
        void Arm();
        void BuildForm();
        // Sets the enabled adjustment controls from the map's adjustments (never its file, type, colours or
        // curves) and emits one edit at once that asks for an undo step.
        void ApplyAdjustments(const SMaterialMap& sAdjustments);

        QTimer* m_pTimer = nullptr;
        CColorButton* m_pEditedColorButton = nullptr;
        static BrowseHook ms_hookBrowse;
};
