#pragma once
// CNavigation: how an interactive camera of a perspective view turns mouse drags and wheel steps into its own
// motion, and the state the three navigation types share: the pivot the camera orbits, pans with and looks at,
// the speeds that framing sets, the camera's own scale pair and the camera-to-pivot offset. A navigation moves the
// camera only by rewriting the camera's local matrix; it keeps no drag state between events, records no undo step
// and prints nothing. Type 0 CStandardNavigation (turntable orbit, +Z kept up), 1 CTrackballNavigation (orbit in
// the camera's own axes), 2 CTravelerNavigation (first person).
//
// A pose is the camera's local matrix: column 0 the right axis, 1 up, 2 back (the camera looks along -back),
// column 3 the position (elements 12 to 14), all in the camera's parent space. Angles are degrees, positive by the
// right-hand rule; mouse deltas are window pixels with y up. No operation writes a non-finite value: a step whose
// result would not be finite leaves the camera and the pivot as they were.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaMatrix.h"

#include <cstdint>

class OxaMouseState;
class OxaTransform;
class OxaXMLInterface;

class CNavigation
{
    public:
        // The camera is not owned. The state starts as: pivot at the origin, empty extents, translation scale 1,
        // rotation scale 0.5, longest extent 1, camera scales 1, no camera-to-pivot offset, identity parent matrix.
        explicit CNavigation(OxaTransform* pCamera);
        virtual ~CNavigation();

        // A navigation of the same class with every member copied (the caller owns it).
        virtual CNavigation* Clone() const = 0;
        // 0 standard, 1 trackball, 2 traveler.
        virtual int GetType() const = 0;
        virtual void MouseUp(OxaMouseState* pState) {}
        virtual void MouseWheel(OxaMouseState* pState, int16_t nDelta) = 0;
        // Sets *pMoved when the buttons and modifiers formed a gesture of the class; leaves it otherwise.
        virtual void MouseMove(OxaMouseState* pState, bool* pMoved, float fDx, float fDy) = 0;
        // Sets the framing scales from the box and places the camera two longest sides from the pivot; a and b
        // are the view's framing directions (the standard navigation ignores them).
        virtual void FrameBox(const OxaBox& box, const OxaVec3& vecA, const OxaVec3& vecB) = 0;
        // The camera does not move.
        virtual void SetPivot(const OxaVec3& vecPivot) { m_vecPivot = vecPivot; }
        virtual void SetPivotAndApply(const OxaVec3& vecPivot);
        virtual const OxaVec3& GetPivot() const { return m_vecPivot; }
        // The world matrix of the object the camera is linked to; the pivot cross is drawn in it.
        virtual void SetMatrix(const OxaMatrix4& matParent);
        // Re-establishes the class's relation between the camera and the pivot.
        virtual void Apply() = 0;
        virtual void SetMode(bool bPivotAtOrigin) { m_bPivotAtOrigin = bPivotAtOrigin; }
        // The fifteen state elements ("m_vecPivot_0" ... "m_vecCameraToPivot_2") as children of the cursor's
        // element; loading takes each missing, empty or non-finite value as its default and moves nothing.
        virtual void SaveXml(OxaXMLInterface& xml);
        virtual void LoadXml(OxaXMLInterface& xml);
        // Three lines through the pivot from -fSize to +fSize along the axes of the parent matrix, faint where
        // hidden, in white; the traveler draws nothing. Needs a current GL context.
        virtual void DrawPivot(float fSize);
        // Scales the pivot and the camera's translation, then Apply.
        virtual void Scale(float fFactor);
        virtual bool IsAnimating() { return false; }

        // Takes over every member of another navigation's state, whatever its class.
        void CopyStateFrom(const CNavigation& other) { *this = other; }

        OxaVec3 m_vecPivot;
        OxaBox m_boxExtents; // saved, loaded and copied; no navigation reads it
        OxaTransform* m_pCamera;
        float m_fTranslationScale = 1.0f;
        float m_fRotationScale = 0.5f;
        float m_fLongestExtent = 1.0f;
        // Copies of the camera's "Translation scale" and "Rotation scale".
        float m_fCameraTranslationScale = 1.0f;
        float m_fCameraRotationScale = 1.0f;
        OxaVec3 m_vecCameraToPivot;
        OxaMatrix4 m_matParent;
        bool m_bPivotAtOrigin = false; // only the standard drag honours it

    protected:
        CNavigation(const CNavigation&) = default;
        CNavigation& operator=(const CNavigation&) = default;

        // A camera pose as read at the start of a step, with the pivot as it was then.
        struct SPose
        {
                OxaMatrix3 m_matAxes; // columns right, up, back
                OxaVec3 m_vecPosition;
                OxaVec3 m_vecPivotBefore;

                OxaVec3 Right() const { return m_matAxes.GetColumn(0); }
                OxaVec3 Up() const { return m_matAxes.GetColumn(1); }
                OxaVec3 Back() const { return m_matAxes.GetColumn(2); }
        };
        // The camera's pose. bPureRotation: the orientation rebuilt from the matrix's axis and angle; otherwise its
        // 3x3 part made orthonormal.
        SPose ReadPose(bool bPureRotation) const;
        // Makes the axes orthonormal (right, up, back; a zero axis stays zero) and writes the pose into the camera;
        // false, with the camera untouched and the pivot put back, when the pose or the pivot is not finite. The
        // matrix as the camera then gives it back lands in matReadBack.
        bool WritePose(SPose& pose, OxaMatrix4& matReadBack);
        // Standard and trackball commit: the pose written, then the camera-to-pivot offset from the read-back pose.
        void CommitOrbit(SPose& pose);
        // The framing scales of the box: the longest extent (1 for an empty or invalid box), translation scale
        // 0.01 of it, rotation scale 0.5. Answers the box's own longest side, 0 for an empty or invalid box.
        float ApplyFramingScales(const OxaBox& box);

        // The standard and trackball wheel: the distance to the pivot grows or shrinks by 0.1 % per count.
        void OrbitWheel(int16_t nDelta);
        // The standard and trackball drag: rotate, zoom or pan by the first gesture that applies, then the camera is
        // put back on its view axis at its distance from the pivot. bTrackball: turns about the camera's own axes,
        // the request flags of the state and the pivot-at-origin mode count for nothing, Shift alone chooses the
        // dolly of pivot and camera.
        void OrbitDrag(OxaMouseState* pState, bool* pMoved, float fDx, float fDy, bool bTrackball);

        // The axes of a level camera (right horizontal, up towards +Z, no roll) whose back axis points along the
        // direction; for a vertical or zero direction the camera looks along -X: right (0, 1, 0), up (0, 0, 1),
        // back (1, 0, 0).
        static OxaMatrix3 LevelAxesAlong(const OxaVec3& vecBack);
        // The frame turned about a parent-space axis by the angle: R' = Rot(axis, angle) * R; unchanged for 0.
        static OxaMatrix3 TurnedAbout(const OxaMatrix3& matAxes, const OxaVec3& vecAxis, float fDegrees);
};
