#pragma once
// CProjection: how one viewport of the 3D view looks at the scene. A projection loads the GL projection and
// model-view matrices for its viewport and records them in the viewport's camera record, draws the viewport
// label, keeps the extents it frames, follows the mouse of its viewport and saves its view state as XML. The
// display system owns its four projections and replaces them when the user picks another kind.
// Type codes: 0 perspective, 1 XY plane, 2 XZ plane, 3 YZ plane, 4 camera, 5 scene camera.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"
#include "tree_window/3d_display_system/FrustumCull.h"

#include <cstdint>
#include <string>

class CSceneCamera;
class Oxa3dCamera;
class OxaDisplayObject;
class OxaGrid;
class OxaMouseState;
class OxaXMLInterface;
struct SViewportCamera;

// A rectangle in viewport pixels; empty (min +FLT_MAX, max -FLT_MAX) until set.
struct SViewportBar
{
        OxaVec2 m_vecMin;
        OxaVec2 m_vecMax;

        SViewportBar();
        // No minimum at +FLT_MAX, no maximum at -FLT_MAX, and each minimum at most its maximum.
        bool IsValid() const;
};

class CProjection : public CFrustumCull
{
    public:
        enum EProjectionType : int
        {
            ePerspective = 0,
            eXYPlane = 1,
            eXZPlane = 2,
            eYZPlane = 3,
            eCamera = 4,
            eSceneCamera = 5,
        };

        // Neither the grid nor the record is owned: both belong to the viewport position.
        CProjection(OxaGrid* pGrid, SViewportCamera* pViewportCamera);
        ~CProjection() override;
        CProjection(const CProjection&) = delete;
        CProjection& operator=(const CProjection&) = delete;

        // Loads the GL projection and model-view matrices for the viewport, then CaptureViewMatrices.
        virtual void Apply(bool bPicking) = 0;
        virtual void DrawGrid() = 0;
        // Letterbox bars (when both are valid) and the viewport label in the viewport's pixel space; with bShow
        // false, or while an image is rendered or the beauty render shows, only the label viewport copy of the
        // record is refreshed.
        virtual void DrawOverlayLabel(bool bActive, bool bShow);
        virtual std::string GetLabel() = 0;
        // Reads the GL matrices and viewport back into the camera record and derives the eye, its axes and the
        // world length of a pixel.
        virtual void CaptureViewMatrices(bool bPicking);
        virtual int GetProjectionType() = 0;
        virtual Oxa3dCamera* GetCamera() { return nullptr; }
        virtual void CopyCamera() {}
        virtual void PasteCamera() {}
        virtual void ResetCamera() {}
        virtual bool CanCopyCamera() { return false; }
        virtual bool CanPasteCamera() { return false; }
        virtual bool CanResetCamera() { return false; }
        virtual void SetExtents(const OxaBox& box) { m_boxExtents = box; }
        virtual OxaBox GetExtents() { return m_boxExtents; }
        virtual void ZoomExtents(const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) = 0;
        virtual void ZoomToBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) = 0;
        virtual int GetLabelWidth() { return m_nLabelWidth; }
        virtual bool GetSelectionBox(OxaBox& box, bool& bCrossing) { return false; }
        virtual void OnObjectRemoved(OxaDisplayObject* pObject) {}
        // One step of automatic turning; answers m_bAutoRotate, so a turning view keeps redrawing.
        virtual bool Animate();
        // The mouse of the viewport, in viewport pixels. The base keeps the shared press, release and move
        // bookkeeping; kinds that navigate add their own after it.
        virtual void LeftButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate);
        virtual void LeftButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate);
        virtual void MiddleButtonDown(int x, int y, OxaMouseState* pState, bool bNavigate);
        virtual void MiddleButtonUp(int x, int y, OxaMouseState* pState, bool bNavigate);
        virtual void MouseMove(int x, int y, int dx, int dy, OxaMouseState* pState, bool bNavigate, bool* pRebase);
        virtual void MouseWheel(int x, int y, int16_t nDelta, OxaMouseState* pState, bool bNavigate);
        // The mouse moved more than 3 pixels on either axis from the last press.
        virtual bool HasDragStarted();
        // Stores the size; the aspect ratio is width / height, 1 for a height of 0.
        virtual void SetViewportSize(uint32_t uiWidth, uint32_t uiHeight);
        virtual void SetMousePosition(int x, int y);
        // The shared elements (extents, size, aspect ratio, show-background); kinds append their own after them.
        virtual void SaveXml(OxaXMLInterface& xml);
        // Missing elements take an empty box, 0 x 0, aspect 1 and show-background on; false when the view state
        // cannot be used.
        virtual bool LoadXml(OxaXMLInterface& xml);
        virtual void ApplySceneScale(float fFactor) {}
        virtual float GetFixedAspectRatio() { return -1.0f; }
        virtual void FlyTo(const OxaVec3& vecPivot) {}
        // Moves the view's focus (the pivot the camera orbits) to the point, animated like a fly-to; only a view
        // with a camera of its own does anything.
        void SetFocusPoint(const OxaVec3& vecPoint) { FlyTo(vecPoint); }
        virtual void BeginImageSequence() {}
        virtual void NavigateBy(float fLeftDx, float fLeftDy, float fMiddleDx, float fMiddleDy) {}
        virtual void EndImageSequence() {}
        virtual void SaveCamera() {}
        virtual void RestoreSavedCamera() {}
        virtual bool HasSavedCamera() { return false; }
        virtual bool IsSceneCameraView() { return false; }
        virtual void DropCamera(CSceneCamera* pCamera, const OxaBox& boxScene) {}
        virtual CSceneCamera* GetSceneCamera() { return nullptr; }

        OxaGrid* m_pGrid;
        SViewportCamera* m_pViewportCamera;
        bool m_bLeftButtonDown = false;
        bool m_bMiddleButtonDown = false;
        bool m_bNavigate = true;
        int32_t m_nMouseX = 0;
        int32_t m_nMouseY = 0;
        int32_t m_nPressX = 0;
        int32_t m_nPressY = 0;
        float m_fAspectRatio = 1.0f;
        uint32_t m_uiWidth = 0;
        uint32_t m_uiHeight = 0;
        OxaBox m_boxExtents{OxaVec3(-0.5f, -0.5f, -0.5f), OxaVec3(0.5f, 0.5f, 0.5f)};
        bool m_bSelectionDone = false;
        bool m_bDragged = false;
        float m_fMoveScale = 1.0f;
        int32_t m_nLabelWidth = 0;
        bool m_bShowBackground = true;
        bool m_bAutoRotate = false;
        float m_afAutoRotate[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // drag per tenth of a second: left x, y, middle x, y
        float m_fLastAnimateTime = -1.0f;
        OxaVec4 m_acolLabel[2] = {OxaVec4(1.0f, 1.0f, 1.0f, 1.0f), OxaVec4(1.0f, 1.0f, 0.7f, 1.0f)};
        bool m_bLocked = false;
        SViewportBar m_rectBarA;
        SViewportBar m_rectBarB;

    protected:
        // The grid's mouse position for a window position: its view rectangle at (x / w, y / h) of the map size.
        void UpdateGridMousePosition(int x, int y);
        // A plain perspective of the record's field of view and planes with an identity model-view, for views
        // without a camera of their own; the record's pick projection is taken from the same matrix.
        void ApplyPlainPerspective(bool bPicking);
        // Reads GL's viewport (x, y, width, height) into the array and into the viewport record.
        void ReadGlViewport(int anViewport[4]);
};
