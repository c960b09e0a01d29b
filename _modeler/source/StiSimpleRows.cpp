#include "StiSimpleRows.h"

#include "ScrollableToolbox.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <vector>

namespace
{
// The container a row's edit is recorded for: none while it is being destroyed.
OxaPropertyContainer* SimpleRowOwner(OxaProperty* pProperty)
{
    OxaPropertyContainer* pOwner = pProperty->GetOwner();
    return pOwner != nullptr && !pOwner->IsBeingDestroyed() ? pOwner : nullptr;
}

// The value area right of the label (inclusive edges); bNarrow leaves room for a number row's extra button.
QRect SimpleRowValueArea(const CScrollableToolboxItem& row, bool bNarrow)
{
    const CScrollableToolbox& toolbox = *row.m_pToolbox;
    int nRight = row.m_rcRow.right() - (toolbox.m_nRightMargin + CScrollableToolbox::s_nValueMargin);
    if (bNarrow)
        nRight -= CScrollableToolbox::Scaled(20) + 4;
    return QRect(QPoint(row.m_rcRow.left() + toolbox.m_nLabelWidth + 5, row.m_rcRow.top() + 1),
                 QPoint(nRight, row.m_rcRow.bottom() - 1));
}

// The frame shared by every simple row. False when the row-specific placement is to be skipped: the row is out
// of view (its control hidden, the refresh kept for later) or it is a group or has no property (the base places
// it). On true the row is updating and bRefresh includes a refresh kept from before when bTakePending.
bool BeginSimpleRowPlacement(CStiProperty& row, int nDepth, bool& bRefresh, bool bTakePending)
{
    const CScrollableToolbox& toolbox = *row.m_pToolbox;
    if (row.m_rcRow.bottom() <= toolbox.m_nStackTop || row.m_rcRow.top() >= toolbox.m_nStackBottom)
    {
        if (row.m_pWidget != nullptr)
            row.m_pWidget->hide();
        row.m_bRefreshPending = row.m_bRefreshPending || bRefresh;
        return false;
    }
    if (row.m_pWidget != nullptr)
        row.m_pWidget->show();
    if (bTakePending)
        bRefresh = bRefresh || row.m_bRefreshPending;
    row.m_bRefreshPending = false;
    row.m_bUpdating = true;
    if (nDepth < 1 || row.HasChildren() || row.m_vecProperties.empty())
    {
        row.CStiProperty::PlaceWidgets(nDepth, false);
        row.m_bUpdating = false;
        return false;
    }
    return true;
}

bool IsFirstPropertyActive(CStiProperty& row)
{
    return row.m_vecProperties.front()->IsEnabled();
}
} // namespace

// ---- Button

void CStiButton::PaintLabel(QPainter* pPainter)
{
    // A text property keeps its label beside the button, which shows the text; otherwise the button is the label.
    if (OxaProperty* pProperty = GetProperty();
        pProperty != nullptr && pProperty->GetType() == OxaProperty::eTypeString)
        CStiProperty::PaintLabel(pPainter);
}

void CStiButton::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginSimpleRowPlacement(*this, nDepth, bRefreshValues, false))
        return;
    auto* pButton = static_cast<QPushButton*>(m_pWidget);
    if (pButton == nullptr)
    {
        pButton = m_pToolbox->AcquireWidget<QPushButton>(QString());
        pButton->setText(m_strLabel);
        pButton->setObjectName(QStringLiteral("PropertyButton"));
        pButton->show();
        connect(pButton, SIGNAL(clicked()), this, SLOT(Pressed()));
        m_pWidget = pButton;
    }
    OxaProperty* pProperty = m_vecProperties.front();
    if (pProperty->GetType() == OxaProperty::eTypeString)
        pButton->setText(QString::fromStdString(pProperty->GetString()));
    pButton->setGeometry(SimpleRowValueArea(*this, true));
    pButton->setEnabled(IsFirstPropertyActive(*this));
    pButton->lower();
    m_bUpdating = false;
}

void CStiButton::Pressed()
{
    if (m_bUpdating)
        return;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        m_pToolbox->m_vecPendingButtons.push_back(pProperty);
        QTimer::singleShot(10, m_pToolbox, SLOT(ButtonTimer()));
    }
}

// ---- Check box

void CStiCheckbox::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginSimpleRowPlacement(*this, nDepth, bRefreshValues, true))
        return;
    auto* pBox = static_cast<QCheckBox*>(m_pWidget);
    if (pBox == nullptr)
    {
        pBox = m_pToolbox->AcquireWidget<QCheckBox>(QString());
        pBox->setText(QString());
        pBox->show();
        connect(pBox, SIGNAL(stateChanged(int)), this, SLOT(Checked(int)));
        m_pWidget = pBox;
        bRefreshValues = true;
    }
    const int nLeft = m_rcRow.left() + m_pToolbox->m_nLabelWidth + 4;
    pBox->setGeometry(
        QRect(QPoint(nLeft, m_rcRow.top() + 1), QPoint(nLeft + CScrollableToolbox::Scaled(23), m_rcRow.bottom() - 1)));
    pBox->setEnabled(IsFirstPropertyActive(*this));
    if (bRefreshValues)
    {
        OxaProperty* pProperty = m_vecProperties.front();
        pProperty->PrepareForRead();
        pBox->setChecked((pProperty->GetValueWord() & 0xff) != 0);
    }
    pBox->lower();
    m_bUpdating = false;
}

void CStiCheckbox::Checked(int nState)
{
    if (m_bUpdating)
        return;
    const bool bOn = nState != 0;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        g_pSysApp->SaveUndoState(SimpleRowOwner(pProperty), "property change", false);
        if (bOn != ((pProperty->GetValueWord() & 0xff) != 0))
            pProperty->SetInt(bOn ? 1 : 0);
        pProperty->PrepareForRead();
    }
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(true, false);
}

void CStiCheckbox::CycleValue()
{
    if (m_vecProperties.empty())
        return;
    OxaProperty* pProperty = m_vecProperties.front();
    pProperty->PrepareForRead();
    Checked((pProperty->GetValueWord() & 0xff) != 0 ? 0 : 1);
}

// ---- Radio button

void CStiRadio::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginSimpleRowPlacement(*this, nDepth, bRefreshValues, true))
        return;
    OxaProperty* pProperty = m_vecProperties.front();
    auto* pRadio = static_cast<QRadioButton*>(m_pWidget);
    if (pRadio == nullptr)
    {
        pRadio = m_pToolbox->AcquireWidget<QRadioButton>(QString());
        pRadio->setAutoExclusive(false);
        std::vector<std::string> vecTexts;
        std::vector<int> vecValues;
        pProperty->GetComboLists(vecTexts, vecValues);
        size_t nItem = 0;
        if (vecValues.empty())
            nItem = m_nOptionValue >= 0 ? static_cast<size_t>(m_nOptionValue) : vecTexts.size();
        else
            for (size_t i = 0; i < vecValues.size(); ++i)
                if (vecValues[i] == m_nOptionValue)
                {
                    nItem = i;
                    break;
                }
        pRadio->setText(nItem < vecTexts.size() ? QString::fromStdString(vecTexts[nItem]) : QString());
        pRadio->show();
        connect(pRadio, SIGNAL(clicked()), this, SLOT(OnClick()));
        m_pWidget = pRadio;
        bRefreshValues = true;
    }
    pRadio->setGeometry(SimpleRowValueArea(*this, false));
    pRadio->setEnabled(IsFirstPropertyActive(*this));
    if (bRefreshValues)
        pRadio->setChecked(pProperty->GetClampedInt() == m_nOptionValue);
    pRadio->lower();
    m_bUpdating = false;
}

void CStiRadio::OnClick()
{
    if (m_bUpdating || m_vecProperties.empty())
        return;
    for (OxaProperty* pProperty : m_vecProperties)
    {
        g_pSysApp->SaveUndoState(SimpleRowOwner(pProperty), "property change", false);
        if (static_cast<int>(pProperty->GetValueWord()) != m_nOptionValue)
            pProperty->SetClampedInt(m_nOptionValue);
        pProperty->PrepareForRead();
    }
    if (auto* pRadio = static_cast<QRadioButton*>(m_pWidget))
    {
        m_bUpdating = true;
        pRadio->setChecked(m_vecProperties.front()->GetClampedInt() == m_nOptionValue);
        m_bUpdating = false;
    }
    g_pSysApp->RequestRedrawAll();
}

// ---- Text

void CStiString::Clear()
{
    m_bReadOnly = false;
    CStiProperty::Clear();
}

void CStiString::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginSimpleRowPlacement(*this, nDepth, bRefreshValues, true))
        return;
    if (m_pWidget == nullptr)
    {
        if (m_bReadOnly)
            m_pWidget = m_pToolbox->AcquireWidget<QLabel>(QString());
        else
        {
            auto* pEdit = m_pToolbox->AcquireWidget<QLineEdit>(QString());
            connect(pEdit, SIGNAL(editingFinished()), this, SLOT(TextChanged()));
            m_pWidget = pEdit;
        }
        m_pWidget->show();
        bRefreshValues = true;
    }
    m_pWidget->setGeometry(SimpleRowValueArea(*this, true));
    m_pWidget->setEnabled(IsFirstPropertyActive(*this));
    if (bRefreshValues)
    {
        const QString strText = QString::fromStdString(m_vecProperties.front()->GetString());
        if (auto* pLabel = qobject_cast<QLabel*>(m_pWidget))
            pLabel->setText(strText);
        else if (auto* pEdit = qobject_cast<QLineEdit*>(m_pWidget))
            pEdit->setText(strText);
        m_pWidget->setToolTip(strText);
    }
    m_pWidget->lower();
    m_bUpdating = false;
}

void CStiString::TextChanged()
{
    auto* pEdit = qobject_cast<QLineEdit*>(m_pWidget);
    if (m_bUpdating || pEdit == nullptr)
        return;
    const std::string strText = pEdit->text().toStdString();
    for (OxaProperty* pProperty : m_vecProperties)
    {
        g_pSysApp->SaveUndoState(SimpleRowOwner(pProperty), "property change", false);
        pProperty->SetString(strText);
        pProperty->PrepareForRead();
    }
}
