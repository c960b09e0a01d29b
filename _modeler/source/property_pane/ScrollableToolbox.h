#pragma once
// CScrollableToolbox: the scroll area of property rows used by the property pane, the export dialog and the
// rules pane. It lays the rows out in one or two columns, scrolls smoothly, can stack the headers of groups
// scrolled past at the view's edges with a fading shadow, paints labels and group panels, recycles rows and
// widgets through its pools, moves the focus from row to row with Tab and Backtab and offers a menu per row.
#include "property_pane/ScrollableToolboxItem.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

class OxaProperty;
class QMenu;

// The fading strip under the headers stacked at the top (darkest at its top edge) or above those stacked at
// the bottom (darkest at its bottom edge).
class QGroupShadow : public QWidget
{
    public:
        QGroupShadow(QWidget* pParent, bool bBottom);

        int m_nAlpha = 0; // opacity of the darkest line, 0 to 255
        bool m_bBottom = false;

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
};

class CScrollableToolbox : public QAbstractScrollArea
{
        Q_OBJECT

    public:
        // Row height and the width rows keep free right of their value widgets, shared by all rows.
        static int s_nRowHeight;
        static int s_nValueMargin;

        struct SItemPool
        {
                unsigned m_nInUse = 0;
                std::vector<CScrollableToolboxItem*> m_vecMade;
        };
        struct SWidgetPool
        {
                unsigned m_nInUse = 0;
                std::vector<QWidget*> m_vecMade;
        };

        explicit CScrollableToolbox(QWidget* pParent = nullptr);
        ~CScrollableToolbox() override;

        // Settings of each user, applied right after construction; each marks the layout dirty.
        void SetGroupStacking(bool bStacking);
        void SetCompact(bool bCompact);
        void SetShowMenuButtons(bool bShow);
        void SetHoverActions(bool bHoverActions);
        void SetTwoColumnWidth(int nWidth);
        void SetAllowTwoColumns(bool bAllow);
        bool IsGroupStacking() const { return m_bGroupStacking; }
        bool IsCompact() const { return m_bCompact; }

        // Returns every row and widget to its pool and empties the toolbox.
        void Clear();
        void AddItem(CScrollableToolboxItem* pItem);
        const QList<CScrollableToolboxItem*>& GetItems() const { return m_lstItems; }
        // The full layout; pMeasure, when given, measures the labels anew.
        void Relayout(bool bRefreshValues, QPainter* pMeasure);
        // Relayout with a value refresh, then a repaint (the main window's idle step).
        void RelayoutAndRepaint();
        // Scrolls to a top-level group (null: to the top), at once or smoothly.
        void ScrollToItem(CScrollableToolboxItem* pItem, bool bImmediate);
        // The row menu, run at the cursor.
        void ShowItemMenu(CScrollableToolboxItem* pItem);
        // The row menu filled and connected, not run.
        std::unique_ptr<QMenu> BuildItemMenu(CScrollableToolboxItem* pItem);

        // The next free row of class T.
        template <class T> T* AcquireItem();
        // The next free widget of class T with that object name.
        template <class T> T* AcquireWidget(const QString& strName);
        // How many rows of class T, or widgets of class T and name, the pools have made so far.
        template <class T> size_t GetItemPoolSize() const { return PoolSize(m_mapItemPool, ItemKey<T>()); }
        template <class T> size_t GetWidgetPoolSize(const QString& strName) const
        {
            return PoolSize(m_mapWidgetPool, WidgetKey<T>(strName));
        }
        size_t GetPooledWidgetCount() const;
        size_t GetPooledItemCount() const;

        // Read by the rows.
        CScrollableToolboxItem* m_pHighlightedItem = nullptr;
        CScrollableToolboxItem* m_pHoverItem = nullptr;
        int m_nStackTop = 0;
        int m_nStackBottom = 0;
        int m_nLabelWidth = 0;
        int m_nIndent = 10;
        int m_nRightMargin = 0;
        bool m_bShowMenuButtons = true;
        // Set by the property pane while the edit mode is Node or Freehand.
        bool m_bNodeEditMode = false;
        std::string m_strHighlightedProperty;
        // Button properties pressed and not yet applied (ButtonTimer).
        std::vector<OxaProperty*> m_vecPendingButtons;
        QGroupShadow* GetTopShadow() const { return m_pShadowTop; }
        QGroupShadow* GetBottomShadow() const { return m_pShadowBottom; }

        // Lengths at display scale 1, scaled and rounded.
        static int Scaled(int nLength);

    public slots:
        void ScrollTimer();
        void ButtonTimer();

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
        void resizeEvent(QResizeEvent* pEvent) override;
        void scrollContentsBy(int dx, int dy) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
        bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
        // Runs a filled row menu; tests replace it to read the menu instead.
        virtual void ExecItemMenu(QMenu& menu);

    private:
        template <class T> static std::string ItemKey() { return typeid(T).name(); }
        template <class T> static std::string WidgetKey(const QString& strName)
        {
            return std::string(typeid(T).name()) + "_" + strName.toStdString();
        }
        template <class M> static size_t PoolSize(const M& map, const std::string& strKey)
        {
            auto it = map.find(strKey);
            return it == map.end() ? 0 : it->second.m_vecMade.size();
        }
        // Pool growth: room for 2 x made + 8, made + 8 new objects (sizes 0, 8, 24, 56, 120, ...).
        static size_t GrowthOf(size_t nMade) { return nMade + 8; }
        void PrepareNewWidget(QWidget* pWidget, const QString& strName);
        void ResetWidget(QWidget* pWidget);
        void LayoutGroupStacking();
        CScrollableToolboxItem* HitLabelZone(const QPoint& pt);
        bool MoveFocus(QWidget* pWidget, bool bForward);
        void MarkLayoutDirty();

        QGroupShadow* m_pShadowTop = nullptr;
        QGroupShadow* m_pShadowBottom = nullptr;
        QList<CScrollableToolboxItem*> m_lstItems;
        int m_nScrollStart = 0;
        int m_nScrollTarget = 0;
        bool m_bLayoutDirty = true;
        bool m_bGroupStacking = false;
        std::map<std::string, SWidgetPool> m_mapWidgetPool;
        std::map<std::string, SItemPool> m_mapItemPool;
        std::map<QWidget*, CScrollableToolboxItem*> m_mapFocusItems;
        bool m_bCompact = false;
        bool m_bHoverActions = true;
        int m_nTwoColumnWidth = 330;
        bool m_bAllowTwoColumns = true;
};

// How the widget pool makes a widget of a class; classes that need construction arguments specialise it.
template <class T> T* CreatePooledWidget(QWidget* pParent)
{
    return new T(pParent);
}
// Colour swatches start grey.
class CColorButton;
template <> CColorButton* CreatePooledWidget<CColorButton>(QWidget* pParent);

template <class T> T* CScrollableToolbox::AcquireItem()
{
    SItemPool& pool = m_mapItemPool[ItemKey<T>()];
    if (pool.m_nInUse == pool.m_vecMade.size())
    {
        const size_t nMade = pool.m_vecMade.size();
        pool.m_vecMade.reserve(2 * nMade + 8);
        for (size_t i = 0; i < GrowthOf(nMade); ++i)
            pool.m_vecMade.push_back(new T());
    }
    return static_cast<T*>(pool.m_vecMade[pool.m_nInUse++]);
}

template <class T> T* CScrollableToolbox::AcquireWidget(const QString& strName)
{
    SWidgetPool& pool = m_mapWidgetPool[WidgetKey<T>(strName)];
    if (pool.m_nInUse == pool.m_vecMade.size())
    {
        const size_t nMade = pool.m_vecMade.size();
        pool.m_vecMade.reserve(2 * nMade + 8);
        for (size_t i = 0; i < GrowthOf(nMade); ++i)
        {
            T* pWidget = CreatePooledWidget<T>(viewport());
            PrepareNewWidget(pWidget, strName);
            pool.m_vecMade.push_back(pWidget);
        }
    }
    QWidget* pWidget = pool.m_vecMade[pool.m_nInUse++];
    pWidget->installEventFilter(this);
    return static_cast<T*>(pWidget);
}
