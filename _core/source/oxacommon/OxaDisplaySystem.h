#pragma once
// OxaDisplaySystem: the interface between an OpenGL view widget and what the view shows. The widget
// forwards its OpenGL life cycle, its mouse input and its redraw bookkeeping and asks for the clear colour
// and mask; the base keeps the view size, the redraw flag, a view option and a copy of the mouse state, and
// does nothing else. The hosting widget calls, in this order: OnGraphicsReady then InitGraphics once its
// context exists; Resize on every resize; on every paint the viewport and scissor at GetSize, a clear with
// GetClearColor / GetClearMask unless ClearsOwnBackground, then Draw; on mouse input it fills its
// OxaMouseState first, then calls the Mouse* operation of the event.
#include "oxacommon/OxaPropertyContainer.h"
#include "oxacommon/OxaVector.h"

#include <memory>
#include <string>
#include <vector>

class CGrovanithBaseObject;
class CNodeManipulator;
class CProjection;
class CSceneCamera;
class OxaGrid;
struct SViewportCamera;
class OxaDisplayObject;
class OxaDisplaySystemDef;
class OxaMouseState;
struct SMouseState;

class OxaDisplaySystem : public OxaPropertyContainer
{
    public:
        // Named "Display System Template"; redraw flag set, size (0, 0), view option set.
        OxaDisplaySystem();
        ~OxaDisplaySystem() override;

        const OxaVec4* GetDisplayColor() override; // (0.85, 0.5, 0.9, 1)

        // The widget's OpenGL context is initialised (before InitGraphics).
        virtual void OnGraphicsReady() {}
        // Frees the view's OpenGL objects.
        virtual void ReleaseViewGraphics() {}
        // Returns the view's own colours (the frames between viewports) to their defaults.
        virtual void ResetViewColors() {}
        virtual void MouseDown(OxaMouseState& mouseState) {}
        virtual void MouseDoubleClick(OxaMouseState& mouseState) {}
        virtual void MouseUp(OxaMouseState& mouseState) {}
        virtual void MouseWheel(OxaMouseState& mouseState, int nDelta) {}
        // Returns whether the view must be redrawn; setting bRebase asks the widget to take the next
        // position as a fresh start.
        virtual bool MouseMove(OxaMouseState& mouseState, bool& bRebase, float fDeltaX, float fDeltaY) { return false; }
        // Called by the widget's paint after clearing.
        virtual void Draw() {}
        // The tree window drops the first on-screen handle object it holds for the object.
        virtual void RemoveHandleObject(OxaDisplayObject* pObject) {}
        // An object was selected or deselected. With nFlag 0 the tree window creates the on-screen handles of a
        // selected object or removes those of a deselected one.
        virtual void NotifySelectionChange(OxaDisplayObject* pObject, int nFlag) {}
        // The model's node under edit went away; the tree window rebuilds its property bar.
        virtual void OnEditNodeEnded() {}
        // The object leaves the scene: the view drops its hovered and current references to it and takes it
        // out of its object list, so that nothing there points at it once it is gone.
        virtual void ForgetObject(OxaDisplayObject* pObject) {}
        // Ends the view's current handle interaction (drag state and picked handle); true when a node handle was
        // being dragged.
        virtual bool ResetInteraction() { return false; }
        // The tree window's node manipulator; none in other views.
        virtual CNodeManipulator* GetNodeManipulator() { return nullptr; }
        // The 3-D point under the cursor as the tree window stored it; the origin in other views.
        virtual OxaVec3 GetCursorPoint() { return OxaVec3(0.0f, 0.0f, 0.0f); }
        // The tree window lets its 3-D display rebuild what marks the selection; other views ignore it.
        virtual void RefreshSelectionDisplay() {}
        // Whether the user is drawing by hand in the view (the tree window: the space bar held outside freehand
        // edit mode, or freehand tool 3 or 4); never in other views.
        virtual bool IsHandDrawingActive() { return false; }
        // A handle moved a node itself: the tree window places its anchor handles again after the next compute.
        virtual void RequestHandleRefresh() {}
        // The tree window refreshes the property pane in full; other views ignore it.
        virtual void RefreshProperties() {}
        // Shows a pop-up menu of the entries at the cursor (an empty entry is a separator) and answers the index
        // chosen, -1 when none was.
        virtual int ChooseFromPopupMenu(const std::vector<std::string>& vecEntries) { return -1; }
        // An object waits for the next pick in the view: mode 1 a node (its OnNodePicked), mode 2 a point (its
        // OnPointPicked). The tree window shows the object's prompt meanwhile; other views ignore it.
        virtual void RequestPick(CGrovanithBaseObject* pRequester, int nMode) {}
        // Adds a force of the kind to the scene (kinds above 10: a Geometry force on library mesh kind - 11).
        virtual void AddForce(int nKind) {}
        // Requests of the scene light to the tree window that shows it; other views ignore them.
        // Switches the window's shadow pass on or off.
        virtual void SetShadowsEnabled(bool bEnabled) {}
        // The pop-up menu that sets the window background to the ambient colours or to the HDRI image (offered
        // only with a loaded image texture whose file exists).
        virtual void ShowBackgroundMenu(const std::string& strHdriFile, unsigned int uiHdriTexture) {}
        // Sets the window's background style back to the ambient colours.
        virtual void ResetBackgroundStyle() {}
        // Whether the view's manipulator is dragged or hovered, and how far its fade-in has come (0 to 1): the
        // tree is drawn ghosted while a manipulator is in use. Views without a manipulator: none, fully faded.
        virtual bool IsManipulatorActive() { return false; }
        virtual float GetManipulatorBlend() const { return 1.0f; }
        // Shows the cursor shape (a Qt::CursorShape value) over the view; the tree window passes it to its view
        // widget, other owners ignore it.
        virtual void SetViewCursor(int nCursorShape) {}
        // A scene camera's buttons: the active viewport looks through the camera until EndSceneCameraView gives it
        // back its previous projection and layout. Views without viewports ignore both.
        virtual void BeginSceneCameraView(CSceneCamera* pCamera) {}
        virtual void EndSceneCameraView() {}
        // A scene camera's preview: the projection takes the pixel size, then the scene is drawn through it into the
        // current GL viewport (the camera set viewport and scissor). Views without a scene draw nothing.
        virtual void RenderViewport(CSceneCamera* pCamera, CProjection* pProjection, int nWidth, int nHeight) {}
        // A projection that looks through the scene camera, perspective or orthographic, with the grid and the
        // viewport record the camera keeps for it; null in views that have no projections.
        virtual std::shared_ptr<CProjection> CreateSceneCameraProjection(CSceneCamera* pCamera, OxaGrid* pGrid,
                                                                         SViewportCamera* pViewport, bool bPerspective)
        {
            return nullptr;
        }
        // Stores the view size in pixels.
        virtual void Resize(int nWidth, int nHeight);
        // Sets the redraw flag.
        virtual void RequestRedraw();
        // Appends every object of the view's display list.
        virtual void GetDisplayObjects(std::vector<OxaDisplayObject*>& vecObjects) {}
        virtual void AddDisplayObject(OxaDisplayObject* pObject) {}
        virtual void RemoveDisplayObject(OxaDisplayObject* pObject) {}
        virtual void GetSize(int& nWidth, int& nHeight);
        virtual OxaVec4 GetClearColor() { return OxaVec4(0.0f, 0.0f, 0.0f, 0.0f); }
        // Colour, depth and stencil buffers.
        virtual unsigned int GetClearMask();
        // When true the widget does not clear before Draw.
        virtual bool ClearsOwnBackground() { return false; }
        // Fits the camera to all objects (0) or to the selection (1).
        virtual void Zoom(int nType) {}
        virtual void SetMouseState(const SMouseState& mouseState);
        virtual const SMouseState& GetMouseState();
        virtual bool NeedsRedraw();
        virtual void ClearRedraw();
        virtual void SetViewOption(int nOption);
        virtual bool GetViewOption();

    private:
        OxaDisplaySystemDef* m_pDisplaySystemDef;
};
