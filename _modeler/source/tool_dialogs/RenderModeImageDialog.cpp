/*
 * Builds the image export dialog, keeps its fields consistent while the user types, stores its
 * settings as presets and hands the finished choice to Render. Setup is the entry point: it
 * rescans the render modes, fills the form on the first opening and runs the dialog modally;
 * Accepted then asks for a file name, saves the preset and renders. The list of image rows is
 * shared state: AddImage, DeleteImage, Reset and LoadPreset change it, and its order is the order
 * on screen. Fields that depend on each other are written under m_bUpdating, so that their change
 * signals do not start another calculation.
 */
#include "tool_dialogs/RenderModeImageDialog.h"

#include "forces/SceneCamera.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/RenderModeImage.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tree_window/TreeWindow.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceCaches.h"

#include <GL/glew.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace
{
// Decimals and range go in before the value, because a spin box rounds and clamps the value to the
// settings in force at that moment. With Qt's default range up to 99.99, a start value of 300 set
// first would be cut down.
CDoubleSpinBox* NumberField(QWidget* pParent, const char* szName, int nDecimals, double dMinimum, double dMaximum,
                            double dValue)
{
    auto* pField = new CDoubleSpinBox(pParent);
    pField->setObjectName(szName);
    pField->setDecimals(nDecimals);
    pField->setRange(dMinimum, dMaximum);
    pField->setValue(dValue);
    return pField;
}

// The object name matches the form's member name, so the widget can be found by name as well as by
// pointer.
QCheckBox* CheckBox(QWidget* pParent, const char* szName, bool bChecked)
{
    auto* pBox = new QCheckBox(pParent);
    pBox->setObjectName(szName);
    pBox->setChecked(bChecked);
    return pBox;
}

// A row of the material maps: suffix, RGB render mode by name and its background.
struct SMaterialRow
{
        const char* m_szSuffix;
        const char* m_szRenderMode;
        // Background of the RGB pass, 0 to 255 per channel. The alpha background has no column
        // here, so it keeps the black that AddImage gives it.
        int m_nRed, m_nGreen, m_nBlue;
};
// Reset turns these into image rows in this order. The render mode is looked up by its text, so a
// name here must match an entry of g_astrRenderModeNames exactly or the row ends up with no mode
// selected.
constexpr SMaterialRow c_asMaterialRows[7] = {
    {"", "Material / Color", 40, 64, 32},
    {"Opacity", "Material / Opacity", 0, 0, 0},
    {"Normal", "Material / Normal", 128, 128, 255},
    {"Gloss", "Material / Gloss", 200, 200, 200},
    {"AO", "AO", 255, 255, 255},
    {"Subsurface", "Material / Subsurface", 200, 225, 100},
    {"SubsurfaceAmount", "Material / Subsurface Amount", 255, 255, 255},
};

// Start colour for a new row's RGB background. Channels are clamped because QColor::fromRgbF
// expects 0 to 1; a channel of 1.4 counts as 1. Without a window a fixed blue-grey is used.
QColor ViewBackground(const CTreeWindow* pWindow)
{
    if (pWindow == nullptr)
        return QColor(111, 126, 142);
    const OxaVec4& col = pWindow->m_DisplaySystem.m_colBackground;
    return QColor::fromRgbF(std::clamp(col.x, 0.0f, 1.0f), std::clamp(col.y, 0.0f, 1.0f),
                            std::clamp(col.z, 0.0f, 1.0f));
}
} // namespace

// Creates the widgets and layouts with their start values only. No signals are connected here, so
// the order in which values are set triggers nothing; the dialog's constructor connects them
// afterwards.
void SRenderModeImageDialogForm::Setup(QDialog* pDialog)
{
    pDialog->setObjectName("CRenderModeImageDialog");
    pDialog->setWindowTitle("Render Images");
    pDialog->resize(500, 500);
    auto* pOuter = new QVBoxLayout(pDialog);
    pOuter->setContentsMargins(4, 4, 4, 4);
    pOuter->setSpacing(4);

    auto* pTop = new QHBoxLayout();
    m_pOptions = new QGroupBox("Options", pDialog);
    auto* pOptions = new QGridLayout(m_pOptions);
    m_pAspectRatio = CheckBox(m_pOptions, "m_pAspectRatio", true);
    m_pWidth = NumberField(m_pOptions, "m_pWidth", 0, 8, 4096, 8);
    m_pHeight = NumberField(m_pOptions, "m_pHeight", 0, 8, 4096, 8);
    m_pMultisampling = CheckBox(m_pOptions, "m_pMultisampling", true);
    m_pOverrideBackground = CheckBox(m_pOptions, "m_pOverrideBackground", false);
    m_pShadows = CheckBox(m_pOptions, "m_pShadows", true);
    m_pStreak = CheckBox(m_pOptions, "m_pStreak", false);
    m_pGround = CheckBox(m_pOptions, "m_pGround", true);
    m_pClipGround = CheckBox(m_pOptions, "m_pClipGround", false);
    // The order of this table is the order of the rows in the grid; a new option needs only its
    // widget and an entry here.
    const std::pair<const char*, QWidget*> aOptions[] = {
        {"Keep aspect ratio", m_pAspectRatio}, {"Width", m_pWidth},   {"Height", m_pHeight},
        {"Multisampling", m_pMultisampling},   {"Override bkgd", m_pOverrideBackground},
        {"Shadows", m_pShadows},               {"Streak colors", m_pStreak},
        {"Ground", m_pGround},                 {"Clip below ground", m_pClipGround}};
    int nRow = 0;
    for (const auto& [szLabel, pWidget] : aOptions)
    {
        pOptions->addWidget(new QLabel(szLabel, m_pOptions), nRow, 0);
        pOptions->addWidget(pWidget, nRow++, 1);
    }
    pTop->addWidget(m_pOptions, 1);

    m_pSequence = new QGroupBox("Sequence", pDialog);
    m_pSequence->setObjectName("m_pSequence");
    m_pSequence->setCheckable(true);
    m_pSequence->setChecked(false);
    auto* pSequence = new QGridLayout(m_pSequence);
    m_pUseTimeline = CheckBox(m_pSequence, "m_pUseTimeline", false);
    m_pWind = CheckBox(m_pSequence, "m_pWind", true);
    m_pLength = NumberField(m_pSequence, "m_pLength", 2, 1, 3600, 10);
    m_pFps = NumberField(m_pSequence, "m_pFps", 2, 1, 1000, 30);
    // The maximum is the longest length times the highest rate, 3600 s * 1000 fps = 3600000, and
    // the start value matches the two fields above: 10 s * 30 fps = 300.
    m_pFrames = NumberField(m_pSequence, "m_pFrames", 0, 0, 3600000, 300);
    // The frame count is a result, written by ComputeFrames and not typed by the user.
    m_pFrames->setReadOnly(true);
    m_pFrames->setEnabled(false);
    const std::pair<const char*, QWidget*> aSequence[] = {{"Use timeline", m_pUseTimeline},
                                                          {"Include wind", m_pWind},
                                                          {"Length (s)", m_pLength},
                                                          {"Frame rate (fps)", m_pFps},
                                                          {"Frames", m_pFrames}};
    nRow = 0;
    for (const auto& [szLabel, pWidget] : aSequence)
    {
        pSequence->addWidget(new QLabel(szLabel, m_pSequence), nRow, 0);
        // Spans two columns, since the turntable row below puts its check box and its number of
        // rotations side by side in columns 1 and 2.
        pSequence->addWidget(pWidget, nRow++, 1, 1, 2);
    }
    m_pTurntableLabel = new QLabel("Turntable", m_pSequence);
    m_pTurntableLabel->setObjectName("m_pTurntableLabel");
    m_pTurntable = CheckBox(m_pSequence, "m_pTurntable", false);
    m_pRotations = NumberField(m_pSequence, "m_pRotations", 2, 0, 100, 1);
    m_pRotations->setSingleStep(0.01);
    // Matches the unchecked turntable box; TurntableChanged keeps the two in step from here on.
    m_pRotations->setEnabled(false);
    pSequence->addWidget(m_pTurntableLabel, nRow, 0);
    pSequence->addWidget(m_pTurntable, nRow, 1);
    pSequence->addWidget(m_pRotations, nRow, 2);
    pTop->addWidget(m_pSequence, 1);
    pOuter->addLayout(pTop);

    m_pImages = new QGroupBox("Images", pDialog);
    auto* pImages = new QVBoxLayout(m_pImages);
    m_pImageScroll = new QScrollArea(m_pImages);
    m_pImageScroll->setObjectName("m_pImageScroll");
    m_pImageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pImageScroll->setWidgetResizable(true);
    // Has no parent yet: the scroll area takes ownership in setWidget below. The layout is in
    // place by then, as QScrollArea needs for a widget that it is to size and show correctly.
    m_pImageHolder = new QWidget();
    m_pImageHolder->setObjectName("m_pImageHolder");
    m_pImageLayout = new QVBoxLayout(m_pImageHolder);
    m_pImageLayout->setContentsMargins(4, 4, 4, 4);
    // The expanding spacer takes up the free height, which keeps the image rows at the top and the
    // add button at the bottom. Rows are inserted in front of it, so row i of m_vecImages has
    // layout index i.
    m_pImageSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    m_pImageLayout->addItem(m_pImageSpacer);
    m_pAddImage = new QPushButton("Add Image", m_pImageHolder);
    m_pAddImage->setObjectName("m_pAddImage");
    m_pImageLayout->addWidget(m_pAddImage);
    m_pImageScroll->setWidget(m_pImageHolder);
    pImages->addWidget(m_pImageScroll);
    pOuter->addWidget(m_pImages, 1);

    // Ok and Cancel reach the dialog through accepted and rejected. Reset emits neither, so the
    // constructor connects that button by itself.
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset,
                                     Qt::Horizontal, pDialog);
    buttonBox->setObjectName("buttonBox");
    pOuter->addWidget(buttonBox);

    // setTabOrder links just two widgets at a time, so the chain is built pair by pair from front
    // to back.
    QWidget* apOrder[] = {m_pAspectRatio, m_pWidth,  m_pHeight,       m_pOverrideBackground, m_pShadows,
                          m_pStreak,      m_pGround, m_pClipGround,   m_pSequence,           m_pUseTimeline,
                          m_pWind,        m_pLength, m_pFps,          m_pFrames,             m_pImageScroll,
                          m_pAddImage};
    for (size_t i = 1; i < std::size(apOrder); ++i)
        QWidget::setTabOrder(apOrder[i - 1], apOrder[i]);
}

CRenderModeImageDialog::CRenderModeImageDialog(QWidget* pParent)
    : CClickAwayDialog(pParent), m_pForm(new SRenderModeImageDialogForm)
{
    // The form must exist before the connections below, which use its widgets.
    m_pForm->Setup(this);
    m_pColorDialog = new CMiniColorDialog(this);
    SRenderModeImageDialogForm& f = *m_pForm;
    connect(f.m_pAddImage, &QPushButton::clicked, this, &CRenderModeImageDialog::AddImage);
    connect(f.buttonBox, &QDialogButtonBox::accepted, this, &CRenderModeImageDialog::Accepted);
    connect(f.buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(f.buttonBox->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &CRenderModeImageDialog::Reset);
    connect(f.m_pWidth, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::WidthHeightChange);
    connect(f.m_pHeight, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::WidthHeightChange);
    // toggled also fires when code changes the box, so Reset and Setup reach AspectChanged through
    // setChecked as well.
    connect(f.m_pAspectRatio, &QCheckBox::toggled, this, &CRenderModeImageDialog::AspectChanged);
    connect(f.m_pLength, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::ComputeFrames);
    connect(f.m_pFps, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::ComputeFrames);
    connect(f.m_pUseTimeline, &QCheckBox::toggled, this, &CRenderModeImageDialog::TimelineChanged);
    // clicked fires for the user only, not for setChecked. Code that changes this box has to call
    // TurntableChanged itself, as Reset and LoadPreset do.
    connect(f.m_pTurntable, &QCheckBox::clicked, this, &CRenderModeImageDialog::TurntableChanged);
}

CRenderModeImageDialog::~CRenderModeImageDialog()
{
    delete m_pColorDialog;
    // The form is a plain struct of pointers and owns none of the widgets; those go with their Qt
    // parents.
    delete m_pForm;
}

// A timeline set in m_pTimeline wins over the main window's pane. The result is null when neither
// exists, for example when the application object is not a MainWindow, and callers must check for
// that.
CTimelineDockWidget* CRenderModeImageDialog::Timeline() const
{
    if (m_pTimeline != nullptr)
        return m_pTimeline;
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    return pMainWindow != nullptr ? pMainWindow->GetTimelinePane() : nullptr;
}

void CRenderModeImageDialog::BuildRenderModeList(const QString& strFolder)
{
    QString strRoot = strFolder;
    if (strRoot.isEmpty() && g_pSysApp != nullptr)
        strRoot = QString::fromStdString(g_pSysApp->GetRenderModesDir());
    // Made absolute so that the scan gets a full path whatever form the folder had. An empty root,
    // with neither an argument nor an application object, means the current directory to QDir.
    ScanRenderModes(QDir(strRoot).absolutePath());
}

// Modes other than 1 and 2 share the tree image preset. LoadPreset and SavePreset build the
// settings group from this text, so changing a name cuts users off from the preset they stored
// under it.
QString CRenderModeImageDialog::PresetName(int nMode)
{
    return nMode == 1 ? "Material" : (nMode == 2 ? "Sequence" : "TreeImage");
}

SImageSize CRenderModeImageDialog::ViewSize(CTreeWindow* pWindow, bool bSafeFrame)
{
    // Without a window the result is a default SImageSize, so callers need no check of their own.
    if (pWindow == nullptr)
        return {};
    // The size the view last drew at, in pixels.
    SImageSize sSize{pWindow->m_nWidth, pWindow->m_nHeight};
    OxaProperty* pShow = pWindow->GetWindowProperty(80);
    OxaProperty* pWidth = pWindow->GetWindowProperty(81);
    OxaProperty* pHeight = pWindow->GetWindowProperty(82);
    // The height test keeps the division below from dividing by zero.
    if (bSafeFrame && pShow != nullptr && pShow->GetInt() != 0 && pWidth != nullptr && pHeight != nullptr &&
        pHeight->GetInt() >= 1)
    {
        // The view's width stays and only the height changes. A view of 1200 x 900 with a safe
        // frame of 1920 x 960 has aspect 2 and gives 1200 x 600.
        const float fAspect = static_cast<float>(pWidth->GetInt()) / static_cast<float>(pHeight->GetInt());
        sSize.m_nHeight = static_cast<int>(static_cast<float>(sSize.m_nWidth) / fAspect);
    }
    return sSize;
}

// Keeps each row's position equal to its index in m_vecImages. When the second of three rows goes,
// the third moves from position 2 to 1 and its title changes with it.
void CRenderModeImageDialog::RenumberImages()
{
    for (size_t i = 0; i < m_vecImages.size(); ++i)
        m_vecImages[i]->SetPosition(static_cast<int>(i));
}

// Deletes the rows at once, which works because the callers are not handling a click from inside a
// row; DeleteImage is, and has to wait. A deleted widget leaves its layout by itself, so the next
// row is inserted at index 0 again.
void CRenderModeImageDialog::DeleteAllImages()
{
    for (CRenderModeImage* pImage : m_vecImages)
        delete pImage;
    m_vecImages.clear();
}

void CRenderModeImageDialog::AddImage()
{
    auto* pImage = new CRenderModeImage(m_pForm->m_pImageHolder);
    SRenderModeImageForm& row = *pImage->m_pForm;
    // The row is not in the list yet, so the current size is its future index; the insertion below
    // relies on the same.
    pImage->SetPosition(static_cast<int>(m_vecImages.size()));
    row.m_pRGB->addItems(g_astrRenderModeNames);
    // -1 leaves the box without a selection when no render modes were found.
    row.m_pRGB->setCurrentIndex(g_astrRenderModeNames.isEmpty() ? -1 : 0);
    // "None" takes index 0, so an alpha index is one higher than the same mode's index in
    // g_astrRenderModeNames.
    row.m_pAlpha->addItem("None");
    row.m_pAlpha->addItems(g_astrRenderModeNames);
    row.m_pAlpha->setCurrentIndex(0);
    row.m_pBackgroundRGB->SetColor(ViewBackground(m_pWindow));
    row.m_pBackgroundAlpha->SetColor(Qt::black);
    // Only rows after the first get a suffix here, chosen against those already in use. Reset (for
    // materials) and LoadPreset overwrite it afterwards.
    if (!m_vecImages.empty())
    {
        QStringList astrSuffixes;
        for (const CRenderModeImage* pOther : m_vecImages)
            astrSuffixes.append(pOther->m_pForm->m_pSuffix->text());
        row.m_pSuffix->setText(NextFreeSuffix(astrSuffixes));
    }
    // Before the spacer that keeps the rows at the top.
    m_pForm->m_pImageLayout->insertWidget(static_cast<int>(m_vecImages.size()), pImage);
    m_vecImages.push_back(pImage);
    connect(row.m_pDelete, &QToolButton::clicked, this, &CRenderModeImageDialog::DeleteImage);
    connect(row.m_pBackgroundRGB, &QPushButton::clicked, this, &CRenderModeImageDialog::ColorButton);
    connect(row.m_pBackgroundAlpha, &QPushButton::clicked, this, &CRenderModeImageDialog::ColorButton);
    // Rows added before the dialog is shown, as in the first Setup, have nothing to scroll.
    if (isVisible())
    {
        // The holder lays the new row out first, so that the end it scrolls to includes it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QScrollBar* pBar = m_pForm->m_pImageScroll->verticalScrollBar();
        pBar->setValue(pBar->maximum());
    }
}

// One slot serves the delete buttons of all rows; the button that sent the click identifies the
// row. A sender that belongs to no row deletes nothing.
void CRenderModeImageDialog::DeleteImage()
{
    auto* pButton = qobject_cast<QToolButton*>(sender());
    for (auto it = m_vecImages.begin(); it != m_vecImages.end(); ++it)
        if ((*it)->m_pForm->m_pDelete == pButton)
        {
            CRenderModeImage* pImage = *it;
            m_vecImages.erase(it);
            // A colour picked later for this row must not be written to a deleted widget;
            // ColorChanged ignores colours while this pointer is null.
            if (m_pColorImage == pImage)
                m_pColorImage = nullptr;
            // Deleted once the click that asked for it has returned.
            pImage->hide();
            pImage->deleteLater();
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    RenumberImages();
}

// Remembers which row and which of its two backgrounds was clicked, then opens the one colour
// picker the rows share. ColorChanged relies on that note, because the picker passes back only a
// colour.
void CRenderModeImageDialog::ColorButton()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    if (pButton == nullptr)
        return;
    for (CRenderModeImage* pImage : m_vecImages)
        if (pImage->m_pForm->m_pBackgroundRGB == pButton || pImage->m_pForm->m_pBackgroundAlpha == pButton)
        {
            m_pColorImage = pImage;
            m_bColorRGB = pImage->m_pForm->m_pBackgroundRGB == pButton;
        }
    // The slot is named by text, which the compiler does not check: renaming ColorChanged or
    // changing its parameter breaks the link at run time only.
    m_pColorDialog->Open("", pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
}

void CRenderModeImageDialog::ColorChanged(QColor color)
{
    if (m_pColorImage == nullptr)
        return;
    if (m_bColorRGB)
    {
        m_pColorImage->m_pForm->m_pBackgroundRGB->SetColor(color);
        return;
    }
    // The alpha pass is read as a grey: its background is one.
    const float g = 0.299f * float(color.redF()) + 0.587f * float(color.greenF()) + 0.114f * float(color.blueF());
    // The three channels get the same weighted brightness. Pure red gives 0.299, a grey of about
    // 76 out of 255.
    m_pColorImage->m_pForm->m_pBackgroundAlpha->SetColor(QColor::fromRgbF(g, g, g));
}

// Fits the typed size to the proportions of the current view. Does nothing while the box is
// unchecked or while other code is writing the fields.
void CRenderModeImageDialog::ApplyAspect(bool bFromWidth)
{
    if (m_bUpdating || !m_pForm->m_pAspectRatio->isChecked())
        return;
    const SImageSize sView = ViewSize(m_pWindow, true);
    const SImageSize sTyped{static_cast<int>(m_pForm->m_pWidth->value()), static_cast<int>(m_pForm->m_pHeight->value())};
    const SImageSize sSize = KeepAspect(sTyped, sView, bFromWidth);
    // Both setValue calls emit valueChanged, which leads back here through WidthHeightChange. The
    // flag ends that second call at the top; without it the two fields would keep correcting each
    // other.
    m_bUpdating = true;
    m_pForm->m_pWidth->setValue(sSize.m_nWidth);
    m_pForm->m_pHeight->setValue(sSize.m_nHeight);
    m_bUpdating = false;
}

void CRenderModeImageDialog::WidthHeightChange(double /*dValue*/)
{
    // Both size fields share this slot, so the sender tells which one the user edited.
    ApplyAspect(sender() == m_pForm->m_pWidth);
}

void CRenderModeImageDialog::AspectChanged(bool /*bChecked*/)
{
    // Neither field was edited, so this counts as a height change. When the box has just been
    // unchecked, ApplyAspect returns at once.
    ApplyAspect(false);
}

// Keeps length, rate and frame count in agreement. Without the timeline, frames = length * rate.
// With it, the timeline fixes the count and the field the user did not edit is adjusted.
void CRenderModeImageDialog::ComputeFrames(double /*dValue*/)
{
    if (m_bUpdating)
        return;
    SRenderModeImageDialogForm& f = *m_pForm;
    m_bUpdating = true;
    if (f.m_pUseTimeline->isChecked())
    {
        const CTimelineDockWidget* pTimeline = Timeline();
        const uint32_t uiFrames =
            pTimeline != nullptr ? TimelineFrames(pTimeline->m_uiStartFrame, pTimeline->m_uiEndFrame) : 0;
        f.m_pFrames->setValue(uiFrames);
        // With 240 timeline frames, typing a length of 8 s sets the rate to 30, while typing a
        // rate of 24 sets the length to 10 s. Callers other than the length field, such as
        // TimelineChanged and LoadPreset, keep the rate. Both fields have a minimum of 1, so
        // neither division meets a zero.
        if (sender() == f.m_pLength)
            f.m_pFps->setValue(double(uiFrames) / f.m_pLength->value());
        else
            f.m_pLength->setValue(double(uiFrames) / f.m_pFps->value());
    }
    else
        f.m_pFrames->setValue(f.m_pLength->value() * f.m_pFps->value());
    m_bUpdating = false;
}

void CRenderModeImageDialog::TimelineChanged(bool bChecked)
{
    // Switching the timeline off leaves the last numbers standing as the start for manual input.
    if (bChecked)
        ComputeFrames(0.0);
}

void CRenderModeImageDialog::TurntableChanged()
{
    m_pForm->m_pRotations->setEnabled(m_pForm->m_pTurntable->isChecked());
}

// Restores the defaults of the current mode and rebuilds the rows. It does not touch width and
// height; Setup takes those from the view.
void CRenderModeImageDialog::Reset()
{
    DeleteAllImages();
    SRenderModeImageDialogForm& f = *m_pForm;
    const bool bMaterial = m_nMode == 1;
    f.m_pMultisampling->setChecked(true);
    f.m_pOverrideBackground->setChecked(bMaterial);
    f.m_pShadows->setChecked(!bMaterial);
    f.m_pStreak->setChecked(bMaterial);
    f.m_pGround->setChecked(!bMaterial);
    f.m_pClipGround->setChecked(false);
    // Material sizes are rounded to powers of two side by side in TakeViewSize and so need not
    // match the view's proportions. Other modes leave the box as it is.
    if (bMaterial)
        f.m_pAspectRatio->setChecked(false);
    f.m_pSequence->setChecked(m_nMode == 2);
    // Must come before length and rate: with the timeline still on, setting the rate would make
    // ComputeFrames derive a new length from the timeline. With it off, the two values below end
    // at 10 * 30 = 300 frames.
    f.m_pUseTimeline->setChecked(false);
    f.m_pTurntable->setChecked(false);
    // setChecked does not emit clicked, so the rotations field is updated by hand.
    TurntableChanged();
    f.m_pWind->setChecked(m_nMode == 2);
    f.m_pLength->setValue(10.0);
    f.m_pFps->setValue(30.0);
    f.m_pRotations->setValue(1.0);
    if (!bMaterial)
    {
        AddImage();
        return;
    }
    for (const SMaterialRow& sRow : c_asMaterialRows)
    {
        AddImage();
        SRenderModeImageForm& row = *m_vecImages.back()->m_pForm;
        row.m_pSuffix->setText(sRow.m_szSuffix);
        // findText gives -1 for a mode that is not in the list, which leaves the box without a
        // selection.
        row.m_pRGB->setCurrentIndex(row.m_pRGB->findText(sRow.m_szRenderMode));
        row.m_pBackgroundRGB->SetColor(QColor(sRow.m_nRed, sRow.m_nGreen, sRow.m_nBlue));
    }
}

void CRenderModeImageDialog::TakeViewSize()
{
    SImageSize sSize = FitImageSize(ViewSize(m_pWindow, true));
    if (m_nMode == 1)
        sSize = {NextPowerOfTwo(sSize.m_nWidth), NextPowerOfTwo(sSize.m_nHeight)};
    // Raised before the limits change, since a lower maximum can already cut a value and emit
    // valueChanged.
    m_bUpdating = true;
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeOpenGLCurrent();
    // Stands in when no context is current, because glGetIntegerv can be asked only with one.
    GLint nLimit = c_nRenderImageFieldLimit;
    if (IsGlContextCurrent())
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    // std::clamp below needs its lower bound, 8, to be no greater than its upper one.
    nLimit = std::max<GLint>(nLimit, 8);
    // The new maximum goes in before the value; otherwise a size above the old maximum would be
    // cut to it.
    m_pForm->m_pWidth->setMaximum(nLimit);
    m_pForm->m_pHeight->setMaximum(nLimit);
    m_pForm->m_pWidth->setValue(std::clamp(sSize.m_nWidth, 8, nLimit));
    m_pForm->m_pHeight->setValue(std::clamp(sSize.m_nHeight, 8, nLimit));
    m_bUpdating = false;
}

int CRenderModeImageDialog::Setup(CTreeWindow* pWindow, int nMode)
{
    // Has to be read before m_pWindow is assigned below. A window that is already set means this
    // object was opened before and keeps its settings.
    const bool bFirst = m_pWindow == nullptr;
    m_nMode = nMode;
    m_pWindow = pWindow;
    // Comes before Reset and LoadPreset, whose AddImage calls fill the new rows from this list.
    BuildRenderModeList();
    SRenderModeImageDialogForm& f = *m_pForm;
    if (bFirst)
    {
        // The order matters: Reset lays down defaults, LoadPreset replaces those it has stored
        // values for, and the size comes last from the view because presets do not contain it.
        Reset();
        static const char* const s_aszTitles[3] = {"Export Tree Image", "Export Material", "Export Image Sequence"};
        setWindowTitle(s_aszTitles[std::clamp(nMode, 0, 2)]);
        LoadPreset(PresetName(nMode));
        TakeViewSize();
    }
    else if (f.m_pAspectRatio->isChecked())
    {
        // On a later opening the size stays unless the view's shape has changed. Fields of 1024 x
        // 512 fit a 1600 x 800 view: 2 * 512 = 1024, difference 0. For a 1000 x 1000 view the
        // expected width is 512, off by far more than the tolerance of 2 pixels, so the view's
        // size is taken again.
        const SImageSize sView = ViewSize(pWindow, true);
        if (sView.m_nHeight > 0 &&
            std::abs(std::trunc(float(sView.m_nWidth) / float(sView.m_nHeight) * float(f.m_pHeight->value())) -
                     float(f.m_pWidth->value())) > 2.0f)
            TakeViewSize();
    }
    const bool bCamera = m_pSceneCamera != nullptr;
    if (bCamera)
    {
        int nWidth = 0;
        int nHeight = 0;
        m_pSceneCamera->GetOutputResolution(nWidth, nHeight);
        // The camera dictates the size, so the values go in without any aspect correction.
        m_bUpdating = true;
        f.m_pAspectRatio->setChecked(false);
        f.m_pWidth->setValue(nWidth);
        f.m_pHeight->setValue(nHeight);
        m_bUpdating = false;
    }
    // Set on each opening, so that fields locked for a camera are usable again when the dialog
    // next opens without one.
    f.m_pAspectRatio->setEnabled(!bCamera);
    f.m_pWidth->setEnabled(!bCamera);
    f.m_pHeight->setEnabled(!bCamera);
    return exec();
}

// Connected to Ok in place of QDialog::accept, so an early return leaves the dialog open: with no
// image rows, or when no file name was chosen.
void CRenderModeImageDialog::Accepted()
{
    if (m_vecImages.empty())
        return;
    QString strProposed;
    if (m_pWindow != nullptr)
    {
        QString strPath = QString::fromStdString(m_pWindow->GetFilePath());
        // Cuts the folder off at the last separator of either kind. With no separator both
        // searches give -1, and -1 + 1 = 0 keeps the whole name.
        strPath = strPath.mid(std::max(strPath.lastIndexOf('/'), strPath.lastIndexOf('\\')) + 1);
        if (!strPath.isEmpty())
        {
            // Only the last extension is replaced: "oak.v2.abc" proposes "oak.v2.png".
            const int nDot = strPath.lastIndexOf('.');
            strProposed = (nDot >= 0 ? strPath.left(nDot) : strPath) + ".png";
        }
    }
    QString strFile;
    QString strSelected = "Portable Network Graphics (*.png)";
    auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp);
    if (pMainWindow != nullptr)
    {
        strFile = pMainWindow->GetSaveFileName(this, "Save Image",
                                               "Bitmap (*.bmp);;OpenEXR (*.exr);;JPEG (*.jpg *.jpeg);;Portable "
                                               "Network Graphics (*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;",
                                               strProposed, &strSelected);
        // Idle processing stays paused while the pictures render.
        pMainWindow->SetFileDialogOpen(true);
    }
    if (strFile.isEmpty())
        return;
    // Saved only once a file is chosen, so cancelling the file dialog leaves the stored preset as
    // it was.
    SavePreset(PresetName(m_nMode));
    Render(strFile, nullptr, true);
    accept();
}

void CRenderModeImageDialog::LoadPreset(const QString& strName)
{
    QSettings settings;
    // With nothing stored for this name, the current values and rows stay untouched.
    if (!settings.childGroups().contains("ExportImage_" + strName))
        return;
    settings.beginGroup("ExportImage_" + strName);
    SRenderModeImageDialogForm& f = *m_pForm;
    const std::pair<const char*, QCheckBox*> aBools[] = {{"Multisampling", f.m_pMultisampling},
                                                         {"OverrideBackground", f.m_pOverrideBackground},
                                                         {"Shadows", f.m_pShadows},
                                                         {"Streak", f.m_pStreak},
                                                         {"Ground", f.m_pGround},
                                                         {"ClipGround", f.m_pClipGround},
                                                         {"UseTimeline", f.m_pUseTimeline},
                                                         {"Wind", f.m_pWind},
                                                         {"Turntable", f.m_pTurntable}};
    // The box's present state is the fallback, so a key missing from the preset keeps the value
    // already shown.
    for (const auto& [szKey, pBox] : aBools)
        pBox->setChecked(settings.value(szKey, pBox->isChecked()).toBool());
    f.m_pSequence->setChecked(settings.value("Sequence", f.m_pSequence->isChecked()).toBool());
    TurntableChanged();
    const std::pair<const char*, CDoubleSpinBox*> aReals[] = {
        {"Length", f.m_pLength}, {"Fps", f.m_pFps}, {"Rotations", f.m_pRotations}};
    for (const auto& [szKey, pField] : aReals)
        pField->setValue(settings.value(szKey, float(pField->value())).toFloat());
    // Stored rows replace the present ones, including the default rows that Reset has just added.
    DeleteAllImages();
    const int nRows = settings.beginReadArray("Images");
    for (int i = 0; i < nRows; ++i)
    {
        settings.setArrayIndex(i);
        AddImage();
        SRenderModeImageForm& row = *m_vecImages.back()->m_pForm;
        row.m_pSuffix->setText(settings.value("Suffix").toString());
        // SavePreset stores the colour with its alpha byte; the mask removes it. 0xff284020
        // becomes 0x284020, which is (40, 64, 32).
        row.m_pBackgroundRGB->SetColor(QColor::fromRgb(settings.value("BackgroundRGB", 0u).toUInt() & 0xffffffu));
        row.m_pBackgroundAlpha->SetColor(QColor::fromRgb(settings.value("BackgroundAlpha", 0u).toUInt() & 0xffffffu));
        // Modes are stored by name, so a preset still fits when the list has grown or changed
        // order. A name no longer found falls back to the first mode, or to no selection in an
        // empty list.
        const int nRGB = row.m_pRGB->findText(settings.value("RGB").toString());
        row.m_pRGB->setCurrentIndex(nRGB >= 0 ? nRGB : (row.m_pRGB->count() > 0 ? 0 : -1));
        const int nAlpha = row.m_pAlpha->findText(settings.value("Alpha", "None").toString());
        // An unknown name and "None" both end at index 0, which means no alpha pass.
        row.m_pAlpha->setCurrentIndex(nAlpha >= 1 ? nAlpha : 0);
    }
    settings.endArray();
    settings.endGroup();
    // Brings the frame count in line with the loaded values; with the timeline on, the length
    // follows from the loaded rate.
    ComputeFrames(0.0);
}

// The keys must match those LoadPreset reads. Width, height and the aspect box are not stored.
void CRenderModeImageDialog::SavePreset(const QString& strName)
{
    QSettings settings;
    settings.beginGroup("ExportImage_" + strName);
    SRenderModeImageDialogForm& f = *m_pForm;
    settings.setValue("Multisampling", f.m_pMultisampling->isChecked());
    settings.setValue("OverrideBackground", f.m_pOverrideBackground->isChecked());
    settings.setValue("Shadows", f.m_pShadows->isChecked());
    settings.setValue("Streak", f.m_pStreak->isChecked());
    settings.setValue("Ground", f.m_pGround->isChecked());
    settings.setValue("ClipGround", f.m_pClipGround->isChecked());
    settings.setValue("Sequence", f.m_pSequence->isChecked());
    settings.setValue("UseTimeline", f.m_pUseTimeline->isChecked());
    settings.setValue("Wind", f.m_pWind->isChecked());
    settings.setValue("Length", f.m_pLength->value());
    settings.setValue("Fps", f.m_pFps->value());
    settings.setValue("Turntable", f.m_pTurntable->isChecked());
    settings.setValue("Rotations", f.m_pRotations->value());
    // Without rows the rows stored before stay.
    if (!m_vecImages.empty())
    {
        // Clears the old array first. Going from seven rows to two would otherwise leave the
        // entries of the other five behind in the settings.
        settings.remove("Images");
        settings.beginWriteArray("Images", static_cast<int>(m_vecImages.size()));
        for (size_t i = 0; i < m_vecImages.size(); ++i)
        {
            settings.setArrayIndex(static_cast<int>(i));
            const SRenderModeImageForm& row = *m_vecImages[i]->m_pForm;
            settings.setValue("Suffix", row.m_pSuffix->text());
            settings.setValue("BackgroundRGB", static_cast<uint32_t>(row.m_pBackgroundRGB->GetColor().rgba()));
            settings.setValue("BackgroundAlpha", static_cast<uint32_t>(row.m_pBackgroundAlpha->GetColor().rgba()));
            // The text and not the index is stored, because LoadPreset searches by name.
            settings.setValue("RGB", row.m_pRGB->currentText());
            settings.setValue("Alpha", row.m_pAlpha->currentText());
        }
        settings.endArray();
    }
    settings.endGroup();
}
