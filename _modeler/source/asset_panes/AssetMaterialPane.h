#pragma once
// CAssetMaterialPane: the content of the materials dock, the pane of the model's material library.
#include <QWidget>

class CAssetMaterialPane : public QWidget
{
    public:
        // Named "Materials", which titles its dock.
        explicit CAssetMaterialPane(QWidget* pParent) : QWidget(pParent) { setObjectName("Materials"); }

        // The material the pane shows as selected (-1: none).
        void SelectMaterial(int nMaterialId) { m_nSelectedMaterialId = nMaterialId; }
        int GetSelectedMaterialId() const { return m_nSelectedMaterialId; }

    private:
        int m_nSelectedMaterialId = -1;
};
