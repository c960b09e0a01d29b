/*
 * Edits the variance settings of a set of curve properties through one shared pop-up dialog.
 * Opening it keeps the spline properties from the list it is given and fills the form from the
 * first of them. Sliders, number fields, wheels and the distribution box then all end in
 * SliderMoved, which writes the whole form into every kept curve. Two flags steer this:
 * m_bUpdating mutes the signals raised while code sets the widgets, and m_bRecordUndo marks that
 * nothing has been stored since opening. The curve list holds plain pointers and is emptied
 * whenever the dialog hides.
 */
#include "property_pane/VarianceSettingsDialog.h"

#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/Sliders.h"
#include "widgets/Application.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/KeepWidgetOnScreen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// The largest finite float. The fields work in double but their values are stored as float, so
// this bound keeps the cast from overflowing.
constexpr double c_dLargestFloat = 3.4028234663852886e38;
// Sliders hold whole numbers, so a 0 to 1 setting is spread over positions 0 to 999 and divided by
// 999 when read back.
constexpr int c_nSliderTop = 999;

QPointer<CVarianceSettingsDialog>& SharedDialog()
{
    // The main window owns the dialog and deletes it with its other children. QPointer turns null
    // at that moment, so callers get null instead of a dangling pointer and CreateShared can build
    // a new one.
    static QPointer<CVarianceSettingsDialog> s_pDialog;
    return s_pDialog;
}

QFormLayout* MakeFormLayout(QGroupBox* pGroup)
{
    auto* pForm = new QFormLayout(pGroup);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setHorizontalSpacing(4);
    pForm->setVerticalSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    return pForm;
}

CDoubleSpinBox* MakeNumberField(QWidget* pParent, const char* szName)
{
    auto* pField = new CDoubleSpinBox(pParent);
    pField->setObjectName(QString::fromLatin1(szName));
    pField->setSingleStep(0.001);
    // Three decimals match the 0.001 step here and in TurnWheel; with fewer, a single wheel step
    // would be rounded away.
    pField->setDecimals(3);
    pField->setRange(-c_dLargestFloat, c_dLargestFloat);
    pField->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return pField;
}

CThumbWheel* MakeWheel(QWidget* pParent, const char* szName)
{
    auto* pWheel = new CThumbWheel(pParent);
    pWheel->setObjectName(QString::fromLatin1(szName));
    pWheel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return pWheel;
}

CClickSlider* MakeSlider(QWidget* pParent, const char* szName)
{
    auto* pSlider = new CClickSlider(Qt::Horizontal, pParent);
    pSlider->setObjectName(QString::fromLatin1(szName));
    pSlider->setRange(0, c_nSliderTop);
    return pSlider;
}

// A wheel stretching beside its number field.
QHBoxLayout* WheelAndField(CThumbWheel* pWheel, CDoubleSpinBox* pField, int nSpacing)
{
    auto* pRow = new QHBoxLayout;
    // A negative spacing means the style's default is kept.
    if (nSpacing >= 0)
        pRow->setSpacing(nSpacing);
    pRow->addWidget(pWheel, 1);
    pRow->addWidget(pField);
    return pRow;
}
} // namespace

// Builds the widgets as children of the dialog or its group boxes, so Qt deletes them and this
// struct only points at them. The value ranges must be set here, before Open loads values, because
// a widget clamps what it is given to its range.
void SVarianceSettingsForm::Setup(QDialog* pDialog)
{
    pDialog->setObjectName(QStringLiteral("CVarianceSettingsDialog"));
    pDialog->resize(280, 225);
    pDialog->setWindowTitle(QStringLiteral("Form"));
    pDialog->setFocusPolicy(Qt::StrongFocus);
    auto* pLayout = new QVBoxLayout(pDialog);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    m_pMain = new QGroupBox(pDialog);
    m_pMain->setObjectName(QStringLiteral("m_pMain"));
    QFormLayout* pMainForm = MakeFormLayout(m_pMain);
    m_pwVarianceWheel = MakeWheel(m_pMain, "m_pwVarianceWheel");
    m_pwVariance = MakeNumberField(m_pMain, "m_pwVariance");
    pMainForm->addRow(QStringLiteral("Variance"), WheelAndField(m_pwVarianceWheel, m_pwVariance, 4));
    m_pwDistribution = new QComboBox(m_pMain);
    m_pwDistribution->setObjectName(QStringLiteral("m_pwDistribution"));
    m_pwDistribution->addItems({QStringLiteral("Uniform (random)"), QStringLiteral("Gaussian (bell curve)")});
    pMainForm->addRow(QStringLiteral("Distribution"), m_pwDistribution);
    m_pwFavorOutliers = MakeSlider(m_pMain, "m_pwFavorOutliers");
    pMainForm->addRow(QStringLiteral("Favor outliers"), m_pwFavorOutliers);
    // The expanding spacer takes up spare height, so the rows stay together at the top of the
    // group.
    pMainForm->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLayout->addWidget(m_pMain, 1);

    m_pCohesionGroup = new QGroupBox(QStringLiteral("Cohesion"), pDialog);
    m_pCohesionGroup->setObjectName(QStringLiteral("m_pCohesionGroup"));
    QFormLayout* pCohesionForm = MakeFormLayout(m_pCohesionGroup);
    // The right end of this slider is labelled Random, so its position runs against the stored
    // cohesion: cohesion 1 is position 0 and cohesion 0 is position 999.
    m_pwCohesion = MakeSlider(m_pCohesionGroup, "m_pwCohesion");
    auto* pCohesionRow = new QHBoxLayout;
    pCohesionRow->addWidget(m_pwCohesion, 1);
    pCohesionRow->addWidget(new QLabel(QStringLiteral("Random"), m_pCohesionGroup));
    pCohesionForm->addRow(QStringLiteral("Cohesive"), pCohesionRow);
    m_pwScaleThumbwheel = MakeWheel(m_pCohesionGroup, "m_pwScaleThumbwheel");
    m_pwCohesionScale = MakeNumberField(m_pCohesionGroup, "m_pwCohesionScale");
    pCohesionForm->addRow(QStringLiteral("Scale"), WheelAndField(m_pwScaleThumbwheel, m_pwCohesionScale, -1));
    m_pwOffsetThumbwheel = MakeWheel(m_pCohesionGroup, "m_pwOffsetThumbwheel");
    m_pwCohesionOffset = MakeNumberField(m_pCohesionGroup, "m_pwCohesionOffset");
    auto* pOffsetLabel = new QLabel(QStringLiteral("Offset"), m_pCohesionGroup);
    pOffsetLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pCohesionForm->addRow(pOffsetLabel, WheelAndField(m_pwOffsetThumbwheel, m_pwCohesionOffset, -1));
    pCohesionForm->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLayout->addWidget(m_pCohesionGroup, 1);
}

CVarianceSettingsDialog::CVarianceSettingsDialog(QWidget* pParent)
    : CClickAwayDialog(pParent), m_pUi(new SVarianceSettingsForm)
{
    // The form is built before any signal is connected, so the index change caused by filling the
    // distribution box reaches no slot.
    m_pUi->Setup(this);
    SVarianceSettingsForm& ui = *m_pUi;
    connect(ui.m_pwCohesion, SIGNAL(valueChanged(int)), this, SLOT(SliderMoved(int)));
    connect(ui.m_pwFavorOutliers, SIGNAL(valueChanged(int)), this, SLOT(SliderMoved(int)));
    connect(ui.m_pwScaleThumbwheel, SIGNAL(SignalValueChanged(int)), this, SLOT(SlotThumbWheelMoved(int)));
    connect(ui.m_pwOffsetThumbwheel, SIGNAL(SignalValueChanged(int)), this, SLOT(SlotOffsetThumbWheelMoved(int)));
    connect(ui.m_pwVarianceWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(SlotVarianceThumbWheelMoved(int)));
    for (CDoubleSpinBox* pField : {ui.m_pwVariance, ui.m_pwCohesionScale, ui.m_pwCohesionOffset})
    {
        connect(pField, SIGNAL(valueChanged(double)), this, SLOT(SlotTextChanged(double)));
        connect(pField, SIGNAL(editingFinished()), this, SLOT(SlotTextEdited()));
    }
    connect(ui.m_pwDistribution, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotDistributionChanged(int)));
}

CVarianceSettingsDialog::~CVarianceSettingsDialog()
{
    // Frees only the struct of pointers; the widgets go with the dialog, their parent.
    delete m_pUi;
}

CVarianceSettingsDialog* CVarianceSettingsDialog::GetShared()
{
    return SharedDialog();
}

void CVarianceSettingsDialog::CreateShared()
{
    if (SharedDialog() != nullptr)
        return;
    // Without a main window nothing would own the dialog.
    if (QMainWindow* pMainWindow = CApplication::GetMainWindow())
        SharedDialog() = new CVarianceSettingsDialog(pMainWindow);
}

void CVarianceSettingsDialog::SetShared(CVarianceSettingsDialog* pDialog)
{
    // Only the pointer is replaced; a dialog that was shared before is not deleted here.
    SharedDialog() = pDialog;
}

void CVarianceSettingsDialog::Open(const std::vector<OxaProperty*>& vecProperties, const QPoint& ptCursor)
{
    setWindowTitle(QStringLiteral("Variance Settings"));
    move(ptCursor.x() + 10, ptCursor.y());
    // Only spline properties are kept, which is what makes the static_cast valid. With none left
    // the form keeps its earlier values and edits reach no curve.
    m_vecProperties.clear();
    for (OxaProperty* pProperty : vecProperties)
        if (pProperty != nullptr && pProperty->IsSplineProperty())
            m_vecProperties.push_back(static_cast<CSplineProperty*>(pProperty));
    // Each setValue below can emit a change signal. Without this flag the first one would write a
    // half-loaded form into all the curves.
    m_bUpdating = true;
    m_bRecordUndo = true;
    if (!m_vecProperties.empty())
    {
        const CSplineProperty& curve = *m_vecProperties.front();
        SVarianceSettingsForm& ui = *m_pUi;
        ui.m_pwVariance->setValue(curve.m_fVariance);
        // Inverted and cut to a whole position: cohesion 0.25 gives 0.75 * 999 = 749.25, so 749,
        // which reads back as about 0.2503.
        ui.m_pwCohesion->setValue(static_cast<int>((1.0f - curve.m_fCohesion) * static_cast<float>(c_nSliderTop)));
        ui.m_pwCohesionScale->setValue(curve.m_fCohesionScale);
        ui.m_pwCohesionOffset->setValue(curve.m_fCohesionOffset);
        ui.m_pwDistribution->setCurrentIndex(curve.m_eDistribution);
        // Adding 0.5 rounds to the nearest position: 0.3 gives 299.7 + 0.5 = 300.2, so 300.
        ui.m_pwFavorOutliers->setValue(static_cast<int>(curve.m_fOutliers * static_cast<float>(c_nSliderTop) + 0.5f));
    }
    m_bUpdating = false;
    // Taken from the widgets after loading, not from the curve, so rounding by the fields and
    // sliders does not count as an edit.
    m_adOpenedForm = FormValues();
    KeepWidgetOnScreen(this);
    showNormal();
    // Showing lays out the title band, which makes the dialog taller: the margin is kept for the shown size.
    KeepWidgetOnScreen(this);
    raise();
    activateWindow();
    m_pUi->m_pwVariance->selectAll();
    m_pUi->m_pwVariance->setFocus();
}

void CVarianceSettingsDialog::Forget()
{
    // The list is cleared explicitly because hiding a dialog that is already hidden sends no hide
    // event.
    m_vecProperties.clear();
    hide();
}

void CVarianceSettingsDialog::hideEvent(QHideEvent* pEvent)
{
    // Covers every other way of closing, so no curve pointer outlives the time the dialog is on
    // screen.
    m_vecProperties.clear();
    CClickAwayDialog::hideEvent(pEvent);
}

// Snapshot used to tell whether the user has changed anything. A new setting must be added here
// too, or changing it alone as the first edit would be ignored.
std::array<double, 6> CVarianceSettingsDialog::FormValues() const
{
    const SVarianceSettingsForm& ui = *m_pUi;
    return {ui.m_pwVariance->value(),
            static_cast<double>(ui.m_pwCohesion->value()),
            ui.m_pwCohesionScale->value(),
            ui.m_pwCohesionOffset->value(),
            static_cast<double>(ui.m_pwFavorOutliers->value()),
            static_cast<double>(ui.m_pwDistribution->currentIndex())};
}

// The argument is ignored, since everything is read from the form. Until the first store, a call
// with the form still as opened does nothing, so tabbing through a field adds no undo step. An
// edit to one setting gives all the curves all six values shown, including those where they
// differed before.
void CVarianceSettingsDialog::SliderMoved(int)
{
    if (m_bUpdating || (m_bRecordUndo && FormValues() == m_adOpenedForm))
        return;
    const SVarianceSettingsForm& ui = *m_pUi;
    const auto v = static_cast<float>(ui.m_pwVariance->value());
    // Undoes the inversion made in Open: position 999 gives cohesion 0, position 0 gives 1.
    const float c = 1.0f - static_cast<float>(ui.m_pwCohesion->value()) / static_cast<float>(c_nSliderTop);
    const auto s = static_cast<float>(ui.m_pwCohesionScale->value());
    const auto o = static_cast<float>(ui.m_pwCohesionOffset->value());
    const float f = static_cast<float>(ui.m_pwFavorOutliers->value()) / static_cast<float>(c_nSliderTop);
    const int d = ui.m_pwDistribution->currentIndex();
    // A copy: a change pass may ask for a pane rebuild, which makes the dialog forget its list (the properties
    // themselves live on).
    const std::vector<CSplineProperty*> vecCurves = m_vecProperties;
    for (CSplineProperty* pCurve : vecCurves)
    {
        OxaPropertyContainer* pOwner = pCurve->GetOwner();
        // A container that is being torn down is treated as absent, so no change pass runs on it.
        if (pOwner != nullptr && pOwner->IsBeingDestroyed())
            pOwner = nullptr;
        // Saved before the curve is written, so the state holds the old values. The flag stays set
        // through the loop so that each curve's owner is covered.
        if (m_bRecordUndo)
            g_pSysApp->SaveUndoState(pOwner, "Variance edit", false);
        if (pCurve->m_fVariance != v)
        {
            pCurve->m_fVariance = v;
            pCurve->NotifyValuesChanged();
        }
        pCurve->m_fCohesion = c;
        pCurve->NotifyValuesChanged();
        pCurve->m_fCohesionScale = s;
        pCurve->NotifyValuesChanged();
        pCurve->m_fCohesionOffset = o;
        pCurve->NotifyValuesChanged();
        pCurve->m_eDistribution = d;
        pCurve->m_fOutliers = f;
        // The owner applies the new variance at once (its change pass guards against running inside itself).
        if (pOwner != nullptr)
            pOwner->RunChangePass();
    }
    // Later edits until the next Open add no further undo states. This also ends the comparison
    // with the opened form, so dragging a control back to its opening value is still stored.
    m_bRecordUndo = false;
    // The pane and the views are refreshed once per edit, after all the curves are written.
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

// Treats nValue as a number of steps to add, not a position: a field at 0.250 turned by 15 becomes
// 0.265, and a negative count lowers it.
void CVarianceSettingsDialog::TurnWheel(CDoubleSpinBox* pField, int nValue)
{
    if (m_bUpdating)
        return;
    // Setting the field emits valueChanged, which would store the form through SlotTextChanged.
    // Muting it leaves the call below as the only store for each turn.
    m_bUpdating = true;
    pField->setValue(static_cast<double>(static_cast<float>(pField->value()) + static_cast<float>(nValue) * 0.001f));
    m_bUpdating = false;
    SliderMoved(0);
}

void CVarianceSettingsDialog::SlotThumbWheelMoved(int nValue)
{
    TurnWheel(m_pUi->m_pwCohesionScale, nValue);
}

void CVarianceSettingsDialog::SlotOffsetThumbWheelMoved(int nValue)
{
    TurnWheel(m_pUi->m_pwCohesionOffset, nValue);
}

void CVarianceSettingsDialog::SlotVarianceThumbWheelMoved(int nValue)
{
    TurnWheel(m_pUi->m_pwVariance, nValue);
}

void CVarianceSettingsDialog::SlotTextChanged(double)
{
    SliderMoved(0);
}

void CVarianceSettingsDialog::SlotTextEdited()
{
    // Runs when a field is committed with Enter or loses focus. If an edit was already stored,
    // this writes the same form again without a new undo state.
    SliderMoved(0);
}

void CVarianceSettingsDialog::SlotDistributionChanged(int)
{
    SliderMoved(0);
}
