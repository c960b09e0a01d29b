#pragma once
// CUVMeshWidget: the OpenGL view of the UV area editor. It shows a material's map in texture space, draws one UV
// area (four corners, corner 0 the pivot) over it with the material's other areas when asked, and lets the user
// move the area, drag its corners under the edit modes Vertical, Box and Free (optionally clamped to the map),
// pan with the middle button and zoom with the wheel or the middle and left buttons. It edits only its own copy
// of the corners (the state of SUVMeshViewState) and announces every change with AreaTransformed; the editor
// copies the corners into its fields and into the material.
#include "assets/Assets.h"
#include "mesh_tools/UVMeshTransform.h"
#include "oxacommon/OxaTextureText.h"

#include <QOpenGLWidget>

class CUVMeshWidget : public QOpenGLWidget, public SUVMeshViewState
{
        Q_OBJECT

    public:
        explicit CUVMeshWidget(QWidget* pParent = nullptr);

        // The material shown (not owned; null: none): its map, its size and its other areas.
        void SetMaterial(CAssets::SMaterial* pMaterial) { m_pMaterial = pMaterial; }
        CAssets::SMaterial* GetMaterial() const { return m_pMaterial; }

        // The size of the material's map as the fit uses it: (1, 1) without a material or a map.
        OxaVec2 MapSize() const;
        // The mouse position of a logical widget point: device pixels, y upwards from the bottom edge.
        OxaVec3 DevicePosition(const QPointF& ptLogical) const;
        float DeviceWidth() const;
        float DeviceHeight() const;

    signals:
        void AreaTransformed();

    protected:
        void paintGL() override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void wheelEvent(QWheelEvent* pEvent) override;

    private:
        void DrawMap();
        void DrawQuad(const std::array<OxaVec3, 4>& aCorners) const;
        void DrawLabels();

        CAssets::SMaterial* m_pMaterial = nullptr;
        OxaTextureText m_cLabels;
};
