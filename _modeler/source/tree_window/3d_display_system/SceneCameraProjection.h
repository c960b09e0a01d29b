#pragma once
// CSceneCameraProjection: a viewport that looks through a scene camera (type 5), the scene object that defines a
// render shot; the mouse does not navigate it. The view shows exactly the camera's picture (perspective,
// orthographic or FBX), fitted into the viewport with grey bars where the shapes differ, the view transform inside
// the projection matrix. A view read from a model file names its camera by its place in the active model's camera
// list, bound once the model is there.
#include "tree_window/3d_display_system/Projection.h"

struct SSceneCameraLens;

class CSceneCameraProjection : public CProjection
{
    public:
        // The scene camera is not owned; nSceneCameraIndex is its still unresolved place in the model's camera
        // list, -1 for none.
        CSceneCameraProjection(OxaGrid* pGrid, SViewportCamera* pViewportCamera, CSceneCamera* pSceneCamera,
                               int nSceneCameraIndex);

        // Binds a pending index, then loads the fitted projection (and the viewport of a perspective or FBX
        // picture) and an identity model-view; without a camera the empty unit orthographic view.
        void Apply(bool bPicking) override;
        void DrawGrid() override {}
        // The scene camera's name; "Camera Projection (ERROR: no camera)" without one.
        std::string GetLabel() override;
        int GetProjectionType() override { return eSceneCamera; }
        void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override {}
        void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override {}
        bool IsSceneCameraView() override { return true; }
        CSceneCamera* GetSceneCamera() override { return m_pSceneCamera; }
        // The shared elements and, unless a snapshot is restored or there is no active model, the camera's place
        // in the model's camera list as "index" (-1 when absent).
        void SaveXml(OxaXMLInterface& xml) override;
        // The shared elements and, unless a snapshot is restored, "index" as the pending index, then binds it.
        bool LoadXml(OxaXMLInterface& xml) override;

        // Binds a pending index to the active model's camera list: an index outside it leaves no camera, and the
        // index stays pending only while there is no active model.
        void ResolveSceneCamera();
        // What the fit reads of the camera (and, for an FBX camera, its projection at the model's frame); the
        // FBX near and far go to the record.
        SSceneCameraLens ReadLens();

        CSceneCamera* m_pSceneCamera;
        int m_viewport[4] = {0, 0, 0, 0};
        int32_t m_nSceneCameraIndex;
        // A camera's own preview of the perspective or the orthographic kind; a viewport that looks through a
        // camera follows the camera's kind.
        bool m_bPerspective = true;
};
