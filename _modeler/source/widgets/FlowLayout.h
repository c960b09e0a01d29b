#pragma once
// CFlowLayout: places its items left to right in rows and starts a new row where the next item would pass the
// available width; the rows' height follows from the width (height for width). A spacing of -1 takes the
// style's layout spacing (the parent layout's spacing when the layout sits inside another one).
#include <QLayout>
#include <QList>
#include <QStyle>

class CFlowLayout : public QLayout
{
    public:
        // nMargin -1 keeps the style's contents margins.
        explicit CFlowLayout(QWidget* pParent, int nMargin = -1, int nHorizontalSpacing = -1,
                             int nVerticalSpacing = -1);
        ~CFlowLayout() override;
        CFlowLayout(const CFlowLayout&) = delete;
        CFlowLayout& operator=(const CFlowLayout&) = delete;

        int GetHorizontalSpacing() const;
        int GetVerticalSpacing() const;

        void addItem(QLayoutItem* pItem) override;
        int count() const override;
        QLayoutItem* itemAt(int nIndex) const override;
        QLayoutItem* takeAt(int nIndex) override;
        Qt::Orientations expandingDirections() const override;
        bool hasHeightForWidth() const override;
        int heightForWidth(int nWidth) const override;
        QSize minimumSize() const override;
        QSize sizeHint() const override;
        void setGeometry(const QRect& rect) override;

    private:
        // Places the items inside the rectangle (only measures without bApply); answers the height used.
        int ArrangeItems(const QRect& rect, bool bApply) const;
        int GetStyleSpacing(QStyle::PixelMetric eMetric) const;

        QList<QLayoutItem*> m_listItems;
        int m_nHorizontalSpacing;
        int m_nVerticalSpacing;
};
