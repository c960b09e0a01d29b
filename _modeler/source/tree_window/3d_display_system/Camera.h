#pragma once
// CCamera: a viewport that looks through a camera display object of the scene (type 4). The label is the
// camera's name; the view follows the camera (its kind picks a perspective or an orthographic frame) and hands the
// mouse to it, and frames it on zoom-all and zoom-selected, only while the camera's movement mode is Normal.
// A view read from a model file names its camera by its place in the application's camera list, bound at the
// next Apply.
#include "tree_window/3d_display_system/Projection.h"

#include <vector>

class CCamera : public CProjection
{
    public:
        // The camera is not owned; nCameraIndex is its still unresolved place in a camera list, -1 for none.
        CCamera(OxaGrid* pGrid, SViewportCamera* pViewportCamera, Oxa3dCamera* pCamera, int nCameraIndex);

        // Binds a pending camera index, lets the camera fill the record and loads its projection (with the pick
        // region around the mouse when picking) and its orthonormal view; a plain perspective without a camera.
        void Apply(bool bPicking) override;
        // The perspective view's grid about the extents, drawn in the beauty render too.
        void DrawGrid() override;
        // The camera's name; "No camera specified" without one.
        std::string GetLabel() override;
        int GetProjectionType() override { return eCamera; }
        Oxa3dCamera* GetCamera() override { return m_pCamera; }
        void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        void OnObjectRemoved(OxaDisplayObject* pObject) override;
        // Whether the camera itself animates; false without one.
        bool Animate() override;
        void LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase) override;
        void MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate) override;
        // The shared elements and, with a camera, its place in the camera list as "Camera_Index" (-1 when absent).
        void SaveXml(OxaXMLInterface& xml) override;
        // The shared elements; "Camera_Index" becomes the pending index (-1 when missing). True when an index is
        // pending.
        bool LoadXml(OxaXMLInterface& xml) override;

        // Binds the pending index when it lies in the camera list.
        void ResolveCameraIndex(const std::vector<Oxa3dCamera*>& vecCameras);

        Oxa3dCamera* m_pCamera;
        int32_t m_nCameraIndex;

    private:
        // There is a camera and its movement mode is Normal.
        bool CameraMayMove() const;
};
