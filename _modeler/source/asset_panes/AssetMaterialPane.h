#pragma once
// CAssetMaterialPane: the content of the materials dock, the pane of the model's material library.
#include <QWidget>

class CAssetMaterialPane : public QWidget
{
    public:
        // Named "Materials", which titles its dock.
        explicit CAssetMaterialPane(QWidget* pParent) : QWidget(pParent) { setObjectName("Materials"); }
};
