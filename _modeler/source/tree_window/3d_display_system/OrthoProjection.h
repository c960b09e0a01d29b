#pragma once
// COrthoProjection and its three plane views: the viewport looks along a coordinate axis with an orthographic
// projection of the grid's 2-D view rectangle (CXYPlane type 1 "xy plane", CXZPlane type 2 "xz plane", CYZPlane
// type 3 "yz plane"). The planes have no camera object: the grid holds the view, which the mouse pans and zooms,
// the first button drags a selection rectangle (with Shift a zoom box) over, and "Save camera" keeps as XML text.
// u and v are the world axes shown as screen x and y, w the depth axis toward the viewer.
#include "tree_window/3d_display_system/Projection.h"

class COrthoProjection : public CProjection
{
    public:
        using CProjection::CProjection;

        // The 2-D grid and its orthographic projection, the pick projection around the mouse when picking, then
        // the view's axis rotation as the model-view.
        void Apply(bool bPicking) override;
        void DrawGrid() override {}
        // The rectangle being dragged, then the label.
        void DrawOverlayLabel(bool bActive, bool bShow) override;
        // Keeps the box and makes the volume four times as deep as the box reaches along w either side.
        void SetExtents(const OxaBox& box) override;
        void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) override;
        // After a completed rectangle: the box between press and release, unbounded along w; crossing unless the
        // drag went toward u growing and v falling.
        bool GetSelectionBox(OxaBox& box, bool& bCrossing) override;
        void LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate) override;
        void MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase) override;
        void MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate) override;
        // Also gives the grid the size and refits its views to the new aspect, keeping their heights.
        void SetViewportSize(uint32_t uiWidth, uint32_t uiHeight) override;
        void SaveXml(OxaXMLInterface& xml) override;
        bool LoadXml(OxaXMLInterface& xml) override;
        void SaveCamera() override;
        // The saved text comes from model files: one that does not parse, or that holds a grid state which is not
        // finite or has no proper view rectangle, leaves the grid as it is.
        void RestoreSavedCamera() override;
        bool HasSavedCamera() override { return !m_strSavedCamera.empty(); }
        // An orthographic camera framing the view rectangle, standing on its bottom edge at the scene's centre
        // along w and looking along -w.
        void DropCamera(CSceneCamera* pCamera, const OxaBox& boxScene) override;

        // The grid point of the mouse, rounded to the translation snap when it is on.
        OxaVec2 SnappedGridPoint() const;

        OxaVec2 m_vecPressPoint;
        OxaVec2 m_vecReleasePoint;
        OxaVec2 m_vecMovePoint;
        float m_fDepth = 0.0f;
        std::string m_strSavedCamera;

    protected:
        // The view's axis mapping: world point to (u, v, w) and back.
        virtual OxaVec3 WorldToPlane(const OxaVec3& vecWorld) const = 0;
        virtual OxaVec3 PlaneToWorld(const OxaVec3& vecPlane) const = 0;
        // Loads the rotation that turns world axes into the view's (u, v, w) onto the model-view matrix.
        virtual void ApplyAxisRotation() const = 0;
        // The dropped camera's name and its rotation as axis and angle in degrees.
        virtual const char* GetDroppedCameraName() const = 0;
        virtual OxaVec4 GetDroppedCameraRotation() const = 0;

    private:
        void Pan(int dx, int dy);
};

class CXYPlane : public COrthoProjection
{
    public:
        using COrthoProjection::COrthoProjection;

        std::string GetLabel() override { return "xy plane"; }
        int GetProjectionType() override { return eXYPlane; }

    protected:
        OxaVec3 WorldToPlane(const OxaVec3& vecWorld) const override { return vecWorld; }
        OxaVec3 PlaneToWorld(const OxaVec3& vecPlane) const override { return vecPlane; }
        void ApplyAxisRotation() const override {}
        const char* GetDroppedCameraName() const override { return "Dropped XY plane camera"; }
        OxaVec4 GetDroppedCameraRotation() const override { return OxaVec4(1.0f, 0.0f, 0.0f, 0.0f); }
};

class CXZPlane : public COrthoProjection
{
    public:
        using COrthoProjection::COrthoProjection;

        std::string GetLabel() override { return "xz plane"; }
        int GetProjectionType() override { return eXZPlane; }

    protected:
        // The depth axis toward the viewer is -y.
        OxaVec3 WorldToPlane(const OxaVec3& vecWorld) const override
        {
            return OxaVec3(vecWorld.x, vecWorld.z, -vecWorld.y);
        }
        OxaVec3 PlaneToWorld(const OxaVec3& vecPlane) const override
        {
            return OxaVec3(vecPlane.x, -vecPlane.z, vecPlane.y);
        }
        void ApplyAxisRotation() const override;
        const char* GetDroppedCameraName() const override { return "Dropped XZ plane camera"; }
        OxaVec4 GetDroppedCameraRotation() const override { return OxaVec4(1.0f, 0.0f, 0.0f, 90.0f); }
};

class CYZPlane : public COrthoProjection
{
    public:
        using COrthoProjection::COrthoProjection;

        std::string GetLabel() override { return "yz plane"; }
        int GetProjectionType() override { return eYZPlane; }

    protected:
        OxaVec3 WorldToPlane(const OxaVec3& vecWorld) const override
        {
            return OxaVec3(vecWorld.y, vecWorld.z, vecWorld.x);
        }
        OxaVec3 PlaneToWorld(const OxaVec3& vecPlane) const override
        {
            return OxaVec3(vecPlane.z, vecPlane.x, vecPlane.y);
        }
        void ApplyAxisRotation() const override;
        const char* GetDroppedCameraName() const override { return "Dropped YZ plane camera"; }
        // A quarter turn about x, then one about z: local -z looks along -x and local +y points up +z.
        OxaVec4 GetDroppedCameraRotation() const override { return OxaVec4(1.0f, 1.0f, 1.0f, 120.0f); }
};
