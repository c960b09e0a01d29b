#pragma once
// CAssetMaterialSetPane: the content of the material-set dock, the pane of the model's material sets.
#include <QWidget>

class CAssetMaterialSetPane : public QWidget
{
    public:
        // Named "AssetMaterialSetPane", which titles its dock.
        explicit CAssetMaterialSetPane(QWidget* pParent) : QWidget(pParent) { setObjectName("AssetMaterialSetPane"); }
};
