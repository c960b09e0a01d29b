/*
 * Runs a modal photo dialog in which an edit does no work itself but starts one shared single-shot
 * timer, whose handler OnTimer renders, processes and shows the picture. Edits that change the
 * photo itself set m_bRenderNeeded; edits to the image effects leave it alone, so OnTimer can
 * process the stored m_pPhoto again without drawing. OK and To Clipboard bypass the timer: they
 * render at the size in the fields, deliver the result, free the images and close. m_bSizeLock
 * keeps the width and height fields from correcting each other in a loop, and while m_bBusy is set
 * edits and output requests are dropped.
 */
#include "tool_dialogs/RenderPhotoDialog.h"

#include "forces/SceneCamera.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "render/Light.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/MessageBox.h"
#include "tool_dialogs/PhotoPreview.h"
#include "tool_dialogs/RenderModeImageDialog.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"

#include <GL/glew.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

namespace
{
// The group box is the layout's parent widget, so callers reach it through parentWidget() when
// they create fields for the returned layout.
QFormLayout* PhotoSettingsGroup(QWidget* pParent, QVBoxLayout* pColumn, const char* szTitle)
{
    auto* pGroup = new QGroupBox(szTitle, pParent);
    auto* pLayout = new QFormLayout(pGroup);
    pLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pColumn->addWidget(pGroup);
    return pLayout;
}

// The range and value are left to PhotoSetWheel, which the constructor calls once the form exists.
CThumbWheelNumber* PhotoWheel(QFormLayout* pLayout, const char* szLabel, const char* szName)
{
    auto* pWheel = new CThumbWheelNumber(pLayout->parentWidget());
    pWheel->setObjectName(szName);
    pWheel->setFocusPolicy(Qt::StrongFocus);
    pLayout->addRow(szLabel, pWheel);
    return pWheel;
}

// The range goes in before the value, because a spin box clamps a new value to the range in force.
// The same value, narrowed to float, becomes the reset value.
void PhotoSetWheel(CThumbWheelNumber* pWheel, double dMinimum, double dMaximum, double dValue)
{
    pWheel->m_pNumber->setRange(dMinimum, dMaximum);
    pWheel->m_pNumber->setValue(dValue);
    pWheel->m_fResetValue = static_cast<float>(dValue);
    pWheel->m_pReset->show();
}

float PhotoWheelValue(const CThumbWheelNumber* pWheel)
{
    return static_cast<float>(pWheel->m_pNumber->value());
}

// Returns 0 when no context can be queried. The constructor answers that with 4096, and Setup
// passes it to PhotoRenderbufferLimit, which does the same.
int PhotoReadRenderbufferMaximum()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeOpenGLCurrent();
    GLint nLimit = 0;
    // glGetIntegerv needs a current context; without one nLimit keeps its 0.
    if (IsGlContextCurrent())
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    return nLimit;
}
} // namespace

// Builds the widgets and their starting values. Nothing is connected yet, so setting values here
// schedules no render. The widgets belong to their Qt parents; the form merely points at them.
void SRenderPhotoDialogForm::Setup(QDialog* pDialog)
{
    pDialog->setObjectName("CRenderPhotoDialog");
    pDialog->setWindowTitle("Render Photo");
    pDialog->resize(939, 823);
    auto* pOuter = new QVBoxLayout(pDialog);
    pOuter->setContentsMargins(4, 4, 4, 4);
    pOuter->setSpacing(4);

    m_pSplitter = new QSplitter(Qt::Horizontal, pDialog);
    // Dragging the splitter cannot shrink either pane to nothing, which matters because OnTimer
    // draws nothing into a preview without size.
    m_pSplitter->setChildrenCollapsible(false);
    auto* pPreviewGroup = new QGroupBox("Preview", m_pSplitter);
    auto* pPreviewLayout = new QVBoxLayout(pPreviewGroup);
    m_pPreview = new CPhotoPreview(pPreviewGroup);
    m_pPreview->setObjectName("m_pPreview");
    m_pPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    label_19 = new QLabel("Click to set focus", pPreviewGroup);
    label_19->setObjectName("label_19");
    label_19->setAlignment(Qt::AlignCenter);
    pPreviewLayout->addWidget(m_pPreview, 1);
    pPreviewLayout->addWidget(label_19);

    auto* pScroll = new QScrollArea(m_pSplitter);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the horizontal bar switched off, the settings column has to follow the width of the
    // scroll area, or its right edge could not be reached.
    pScroll->setWidgetResizable(true);
    auto* pSettings = new QWidget(pScroll);
    auto* pColumn = new QVBoxLayout(pSettings);
    pScroll->setWidget(pSettings);

    QFormLayout* pSize = PhotoSettingsGroup(pSettings, pColumn, "Size");
    m_pCameraMessage = new QLabel("From Camera...", pSize->parentWidget());
    m_pCameraMessage->setObjectName("m_pCameraMessage");
    pSize->addRow(m_pCameraMessage);
    m_pKeepLabel = new QLabel("Keep aspect ratio", pSize->parentWidget());
    m_pKeepLabel->setObjectName("m_pKeepLabel");
    auto* pKeepRow = new QHBoxLayout();
    m_pAspectRatio = new QCheckBox(pSize->parentWidget());
    m_pAspectRatio->setObjectName("m_pAspectRatio");
    m_pAspectRatio->setChecked(true);
    auto sizeButton = [&](const char* szName, const char* szText, bool bSquare) {
        auto* pButton = new QToolButton(pSize->parentWidget());
        pButton->setObjectName(szName);
        pButton->setText(QString::fromUtf8(szText));
        if (bSquare)
            pButton->setFixedSize(24, 24);
        else
            pButton->setFixedHeight(24);
        return pButton;
    };
    m_pDouble = sizeButton("m_pDouble", "x2", true);
    // The literal is split because a hex escape takes in every hex digit that follows it: \xb7
    // written directly before 2 would be read as \xb72.
    m_pHalf = sizeButton("m_pHalf",
                         "\xc3\xb7"
                         "2",
                         true);
    m_pCurrent = sizeButton("m_pCurrent", "Current", false);
    pKeepRow->addWidget(m_pAspectRatio);
    pKeepRow->addStretch(1);
    pKeepRow->addWidget(m_pDouble);
    pKeepRow->addWidget(m_pHalf);
    pKeepRow->addWidget(m_pCurrent);
    pSize->addRow(m_pKeepLabel, pKeepRow);
    // Decimals and range precede the value. A plain Qt double spin box starts with the range 0 to
    // 99.99, so 512 set first would be cut to 99.99.
    auto numberField = [](QWidget* pParent, const char* szName, int nDecimals, double dMin, double dMax,
                          double dValue) {
        auto* pField = new CDoubleSpinBox(pParent);
        pField->setObjectName(szName);
        pField->setDecimals(nDecimals);
        pField->setRange(dMin, dMax);
        pField->setValue(dValue);
        return pField;
    };
    // These limits are provisional. The constructor and Setup replace the maximum with one taken
    // from the driver, and Setup raises the minimum to 16.
    m_pWidth = numberField(pSize->parentWidget(), "m_pWidth", 0, 8, 4096, 512);
    m_pHeight = numberField(pSize->parentWidget(), "m_pHeight", 0, 8, 4096, 512);
    pSize->addRow("Width", m_pWidth);
    pSize->addRow("Height", m_pHeight);

    QFormLayout* pFocus = PhotoSettingsGroup(pSettings, pColumn, "Focus");
    m_pFocusDistance = numberField(pFocus->parentWidget(), "m_pFocusDistance", 3, 0, 9999999, 100);
    // One step equals the smallest change that the field's three decimals can show.
    m_pFocusDistance->setSingleStep(0.001);
    pFocus->addRow("Distance", m_pFocusDistance);
    m_pApertureShape = new QComboBox(pFocus->parentWidget());
    m_pApertureShape->setObjectName("m_pApertureShape");
    // The order matches the corner table in PhotoApertureSamples: index 0 is the circle, and index
    // 3, Hexagon, stands beside 6 corners there. Reorder both together.
    m_pApertureShape->addItems({"Circle", "Octogon", "Heptagon", "Hexagon", "Pentagon", "Square", "Triangle"});
    pFocus->addRow("Aperture", m_pApertureShape);
    m_pFocusRange = PhotoWheel(pFocus, "Range", "m_pFocusRange");
    m_pFocusMaxBlur = PhotoWheel(pFocus, "Blur", "m_pFocusMaxBlur");
    m_pShadowSharpness = PhotoWheel(pFocus, "Shadow sharpness", "m_pShadowSharpness");

    QFormLayout* pBloom = PhotoSettingsGroup(pSettings, pColumn, "Bloom");
    m_pBloomAmount = PhotoWheel(pBloom, "Amount", "m_pBloomAmount");
    m_pBloomCutoff = PhotoWheel(pBloom, "Cutoff", "m_pBloomCutoff");
    m_pBloomBlur = PhotoWheel(pBloom, "Blur", "m_pBloomBlur");

    QFormLayout* pEffects = PhotoSettingsGroup(pSettings, pColumn, "Image Effects");
    m_pExposure = PhotoWheel(pEffects, "Exposure", "m_pExposure");
    m_pBrightness = PhotoWheel(pEffects, "Brightness", "m_pBrightness");
    m_pContrast = PhotoWheel(pEffects, "Contrast", "m_pContrast");
    m_pSaturation = PhotoWheel(pEffects, "Saturation", "m_pSaturation");
    m_pVignette = PhotoWheel(pEffects, "Vignette", "m_pVignette");
    m_pSepia = PhotoWheel(pEffects, "Sepia", "m_pSepia");
    // The button holds a display colour; ProcessPhoto converts its channels to linear light before
    // toning with them.
    m_pSepiaColor = new CColorButton(QColor::fromRgbF(0.75f, 0.625f, 0.3f, 1.0f), pEffects->parentWidget());
    m_pSepiaColor->setObjectName("m_pSepiaColor");
    m_pSepiaColor->setAcceptDrops(true);
    pEffects->addRow("Sepia color", m_pSepiaColor);
    pColumn->addStretch(1);

    pOuter->addWidget(m_pSplitter, 1);
    auto* pBottom = new QHBoxLayout();
    m_pToClipboard = new QPushButton("To Clipboard", pDialog);
    m_pToClipboard->setObjectName("m_pToClipboard");
    // Push buttons in a QDialog are auto-default, so Enter could press this one and start a
    // full-size render; this opts it out.
    m_pToClipboard->setAutoDefault(false);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
    buttonBox->setObjectName("buttonBox");
    for (QAbstractButton* pButton : buttonBox->buttons())
        if (auto* pPush = qobject_cast<QPushButton*>(pButton))
            pPush->setAutoDefault(false);
    pBottom->addWidget(m_pToClipboard);
    pBottom->addStretch(1);
    pBottom->addWidget(buttonBox);
    pOuter->addLayout(pBottom);

    // setTabOrder links two widgets at a time, so the 13 entries need 12 calls made in sequence,
    // after the widgets exist.
    QWidget* aOrder[] = {m_pWidth,    m_pHeight,     m_pFocusDistance, m_pFocusRange, m_pFocusMaxBlur,
                         m_pExposure, m_pBrightness, m_pContrast,      m_pSaturation, m_pVignette,
                         m_pSepia,    m_pSepiaColor, m_pToClipboard};
    for (size_t i = 1; i < std::size(aOrder); ++i)
        QWidget::setTabOrder(aOrder[i - 1], aOrder[i]);
}

// Defaults are set before the signals are connected, so construction starts no timer. Setup leaves
// the wheels alone, which is why they keep their values from one opening to the next.
CRenderPhotoDialog::CRenderPhotoDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    m_pForm = new SRenderPhotoDialogForm;
    m_pForm->Setup(this);
    SRenderPhotoDialogForm& f = *m_pForm;
    f.m_pSplitter->setSizes({500, 200});
    m_pColorDialog = new CMiniColorDialog(this);
    setMouseTracking(true);

    PhotoSetWheel(f.m_pFocusRange, 0, 1, 0.1);
    PhotoSetWheel(f.m_pFocusMaxBlur, 0, 1, 0.25);
    PhotoSetWheel(f.m_pShadowSharpness, 0, 1, 0.85);
    PhotoSetWheel(f.m_pBloomAmount, 0, 10, 0.5);
    PhotoSetWheel(f.m_pBloomCutoff, 0, 1, 0.75);
    PhotoSetWheel(f.m_pBloomBlur, 0, 1, 0.1);
    // Exposure 1 and zero for brightness, contrast, saturation and sepia are the neutral settings:
    // ProcessPhoto then multiplies by 1, uses gamma 1 and mixes in no tone.
    PhotoSetWheel(f.m_pExposure, 0, 10, 1);
    PhotoSetWheel(f.m_pBrightness, -1, 1, 0);
    PhotoSetWheel(f.m_pContrast, -1, 1, 0);
    PhotoSetWheel(f.m_pSaturation, -1, 1, 0);
    PhotoSetWheel(f.m_pVignette, 0, 1, 0.1);
    PhotoSetWheel(f.m_pSepia, 0, 1, 0);

    // Setup reuses this number when it limits the view and keeps the aspect, and asks the driver
    // again for the maxima of the two fields.
    m_nMaximumSize = PhotoReadRenderbufferMaximum();
    if (m_nMaximumSize > 0)
    {
        f.m_pWidth->setMaximum(m_nMaximumSize);
        f.m_pHeight->setMaximum(m_nMaximumSize);
    }
    else
        m_nMaximumSize = 4096;

    connect(f.m_pWidth, &CDoubleSpinBox::valueChanged, this, &CRenderPhotoDialog::WidthHeightChange);
    connect(f.m_pHeight, &CDoubleSpinBox::valueChanged, this, &CRenderPhotoDialog::WidthHeightChange);
    connect(f.m_pAspectRatio, &QCheckBox::toggled, this, &CRenderPhotoDialog::AspectChanged);
    connect(f.m_pSepiaColor, &QPushButton::clicked, this, &CRenderPhotoDialog::ColorButton);
    // NeedsRender has three overloads, so qOverload has to pick one; the value that comes with the
    // signal is ignored.
    connect(f.m_pApertureShape, &QComboBox::currentIndexChanged, this,
            qOverload<int>(&CRenderPhotoDialog::NeedsRender));
    connect(f.m_pFocusDistance, &CDoubleSpinBox::valueChanged, this,
            qOverload<double>(&CRenderPhotoDialog::NeedsRender));
    // editingFinished also arrives when Enter is pressed or focus leaves with the distance
    // unchanged, so this can schedule a render for the same value.
    connect(f.m_pFocusDistance, &CDoubleSpinBox::editingFinished, this, qOverload<>(&CRenderPhotoDialog::NeedsRender));
    // These wheels shape the photo itself, so a change needs a new render.
    for (CThumbWheelNumber* pWheel : {f.m_pFocusMaxBlur, f.m_pFocusRange, f.m_pShadowSharpness})
        connect(pWheel, &CThumbWheelNumber::ValueChanged, this, qOverload<>(&CRenderPhotoDialog::NeedsRender));
    // These wheels are read by ReadEffects and applied in ProcessPhoto, so the photo already
    // rendered can be reused.
    for (CThumbWheelNumber* pWheel : {f.m_pBloomCutoff, f.m_pBloomBlur, f.m_pBloomAmount, f.m_pExposure,
                                      f.m_pBrightness, f.m_pContrast, f.m_pSaturation, f.m_pVignette, f.m_pSepia})
        connect(pWheel, &CThumbWheelNumber::ValueChanged, this, qOverload<>(&CRenderPhotoDialog::NeedsProcess));
    connect(f.m_pPreview, &CPhotoPreview::Clicked, this, &CRenderPhotoDialog::PreviewClicked);
    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &CRenderPhotoDialog::Accepted);
    connect(f.buttonBox, &QDialogButtonBox::rejected, this, &CRenderPhotoDialog::reject);
    connect(f.m_pToClipboard, &QPushButton::clicked, this, &CRenderPhotoDialog::ToClipboard);
    connect(f.m_pDouble, &QToolButton::clicked, this, &CRenderPhotoDialog::DoubleClicked);
    connect(f.m_pHalf, &QToolButton::clicked, this, &CRenderPhotoDialog::HalfClicked);
    connect(f.m_pCurrent, &QToolButton::clicked, this, &CRenderPhotoDialog::CurrentClicked);
}

// The colour dialog is also a Qt child of this dialog. Deleting it here takes it off the child
// list, so the base destructor does not delete it again.
CRenderPhotoDialog::~CRenderPhotoDialog()
{
    if (m_pDepth != nullptr)
        FreeImage_Unload(m_pDepth);
    if (m_pPhoto != nullptr)
        FreeImage_Unload(m_pPhoto);
    delete m_pColorDialog;
    delete m_pForm;
}

SPhotoSize CRenderPhotoDialog::ViewSize(bool bFixed) const
{
    const SImageSize s = CRenderModeImageDialog::ViewSize(m_pWindow, bFixed);
    return {s.m_nWidth, s.m_nHeight};
}

// Fills the size fields, schedules the first render and drops the images of the last opening
// before exec() starts. The timer fires inside exec(), about a second after the dialog opens.
int CRenderPhotoDialog::Setup(CTreeWindow* pWindow, CSceneCamera* pCamera)
{
    SRenderPhotoDialogForm& f = *m_pForm;
    m_bCameraMode = pCamera != nullptr;
    // Has to be set before ViewSize is called, since that reads m_pWindow.
    m_pWindow = pWindow;

    SPhotoSize view = LimitPhotoViewSize(ViewSize(true), m_nMaximumSize);
    if (pCamera != nullptr)
    {
        int w = 100, h = 100;
        pCamera->GetOutputResolution(w, h);
        // A camera resolution replaces the window's view size. Raising each side to at least 1
        // keeps zero and negative sizes out of the code below.
        view = {std::max(w, 1), std::max(h, 1)};
        m_strCameraName = QString::fromStdString(pCamera->GetName());
    }

    // Changing limits and values can emit valueChanged for one field while the other still holds
    // its old number. The lock makes ApplyAspect ignore these half-finished pairs.
    m_bSizeLock = true;
    const int nLimit = PhotoRenderbufferLimit(PhotoReadRenderbufferMaximum());
    f.m_pWidth->setMaximum(nLimit);
    f.m_pHeight->setMaximum(nLimit);
    // The capped size is remembered because CurrentClicked restores it later.
    m_uiViewWidth = static_cast<unsigned int>(std::min(view.m_nWidth, nLimit));
    m_uiViewHeight = static_cast<unsigned int>(std::min(view.m_nHeight, nLimit));
    f.m_pWidth->setValue(m_uiViewWidth);
    f.m_pHeight->setValue(m_uiViewHeight);
    // A view narrower than 16 ends up as 16 in the field, while m_uiViewWidth keeps the smaller
    // number.
    f.m_pWidth->setMinimum(16);
    f.m_pHeight->setMinimum(16);
    m_bSizeLock = false;

    const bool bFree = !m_bCameraMode;
    f.m_pWidth->setEnabled(bFree);
    f.m_pHeight->setEnabled(bFree);
    // Unchecking the box in camera mode makes ApplyAspect leave the camera's size as it is.
    // Without a camera the box is checked again at each opening, whatever the user chose before.
    f.m_pAspectRatio->setChecked(bFree);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{f.m_pAspectRatio, f.m_pDouble, f.m_pHalf, f.m_pCurrent})
    {
        pWidget->setEnabled(bFree);
        pWidget->setVisible(bFree);
    }
    f.m_pKeepLabel->setVisible(bFree);
    f.m_pCameraMessage->setVisible(!bFree);
    if (!bFree)
        f.m_pCameraMessage->setText(QString("Set by camera '%1'").arg(m_strCameraName));

    ApplyAspect(0);
    NeedsRender();
    // The whole button box, Cancel included, stays disabled until OnTimer has shown a picture.
    f.buttonBox->setEnabled(false);
    f.m_pToClipboard->setEnabled(false);
    // With no photo left over, the first Process returns null, and OnTimer takes that as the
    // moment to pick a focus distance from the centre of the view.
    if (m_pDepth != nullptr)
        FreeImage_Unload(m_pDepth);
    m_pDepth = nullptr;
    if (m_pPhoto != nullptr)
        FreeImage_Unload(m_pPhoto);
    m_pPhoto = nullptr;
    const int nResult = exec();
    // A closed dialog draws nothing more: its tree window may go before the next opening, which renders anew.
    if (m_pTimer != nullptr)
        m_pTimer->stop();
    m_bRenderNeeded = true;
    return nResult;
}

// Recomputes one size field from the other and schedules a render. For a 1600 x 900 view, typing
// width 800 with nSource 1 gives height 450. With nSource 0 the larger side leads, and equal sides
// let the height lead: 800 x 800 becomes 1422 x 800.
void CRenderPhotoDialog::ApplyAspect(int nSource)
{
    // Returning here skips the NeedsRender below too, so code that holds the lock has to schedule
    // the render itself.
    if (m_bSizeLock)
        return;
    SRenderPhotoDialogForm& f = *m_pForm;
    if (f.m_pAspectRatio->isChecked())
    {
        // setValue emits valueChanged, which comes back here through WidthHeightChange; the lock
        // ends that recursion at once.
        m_bSizeLock = true;
        const double W = f.m_pWidth->value();
        const double H = f.m_pHeight->value();
        const bool bWidthLeads = nSource == 1 || (nSource == 0 && W > H);
        const SPhotoSize s = KeepPhotoAspect(W, H, ViewSize(true), m_nMaximumSize, bWidthLeads);
        f.m_pWidth->setValue(s.m_nWidth);
        f.m_pHeight->setValue(s.m_nHeight);
        m_bSizeLock = false;
    }
    NeedsRender();
}

// sender() identifies the field during a signal. In a direct call it is null, which counts as
// neither field.
void CRenderPhotoDialog::WidthHeightChange(double /*dValue*/)
{
    const QObject* pSender = sender();
    ApplyAspect(pSender == m_pForm->m_pWidth ? 1 : (pSender == m_pForm->m_pHeight ? 2 : 0));
}

void CRenderPhotoDialog::AspectChanged(bool /*bChecked*/)
{
    ApplyAspect(0);
}

void CRenderPhotoDialog::DoubleClicked()
{
    SRenderPhotoDialogForm& f = *m_pForm;
    // Both sizes are read before either is written, because setting the width can make ApplyAspect
    // rewrite the height immediately. With the aspect kept, the width alone is enough.
    const int w = static_cast<int>(f.m_pWidth->value());
    const int h = static_cast<int>(f.m_pHeight->value());
    f.m_pWidth->setValue(w * 2);
    if (!f.m_pAspectRatio->isChecked())
        f.m_pHeight->setValue(h * 2);
}

void CRenderPhotoDialog::HalfClicked()
{
    SRenderPhotoDialogForm& f = *m_pForm;
    const int w = static_cast<int>(f.m_pWidth->value());
    const int h = static_cast<int>(f.m_pHeight->value());
    // Integer division drops the remainder and the field's minimum still applies: 25 becomes 12,
    // which the field raises to 16.
    f.m_pWidth->setValue(w / 2);
    if (!f.m_pAspectRatio->isChecked())
        f.m_pHeight->setValue(h / 2);
}

void CRenderPhotoDialog::CurrentClicked()
{
    // The lock restores the pair exactly as Setup stored it, without an aspect correction in
    // between. It also suppresses the render request, hence the explicit call below.
    m_bSizeLock = true;
    m_pForm->m_pWidth->setValue(m_uiViewWidth);
    m_pForm->m_pHeight->setValue(m_uiViewHeight);
    m_bSizeLock = false;
    NeedsRender();
}

// A timer that is already running is not restarted, so a steady stream of edits cannot put the
// update off. Edits at 0, 0.4 and 0.9 seconds lead to one update at 1 second. The timer is created
// on first use, which is why other methods check it for null.
void CRenderPhotoDialog::StartTimer(int nMilliseconds)
{
    if (m_pTimer == nullptr)
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        connect(m_pTimer, &QTimer::timeout, this, &CRenderPhotoDialog::OnTimer);
    }
    if (!m_pTimer->isActive())
        m_pTimer->start(nMilliseconds);
}

// The flag stays set until OnTimer clears it, so several requests merge into one render. A request
// made while busy is dropped, not queued.
void CRenderPhotoDialog::NeedsRender()
{
    if (m_bBusy)
        return;
    m_bRenderNeeded = true;
    StartTimer(1000);
}

void CRenderPhotoDialog::NeedsRender(int /*nValue*/)
{
    NeedsRender();
}

void CRenderPhotoDialog::NeedsRender(double /*dValue*/)
{
    NeedsRender();
}

// Leaves m_bRenderNeeded untouched: an effect edit that follows a size edit does not cancel the
// pending render.
void CRenderPhotoDialog::NeedsProcess()
{
    if (m_bBusy)
        return;
    StartTimer(1000);
}

void CRenderPhotoDialog::NeedsProcess(int /*nValue*/)
{
    NeedsProcess();
}

void CRenderPhotoDialog::NeedsProcess(double /*dValue*/)
{
    NeedsProcess();
}

// Renders if needed, then processes and shows the result. The first pass of an opening yields
// depth but no photo; it sets the focus and schedules a second pass.
void CRenderPhotoDialog::OnTimer()
{
    // While a mouse button is held, for instance during a drag on a wheel, the work is put off and
    // checked again every 500 ms.
    if (QApplication::mouseButtons() != Qt::NoButton)
    {
        m_pTimer->start(500);
        return;
    }
    // A hidden dialog's update waits for the next opening.
    if (m_bBusy || !isVisible())
        return;
    SRenderPhotoDialogForm& f = *m_pForm;
    if (m_bRenderNeeded)
    {
        // A hidden or collapsed preview has no size to fit the photo into: nothing is drawn and the render waits.
        const int pw = f.m_pPreview->width();
        const int ph = f.m_pPreview->height();
        if (pw < 1 || ph < 1)
            return;
        const SPhotoSize s = PhotoPreviewRenderSize(static_cast<int>(f.m_pWidth->value()),
                                                    static_cast<int>(f.m_pHeight->value()), pw, ph);
        // The fitted size is truncated and can reach 0: a 4096 x 16 photo in a 100 x 100 preview
        // gives a height of 0.39, cut to 0 and raised here to 1.
        Render(std::max(s.m_nWidth, 1), std::max(s.m_nHeight, 1), true);
    }
    FIBITMAP* pImage = Process(true);
    // Cleared before the branches below, because the focus branch calls NeedsRender, which has to
    // be able to set it again.
    m_bRenderNeeded = false;
    if (pImage != nullptr)
    {
        f.m_pPreview->SetImage(pImage);
        f.buttonBox->setEnabled(true);
        f.m_pToClipboard->setEnabled(true);
    }
    else if (m_pDepth != nullptr)
    {
        // There is depth but no photo yet: the distance at the centre pixel becomes the focus
        // distance.
        const int w = static_cast<int>(FreeImage_GetWidth(m_pDepth));
        const int h = static_cast<int>(FreeImage_GetHeight(m_pDepth));
        const float* pRow = reinterpret_cast<const float*>(FreeImage_GetScanLine(m_pDepth, PhotoPixelAt(h, 0.5f)));
        f.m_pFocusDistance->setValue(pRow[PhotoPixelAt(w, 0.5f)]);
        // setValue emits nothing when the distance happens to be the same, so the second render is
        // requested explicitly.
        NeedsRender();
    }
}

void CRenderPhotoDialog::PreviewClicked(float fX, float fY)
{
    if (m_pDepth == nullptr)
        return;
    const int w = static_cast<int>(FreeImage_GetWidth(m_pDepth));
    const int h = static_cast<int>(FreeImage_GetHeight(m_pDepth));
    const float* pRow = reinterpret_cast<const float*>(FreeImage_GetScanLine(m_pDepth, PhotoPixelAt(h, fY)));
    m_pForm->m_pFocusDistance->setValue(pRow[PhotoPixelAt(w, fX)]);
    NeedsRender();
}

void CRenderPhotoDialog::ColorButton()
{
    CColorButton* pButton = m_pForm->m_pSepiaColor;
    // SLOT matches the method by its text at run time, so renaming ColorChanged or changing its
    // parameter breaks this connection without a compile error.
    m_pColorDialog->Open("", pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
}

void CRenderPhotoDialog::ColorChanged(QColor cColor)
{
    m_pForm->m_pSepiaColor->SetColor(cColor);
    m_pForm->m_pSepiaColor->update();
    NeedsProcess();
}

// Collects the settings as one value, so ProcessPhoto needs no access to the widgets.
SPhotoEffects CRenderPhotoDialog::ReadEffects() const
{
    const SRenderPhotoDialogForm& f = *m_pForm;
    SPhotoEffects e;
    e.m_fExposure = PhotoWheelValue(f.m_pExposure);
    e.m_fBloomAmount = PhotoWheelValue(f.m_pBloomAmount);
    e.m_fBloomCutoff = PhotoWheelValue(f.m_pBloomCutoff);
    e.m_fBloomBlur = PhotoWheelValue(f.m_pBloomBlur);
    e.m_fBrightness = PhotoWheelValue(f.m_pBrightness);
    e.m_fContrast = PhotoWheelValue(f.m_pContrast);
    e.m_fSaturation = PhotoWheelValue(f.m_pSaturation);
    e.m_fVignette = PhotoWheelValue(f.m_pVignette);
    e.m_fSepia = PhotoWheelValue(f.m_pSepia);
    const QColor col = f.m_pSepiaColor->GetColor();
    e.m_afSepiaColor[0] = static_cast<float>(col.redF());
    e.m_afSepiaColor[1] = static_cast<float>(col.greenF());
    e.m_afSepiaColor[2] = static_cast<float>(col.blueF());
    // 6 has no case of its own in ToneMapPhotoColor and falls to the default, a plain scaling. It
    // applies when there is no window, light or tone mapper property.
    e.m_nTonemapper = 6;
    if (m_pWindow != nullptr && m_pWindow->GetTreeModel().m_pLight != nullptr)
    {
        OxaProperty* pTonemapper = m_pWindow->GetTreeModel().m_pLight->GetLightProperty(OxaLight::eTonemapper);
        if (pTonemapper != nullptr)
            e.m_nTonemapper = pTonemapper->GetClampedInt();
    }
    return e;
}

// ProcessPhoto reads m_pPhoto without changing it, so repeated effect edits start from the same
// data and do not add up.
FIBITMAP* CRenderPhotoDialog::Process(bool bForDisplay)
{
    if (m_pPhoto == nullptr)
        return nullptr;
    return ProcessPhoto(m_pPhoto, ReadEffects(), bForDisplay);
}

void CRenderPhotoDialog::ReportError(const QString& strText)
{
    // The text is passed through %s, so a percent sign in a file name is not taken as a format
    // directive.
    if (g_pSysApp != nullptr)
        g_pSysApp->Print("<error>%s\n", strText.toUtf8().constData());
    else
        std::fprintf(stderr, "<error>%s\n", strText.toUtf8().constData());
    CMessageBox::Error(this, strText, 1, 1);
}

// Replaces the preview-sized photo with one at full size. The buttons that lead here are enabled
// once a picture has been shown, by which time the focusing pass that makes no photo is over.
FIBITMAP* CRenderPhotoDialog::RenderFinal()
{
    const int w = static_cast<int>(m_pForm->m_pWidth->value());
    const int h = static_cast<int>(m_pForm->m_pHeight->value());
    if (!Render(w, h, false))
    {
        ReportError(QString("The photo of %1 x %2 pixels was not rendered; nothing was written.").arg(w).arg(h));
        return nullptr;
    }
    FIBITMAP* pImage = Process(false);
    if (pImage == nullptr)
        ReportError(QString("Not enough memory to finish the photo of %1 x %2 pixels.").arg(w).arg(h));
    return pImage;
}

// Resetting the pointers keeps Setup and the destructor from unloading the same bitmaps twice, and
// makes Process and PreviewClicked do nothing until the next render.
void CRenderPhotoDialog::FreeImages()
{
    m_pForm->m_pPreview->SetImage(nullptr);
    if (m_pDepth != nullptr)
        FreeImage_Unload(m_pDepth);
    m_pDepth = nullptr;
    if (m_pPhoto != nullptr)
        FreeImage_Unload(m_pPhoto);
    m_pPhoto = nullptr;
}

// Asks for the file name first, so cancelling costs no render. A failed render or write leaves the
// dialog open for another try.
void CRenderPhotoDialog::Accepted()
{
    if (m_bBusy)
        return;
    const QString strProposed =
        QString::fromStdString(PhotoDefaultName(m_pWindow != nullptr ? m_pWindow->GetFilePath() : std::string()));
    QString strFile;
    QString strSelected = "Portable Network Graphics (*.png)";
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pMainWindow != nullptr)
    {
        strFile = pMainWindow->GetSaveFileName(
            this, tr("Save Image"),
            "Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;Portable Network Graphics (*.png);;Targa (*.tga);;TIFF (*.tif "
            "*.tiff);;",
            strProposed, &strSelected);
        // The idle handler stays paused while the photo renders.
        pMainWindow->SetFileDialogOpen(true);
    }
    // Empty when the user cancelled, and also when the application object is not a MainWindow,
    // since then no name was asked for.
    if (strFile.isEmpty())
        return;
    FIBITMAP* pImage = RenderFinal();
    if (pImage == nullptr)
        return;
    const QByteArray aPath = strFile.toUtf8();
    // The format follows from the file extension alone; the filter in strSelected is not
    // consulted. An unknown extension skips the save and is reported as a failed write.
    FREE_IMAGE_FORMAT eFormat = FreeImage_GetFIFFromFilename(aPath.constData());
    const bool bSaved = eFormat != FIF_UNKNOWN && FreeImage_Save(eFormat, pImage, aPath.constData(), 0);
    FreeImage_Unload(pImage);
    if (!bSaved)
    {
        ReportError(QString("The photo could not be written to \"%1\".").arg(strFile));
        return;
    }
    FreeImages();
    accept();
}

void CRenderPhotoDialog::ToClipboard()
{
    if (m_bBusy)
        return;
    FIBITMAP* pImage = RenderFinal();
    if (pImage == nullptr)
        return;
    // This QImage wraps FreeImage's memory without copying it, so pImage has to outlive it. The
    // pitch is passed because FreeImage pads its rows, while width times 3 would ignore the
    // padding.
    const QImage image(FreeImage_GetBits(pImage), static_cast<int>(FreeImage_GetWidth(pImage)),
                       static_cast<int>(FreeImage_GetHeight(pImage)), static_cast<int>(FreeImage_GetPitch(pImage)),
                       QImage::Format_RGB888);
    // Process(false) stores blue first and the bottom row first; the swap and the vertical flip
    // turn that into what QImage expects. Both return new images, so the bitmap can be unloaded
    // next.
    QApplication::clipboard()->setImage(image.rgbSwapped().mirrored(false, true));
    FreeImage_Unload(pImage);
    FreeImages();
    close();
}

// Stopping the timer before freeing the images keeps a pending update from rendering them again.
// While busy, both are left alone and the event still reaches the base class.
void CRenderPhotoDialog::closeEvent(QCloseEvent* pEvent)
{
    if (!m_bBusy)
    {
        if (m_pTimer != nullptr)
            m_pTimer->stop();
        FreeImages();
    }
    CClickAwayDialog::closeEvent(pEvent);
}

void CRenderPhotoDialog::resizeEvent(QResizeEvent* pEvent)
{
    CClickAwayDialog::resizeEvent(pEvent);
    // The preview render is fitted to the preview widget, so a new dialog size calls for a new
    // render although the photo's own size is unchanged.
    NeedsRender();
}
