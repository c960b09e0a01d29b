/*
 * Builds the panel for freehand painting and keeps it in step with the active manipulator, which
 * holds the brush settings. UpdateGUI copies those settings into the controls and SaveGUI copies
 * the controls back, so a user's change travels from a widget signal to SaveGUI and on to a
 * redraw. While UpdateGUI loads, m_bUpdating makes the slots return at once. m_ePaintTarget
 * selects the operation that is shown and stored, and the layers that Fill and Clear touch; after
 * it changes, UpdateGUI must run before the radio buttons match. Fill and Clear write straight
 * into the edit data of the node and then invalidate its geometry.
 */
#include "property_pane/FreehandPaintWidget.h"

#include "nodes/core/Node.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandPaneRules.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/Sliders.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// Returns the pointer in its concrete type, so a control can be created, named and assigned to its
// member in one expression.
template <class T> T* NamedPaintControl(T* pWidget, const char* szName)
{
    pWidget->setObjectName(QString::fromLatin1(szName));
    return pWidget;
}

// The slider has 100 positions. UpdateGUI and SaveGUI pass the slider's own maximum to the
// conversions, so this range is stated only here.
CClickSlider* MakeBrushSlider(QWidget* pParent, const char* szName)
{
    auto* pSlider = NamedPaintControl(new CClickSlider(Qt::Horizontal, pParent), szName);
    pSlider->setRange(0, 99);
    return pSlider;
}

CDoubleSpinBox* MakeValueBox(QWidget* pParent, const char* szName)
{
    auto* pBox = NamedPaintControl(new CDoubleSpinBox(pParent), szName);
    pBox->setDecimals(3);
    pBox->setRange(-100.0, 100.0);
    pBox->setSingleStep(0.001);
    // With Qt's adaptive step an arrow click moves the value by one power of ten below its own
    // size: 50 steps by 1, 5 steps by 0.1.
    pBox->setStepType(QAbstractSpinBox::AdaptiveDecimalStepType);
    return pBox;
}

// The mid grey is only a starting colour. UpdateGUI replaces it on the paint button, while the
// fill button keeps it until a colour is picked.
CColorButton* MakeColorButton(QWidget* pParent, const char* szName)
{
    auto* pButton = NamedPaintControl(new CColorButton(QColor(128, 128, 128), pParent), szName);
    pButton->setAcceptDrops(true);
    return pButton;
}

QLabel* PaintRowLabel(const QString& strText, QWidget* pParent)
{
    auto* pLabel = new QLabel(strText, pParent);
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

// The paint layers of a target, as the model file names them.
std::vector<int> LayersOfTarget(int nTarget)
{
    // Target 2 spans seven layers: three channel layers, three paint layers and the weight. An
    // unknown target gives an empty list, so a loop over it touches nothing.
    switch (nTarget)
    {
        case 0:
            return {SNodeEditData::ePaintDisplacement};
        case 1:
            return {SNodeEditData::ePaintVertices};
        case 2:
            return {SNodeEditData::ePaintRed,       SNodeEditData::ePaintGreen,     SNodeEditData::ePaintBlue,
                    SNodeEditData::ePaintRedPaint,  SNodeEditData::ePaintGreenPaint, SNodeEditData::ePaintBluePaint,
                    SNodeEditData::ePaintWeight};
        default:
            return {};
    }
}

void ReleaseLayer(SPaintBuffer& sLayer)
{
    sLayer.m_vecData.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back as well.
    sLayer.m_vecData.shrink_to_fit();
    sLayer.m_vecStroke.clear();
    sLayer.m_bWasClear = true;
}
} // namespace

CFreehandPaintWidget::CFreehandPaintWidget(QWidget* pParent) : QWidget(pParent)
{
    setWindowTitle(QStringLiteral("Form"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);

    auto* pShape = NamedPaintControl(new QGroupBox(QStringLiteral("Shape"), this), "m_pwBrushShapeGroup");
    auto* pShapeGrid = new QGridLayout(pShape);
    m_pwBrushSize = MakeBrushSlider(pShape, "m_pwBrushSize");
    m_pwBrushFalloff = MakeBrushSlider(pShape, "m_pwBrushFalloff");
    m_pwBrushStrength = MakeBrushSlider(pShape, "m_pwBrushStrength");
    pShapeGrid->addWidget(PaintRowLabel(QStringLiteral("Size"), pShape), 0, 0);
    pShapeGrid->addWidget(m_pwBrushSize, 0, 1);
    pShapeGrid->addWidget(PaintRowLabel(QStringLiteral("Falloff"), pShape), 1, 0);
    pShapeGrid->addWidget(m_pwBrushFalloff, 1, 1);
    pShapeGrid->addWidget(PaintRowLabel(QStringLiteral("Strength"), pShape), 2, 0);
    pShapeGrid->addWidget(m_pwBrushStrength, 2, 1);

    auto* pBrush = NamedPaintControl(new QGroupBox(QStringLiteral("Brush"), this), "m_pwBrushGroup");
    auto* pBrushGrid = new QGridLayout(pBrush);
    m_pwPlusMinusCheck = NamedPaintControl(new QRadioButton(QStringLiteral("Adjust (+/-)"), pBrush), "m_pwPlusMinusCheck");
    m_pwSetCheck = NamedPaintControl(new QRadioButton(QStringLiteral("Paint"), pBrush), "m_pwSetCheck");
    m_pwSmoothCheck = NamedPaintControl(new QRadioButton(QStringLiteral("Smooth"), pBrush), "m_pwSmoothCheck");
    m_pwEraseCheck = NamedPaintControl(new QRadioButton(QStringLiteral("Erase"), pBrush), "m_pwEraseCheck");
    m_pwRGB = NamedPaintControl(new QLabel(QStringLiteral("RGB"), pBrush), "m_pwRGB");
    m_pwR = NamedPaintControl(new QCheckBox(pBrush), "m_pwR");
    m_pwG = NamedPaintControl(new QCheckBox(pBrush), "m_pwG");
    m_pwB = NamedPaintControl(new QCheckBox(pBrush), "m_pwB");
    m_pwSetValue = MakeValueBox(pBrush, "m_pwSetValue");
    m_pwSetColor = MakeColorButton(pBrush, "m_pwSetColor");
    // Created without a parent because addLayout below hands it to pBrushGrid, which then owns it.
    // The same holds for the other row layouts.
    auto* pChannels = new QHBoxLayout();
    pChannels->addWidget(m_pwRGB);
    pChannels->addWidget(m_pwR);
    pChannels->addWidget(m_pwG);
    pChannels->addWidget(m_pwB);
    pChannels->addStretch(1);
    // The value box and the colour button share this row with equal stretch. ShowColorControls
    // shows just one of them, which then takes the full width.
    auto* pSetRow = new QHBoxLayout();
    pSetRow->addWidget(m_pwSetValue, 1);
    pSetRow->addWidget(m_pwSetColor, 1);
    pBrushGrid->addWidget(m_pwPlusMinusCheck, 0, 0);
    pBrushGrid->addLayout(pChannels, 0, 1);
    pBrushGrid->addWidget(m_pwSetCheck, 1, 0);
    pBrushGrid->addLayout(pSetRow, 1, 1);
    pBrushGrid->addWidget(m_pwSmoothCheck, 2, 0);
    pBrushGrid->addWidget(m_pwEraseCheck, 3, 0);
    pBrushGrid->setColumnStretch(1, 1);
    // The minimum height and equal stretch keep the four rows evenly spaced even when the channel
    // boxes or the colour button are hidden.
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        pBrushGrid->setRowMinimumHeight(nRow, 25);
        pBrushGrid->setRowStretch(nRow, 1);
    }

    auto* pActions = NamedPaintControl(new QGroupBox(QStringLiteral("Actions"), this), "groupBox");
    auto* pActionGrid = new QGridLayout(pActions);
    m_pwFill = NamedPaintControl(new QPushButton(QStringLiteral("Fill"), pActions), "m_pwFill");
    m_pwFillValue = MakeValueBox(pActions, "m_pwFillValue");
    m_pwFillColor = MakeColorButton(pActions, "m_pwFillColor");
    m_pwClear = NamedPaintControl(new QPushButton(QStringLiteral("Clear"), pActions), "m_pwClear");
    // In a QDialog push buttons are auto-default and Enter can press them; this keeps Enter from
    // clearing the painted layers.
    m_pwClear->setAutoDefault(false);
    auto* pFillRow = new QHBoxLayout();
    pFillRow->addWidget(m_pwFillValue, 1);
    pFillRow->addWidget(m_pwFillColor, 1);
    pActionGrid->addWidget(m_pwFill, 0, 0);
    pActionGrid->addLayout(pFillRow, 0, 1);
    pActionGrid->addWidget(m_pwClear, 1, 0);

    pLayout->addWidget(pShape);
    pLayout->addWidget(pBrush);
    pLayout->addWidget(pActions);

    // SaveGUI is overloaded, so qOverload has to name the version that matches each signal's
    // argument.
    for (CClickSlider* pSlider : {m_pwBrushSize, m_pwBrushFalloff, m_pwBrushStrength})
        connect(pSlider, &QSlider::valueChanged, this, qOverload<int>(&CFreehandPaintWidget::SaveGUI));
    // Switching between radio buttons emits toggled from both the old and the new one, so SaveGUI
    // can run twice for one click. This is harmless to the result, since it stores the whole panel
    // each time.
    for (QAbstractButton* pButton : std::initializer_list<QAbstractButton*>{
             m_pwPlusMinusCheck, m_pwSetCheck, m_pwSmoothCheck, m_pwEraseCheck, m_pwR, m_pwG, m_pwB})
        connect(pButton, &QAbstractButton::toggled, this, qOverload<bool>(&CFreehandPaintWidget::SaveGUI));
    connect(m_pwFillValue, &QDoubleSpinBox::valueChanged, this, qOverload<double>(&CFreehandPaintWidget::SaveGUI));
    connect(m_pwClear, &QPushButton::clicked, this, &CFreehandPaintWidget::ClearButton);
    connect(m_pwFill, &QPushButton::clicked, this, &CFreehandPaintWidget::FillButton);
    connect(m_pwSetColor, &QPushButton::clicked, this, &CFreehandPaintWidget::SetColorClicked);
    connect(m_pwFillColor, &QPushButton::clicked, this, &CFreehandPaintWidget::FillColorClicked);
    // Goes to its own slot and not straight to SaveGUI, because editing the value also selects the
    // Paint operation.
    connect(m_pwSetValue, &QDoubleSpinBox::valueChanged, this, &CFreehandPaintWidget::SetValueChanged);
    // Runs after the connections are made; m_bUpdating keeps the signals it causes from writing
    // back. Without an active manipulator the controls keep their initial state.
    UpdateGUI();
}

// Switches between the colour controls and the plain value boxes. Hidden controls keep their
// contents, and UpdateGUI and SaveGUI still load and store them.
void CFreehandPaintWidget::ShowColorControls(bool bColors)
{
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pwSetColor, m_pwFillColor, m_pwR, m_pwG, m_pwB, m_pwRGB})
        pWidget->setVisible(bColors);
    m_pwSetValue->setVisible(!bColors);
    m_pwFillValue->setVisible(!bColors);
}

void CFreehandPaintWidget::UpdateGUI()
{
    const CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    // Each setter below can emit a signal that leads to SaveGUI. Without the flag, the first
    // slider to change would write the stale values of the controls not yet loaded over the
    // manipulator's settings.
    m_bUpdating = true;
    m_pwBrushSize->setValue(SliderPositionOf(pManipulator->m_fBrushSize, m_pwBrushSize->maximum()));
    m_pwBrushFalloff->setValue(SliderPositionOf(pManipulator->m_fBrushFalloff, m_pwBrushFalloff->maximum()));
    m_pwBrushStrength->setValue(SliderPositionOf(pManipulator->m_fBrushStrength, m_pwBrushStrength->maximum()));
    // Every target from 0 to 2 remembers its own operation. Outside that range Adjust is shown,
    // and SaveGUI stores no operation.
    const int nOperation = m_ePaintTarget >= 0 && m_ePaintTarget < 3 ? pManipulator->m_aePaintOperation[m_ePaintTarget] : 0;
    // Auto-exclusive radio buttons cannot all be unchecked one by one; checking one unchecks the others.
    QRadioButton* const apOperations[4] = {m_pwPlusMinusCheck, m_pwSmoothCheck, m_pwSetCheck, m_pwEraseCheck};
    // The array index is the stored operation number, which differs from the order on screen:
    // Smooth is 1 and Paint is 2. A number out of range leaves the current choice alone.
    if (nOperation >= 0 && nOperation < 4)
        apOperations[nOperation]->setChecked(true);
    m_pwSetValue->setValue(pManipulator->m_fPaintSetValue);
    m_pwSetColor->SetColor(QColor::fromRgbF(pManipulator->m_colPaintSet[0], pManipulator->m_colPaintSet[1],
                                            pManipulator->m_colPaintSet[2], 1.0f));
    // The channels are a bit mask, red 1, green 2 and blue 4, so 5 checks R and B.
    m_pwR->setChecked((pManipulator->m_nPaintChannels & 1) != 0);
    m_pwG->setChecked((pManipulator->m_nPaintChannels & 2) != 0);
    m_pwB->setChecked((pManipulator->m_nPaintChannels & 4) != 0);
    m_bUpdating = false;
}

// Stores the whole panel, whichever control changed, so any control that differs from the
// manipulator overwrites its setting.
void CFreehandPaintWidget::SaveGUI()
{
    if (m_bUpdating)
        return;
    CNodeManipulator* pManipulator = ActiveFreehandManipulator();
    if (pManipulator == nullptr)
        return;
    pManipulator->m_fBrushSize = SettingOfSlider(m_pwBrushSize->value(), m_pwBrushSize->maximum());
    pManipulator->m_fBrushFalloff = SettingOfSlider(m_pwBrushFalloff->value(), m_pwBrushFalloff->maximum());
    pManipulator->m_fBrushStrength = SettingOfSlider(m_pwBrushStrength->value(), m_pwBrushStrength->maximum());
    if (m_ePaintTarget >= 0 && m_ePaintTarget < 3)
    {
        // These numbers must match the order of apOperations in UpdateGUI, or a saved operation
        // would come back as another one. If no button is checked, the stored operation stays.
        const std::pair<QRadioButton*, int> aOperations[] = {
            {m_pwPlusMinusCheck, 0}, {m_pwSmoothCheck, 1}, {m_pwSetCheck, 2}, {m_pwEraseCheck, 3}};
        for (const auto& entry : aOperations)
            if (entry.first->isChecked())
            {
                pManipulator->m_aePaintOperation[m_ePaintTarget] = entry.second;
                break;
            }
    }
    pManipulator->m_fPaintSetValue = static_cast<float>(m_pwSetValue->value());
    pManipulator->m_nPaintChannels =
        (m_pwR->isChecked() ? 1 : 0) + (m_pwG->isChecked() ? 2 : 0) + (m_pwB->isChecked() ? 4 : 0);
    const QColor& color = m_pwSetColor->GetColor();
    pManipulator->m_colPaintSet[0] = static_cast<float>(color.redF());
    pManipulator->m_colPaintSet[1] = static_cast<float>(color.greenF());
    pManipulator->m_colPaintSet[2] = static_cast<float>(color.blueF());
    g_pSysApp->UpdateManipulatorAtMouse();
    g_pSysApp->RequestRedrawAll();
}

// Empties every layer of the current target. A node without edit data has nothing to clear, so
// none is created for it.
void CFreehandPaintWidget::ClearButton()
{
    if (m_bUpdating)
        return;
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode == nullptr || pNode->m_pEditData == nullptr)
        return;
    for (int nLayer : LayersOfTarget(m_ePaintTarget))
        ReleaseLayer(pNode->m_pEditData->m_aPaintMaps[nLayer]);
    pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

// Fills whole layers with the fill value or colour, which live only in their controls and are read
// here at the click.
void CFreehandPaintWidget::FillButton()
{
    if (m_bUpdating)
        return;
    CNode* pNode = FreehandEditNode(ActiveFreehandManipulator());
    if (pNode == nullptr)
        return;
    const float fValue = static_cast<float>(m_pwFillValue->value());
    const QColor color = m_pwFillColor->GetColor();
    if (pNode->m_pEditData == nullptr)
        pNode->CreateEditData();
    // Fetched after CreateEditData, since the pointer was null before it, and tested again in case
    // no data was made.
    SNodeEditData* pData = pNode->m_pEditData;
    if (pData == nullptr)
        return;
    switch (m_ePaintTarget)
    {
        case 0:
            FillPaintLayer(pData->m_aPaintMaps[SNodeEditData::ePaintDisplacement], fValue);
            break;
        case 1:
            FillPaintLayer(pData->m_aPaintMaps[SNodeEditData::ePaintVertices], fValue);
            break;
        case 2:
            // The channel layers are emptied and the colour goes into the paint layers at full
            // weight. A fill of (255, 0, 0) writes 1, 0 and 0 with weight 1; the R, G and B boxes
            // are not consulted.
            for (int nLayer : {SNodeEditData::ePaintRed, SNodeEditData::ePaintGreen, SNodeEditData::ePaintBlue})
                ReleaseLayer(pData->m_aPaintMaps[nLayer]);
            FillPaintLayer(pData->m_aPaintMaps[SNodeEditData::ePaintRedPaint], static_cast<float>(color.redF()));
            FillPaintLayer(pData->m_aPaintMaps[SNodeEditData::ePaintGreenPaint], static_cast<float>(color.greenF()));
            FillPaintLayer(pData->m_aPaintMaps[SNodeEditData::ePaintBluePaint], static_cast<float>(color.blueF()));
            FillPaintLayer(pData->m_aPaintMaps[SNodeEditData::ePaintWeight], 1.0f);
            break;
        default:
            // No layer was changed, so the invalidation and redraw are skipped.
            return;
    }
    pNode->InvalidateGeometry();
    g_pSysApp->RequestRedrawAll();
}

void CFreehandPaintWidget::SetColorClicked()
{
    if (m_bUpdating)
        return;
    // SLOT passes the slot by name as text, so renaming SetColorChanged or changing its parameter
    // is not caught at compile time. The position is the button's lower left corner in screen
    // coordinates.
    if (CMiniColorDialog* pDialog = GetSharedMiniColorDialog())
        pDialog->Open("", m_pwSetColor->GetColor(), this, SLOT(SetColorChanged(QColor)),
                      m_pwSetColor->mapToGlobal(m_pwSetColor->rect().bottomLeft()));
    // If Paint was not yet checked, this emits toggled, and SaveGUI stores operation 2 for the
    // target before UpdateGUI reloads the panel.
    m_pwSetCheck->setChecked(true);
    UpdateGUI();
}

void CFreehandPaintWidget::SetColorChanged(QColor color)
{
    if (m_bUpdating)
        return;
    // The button must take the colour first, because SaveGUI reads it from there.
    m_pwSetColor->SetColor(color);
    SaveGUI();
}

// Unlike SetColorClicked, this leaves the brush operation as it is.
void CFreehandPaintWidget::FillColorClicked()
{
    if (m_bUpdating)
        return;
    if (CMiniColorDialog* pDialog = GetSharedMiniColorDialog())
        pDialog->Open("", m_pwFillColor->GetColor(), this, SLOT(FillColorChanged(QColor)),
                      m_pwFillColor->mapToGlobal(m_pwFillColor->rect().bottomLeft()));
}

// Changes only the button's colour; the layers stay as they are until Fill is pressed.
void CFreehandPaintWidget::FillColorChanged(QColor color)
{
    if (m_bUpdating)
        return;
    m_pwFillColor->SetColor(color);
    SaveGUI();
}

void CFreehandPaintWidget::SetValueChanged(double)
{
    if (m_bUpdating)
        return;
    // Has to come before UpdateGUI, which would otherwise put the old value back into the box. The
    // check below cannot replace it: when Paint is already selected, setChecked emits nothing and
    // nothing would be saved.
    SaveGUI();
    m_pwSetCheck->setChecked(true);
    UpdateGUI();
}
