/*
 * Edits one texture map in a pop-up: a page for the source (file, two gradients, noise), a column
 * of adjustments and a preview. Most handlers don't pass values on; they note whether an undo step
 * or a reload is due and call Arm, whose timer gathers a burst of changes into a single MapEdited.
 * That signal carries just the two flags, so its receiver has to read the values elsewhere. While
 * m_bUpdatingControls is set, changes to the controls count as filling and not as edits. Losing
 * the activation sends a waiting edit, drops the signal's connections and hides the pop-up, unless
 * a handler has suspended this for a window it opens itself.
 */
#include "mesh_tools/MapDialog.h"

#include "asset_panes/AssetMaterialPane.h"
#include "assets/Assets.h"
#include "mesh_tools/OpenGLPreview.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

// Shared by all instances of the dialog; when set, Browse calls it in place of the file dialog.
CMapDialog::BrowseHook CMapDialog::ms_hookBrowse;

namespace
{
constexpr const char* c_szMapFilter =
    "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw Surface "
    "(*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg *.jpeg);;PNG "
    "(*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;";

CDoubleSpinBox* MakeMapDialogField(QWidget* pParent, double dMinimum, double dMaximum, int nDecimals = 2)
{
    auto* pField = new CDoubleSpinBox(pParent);
    pField->setRange(dMinimum, dMaximum);
    pField->setDecimals(nDecimals);
    // A field without decimals, such as the seed, needs whole steps, since a hundredth could not
    // be shown in it.
    pField->setSingleStep(nDecimals == 0 ? 1.0 : 0.01);
    return pField;
}

QToolButton* MakeMapDialogIconButton(QWidget* pParent, const char* szIcon, const QString& strTip)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setIcon(MakeSvgIcon(szIcon));
    pButton->setToolTip(strTip);
    return pButton;
}
} // namespace

CMapDialog::CMapDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName("MapDialog");
    SetName("Map Dialog");
    // The container owns the curves; the dialog keeps plain pointers to them and must not delete
    // them.
    m_pFileCurve = CSplineProperty::CreateInContainer(*this, "File Color Interpolation", false);
    m_pLinearCurve = CSplineProperty::CreateInContainer(*this, "Linear Color Interpolation", false);
    m_pRadialCurve = CSplineProperty::CreateInContainer(*this, "Radial Color Interpolation", false);
    m_pNoiseCurve = CSplineProperty::CreateInContainer(*this, "Noise Color Interpolation", false);
    m_pColorDialog = new CMiniColorDialog(this);
    BuildForm();
    hide();
    setFocusPolicy(Qt::StrongFocus);
    // Return also finishes the entry in a field, so it must not close the pop-up.
    m_bCloseOnReturn = false;
}

CMapDialog::~CMapDialog()
{
    // The curve editor may still name one of the curves, which the container frees.
    if (CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog(); pEditor != nullptr)
        pEditor->Forget();
}

SGuid CMapDialog::GetClassGuid() const
{
    return SGuid::FromHalves(0x3F0A5D2C71B84E69ull, 0x9E24C6B1D8057A3Full);
}

void CMapDialog::BuildForm()
{
    resize(721, 570);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(4, 4, 4, 4);

    // The source: the type and one page per type.
    auto* pTop = new QHBoxLayout;
    pLayout->addLayout(pTop);
    auto* pTypeColumn = new QVBoxLayout;
    m_pMapType = new QComboBox(this);
    // The index goes straight to the page stack, so the entries must keep the order in which the
    // pages are added below. The colour button arrays and CurveOf follow the same order.
    m_pMapType->addItems({"File", "Linear gradient", "Radial gradient", "Noise"});
    pTypeColumn->addWidget(m_pMapType);
    pTypeColumn->addStretch(1);
    pTop->addLayout(pTypeColumn);
    m_pTypeStack = new QStackedWidget(this);
    pTop->addWidget(m_pTypeStack, 1);
    // Index 0 is the file source, 1 linear, 2 radial and 3 noise.
    for (size_t i = 0; i < 4; ++i)
    {
        m_apRemapLow[i] = new CColorButton(QColor(Qt::black), this);
        m_apRemapHigh[i] = new CColorButton(QColor(Qt::white), this);
        m_apColorSpline[i] = new CSplineButton(this);
    }
    // Puts one source's label, two colours and curve button into columns 0 to 3 of a row. The
    // buttons were created on the dialog; adding them to the grid moves them onto its page.
    auto colorRow = [&](QGridLayout* pGrid, int nRow, size_t nSource, QLabel* pLabel) {
        pGrid->addWidget(pLabel, nRow, 0);
        pGrid->addWidget(m_apRemapLow[nSource], nRow, 1);
        pGrid->addWidget(m_apRemapHigh[nSource], nRow, 2);
        pGrid->addWidget(m_apColorSpline[nSource], nRow, 3);
    };

    auto* pFilePage = new QWidget(m_pTypeStack);
    auto* pFileGrid = new QGridLayout(pFilePage);
    m_pFilename = new QLineEdit(pFilePage);
    m_pBrowse = new QToolButton(pFilePage);
    m_pBrowse->setText("...");
    m_pBrowse->setToolTip("Browse...");
    m_pReload = MakeMapDialogIconButton(pFilePage, "arrow-clockwise", "Reload");
    m_pResetFilename = MakeMapDialogIconButton(pFilePage, "backspace", "Clear");
    pFileGrid->addWidget(m_pFilename, 0, 0, 1, 6);
    pFileGrid->addWidget(m_pBrowse, 0, 6);
    pFileGrid->addWidget(m_pReload, 0, 7);
    pFileGrid->addWidget(m_pResetFilename, 0, 8);
    m_pFileLabel = new QLabel("Recolor", pFilePage);
    colorRow(pFileGrid, 1, 0, m_pFileLabel);
    m_pRemap = new CClickSlider(Qt::Horizontal, pFilePage);
    m_pRemap->setRange(0, 10000);
    pFileGrid->addWidget(m_pRemap, 1, 4, 1, 2);
    // The recolour slider's column takes the most of the extra width.
    const int anFileStretches[] = {1, 1, 1, 2, 1};
    // The stretches go to columns 1 to 5. The label column and the tool buttons in columns 6 to 8
    // stay at 0 and don't take part in the extra width.
    for (int i = 0; i < 5; ++i)
        pFileGrid->setColumnStretch(i + 1, anFileStretches[i]);
    m_pTypeStack->addWidget(pFilePage);

    auto* pLinearPage = new QWidget(m_pTypeStack);
    auto* pLinearGrid = new QGridLayout(pLinearPage);
    m_pLinearCenterX = MakeMapDialogField(pLinearPage, -10.0, 10.0);
    m_pLinearCenterY = MakeMapDialogField(pLinearPage, -10.0, 10.0);
    m_pLinearDistance = MakeMapDialogField(pLinearPage, -10.0, 10.0);
    m_pLinearAngle = MakeMapDialogField(pLinearPage, -360.0, 360.0);
    pLinearGrid->addWidget(new QLabel("Center", pLinearPage), 0, 0);
    pLinearGrid->addWidget(m_pLinearCenterX, 0, 1);
    pLinearGrid->addWidget(m_pLinearCenterY, 0, 2);
    pLinearGrid->addWidget(new QLabel("Distance", pLinearPage), 0, 3);
    pLinearGrid->addWidget(m_pLinearDistance, 0, 4);
    pLinearGrid->addWidget(new QLabel("Angle", pLinearPage), 0, 5);
    pLinearGrid->addWidget(m_pLinearAngle, 0, 6);
    colorRow(pLinearGrid, 1, 1, new QLabel("Color", pLinearPage));
    m_pTypeStack->addWidget(pLinearPage);

    auto* pRadialPage = new QWidget(m_pTypeStack);
    auto* pRadialGrid = new QGridLayout(pRadialPage);
    m_pRadialCenterX = MakeMapDialogField(pRadialPage, -10.0, 10.0);
    m_pRadialCenterY = MakeMapDialogField(pRadialPage, -10.0, 10.0);
    m_pRadialDistance = MakeMapDialogField(pRadialPage, -10.0, 10.0);
    pRadialGrid->addWidget(new QLabel("Center", pRadialPage), 0, 0);
    pRadialGrid->addWidget(m_pRadialCenterX, 0, 1);
    pRadialGrid->addWidget(m_pRadialCenterY, 0, 2);
    pRadialGrid->addWidget(new QLabel("Distance", pRadialPage), 0, 3);
    pRadialGrid->addWidget(m_pRadialDistance, 0, 4);
    colorRow(pRadialGrid, 1, 2, new QLabel("Color", pRadialPage));
    m_pTypeStack->addWidget(pRadialPage);

    auto* pNoisePage = new QWidget(m_pTypeStack);
    auto* pNoiseGrid = new QGridLayout(pNoisePage);
    m_pNoiseCenterX = MakeMapDialogField(pNoisePage, -10.0, 10.0);
    m_pNoiseCenterY = MakeMapDialogField(pNoisePage, -10.0, 10.0);
    m_pNoiseScale = MakeMapDialogField(pNoisePage, 0.0, 1000.0);
    // The field's value is a double, which holds whole numbers exactly up to 2^53, far above this
    // limit.
    m_pNoiseSeed = MakeMapDialogField(pNoisePage, 0.0, 999999999999.0, 0);
    m_pNoiseRandomize = MakeMapDialogIconButton(pNoisePage, "dice-five", QString());
    pNoiseGrid->addWidget(new QLabel("Center", pNoisePage), 0, 0);
    pNoiseGrid->addWidget(m_pNoiseCenterX, 0, 1);
    pNoiseGrid->addWidget(m_pNoiseCenterY, 0, 2);
    pNoiseGrid->addWidget(new QLabel("Scale", pNoisePage), 0, 3);
    pNoiseGrid->addWidget(m_pNoiseScale, 0, 4);
    pNoiseGrid->addWidget(new QLabel("Seed", pNoisePage), 0, 5);
    pNoiseGrid->addWidget(m_pNoiseSeed, 0, 6);
    pNoiseGrid->addWidget(m_pNoiseRandomize, 0, 7);
    colorRow(pNoiseGrid, 1, 3, new QLabel("Color", pNoisePage));
    m_pTypeStack->addWidget(pNoisePage);

    // The adjustments beside the map's preview.
    auto* pSplitter = new QSplitter(Qt::Horizontal, this);
    pLayout->addWidget(pSplitter, 1);
    auto* pAdjustments = new QGroupBox("Adjustments", pSplitter);
    auto* pForm = new QFormLayout(pAdjustments);
    pForm->setContentsMargins(4, 4, 4, 4);
    pForm->setSpacing(4);
    m_pChannel = new QComboBox(pAdjustments);
    // The index is TexSource - 1, so Red stands for 1 and Gray for 5; ApplyAdjustments depends on
    // this order.
    m_pChannel->addItems({"Red", "Green", "Blue", "Alpha", "Gray"});
    m_pChannelLabel = new QLabel("Channel", pAdjustments);
    m_pCopyPaste = MakeMapDialogIconButton(pAdjustments, "clipboard", QString());
    m_pAdjustmentsMenu = new QMenu(m_pCopyPaste);
    m_pCopyAction = m_pAdjustmentsMenu->addAction("Copy adjustments");
    m_pPasteAction = m_pAdjustmentsMenu->addAction("Paste adjustments");
    m_pAdjustmentsMenu->addSeparator();
    m_pResetAction = m_pAdjustmentsMenu->addAction("Reset adjustments");
    auto* pChannelRow = new QHBoxLayout;
    pChannelRow->addWidget(m_pChannel, 1);
    pChannelRow->addWidget(m_pCopyPaste);
    pForm->addRow(m_pChannelLabel, pChannelRow);
    m_pToLinear = new QCheckBox(pAdjustments);
    m_pToLinearLabel = new QLabel("sRGB to Linear", pAdjustments);
    pForm->addRow(m_pToLinearLabel, m_pToLinear);
    m_pNormalize = new QCheckBox(pAdjustments);
    m_pNormalizeLabel = new QLabel("Normalize", pAdjustments);
    pForm->addRow(m_pNormalizeLabel, m_pNormalize);
    m_pInvert = new QCheckBox(pAdjustments);
    pForm->addRow(new QLabel("Invert", pAdjustments), m_pInvert);
    auto* pInvertRow = new QHBoxLayout;
    m_pInvertRed = new QCheckBox(pAdjustments);
    m_pInvertGreen = new QCheckBox(pAdjustments);
    m_pInvertBlue = new QCheckBox(pAdjustments);
    pInvertRow->addWidget(m_pInvertRed);
    pInvertRow->addWidget(m_pInvertGreen);
    pInvertRow->addWidget(m_pInvertBlue);
    m_pInvertRGBLabel = new QLabel("Invert RGB", pAdjustments);
    pForm->addRow(m_pInvertRGBLabel, pInvertRow);
    // The pointers come in by reference, so a call fills the three members of its row. The centred
    // adjustments run from -10000 to 10000 around a neutral 0, Minimum and Maximum from 0 to
    // 10000.
    auto sliderRow = [&](const char* szLabel, CClickSlider*& pSlider, QLabel*& pLabel, QToolButton*& pReset,
                         int nMinimum, int nInitial, int nPageStep) {
        pSlider = new CClickSlider(Qt::Horizontal, pAdjustments);
        pSlider->setRange(nMinimum, 10000);
        pSlider->setPageStep(nPageStep);
        // Set before the connections are made further down, so the initial values don't count as
        // edits.
        pSlider->setValue(nInitial);
        pLabel = new QLabel(szLabel, pAdjustments);
        pReset = MakeMapDialogIconButton(pAdjustments, "clock-counter-clockwise", "Reset");
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(pSlider, 1);
        pRow->addWidget(pReset);
        pForm->addRow(pLabel, pRow);
    };
    sliderRow("Brightness", m_pBrightness, m_pBrightnessLabel, m_pResetBrightness, -10000, 0, 1000);
    sliderRow("Contrast", m_pContrast, m_pContrastLabel, m_pResetContrast, -10000, 0, 1000);
    sliderRow("Saturation", m_pSaturation, m_pSaturationLabel, m_pResetSaturation, -10000, 0, 1000);
    sliderRow("Red", m_pRed, m_pRedLabel, m_pResetRed, -10000, 0, 1000);
    sliderRow("Green", m_pGreen, m_pGreenLabel, m_pResetGreen, -10000, 0, 1000);
    sliderRow("Blue", m_pBlue, m_pBlueLabel, m_pResetBlue, -10000, 0, 1000);
    sliderRow("Minimum", m_pMinimum, m_pMinimumLabel, m_pResetMinimum, 0, 0, 500);
    sliderRow("Maximum", m_pMaximum, m_pMaximumLabel, m_pResetMaximum, 0, 10000, 500);
    m_pMapLabel = new QGroupBox("Map", pSplitter);
    auto* pMapLayout = new QVBoxLayout(m_pMapLabel);
    m_pPreview = new COpenGLPreview(m_pMapLabel);
    pMapLayout->addWidget(m_pPreview);
    pSplitter->setSizes({300, 500});

    // Connections.
    connect(m_pMapType, SIGNAL(currentIndexChanged(int)), m_pTypeStack, SLOT(setCurrentIndex(int)));
    // Qt calls slots in the order of connection, so the page has already changed when Combobox
    // runs. The page also follows while the controls are being filled, as the check for that sits
    // in Combobox.
    connect(m_pMapType, SIGNAL(currentIndexChanged(int)), this, SLOT(Combobox(int)));
    connect(m_pChannel, SIGNAL(currentIndexChanged(int)), this, SLOT(Combobox(int)));
    connect(m_pBrowse, SIGNAL(clicked()), this, SLOT(Browse()));
    connect(m_pReload, SIGNAL(clicked()), this, SLOT(Reload()));
    // Reacts to the press, so the menu opens while the mouse button is still down.
    connect(m_pCopyPaste, SIGNAL(pressed()), this, SLOT(CopyPaste()));
    connect(m_pCopyAction, &QAction::triggered, this, [this] { CopyAdjustments(); });
    connect(m_pPasteAction, &QAction::triggered, this, [this] { PasteAdjustments(); });
    connect(m_pResetAction, &QAction::triggered, this, [this] { ResetAdjustments(); });
    connect(m_pResetFilename, SIGNAL(clicked()), this, SLOT(ResetFilename()));
    connect(m_pFilename, SIGNAL(editingFinished()), this, SLOT(FilenameEdited()));
    connect(m_pRemap, SIGNAL(sliderPressed()), this, SLOT(SliderPressed()));
    connect(m_pRemap, SIGNAL(valueChanged(int)), this, SLOT(FileSlider(int)));
    // The press asks for the undo step and the moves just arm the timer, so a whole drag ends up
    // as one step.
    for (CClickSlider* pSlider :
         {m_pBrightness, m_pContrast, m_pSaturation, m_pRed, m_pGreen, m_pBlue, m_pMinimum, m_pMaximum})
    {
        connect(pSlider, SIGNAL(sliderPressed()), this, SLOT(SliderPressed()));
        connect(pSlider, SIGNAL(valueChanged(int)), this, SLOT(SliderMoved(int)));
    }
    for (QToolButton* pReset : {m_pResetBrightness, m_pResetContrast, m_pResetSaturation, m_pResetRed,
                                m_pResetGreen, m_pResetBlue, m_pResetMinimum, m_pResetMaximum})
        connect(pReset, SIGNAL(clicked()), this, SLOT(ResetSlider()));
    // clicked() is not emitted by setChecked, so filling the boxes from code doesn't reach
    // Checkbox.
    for (QCheckBox* pBox : {m_pInvert, m_pInvertRed, m_pInvertGreen, m_pInvertBlue, m_pToLinear, m_pNormalize})
        connect(pBox, SIGNAL(clicked()), this, SLOT(Checkbox()));
    for (size_t i = 0; i < 4; ++i)
    {
        connect(m_apRemapLow[i], SIGNAL(clicked()), this, SLOT(ColorClicked()));
        connect(m_apRemapHigh[i], SIGNAL(clicked()), this, SLOT(ColorClicked()));
        connect(m_apColorSpline[i], SIGNAL(clicked()), this, SLOT(EditColorSpline()));
    }
    // StartSpin and EndSpin bracket a continuous change, which GenValueChanged needs to tell one
    // from a single new value.
    for (CDoubleSpinBox* pField : {m_pLinearCenterX, m_pLinearCenterY, m_pLinearDistance, m_pLinearAngle,
                                   m_pRadialCenterX, m_pRadialCenterY, m_pRadialDistance, m_pNoiseCenterX,
                                   m_pNoiseCenterY, m_pNoiseScale, m_pNoiseSeed})
    {
        connect(pField, SIGNAL(StartSpin()), this, SLOT(GenStartSpin()));
        connect(pField, SIGNAL(valueChanged(double)), this, SLOT(GenValueChanged(double)));
        connect(pField, SIGNAL(EndSpin()), this, SLOT(GenEndSpin()));
    }
    connect(m_pNoiseRandomize, SIGNAL(clicked()), this, SLOT(GenNoiseRandom()));
}

// Sources count from 1 here, one above the index of the type box and the button arrays; any other
// number gives null.
CSplineProperty* CMapDialog::CurveOf(int nSource) const
{
    switch (nSource)
    {
    case 1:
        return m_pFileCurve;
    case 2:
        return m_pLinearCurve;
    case 3:
        return m_pRadialCurve;
    case 4:
        return m_pNoiseCurve;
    default:
        return nullptr;
    }
}

void CMapDialog::RefreshCurveButtons()
{
    for (int i = 0; i < 4; ++i)
        if (CSplineProperty* pCurve = CurveOf(i + 1))
            m_apColorSpline[static_cast<size_t>(i)]->SetProperties({pCurve}, 1, false);
}

// Asks for a reload but for no undo step, and shows the changed curves on their buttons.
void CMapDialog::PropertiesChanged()
{
    m_bForceReload = true;
    Arm();
    RefreshCurveButtons();
}

// Starts the wait for the next MapEdited, unless the controls are being filled.
void CMapDialog::Arm()
{
    if (m_bUpdatingControls)
        return;
    // Created on first use, which is why event() checks the pointer before asking whether the
    // timer runs.
    if (m_pTimer == nullptr)
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        m_pTimer->setInterval(100);
        connect(m_pTimer, SIGNAL(timeout()), this, SLOT(EmitTimer()));
    }
    // A running timer is not restarted: changes at 0, 30 and 60 ms go out together at about 100
    // ms, and a long drag keeps sending updates on the way instead of waiting for its end.
    if (!m_pTimer->isActive())
        m_pTimer->start();
}

void CMapDialog::EmitTimer()
{
    // The flags are copied and cleared before the signal goes out. A receiver that causes another
    // edit then sets them for the next round, and clearing them afterwards would lose that
    // request.
    const bool bSaveForUndo = m_bSaveForUndo;
    const bool bForceReload = m_bForceReload;
    m_bSaveForUndo = false;
    m_bForceReload = false;
    emit MapEdited(bSaveForUndo, bForceReload);
    m_pPreview->update();
}

// An empty hook brings the normal file dialog back.
void CMapDialog::SetBrowseHook(BrowseHook hook)
{
    ms_hookBrowse = std::move(hook);
}

void CMapDialog::Browse()
{
    m_pBrowse->setDown(false);
    std::string strStart = m_pFilename->text().toUtf8().toStdString();
    // Without a name of its own the map starts from the first file name among the material's maps,
    // so the dialog opens near the textures already in use.
    if (strStart.empty() && m_pMaterial != nullptr)
        for (const SMaterialMap& sMap : m_pMaterial->Maps)
            if (!sMap.TexFilename.empty())
            {
                strStart = sMap.TexFilename;
                break;
            }
    // The file dialog takes the activation: this pop-up stays open behind it.
    m_bCloseOnDeactivate = false;
    const std::string strChosen = ms_hookBrowse ? ms_hookBrowse(strStart)
                                  : g_pSysApp != nullptr ? g_pSysApp->GetOpenFileName("Open Map", c_szMapFilter, strStart)
                                                         : std::string();
    // A cancelled choice comes back empty and leaves the name and the flags as they were.
    if (!strChosen.empty())
    {
        // setText doesn't emit editingFinished, so the flags and the timer are set here and
        // FilenameEdited is not involved.
        m_pFilename->setText(QString::fromUtf8(strChosen.c_str()));
        m_bSaveForUndo = true;
        m_bForceReload = true;
        Arm();
    }
    // The pop-up takes the activation back before closing on deactivation is switched on again.
    activateWindow();
    setFocus();
    m_bCloseOnDeactivate = true;
}

void CMapDialog::SliderPressed()
{
    m_bSaveForUndo = true;
}

// Adjustments ask for no reload, unlike changes to the source or the channel.
void CMapDialog::SliderMoved(int)
{
    Arm();
}

// Each click is an undo step of its own.
void CMapDialog::Checkbox()
{
    m_bSaveForUndo = true;
    Arm();
}

void CMapDialog::Combobox(int)
{
    // The opener's filling is no edit.
    if (m_bUpdatingControls)
        return;
    // A different source or channel means different pixels, so the map is reloaded as well.
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Arm();
}

void CMapDialog::ResetSlider()
{
    const QObject* pSender = sender();
    const std::pair<QToolButton*, CClickSlider*> aPairs[] = {
        {m_pResetBrightness, m_pBrightness}, {m_pResetContrast, m_pContrast}, {m_pResetSaturation, m_pSaturation},
        {m_pResetRed, m_pRed},               {m_pResetGreen, m_pGreen},       {m_pResetBlue, m_pBlue},
        {m_pResetMinimum, m_pMinimum},       {m_pResetMaximum, m_pMaximum}};
    // Maximum is neutral at its upper end, the other seven sliders at 0.
    for (const auto& [pReset, pSlider] : aPairs)
        if (pReset == pSender)
            pSlider->setValue(pSlider == m_pMaximum ? 10000 : 0);
    // setValue may already have armed the timer through SliderMoved. The signal comes from the
    // timer later, so the undo flag still travels with it.
    m_bSaveForUndo = true;
    Arm();
}

void CMapDialog::ResetFilename()
{
    m_pResetFilename->setDown(false);
    // clear() emits no editingFinished either, so the edit is announced by hand.
    m_pFilename->clear();
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Arm();
}

void CMapDialog::Reload()
{
    m_pReload->setDown(false);
    // Sent at once and without an undo step, since no setting changes; a timer already running is
    // left alone.
    emit MapEdited(false, true);
}

void CMapDialog::CopyPaste()
{
    setFocus();
    // The menu takes over the mouse, so the button is raised here instead of waiting for its
    // release.
    m_pCopyPaste->setDown(false);
    // Pasting is offered once something has been copied.
    m_pPasteAction->setEnabled(m_bClipboardFilled);
    m_pAdjustmentsMenu->popup(m_pCopyPaste->mapToGlobal(QPoint(0, m_pCopyPaste->height())));
}

void CMapDialog::CopyAdjustments()
{
    // Needs a material and an index within its channels; otherwise the clipboard keeps its
    // content.
    if (m_pMaterial == nullptr || m_nMapIndex < 0 || m_nMapIndex >= static_cast<int>(c_nMaterialChannelCount))
        return;
    // Reads the material's record and not the controls. The copy belongs to the dialog, so it can
    // be pasted into another map edited in it later.
    m_cClipboard.CopySettings(m_pMaterial->Maps[m_nMapIndex]);
    m_bClipboardFilled = true;
}

void CMapDialog::PasteAdjustments()
{
    if (m_bClipboardFilled)
        ApplyAdjustments(m_cClipboard);
}

// Builds a default record and applies it like a paste, so disabled controls keep their values here
// too. The source goes back to 1, the Red channel.
void CMapDialog::ResetAdjustments()
{
    SMaterialMap sDefaults;
    sDefaults.TexSource = 1;
    sDefaults.TexMin = 0.0f;
    sDefaults.TexMax = 1.0f;
    sDefaults.TexToLinear = true;
    ApplyAdjustments(sDefaults);
}

void CMapDialog::ApplyAdjustments(const SMaterialMap& sAdjustments)
{
    // Keeps Arm quiet while up to fifteen controls change, so one signal at the end covers them
    // all.
    m_bUpdatingControls = true;
    bool bChannelChanged = false;
    const int nChannel = sAdjustments.TexSource - 1;
    // TexSource 0 names no channel and leaves the box alone; 3 selects index 2, Blue.
    if (m_pChannel->isEnabled() && sAdjustments.TexSource != 0 && nChannel != m_pChannel->currentIndex())
    {
        m_pChannel->setCurrentIndex(nChannel);
        bChannelChanged = true;
    }
    const std::pair<CClickSlider*, float> aCentred[] = {
        {m_pBrightness, sAdjustments.TexBrightness}, {m_pContrast, sAdjustments.TexContrast},
        {m_pSaturation, sAdjustments.TexSaturation}, {m_pRed, sAdjustments.TexRed},
        {m_pGreen, sAdjustments.TexGreen},           {m_pBlue, sAdjustments.TexBlue}};
    // Disabled controls are skipped here and below, so a setting the current map doesn't offer
    // stays untouched.
    for (const auto& [pSlider, fValue] : aCentred)
        if (pSlider->isEnabled())
            pSlider->setValue(CAssetMaterialPane::AdjustmentToSlider(fValue));
    // The slider counts in ten-thousandths: 0.25 becomes 2500, with any further fraction cut off.
    if (m_pMinimum->isEnabled())
        m_pMinimum->setValue(static_cast<int>(sAdjustments.TexMin * 10000.0f));
    if (m_pMaximum->isEnabled())
        m_pMaximum->setValue(static_cast<int>(sAdjustments.TexMax * 10000.0f));
    const std::pair<QCheckBox*, bool> aFlags[] = {
        {m_pInvert, sAdjustments.TexInvert},         {m_pInvertRed, sAdjustments.TexInvertRed},
        {m_pInvertGreen, sAdjustments.TexInvertGreen}, {m_pInvertBlue, sAdjustments.TexInvertBlue},
        {m_pToLinear, sAdjustments.TexToLinear},     {m_pNormalize, sAdjustments.Normalize}};
    for (const auto& [pBox, bValue] : aFlags)
        if (pBox->isEnabled())
            pBox->setChecked(bValue);
    m_bUpdatingControls = false;
    // Goes out directly as one undo step, with a reload just when the channel really changed.
    emit MapEdited(true, bChannelChanged);
    m_pPreview->update();
}

void CMapDialog::FilenameEdited()
{
    // The Return that finished the name must not close the pop-up, nor the key that follows it.
    m_nSwallowKeys = 2;
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Arm();
}

void CMapDialog::FileSlider(int)
{
    // The opener's filling is no edit.
    if (m_bUpdatingControls)
        return;
    // Unlike the adjustment sliders, recolouring asks for a reload. The undo flag comes from
    // SliderPressed at the start of the drag.
    m_bForceReload = true;
    Arm();
}

void CMapDialog::ColorClicked()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    if (pButton == nullptr)
        return;
    // Set once on opening, so the first colour picked carries the undo step and later picks in the
    // same session add none.
    m_bSaveForUndo = true;
    // ColorChanged receives nothing but the colour, so the button it belongs to is remembered
    // here.
    m_pEditedColorButton = pButton;
    // The colour dialog takes the activation, which would otherwise hide this pop-up.
    m_bCloseOnDeactivate = false;
    m_pColorDialog->Open("", pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(QPoint(0, pButton->height() - 1)));
    m_bCloseOnDeactivate = true;
}

void CMapDialog::ColorChanged(QColor cColor)
{
    if (m_pEditedColorButton == nullptr)
        return;
    m_pEditedColorButton->SetColor(cColor);
    m_pEditedColorButton->update();
    m_bForceReload = true;
    Arm();
}

void CMapDialog::EditColorSpline()
{
    CSplineProperty* pCurve = nullptr;
    QWidget* pButton = nullptr;
    // The button's place gives the curve: the linear gradient's button at index 1 opens curve 2.
    for (int i = 0; i < 4; ++i)
        if (sender() == m_apColorSpline[static_cast<size_t>(i)])
        {
            pCurve = CurveOf(i + 1);
            pButton = m_apColorSpline[static_cast<size_t>(i)];
        }
    CSplineEditorDialog* pEditor = GetSharedSplineEditorDialog();
    if (pCurve == nullptr || pEditor == nullptr)
        return;
    m_bCloseOnDeactivate = false;
    pEditor->Open({pCurve}, 2, pButton->mapToGlobal(QPoint(pButton->width() - 1, 0)), 1.0f);
    // Handles the deactivation caused by the editor while closing is still suspended; left in the
    // queue, it would arrive after the next line and hide the pop-up.
    QApplication::processEvents();
    m_bCloseOnDeactivate = true;
}

void CMapDialog::GenStartSpin()
{
    // One undo step for the whole spin; the value changes up to GenEndSpin add no more.
    m_bSaveForUndo = true;
    m_bSpinning = true;
}

void CMapDialog::GenValueChanged(double)
{
    // The opener's filling is no edit.
    if (m_bUpdatingControls)
        return;
    // A value changed outside a spin, typed for example, is a step of its own.
    if (!m_bSpinning)
        m_bSaveForUndo = true;
    m_bForceReload = true;
    Arm();
}

void CMapDialog::GenEndSpin()
{
    m_bSpinning = false;
}

void CMapDialog::GenNoiseRandom()
{
    // Gives 0 to 9999, a small part of the field's range. If the draw equals the present seed,
    // valueChanged stays silent, and the lines below still send the edit.
    m_pNoiseSeed->setValue(static_cast<double>(std::rand() % 10000));
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Arm();
}

bool CMapDialog::event(QEvent* pEvent)
{
    if (m_bCloseOnDeactivate && pEvent->type() == QEvent::WindowDeactivate)
    {
        // An edit still waiting goes out before the pop-up hides; the opener connects again next time.
        if (m_pTimer != nullptr && m_pTimer->isActive())
        {
            // Has to come before the disconnect, or the last edit would reach no receiver.
            // Stopping the timer first keeps it from being sent twice.
            m_pTimer->stop();
            EmitTimer();
        }
        // Removes every receiver of MapEdited, so an opener must connect again each time it shows
        // the pop-up; otherwise edits to a new map could still reach the previous receiver.
        disconnect(this, SIGNAL(MapEdited(bool, bool)), nullptr, nullptr);
        hide();
    }
    return CClickAwayDialog::event(pEvent);
}
