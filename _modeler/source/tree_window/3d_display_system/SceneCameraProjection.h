#pragma once
// CSceneCameraProjection: a viewport that looks through a scene camera (type 5), the scene object that defines a
// render shot; the mouse does not navigate it. So far the view is the empty unit orthographic view of a
// projection without its camera.
#include "tree_window/3d_display_system/Projection.h"

class CSceneCameraProjection : public CProjection
{
    public:
        // The scene camera is not owned; nSceneCameraIndex is its still unresolved place in the model's camera
        // list, -1 for none.
        CSceneCameraProjection(OxaGrid* pGrid, SViewportCamera* pViewportCamera, CSceneCamera* pSceneCamera,
                               int nSceneCameraIndex);

        void Apply(bool bPicking) override;
        void DrawGrid() override {}
        // The scene camera's name; "Camera Projection (ERROR: no camera)" without one.
        std::string GetLabel() override;
        int GetProjectionType() override { return eSceneCamera; }
        void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override {}
        void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override {}
        bool IsSceneCameraView() override { return true; }
        CSceneCamera* GetSceneCamera() override { return m_pSceneCamera; }

        CSceneCamera* m_pSceneCamera;
        int32_t m_nSceneCameraIndex;
        // A camera's own preview of the perspective or the orthographic kind; a viewport that looks through a
        // camera follows the camera's kind.
        bool m_bPerspective = true;
};
