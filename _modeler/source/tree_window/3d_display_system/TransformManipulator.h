#pragma once
// CTransformManipulator: the move, rotate and scale gizmo of the 3D view over the selected scene objects. It keeps
// the objects it acts on with their transform values at placement, a frame at their position, the handles'
// window-space pick segments, and the state of one drag. Placing, picking, the mouse ray, the start of a drag and
// the drag steps are plain geometry on a viewport camera record (GLU projections need no context), so they run
// without GL; the drawing (TransformManipulatorDraw.cpp) reads what they computed. GUI thread only.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <string>
#include <vector>

class OxaDisplayObject;
class OxaMouseState;
class OxaTextureText;
struct SViewportCamera;

// One object the manipulator acts on, with its transform values when the manipulator was placed.
struct SManipulatorTarget
{
        OxaDisplayObject* m_pObject = nullptr; // not owned
        OxaVec3 m_vecTranslation;
        OxaVec3 m_vecScale{1.0f, 1.0f, 1.0f}; // per axis times the uniform scale
        OxaVec3 m_vecRotationAxis{1.0f, 0.0f, 0.0f};
        float m_fRotationAngle = 0.0f; // degrees
};

// One pickable piece of a handle in window pixels (origin lower left); the tumble disc has start = end = centre.
struct SManipulatorHitSegment
{
        OxaVec2 m_vecStart;
        OxaVec2 m_vecEnd;
        int m_nHandle = 0;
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
        // Handle ids; 0 is none.
        enum EHandle : int
        {
            eHandleNone = 0,
            eTranslateX = 1,
            eTranslateY,
            eTranslateZ,
            eTranslateXY,
            eTranslateYZ,
            eTranslateXZ,
            eRotateX,
            eRotateY,
            eRotateZ,
            eRotateTumble,
            eScaleX,
            eScaleY,
            eScaleZ,
            eScaleXY,
            eScaleYZ,
            eScaleXZ,
            eScaleXYZ,
            eHandleCount
        };
        // Mode bits: 0-2 translate X, Y, Z; 3-5 rotate; 6, 7 and 9 scale. The per-axis groups and per-kind groups.
        static constexpr uint32_t c_uiAxisX = 0x49;
        static constexpr uint32_t c_uiAxisY = 0x92;
        static constexpr uint32_t c_uiAxisZ = 0x224;
        static constexpr uint32_t c_uiTranslate = 0x7;
        static constexpr uint32_t c_uiRotate = 0x38;
        static constexpr uint32_t c_uiScale = 0x2C0;
        static constexpr uint32_t c_uiTranslateOrScale = 0x2C7;
        enum ECoordinateSystem : int
        {
            eGlobal = 0,
            eParent = 1,
            eLocal = 2,
        };

        CTransformManipulator();

        // The name of a handle as the hover label shows it ("none" for 0 and ids out of range).
        static const char* HandleName(int nHandle);
        // "global", "parent", "local".
        static const char* CoordinateSystemName(int nSystem);
        // The label over the hovered handle: the coordinate system and the handle's name.
        std::string HoverLabel() const;
        // The value snapped to the step: whole steps truncated toward zero, one more from a fraction of a half on;
        // a step of 0 or below leaves the value as it is.
        static float Snap(float fValue, float fStep);

        // The targets: the manipulable objects of the list that have the properties of the mode, their frame and
        // position, and the handles' size and pick segments for the viewport.
        void Place(const SViewportCamera& view, const std::vector<OxaDisplayObject*>& vecObjects);
        // The world length of an axis handle so that it is 100 × size scale pixels long on screen.
        void UpdateSize(const SViewportCamera& view);
        // The pick segments of the handles in the viewport's window pixels.
        void BuildHitSegments(const SViewportCamera& view);
        // The handle at the window position (whole pixels, y upwards), 0 none; with bKeepDirection the picked
        // segment's window direction is kept for a ring drag.
        int PickHandle(int nX, int nY, bool bKeepDirection);
        // The handles' size and pick segments for the viewport, when there are targets.
        void UpdateScreenHandles(const SViewportCamera& view);
        // The mouse ray (near to far point) in frame coordinates.
        void ComputeMouseRay(const SViewportCamera& view, const OxaMouseState& mouseState);
        // A press: the handle whose drag started, 0 when none did. A started drag records the undo steps.
        int BeginDrag(const SViewportCamera& view, const OxaMouseState& mouseState);
        // One drag step of the active handle, from the values at the press.
        void Drag(const SViewportCamera& view, const OxaMouseState& mouseState, float fDeltaX, float fDeltaY,
                  const SManipulatorSnap& snap);
        // The release of a drag.
        void EndDrag();
        // Turns every target that may move so that its local axis points along the world direction.
        void OrientSelectionToLookVector(const OxaVec3& vecAxis, const OxaVec3& vecLook);
        // Forgets an object that is going away.
        void Forget(const OxaDisplayObject* pObject);

        // Drawing, with a context current (TransformManipulatorDraw.cpp). The handles of translate and scale mode
        // in drawing-frame coordinates, their drawn parts at fAlpha of the manipulator's alpha.
        void DrawHandles(float fAlpha);
        // Whether the axis (0 X, 1 Y, 2 Z) is highlighted: by the dragged handle, or by the hovered one while
        // nothing is dragged.
        bool IsAxisHighlighted(int nAxis) const;

        std::vector<SManipulatorHitSegment> m_vecHitSegments;
        std::vector<SManipulatorTarget> m_vecTargets;
        int m_nActiveHandle = 0; // the handle being dragged, 0 none
        int m_nHoverHandle = 0;  // the handle under the mouse, 0 none
        // The gizmo's mode bits and whether they changed since the window last took them over.
        uint32_t m_uiGizmoMode = c_uiTranslate;
        bool m_bModeChanged = false;
        int m_eCoordinateSystem = eGlobal;
        bool m_bShowText = true;
        // The last mouse ray in frame coordinates.
        OxaVec3 m_vecRayOrigin;
        OxaVec3 m_vecRayDirection;
        // The translate drag plane n·x + d = 0 in frame coordinates.
        OxaVec3 m_vecPlaneNormal{0.0f, 0.0f, 1.0f};
        float m_fPlaneDistance = 0.0f;
        OxaVec2 m_vecSegmentDirection; // window direction of the segment picked at the press
        OxaVec3 m_vecDragStart;        // where the press ray met the drag plane
        OxaVec3 m_vecPosition;         // the manipulator's origin, world coordinates
        OxaVec3 m_vecDragOffset;       // the drawn handles' offset during a translate drag, frame coordinates
        OxaVec2 m_vecPressMouse;       // window position of the press, whole pixels
        OxaMatrix4 m_matFrame;         // frame to world; may carry scale
        OxaMatrix4 m_matDraw;          // the frame with orthonormal axes
        OxaMatrix4 m_matFreeRotation;  // the tumble drag's accumulated rotation
        float m_fSize = 0.0f;          // world length of an axis handle
        float m_fSizeScale = 1.0f;
        float m_fBracketLength = 0.0f;
        float m_fTipLength = 0.0f;
        float m_fShaftStart = 0.0f;
        float m_fTipRadius = 0.0f;
        std::vector<OxaVec2> m_vecCirclePoints; // the cones' rim, 12 points, the last equal to the first
        bool m_bSmoothManipulatorLines = true;
        std::string m_strRelativeReadout;
        std::string m_strAbsoluteReadout;
        float m_fManipulatorAlpha = 1.0f;

    private:
        // The single target is the scene light or the wind object (placed in the viewport's corner).
        bool IsCornerTarget() const;
        void PlaceInCorner(const SViewportCamera& view);
        // The ray at the window position meets the drag plane in front: the point.
        bool RayHitsPlane(const SViewportCamera& view, const OxaMouseState& mouseState, OxaVec3& vecPoint);
        void DragTranslate(const SViewportCamera& view, const OxaMouseState& mouseState, const SManipulatorSnap& snap);
        void DragRotate(const SViewportCamera& view, const OxaVec2& vecMouse, float fDeltaX, float fDeltaY,
                        const SManipulatorSnap& snap);
        void DragScale(const OxaVec2& vecMouse, float fDeltaY, const SManipulatorSnap& snap);
};

// Draws one label centred on (x, y) in the pixels of the caller's orthographic projection: a white half-transparent
// box 3 pixels larger than the text (drawn at twice the font size) on each side, a black outline, and the text.
void DrawManipulatorLabel(OxaTextureText& text, float x, float y, const std::string& strText);
// The width in pixels of the text at twice the text object's size; 0 (and the error printed) while the font is not
// ready.
float ManipulatorLabelWidth(OxaTextureText& text, const std::string& strText);
