#pragma once
// CTimelineDockWidget: the content of the timeline dock, the pane of the model's animated properties.
#include <QWidget>

class CTimelineDockWidget : public QWidget
{
    public:
        // Named "Timeline", which titles its dock.
        explicit CTimelineDockWidget(QWidget* pParent) : QWidget(pParent) { setObjectName("Timeline"); }
};
