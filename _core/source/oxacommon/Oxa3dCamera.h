#pragma once
// Oxa3dCamera: the base of the 3D view's cameras. A display object, so a camera sits in the scene graph and
// is selected and drawn like any other object; it adds the operations through which a projection of the
// view applies the camera and asks for its projection mode. Abstract: applying the view has no default.
#include "oxacommon/OxaDisplayObject.h"

#include <cstdint>
#include <vector>

class Oxa3dCameraDef;

class CSceneCamera;
class Oxa3dCamera;
class OxaMouseState;
class OxaProperty;

// The per-viewport record the 3D view hands to the objects it draws and that a projection keeps: where the
// viewport lies, how its camera looks, and the view's drawing modes and per-frame state. Holds what the scene
// objects' icons read. A plain record: the display system fills the frame fields, the projection the view.
struct SViewportCamera
{
        // The viewport rectangle in pixels (GL_VIEWPORT of the last Apply).
        int m_nViewportX = 0;
        int m_nViewportY = 0;
        int m_nViewportWidth = 0;
        int m_nViewportHeight = 0;
        // The camera's two side axes and its viewing direction.
        OxaVec3 m_vecCameraRight{1.0f, 0.0f, 0.0f};
        OxaVec3 m_vecCameraUp{0.0f, 0.0f, 1.0f};
        OxaVec3 m_vecViewDirection{0.0f, 1.0f, 0.0f};
        // The camera's field of view (degrees); its near and far planes are the clipping pair below.
        float m_fFieldOfView = 45.0f;
        // The icon mode of the view's scene objects ("General Rendering:3D icons"): 2 always, 1 while the object
        // is selected, any other value never.
        int m_nWindIconMode = 2;
        // Non-zero while the view plays an animation of its own; the fan's blades spin only at 0.
        int m_nAnimation = 0;
        // Set for renders that must show no scene-object icons (the model drawn into an offscreen picture).
        bool m_bSuppressIcons = false;
        // Set while the model shows its packed lightmap layout, where the scene objects have no place.
        bool m_bLightmapLayout = false;
        // Set while an image of the view is rendered, and while the model renders its ambient-occlusion
        // visibility: the scene objects then draw as for the final picture, or only as occluders.
        bool m_bImageRender = false;
        bool m_bVisibilityRender = false;
        // The size of the scene objects' handles in pixels (the base size times the view's icon scale); each
        // object turns it into a world length at its own place, so that a handle keeps its size on screen.
        static constexpr float c_fBaseHandlePixels = 75.0f;
        float m_fHandleSize = c_fBaseHandlePixels;
        // The corner axis indicator: 2 always, 1 while the axis object is selected, 0 never.
        int m_nAxisIndicatorMode = 2;
        // Set while the objects are drawn into a shadow map.
        bool m_bShadowRender = false;
        // A pass that shows the scene objects through the model: control points then draw alpha tested and
        // without their handle lines, staying on top only while no primary drag runs. The polygon-offset flag
        // pulls the objects' filled sprites towards the eye. The view's ordinary passes leave both clear.
        bool m_bSeeThrough = false;
        bool m_bPolygonOffset = false;
        // Set for the pass in which the view reads the depth under the cursor: objects then draw themselves flat
        // in white. An object drawn solid reads the depth at the cursor pixel (window pixels from the lower left)
        // itself; when it differs from the last recorded depth it records it and becomes the object under the
        // cursor. The view clears the depth (1, the far plane) and the object before the pass.
        bool m_bCursorDepthProbe = false;
        int m_nCursorX = 0;
        int m_nCursorY = 0;
        float m_fCursorDepth = 1.0f;
        OxaDisplayObject* m_pCursorObject = nullptr;
        // The view's matrices as OpenGL keeps them (column-major) and its camera.
        double m_adModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        double m_adProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        OxaVec3 m_vecCameraPosition{0.0f, 0.0f, 0.0f};
        bool m_bDragging = false;     // a drag is in progress in the view
        bool m_bOrthographic = false; // with the camera pulled back along the view direction by the distance
        float m_fOrthographicPullBack = 0.0f;
        bool m_bPicking = false;      // the view renders for picking
        bool m_bDragPicking = false;  // that pick starts a screen-space drag of what it finds
        bool m_bPlacementPicking = false; // that pick looks for the target of a pending placement
        int m_nBoundsMode = -1;       // negative: the bounds terms follow the view direction

        // The projection's camera object, stored at the start of each viewport's draw; none for plane views.
        Oxa3dCamera* m_pCamera = nullptr;
        // World to camera (the model-view as floats) and its inverse, camera to world.
        OxaMatrix4 m_matCamera;
        OxaMatrix4 m_matView;
        float m_afProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The projection matrix of the last pick (with the pick region); the plain projection outside picking.
        double m_adPickProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Set by the camera once it has filled the view fields.
        bool m_bSetUp = false;
        // When set the projection does not read the GL viewport back (the caller placed it).
        bool m_bKeepViewport = false;
        // GL_VIEWPORT as the viewport label left it.
        int m_anLabelViewport[4] = {0, 0, 0, 0};
        // The projection's viewport size in pixels.
        int m_nViewportSizeWidth = 0;
        int m_nViewportSizeHeight = 0;
        // World length of one pixel at a tenth of the far distance in front of the eye.
        float m_fWorldPerPixel = 1.0f;
        // The view looks through a scene camera (and which).
        bool m_bSceneCameraView = false;
        CSceneCamera* m_pSceneCamera = nullptr;

        // The near and far planes of the view's perspective: the display system hands them over each frame, the
        // automatic pair following the scene's size or the window's manual pair, and says which.
        float m_fClipNear = 0.1f;
        float m_fClipFar = 100.0f;
        bool m_bAutomaticClipping = true;
        // This position is the current viewport (set while drawing).
        bool m_bIsCurrent = false;
        // Size of the scene objects' icons and the distance at which they keep their size.
        float m_fIconScale = 1.0f;
        float m_fIconDistance = 1.0f;
        // Viewports the layout shows and this viewport's place in their drawing order.
        int m_nViewportsInLayout = 1;
        int m_nDrawingIndex = 0;
        // Copies of the display system's frame state.
        bool m_bMouseActionActive = false;
        OxaDisplayObject* m_pHoverObject = nullptr;
        OxaVec3 m_vecPointUnderMouse{0.0f, 0.0f, 0.0f};
        bool m_bSquareRender = false; // the frame is the square thumbnail render
        bool m_bStrokeActive = false;
};

// The world length of one screen pixel at P: the inverse of the on-screen distance between P and P plus the
// view's right vector; the view's own figure when that distance is 0 or a projection fails. Handles and icons
// use it to keep their size on screen.
float WorldPerPixelAt(const SViewportCamera& view, const OxaVec3& P);

class Oxa3dCamera : public OxaDisplayObject
{
    public:
        // Draws nothing yet: the view shows no icon for it (never the base's placeholder cube).
        void Draw(int nFlags, int nPass, SViewState* pViewState, bool bFlag) override {}
        // Projection modes.
        enum EProjectionMode : int
        {
            eProjectionPerspective = 0,
            eProjectionOrthographic = 1
        };

        Oxa3dCamera();
        ~Oxa3dCamera() override;

        // Sets the current OpenGL colour to GetDrawColor.
        void ApplyDrawColor() override;
        // Yellow (1, 1, 0, 1) while the camera is selected, (0.9, 0.8, 1, 1) otherwise.
        OxaVec4 GetDrawColor() const;

        // Fills the record's camera matrix, view matrix and field of view for the projection, which sets up its
        // matrices afterwards.
        virtual void ApplyView(SViewportCamera* pViewport) = 0;
        // 0 Normal, 1 Frozen, 2 Locked: a non-zero mode forbids the view to move the camera.
        virtual int GetMovementMode() { return 0; }
        // Takes over another camera's navigation settings; any other object, and the base, copy nothing.
        virtual void CopyFrom(const OxaDisplayObject* pOther) {}
        // The transform manipulator offers no local frame for a camera that answers true.
        virtual bool OrientsFromPosition() { return false; }
        virtual int GetProjectionMode();
        virtual void SetProjectionMode(int nMode);
        // The mouse of a view that looks through the camera: press, release, wheel (signed count) and drag by
        // (dx, dy) pixels; a drag that formed a navigation gesture sets *pRebase. The base does nothing.
        virtual void OnMouseDown(OxaMouseState* pState) {}
        virtual void OnMouseUp(OxaMouseState* pState) {}
        virtual void OnMouseWheel(OxaMouseState* pState, int16_t nDelta) {}
        virtual void OnMouseMove(OxaMouseState* pState, bool* pRebase, float fDx, float fDy) {}
        // Frames the box looking along the direction with the up vector, widened by the margin factor; the base
        // does nothing.
        virtual void FrameBox(const OxaBox& box, const OxaVec3& vecDirection, const OxaVec3& vecUp, float fMargin) {}
        // Appends the properties a view shows for the camera; the base appends none.
        virtual void GetViewProperties(std::vector<OxaProperty*>& vecProperties) {}
        // Selects the object the camera is linked to, when that marks its focal point.
        virtual void SelectFocalPoint() {}
        // Turns the camera to look at the object it is linked to.
        virtual void LookAtTarget() {}
        // The property that chooses the camera's navigation, null without one.
        virtual OxaProperty* GetNavigationTypeProperty() { return nullptr; }
        // Half the extent of the 3-D grid around the camera.
        virtual float GetGridExtent() { return 10.0f; }

    protected:
        // The view set-up every camera shares: the stored world matrix as the record's camera matrix, its inverse
        // as the view matrix, the field of view, and the set-up flag.
        void FillViewRecord(SViewportCamera* pViewport, float fFieldOfView);

    private:
        Oxa3dCameraDef* m_pCameraDef;
};
