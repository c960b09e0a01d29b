#pragma once
// CResolutionSelector: the resolution and level-of-detail pop-up of a tree window's tool bar. For now an empty
// pop-up: its form and slots come with the tool bar.
#include <QWidget>

class CResolutionSelector : public QWidget
{
        Q_OBJECT

    public:
        explicit CResolutionSelector(QWidget* pParent);
};
