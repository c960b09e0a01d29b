#pragma once
// CTransformManipulator: the move, rotate and scale gizmo of the 3D view over the selected scene objects. So far
// the objects it acts on, the handle being dragged and the one under the mouse; the operations the view's mouse
// input and selection call are in place, and placing fills the target list, while picking, dragging and drawing
// the handles come later (BeginDrag and PickHandle answer no handle meanwhile).
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <vector>

class OxaDisplayObject;
class OxaMouseState;
struct SViewportCamera;

// One object the manipulator acts on, with its transform values when the manipulator was placed.
struct SManipulatorTarget
{
        OxaDisplayObject* m_pObject = nullptr; // not owned
        OxaVec3 m_vecTranslation;
        OxaVec3 m_vecScale{1.0f, 1.0f, 1.0f};
        OxaVec3 m_vecRotationAxis{1.0f, 0.0f, 0.0f};
        float m_fRotationAngle = 0.0f; // degrees
};

// The snapping of a drag, taken from the grid of the viewport the press was in: translation (in the units of the
// translation properties), rotation (degrees) and scale.
struct SManipulatorSnap
{
        bool m_bTranslate = false;
        float m_fTranslateStep = 1.0f;
        bool m_bRotate = false;
        float m_fRotateStep = 15.0f;
        bool m_bScale = false;
        float m_fScaleStep = 0.5f;
};

class CTransformManipulator
{
    public:
        // The targets: every object of the list, in order, with its transform values now.
        void Place(const SViewportCamera& view, const std::vector<OxaDisplayObject*>& vecObjects);
        // A press: the handle whose drag started, 0 when none did.
        int BeginDrag(const SViewportCamera& view, const OxaMouseState& mouseState) { return 0; }
        // One drag step of the active handle.
        void Drag(const SViewportCamera& view, const OxaMouseState& mouseState, float fDeltaX, float fDeltaY,
                  const SManipulatorSnap& snap)
        {
        }
        // The release of a drag.
        void EndDrag() { m_nActiveHandle = 0; }
        // The handle at the window position (whole pixels), 0 none.
        int PickHandle(int nX, int nY, bool bKeepDirection) { return 0; }
        // The handles' screen outlines for the viewport.
        void UpdateScreenHandles(const SViewportCamera& view) {}
        // Forgets an object that is going away.
        void Forget(const OxaDisplayObject* pObject);

        std::vector<SManipulatorTarget> m_vecTargets;
        int m_nActiveHandle = 0; // the handle being dragged, 0 none
        int m_nHoverHandle = 0;  // the handle under the mouse, 0 none
        // The gizmo's mode bits (0-2 translate, 3-5 rotate, 6, 7 and 9 scale) and whether they changed since the
        // window last took them over.
        uint32_t m_uiGizmoMode = 0;
        bool m_bModeChanged = false;
};
