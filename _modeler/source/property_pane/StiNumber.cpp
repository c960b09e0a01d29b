#include "property_pane/StiNumber.h"

#include "asset_panes/AssetMaterialPane.h"
#include "asset_panes/AssetMeshPane.h"

#include "assets/Assets.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/GrovanithBaseObject.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "shell/mainwindow.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QEvent>
#include <QPushButton>
#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The style of a highlighted value: a node's own value that differs from the generator's (an offset or choice).
const QString c_strNumberHighlightSheet = QStringLiteral(" %4 { background:rgb(%1,%2,%3); } ");

bool NumberRowNameContains(OxaProperty* pProperty, const char* szText)
{
    return pProperty->GetName().find(szText) != std::string::npos;
}

bool IsEnumerationProperty(OxaProperty* pProperty)
{
    std::vector<std::string> vecTexts;
    std::vector<int> vecValues;
    pProperty->GetComboLists(vecTexts, vecValues);
    return pProperty->GetType() == OxaProperty::eTypeInteger && !vecTexts.empty();
}

bool IsNodeOwnedProperty(OxaProperty* pProperty)
{
    return dynamic_cast<CNode*>(CStiProperty::GetLiveOwner(pProperty)) != nullptr;
}

// The combo text of an item: without its leading underscores (they only order the list).
QString ComboItemText(const std::string& strText)
{
    const size_t nFirst = strText.find_first_not_of('_');
    return QString::fromStdString(nFirst == std::string::npos ? std::string() : strText.substr(nFirst));
}
} // namespace

int AddIntegerSteps(const OxaProperty& property, int nValue, int nSteps)
{
    return property.ClampToIntegerRange(static_cast<int64_t>(nValue) + nSteps);
}

CStiNumber::CStiNumber() = default;
CStiNumber::~CStiNumber() = default;

bool CStiNumber::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched != nullptr && pWatched == m_pSlider && pEvent->type() == QEvent::Wheel)
    {
        pEvent->ignore();
        return true;
    }
    return false;
}

void CStiNumber::Clear()
{
    if (m_pSlider != nullptr)
        m_pSlider->removeEventFilter(this);
    CStiProperty::Clear();
    m_pRandomizeButton = nullptr;
    m_pMaskLabel = nullptr;
    m_pThumbWheel = nullptr;
    m_pSlider = nullptr;
    m_bInSpin = false;
}

QWidget* CStiNumber::GetFocusWidget()
{
    return m_pWidget;
}

void CStiNumber::CycleValue()
{
    auto* pCombo = qobject_cast<CNoWheelComboBox*>(m_pWidget);
    if (pCombo == nullptr || m_bUpdating || pCombo->count() == 0)
        return;
    // A separator is no choice: it would store nothing meaningful.
    int nNext = pCombo->currentIndex();
    for (int i = 0; i < pCombo->count(); ++i)
    {
        nNext = nNext + 1 >= pCombo->count() ? 0 : nNext + 1;
        if (pCombo->itemData(nNext, Qt::AccessibleDescriptionRole).toString() != QStringLiteral("separator"))
            break;
    }
    pCombo->setCurrentIndex(nNext);
}

// ---------------------------------------------------------------------------------------------------------------
// Widgets

void CStiNumber::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    QWidget* const apOwn[] = {m_pWidget, m_pRandomizeButton, m_pMaskLabel, m_pSlider, m_pThumbWheel};
    if (m_rcRow.bottom() < m_pToolbox->m_nStackTop || m_rcRow.top() > m_pToolbox->m_nStackBottom)
    {
        // Behind the stacked headers or out of the view: the values load when the row shows again.
        for (QWidget* pWidget : apOwn)
            if (pWidget != nullptr)
                pWidget->hide();
        m_bRefreshPending = m_bRefreshPending || bRefreshValues;
        return;
    }
    for (QWidget* pWidget : {m_pWidget, static_cast<QWidget*>(m_pRandomizeButton), static_cast<QWidget*>(m_pMaskLabel)})
        if (pWidget != nullptr)
            pWidget->show();
    bRefreshValues = bRefreshValues || m_bRefreshPending;
    m_bRefreshPending = false;
    m_bUpdating = true;

    if (nDepth <= 0 || HasChildren() || GetProperty() == nullptr)
    {
        CStiProperty::PlaceWidgets(nDepth, false);
        m_bUpdating = false;
        return;
    }
    if (m_pWidget == nullptr)
    {
        CreateWidgets();
        bRefreshValues = true;
    }
    LayoutWidgets();
    if (bRefreshValues)
        LoadValues();
    m_bUpdating = false;
}

void CStiNumber::CreateWidgets()
{
    OxaProperty* pFirst = GetProperty();
    if (IsEnumerationProperty(pFirst))
    {
        auto* pCombo = m_pToolbox->AcquireWidget<CNoWheelComboBox>(QStringLiteral("PropertyCombo"));
        connect(pCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(ComboChange(int)));
        m_pWidget = pCombo;
        if (NumberRowNameContains(pFirst, "Masks:"))
        {
            m_pMaskLabel = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("MaskLabel"));
            m_pMaskLabel->setText(QString());
            m_pMaskLabel->show();
            m_pMaskLabel->setCursor(Qt::PointingHandCursor);
            m_pMaskLabel->setFlat(true);
            m_pMaskLabel->setToolTip(m_strLabel);
            connect(m_pMaskLabel, SIGNAL(clicked()), this, SLOT(NameClick()));
        }
        pCombo->show();
        return;
    }

    auto* pField = m_pToolbox->AcquireWidget<CDoubleSpinBox>(QStringLiteral("PropertyNumber"));
    if (pFirst->GetType() == OxaProperty::eTypeReal)
    {
        pField->setDecimals(3);
        pField->setSingleStep(0.001);
        pField->setRange(-3.4028234663852886e38, 3.4028234663852886e38);
    }
    else
    {
        pField->setDecimals(0);
        pField->setSingleStep(1.0);
        pField->setRange(-2147483647.0, 2147483647.0);
    }
    // The property's own limits apply when the value is stored, not while it is dragged.
    pField->SetSoftLimits(-FLT_MAX, FLT_MAX);
    connect(pField, SIGNAL(valueChanged(double)), this, SLOT(ValueChanged(double)));
    connect(pField, SIGNAL(editingFinished()), this, SLOT(EditingFinished()));
    connect(pField, SIGNAL(StartSpin()), this, SLOT(StartSpin()));
    connect(pField, SIGNAL(EndSpin()), this, SLOT(EndSpin()));
    m_pWidget = pField;

    OxaPropertyContainer* pOwner = GetLiveOwner(pFirst);
    auto* pObject = dynamic_cast<CGrovanithBaseObject*>(pOwner);
    if (pObject != nullptr && pObject->IsRandomSeedProperty(pFirst))
    {
        m_pRandomizeButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("RandomizeButton"));
        m_pRandomizeButton->setIcon(MakeSvgIcon(QStringLiteral("dice-five")));
        m_pRandomizeButton->show();
        connect(m_pRandomizeButton, SIGNAL(clicked()), this, SLOT(Randomize()));
    }
    else if (m_bShowSlider && HasSliderRange(pFirst))
    {
        m_pSlider = m_pToolbox->AcquireWidget<CClickSlider>(QStringLiteral("PropertySlider"));
        m_pSlider->installEventFilter(this);
        m_pSlider->setRange(0, 1000);
        m_pSlider->setOrientation(Qt::Horizontal);
        m_pSlider->setTracking(true);
        connect(m_pSlider, SIGNAL(sliderPressed()), this, SLOT(StartSpin()));
        connect(m_pSlider, SIGNAL(sliderReleased()), this, SLOT(EndSpin()));
        connect(m_pSlider, SIGNAL(valueChanged(int)), this, SLOT(SlotSliderMoved(int)));
        m_pSlider->show();
    }
    else if (m_bShowSlider)
    {
        m_pThumbWheel = m_pToolbox->AcquireWidget<CThumbWheel>(QStringLiteral("PropertyThumbWheel"));
        connect(m_pThumbWheel, SIGNAL(SignalStartSpin()), this, SLOT(StartSpin()));
        connect(m_pThumbWheel, SIGNAL(SignalEndSpin()), this, SLOT(EndSpin()));
        connect(m_pThumbWheel, SIGNAL(SignalValueChanged(int)), this, SLOT(SlotThumbWheelMoved(int)));
        m_pThumbWheel->show();
    }
    pField->show();
}

void CStiNumber::LayoutWidgets()
{
    const QRect rcBand = GetValueBand();
    const int W = rcBand.width();
    // The companion's share: a quarter of the band, at least a 60-pixel field and the 20-pixel button column.
    const int m = std::max(W / 4, 80);
    const bool bCompanion = m_pSlider != nullptr || m_pThumbWheel != nullptr;
    const int nValueLeft = bCompanion ? rcBand.right() - m : rcBand.left();
    m_pWidget->setGeometry(QRect(QPoint(nValueLeft, rcBand.top()), QPoint(rcBand.right() - 24, rcBand.bottom())));
    const QRect rcCompanion(QPoint(rcBand.left(), rcBand.top()), QPoint(rcBand.right() - m - 4, rcBand.bottom()));
    const bool bRoom = m <= W - 20;
    if (m_pSlider != nullptr)
    {
        m_pSlider->setGeometry(rcCompanion);
        m_pSlider->setVisible(bRoom);
    }
    if (m_pThumbWheel != nullptr)
    {
        m_pThumbWheel->setGeometry(rcCompanion.translated(0, 4));
        m_pThumbWheel->setVisible(bRoom);
    }
    if (m_pMaskLabel != nullptr)
    {
        QRect rcLabel = m_rcRow;
        rcLabel.setRight(m_pToolbox->m_nLabelWidth + 3);
        m_pMaskLabel->setGeometry(rcLabel);
    }
    if (m_pRandomizeButton != nullptr)
        m_pRandomizeButton->setGeometry(
            QRect(QPoint(rcBand.right() - 20, rcBand.top()), QPoint(rcBand.right() + 2, rcBand.bottom())));

    const bool bActive = GetProperty()->IsEnabled();
    for (QWidget* pWidget : {m_pWidget, static_cast<QWidget*>(m_pSlider), static_cast<QWidget*>(m_pThumbWheel),
                             static_cast<QWidget*>(m_pRandomizeButton)})
    {
        if (pWidget == nullptr)
            continue;
        pWidget->setEnabled(bActive);
        pWidget->lower();
    }
}

void CStiNumber::SetHighlight(bool bHighlight)
{
    // The selector names the numeric field: an enumeration combo keeps its look.
    m_pWidget->setStyleSheet(bHighlight ? c_strNumberHighlightSheet.arg(124).arg(117).arg(88).arg(QStringLiteral("CDoubleSpinBox"))
                                        : QString());
}

void CStiNumber::LoadValues()
{
    OxaProperty* pFirst = GetProperty();
    if (auto* pCombo = qobject_cast<CNoWheelComboBox*>(m_pWidget))
    {
        pCombo->clear();
        std::vector<std::string> vecTexts;
        std::vector<int> vecValues;
        pFirst->GetComboLists(vecTexts, vecValues);
        const int nValue = pFirst->GetClampedInt();
        int nCurrent = 0;
        for (size_t i = 0; i < vecTexts.size(); ++i)
        {
            if (vecTexts[i] == "-")
            {
                pCombo->insertSeparator(9999);
                continue;
            }
            const int nItemValue = i < vecValues.size() ? vecValues[i] : static_cast<int>(i);
            pCombo->addItem(ComboItemText(vecTexts[i]), nItemValue);
            if (nItemValue == nValue)
                nCurrent = static_cast<int>(i);
        }
        if (NumberRowNameContains(pFirst, ":Material"))
            pCombo->addItem(QStringLiteral("----Import new material----"), c_nImportMaterialEntry);
        else if (NumberRowNameContains(pFirst, ":Geometry") && !NumberRowNameContains(pFirst, "Generation:") &&
                 !NumberRowNameContains(pFirst, "Kill action"))
            pCombo->addItem(QStringLiteral("----Import new mesh----"), c_nImportMeshEntry);
        pCombo->setCurrentIndex(nCurrent);
        SetHighlight(IsNodeOwnedProperty(pFirst) && nCurrent != 0);
        return;
    }
    auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget);
    if (pField == nullptr)
        return;
    bool bNonZero;
    if (pFirst->GetType() == OxaProperty::eTypeInteger)
    {
        const int nValue = pFirst->GetClampedInt();
        pField->setValue(nValue);
        bNonZero = nValue != 0;
    }
    else
    {
        const float fValue = static_cast<float>(pFirst->GetFloat());
        pField->setValue(fValue);
        bNonZero = fValue != 0.0f;
    }
    SetHighlight(IsNodeOwnedProperty(pFirst) && bNonZero);
    if (m_pSlider != nullptr)
        UpdateSlider(pFirst, m_pSlider);
}

void CStiNumber::ShowFirstValue()
{
    auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget);
    OxaProperty* pFirst = GetProperty();
    if (pField == nullptr || pFirst == nullptr)
        return;
    m_bUpdating = true;
    if (pFirst->GetType() == OxaProperty::eTypeInteger)
        pField->setValue(pFirst->GetClampedInt());
    else
        pField->setValue(static_cast<float>(pFirst->GetFloat()));
    m_bUpdating = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Applying values

void CStiNumber::StoreInteger(OxaProperty* pProperty, int nValue)
{
    // Stores only a changed value, clamped, and notifies the owner as every setter does.
    pProperty->SetClampedInt(nValue);
    pProperty->PrepareForRead(); // snaps an enumeration onto its items
}

void CStiNumber::ValueChanged(double)
{
    // A drag applies every step at once, so the model follows it; typing waits for the end of the edit.
    if (!m_bUpdating && m_bInSpin)
        EditingFinished();
}

void CStiNumber::EditingFinished()
{
    auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget);
    if (m_bUpdating || pField == nullptr)
        return;
    const double v = pField->value();
    const int n = static_cast<int>(v);
    for (OxaProperty* pProperty : m_vecProperties)
    {
        // One step per object and edit, changed or not; a drag recorded its steps at the press.
        if (!m_bInSpin)
            g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
        if (pProperty->GetType() == OxaProperty::eTypeInteger)
            StoreInteger(pProperty, n);
        else
        {
            pProperty->SetAsFloat(v);
            pProperty->GetFloat(); // runs the owner's pending update
        }
    }
    g_pSysApp->ReleaseSubdivisionHold();

    OxaProperty* pFirst = GetProperty();
    m_bUpdating = true;
    if (pFirst->GetType() == OxaProperty::eTypeInteger)
    {
        const int nStored = pFirst->GetClampedInt();
        if (nStored != n)
            pField->setValue(nStored);
    }
    else
        pField->setValue(static_cast<float>(pFirst->GetFloat()));
    m_bUpdating = false;

    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(false, false);
}

void CStiNumber::StartSpin()
{
    if (m_bUpdating)
        return;
    for (OxaProperty* pProperty : m_vecProperties)
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
    m_bInSpin = true;
}

void CStiNumber::EndSpin()
{
    m_bInSpin = false;
}

int CStiNumber::ImportAsset(int nEntry)
{
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
    if (pModel == nullptr)
        return -1;
    const bool bMesh = nEntry == c_nImportMeshEntry;
    auto names = [pModel, bMesh]() {
        std::vector<SAssetEntry> vecNames;
        if (bMesh)
            pModel->GetAssets().GetMeshNames(vecNames);
        else
            pModel->GetAssets().GetMaterialNames(vecNames);
        return vecNames;
    };
    const std::vector<SAssetEntry> vecBefore = names();
    // The pane's import adds to the library.
    if (auto* pMain = dynamic_cast<MainWindow*>(g_pSysApp); pMain != nullptr)
    {
        if (bMesh && pMain->GetMeshPane() != nullptr)
            pMain->GetMeshPane()->AddSpecial();
        else if (!bMesh && pMain->GetMaterialPane() != nullptr)
            pMain->GetMaterialPane()->AddSpecial();
    }
    const std::vector<SAssetEntry> vecAfter = names();
    return vecAfter.size() > vecBefore.size() ? vecAfter[vecBefore.size()].ID : -1;
}

void CStiNumber::ComboChange(int iItem)
{
    auto* pCombo = qobject_cast<CNoWheelComboBox*>(m_pWidget);
    if (m_bUpdating || pCombo == nullptr || GetProperty() == nullptr)
        return;
    int a = pCombo->itemData(iItem).toInt();
    if (a == c_nImportMeshEntry || a == c_nImportMaterialEntry)
    {
        const char* szKind = a == c_nImportMeshEntry ? ":Geometry" : ":Material";
        const int nNew = NumberRowNameContains(GetProperty(), szKind) ? ImportAsset(a) : -1;
        if (nNew < 0)
        {
            // Nothing was added: the rebuild puts the combo back on the stored choice, which stays.
            g_pSysApp->RefreshPropertyBar(true, false);
            return;
        }
        a = nNew;
    }
    for (OxaProperty* pProperty : m_vecProperties)
    {
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
        StoreInteger(pProperty, a);
    }
    g_pSysApp->ReleaseSubdivisionHold();
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CStiNumber::Randomize()
{
    if (m_bUpdating)
        return;
    // One seed for every selected object.
    const int r = std::rand() % 30000;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "randomize", false);
        StoreInteger(pProperty, r);
    }
    g_pSysApp->RefreshPropertyBar(false, false);
    g_pSysApp->RequestRedrawAll();
}

void CStiNumber::NameClick()
{
    OxaProperty* pFirst = GetProperty();
    if (m_bUpdating || pFirst == nullptr)
        return;
    const int nMask = pFirst->GetClampedInt();
    if (nMask == 0)
        return;
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->ShowAsset(4, nMask, false);
}

void CStiNumber::SlotSliderMoved(int)
{
    auto* pSlider = qobject_cast<QAbstractSlider*>(sender());
    if (m_bUpdating || pSlider == nullptr)
        return;
    // The press recorded the undo steps; the release ends the drag, so no refresh is asked for here.
    for (OxaProperty* pProperty : m_vecProperties)
    {
        ApplySlider(pProperty, pSlider);
        pProperty->PrepareForRead();
    }
    g_pSysApp->ReleaseSubdivisionHold();
    auto* pField = qobject_cast<CDoubleSpinBox*>(m_pWidget);
    if (pField != nullptr && !m_vecProperties.empty())
    {
        m_bUpdating = true;
        pField->setValue(static_cast<float>(m_vecProperties.back()->GetFloat()));
        m_bUpdating = false;
    }
}

void CStiNumber::SlotThumbWheelMoved(int nValue)
{
    if (m_bUpdating)
        return;
    auto* pWheel = qobject_cast<CThumbWheel*>(sender());
    if (pWheel == nullptr)
        pWheel = m_pThumbWheel;
    const int nSteps = pWheel != nullptr ? pWheel->GetStepCount() : 0;
    // A pixel of wheel travel is a hundredth (Shift: the wheel reports ten times the travel).
    const double d = nValue / 100.0;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        if (pProperty->GetType() == OxaProperty::eTypeInteger)
            StoreInteger(pProperty, AddIntegerSteps(*pProperty, pProperty->GetClampedInt(), nSteps));
        else
        {
            pProperty->SetAsFloat(pProperty->GetFloat() + d);
            pProperty->GetFloat();
        }
    }
    g_pSysApp->ReleaseSubdivisionHold();
    ShowFirstValue();
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(false, false);
}
