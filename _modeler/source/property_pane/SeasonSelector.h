#pragma once
// CSeasonSelector: the season pop-up of a tree window's tool bar. For now an empty pop-up: the season controls
// come with the property pane.
#include <QWidget>

class CSeasonSelector : public QWidget
{
        Q_OBJECT

    public:
        explicit CSeasonSelector(QWidget* pParent);
        // Shows the pop-up with its top left corner at the screen point.
        void ShowAt(const QPoint& ptGlobal);
};
