#pragma once
// CUVMeshWidget: the view of the UV area editor. It holds the four corners of the edited area in the map's texture
// space (corner 0 is the pivot) and draws them as an outline over the unit square of the map, with the edit mode
// and clamp flag of the editor and its own zoom and pan. Dragging the corners in the view is not built yet; a drag
// will announce AreaTransformed, which the editor already answers.
#include "assets/Assets.h"

#include <QPointF>
#include <QWidget>
#include <array>

class CUVMeshWidget : public QWidget
{
        Q_OBJECT

    public:
        explicit CUVMeshWidget(QWidget* pParent = nullptr);

        // The material shown (not owned; null: none), its opacity instead of its colour, and the area drawn
        // highlighted among all of the material's areas (-1: only the edited corners).
        void SetMaterial(CAssets::SMaterial* pMaterial) { m_pMaterial = pMaterial; }
        CAssets::SMaterial* GetMaterial() const { return m_pMaterial; }
        bool m_bShowOpacity = false;
        int m_nHighlightArea = -1;

        // The corners in texture space; the third component is always 0 and not kept.
        std::array<QPointF, 4> m_aCorners = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};
        // 0 vertical, 1 box, 2 free; with m_bClamp dragged corners stay inside the map.
        int m_nEditMode = 0;
        bool m_bClamp = true;
        float m_fZoom = 1.0f;
        float m_fZoomChange = 0.0f;
        QPointF m_ptPan;

    signals:
        void AreaTransformed();

    protected:
        void paintEvent(QPaintEvent* pEvent) override;

    private:
        // The widget position of a texture-space point: the unit square centred, as large as fits, zoomed and panned.
        QPointF ToWidget(const QPointF& ptTexture) const;

        CAssets::SMaterial* m_pMaterial = nullptr;
};
