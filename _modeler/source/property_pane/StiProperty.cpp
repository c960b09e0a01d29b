#include "property_pane/StiProperty.h"

#include "oxacommon/OxaMultiProperty.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/PropertySnapshot.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/PropertyRowGeometry.h"
#include "property_pane/ScrollableToolbox.h"
#include "widgets/SvgIconEngine.h"

#include <QAbstractSlider>
#include <QPainter>
#include <QPushButton>
#include <cfloat>
#include <cstring>

namespace
{
// The value shown on a slider and its limits; false for properties without a finite, non-empty range.
bool GetSliderValue(OxaProperty* pProperty, double& dValue, double& dLower, double& dUpper)
{
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        dValue = pSpline->m_fValue;
        dLower = pSpline->m_fValueMin;
        dUpper = pSpline->m_fValueMax;
    }
    else if (pProperty->GetType() == OxaProperty::eTypeReal)
    {
        dValue = pProperty->GetFloat();
        dLower = pProperty->GetMinimum();
        dUpper = pProperty->GetMaximum();
    }
    else
        return false;
    return dUpper < FLT_MAX && dLower > -FLT_MAX && dUpper > dLower;
}
} // namespace

void CStiProperty::RemoveMultiPropertyEntry(const std::vector<OxaProperty*>& vecProperties, int nEntry)
{
    for (OxaProperty* pProperty : vecProperties)
    {
        if (!pProperty->IsMultiProperty())
            continue;
        auto* pMulti = static_cast<OxaMultiProperty*>(pProperty);
        if (!pMulti->IsUserResizable() || pMulti->GetEntryCount() < 1)
            continue;
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "multiproperty change", false);
        pMulti->RemoveEntry(nEntry);
    }
}

OxaPropertyContainer* CStiProperty::GetLiveOwner(OxaProperty* pProperty)
{
    OxaPropertyContainer* pOwner = pProperty->GetOwner();
    return pOwner != nullptr && !pOwner->IsBeingDestroyed() ? pOwner : nullptr;
}

CStiProperty::CStiProperty() = default;
CStiProperty::~CStiProperty() = default;

OxaProperty* CStiProperty::GetProperty()
{
    return m_vecProperties.empty() ? nullptr : m_vecProperties.front();
}

void CStiProperty::Clear()
{
    m_vecProperties.clear();
    m_bMultiEntry = false;
    m_bUpdating = true; // the row ignores its widgets until it places them again
    CScrollableToolboxItem::Clear();
}

bool CStiProperty::IsActive(bool bRecursive)
{
    if (OxaProperty* pProperty = GetProperty(); pProperty != nullptr && pProperty->IsEnabled())
        return true;
    if (!bRecursive)
        return false;
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        if (auto* pRow = qobject_cast<CStiProperty*>(pChild); pRow != nullptr && pRow->IsActive(true))
            return true;
    return false;
}

void CStiProperty::Paint(QPainter* pPainter, int nDepth)
{
    if (!(m_rcFull.bottom() > m_pToolbox->m_nStackTop && m_rcFull.top() < m_pToolbox->m_nStackBottom))
        return;
    if (!HasChildren() || (m_bCollapsed && !m_pToolbox->IsGroupStacking()))
    {
        CScrollableToolboxItem::Paint(pPainter, nDepth);
        return;
    }
    const int r = CScrollableToolbox::Scaled(6);
    if (nDepth == 0 || m_bMultiEntry)
    {
        const int nRight = m_rcFull.right() - (m_bMultiEntry ? m_pToolbox->m_nIndent / 2 : 0);
        const int nTop = std::max(m_rcFull.top(), m_pToolbox->m_nStackTop - r);
        const int nBottom = std::min(m_rcFull.bottom(), m_pToolbox->m_nStackBottom + r);
        pPainter->save();
        pPainter->setPen(Qt::NoPen);
        pPainter->setBrush(m_bMultiEntry ? QColor(0x40, 0x40, 0x40) : QColor(0x4f, 0x4f, 0x4f));
        pPainter->drawRoundedRect(QRect(QPoint(m_rcFull.left(), nTop), QPoint(nRight, nBottom)), r, r);
        pPainter->restore();
        return;
    }
    pPainter->save();
    pPainter->setPen(QColor(0x3d, 0x3d, 0x3d));
    pPainter->drawLine(m_rcFull.left() - (nDepth == 1 ? m_pToolbox->m_nIndent : 0), m_rcFull.top(), m_rcFull.right(),
                       m_rcFull.top());
    pPainter->setPen(IsActive(true) ? QColor(255, 255, 255, 200 - 10 * nDepth) : QColor(120, 120, 120));
    QFont font = pPainter->font();
    const float fScale = g_pSysApp->GetDevicePixelRatio(false);
    font.setPixelSize(static_cast<int>(std::max(font.pixelSize(), 13 - nDepth) * fScale + 0.5f));
    font.setWeight(static_cast<QFont::Weight>(std::max(500, 800 - 100 * nDepth)));
    pPainter->setFont(font);
    pPainter->drawText(m_rcRow.translated(0, 3), Qt::AlignLeft | Qt::AlignTop, m_strLabel);
    pPainter->restore();
}

void CStiProperty::PaintLabel(QPainter* pPainter)
{
    if (!IsRowVisible())
        return;
    pPainter->save();
    if (!IsActive(true))
        pPainter->setPen(QColor(120, 120, 120));
    else if (this == m_pToolbox->m_pHoverItem)
        pPainter->setPen(QColor(211, 172, 125));
    else if (this == m_pToolbox->m_pHighlightedItem)
        pPainter->setPen(QColor(255, 255, 0));
    const int nWidth = m_pToolbox->m_nLabelWidth + 1;
    const QString strText = pPainter->fontMetrics().elidedText(m_strLabel, Qt::ElideRight, nWidth);
    pPainter->drawText(QRect(m_rcRow.left(), m_rcRow.top(), nWidth, m_rcRow.height()),
                       Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, strText);
    pPainter->restore();
}

void CStiProperty::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    m_bUpdating = true;
    if (m_bMultiEntry)
    {
        if (m_pWidget == nullptr)
        {
            QPushButton* pDelete = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("PropertyDelete"));
            pDelete->setIcon(MakeSvgIcon(QStringLiteral("x"), QColor(0xf2, 0xf2, 0xf2)));
            pDelete->show();
            connect(pDelete, &QPushButton::clicked, this, &CStiProperty::PressedMultipropDelete);
            m_pWidget = pDelete;
        }
        const int d = CScrollableToolbox::Scaled(16);
        m_pWidget->setGeometry(QRect(QPoint(m_rcRow.right() - 2 * d, m_rcRow.bottom() - d),
                                     QPoint(m_rcRow.right() - d, m_rcRow.bottom())));
        m_pWidget->lower();
    }
    else
        CScrollableToolboxItem::PlaceWidgets(nDepth, bRefreshValues);
    m_bUpdating = false;
}

QRect CStiProperty::GetValueBand() const
{
    return QRect(QPoint(m_rcRow.left() + m_pToolbox->m_nLabelWidth + 5, m_rcRow.top() + 1),
                 QPoint(m_rcRow.right() - (m_pToolbox->m_nRightMargin + CScrollableToolbox::s_nValueMargin),
                        m_rcRow.bottom() - 1));
}

bool CStiProperty::BeginValuePlacement(int nDepth, bool& bRefresh, bool bTakePending, QWidget* pSecond)
{
    if (m_rcRow.bottom() <= m_pToolbox->m_nStackTop || m_rcRow.top() >= m_pToolbox->m_nStackBottom)
    {
        for (QWidget* pWidget : {m_pWidget, pSecond})
            if (pWidget != nullptr)
                pWidget->hide();
        m_bRefreshPending = m_bRefreshPending || bRefresh;
        return false;
    }
    for (QWidget* pWidget : {m_pWidget, pSecond})
        if (pWidget != nullptr)
            pWidget->show();
    if (bTakePending)
        bRefresh = bRefresh || m_bRefreshPending;
    m_bRefreshPending = false;
    m_bUpdating = true;
    if (nDepth < 1 || HasChildren() || m_vecProperties.empty())
    {
        CStiProperty::PlaceWidgets(nDepth, false);
        m_bUpdating = false;
        return false;
    }
    return true;
}

void CStiProperty::PressedMultipropDelete()
{
    if (m_bUpdating || m_pParent == nullptr)
        return;
    auto* pGroup = qobject_cast<CStiProperty*>(m_pParent);
    if (pGroup == nullptr)
        return;
    const int k = static_cast<int>(m_pParent->m_lstSubItems.indexOf(this));
    if (k < 0)
        return;
    RemoveMultiPropertyEntry(pGroup->m_vecProperties, k);
    g_pSysApp->RefreshPropertyBar(true, true);
    g_pSysApp->RequestRedrawAll();
}

void CStiProperty::CopyValues(std::vector<SPropertySnapshot>& vecSnapshots)
{
    if (OxaProperty* pProperty = GetProperty())
    {
        if (pProperty->IsSplineProperty())
            static_cast<CSplineProperty*>(pProperty)->AllocateProfileSpline();
        AppendPropertySnapshot(pProperty, vecSnapshots);
        // The paste compares display names, so the copy is named by what the row shows.
        vecSnapshots.back().m_strName = pProperty->GetDisplayName();
    }
    CScrollableToolboxItem::CopyValues(vecSnapshots);
}

bool CStiProperty::HasSliderRange(OxaProperty* pProperty)
{
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        if (pSpline->HasOption(CSplineProperty::eOptionWholeNumber))
            return false;
        return pSpline->m_fValueMax < FLT_MAX && pSpline->m_fValueMin > -FLT_MAX &&
               pSpline->m_fValueMin <= pSpline->m_fValue && pSpline->m_fValue <= pSpline->m_fValueMax;
    }
    return pProperty->GetType() == OxaProperty::eTypeReal && pProperty->GetMaximum() < FLT_MAX &&
           pProperty->GetMinimum() > -FLT_MAX;
}

void CStiProperty::UpdateSlider(OxaProperty* pProperty, QAbstractSlider* pSlider)
{
    double v, lo, hi;
    if (!GetSliderValue(pProperty, v, lo, hi))
        return;
    const double t = (v - lo) / (hi - lo);
    pSlider->setValue(static_cast<int>((pSlider->maximum() - pSlider->minimum()) * t + pSlider->minimum() + 0.5));
    pSlider->setToolTip(QString::number(v, 'g', 6));
}

float CStiProperty::ApplySlider(OxaProperty* pProperty, QAbstractSlider* pSlider)
{
    double dCurrent, lo, hi;
    if (!GetSliderValue(pProperty, dCurrent, lo, hi) || pSlider->maximum() <= pSlider->minimum())
        return 0.0f;
    const float v = static_cast<float>(lo + (hi - lo) * (pSlider->value() - pSlider->minimum()) /
                                                (pSlider->maximum() - pSlider->minimum()));
    if (pProperty->IsSplineProperty())
    {
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        if (v != pSpline->m_fValue)
        {
            pSpline->m_fValue = v;
            pSpline->NotifyValuesChanged();
        }
        return v;
    }
    if (static_cast<float>(dCurrent) != v)
    {
        const float fClamped = std::min(std::max(v, static_cast<float>(lo)), static_cast<float>(hi));
        uint32_t uiWord;
        std::memcpy(&uiWord, &fClamped, sizeof(uiWord));
        pProperty->SetValueWord(uiWord);
        if (OxaPropertyContainer* pOwner = GetLiveOwner(pProperty); pOwner != nullptr && pProperty->IsNotifying())
        {
            pProperty->SetChanged(true);
            pOwner->NotifyPropertyChanged(pOwner->IsActionProperty(pProperty) ? OxaPropertyContainer::eNotifyAction
                                                                              : OxaPropertyContainer::eNotifyChanged,
                                          pProperty);
        }
    }
    pProperty->GetFloat(); // applies the owner's pending changes
    return v;
}

// ---------------------------------------------------------------------------------------------------------------
// Multi-group row

void CStiMultiGroup::Clear()
{
    m_pRemoveButton = nullptr;
    CStiProperty::Clear();
}

void CStiMultiGroup::Paint(QPainter* pPainter, int nDepth)
{
    if (!(m_rcFull.bottom() > m_pToolbox->m_nStackTop && m_rcFull.top() < m_pToolbox->m_nStackBottom))
        return;
    pPainter->save();
    pPainter->setPen(QColor(0x3d, 0x3d, 0x3d));
    pPainter->drawLine(m_rcFull.left() - (nDepth == 1 ? m_pToolbox->m_nIndent : 0), m_rcFull.top(), m_rcFull.right(),
                       m_rcFull.top());
    pPainter->restore();
    if (m_bMultiEntry)
        return;
    pPainter->save();
    if (!IsActive(true))
        pPainter->setPen(QColor(120, 120, 120));
    else if (nDepth > 0)
        pPainter->setPen(QColor(255, 255, 255, 200 - 10 * nDepth));
    QFont font = pPainter->font();
    const float fScale = g_pSysApp->GetDevicePixelRatio(false);
    font.setPixelSize(static_cast<int>(std::max(font.pixelSize(), 13 - nDepth) * fScale + 0.5f));
    const int nWeight = 800 - 100 * nDepth;
    font.setWeight(static_cast<QFont::Weight>(nWeight < 501 ? 500 : nWeight));
    pPainter->setFont(font);
    pPainter->drawText(m_rcRow.translated(0, 3), Qt::AlignLeft | Qt::AlignTop, m_strLabel);
    pPainter->restore();
}

void CStiMultiGroup::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    const auto markEntries = [this]() {
        for (CScrollableToolboxItem* pChild : m_lstSubItems)
            if (auto* pEntry = qobject_cast<CStiProperty*>(pChild))
                pEntry->m_bMultiEntry = true;
    };
    if (m_rcRow.bottom() <= m_pToolbox->m_nStackTop || m_rcRow.top() >= m_pToolbox->m_nStackBottom)
    {
        for (QWidget* pButton : {m_pWidget, static_cast<QWidget*>(m_pRemoveButton)})
            if (pButton != nullptr)
                pButton->hide();
        m_bRefreshPending = m_bRefreshPending || bRefreshValues;
        markEntries();
        return;
    }
    for (QWidget* pButton : {m_pWidget, static_cast<QWidget*>(m_pRemoveButton)})
        if (pButton != nullptr)
            pButton->show();
    m_bRefreshPending = false;
    m_bUpdating = true;
    if (nDepth <= 0 || m_vecProperties.empty())
    {
        // Without a group above it the row is a plain top-level group: no buttons, no entry panels.
        CStiProperty::PlaceWidgets(nDepth, false);
        m_bUpdating = false;
        return;
    }
    if (m_pWidget == nullptr && m_pRemoveButton == nullptr)
    {
        QPushButton* pAdd = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("PropertyAdd"));
        pAdd->setIcon(MakeSvgIcon(QStringLiteral("plus")));
        pAdd->setText(QString());
        pAdd->show();
        connect(pAdd, SIGNAL(clicked()), this, SLOT(PressedPlus()));
        m_pWidget = pAdd;
        m_pRemoveButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("PropertyRemove"));
        m_pRemoveButton->setIcon(MakeSvgIcon(QStringLiteral("minus")));
        m_pRemoveButton->setText(QString());
        m_pRemoveButton->show();
        connect(m_pRemoveButton, SIGNAL(clicked()), this, SLOT(PressedMinus()));
    }
    QRect rcAdd, rcRemove;
    GetMultiGroupButtonAreas(m_rcRow, g_pSysApp->GetDevicePixelRatio(false), rcAdd, rcRemove);
    if (m_pWidget != nullptr)
    {
        m_pWidget->setGeometry(rcAdd);
        m_pWidget->lower();
    }
    if (m_pRemoveButton != nullptr)
    {
        m_pRemoveButton->setGeometry(rcRemove);
        m_pRemoveButton->lower();
    }
    markEntries();
    m_bUpdating = false;
}

void CStiMultiGroup::PressedPlus()
{
    if (m_bUpdating)
        return;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        if (!pProperty->IsMultiProperty())
            continue;
        auto* pMulti = static_cast<OxaMultiProperty*>(pProperty);
        const int nMaximum = pMulti->GetMaximumEntries();
        if (!pMulti->IsUserResizable() || (nMaximum >= 0 && pMulti->GetEntryCount() >= nMaximum))
        {
            g_pSysApp->Print("<warning> Max number of children groups has been reached [%d]\n", nMaximum);
            continue;
        }
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "multiproperty change", false);
        pMulti->AppendEntry();
    }
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
}

void CStiMultiGroup::PressedMinus()
{
    if (m_bUpdating)
        return;
    RemoveMultiPropertyEntry(m_vecProperties, -1);
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
}
