// The material pane's hand-off to the map editor: opening it beside a map's texture button, filled from the map
// and enabled by the map's kind, and taking its edits back into the map.
#include "asset_panes/AssetMaterialPane.h"

#include "mesh_tools/MapDialog.h"
#include "mesh_tools/OpenGLPreview.h"
#include "mesh_tools/OpenGLPushButton.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/KeepWidgetOnScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace
{
// The map index that FillMapDialog treats as the normal map; it turns off the controls for tint,
// brightness and range.
constexpr int c_nMapEditorNormalMap = 2;

// Leaves the decision to the preview's own grouping of maps, so the editor and the preview cannot
// disagree about it.
bool IsMapEditorSingleChannel(int nMap)
{
    return COpenGLPreview::IsSecondPartMap(nMap);
}

QColor MapEditorColorOfArgb(uint32_t uiArgb)
{
    // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb would drop: 0x80FF0000
    // becomes red with alpha 128. MapEditorArgbOfButton returns the same layout, so a colour
    // survives the way through the dialog.
    return QColor::fromRgba(uiArgb);
}

uint32_t MapEditorArgbOfButton(const CColorButton* pButton)
{
    return pButton->GetColor().rgba();
}

// Copies the map's spline into the curve's profile. A missing curve or profile is skipped.
void SetMapEditorCurve(CSplineProperty* pCurve, const OxaBezierSpline& spline)
{
    if (pCurve != nullptr)
        if (OxaBezierSpline* pProfile = pCurve->GetProfileSpline())
            *pProfile = spline;
}

// The way back from SetMapEditorCurve. Without a curve or a profile the map's spline keeps its
// value instead of being reset.
void GetMapEditorCurve(const CSplineProperty* pCurve, OxaBezierSpline& spline)
{
    if (pCurve != nullptr)
        if (const OxaBezierSpline* pProfile = pCurve->FindProfileSpline())
            spline = *pProfile;
}
} // namespace

// Copies a map into the dialog's controls, then enables or hides them by the kind of map.
// ReadMapDialog is its counterpart and reads every value back, so a setting added to one needs the
// same conversion, reversed, in the other.
void CAssetMaterialPane::FillMapDialog(CMapDialog& dialog, const SMaterialMap& sMap, int nMap, int nLoadedWidth,
                                       int nLoadedHeight)
{
    // The earlier value is put back at the end, not simply false. MapImageButton sets the flag
    // around this call, and clearing it here would end that caller's block too early.
    const bool bWasUpdating = dialog.m_bUpdatingControls;
    dialog.m_bUpdatingControls = true;
    dialog.m_pFilename->setText(QString::fromUtf8(sMap.TexFilename.c_str()));
    // TexSource counts from 1 and the combo box from 0: source 1 selects entry 0. A source of 0
    // gives -1, which selects nothing and is read back as 0.
    dialog.m_pChannel->setCurrentIndex(sMap.TexSource - 1);
    const std::pair<CClickSlider*, float> aAdjustments[] = {
        {dialog.m_pBrightness, sMap.TexBrightness}, {dialog.m_pContrast, sMap.TexContrast},
        {dialog.m_pSaturation, sMap.TexSaturation}, {dialog.m_pRed, sMap.TexRed},
        {dialog.m_pGreen, sMap.TexGreen},           {dialog.m_pBlue, sMap.TexBlue}};
    // These six go through AdjustmentToSlider; ReadMapDialog undoes it with SliderToAdjustment.
    for (const auto& [pSlider, fValue] : aAdjustments)
        pSlider->setValue(AdjustmentToSlider(fValue));
    // The slider counts in steps of 1/10000, and the cast cuts off the rest: 0.25 becomes 2500,
    // and 0.12345 becomes 1234, which is read back as 0.1234.
    dialog.m_pMinimum->setValue(static_cast<int>(sMap.TexMin * 10000.0f));
    dialog.m_pMaximum->setValue(static_cast<int>(sMap.TexMax * 10000.0f));
    dialog.m_pInvert->setChecked(sMap.TexInvert);
    dialog.m_pInvertRed->setChecked(sMap.TexInvertRed);
    dialog.m_pInvertGreen->setChecked(sMap.TexInvertGreen);
    dialog.m_pInvertBlue->setChecked(sMap.TexInvertBlue);
    dialog.m_pToLinear->setChecked(sMap.TexToLinear);
    dialog.m_pNormalize->setChecked(sMap.Normalize);
    const SMapGeneration& gen = sMap.Generate;
    dialog.m_pMapType->setCurrentIndex(gen.Type);
    // The page is set as well as the combo box, because ReadMapDialog takes the type from the
    // page's index.
    dialog.m_pTypeStack->setCurrentIndex(gen.Type);
    dialog.m_pRemap->setValue(static_cast<int>(gen.File.Remap * 10000.0f));
    // The order File, Linear, Radial, Noise is the order of the dialog's colour buttons, and
    // ReadMapDialog uses it too. Changing it in one place would swap colours between generators.
    const uint32_t auiLow[4] = {gen.File.ColorLow, gen.Linear.ColorLow, gen.Radial.ColorLow, gen.Noise.ColorLow};
    const uint32_t auiHigh[4] = {gen.File.ColorHigh, gen.Linear.ColorHigh, gen.Radial.ColorHigh, gen.Noise.ColorHigh};
    for (size_t i = 0; i < 4; ++i)
    {
        dialog.m_apRemapLow[i]->SetColor(MapEditorColorOfArgb(auiLow[i]));
        dialog.m_apRemapHigh[i]->SetColor(MapEditorColorOfArgb(auiHigh[i]));
    }
    dialog.m_pLinearCenterX->setValue(gen.Linear.CenterX);
    dialog.m_pLinearCenterY->setValue(gen.Linear.CenterY);
    dialog.m_pLinearDistance->setValue(gen.Linear.Distance);
    dialog.m_pLinearAngle->setValue(gen.Linear.Angle);
    dialog.m_pRadialCenterX->setValue(gen.Radial.CenterX);
    dialog.m_pRadialCenterY->setValue(gen.Radial.CenterY);
    dialog.m_pRadialDistance->setValue(gen.Radial.Distance);
    dialog.m_pNoiseCenterX->setValue(gen.Noise.CenterX);
    dialog.m_pNoiseCenterY->setValue(gen.Noise.CenterY);
    dialog.m_pNoiseScale->setValue(gen.Noise.Scale);
    // A double holds every 32-bit integer exactly, so the seed is not rounded on its way into the
    // spin box.
    dialog.m_pNoiseSeed->setValue(static_cast<double>(gen.Noise.Seed));
    SetMapEditorCurve(dialog.m_pFileCurve, gen.File.Spline);
    SetMapEditorCurve(dialog.m_pLinearCurve, gen.Linear.Spline);
    SetMapEditorCurve(dialog.m_pRadialCurve, gen.Radial.Spline);
    SetMapEditorCurve(dialog.m_pNoiseCurve, gen.Noise.Spline);
    // Comes after the four splines are in place: they were written straight into the curves, and
    // the buttons have to show the new shapes.
    dialog.RefreshCurveButtons();

    // What the map's kind can use: a channel of one value, colour tints, an inverted RGB, a recolour.
    const bool bSingle = IsMapEditorSingleChannel(nMap);
    const bool bNormal = nMap == c_nMapEditorNormalMap;
    // Picking a source channel and normalizing are offered only for maps that use a single
    // channel.
    for (QWidget* pWidget : {static_cast<QWidget*>(dialog.m_pChannel), static_cast<QWidget*>(dialog.m_pChannelLabel),
                             static_cast<QWidget*>(dialog.m_pNormalize), static_cast<QWidget*>(dialog.m_pNormalizeLabel)})
        pWidget->setEnabled(bSingle);
    // The reverse case: inverting red, green or blue separately needs a map with more than one
    // channel.
    for (QWidget* pWidget : {static_cast<QWidget*>(dialog.m_pInvertRed), static_cast<QWidget*>(dialog.m_pInvertGreen),
                             static_cast<QWidget*>(dialog.m_pInvertBlue), static_cast<QWidget*>(dialog.m_pInvertRGBLabel)})
        pWidget->setEnabled(!bSingle);
    // Saturation, tints and the linear conversion need a colour, so both single-channel maps and
    // the normal map lose them.
    for (QWidget* pWidget :
         {static_cast<QWidget*>(dialog.m_pSaturation), static_cast<QWidget*>(dialog.m_pSaturationLabel),
          static_cast<QWidget*>(dialog.m_pResetSaturation), static_cast<QWidget*>(dialog.m_pRed),
          static_cast<QWidget*>(dialog.m_pRedLabel), static_cast<QWidget*>(dialog.m_pResetRed),
          static_cast<QWidget*>(dialog.m_pGreen), static_cast<QWidget*>(dialog.m_pGreenLabel),
          static_cast<QWidget*>(dialog.m_pResetGreen), static_cast<QWidget*>(dialog.m_pBlue),
          static_cast<QWidget*>(dialog.m_pBlueLabel), static_cast<QWidget*>(dialog.m_pResetBlue),
          static_cast<QWidget*>(dialog.m_pToLinear), static_cast<QWidget*>(dialog.m_pToLinearLabel)})
        pWidget->setEnabled(!bSingle && !bNormal);
    // Disabled for the normal map alone. Contrast and the overall invert are not in any of these
    // lists and are left as they are for all maps.
    for (QWidget* pWidget : {static_cast<QWidget*>(dialog.m_pBrightness), static_cast<QWidget*>(dialog.m_pBrightnessLabel),
                             static_cast<QWidget*>(dialog.m_pMinimum), static_cast<QWidget*>(dialog.m_pMinimumLabel),
                             static_cast<QWidget*>(dialog.m_pMaximum), static_cast<QWidget*>(dialog.m_pMaximumLabel)})
        pWidget->setEnabled(!bNormal);
    // For the normal map the recolour controls of the file page are hidden rather than disabled.
    // Index 0 is that page; the buttons of the other generators are not touched here.
    for (QWidget* pWidget : {static_cast<QWidget*>(dialog.m_apRemapLow[0]), static_cast<QWidget*>(dialog.m_apRemapHigh[0]),
                             static_cast<QWidget*>(dialog.m_apColorSpline[0]), static_cast<QWidget*>(dialog.m_pRemap),
                             static_cast<QWidget*>(dialog.m_pFileLabel)})
        pWidget->setVisible(!bNormal);
    // Gets both the size stored in the map and the size of the loaded texture, which the caller
    // takes from the material.
    dialog.m_pMapLabel->setTitle(MapSizeTitle(sMap.TexSizeX, sMap.TexSizeY, nLoadedWidth, nLoadedHeight));
    dialog.m_bUpdatingControls = bWasUpdating;
}

// Copies every control into the map, including disabled and hidden ones. Those still hold what
// FillMapDialog put there, so settings the map's kind can't use are kept. The map's stored size is
// not among the values written.
void CAssetMaterialPane::ReadMapDialog(const CMapDialog& dialog, SMaterialMap& sMap)
{
    sMap.TexFilename = dialog.m_pFilename->text().toUtf8().toStdString();
    // Turns the entry's position back into the source counted from 1; no selection (-1) becomes 0.
    sMap.TexSource = dialog.m_pChannel->currentIndex() + 1;
    sMap.TexBrightness = SliderToAdjustment(dialog.m_pBrightness->value());
    sMap.TexContrast = SliderToAdjustment(dialog.m_pContrast->value());
    sMap.TexSaturation = SliderToAdjustment(dialog.m_pSaturation->value());
    sMap.TexRed = SliderToAdjustment(dialog.m_pRed->value());
    sMap.TexGreen = SliderToAdjustment(dialog.m_pGreen->value());
    sMap.TexBlue = SliderToAdjustment(dialog.m_pBlue->value());
    sMap.TexMin = static_cast<float>(dialog.m_pMinimum->value()) / 10000.0f;
    sMap.TexMax = static_cast<float>(dialog.m_pMaximum->value()) / 10000.0f;
    sMap.TexInvert = dialog.m_pInvert->isChecked();
    sMap.TexInvertRed = dialog.m_pInvertRed->isChecked();
    sMap.TexInvertGreen = dialog.m_pInvertGreen->isChecked();
    sMap.TexInvertBlue = dialog.m_pInvertBlue->isChecked();
    sMap.TexToLinear = dialog.m_pToLinear->isChecked();
    sMap.Normalize = dialog.m_pNormalize->isChecked();
    SMapGeneration& gen = sMap.Generate;
    // Read from the visible page, which FillMapDialog set together with the combo box.
    gen.Type = dialog.m_pTypeStack->currentIndex();
    gen.File.Remap = static_cast<float>(dialog.m_pRemap->value()) / 10000.0f;
    // Pointers in the same order as the colour arrays of FillMapDialog, so that one loop can store
    // all eight colours.
    uint32_t* apLow[4] = {&gen.File.ColorLow, &gen.Linear.ColorLow, &gen.Radial.ColorLow, &gen.Noise.ColorLow};
    uint32_t* apHigh[4] = {&gen.File.ColorHigh, &gen.Linear.ColorHigh, &gen.Radial.ColorHigh, &gen.Noise.ColorHigh};
    for (size_t i = 0; i < 4; ++i)
    {
        *apLow[i] = MapEditorArgbOfButton(dialog.m_apRemapLow[i]);
        *apHigh[i] = MapEditorArgbOfButton(dialog.m_apRemapHigh[i]);
    }
    gen.Linear.CenterX = static_cast<float>(dialog.m_pLinearCenterX->value());
    gen.Linear.CenterY = static_cast<float>(dialog.m_pLinearCenterY->value());
    gen.Linear.Distance = static_cast<float>(dialog.m_pLinearDistance->value());
    gen.Linear.Angle = static_cast<float>(dialog.m_pLinearAngle->value());
    gen.Radial.CenterX = static_cast<float>(dialog.m_pRadialCenterX->value());
    gen.Radial.CenterY = static_cast<float>(dialog.m_pRadialCenterY->value());
    gen.Radial.Distance = static_cast<float>(dialog.m_pRadialDistance->value());
    gen.Noise.CenterX = static_cast<float>(dialog.m_pNoiseCenterX->value());
    gen.Noise.CenterY = static_cast<float>(dialog.m_pNoiseCenterY->value());
    gen.Noise.Scale = static_cast<float>(dialog.m_pNoiseScale->value());
    // The spin box holds a double, and converting one outside the range of int32_t is undefined,
    // so it is clamped first: 3000000000 becomes 2147483647. A fraction is cut off, so 2.7 becomes
    // 2.
    gen.Noise.Seed = static_cast<int32_t>(std::clamp(dialog.m_pNoiseSeed->value(), -2147483648.0, 2147483647.0));
    GetMapEditorCurve(dialog.m_pFileCurve, gen.File.Spline);
    GetMapEditorCurve(dialog.m_pLinearCurve, gen.Linear.Spline);
    GetMapEditorCurve(dialog.m_pRadialCurve, gen.Radial.Spline);
    GetMapEditorCurve(dialog.m_pNoiseCurve, gen.Noise.Spline);
}

// Opens the map editor for the map whose texture button was clicked. It binds the dialog to the
// material and map, places and shows it, fills its controls and only then connects its signal, so
// the filling cannot come back as an edit.
void CAssetMaterialPane::MapImageButton()
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    if (m_bUpdating || pMaterial == nullptr)
        return;
    const int nMap = MapOfSender();
    COpenGLPushButton* pButton = m_apMapTextures[static_cast<size_t>(nMap)];
    // Created on first use as a child of the pane and reused for later maps, so everything that
    // depends on the map has to be set again at each opening.
    if (m_pMapDialog == nullptr)
        m_pMapDialog = new CMapDialog(this);
    SMaterialMap& sMap = pMaterial->Maps[nMap];
    // MapEdited compares the dialog's file name with this one to tell whether another file was
    // chosen since the opening.
    m_strMapFileAtOpening = sMap.TexFilename;

    CMapDialog& dialog = *m_pMapDialog;
    // MapEdited accepts an edit only while this pointer equals the current material, and it uses
    // the index to find the map.
    dialog.m_pMaterial = pMaterial;
    dialog.m_nMapIndex = nMap;
    dialog.m_pPreview->SetMaterialMap(pMaterial, nMap, false, false);
    dialog.setWindowTitle(QStringLiteral("Edit Map - ") + QString::fromUtf8(c_aszMapNames[nMap]));
    // Its top-right pixel on the button's.
    if (pButton != nullptr)
    {
        const QPoint ptButton = pButton->mapToGlobal(QPoint(0, 0));
        // With the button at x = 500 and 64 wide, and a dialog 400 wide, the left edge goes to
        // 164, so both right edges meet at 564.
        dialog.move(ptButton.x() + pButton->width() - dialog.width(), ptButton.y());
    }
    // Comes after the move, since aligning with a button near the screen's edge can push part of
    // the dialog outside.
    KeepWidgetOnScreen(&dialog);
    dialog.showNormal();
    dialog.raise();
    dialog.activateWindow();
    dialog.setFocus();

    // Sizes are kept per packed texture, not per map, so the map's index is first turned into that
    // of its packed texture.
    const OxaVec2& vecLoaded = pMaterial->PackedTextureSizes[COpenGLPreview::PackedTextureOfMap(nMap)];
    dialog.m_bUpdatingControls = true;
    FillMapDialog(dialog, sMap, nMap, static_cast<int>(vecLoaded.x), static_cast<int>(vecLoaded.y));
    dialog.m_bUpdatingControls = false;
    // The dialog drops its connections when it hides: each opening connects it again, once, after the filling.
    connect(m_pMapDialog, SIGNAL(MapEdited(bool, bool)), this, SLOT(MapEdited(bool, bool)), Qt::UniqueConnection);
    // With neither a file nor another generator chosen there is nothing to edit yet, so the file
    // dialog opens straight away. It comes after the connection, so that a chosen file can reach
    // MapEdited.
    if (sMap.TexFilename.empty() && sMap.Generate.Type == 0)
        dialog.Browse();
}

// Takes the dialog's values into the map and decides how much has to be redone: nothing but a
// preview update, a rebuild of the packed texture, or an immediate load as well.
void CAssetMaterialPane::MapEdited(bool bSaveForUndo, bool bForceReload)
{
    CAssets::SMaterial* pMaterial = GetCurrentMaterial();
    // An edit is dropped when the pane has moved on to another material, since it would otherwise
    // be written into the wrong one.
    if (m_pMapDialog == nullptr || pMaterial == nullptr || m_pMapDialog->m_pMaterial != pMaterial)
        return;
    // Keeps the index inside Maps whatever the dialog holds.
    const int nMap = std::clamp(m_pMapDialog->m_nMapIndex, 0, c_nMaps - 1);
    // Recorded before the map is changed, so that undoing brings back the values from before this
    // edit.
    if (bSaveForUndo)
        SaveUndo("map change");
    SMaterialMap& sMap = pMaterial->Maps[nMap];
    // A full copy, because ReadMapDialog overwrites the map in place and the old values are needed
    // for the comparison.
    const SMaterialMap sBefore = sMap;
    ReadMapDialog(*m_pMapDialog, sMap);
    // The adjustments are applied when the map's packed texture is built, not by the view's shaders: a changed
    // adjustment rebuilds it as a reload does. A rebuild still owed from before is never cancelled.
    const bool bAdjusted =
        sBefore.TexSource != sMap.TexSource || sBefore.TexBrightness != sMap.TexBrightness ||
        sBefore.TexContrast != sMap.TexContrast || sBefore.TexSaturation != sMap.TexSaturation ||
        sBefore.TexRed != sMap.TexRed || sBefore.TexGreen != sMap.TexGreen || sBefore.TexBlue != sMap.TexBlue ||
        sBefore.TexMin != sMap.TexMin || sBefore.TexMax != sMap.TexMax || sBefore.TexInvert != sMap.TexInvert ||
        sBefore.TexInvertRed != sMap.TexInvertRed || sBefore.TexInvertGreen != sMap.TexInvertGreen ||
        sBefore.TexInvertBlue != sMap.TexInvertBlue || sBefore.TexToLinear != sMap.TexToLinear ||
        sBefore.Normalize != sMap.Normalize;
    // The flag is only ever set here. The file name and the generator's settings are not part of
    // the comparison, so a change in those alone marks the texture only when the dialog asks for a
    // reload.
    if (bForceReload || bAdjusted)
        sMap.TextureDirty = true;
    HeightStep(*pMaterial, nMap, true);
    // Compared with the name at the opening, not with the one before this edit. A different file
    // leads to the offer for the material's other maps and is loaded at once, even without
    // bForceReload.
    if (sMap.TexFilename != m_strMapFileAtOpening)
    {
        OfferOtherMaps(*pMaterial);
        sMap.LoadAtOnce = true;
    }
    else if (bForceReload)
        sMap.LoadAtOnce = true;
    // Runs last, when the values and both load flags are in place for the preview to use.
    PreviewUpdate();
}
