#pragma once
// CScrollableToolboxItem: the base of every entry of a CScrollableToolbox (group headers, nested groups and
// property rows). It carries the label, the two rectangles the layout computes, the child items, the Tab
// links and its widgets, and defines the operations through which the toolbox lays out, paints, places
// widgets, copies values and moves focus. Items and their widgets come from the toolbox's pools and are
// never deleted by an item.
#include <QObject>
#include <QList>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

class CScrollableToolbox;
class OxaProperty;
class QFontMetrics;
class QPainter;
class QWidget;
struct SPropertySnapshot;

class CScrollableToolboxItem : public QObject
{
        Q_OBJECT

    public:
        CScrollableToolboxItem();
        ~CScrollableToolboxItem() override;

        // The first edited property; none here.
        virtual OxaProperty* GetProperty();
        // Reset for reuse by the pool.
        virtual void Clear();
        virtual void Paint(QPainter* pPainter, int nDepth);
        virtual void PaintLabel(QPainter* pPainter);
        virtual void PaintValue(QPainter* pPainter);
        virtual void PlaceWidgets(int nDepth, bool bRefreshValues);
        virtual void CopyValues(std::vector<SPropertySnapshot>& vecSnapshots);
        // The widget that takes the keyboard focus with Tab; none here.
        virtual QWidget* GetFocusWidget();

        // Sets the toolbox on this item and all its children.
        void SetToolbox(CScrollableToolbox* pToolbox);
        // Raises the toolbox's label column to this item's (and its leaves') measured label widths.
        void MeasureLabels(const QFontMetrics& metrics, int nDepth);
        // Places the item tree into the column cursor (inclusive, one row high) and advances the cursor.
        void Layout(QRect& rcCursor, int nRowHeight, int nDepth);
        // The deepest item whose full rectangle holds the point; null outside.
        CScrollableToolboxItem* HitTest(const QPoint& pt);
        CScrollableToolboxItem* FindByPropertyName(const std::string& strName);
        // Labels joined by ':' from this item down; null when a label differs.
        CScrollableToolboxItem* FindByPath(const QString& strPath);
        bool HasChildren() const { return !m_lstSubItems.isEmpty(); }

        CScrollableToolbox* m_pToolbox = nullptr;
        CScrollableToolboxItem* m_pParent = nullptr;
        QString m_strLabel;
        QRect m_rcRow;  // as shown (stacked headers moved), viewport coordinates, inclusive
        QRect m_rcFull; // as laid out; a group's reaches down to the bottom of its panel
        QList<CScrollableToolboxItem*> m_lstSubItems;
        CScrollableToolboxItem* m_pNextFocus = nullptr;
        CScrollableToolboxItem* m_pPrevFocus = nullptr;
        QWidget* m_pWidget = nullptr;
        QWidget* m_pMenuButton = nullptr;
        bool m_bRefreshPending = false;
        bool m_bCollapsed = false;
        int m_nLabelTextWidth = 0;
        // The object a builder made the row for (the export dialog's and rules pane's own records), and one
        // more text of theirs (the export dialog's second text, the rules pane's value text).
        void* m_pOwnerObject = nullptr;
        QString m_strSecondText;

    public slots:
        void ScrollPress();
        void ShowHelp();

    protected:
        // Whether the row lies between the headers stacked at the top and at the bottom.
        bool IsRowVisible() const;
};
