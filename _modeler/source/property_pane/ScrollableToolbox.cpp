#include "property_pane/ScrollableToolbox.h"

#include "model/TreeModel.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/PropertySnapshot.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/PropertyScriptTexts.h"
#include "property_pane/Sliders.h"
#include "property_pane/SplineButton.h"
#include "property_pane/StiProperty.h"
#include "widgets/ColorButton.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/InterfaceTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <functional>

int CScrollableToolbox::s_nRowHeight = 20;
int CScrollableToolbox::s_nValueMargin = 50;

namespace
{
float DisplayScale()
{
    return g_pSysApp->GetDevicePixelRatio(false);
}
} // namespace

template <> CColorButton* CreatePooledWidget<CColorButton>(QWidget* pParent)
{
    return new CColorButton(Qt::gray, pParent);
}

int CScrollableToolbox::Scaled(int nLength)
{
    return static_cast<int>(nLength * DisplayScale() + 0.5f);
}

// ---------------------------------------------------------------------------------------------------------------
// QGroupShadow

QGroupShadow::QGroupShadow(QWidget* pParent, bool bBottom) : QWidget(pParent), m_bBottom(bBottom)
{
    setObjectName(QStringLiteral("PropertyGroupShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void QGroupShadow::paintEvent(QPaintEvent*)
{
    const int H = height();
    if (H < 3)
        return;
    QPainter painter(this);
    for (int i = 0; i < H; ++i)
    {
        float t = static_cast<float>(i) / static_cast<float>(H);
        if (!m_bBottom)
            t = 1.0f - t;
        painter.setPen(QColor(35, 35, 35, static_cast<int>(m_nAlpha * t * t)));
        painter.drawLine(0, i, width() - 1, i);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and settings

CScrollableToolbox::CScrollableToolbox(QWidget* pParent) : QAbstractScrollArea(pParent)
{
    m_pShadowTop = new QGroupShadow(this, false);
    m_pShadowBottom = new QGroupShadow(this, true);
    m_nIndent = Scaled(10);
    m_nTwoColumnWidth = Scaled(330);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setViewportMargins(0, 0, 4, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CScrollableToolbox::~CScrollableToolbox()
{
    Clear();
    for (auto& [strKey, pool] : m_mapItemPool)
        for (CScrollableToolboxItem* pItem : pool.m_vecMade)
            delete pItem;
    for (auto& [strKey, pool] : m_mapWidgetPool)
        for (QWidget* pWidget : pool.m_vecMade)
            delete pWidget;
    m_mapItemPool.clear();
    m_mapWidgetPool.clear();
}

void CScrollableToolbox::MarkLayoutDirty()
{
    m_bLayoutDirty = true;
    viewport()->update();
}

void CScrollableToolbox::SetGroupStacking(bool bStacking)
{
    m_bGroupStacking = bStacking;
    MarkLayoutDirty();
}

void CScrollableToolbox::SetCompact(bool bCompact)
{
    m_bCompact = bCompact;
    MarkLayoutDirty();
}

void CScrollableToolbox::SetShowMenuButtons(bool bShow)
{
    m_bShowMenuButtons = bShow;
    MarkLayoutDirty();
}

void CScrollableToolbox::SetHoverActions(bool bHoverActions)
{
    m_bHoverActions = bHoverActions;
    MarkLayoutDirty();
}

void CScrollableToolbox::SetTwoColumnWidth(int nWidth)
{
    m_nTwoColumnWidth = std::max(1, nWidth);
    MarkLayoutDirty();
}

void CScrollableToolbox::SetAllowTwoColumns(bool bAllow)
{
    m_bAllowTwoColumns = bAllow;
    MarkLayoutDirty();
}

// ---------------------------------------------------------------------------------------------------------------
// Pools

void CScrollableToolbox::PrepareNewWidget(QWidget* pWidget, const QString& strName)
{
    pWidget->setObjectName(strName);
    pWidget->setStyleSheet(QStringLiteral(" "));
    pWidget->setFocusPolicy(Qt::NoFocus);
    pWidget->hide();
}

void CScrollableToolbox::ResetWidget(QWidget* pWidget)
{
    if (pWidget->hasFocus())
        setFocus(Qt::OtherFocusReason);
    pWidget->disconnect();
    pWidget->hide();
    pWidget->setEnabled(true);
    pWidget->setToolTip(QString());
    pWidget->unsetCursor();
    pWidget->removeEventFilter(this);
    if (pWidget->objectName().isEmpty())
        pWidget->setStyleSheet(QString());
    if (auto* pPush = qobject_cast<QPushButton*>(pWidget))
    {
        pPush->setText(QString());
        pPush->setIcon(QIcon());
        pPush->setFlat(false);
        pPush->setChecked(false);
        pPush->setToolTip(QString());
        // A curve button forgets its properties, which may go away while it waits in the pool.
        if (auto* pCurveButton = qobject_cast<CSplineButton*>(pPush))
            pCurveButton->SetProperties({}, 1, false);
    }
    else if (auto* pTool = qobject_cast<QToolButton*>(pWidget))
    {
        pTool->setText(QString());
        pTool->setIcon(QIcon());
        pTool->setChecked(false);
        pTool->setToolTip(QString());
    }
    else if (auto* pSpin = qobject_cast<CDoubleSpinBox*>(pWidget))
    {
        pSpin->clear();
        pSpin->setToolTip(QString());
    }
    else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
    {
        pEdit->clear();
        pEdit->setToolTip(QString());
    }
    else if (auto* pWheel = qobject_cast<CThumbWheel*>(pWidget))
    {
        pWheel->PutToRest();
        pWheel->setToolTip(QString());
    }
}

void CScrollableToolbox::Clear()
{
    for (auto& [strKey, pool] : m_mapItemPool)
    {
        pool.m_nInUse = 0;
        for (CScrollableToolboxItem* pItem : pool.m_vecMade)
            pItem->Clear();
    }
    for (auto& [strKey, pool] : m_mapWidgetPool)
    {
        for (QWidget* pWidget : pool.m_vecMade)
            ResetWidget(pWidget);
        pool.m_nInUse = 0;
    }
    m_lstItems.clear();
    m_pHoverItem = nullptr;
    m_pHighlightedItem = nullptr;
    m_mapFocusItems.clear();
    MarkLayoutDirty();
    m_pShadowTop->hide();
    m_pShadowBottom->hide();
}

size_t CScrollableToolbox::GetPooledWidgetCount() const
{
    size_t n = 0;
    for (const auto& [strKey, pool] : m_mapWidgetPool)
        n += pool.m_vecMade.size();
    return n;
}

size_t CScrollableToolbox::GetPooledItemCount() const
{
    size_t n = 0;
    for (const auto& [strKey, pool] : m_mapItemPool)
        n += pool.m_vecMade.size();
    return n;
}

void CScrollableToolbox::AddItem(CScrollableToolboxItem* pItem)
{
    pItem->SetToolbox(this);
    m_lstItems.append(pItem);
    MarkLayoutDirty();
}

// ---------------------------------------------------------------------------------------------------------------
// Layout and painting

void CScrollableToolbox::resizeEvent(QResizeEvent* pEvent)
{
    s_nRowHeight = Scaled(20);
    s_nValueMargin = static_cast<int>(DisplayScale() * (m_bCompact ? 5 : 50));
    verticalScrollBar()->setPageStep(viewport()->height());
    MarkLayoutDirty();
    QAbstractScrollArea::resizeEvent(pEvent);
}

void CScrollableToolbox::scrollContentsBy(int dx, int dy)
{
    m_bLayoutDirty = true;
    QAbstractScrollArea::scrollContentsBy(dx, dy);
}

void CScrollableToolbox::paintEvent(QPaintEvent*)
{
    if (g_pSysApp->IsPropertyBarRebuildPending())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 0, viewport()->width() - 2, viewport()->height()),
                     viewport()->palette().brush(viewport()->palette().currentColorGroup(), QPalette::Base));
    if (m_lstItems.isEmpty())
        return;
    if (m_bLayoutDirty || m_nLabelWidth == 0)
    {
        Relayout(false, &painter);
        m_bLayoutDirty = false;
    }
    std::function<void(CScrollableToolboxItem*, int)> paintTree = [&](CScrollableToolboxItem* pItem, int nDepth) {
        pItem->Paint(&painter, nDepth);
        for (CScrollableToolboxItem* pChild : pItem->m_lstSubItems)
            paintTree(pChild, nDepth + 1);
    };
    for (CScrollableToolboxItem* pItem : m_lstItems)
        paintTree(pItem, 0);
}

void CScrollableToolbox::RelayoutAndRepaint()
{
    Relayout(true, nullptr);
    viewport()->update();
}

void CScrollableToolbox::Relayout(bool bRefreshValues, QPainter* pMeasure)
{
    s_nRowHeight = Scaled(20);
    const int R = s_nRowHeight;
    if (m_lstItems.isEmpty() || !isVisible())
        return;
    s_nValueMargin = (m_bCompact ? 5 : 50) * R / 20;
    if (pMeasure != nullptr)
    {
        m_nLabelWidth = 0;
        const QFontMetrics metrics = pMeasure->fontMetrics();
        for (CScrollableToolboxItem* pItem : m_lstItems)
            pItem->MeasureLabels(metrics, 0);
        m_nLabelWidth += 4;
        m_nRightMargin = Scaled(10);
    }
    const int W = viewport()->width();
    const int nColumns = m_bAllowTwoColumns && W / m_nTwoColumnWidth >= 2 ? 2 : 1;
    const int C = W / nColumns;
    if (m_nLabelWidth > 0)
        m_nLabelWidth = std::min(m_nLabelWidth, static_cast<int>(C * 0.333));
    const int P = verticalScrollBar()->value();
    std::vector<QRect> vecCursors;
    for (int i = 0; i < nColumns; ++i)
    {
        const int x1 = i * C + (i > 0 ? 3 : 0);
        const int x2 = (i + 1) * C - 1 - (i < nColumns - 1 ? 3 : 0);
        vecCursors.emplace_back(QPoint(x1, -P), QPoint(x2, R - 1 - P));
    }
    for (CScrollableToolboxItem* pItem : m_lstItems)
    {
        QRect* pCursor = &vecCursors[0];
        for (QRect& rc : vecCursors)
            if (rc.bottom() < pCursor->bottom())
                pCursor = &rc;
        pItem->Layout(*pCursor, R, 0);
    }
    int B = 0;
    for (const QRect& rc : vecCursors)
        B = std::max(B, rc.bottom());
    const int M = std::max(0, B + P - viewport()->height() - R);
    QScrollBar* pBar = verticalScrollBar();
    if (M != pBar->maximum())
    {
        // Setting the range may move the slider, which only marks the layout dirty again.
        pBar->setMaximum(M);
        pBar->setValue(std::min(M, P));
        pBar->setSingleStep(R);
        g_pSysApp->RefreshPropertyBar(false, false);
    }
    m_pShadowTop->hide();
    m_pShadowBottom->hide();
    m_nStackTop = 0;
    m_nStackBottom = viewport()->height() - 1;
    if (m_bGroupStacking)
        LayoutGroupStacking();
    std::function<void(CScrollableToolboxItem*, int)> place = [&](CScrollableToolboxItem* pItem, int nDepth) {
        pItem->PlaceWidgets(nDepth, bRefreshValues);
        for (CScrollableToolboxItem* pChild : pItem->m_lstSubItems)
            place(pChild, nDepth + 1);
    };
    for (CScrollableToolboxItem* pItem : m_lstItems)
        place(pItem, 0);
    setMinimumSize(m_nLabelWidth + 100, static_cast<int>(m_lstItems.size()) * R + 50);
    m_mapFocusItems.clear();
    CScrollableToolboxItem* pPrevious = nullptr;
    QWidget* pPreviousWidget = nullptr;
    std::function<void(CScrollableToolboxItem*)> chain = [&](CScrollableToolboxItem* pItem) {
        pItem->m_pPrevFocus = pPrevious;
        pItem->m_pNextFocus = nullptr;
        if (pPrevious != nullptr)
            pPrevious->m_pNextFocus = pItem;
        pPrevious = pItem;
        if (QWidget* pWidget = pItem->GetFocusWidget())
        {
            m_mapFocusItems[pWidget] = pItem;
            pWidget->setFocusPolicy(Qt::StrongFocus);
            if (pPreviousWidget != nullptr)
                QWidget::setTabOrder(pPreviousWidget, pWidget);
            pPreviousWidget = pWidget;
        }
        for (CScrollableToolboxItem* pChild : pItem->m_lstSubItems)
            chain(pChild);
    };
    for (CScrollableToolboxItem* pItem : m_lstItems)
        chain(pItem);
}

void CScrollableToolbox::LayoutGroupStacking()
{
    const int R = s_nRowHeight;
    const int nViewHeight = viewport()->height();
    auto alphaOf = [R](int d) { return std::min(d, 2 * R) * 255 / R; };
    CScrollableToolboxItem* pTopHeader = nullptr;
    for (CScrollableToolboxItem* pItem : m_lstItems)
    {
        if (!pItem->HasChildren())
            continue;
        if (pItem->m_rcRow.top() < m_nStackTop)
        {
            pItem->m_rcRow.moveTop(m_nStackTop);
            pTopHeader = pItem;
            m_nStackTop += R;
        }
    }
    m_nStackTop = std::max(m_nStackTop, R);
    if (pTopHeader != nullptr)
    {
        const QRect& row = pTopHeader->m_rcRow;
        const QRect& full = pTopHeader->m_rcFull;
        const int d = row.top() - full.top();
        if (d > 0 && alphaOf(d) >= 2)
        {
            m_pShadowTop->m_nAlpha = alphaOf(d) / 2;
            m_pShadowTop->setGeometry(QRect(QPoint(row.left(), row.top() + R + 1),
                                            QPoint(row.right() + 1, std::min(row.bottom() + R, full.bottom() - R / 3))));
            m_pShadowTop->show();
            m_pShadowTop->raise();
        }
    }
    CScrollableToolboxItem* pBottomHeader = nullptr;
    int nBottomIndex = -1;
    for (int i = static_cast<int>(m_lstItems.size()) - 1; i >= 0; --i)
    {
        CScrollableToolboxItem* pItem = m_lstItems[i];
        if (!pItem->HasChildren())
            continue;
        if (pItem->m_rcRow.bottom() > m_nStackBottom)
        {
            pItem->m_rcRow.moveBottom(m_nStackBottom);
            m_nStackBottom -= R;
            if (i > 0)
            {
                pBottomHeader = pItem;
                nBottomIndex = i;
            }
        }
    }
    if (pBottomHeader != nullptr)
    {
        const QRect& row = pBottomHeader->m_rcRow;
        const int d = pBottomHeader->m_rcFull.top() - row.top();
        if (d > 0 && alphaOf(d) >= 2)
        {
            m_pShadowBottom->m_nAlpha = alphaOf(d) / 2;
            const int nTop = std::max(row.top() - R, m_lstItems[nBottomIndex - 1]->m_rcRow.bottom());
            m_pShadowBottom->setGeometry(QRect(QPoint(row.left(), nTop), QPoint(row.right() + 1, row.bottom() - R)));
            m_pShadowBottom->show();
            m_pShadowBottom->raise();
        }
    }
    else if (!m_lstItems.isEmpty())
    {
        CScrollableToolboxItem* pLast = m_lstItems.last();
        const int d = pLast->m_rcFull.bottom() - (nViewHeight - 1);
        if (d > 0 && alphaOf(d) >= 2)
        {
            m_pShadowBottom->m_nAlpha = alphaOf(d) / 2;
            m_pShadowBottom->setGeometry(
                QRect(QPoint(pLast->m_rcFull.left(), std::max(nViewHeight - 1 - R, pLast->m_rcRow.bottom())),
                      QPoint(pLast->m_rcFull.right() + 2, nViewHeight - 1)));
            m_pShadowBottom->show();
            m_pShadowBottom->raise();
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Scrolling

void CScrollableToolbox::ScrollToItem(CScrollableToolboxItem* pItem, bool bImmediate)
{
    const int R = s_nRowHeight;
    const int P = verticalScrollBar()->value();
    int nTarget = 0;
    if (pItem != nullptr)
    {
        const int T = pItem->m_rcFull.top();
        const int Tb = pItem->m_rcFull.bottom();
        const int nHalf = (Tb - T + 1) / 2;
        if (!m_bGroupStacking)
        {
            nTarget = T + P;
            const int nOverflow = Tb - height();
            if (nOverflow > 0 && nOverflow > nHalf)
                nTarget = std::min(nTarget, P + nOverflow + R);
        }
        else
        {
            const int nIndex = static_cast<int>(m_lstItems.indexOf(pItem));
            const int nBefore = std::max(0, nIndex);
            const int nAfter = nIndex < 0 ? 0 : static_cast<int>(m_lstItems.size()) - 1 - nIndex;
            const int nRoom = height() + 7 - R * nAfter;
            nTarget = T - R * nBefore + P;
            const int nOverflow = Tb - nRoom;
            if (nOverflow > 0 && nOverflow > nHalf)
                nTarget = std::min(nTarget, P + nOverflow);
        }
    }
    if (bImmediate)
    {
        verticalScrollBar()->setValue(nTarget);
        m_bLayoutDirty = true;
        return;
    }
    m_nScrollStart = P;
    m_nScrollTarget = std::min(nTarget, verticalScrollBar()->maximum());
    QTimer::singleShot(0, this, &CScrollableToolbox::ScrollTimer);
}

void CScrollableToolbox::ScrollTimer()
{
    const int P = verticalScrollBar()->value();
    int D = std::abs(m_nScrollTarget - P);
    if (g_pSysApp->GetSmoothScrolling())
        D = 7 * D / 12;
    int S = D >= 6 ? D : 5;
    if (m_nScrollTarget < m_nScrollStart)
        S = -S;
    int nNext;
    if (m_nScrollStart < m_nScrollTarget)
        nNext = std::min(P + std::max(S, 1), m_nScrollTarget);
    else
        nNext = std::max(P + std::min(S, -1), m_nScrollTarget);
    verticalScrollBar()->setValue(nNext);
    m_bLayoutDirty = true;
    viewport()->update();
    if (nNext != m_nScrollTarget)
        QTimer::singleShot(50, this, &CScrollableToolbox::ScrollTimer);
}

// ---------------------------------------------------------------------------------------------------------------
// Mouse

CScrollableToolboxItem* CScrollableToolbox::HitLabelZone(const QPoint& pt)
{
    for (CScrollableToolboxItem* pItem : m_lstItems)
        if (CScrollableToolboxItem* pHit = pItem->HitTest(pt))
            return pt.x() < m_nLabelWidth + pHit->m_rcRow.left() + m_nIndent ? pHit : nullptr;
    return nullptr;
}

void CScrollableToolbox::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bHoverActions)
        return;
    CScrollableToolboxItem* pHover = HitLabelZone(pEvent->position().toPoint());
    if (pHover != m_pHoverItem)
    {
        m_pHoverItem = pHover;
        viewport()->update();
    }
}

void CScrollableToolbox::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::RightButton)
        return;
    if (CScrollableToolboxItem* pItem = HitLabelZone(pEvent->position().toPoint()))
        ShowItemMenu(pItem);
}

void CScrollableToolbox::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (!m_bHoverActions || pEvent->button() != Qt::LeftButton)
        return;
    if (HitLabelZone(pEvent->position().toPoint()) == nullptr)
        return;
    if (g_pSysApp->GetEditMode() > 0)
        g_pSysApp->EnterGeneratorEditMode();
    else
        g_pSysApp->EnterNodeEditMode();
}

// ---------------------------------------------------------------------------------------------------------------
// Keyboard

bool CScrollableToolbox::MoveFocus(QWidget* pWidget, bool bForward)
{
    auto it = m_mapFocusItems.find(pWidget);
    if (it == m_mapFocusItems.end())
        return true;
    CScrollableToolboxItem* pCurrent = it->second;
    CScrollableToolboxItem* pCandidate = bForward ? pCurrent->m_pNextFocus : pCurrent->m_pPrevFocus;
    const int S0 = m_nStackTop;
    const int B0 = m_nStackBottom;
    const int Y0 = pCurrent->m_rcFull.top();
    QScrollBar* pBar = verticalScrollBar();
    // Labels keep the widths measured by the last paint: a widget cannot be painted on outside its paint event.
    while (pCandidate != nullptr)
    {
        pBar->setValue(pBar->value() + m_nStackBottom - B0);
        const int nCandidateTop = pCandidate->m_rcFull.top();
        Relayout(false, nullptr);
        pBar->setValue(pBar->value() + nCandidateTop - Y0);
        Relayout(false, nullptr);
        pBar->setValue(pBar->value() + S0 - m_nStackTop);
        Relayout(false, nullptr);
        QWidget* pFocus = pCandidate->GetFocusWidget();
        if (pFocus != nullptr && pFocus->isEnabled())
        {
            pFocus->setFocus(Qt::OtherFocusReason);
            if (auto* pEdit = qobject_cast<QLineEdit*>(pFocus))
                pEdit->selectAll();
            break;
        }
        pCandidate = bForward ? pCandidate->m_pNextFocus : pCandidate->m_pPrevFocus;
    }
    return true;
}

bool CScrollableToolbox::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The scroll area watches its own scroll bars too, which sit beside the viewport, not in it; and a pooled
    // widget may have been moved out of the rows. Only widgets inside the viewport are rows' widgets.
    auto* pWidget = qobject_cast<QWidget*>(pWatched);
    if (pWidget == nullptr || !viewport()->isAncestorOf(pWidget))
        return QAbstractScrollArea::eventFilter(pWatched, pEvent);
    if (pEvent->type() == QEvent::KeyPress)
    {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Tab || nKey == Qt::Key_Backtab)
        {
            if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
                pEdit->deselect();
            return MoveFocus(pWidget, nKey == Qt::Key_Tab);
        }
    }
    else if (pEvent->type() == QEvent::Enter)
    {
        // The hover row follows the pointer onto the row's widgets.
        const QPointF ptCentre = pWidget->mapTo(viewport(), pWidget->rect().center());
        QMouseEvent move(QEvent::MouseMove, ptCentre, pWidget->mapToGlobal(pWidget->rect().center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        mouseMoveEvent(&move);
        setCursor(Qt::ArrowCursor);
    }
    return QAbstractScrollArea::eventFilter(pWatched, pEvent);
}

// ---------------------------------------------------------------------------------------------------------------
// Pending buttons

void CScrollableToolbox::ButtonTimer()
{
    for (OxaProperty* pProperty : m_vecPendingButtons)
    {
        pProperty->PrepareForRead();
        const bool bWasOn = (pProperty->GetValueWord() & 0xffu) != 0;
        pProperty->SetValueWord(bWasOn ? 0u : 1u);
        OxaPropertyContainer* pOwner = pProperty->GetOwner();
        if (pOwner != nullptr && !pOwner->IsBeingDestroyed() && pProperty->IsNotifying())
        {
            pProperty->SetChanged(true);
            pOwner->NotifyPropertyChanged(pOwner->IsActionProperty(pProperty) ? OxaPropertyContainer::eNotifyAction
                                                                              : OxaPropertyContainer::eNotifyChanged,
                                          pProperty);
        }
        pProperty->PrepareForRead();
    }
    m_vecPendingButtons.clear();
    g_pSysApp->RequestRedrawAll();
    g_pSysApp->RefreshPropertyBar(false, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Row menu

namespace
{
// The item first, then its children from the last to the first, each with its own subtree.
void WalkFavorites(CScrollableToolboxItem* pItem, const std::function<void(OxaProperty*)>& fnVisit)
{
    if (OxaProperty* pProperty = pItem->GetProperty())
        fnVisit(pProperty);
    for (qsizetype i = pItem->m_lstSubItems.size() - 1; i >= 0; --i)
        WalkFavorites(pItem->m_lstSubItems[i], fnVisit);
}

std::string OwnerClassName(OxaProperty* pProperty)
{
    OxaPropertyContainer* pOwner = pProperty->GetOwner();
    return pOwner != nullptr && !pOwner->IsBeingDestroyed() ? pOwner->GetClassName() : std::string();
}

std::string OwnerName(OxaProperty* pProperty)
{
    OxaPropertyContainer* pOwner = pProperty->GetOwner();
    return pOwner != nullptr && !pOwner->IsBeingDestroyed() ? pOwner->GetName() : std::string();
}

double ScriptValue(OxaProperty* pProperty)
{
    if (pProperty->IsSplineProperty())
        return static_cast<CSplineProperty*>(pProperty)->m_fValue;
    return pProperty->GetFloat();
}

void SetClipboardText(const std::string& strText)
{
    QApplication::clipboard()->setText(QString::fromStdString(strText));
}
} // namespace

void CScrollableToolbox::ExecItemMenu(QMenu& menu)
{
    menu.exec(QCursor::pos());
}

void CScrollableToolbox::ShowItemMenu(CScrollableToolboxItem* pItem)
{
    std::unique_ptr<QMenu> pMenu = BuildItemMenu(pItem);
    if (pMenu)
        ExecItemMenu(*pMenu);
}

std::unique_ptr<QMenu> CScrollableToolbox::BuildItemMenu(CScrollableToolboxItem* pItem)
{
    if (pItem == nullptr)
        return nullptr;
    auto pMenu = std::make_unique<QMenu>();
    const QString strLabel = pItem->m_strLabel;

    pMenu->addAction(QStringLiteral("Copy '") + strLabel + QStringLiteral("'"), [pItem, strLabel]() {
        g_strSettingsClipboardKind = strLabel.toStdString();
        g_vecSettingsClipboard.clear();
        pItem->CopyValues(g_vecSettingsClipboard);
    });
    // Each top-level row of the current build copies its tree once; rows kept in the pool from earlier
    // builds, and rows inside groups, are not copied again.
    pMenu->addAction(QStringLiteral("Copy all visible"), [this]() {
        g_strSettingsClipboardKind = "All";
        g_vecSettingsClipboard.clear();
        for (CScrollableToolboxItem* pTop : m_lstItems)
            pTop->CopyValues(g_vecSettingsClipboard);
    });
    QAction* pPaste = pMenu->addAction(QStringLiteral("Paste"), [pItem, strLabel]() {
        CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
        if (pModel == nullptr)
            return;
        // "All" pastes every copied value onto the selection in one pass (each value onto the property of its
        // own name), so one object records one step and no value lands on a property that merely ends alike.
        if (g_strSettingsClipboardKind == "All")
            pModel->PastePropertyToSelection(std::string(), nullptr, false);
        else
            pModel->PastePropertyToSelection(strLabel.toStdString(), pItem->GetProperty(), false);
    });
    CTreeModel* pModel = g_pSysApp->GetActiveTreeModel(true);
    pPaste->setEnabled(pModel != nullptr &&
                       pModel->PastePropertyToSelection(strLabel.toStdString(), pItem->GetProperty(), true));
    pMenu->addSeparator();

    if (g_pSysApp->GetPropertySearchText() == g_strFavoritesTabName)
    {
        pMenu->addAction(QStringLiteral("Remove from '") + QString::fromStdString(g_strFavoritesTabName) +
                             QStringLiteral("'"),
                         [pItem]() {
                             WalkFavorites(pItem, [](OxaProperty* pProperty) {
                                 g_pSysApp->RemoveFavorite(OwnerClassName(pProperty), pProperty->GetDisplayName());
                             });
                         });
        pMenu->addAction(QStringLiteral("Clear '") + QString::fromStdString(g_strFavoritesTabName) + QStringLiteral("'"),
                         [pItem]() {
                             WalkFavorites(pItem, [](OxaProperty* pProperty) {
                                 g_pSysApp->ClearFavorites(OwnerClassName(pProperty));
                             });
                         });
    }
    else
    {
        pMenu->addAction(QStringLiteral("Add to '") + QString::fromStdString(g_strFavoritesTabName) + QStringLiteral("'"),
                         [pItem]() {
                             WalkFavorites(pItem, [](OxaProperty* pProperty) {
                                 g_pSysApp->AddFavorite(OwnerClassName(pProperty), pProperty->GetDisplayName());
                             });
                         });
    }

    auto* pRow = qobject_cast<CStiProperty*>(pItem);
    OxaProperty* pFirst = pItem->GetProperty();
    if (!pItem->HasChildren() && pRow != nullptr && pFirst != nullptr)
    {
        pMenu->addSeparator();
        pMenu->addAction(QStringLiteral("Copy name for script"),
                         [pFirst]() { SetClipboardText(ScriptNameText(pFirst->GetDisplayName())); });
        pMenu->addAction(QStringLiteral("Copy edit line for script"), [pFirst]() {
            SetClipboardText(ScriptEditLineText(OwnerName(pFirst), pFirst->GetDisplayName()));
        });
        std::vector<std::string> vecTexts;
        std::vector<int> vecValues;
        pFirst->GetComboLists(vecTexts, vecValues);
        const int nType = pFirst->GetType();
        if (nType == OxaProperty::eTypeReal || pFirst->IsSplineProperty() ||
            (nType == OxaProperty::eTypeInteger && vecTexts.empty()))
        {
            pMenu->addAction(QStringLiteral("Copy simple block for script"), [pFirst]() {
                SetClipboardText(ScriptSimpleBlockText(OwnerName(pFirst), pFirst->GetDisplayName(), ScriptValue(pFirst)));
            });
        }
    }
    pMenu->addSeparator();
    pMenu->addAction(QStringLiteral("Help"), [pItem]() {
        if (qobject_cast<CStiProperty*>(pItem) == nullptr)
            return;
        CScrollableToolboxItem* pLeaf = pItem;
        while (pLeaf->HasChildren())
            pLeaf = pLeaf->m_lstSubItems.first();
        OxaProperty* pProperty = pLeaf->GetProperty();
        if (pProperty == nullptr)
            return;
        QString strTopic = pItem->m_strLabel;
        if (!pItem->HasChildren() && pItem->m_pParent != nullptr)
            strTopic = pItem->m_pParent->m_strLabel;
        OxaPropertyContainer* pOwner = pProperty->GetOwner();
        g_pSysApp->OpenPropertyManualPage(pOwner != nullptr && pOwner->IsBeingDestroyed() ? nullptr : pOwner,
                                          strTopic.toStdString());
    });
    return pMenu;
}
