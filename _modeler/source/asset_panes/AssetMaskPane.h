#pragma once
// CAssetMaskPane: the content of the masks dock, the pane of the model's mask maps.
#include <QWidget>

class CAssetMaskPane : public QWidget
{
    public:
        // Named "Masks", which titles its dock.
        explicit CAssetMaskPane(QWidget* pParent) : QWidget(pParent) { setObjectName("Masks"); }
};
