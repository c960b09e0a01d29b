#include "property_pane/StiSpline.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaBezierSpline.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "property_pane/VarianceSettingsDialog.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
const QString c_strSplineHighlightSheet = QStringLiteral(" %4 { background:rgb(%1,%2,%3); } ");

CSplineProperty* AsCurve(OxaProperty* pProperty)
{
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}

// The generator a curve's owner belongs to: the owner itself, or the generator of an owning node.
CGenerator* CurveGenerator(OxaProperty* pProperty)
{
    OxaPropertyContainer* pOwner = CStiProperty::GetLiveOwner(pProperty);
    if (auto* pGenerator = dynamic_cast<CGenerator*>(pOwner))
        return pGenerator;
    if (auto* pNode = dynamic_cast<CNode*>(pOwner))
        return pNode->GetGenerator();
    return nullptr;
}

// The force a curve steers: the part of its display name after the last ':'.
std::string CurveForceName(OxaProperty* pProperty)
{
    const std::string strName = pProperty->GetDisplayName();
    const size_t nColon = strName.rfind(':');
    return nColon == std::string::npos ? strName : strName.substr(nColon + 1);
}
} // namespace

CStiSpline::CStiSpline()
{
    CVarianceSettingsDialog::CreateShared();
}

CStiSpline::~CStiSpline() = default;

bool CStiSpline::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != nullptr && pWatched == m_pSlider && pEvent->type() == QEvent::Wheel)
    {
        pEvent->ignore();
        return true;
    }
    return false;
}

void CStiSpline::Clear()
{
    if (m_pSlider != nullptr)
        m_pSlider->removeEventFilter(this);
    m_bInSpin = false;
    m_pVarianceButton = nullptr;
    m_pParentCurveButton = nullptr;
    m_pProfileCurveButton = nullptr;
    m_pEnableCheck = nullptr;
    m_pForceNameButton = nullptr;
    m_pSlider = nullptr;
    m_pThumbWheel = nullptr;
    m_pEnableCombo = nullptr;
    m_bWidgetsCreated = false;
    m_pRandomizeButton = nullptr;
    CStiProperty::Clear();
}

QWidget* CStiSpline::GetFocusWidget()
{
    return m_pWidget;
}

CSplineProperty* CStiSpline::GetCurve()
{
    return AsCurve(GetProperty());
}

QString CStiSpline::VarianceButtonText(float fVariance)
{
    const float v = std::fabs(fVariance);
    if (v == 0.0f || v >= 1000.0f)
        return QString();
    if (v < 1.0f)
        return QString::asprintf(".%02d", static_cast<int>(v * 100.0f + 0.5f));
    if (v < 10.0f)
        return QString::asprintf("%.1f", static_cast<double>(v));
    return QString::asprintf("%d", static_cast<int>(v + 0.5f));
}

// ---------------------------------------------------------------------------------------------------------------
// Widgets

void CStiSpline::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    CSplineProperty* pCurve = GetCurve();
    if (pCurve == nullptr && nDepth >= 1 && !HasChildren())
        return;
    QWidget* const apOwn[] = {m_pVarianceButton, m_pParentCurveButton, m_pProfileCurveButton,
                              m_pEnableCheck,    m_pForceNameButton,   m_pSlider,
                              m_pThumbWheel,     m_pEnableCombo,       m_pRandomizeButton};
    const bool bShown = m_rcRow.bottom() > m_pToolbox->m_nStackTop && m_rcRow.top() < m_pToolbox->m_nStackBottom;
    for (QWidget* pWidget : apOwn)
        if (pWidget != nullptr)
            pWidget->setVisible(bShown);
    if (!BeginValuePlacement(nDepth, bRefreshValues, true))
        return;
    if (!m_bWidgetsCreated)
    {
        CreateWidgets(*pCurve);
        bRefreshValues = true;
    }
    LayoutWidgets(*pCurve);
    if (bRefreshValues)
        LoadValues(*pCurve);
    m_bUpdating = false;
}

void CStiSpline::CreateWidgets(CSplineProperty& curve)
{
    const bool bValue = curve.HasOption(CSplineProperty::eOptionHasValue);
    const bool bVariance = curve.HasOption(CSplineProperty::eOptionHasVariance);
    const bool bWhole = curve.HasOption(CSplineProperty::eOptionWholeNumber);
    if (bValue || bVariance)
    {
        if (HasSliderRange(&curve))
        {
            m_pSlider = m_pToolbox->AcquireWidget<CClickSlider>(QStringLiteral("PropertySlider"));
            m_pSlider->setRange(0, 1000);
            m_pSlider->setOrientation(Qt::Horizontal);
            m_pSlider->setTracking(true);
            m_pSlider->setPageStep(250);
            m_pSlider->installEventFilter(this);
            connect(m_pSlider, SIGNAL(sliderPressed()), this, SLOT(StartSpin()));
            connect(m_pSlider, SIGNAL(sliderReleased()), this, SLOT(EndSpin()));
            connect(m_pSlider, SIGNAL(valueChanged(int)), this, SLOT(SlotSliderMoved(int)));
            m_pSlider->show();
        }
        else
        {
            m_pThumbWheel = m_pToolbox->AcquireWidget<CThumbWheel>(QStringLiteral("PropertyThumbWheel"));
            connect(m_pThumbWheel, SIGNAL(SignalStartSpin()), this, SLOT(StartSpin()));
            connect(m_pThumbWheel, SIGNAL(SignalEndSpin()), this, SLOT(EndSpin()));
            connect(m_pThumbWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(SlotThumbWheelMoved(int)));
            m_pThumbWheel->show();
        }
        auto* pField = m_pToolbox->AcquireWidget<CDoubleSpinBox>(QStringLiteral("PropertyNumber"));
        if (bWhole)
        {
            pField->setSingleStep(1.0);
            pField->setDecimals(0);
            pField->setRange(-2147483647.0, 2147483647.0);
        }
        else
        {
            pField->setSingleStep(0.001);
            pField->setDecimals(3);
            pField->setRange(-3.4028234663852886e38, 3.4028234663852886e38);
        }
        pField->show();
        auto* pObject = dynamic_cast<CGrovanithBaseObject*>(GetLiveOwner(&curve));
        if (pObject != nullptr && pObject->IsRandomSeedProperty(&curve))
        {
            m_pRandomizeButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("RandomizeButton"));
            m_pRandomizeButton->setIcon(MakeSvgIcon(QStringLiteral("dice-five")));
            m_pRandomizeButton->show();
            connect(m_pRandomizeButton, SIGNAL(clicked()), this, SLOT(Randomize()));
        }
        connect(pField, SIGNAL(valueChanged(double)), this, SLOT(ValueChanged(double)));
        connect(pField, SIGNAL(editingFinished()), this, SLOT(EditingFinished()));
        connect(pField, SIGNAL(StartSpin()), this, SLOT(StartSpin()));
        connect(pField, SIGNAL(EndSpin()), this, SLOT(EndSpin()));
        m_pWidget = pField;
    }
    if (bValue && bVariance)
    {
        m_pVarianceButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("VarianceButton"));
        m_pVarianceButton->show();
        connect(m_pVarianceButton, SIGNAL(clicked()), this, SLOT(ValueVariance()));
    }
    if (curve.HasOption(CSplineProperty::eOptionHasParentCurves))
    {
        m_pParentCurveButton = m_pToolbox->AcquireWidget<CSplineButton>(QStringLiteral("CurveButton"));
        m_pParentCurveButton->show();
        m_pParentCurveButton->SetProperties(m_vecProperties, 0, false);
        connect(m_pParentCurveButton, SIGNAL(clicked()), this, SLOT(ParentCurve()));
    }
    if (curve.HasOption(CSplineProperty::eOptionHasProfile))
    {
        m_pProfileCurveButton = m_pToolbox->AcquireWidget<CSplineButton>(QStringLiteral("CurveButton"));
        m_pProfileCurveButton->show();
        m_pProfileCurveButton->SetProperties(m_vecProperties, 1, false);
        connect(m_pProfileCurveButton, SIGNAL(clicked()), this, SLOT(ProfileCurve()));
    }
    if (curve.HasOption(CSplineProperty::eOptionHasEnableToggle))
    {
        if (curve.HasOption(CSplineProperty::eOptionHasEnableChoice))
        {
            m_pEnableCombo = m_pToolbox->AcquireWidget<QComboBox>(QStringLiteral("PropertyEnableCombo"));
            if (m_pEnableCombo->count() == 0)
                m_pEnableCombo->addItems({QStringLiteral("Gen"), QStringLiteral("True"), QStringLiteral("False")});
            connect(m_pEnableCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotEnabledComboChanged(int)));
            m_pEnableCombo->show();
        }
        else
        {
            m_pEnableCheck = m_pToolbox->AcquireWidget<QCheckBox>(QStringLiteral("PropertyEnableCheck"));
            m_pEnableCheck->setChecked(curve.HasOption(CSplineProperty::eOptionEnabled));
            connect(m_pEnableCheck, SIGNAL(toggled(bool)), this, SLOT(Enable(bool)));
            m_pEnableCheck->show();
        }
        if (curve.HasOption(CSplineProperty::eOptionRebuildPaneOnEnable))
        {
            m_pForceNameButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("ForceNameButton"));
            m_pForceNameButton->setText(QString());
            m_pForceNameButton->setCursor(Qt::PointingHandCursor);
            m_pForceNameButton->setFlat(true);
            m_pForceNameButton->setToolTip(m_strLabel);
            if (const CGenerator* pGenerator = CurveGenerator(&curve))
            {
                // The force's colour is packed red | green << 8 | blue << 16 | alpha << 24.
                const auto uiPacked = static_cast<uint32_t>(pGenerator->GetForceColorByName(m_strLabel.toStdString()));
                const uint32_t uiRgb = (uiPacked & 0xff000000u) | (uiPacked & 0xffu) << 16 |
                                       (uiPacked & 0xff00u) | (uiPacked >> 16 & 0xffu);
                m_pForceNameButton->setStyleSheet(
                    QStringLiteral("QPushButton { border-left:1px solid #%1; }").arg(uiRgb, 0, 16));
            }
            connect(m_pForceNameButton, SIGNAL(clicked()), this, SLOT(NameClick()));
            m_pForceNameButton->show();
        }
    }
    m_bWidgetsCreated = true;
}

bool CStiSpline::IsCurveOn(CSplineProperty& curve)
{
    const bool bSwitchedOff = m_pEnableCheck != nullptr && !m_pEnableCheck->isChecked();
    return !bSwitchedOff && curve.IsEnabled();
}

void CStiSpline::LayoutWidgets(CSplineProperty& curve)
{
    QRect rcBand = GetValueBand();
    const bool bActive = curve.IsEnabled();
    int nSwitchLeft = -1;
    if (m_pEnableCheck != nullptr)
    {
        const int nLeft = m_rcRow.left() + m_pToolbox->m_nLabelWidth + 4;
        m_pEnableCheck->setGeometry(QRect(QPoint(nLeft, m_rcRow.top() + 1), QPoint(nLeft + 23, m_rcRow.bottom() - 1)));
        m_pEnableCheck->setEnabled(bActive);
        rcBand.setLeft(nLeft + 24);
        nSwitchLeft = nLeft;
    }
    if (m_pEnableCombo != nullptr)
    {
        m_pEnableCombo->setGeometry(QRect(QPoint(rcBand.left(), rcBand.top()), QPoint(rcBand.left() + 48, rcBand.bottom())));
        m_pEnableCombo->setEnabled(bActive);
        nSwitchLeft = rcBand.left();
        rcBand.setLeft(rcBand.left() + 50);
    }
    if (m_pForceNameButton != nullptr && nSwitchLeft >= 0)
    {
        QRect rcName = m_rcRow;
        rcName.setRight(nSwitchLeft - 3);
        m_pForceNameButton->setGeometry(rcName);
    }
    const bool bOn = IsCurveOn(curve);
    const int W = rcBand.width();
    const int m = std::max(W / 4, 80);
    const bool bCompanion = m_pSlider != nullptr || m_pThumbWheel != nullptr;
    if (m_pWidget != nullptr)
    {
        const int nLeft = bCompanion ? rcBand.right() - m : rcBand.left();
        m_pWidget->setGeometry(QRect(QPoint(nLeft, rcBand.top()), QPoint(rcBand.right() - 24, rcBand.bottom())));
        m_pWidget->setEnabled(bOn);
    }
    const QRect rcCompanion(QPoint(rcBand.left(), rcBand.top()), QPoint(rcBand.right() - m - 4, rcBand.bottom()));
    const bool bRoom = m <= W - 20;
    if (m_pSlider != nullptr)
    {
        m_pSlider->setGeometry(rcCompanion);
        m_pSlider->setVisible(bRoom);
        m_pSlider->setEnabled(bOn);
    }
    if (m_pThumbWheel != nullptr)
    {
        m_pThumbWheel->setGeometry(rcCompanion.translated(0, 4));
        m_pThumbWheel->setVisible(bRoom);
        m_pThumbWheel->setEnabled(bOn);
    }
    if (m_pVarianceButton != nullptr)
    {
        m_pVarianceButton->setGeometry(QRect(QPoint(rcBand.right() - 20, rcBand.top()), QPoint(rcBand.right(), rcBand.bottom())));
        m_pVarianceButton->setEnabled(bOn);
    }
    // The column right of the value band holds the randomize button or the curve buttons.
    const int nColumnLeft = m_pWidget != nullptr ? rcBand.right() + 3 : m_rcRow.left() + m_pToolbox->m_nLabelWidth + 5;
    const int nColumnWidth = CScrollableToolbox::s_nValueMargin / 2 - 4 + 1;
    if (m_pRandomizeButton != nullptr)
        m_pRandomizeButton->setGeometry(QRect(nColumnLeft, m_rcRow.top(), nColumnWidth, m_rcRow.height()));
    const int nProfileShift = CScrollableToolbox::s_nValueMargin / 2 - 1;
    for (CSplineButton* pButton : {m_pParentCurveButton, m_pProfileCurveButton})
    {
        if (pButton == nullptr)
            continue;
        const int nLeft = nColumnLeft + (pButton == m_pProfileCurveButton ? nProfileShift : 0);
        pButton->setGeometry(QRect(QPoint(nLeft, m_rcRow.top() + 2),
                                   QPoint(nLeft + nColumnWidth - 1, m_rcRow.bottom() - 2)));
        pButton->setEnabled(bOn);
        if (m_pRandomizeButton != nullptr)
            pButton->hide();
    }
    for (QWidget* pWidget : {m_pWidget, static_cast<QWidget*>(m_pSlider), static_cast<QWidget*>(m_pThumbWheel),
                             static_cast<QWidget*>(m_pVarianceButton), static_cast<QWidget*>(m_pRandomizeButton),
                             static_cast<QWidget*>(m_pEnableCheck), static_cast<QWidget*>(m_pEnableCombo)})
        if (pWidget != nullptr)
            pWidget->lower();
}

void CStiSpline::LoadValues(CSplineProperty& curve)
{
    if (m_pSlider != nullptr)
        UpdateSlider(&curve, m_pSlider);
    const bool bNodeOwned = dynamic_cast<CNode*>(GetLiveOwner(&curve)) != nullptr;
    if (auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget);
        pField != nullptr && curve.HasOption(CSplineProperty::eOptionHasValue))
    {
        const bool bWhole = curve.HasOption(CSplineProperty::eOptionWholeNumber);
        pField->setValue(bWhole ? static_cast<double>(static_cast<int>(curve.m_fValue)) : curve.m_fValue);
        // A node's own value (an offset to the generator's) is highlighted.
        pField->setStyleSheet(bNodeOwned && curve.m_fValue != 0.0f
                                  ? c_strSplineHighlightSheet.arg(124).arg(117).arg(88).arg(QStringLiteral("CDoubleSpinBox"))
                                  : QString());
    }
    if (m_pVarianceButton != nullptr)
    {
        const QColor colVariance = QColor(84, 114, 153).darker(120);
        const QString strSheet = curve.m_fVariance != 0.0f ? c_strSplineHighlightSheet.arg(colVariance.red())
                                                                 .arg(colVariance.green())
                                                                 .arg(colVariance.blue())
                                                                 .arg(QStringLiteral("#VarianceButton"))
                                                           : QString();
        m_pVarianceButton->setIcon(QIcon());
        m_pVarianceButton->setText(QString());
        if (!curve.HasOption(CSplineProperty::eOptionHasValue))
        {
            m_pVarianceButton->setText(QStringLiteral("#"));
            m_pVarianceButton->setToolTip(QString::number(curve.m_fValue, 'g', 6));
        }
        else
        {
            const QString strText = VarianceButtonText(curve.m_fVariance);
            if (strText.isEmpty())
                m_pVarianceButton->setIcon(MakeSvgIcon(QStringLiteral("plus-minus")));
            else
                m_pVarianceButton->setText(strText);
            m_pVarianceButton->setToolTip(QString::number(curve.m_fVariance, 'g', 6));
        }
        m_pVarianceButton->setStyleSheet(strSheet);
    }
    if (m_pParentCurveButton != nullptr)
        m_pParentCurveButton->SetProperties(m_vecProperties, 0, CurvesDiffer(curve, false));
    if (m_pProfileCurveButton != nullptr)
        m_pProfileCurveButton->SetProperties(m_vecProperties, 1, CurvesDiffer(curve, true));
    if (m_pEnableCheck != nullptr)
        m_pEnableCheck->setChecked(curve.HasOption(CSplineProperty::eOptionEnabled));
    if (m_pEnableCombo != nullptr)
    {
        if (curve.m_nEnabledCombo == -1)
        {
            curve.m_nEnabledCombo = 0;
            curve.NotifyValuesChanged();
        }
        m_pEnableCombo->setCurrentIndex(curve.m_nEnabledCombo);
    }
}

bool CStiSpline::CurvesDiffer(CSplineProperty& curve, bool bProfile)
{
    const auto curveOf = [bProfile](CSplineProperty& property) -> const OxaBezierSpline* {
        if (bProfile)
        {
            property.AllocateProfileSpline();
            return property.GetProfileSpline();
        }
        property.EnsureParentSpline();
        return &property.m_vecParentSplines.front();
    };
    if (m_vecProperties.size() < 2)
        return false;
    const OxaBezierSpline* pReference = curveOf(curve);
    for (OxaProperty* pProperty : m_vecProperties)
    {
        CSplineProperty* pOther = AsCurve(pProperty);
        if (pOther == nullptr || pOther == &curve)
            continue;
        const std::vector<OxaBezierControlPoint>& vecA = pReference->GetControlPoints();
        const std::vector<OxaBezierControlPoint>& vecB = curveOf(*pOther)->GetControlPoints();
        if (vecA.size() != vecB.size())
            return true;
        float fDifference = 0.0f;
        for (size_t i = 0; i < vecA.size(); ++i)
            fDifference += std::fabs(vecA[i].position.x - vecB[i].position.x) +
                           std::fabs(vecA[i].position.y - vecB[i].position.y);
        if (fDifference > 0.001f)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Applying values

void CStiSpline::ValueChanged(double)
{
    // A drag applies every step at once, so the model follows it; typing waits for the end of the edit.
    if (!m_bUpdating && m_bInSpin)
        EditingFinished();
}

void CStiSpline::EditingFinished()
{
    CSplineProperty* pCurve = GetCurve();
    auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget);
    if (m_bUpdating || pCurve == nullptr || pField == nullptr)
        return;
    const float v = static_cast<float>(pField->value());
    g_pSysApp->ReleaseSubdivisionHold();
    if (!m_bInSpin)
        g_pSysApp->SaveUndoState(GetLiveOwner(pCurve), "property change", false);
    // A curve with only a variance part edits its variance.
    const bool bEditsValue = pCurve->HasOption(CSplineProperty::eOptionHasValue) ||
                             !pCurve->HasOption(CSplineProperty::eOptionHasVariance);
    m_bUpdating = true;
    float& fField = bEditsValue ? pCurve->m_fValue : pCurve->m_fVariance;
    if (v != fField)
    {
        fField = v;
        pCurve->NotifyValuesChanged();
    }
    pField->setValue(fField);
    pCurve->GetFloat(); // runs the owner's pending update
    if (m_pSlider != nullptr)
        UpdateSlider(pCurve, m_pSlider);
    m_bUpdating = false;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        CSplineProperty* pOther = AsCurve(pProperty);
        if (pOther == nullptr || pOther == pCurve)
            continue;
        if (!m_bInSpin)
            g_pSysApp->SaveUndoState(GetLiveOwner(pOther), "property change", false);
        float& fOther = pCurve->HasOption(CSplineProperty::eOptionHasValue) ? pOther->m_fValue : pOther->m_fVariance;
        const float fReference =
            pCurve->HasOption(CSplineProperty::eOptionHasValue) ? pCurve->m_fValue : pCurve->m_fVariance;
        if (fOther != fReference)
        {
            fOther = fReference;
            pOther->NotifyValuesChanged();
        }
        pOther->GetFloat();
    }
    g_pSysApp->RequestRedrawAll();
}

void CStiSpline::StartSpin()
{
    if (m_bUpdating)
        return;
    for (OxaProperty* pProperty : m_vecProperties)
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
    m_bInSpin = true;
}

void CStiSpline::EndSpin()
{
    m_bInSpin = false;
}

void CStiSpline::SlotSliderMoved(int)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(sender());
    if (m_bUpdating || pSlider == nullptr)
        return;
    float fLast = 0.0f;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        fLast = ApplySlider(pProperty, pSlider);
        pProperty->PrepareForRead();
    }
    g_pSysApp->ReleaseSubdivisionHold();
    if (auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget))
    {
        m_bUpdating = true;
        pField->setValue(fLast);
        m_bUpdating = false;
    }
}

void CStiSpline::SlotThumbWheelMoved(int nValue)
{
    if (m_bUpdating)
        return;
    auto* pWheel = qobject_cast<CThumbWheel*>(sender());
    if (pWheel == nullptr)
        pWheel = m_pThumbWheel;
    const int nSteps = pWheel != nullptr ? pWheel->GetStepCount() : 0;
    // A pixel of wheel travel is a hundredth (Shift: the wheel reports ten times the travel).
    const float d = static_cast<float>(nValue) / 100.0f;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        CSplineProperty* pCurve = AsCurve(pProperty);
        if (pCurve == nullptr)
            continue;
        const float fNew = pCurve->HasOption(CSplineProperty::eOptionWholeNumber)
                               ? pCurve->m_fValue + static_cast<float>(nSteps)
                               : pCurve->m_fValue + d;
        if (fNew != pCurve->m_fValue)
        {
            pCurve->m_fValue = fNew;
            pCurve->NotifyValuesChanged();
        }
        pCurve->GetFloat();
    }
    g_pSysApp->ReleaseSubdivisionHold();
    if (CSplineProperty* pCurve = GetCurve())
        if (auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget))
        {
            m_bUpdating = true;
            pField->setValue(pCurve->HasOption(CSplineProperty::eOptionWholeNumber)
                                 ? static_cast<double>(static_cast<int>(pCurve->m_fValue))
                                 : pCurve->m_fValue);
            m_bUpdating = false;
        }
    g_pSysApp->RequestRedrawAll();
}

void CStiSpline::Enable(bool bState)
{
    if (m_bUpdating)
        return;
    bool bRebuild = false;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        CSplineProperty* pCurve = AsCurve(pProperty);
        if (pCurve == nullptr)
            continue;
        g_pSysApp->SaveUndoState(GetLiveOwner(pCurve), "property change", false);
        pCurve->SetOption(CSplineProperty::eOptionEnabled, bState);
        pCurve->NotifyValuesChanged();
        pCurve->GetFloat();
        bRebuild = bRebuild || pCurve->HasOption(CSplineProperty::eOptionRebuildPaneOnEnable);
    }
    g_pSysApp->RefreshPropertyBar(bRebuild, false);
}

void CStiSpline::SlotEnabledComboChanged(int nValue)
{
    if (m_bUpdating)
        return;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        CSplineProperty* pCurve = AsCurve(pProperty);
        if (pCurve != nullptr && pCurve->HasOption(CSplineProperty::eOptionHasEnableChoice) &&
            pCurve->m_nEnabledCombo != nValue)
        {
            pCurve->m_nEnabledCombo = nValue;
            pCurve->NotifyValuesChanged();
        }
        pProperty->PrepareForRead();
    }
}

void CStiSpline::Randomize()
{
    if (m_bUpdating)
        return;
    const float r = static_cast<float>(std::rand() % 30000);
    for (OxaProperty* pProperty : m_vecProperties)
    {
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "randomize", false);
        if (CSplineProperty* pCurve = AsCurve(pProperty); pCurve != nullptr && pCurve->m_fValue != r)
        {
            pCurve->m_fValue = r;
            pCurve->NotifyValuesChanged();
        }
        pProperty->PrepareForRead();
    }
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CStiSpline::ValueVariance()
{
    if (CVarianceSettingsDialog* pDialog = CVarianceSettingsDialog::GetShared())
        pDialog->Open(m_vecProperties, QCursor::pos());
}

void CStiSpline::ParentCurve()
{
    OpenCurveEditor(m_pParentCurveButton, 1);
}

void CStiSpline::ProfileCurve()
{
    OpenCurveEditor(m_pProfileCurveButton, 2);
}

void CStiSpline::OpenCurveEditor(CSplineButton* pButton, int nKind)
{
    CSplineEditorDialog* pDialog = GetSharedSplineEditorDialog();
    if (pDialog == nullptr || pButton == nullptr)
        return;
    pDialog->Open(pButton->m_vecProperties, nKind, pButton->mapToGlobal(pButton->rect().topRight()), 1.0f);
}

void CStiSpline::NameClick()
{
    CSplineProperty* pCurve = GetCurve();
    if (m_bUpdating || pCurve == nullptr || GetLiveOwner(pCurve) == nullptr)
        return;
    CGenerator* pGenerator = CurveGenerator(pCurve);
    if (pGenerator == nullptr)
        return;
    const std::string strForce = CurveForceName(pCurve);
    std::vector<SForceBehavior> vecBehaviors;
    CForceObject* pForce = pGenerator->FindForceByName(strForce);
    if (pForce != nullptr && dynamic_cast<CGenerator*>(GetLiveOwner(pCurve)) != nullptr)
        pForce->GetBehaviors(vecBehaviors);
    if (vecBehaviors.size() <= 1)
    {
        pGenerator->SelectForceByName(strForce);
        return;
    }
    QMenu menu(m_pForceNameButton);
    menu.addAction(QStringLiteral("Select force"))->setData(-1);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Behavior"))->setEnabled(false);
    for (const SForceBehavior& behavior : vecBehaviors)
    {
        QAction* pAction = menu.addAction(QString::fromStdString(behavior.m_strName));
        pAction->setData(behavior.m_eForceAction);
        pAction->setCheckable(true);
        pAction->setChecked(behavior.m_eForceAction == pCurve->m_nForceBehaviorID);
    }
    QAction* pChosen = menu.exec(QCursor::pos());
    if (pChosen == nullptr)
        return;
    const int nData = pChosen->data().toInt();
    if (nData == -1)
    {
        pGenerator->SelectForceByName(strForce);
        return;
    }
    for (OxaProperty* pProperty : m_vecProperties)
        if (CSplineProperty* pOther = AsCurve(pProperty))
            pOther->m_nForceBehaviorID = nData;
    g_pSysApp->RefreshPropertyBar(true, false);
    if (CTreeModel* pModel = pGenerator->GetTreeModel())
        pModel->QueueObjectChange(pForce);
}
