#include "property_pane/StiSimpleRows.h"

#include "mesh_tools/UvPatchDialog.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/UvPatchProperty.h"
#include "property_pane/PropertyRowGeometry.h"
#include "property_pane/ScrollableToolbox.h"
#include "shell/mainwindow.h"

#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <vector>

namespace
{
bool IsFirstPropertyActive(CStiProperty& row)
{
    return row.m_vecProperties.front()->IsEnabled();
}

QRect ValueArea(const CStiProperty& row, bool bNarrow)
{
    return GetRowValueArea(row.m_rcRow, GetRowWidths(*row.m_pToolbox), bNarrow);
}

CStiString::PathChooser& ScriptedPathChooser()
{
    static CStiString::PathChooser s_chooser;
    return s_chooser;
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
    if (!BeginValuePlacement(nDepth, bRefreshValues, false))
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
    pButton->setGeometry(ValueArea(*this, true));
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
    if (!BeginValuePlacement(nDepth, bRefreshValues, true))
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
    pBox->setGeometry(GetCheckBoxArea(m_rcRow, GetRowWidths(*m_pToolbox)));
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
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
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
    if (!BeginValuePlacement(nDepth, bRefreshValues, true))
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
    pRadio->setGeometry(ValueArea(*this, false));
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
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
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

void CStiString::SetPathChooser(PathChooser chooser)
{
    ScriptedPathChooser() = std::move(chooser);
}

QString CStiString::ChoosePath(QWidget* pParent, bool bFolder, const QString& strStart, const QString& strFilter)
{
    if (const PathChooser& chooser = ScriptedPathChooser())
        return chooser(pParent, bFolder, strStart, strFilter);
    if (bFolder)
        return QFileDialog::getExistingDirectory(pParent, QString(), strStart, QFileDialog::ShowDirsOnly);
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        return pMainWindow->GetOpenFileName(pParent, QString(), strFilter, strStart);
    return QFileDialog::getOpenFileName(pParent, QString(), strStart, strFilter);
}

void CStiString::Clear()
{
    m_bReadOnly = false;
    m_pBrowseButton = nullptr;
    CStiProperty::Clear();
}

void CStiString::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginValuePlacement(nDepth, bRefreshValues, true, m_pBrowseButton))
        return;
    OxaProperty* pProperty = m_vecProperties.front();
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
        const int nType = pProperty->GetType();
        if (!m_bReadOnly && (nType == OxaProperty::eTypeFilename || nType == OxaProperty::eTypeFolder))
        {
            m_pBrowseButton = m_pToolbox->AcquireWidget<QPushButton>(QString());
            m_pBrowseButton->setText(QStringLiteral("..."));
            m_pBrowseButton->show();
            connect(m_pBrowseButton, SIGNAL(clicked()), this, SLOT(Browse()));
        }
        bRefreshValues = true;
    }
    const bool bActive = IsFirstPropertyActive(*this);
    const QRect rcNarrow = ValueArea(*this, true);
    if (m_pBrowseButton != nullptr)
    {
        QRect rcField, rcButton;
        SplitBrowseArea(rcNarrow, rcField, rcButton);
        m_pWidget->setGeometry(rcField);
        m_pBrowseButton->setGeometry(rcButton);
        m_pBrowseButton->setEnabled(bActive);
    }
    else
        m_pWidget->setGeometry(rcNarrow);
    m_pWidget->setEnabled(bActive);
    if (bRefreshValues)
    {
        const QString strText = QString::fromStdString(pProperty->GetString());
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
        g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
        pProperty->SetString(strText);
        pProperty->PrepareForRead();
    }
}

void CStiString::Browse()
{
    if (m_bUpdating || m_vecProperties.empty())
        return;
    OxaProperty* pProperty = m_vecProperties.front();
    const QString strStart = QString::fromStdString(pProperty->GetString());
    QString strPath;
    if (pProperty->GetType() == OxaProperty::eTypeFolder)
        strPath = ChoosePath(m_pToolbox, true, strStart, QString());
    else
    {
        OxaPropertyContainer* pOwner = GetLiveOwner(pProperty);
        const QString strFilter =
            pOwner != nullptr ? QString::fromStdString(pOwner->GetPropertyFileFilter(pProperty)) : QString();
        strPath = ChoosePath(m_pToolbox, false, strStart, strFilter);
    }
    // The chooser runs an event loop: the row may have been cleared and placed for another property meanwhile,
    // and the path belongs to the property it was chosen for.
    auto* pEdit = qobject_cast<QLineEdit*>(m_pWidget);
    const bool bSameRow = !m_vecProperties.empty() && m_vecProperties.front() == pProperty;
    if (!strPath.isEmpty() && pEdit != nullptr && bSameRow)
    {
        strPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
        pEdit->setText(strPath);
        pEdit->setToolTip(strPath);
        TextChanged();
    }
    if (m_pBrowseButton != nullptr)
        m_pBrowseButton->setDown(false);
}

// ---- UV patch

namespace
{
// Closes a row's pop-up; it goes at the next pass of the event loop even when it refused to close.
void ClosePatchDialog(QPointer<CUvPatchDialog>& pDialog)
{
    if (pDialog != nullptr)
    {
        pDialog->close();
        if (pDialog != nullptr)
            pDialog->deleteLater();
    }
    pDialog = nullptr;
}
} // namespace

void CStiUvPatchButton::Clear()
{
    ClosePatchDialog(m_pDialog);
    CStiProperty::Clear();
}

void CStiUvPatchButton::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginValuePlacement(nDepth, bRefreshValues, false))
    {
        if (m_pWidget != nullptr)
            m_pWidget->setEnabled(m_vecProperties.size() == 1);
        return;
    }
    if (m_pWidget == nullptr)
    {
        auto* pButton = m_pToolbox->AcquireWidget<QPushButton>(QString());
        pButton->setText(m_strLabel);
        pButton->show();
        connect(pButton, SIGNAL(clicked()), this, SLOT(Pressed()));
        m_pWidget = pButton;
    }
    m_pWidget->setGeometry(GetUvPatchButtonArea(m_rcRow, GetRowWidths(*m_pToolbox)));
    // One pop-up edits one property: with several objects selected the button is off, active or not.
    m_pWidget->setEnabled(m_vecProperties.size() == 1);
    m_pWidget->lower();
    m_bUpdating = false;
}

void CStiUvPatchButton::Pressed()
{
    if (m_bUpdating || m_vecProperties.size() != 1 || m_pWidget == nullptr)
        return;
    // A pop-up still open from an earlier press goes first, so one row never holds two.
    ClosePatchDialog(m_pDialog);
    auto* pPatch = dynamic_cast<CUvPatchProperty*>(m_vecProperties.front());
    m_pDialog = new CUvPatchDialog(m_pWidget, pPatch);
    m_pDialog->UpdateGUI();
    m_pDialog->move(QCursor::pos());
    m_pDialog->show();
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(false, false);
}
