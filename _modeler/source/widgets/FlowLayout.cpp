#include "widgets/FlowLayout.h"

#include <QWidget>
#include <algorithm>

CFlowLayout::CFlowLayout(QWidget* pParent, int nMargin, int nHorizontalSpacing, int nVerticalSpacing)
    : QLayout(pParent), m_nHorizontalSpacing(nHorizontalSpacing), m_nVerticalSpacing(nVerticalSpacing)
{
    if (nMargin >= 0)
        setContentsMargins(nMargin, nMargin, nMargin, nMargin);
}

CFlowLayout::~CFlowLayout()
{
    while (QLayoutItem* pItem = takeAt(0))
        delete pItem;
}

int CFlowLayout::GetHorizontalSpacing() const
{
    return m_nHorizontalSpacing >= 0 ? m_nHorizontalSpacing : GetStyleSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int CFlowLayout::GetVerticalSpacing() const
{
    return m_nVerticalSpacing >= 0 ? m_nVerticalSpacing : GetStyleSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int CFlowLayout::GetStyleSpacing(QStyle::PixelMetric eMetric) const
{
    QObject* pParent = parent();
    if (pParent == nullptr)
        return -1;
    if (pParent->isWidgetType())
    {
        QWidget* pWidget = static_cast<QWidget*>(pParent);
        return pWidget->style()->pixelMetric(eMetric, nullptr, pWidget);
    }
    return static_cast<QLayout*>(pParent)->spacing();
}

void CFlowLayout::addItem(QLayoutItem* pItem)
{
    m_listItems.append(pItem);
}

int CFlowLayout::count() const
{
    return static_cast<int>(m_listItems.size());
}

QLayoutItem* CFlowLayout::itemAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_listItems.size() ? m_listItems.at(nIndex) : nullptr;
}

QLayoutItem* CFlowLayout::takeAt(int nIndex)
{
    return nIndex >= 0 && nIndex < m_listItems.size() ? m_listItems.takeAt(nIndex) : nullptr;
}

Qt::Orientations CFlowLayout::expandingDirections() const
{
    return {};
}

bool CFlowLayout::hasHeightForWidth() const
{
    return true;
}

int CFlowLayout::heightForWidth(int nWidth) const
{
    return ArrangeItems(QRect(0, 0, nWidth, 0), false);
}

QSize CFlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* pItem : m_listItems)
        size = size.expandedTo(pItem->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize CFlowLayout::sizeHint() const
{
    return minimumSize();
}

void CFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    ArrangeItems(rect, true);
}

int CFlowLayout::ArrangeItems(const QRect& rect, bool bApply) const
{
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    getContentsMargins(&nLeft, &nTop, &nRight, &nBottom);
    const QRect area = rect.adjusted(nLeft, nTop, -nRight, -nBottom);
    const int nSpaceX = std::max(0, GetHorizontalSpacing());
    const int nSpaceY = std::max(0, GetVerticalSpacing());
    int nX = area.x();
    int nY = area.y();
    int nRowHeight = 0;
    for (QLayoutItem* pItem : m_listItems)
    {
        if (pItem->isEmpty())
            continue;
        const QSize size = pItem->sizeHint();
        // A new row when the item would pass the right edge; the first item of a row always stays.
        if (nX + size.width() > area.right() + 1 && nRowHeight > 0)
        {
            nX = area.x();
            nY += nRowHeight + nSpaceY;
            nRowHeight = 0;
        }
        if (bApply)
            pItem->setGeometry(QRect(QPoint(nX, nY), size));
        nX += size.width() + nSpaceX;
        nRowHeight = std::max(nRowHeight, size.height());
    }
    return nY + nRowHeight - rect.y() + nBottom;
}
