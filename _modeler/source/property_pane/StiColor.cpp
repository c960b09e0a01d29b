#include "property_pane/StiColor.h"

#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/MiniColorDialog.h"
#include "property_pane/PropertyRowGeometry.h"
#include "property_pane/ScrollableToolbox.h"
#include "widgets/ColorButton.h"

QColor ColorFromPropertyWord(uint32_t uiWord)
{
    const uint32_t uiArgb = (uiWord & 0xff00ff00u) | ((uiWord & 0xffu) << 16) | ((uiWord >> 16) & 0xffu);
    return QColor::fromRgba(uiArgb);
}

uint32_t PropertyWordFromColor(const QColor& color)
{
    const uint32_t uiArgb = color.rgba();
    return (uiArgb & 0xff00ff00u) | ((uiArgb & 0xffu) << 16) | ((uiArgb >> 16) & 0xffu);
}

void CStiColor::Clear()
{
    if (m_pColorDialog != nullptr)
        disconnect(m_pColorDialog, nullptr, this, nullptr);
    m_pColorDialog = nullptr;
    m_bUndoPending = false;
    CStiProperty::Clear();
}

void CStiColor::PlaceWidgets(int nDepth, bool bRefreshValues)
{
    if (!BeginValuePlacement(nDepth, bRefreshValues, true))
        return;
    auto* pSwatch = static_cast<CColorButton*>(m_pWidget);
    if (pSwatch == nullptr)
    {
        pSwatch = m_pToolbox->AcquireWidget<CColorButton>(QString());
        pSwatch->show();
        connect(pSwatch, SIGNAL(clicked()), this, SLOT(ButtonPressed()));
        connect(pSwatch, SIGNAL(pasteColor(QColor)), this, SLOT(ColorChanged(QColor)));
        m_pWidget = pSwatch;
        bRefreshValues = true;
    }
    OxaProperty* pProperty = m_vecProperties.front();
    pSwatch->setGeometry(GetRowValueArea(m_rcRow, GetRowWidths(*m_pToolbox), true));
    pSwatch->setEnabled(pProperty->IsEnabled());
    pSwatch->lower();
    if (bRefreshValues)
        pSwatch->SetColor(ColorFromPropertyWord(static_cast<uint32_t>(pProperty->GetInt())));
    m_bUpdating = false;
}

void CStiColor::ButtonPressed()
{
    auto* pSwatch = static_cast<CColorButton*>(m_pWidget);
    CMiniColorDialog* pDialog = GetSharedMiniColorDialog();
    if (m_bUpdating || pSwatch == nullptr || pDialog == nullptr)
        return;
    if (m_pColorDialog != nullptr && m_pColorDialog != pDialog)
        disconnect(m_pColorDialog, nullptr, this, nullptr);
    m_pColorDialog = pDialog;
    pDialog->Open(m_strLabel.toUtf8().constData(), pSwatch->GetColor(), this, SLOT(ColorChanged(QColor)),
                  pSwatch->mapToGlobal(QPoint(0, pSwatch->height() - 1)));
    m_bUndoPending = true;
}

void CStiColor::ColorChanged(QColor cColor)
{
    auto* pSwatch = static_cast<CColorButton*>(m_pWidget);
    if (m_bUpdating || pSwatch == nullptr)
        return;
    pSwatch->SetColor(cColor);
    const int nWord = static_cast<int>(PropertyWordFromColor(cColor));
    for (OxaProperty* pProperty : m_vecProperties)
    {
        if (m_bUndoPending)
            g_pSysApp->SaveUndoState(GetLiveOwner(pProperty), "property change", false);
        pProperty->SetInt(nWord);
        pProperty->GetInt(); // applies the owner's pending changes
    }
    m_bUndoPending = false;
    g_pSysApp->RequestRedrawAll();
}
