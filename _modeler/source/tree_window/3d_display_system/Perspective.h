#pragma once
// CPerspective: the free perspective view of a viewport (type 0, "perspective"). It owns a C3dCamera named
// "Perspective Camera" and looks through it: the mouse goes to the camera and its navigation, the camera's view
// matrix and field of view feed the GL matrices. It also keeps the camera as loaded from the model file ("Reset
// camera"), one camera the user saved ("Save camera" / "Restore camera"), the camera clipboard that every perspective
// view shares ("Copy camera" / "Paste camera"), an eased fly-to of the pivot, automatic turning, and it can place a
// new scene camera where it looks from.
#include "oxacommon/OxaMatrix.h"
#include "tree_window/3d_display_system/Projection.h"

class C3dCamera;

class CPerspective : public CProjection
{
    public:
        // Creates the camera with its standard navigation.
        CPerspective(OxaGrid* pGrid, SViewportCamera* pViewportCamera);
        ~CPerspective() override;

        // The perspective of the record's field of view, near and far distances through the camera's view matrix
        // (a plain perspective from the origin without a camera); when picking, the record's pick projection also
        // gets the 6 x 6 pixel region under the mouse, while GL keeps the plain perspective.
        void Apply(bool bPicking) override;
        // The 3-D grid on the ground, half as wide as the extents' longest side rounded up to whole grid steps;
        // nothing in the beauty render.
        void DrawGrid() override;
        std::string GetLabel() override { return "perspective"; }
        int GetProjectionType() override { return ePerspective; }
        Oxa3dCamera* GetCamera() override;
        void CopyCamera() override;
        void PasteCamera() override;
        void ResetCamera() override;
        bool CanCopyCamera() override { return true; }
        bool CanPasteCamera() override;
        bool CanResetCamera() override { return m_bHasLoadedCamera; }
        void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        // Automatic turning, then a step of the fly-to; true while either moves the view.
        bool Animate() override;
        // The base bookkeeping, then the event goes to the camera (moves scaled by m_fMoveScale).
        void LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase) override;
        void MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate) override;
        // After the shared elements: "Camera" (navigation state and the camera's element) and, once a camera was
        // saved, "SavedCamera". During an undo or redo restore only the shared elements are written and read.
        void SaveXml(OxaXMLInterface& xml) override;
        bool LoadXml(OxaXMLInterface& xml) override;
        void ApplySceneScale(float fFactor) override;
        // Eases the pivot to the point over half a second.
        void FlyTo(const OxaVec3& vecPivot) override;
        // A rotate drag by the left deltas, then a pan drag by the middle deltas, whatever buttons are held.
        void NavigateBy(float fLeftDx, float fLeftDy, float fMiddleDx, float fMiddleDy) override;
        void SaveCamera() override;
        void RestoreSavedCamera() override;
        bool HasSavedCamera() override { return m_bHasSavedCamera; }
        // Makes the new scene camera a perspective camera with the view's field of view, near and far distances,
        // placed at the eye and turned to look where the view looks (the scene box is not used), and selects it.
        void DropCamera(CSceneCamera* pCamera, const OxaBox& boxScene) override;

        C3dCamera* m_pCamera;
        OxaMatrix4 m_matLoadedCamera;
        OxaVec3 m_vecLoadedPivot;
        bool m_bHasLoadedCamera = false;
        OxaVec3 m_vecFlyFrom;
        OxaVec3 m_vecFlyTo;
        float m_fFlyStart = -1.0f; // seconds; -1 while no fly-to runs
        float m_fFlyEnd = -1.0f;
        OxaMatrix4 m_matSavedCamera;
        OxaVec3 m_vecSavedPivot;
        bool m_bHasSavedCamera = false;

    private:
        // Sets the camera's matrix and its navigation's pivot.
        void PlaceCamera(const OxaMatrix4& matCamera, const OxaVec3& vecPivot);
        OxaMatrix4 GetCameraMatrix();
        const OxaVec3& GetPivot() const;
};

// Half the side of the perspective grid for the extents: half their longest side (0 for an invalid box), rounded
// up to the next whole grid step (spacing x density) when the step is not 0.
float PerspectiveGridHalfSize(const OxaBox& boxExtents, int nSpacing, float fDensity);
// The rotation (axis and angle in degrees) that turns a dropped scene camera, which looks along its local +Y with +Z
// up, to look along the direction with the up vector. Where a turn's axis is undefined (looking exactly along -Y, or
// the turned up exactly opposite the wanted one) it turns half about the axis perpendicular to both vectors that is
// nearest to a coordinate axis.
OxaVec4 DroppedCameraRotation(const OxaVec3& vecDirection, const OxaVec3& vecUp);
