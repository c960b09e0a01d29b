#include "property_pane/ScrollableToolboxItem.h"

#include "oxacommon/OxaProperty.h"
#include "property_pane/ScrollableToolbox.h"
#include "property_pane/StiProperty.h"
#include "widgets/SvgIconEngine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

CScrollableToolboxItem::CScrollableToolboxItem() = default;
CScrollableToolboxItem::~CScrollableToolboxItem() = default;

OxaProperty* CScrollableToolboxItem::GetProperty()
{
    return nullptr;
}

void CScrollableToolboxItem::Clear()
{
    // The buttons stay in the widget pool; the next placement of a top-level group acquires them anew.
    m_pWidget = nullptr;
    m_nLabelTextWidth = 0;
    m_lstSubItems.clear();
    m_bCollapsed = false;
    m_pOwnerObject = nullptr;
    m_strSecondText.clear();
}

bool CScrollableToolboxItem::IsRowVisible() const
{
    return m_rcRow.bottom() > m_pToolbox->m_nStackTop && m_rcRow.top() < m_pToolbox->m_nStackBottom;
}

void CScrollableToolboxItem::Paint(QPainter* pPainter, int nDepth)
{
    if (HasChildren())
    {
        if (nDepth == 0)
            return; // the group button shows it
        pPainter->drawLine(m_rcFull.left(), m_rcFull.top(), m_rcFull.right(), m_rcFull.top());
        const QRect rcLabel(QPoint(m_rcRow.left() + m_pToolbox->m_nIndent, m_rcRow.top()), m_rcRow.bottomRight());
        pPainter->drawText(rcLabel, Qt::AlignLeft | Qt::AlignVCenter, m_strLabel);
        return;
    }
    if (!IsRowVisible())
        return;
    PaintLabel(pPainter);
    PaintValue(pPainter);
}

void CScrollableToolboxItem::PaintLabel(QPainter* pPainter)
{
    if (!IsRowVisible())
        return;
    const int nWidth = m_pToolbox->m_nLabelWidth + 1;
    const QString strText = pPainter->fontMetrics().elidedText(m_strLabel, Qt::ElideRight, nWidth);
    pPainter->drawText(QRect(m_rcRow.left(), m_rcRow.top(), nWidth, m_rcRow.height()),
                       Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, strText);
}

void CScrollableToolboxItem::PaintValue(QPainter*)
{
}

void CScrollableToolboxItem::PlaceWidgets(int nDepth, bool)
{
    if (nDepth != 0 || !HasChildren())
        return;
    if (m_pWidget == nullptr)
    {
        QPushButton* pGroupButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("PropertyGroupButton"));
        pGroupButton->setText(m_strLabel);
        pGroupButton->setToolTip(m_strLabel);
        pGroupButton->show();
        connect(pGroupButton, &QPushButton::clicked, this, &CScrollableToolboxItem::ScrollPress);
        m_pWidget = pGroupButton;
        QPushButton* pMenuButton = m_pToolbox->AcquireWidget<QPushButton>(QStringLiteral("PropertyHelpButton"));
        pMenuButton->setText(QStringLiteral(" "));
        pMenuButton->show();
        if (m_pToolbox->m_bShowMenuButtons)
        {
            pMenuButton->setIcon(MakeSvgIcon(QStringLiteral("dots-three-vertical")));
            pMenuButton->setToolTip(QStringLiteral("Show menu"));
            connect(pMenuButton, &QPushButton::clicked, this, &CScrollableToolboxItem::ShowHelp);
        }
        m_pMenuButton = pMenuButton;
    }
    const int b = m_pMenuButton != nullptr ? CScrollableToolbox::Scaled(14) : 0;
    QRect rcButton = m_rcRow;
    rcButton.setRight(rcButton.right() - b);
    m_pWidget->setGeometry(rcButton);
    m_pWidget->raise();
    bool bPointRight;
    if (m_pToolbox->IsGroupStacking())
        bPointRight = m_rcFull.bottom() < m_rcRow.bottom() || m_rcFull.top() > m_rcRow.top();
    else
        bPointRight = m_bCollapsed;
    static_cast<QPushButton*>(m_pWidget)->setIcon(
        MakeSvgIcon(bPointRight ? QStringLiteral("caret-right") : QStringLiteral("caret-down")));
    if (m_pMenuButton != nullptr)
    {
        m_pMenuButton->setGeometry(QRect(QPoint(m_rcRow.right() - b, m_rcRow.top()), m_rcRow.bottomRight()));
        m_pMenuButton->raise();
    }
}

void CScrollableToolboxItem::CopyValues(std::vector<SPropertySnapshot>& vecSnapshots)
{
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        pChild->CopyValues(vecSnapshots);
}

QWidget* CScrollableToolboxItem::GetFocusWidget()
{
    return nullptr;
}

void CScrollableToolboxItem::SetToolbox(CScrollableToolbox* pToolbox)
{
    m_pToolbox = pToolbox;
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        pChild->SetToolbox(pToolbox);
}

void CScrollableToolboxItem::MeasureLabels(const QFontMetrics& metrics, int nDepth)
{
    if (m_nLabelTextWidth == 0 && !HasChildren())
    {
        const QRect rcTight = metrics.tightBoundingRect(m_strLabel);
        m_nLabelTextWidth = rcTight.right() - rcTight.left() + 6;
    }
    m_pToolbox->m_nLabelWidth = std::max(m_pToolbox->m_nLabelWidth, m_nLabelTextWidth);
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        pChild->MeasureLabels(metrics, nDepth + 1);
}

void CScrollableToolboxItem::Layout(QRect& rcCursor, int nRowHeight, int nDepth)
{
    const int I = m_pToolbox->m_nIndent;
    const int g = CScrollableToolbox::Scaled(2);
    const bool bMultiGroup = qobject_cast<CStiMultiGroup*>(this) != nullptr;
    if (!HasChildren() && !bMultiGroup)
    {
        m_rcRow = rcCursor.adjusted(I, 0, 0, 0);
        m_rcFull = m_rcRow;
        rcCursor.translate(0, nRowHeight);
        return;
    }
    rcCursor.translate(0, nDepth == 0 ? g : nRowHeight);
    m_rcRow = rcCursor.adjusted(nDepth * I, 0, 0, 0);
    m_rcFull = m_rcRow;
    const bool bFirstChildIsLeaf = HasChildren() && !m_lstSubItems.first()->HasChildren();
    if (nDepth == 0 && bFirstChildIsLeaf)
        rcCursor.translate(0, nRowHeight / 2);
    if (m_pToolbox->IsGroupStacking() || !m_bCollapsed)
    {
        rcCursor.translate(0, nRowHeight);
        for (CScrollableToolboxItem* pChild : m_lstSubItems)
            pChild->Layout(rcCursor, nRowHeight, nDepth + 1);
        const bool bInMultiGroup = m_pParent != nullptr && qobject_cast<CStiMultiGroup*>(m_pParent) != nullptr;
        if (nDepth == 0 || bInMultiGroup)
            rcCursor.translate(0, nRowHeight);
        m_rcFull.setBottom(rcCursor.top() - nRowHeight / 3);
    }
    else
    {
        // Folded children go far outside the view, so they are never hit or shown.
        QRect rcScratch(QPoint(-10000, -10000), QPoint(-9901, -9991));
        for (CScrollableToolboxItem* pChild : m_lstSubItems)
            pChild->Layout(rcScratch, nRowHeight, nDepth + 1);
        rcCursor.translate(0, g + nRowHeight);
        if (nDepth == 0 && HasChildren() && m_lstSubItems.first()->HasChildren())
            rcCursor.translate(0, nRowHeight / 2);
        m_rcFull.setBottom(rcCursor.top() - g);
    }
}

CScrollableToolboxItem* CScrollableToolboxItem::HitTest(const QPoint& pt)
{
    if (!m_rcFull.contains(pt))
        return nullptr;
    CScrollableToolboxItem* pHit = this;
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        if (CScrollableToolboxItem* pChildHit = pChild->HitTest(pt))
            pHit = pChildHit;
    return pHit;
}

CScrollableToolboxItem* CScrollableToolboxItem::FindByPropertyName(const std::string& strName)
{
    if (OxaProperty* pProperty = GetProperty(); pProperty != nullptr && pProperty->GetName() == strName)
        return this;
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        if (CScrollableToolboxItem* pFound = pChild->FindByPropertyName(strName))
            return pFound;
    return nullptr;
}

CScrollableToolboxItem* CScrollableToolboxItem::FindByPath(const QString& strPath)
{
    const qsizetype nColon = strPath.indexOf(QLatin1Char(':'));
    const QString strHead = nColon < 0 ? strPath : strPath.left(nColon);
    if (strHead != m_strLabel)
        return nullptr;
    if (nColon < 0)
        return this;
    const QString strRest = strPath.mid(nColon + 1);
    for (CScrollableToolboxItem* pChild : m_lstSubItems)
        if (CScrollableToolboxItem* pFound = pChild->FindByPath(strRest))
            return pFound;
    return nullptr;
}

void CScrollableToolboxItem::ScrollPress()
{
    if (m_pToolbox->IsGroupStacking())
    {
        m_pToolbox->ScrollToItem(this, false);
        return;
    }
    m_bCollapsed = !m_bCollapsed;
    m_pToolbox->Relayout(true, nullptr);
    m_pToolbox->viewport()->update();
}

void CScrollableToolboxItem::ShowHelp()
{
    m_pToolbox->ShowItemMenu(this);
}
