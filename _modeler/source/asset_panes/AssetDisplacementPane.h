#pragma once
// CAssetDisplacementPane: the content of the displacements dock, the pane of the model's displacement maps.
#include <QWidget>

class CAssetDisplacementPane : public QWidget
{
    public:
        // Named "Displacements", which titles its dock.
        explicit CAssetDisplacementPane(QWidget* pParent) : QWidget(pParent) { setObjectName("Displacements"); }
};
