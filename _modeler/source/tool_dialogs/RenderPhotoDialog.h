#pragma once
// CRenderPhotoDialog ("Render Photo"): the active tree window's view as a photograph with depth of field, soft
// shadows, bloom, tone mapping and image effects, shown in a live preview and saved or copied at the chosen size.
// The main window keeps one object, so the fields keep their values between openings. Edits schedule one deferred
// update (render and/or process); Render draws the samples through the tree window (RenderPhotoRender.cpp) and
// Process makes the 8-bit picture (RenderPhotoPipeline.h).
#include "tool_dialogs/RenderPhotoPipeline.h"
#include "widgets/ClickAwayDialog.h"

#include <FreeImage.h>
#include <QColor>
#include <QImage>

class CColorButton;
class CDoubleSpinBox;
class CMiniColorDialog;
class CPhotoPreview;
class CSceneCamera;
class CThumbWheelNumber;
class CTreeWindow;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;

struct SRenderPhotoDialogForm
{
        void Setup(QDialog* pDialog);

        QSplitter* m_pSplitter = nullptr;
        CPhotoPreview* m_pPreview = nullptr;
        QLabel* label_19 = nullptr;
        QLabel* m_pCameraMessage = nullptr;
        QLabel* m_pKeepLabel = nullptr;
        QCheckBox* m_pAspectRatio = nullptr;
        QToolButton* m_pDouble = nullptr;
        QToolButton* m_pHalf = nullptr;
        QToolButton* m_pCurrent = nullptr;
        CDoubleSpinBox* m_pWidth = nullptr;
        CDoubleSpinBox* m_pHeight = nullptr;
        CDoubleSpinBox* m_pFocusDistance = nullptr;
        QComboBox* m_pApertureShape = nullptr;
        CThumbWheelNumber* m_pFocusRange = nullptr;
        CThumbWheelNumber* m_pFocusMaxBlur = nullptr;
        CThumbWheelNumber* m_pShadowSharpness = nullptr;
        CThumbWheelNumber* m_pBloomAmount = nullptr;
        CThumbWheelNumber* m_pBloomCutoff = nullptr;
        CThumbWheelNumber* m_pBloomBlur = nullptr;
        CThumbWheelNumber* m_pExposure = nullptr;
        CThumbWheelNumber* m_pBrightness = nullptr;
        CThumbWheelNumber* m_pContrast = nullptr;
        CThumbWheelNumber* m_pSaturation = nullptr;
        CThumbWheelNumber* m_pVignette = nullptr;
        CThumbWheelNumber* m_pSepia = nullptr;
        CColorButton* m_pSepiaColor = nullptr;
        QPushButton* m_pToClipboard = nullptr;
        QDialogButtonBox* buttonBox = nullptr;
};

class CRenderPhotoDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CRenderPhotoDialog(QWidget* pParent = nullptr);
        ~CRenderPhotoDialog() override;

        // Prepares one opening for the window (and the scene camera that fixes the size, or null) and runs the
        // dialog modally: the dialog's result.
        int Setup(CTreeWindow* pWindow, CSceneCamera* pCamera);
        // Renders the view at width x height into the depth image and (except on the first render of an opening)
        // the photo. False when no new photo of that size was made (first render, cancel, framebuffer failure).
        virtual bool Render(int nWidth, int nHeight, bool bPreview);
        // The 8-bit picture of the photo (for display rows from the top in RGB, else as FreeImage saves), owned by
        // the caller; null without a photo.
        FIBITMAP* Process(bool bForDisplay);
        // The effect fields with the scene light's tone mapper.
        SPhotoEffects ReadEffects() const;
        // The processed photo at the fields' size, made by a final render of this call; null (with the reason
        // reported) when the render was cancelled or failed.
        FIBITMAP* RenderFinal();

        SRenderPhotoDialogForm* m_pForm = nullptr;
        bool m_bSizeLock = false;
        CTreeWindow* m_pWindow = nullptr;
        CMiniColorDialog* m_pColorDialog = nullptr;
        QTimer* m_pTimer = nullptr;
        FIBITMAP* m_pDepth = nullptr;
        unsigned int m_uiViewWidth = 0;
        unsigned int m_uiViewHeight = 0;
        bool m_bBusy = false;
        FIBITMAP* m_pPhoto = nullptr;
        bool m_bRenderNeeded = true;
        int m_nMaximumSize = 4096;
        bool m_bCameraMode = false;
        QString m_strCameraName;
        // Makes the next render find its framebuffers unusable, as a driver that refuses them would.
        bool m_bFailFramebuffers = false;
        // Presses Cancel in the progress window before the sample of this index (tests); -1 never.
        int m_nCancelAtSample = -1;
        // The view's near and far clip distances of the last render.
        float m_fNear = 0.1f;
        float m_fFar = 100.0f;

    public slots:
        void Accepted();
        void ColorButton();
        void ColorChanged(QColor cColor);
        void WidthHeightChange(double dValue);
        void AspectChanged(bool bChecked);
        void NeedsRender();
        void NeedsRender(int nValue);
        void NeedsRender(double dValue);
        void NeedsProcess();
        void NeedsProcess(int nValue);
        void NeedsProcess(double dValue);
        void OnTimer();
        void PreviewClicked(float fX, float fY);
        void ToClipboard();
        void DoubleClicked();
        void HalfClicked();
        void CurrentClicked();

    protected:
        void closeEvent(QCloseEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;

    private:
        void ApplyAspect(int nSource); // 0 neither field, 1 the width, 2 the height
        void StartTimer(int nMilliseconds);
        void FreeImages();
        // The view's size with the window's fixed aspect (bFixed) or without it.
        SPhotoSize ViewSize(bool bFixed) const;
        // Reports a failure over the dialog (console and message box).
        void ReportError(const QString& strText);
};
