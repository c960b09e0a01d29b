#pragma once
// CRenderModeImageDialog ("Render Images"): pictures of the tree as the 3D view draws them, one picture per image
// row and render mode: a tree image (mode 0), the material maps (mode 1) or an image sequence over time (mode 2).
// The main window keeps one object per command so that settings survive between openings; only the first set-up
// resets the dialog and loads the mode's preset, and the preset is written when a render starts. Render draws
// the rows through the tree window (RenderModeImageRender.cpp).
#include "tool_dialogs/RenderModeImageSizing.h"
#include "widgets/ClickAwayDialog.h"

#include <QColor>
#include <QStringList>
#include <vector>

class CColorButton;
class CDoubleSpinBox;
class CMiniColorDialog;
class CRenderModeImage;
class CSceneCamera;
class CTimelineDockWidget;
class CTreeWindow;
class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QImage;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

struct SRenderModeImageDialogForm
{
        void Setup(QDialog* pDialog);

        QGroupBox* m_pOptions = nullptr;
        QCheckBox* m_pAspectRatio = nullptr;
        CDoubleSpinBox* m_pWidth = nullptr;
        CDoubleSpinBox* m_pHeight = nullptr;
        QCheckBox* m_pMultisampling = nullptr;
        QCheckBox* m_pOverrideBackground = nullptr;
        QCheckBox* m_pShadows = nullptr;
        QCheckBox* m_pStreak = nullptr;
        QCheckBox* m_pGround = nullptr;
        QCheckBox* m_pClipGround = nullptr;
        QGroupBox* m_pSequence = nullptr;
        QCheckBox* m_pUseTimeline = nullptr;
        QCheckBox* m_pWind = nullptr;
        CDoubleSpinBox* m_pLength = nullptr;
        CDoubleSpinBox* m_pFps = nullptr;
        CDoubleSpinBox* m_pFrames = nullptr;
        QLabel* m_pTurntableLabel = nullptr;
        QCheckBox* m_pTurntable = nullptr;
        CDoubleSpinBox* m_pRotations = nullptr;
        QGroupBox* m_pImages = nullptr;
        QScrollArea* m_pImageScroll = nullptr;
        QWidget* m_pImageHolder = nullptr;
        QVBoxLayout* m_pImageLayout = nullptr;
        QSpacerItem* m_pImageSpacer = nullptr;
        QPushButton* m_pAddImage = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
};

class CRenderModeImageDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CRenderModeImageDialog(QWidget* pParent = nullptr);
        ~CRenderModeImageDialog() override;

        // Prepares the dialog for the window and mode (0 tree image, 1 material, 2 sequence) and runs it modally:
        // the dialog's result.
        int Setup(CTreeWindow* pWindow, int nMode);
        // Lists the render modes under the render-modes folder (the folder given, or the application's when
        // empty) into g_astrRenderModePaths and g_astrRenderModeNames (InterfaceCaches.h), which every dialog
        // object shares.
        static void BuildRenderModeList(const QString& strFolder = QString());
        void LoadPreset(const QString& strName);
        void SavePreset(const QString& strName);
        // The preset group of a mode: "TreeImage", "Material" or "Sequence".
        static QString PresetName(int nMode);
        // The window's view size in pixels; with bSafeFrame and the window's screenshot safe frame on, the height
        // follows the safe frame's aspect.
        static SImageSize ViewSize(CTreeWindow* pWindow, bool bSafeFrame);
        // The rows in list order.
        const std::vector<CRenderModeImage*>& GetImages() const { return m_vecImages; }

        // Draws every row (and every frame of a sequence) and writes the files named after strFile, or fills
        // pOutput with the first row's picture when strFile is empty. False when nothing could be drawn.
        virtual bool Render(const QString& strFile, QImage* pOutput, bool bFitToSafeFrame);

        SRenderModeImageDialogForm* m_pForm = nullptr;
        int m_nMode = 0;
        CTreeWindow* m_pWindow = nullptr;
        CMiniColorDialog* m_pColorDialog = nullptr;
        CRenderModeImage* m_pColorImage = nullptr; // the row whose colour is edited
        bool m_bColorRGB = true;                   // its RGB background (else its alpha background) is edited
        bool m_bUpdating = false;
        CSceneCamera* m_pSceneCamera = nullptr; // fixes the output size; cleared when a render ends
        // The timeline the sequence frames follow; the main window's pane unless set.
        CTimelineDockWidget* m_pTimeline = nullptr;
        // Makes the next render find its framebuffers unusable, as a driver that refuses them would.
        bool m_bFailFramebuffers = false;

    public slots:
        void Accepted();
        void AddImage();
        void DeleteImage();
        void ColorButton();
        void ColorChanged(QColor color);
        void WidthHeightChange(double dValue);
        void AspectChanged(bool bChecked);
        void ComputeFrames(double dValue);
        void TimelineChanged(bool bChecked);
        void TurntableChanged();
        void Reset();

    protected:
        CTimelineDockWidget* Timeline() const;

    private:
        void DeleteAllImages();
        void RenumberImages();
        // The view's size (safe frame applied) clamped into the fields, as powers of two in mode 1, then into
        // the renderbuffer limit, written under the updating flag.
        void TakeViewSize();
        void ApplyAspect(bool bFromWidth);

        std::vector<CRenderModeImage*> m_vecImages;
};
