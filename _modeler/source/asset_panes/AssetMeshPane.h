#pragma once
// CAssetMeshPane: the content of the meshes dock, the pane of the model's mesh assets.
#include <QWidget>

class CAssetMeshPane : public QWidget
{
    public:
        // Named "Meshes", which titles its dock.
        explicit CAssetMeshPane(QWidget* pParent) : QWidget(pParent) { setObjectName("Meshes"); }

    public slots:
        void EditCutout(int iMaterialID = -1);
};
