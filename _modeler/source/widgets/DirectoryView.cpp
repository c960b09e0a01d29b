#include "widgets/DirectoryView.h"

#include "oxacommon/SearchExpression.h"
#include "widgets/DriveScanner.h"
#include "widgets/IconLoader.h"
#include "widgets/InterfaceTexts.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

namespace
{
constexpr int c_nDirectoryViewPadding = 6;
constexpr int c_nDirectoryResultIntervalMs = 200;

QString FormatDirectoryItemSize(qint64 nBytes)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).formattedDataSize(nBytes);
}
} // namespace

CDirectoryView::CDirectoryView(QWidget* pParent)
    : QWidget(pParent), m_pScanner(std::make_unique<CDriveScanner>()), m_pLoader(std::make_unique<CIconLoader>()),
      m_pResultTimer(new QTimer(this))
{
    setObjectName("DirectoryView");
    setFocusPolicy(Qt::StrongFocus);
    m_pResultTimer->setInterval(c_nDirectoryResultIntervalMs);
    connect(m_pResultTimer, SIGNAL(timeout()), this, SLOT(SlotTakeResults()));
}

CDirectoryView::~CDirectoryView()
{
    // The workers go before any member they could still be reading into.
    m_pResultTimer->stop();
    StopWorkers();
}

void CDirectoryView::StopWorkers()
{
    m_pScanner->Stop();
    m_pLoader->Stop();
}

void CDirectoryView::SetDirectory(const QString& strFolder, const QString& strNameFilter)
{
    StopWorkers();
    m_strDirectory = strFolder;
    m_strNameFilter = strNameFilter;
    m_vecItems.clear();
    m_mapItemIndex.clear();
    m_pScanner->Scan(strFolder, strNameFilter, m_nViewMode == 0);
    m_pResultTimer->start();
    Relayout();
}

QStringList CDirectoryView::GetSelectedFiles() const
{
    QStringList astrFiles;
    for (const SItem& item : m_vecItems)
        if (item.m_bSelected)
            astrFiles << item.m_entry.m_strPath;
    return astrFiles;
}

QStringList CDirectoryView::GetItemPaths(bool bVisibleOnly) const
{
    QStringList astrPaths;
    for (const SItem& item : m_vecItems)
        if (!bVisibleOnly || item.m_bVisible)
            astrPaths << item.m_entry.m_strPath;
    return astrPaths;
}

QRect CDirectoryView::GetItemRect(const QString& strPath) const
{
    const auto it = m_mapItemIndex.find(strPath);
    if (it == m_mapItemIndex.end() || !m_vecItems[*it].m_bVisible)
        return {};
    return m_vecItems[*it].m_rect;
}

QImage CDirectoryView::GetItemImage(const QString& strPath) const
{
    const auto it = m_mapItemIndex.find(strPath);
    return it == m_mapItemIndex.end() ? QImage() : m_vecItems[*it].m_image;
}

bool CDirectoryView::IsLoading() const
{
    return m_pScanner->IsBusy() || m_pLoader->IsBusy();
}

void CDirectoryView::SlotTakeResults()
{
    bool bChanged = false;
    std::vector<SDirectoryEntry> vecEntries = m_pScanner->TakeResults();
    if (!vecEntries.empty())
    {
        for (SDirectoryEntry& entry : vecEntries)
        {
            SItem item;
            item.m_bModelFile = !entry.m_bFolder && CIconLoader::IsModelFile(entry.m_strPath);
            if (!entry.m_bFolder)
                m_pLoader->Request(entry.m_strPath, m_nIconSize);
            item.m_entry = std::move(entry);
            m_vecItems.push_back(std::move(item));
        }
        SortItems();
        bChanged = true;
    }
    for (SIconResult& result : m_pLoader->TakeResults())
    {
        const auto it = m_mapItemIndex.find(result.m_strPath);
        if (it == m_mapItemIndex.end())
            continue;
        SItem& item = m_vecItems[*it];
        item.m_image = std::move(result.m_image);
        item.m_bInfoRead = result.m_bModelFile;
        item.m_mapInfo = std::move(result.m_mapInfo);
        bChanged = true;
    }
    if (bChanged)
        RecomputeTimer();
    if (!m_pScanner->IsBusy() && !m_pLoader->IsBusy())
        m_pResultTimer->stop();
}

void CDirectoryView::SortItems()
{
    const int nSort = m_nSort;
    std::sort(m_vecItems.begin(), m_vecItems.end(), [nSort](const SItem& a, const SItem& b) {
        return IsDirectoryEntryBefore(a.m_entry, b.m_entry, nSort);
    });
    m_mapItemIndex.clear();
    for (size_t i = 0; i < m_vecItems.size(); ++i)
        m_mapItemIndex.insert(m_vecItems[i].m_entry.m_strPath, i);
}

void CDirectoryView::RecomputeTimer()
{
    const bool bSearch = !m_strSearch.isEmpty();
    CSearchExpression expression;
    if (bSearch)
        expression = CompileSearchExpression(m_strSearch, false);
    for (SItem& item : m_vecItems)
        item.m_bVisible = !bSearch || DirectoryItemMatchesSearch(expression, m_abSearchFields, item.m_entry.m_strName,
                                                                 item.m_bInfoRead ? &item.m_mapInfo : nullptr);
    Relayout();
}

int CDirectoryView::LayoutWidth() const
{
    return std::max(width(), 1);
}

void CDirectoryView::Relayout()
{
    const int nWidth = LayoutWidth();
    const int nTextHeight = fontMetrics().height();
    int nVisible = 0;
    for (const SItem& item : m_vecItems)
        nVisible += item.m_bVisible ? 1 : 0;

    int nRows = 0;
    int nHeight = 0;
    if (m_nViewMode == 2)
    {
        const int nRowHeight = std::max(std::min(m_nIconSize, 32), nTextHeight) + 4;
        int nRow = 0;
        for (SItem& item : m_vecItems)
        {
            item.m_rect = item.m_bVisible ? QRect(0, nRow * nRowHeight, nWidth, nRowHeight) : QRect();
            nRow += item.m_bVisible ? 1 : 0;
        }
        nRows = nRow;
        nHeight = nRows * nRowHeight;
    }
    else
    {
        const int nCellWidth = std::max(m_nIconSize, 48) + 2 * c_nDirectoryViewPadding;
        const int nCellHeight = m_nIconSize + 3 * c_nDirectoryViewPadding + nTextHeight;
        const int nColumns = std::max(1, nWidth / nCellWidth);
        int nIndex = 0;
        for (SItem& item : m_vecItems)
        {
            if (!item.m_bVisible)
            {
                item.m_rect = QRect();
                continue;
            }
            const int nColumn = nIndex % nColumns;
            const int nRow = nIndex / nColumns;
            item.m_rect = QRect(nColumn * nCellWidth, nRow * nCellHeight, nCellWidth, nCellHeight).adjusted(1, 1, -1, -1);
            ++nIndex;
        }
        nRows = (nVisible + nColumns - 1) / nColumns;
        nHeight = nRows * nCellHeight;
    }
    m_nRowCount = nRows;
    m_nLaidOutWidth = nWidth;
    setMinimumHeight(nHeight + c_nDirectoryViewPadding);
    update();
}

void CDirectoryView::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (width() != m_nLaidOutWidth)
        Relayout();
}

const QImage& CDirectoryView::GenericIcon(const SItem& item) const
{
    const int nSide = std::max(8, m_nIconSize);
    if (m_nGenericIconSize != nSide)
    {
        m_nGenericIconSize = nSide;
        const QColor aFill[3] = {QColor("#d9a441"), QColor("#5f9e54"), QColor("#c8c8c8")};
        for (int i = 0; i < 3; ++i)
        {
            QImage image(nSide, nSide, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(QColor("#303030"), 1));
            painter.setBrush(aFill[i]);
            const double d = nSide;
            if (i == 0) // a folder: a tab above a wide body
            {
                QPainterPath path;
                path.moveTo(0.08 * d, 0.25 * d);
                path.lineTo(0.40 * d, 0.25 * d);
                path.lineTo(0.48 * d, 0.33 * d);
                path.lineTo(0.92 * d, 0.33 * d);
                path.lineTo(0.92 * d, 0.85 * d);
                path.lineTo(0.08 * d, 0.85 * d);
                path.closeSubpath();
                painter.drawPath(path);
            }
            else // a page with a folded corner
            {
                QPainterPath path;
                path.moveTo(0.2 * d, 0.08 * d);
                path.lineTo(0.62 * d, 0.08 * d);
                path.lineTo(0.8 * d, 0.26 * d);
                path.lineTo(0.8 * d, 0.92 * d);
                path.lineTo(0.2 * d, 0.92 * d);
                path.closeSubpath();
                painter.drawPath(path);
            }
            painter.end();
            m_aGenericIcons[i] = image;
        }
    }
    return m_aGenericIcons[item.m_entry.m_bFolder ? 0 : (item.m_bModelFile ? 1 : 2)];
}

void CDirectoryView::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect rectDirty = pEvent->rect();
    const QColor colSelection = palette().color(QPalette::Highlight);
    const QColor colText = palette().color(QPalette::Text);
    const QFontMetrics metrics = fontMetrics();
    for (const SItem& item : m_vecItems)
    {
        if (!item.m_bVisible || !item.m_rect.intersects(rectDirty))
            continue;
        const QRect& rect = item.m_rect;
        if (item.m_bSelected)
            painter.fillRect(rect, colSelection);
        const QImage& icon = item.m_image.isNull() ? GenericIcon(item) : item.m_image;
        painter.setPen(item.m_bSelected ? palette().color(QPalette::HighlightedText) : colText);
        if (m_nViewMode == 2)
        {
            const int nSide = rect.height() - 4;
            const QSize sizeIcon = icon.size().scaled(nSide, nSide, Qt::KeepAspectRatio);
            painter.drawImage(QRect(rect.left() + 2 + (nSide - sizeIcon.width()) / 2,
                                    rect.top() + 2 + (nSide - sizeIcon.height()) / 2, sizeIcon.width(),
                                    sizeIcon.height()),
                              icon);
            const int nNameLeft = rect.left() + nSide + 2 * c_nDirectoryViewPadding;
            const int nSizeLeft = rect.left() + rect.width() * 55 / 100;
            const int nDateLeft = rect.left() + rect.width() * 72 / 100;
            painter.drawText(QRect(nNameLeft, rect.top(), nSizeLeft - nNameLeft - c_nDirectoryViewPadding, rect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(item.m_entry.m_strName, Qt::ElideRight, nSizeLeft - nNameLeft));
            if (!item.m_entry.m_bFolder)
                painter.drawText(QRect(nSizeLeft, rect.top(), nDateLeft - nSizeLeft - c_nDirectoryViewPadding, rect.height()),
                                 Qt::AlignVCenter | Qt::AlignRight, FormatDirectoryItemSize(item.m_entry.m_nSize));
            painter.drawText(QRect(nDateLeft + c_nDirectoryViewPadding, rect.top(), rect.right() - nDateLeft, rect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, FormatFileDate(item.m_entry.m_dateModified));
        }
        else
        {
            const QRect rectIcon((rect.left() + rect.right() + 1 - m_nIconSize) / 2, rect.top() + c_nDirectoryViewPadding,
                                 m_nIconSize, m_nIconSize);
            const QSize sizeIcon = icon.size().scaled(m_nIconSize, m_nIconSize, Qt::KeepAspectRatio);
            painter.drawImage(QRect(rectIcon.left() + (m_nIconSize - sizeIcon.width()) / 2,
                                    rectIcon.top() + (m_nIconSize - sizeIcon.height()) / 2, sizeIcon.width(),
                                    sizeIcon.height()),
                              icon);
            const QRect rectName(rect.left() + 2, rectIcon.bottom() + c_nDirectoryViewPadding, rect.width() - 4,
                                 metrics.height());
            painter.drawText(rectName, Qt::AlignHCenter | Qt::AlignTop,
                             metrics.elidedText(item.m_entry.m_strName, Qt::ElideMiddle, rectName.width()));
        }
    }
}

int CDirectoryView::ItemAt(const QPoint& point) const
{
    for (size_t i = 0; i < m_vecItems.size(); ++i)
        if (m_vecItems[i].m_bVisible && m_vecItems[i].m_rect.contains(point))
            return static_cast<int>(i);
    return -1;
}

void CDirectoryView::mousePressEvent(QMouseEvent* pEvent)
{
    setFocus(Qt::MouseFocusReason);
    const int nIndex = ItemAt(pEvent->position().toPoint());
    if (m_bMultiSelection && (pEvent->modifiers() & Qt::ControlModifier) != 0)
    {
        if (nIndex >= 0)
            m_vecItems[nIndex].m_bSelected = !m_vecItems[nIndex].m_bSelected;
    }
    else
    {
        for (size_t i = 0; i < m_vecItems.size(); ++i)
            m_vecItems[i].m_bSelected = static_cast<int>(i) == nIndex;
    }
    update();
    emit SelectionChanged();
}

void CDirectoryView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    const int nIndex = ItemAt(pEvent->position().toPoint());
    if (nIndex >= 0 && pEvent->button() == Qt::LeftButton)
        emit SetPath(m_vecItems[nIndex].m_entry.m_strPath);
}

QMenu* CDirectoryView::CreateItemMenu(const QString& strPath, QWidget* pParent)
{
    auto* pMenu = new QMenu(pParent);
    connect(pMenu->addAction("Open"), &QAction::triggered, this, [this, strPath]() { emit SetPath(strPath); });
    const QString strFolder = QFileInfo(strPath).absolutePath();
    connect(pMenu->addAction("Go to directory"), &QAction::triggered, this,
            [this, strFolder]() { emit SetPath(strFolder); });
    return pMenu;
}

void CDirectoryView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    const int nIndex = ItemAt(pEvent->pos());
    if (nIndex < 0)
        return;
    std::unique_ptr<QMenu> pMenu(CreateItemMenu(m_vecItems[nIndex].m_entry.m_strPath, this));
    pMenu->exec(pEvent->globalPos());
}
