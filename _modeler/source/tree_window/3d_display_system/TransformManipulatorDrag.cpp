// One drag step of the transform manipulator, and the orient command. Every step works from the values the targets
// had at the press (the tumble rotation and the tangent scaling of control points excepted, which accumulate per
// mouse event), so a drag never drifts; no step writes a value that is not finite.
#include "tree_window/3d_display_system/TransformManipulator.h"

#include "forces/ControlPoint.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "tree_window/3d_display_system/TransformManipulatorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The format must hold three floating-point conversions, filled with x, y and z in that order.
std::string Format3(const char* szFormat, const OxaVec3& v)
{
    // snprintf cuts text that does not fit and still ends it with a zero. Three values near the
    // float limit print about 42 characters apiece with %4.2f, more than 128 with the brackets, so
    // the readout is shortened rather than written past the buffer.
    char sz[128];
    std::snprintf(sz, sizeof(sz), szFormat, v.x, v.y, v.z);
    return sz;
}

// The angle fills the first conversion, then come the axis components, so the format needs four
// floating-point conversions.
std::string FormatRotation(const char* szFormat, float fAngle, const OxaVec3& v)
{
    char sz[160];
    std::snprintf(sz, sizeof(sz), szFormat, fAngle, v.x, v.y, v.z);
    return sz;
}

bool IsFinite(const OxaVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Walks up from the parent, so the object's own selection does not count. With bWithTranslation a
// selected ancestor counts when it has an X translation property; without it, being selected is
// enough. The drag steps skip an object for which this is true, since it would otherwise be moved
// both by its ancestor and by itself.
bool HasSelectedAncestor(const OxaDisplayObject* pObject, bool bWithTranslation)
{
    for (const OxaDisplayObject* pParent = pObject->GetParent(); pParent != nullptr; pParent = pParent->GetParent())
        if (pParent->IsSelected() &&
            (!bWithTranslation || pParent->GetTransformProperty(OxaTransform::eTranslationX) != nullptr))
            return true;
    return false;
}

// The frame the object's properties are expressed in; the identity for an object placed in the world directly.
OxaMatrix4 PropertyFrame(OxaDisplayObject* pObject)
{
    if (pObject->GetParent() == nullptr && !pObject->HasOwnerMatrix())
        return OxaMatrix4();
    // The frame is worked out from the object's current local and world matrices instead of being
    // read from the parent, which also covers an object that has an owner matrix but no parent.
    OxaMatrix4 matLocal;
    pObject->GetMatrix(matLocal);
    return ParentFrame(matLocal, pObject->GetWorldMatrix());
}

// Sets the rotation as axis and angle and puts the same values in the readout. When the matrix
// gives an axis or angle that is not finite, the object keeps its rotation and the readout its
// earlier text.
void WriteRotation(OxaDisplayObject* pObject, const OxaMatrix4& matRotation, std::string& strReadout)
{
    const OxaVec4 vecAxisAngle = matRotation.GetAxisAngle();
    if (!std::isfinite(vecAxisAngle.w) || !IsFinite(vecAxisAngle.GetXYZ()))
        return;
    pObject->SetRotation(vecAxisAngle);
    strReadout = FormatRotation("a[%g deg (%4.2f, %4.2f, %4.2f)]", vecAxisAngle.w, vecAxisAngle.GetXYZ());
}
} // namespace

// Sends the step to the method for the active handle's kind. The range tests rely on the order of
// EHandle: 1 to 6 translate, 7 to 10 rotate, 11 to 17 scale. A handle inserted elsewhere in the
// enum would go to the wrong method.
void CTransformManipulator::Drag(const SViewportCamera& view, const OxaMouseState& mouseState, float fDeltaX,
                                 float fDeltaY, const SManipulatorSnap& snap)
{
    const OxaVec2& vecPosition = mouseState.GetRecord().vecPosition;
    // Cut to whole pixels because m_vecPressMouse holds whole pixels as well. With 100.7 against a
    // stored 100, a mouse that has not moved would already count as a drag of 0.7 pixels.
    const OxaVec2 vecMouse(static_cast<float>(static_cast<int>(vecPosition.x)),
                           static_cast<float>(static_cast<int>(vecPosition.y)));
    if (m_nActiveHandle == 0)
        return;
    if (m_nActiveHandle >= eTranslateX && m_nActiveHandle <= eTranslateXZ)
        DragTranslate(view, mouseState, snap);
    else if (m_nActiveHandle >= eRotateX && m_nActiveHandle <= eRotateTumble)
        DragRotate(view, vecMouse, fDeltaX, fDeltaY, snap);
    else if (m_nActiveHandle >= eScaleX && m_nActiveHandle <= eScaleXYZ)
        DragScale(vecMouse, fDeltaY, snap);
}

// Intersects the rays of the current and the press position with the drag plane, keeps the part of
// the difference that the handle allows, and adds it to the translations stored at the press,
// converted to the axes of each object's properties.
void CTransformManipulator::DragTranslate(const SViewportCamera& view, const OxaMouseState& mouseState,
                                          const SManipulatorSnap& snap)
{
    OxaVec3 vecCurrent;
    // Without a point on the plane there is no offset, so the objects, the handles and the
    // readouts stay as the previous step left them.
    if (!RayHitsPlane(view, mouseState, vecCurrent))
        return;
    // The press point again, through the frame as it is now (the camera may have moved since the press).
    OxaMouseState pressState;
    // The whole record is copied first so that the two rays differ in nothing but the window
    // position.
    pressState.GetRecord() = mouseState.GetRecord();
    pressState.GetRecord().vecPosition = m_vecPressMouse;
    // If the press ray misses the plane now, the start point found earlier stays in use.
    if (OxaVec3 vecStart; RayHitsPlane(view, pressState, vecStart))
        m_vecDragStart = vecStart;
    OxaVec3 e = vecCurrent - m_vecDragStart;
    switch (m_nActiveHandle)
    {
    case eTranslateX:
        e = OxaVec3(e.x, 0, 0);
        break;
    case eTranslateY:
        e = OxaVec3(0, e.y, 0);
        break;
    case eTranslateZ:
        e = OxaVec3(0, 0, e.z);
        break;
    case eTranslateXY:
        e.z = 0;
        break;
    case eTranslateYZ:
        e.x = 0;
        break;
    default:
        // Drag lets in only the translate handles here, so the default case is eTranslateXZ.
        e.y = 0;
        break;
    }
    if (!IsFinite(e))
        return;
    // The offset and the relative readout are stored before the check below, so the handles and
    // the text follow the mouse even when the selection may not move. Both hold the offset before
    // snapping.
    m_vecDragOffset = e;
    m_strRelativeReadout = Format3("r[%4.2f, %4.2f, %4.2f]", e);
    // One target that may not move holds them all: the selection moves as one or not at all.
    if (std::any_of(m_vecTargets.begin(), m_vecTargets.end(),
                    [](const SManipulatorTarget& target) { return !target.m_pObject->CanTranslate(); }))
        return;
    for (const SManipulatorTarget& target : m_vecTargets)
    {
        OxaDisplayObject* pObject = target.m_pObject;
        if (m_eCoordinateSystem == eLocal)
            if (auto* pCamera = dynamic_cast<Oxa3dCamera*>(pObject);
                pCamera != nullptr && pCamera->OrientsFromPosition())
            {
                if (g_pSysApp != nullptr)
                    g_pSysApp->Print("<warning> Cameras that orient based on position can not be transformed with "
                                     "manipulators in \"Local\" mode.\n");
                // Only this camera is left out; the loop goes on with the other targets.
                continue;
            }
        // A selected ancestor that moves carries the object along.
        if (HasSelectedAncestor(pObject, true))
            continue;
        // Parent mode uses the offset unchanged, since the frame axes are then those the
        // translation is expressed in. The two branches below convert it for the other modes.
        OxaVec3 f = e;
        if (m_eCoordinateSystem == eGlobal)
        {
            // In global mode the offset is in world units. Under a parent scaled by 2, a world
            // offset of 4 becomes 2 in the object's own translation. Only a direction is
            // transformed, so the parent's position has no part in it.
            if (pObject->GetParent() != nullptr || pObject->HasOwnerMatrix())
                f = TransformDirection(e, Inverse(PropertyFrame(pObject)));
        }
        else if (m_eCoordinateSystem == eLocal)
            f = TransformDirection(e, RotationAbout(pObject->GetRotation()));
        // The snap applies to the resulting position and not to the offset, so the object lands on
        // the grid: 1.3 at the press plus 0.9 gives 2.2, and a step of 1 makes it 2. Rotation and
        // scale snap the change instead.
        OxaVec3 v = target.m_vecTranslation + f;
        if (snap.m_bTranslate)
            v = OxaVec3(Snap(v.x, snap.m_fTranslateStep), Snap(v.y, snap.m_fTranslateStep),
                        Snap(v.z, snap.m_fTranslateStep));
        if (!IsFinite(v))
            continue;
        m_strAbsoluteReadout = Format3("a[%4.2f, %4.2f, %4.2f]", v);
        pObject->SetTranslation(v);
        if (m_eCoordinateSystem != eGlobal)
        {
            OxaMatrix4 matLocal;
            pObject->GetMatrix(matLocal);
            const OxaMatrix4 matParent = ParentFrame(matLocal, pObject->GetWorldMatrix());
            m_vecDragOffset.x *= AxisOf(matParent, 0).Length();
            m_vecDragOffset.y *= AxisOf(matParent, 1).Length();
            m_vecDragOffset.z *= AxisOf(matParent, 2).Length();
        }
    }
}

// Builds one drag rotation, either the accumulated tumble or a turn about a frame axis, and
// combines it with the rotation stored at the press. Parent and local mode turn an object in
// place; global mode also moves it around the manipulator position.
void CTransformManipulator::DragRotate(const SViewportCamera& view, const OxaVec2& vecMouse, float fDeltaX,
                                       float fDeltaY, const SManipulatorSnap& snap)
{
    OxaVec3 a;
    if (m_nActiveHandle == eRotateTumble)
    {
        // The tumble turns 0.3 degrees per unit of mouse movement about the camera's current up
        // and right axes, so a delta of 10 gives 3 degrees. The new turn comes after those already
        // collected in m_matFreeRotation.
        const OxaMatrix4 matYaw = RotationAbout(view.m_vecCameraUp, 0.3f * fDeltaX);
        const OxaMatrix4 matPitch = RotationAbout(view.m_vecCameraRight, -0.3f * fDeltaY);
        m_matFreeRotation = Then(m_matFreeRotation, Then(matPitch, matYaw));
        m_strRelativeReadout = "r[free rotate]";
    }
    else
        a = OxaVec3(m_nActiveHandle == eRotateX ? 1.0f : 0.0f, m_nActiveHandle == eRotateY ? 1.0f : 0.0f,
                    m_nActiveHandle == eRotateZ ? 1.0f : 0.0f);
    // One pixel along the picked ring segment turns by one degree.
    const float fSegment = m_vecSegmentDirection.Length();
    // The mouse movement is projected on the segment direction. With a direction of (3, 4), length
    // 5, a movement of (10, 0) gives 30 / 5 = 6 degrees. A segment of length zero gives no turn
    // instead of a division by zero.
    float fAngle = fSegment != 0.0f ? Dot(vecMouse - m_vecPressMouse, m_vecSegmentDirection) / fSegment : 0.0f;
    // The turn since the press is snapped, not the final rotation. With a step of 15, 22 degrees
    // become 15 and 23 become 30.
    if (snap.m_bRotate)
        fAngle = Snap(fAngle, snap.m_fRotateStep);
    if (m_nActiveHandle != eRotateTumble)
        m_strRelativeReadout = FormatRotation("r[%g deg (%4.2f, %4.2f, %4.2f)]", fAngle, a);
    if (m_vecTargets.empty())
        return;
    // Control points turn among themselves: the other objects of the selection stay as they are.
    const bool bPointsOnly =
        std::any_of(m_vecTargets.begin(), m_vecTargets.end(), [](const SManipulatorTarget& target) {
            return dynamic_cast<CControlPoint*>(target.m_pObject) != nullptr;
        });
    const OxaMatrix4 matDrag = m_nActiveHandle == eRotateTumble ? m_matFreeRotation : RotationAbout(a, fAngle);
    for (const SManipulatorTarget& target : m_vecTargets)
    {
        OxaDisplayObject* pObject = target.m_pObject;
        if (bPointsOnly && dynamic_cast<CControlPoint*>(pObject) == nullptr)
            continue;
        if (HasSelectedAncestor(pObject, false))
            continue;
        const OxaMatrix4 matStart = RotationAbout(target.m_vecRotationAxis, target.m_fRotationAngle);
        // The order decides whose axes are used. The drag before the start rotation turns about
        // the object's own axes, the drag after it about the parent's. For an object already
        // turned 90 degrees about Z, the local X handle turns about a line along the parent's Y.
        // The tumble takes the second order in local mode too, because its axes come from the
        // camera.
        if (m_eCoordinateSystem == eLocal && m_nActiveHandle != eRotateTumble)
            WriteRotation(pObject, Then(matDrag, matStart), m_strAbsoluteReadout);
        else if (m_eCoordinateSystem != eGlobal)
            WriteRotation(pObject, Then(matStart, matDrag), m_strAbsoluteReadout);
        else
        {
            // About the manipulator position in world axes, so that several objects orbit their common centre.
            OxaMatrix4 matLocal = matStart;
            // The local matrix is rebuilt from the press values: rotation axes lengthened by the
            // scale, then the origin. Reading the object's current matrix would apply the whole
            // drag angle again on top of the previous step.
            SetAxis(matLocal, 0, AxisOf(matStart, 0) * target.m_vecScale.x);
            SetAxis(matLocal, 1, AxisOf(matStart, 1) * target.m_vecScale.y);
            SetAxis(matLocal, 2, AxisOf(matStart, 2) * target.m_vecScale.z);
            SetOrigin(matLocal, target.m_vecTranslation);
            const OxaMatrix4 matParent = PropertyFrame(pObject);
            // Carries the object to world space, moves the manipulator position to the origin,
            // turns, and moves back. With the manipulator at (5, 0, 0), a half turn about Z takes
            // an object from (7, 0, 0) to (3, 0, 0).
            const OxaMatrix4 matWorld =
                Then(Then(Then(Then(matLocal, matParent), Translation(-m_vecPosition)), matDrag),
                     Translation(m_vecPosition));
            // SetMatrix gets a matrix relative to the property frame, so the parent's part is
            // taken out again.
            const OxaMatrix4 matNew = Then(matWorld, Inverse(matParent));
            // A sheared or mirrored parent frame gives no exact decomposition: a matrix that is not finite is
            // never handed on.
            if (IsFinite(matNew))
                pObject->SetMatrix(matNew);
        }
    }
}

// Ordinary objects get their scale at the press plus a change that grows with the vertical mouse
// distance; horizontal movement has no effect. Anchor control points take a separate path that
// uses the delta of this event and ignores the handle's axis and the snap.
void CTransformManipulator::DragScale(const OxaVec2& vecMouse, float fDeltaY, const SManipulatorSnap& snap)
{
    // Window y grows upwards: moving up enlarges.
    const float k = (vecMouse.y - m_vecPressMouse.y) * 0.1f;
    const bool bX = m_nActiveHandle == eScaleX || m_nActiveHandle == eScaleXY || m_nActiveHandle == eScaleXZ ||
                    m_nActiveHandle == eScaleXYZ;
    const bool bY = m_nActiveHandle == eScaleY || m_nActiveHandle == eScaleXY || m_nActiveHandle == eScaleYZ ||
                    m_nActiveHandle == eScaleXYZ;
    const bool bZ = m_nActiveHandle == eScaleZ || m_nActiveHandle == eScaleYZ || m_nActiveHandle == eScaleXZ ||
                    m_nActiveHandle == eScaleXYZ;
    OxaVec3 g(bX ? k : 0.0f, bY ? k : 0.0f, bZ ? k : 0.0f);
    // Snapped before the speed factor below is applied. Moving up 7 pixels gives 0.7, which a step
    // of 0.5 turns into 0.5; an object whose largest scale is 2 then grows by 0.25.
    if (snap.m_bScale)
        g = OxaVec3(Snap(g.x, snap.m_fScaleStep), Snap(g.y, snap.m_fScaleStep), Snap(g.z, snap.m_fScaleStep));
    m_strRelativeReadout = Format3("r[%4.2f, %4.2f, %4.2f]", g);
    for (const SManipulatorTarget& target : m_vecTargets)
    {
        OxaDisplayObject* pObject = target.m_pObject;
        if (HasSelectedAncestor(pObject, false))
            continue;
        if (auto* pPoint = dynamic_cast<CControlPoint*>(pObject); pPoint != nullptr)
        {
            // A point on the curve lengthens or shortens its tangents instead of scaling itself.
            if (pPoint->GetRole() != CControlPoint::eRoleAnchor)
                continue;
            const OxaVec3 vecPoint = pPoint->GetTranslation();
            // Works on the current positions, so the factors of successive events multiply. A
            // delta of 10 gives 1.1, and a tangent point 20 units from the anchor moves to 22.
            const float fFactor = 1.0f + 0.01f * fDeltaY;
            for (CControlPoint* pHandle : {pPoint->GetPrevPoint(), pPoint->GetNextPoint()})
            {
                // A neighbour can be absent or the point itself, and then there is no tangent on
                // that side to stretch.
                if (pHandle == nullptr || pHandle == pPoint)
                    continue;
                const OxaVec3 vecHandle = vecPoint + (pHandle->GetTranslation() - vecPoint) * fFactor;
                if (IsFinite(vecHandle))
                    pHandle->SetTranslation(vecHandle);
            }
            continue;
        }
        const OxaVec3& s0 = target.m_vecScale;
        // With a largest scale of 4 the factor is 1, so 20 pixels up add 2 and the scale becomes
        // 6. A largest scale of 0 uses the factor 1, as the object could otherwise never grow
        // again.
        const float m = std::max({s0.x, s0.y, s0.z});
        // The speed follows the object's size.
        const float fFactor = m != 0.0f ? 0.25f * m : 1.0f;
        const OxaVec3 vecScale = s0 + g * fFactor;
        if (!IsFinite(vecScale))
            continue;
        m_strAbsoluteReadout = Format3("a[%4.2f, %4.2f, %4.2f]", vecScale);
        // The stored scale already contains the uniform scale, so that slot is set to 1. An axis
        // scale of 2 with a uniform scale of 3 is held as 6; leaving the 3 in place would scale
        // the object by 18.
        const float afValues[4] = {vecScale.x, vecScale.y, vecScale.z, 1.0f};
        const OxaTransform::ETransformProperty aeSlots[4] = {OxaTransform::eScaleX, OxaTransform::eScaleY,
                                                             OxaTransform::eScaleZ, OxaTransform::eScaleUniform};
        for (int i = 0; i < 4; ++i)
            if (OxaProperty* pProperty = pObject->GetTransformProperty(aeSlots[i]); pProperty != nullptr)
                pProperty->SetAsFloat(afValues[i]);
        // Called after the loop, when the axis scales and the uniform scale belong together again.
        pObject->PropertiesChanged();
        pObject->UpdateChildren(false);
    }
}

// Sets a rotation computed from the two directions and the owner matrix. The target's present
// rotation does not enter into it and is replaced.
void CTransformManipulator::OrientSelectionToLookVector(const OxaVec3& vecAxis, const OxaVec3& vecLook)
{
    for (const SManipulatorTarget& target : m_vecTargets)
    {
        OxaDisplayObject* pObject = target.m_pObject;
        if (!pObject->CanTranslate())
            continue;
        // The parent's rotation without its scale, undone so that the world rotation is the turn alone.
        OxaMatrix3 matParent;
        // A zero angle or axis skips the turn, which keeps a zero vector from being normalized.
        if (const OxaVec4 vecParent = pObject->GetOwnerMatrix().GetAxisAngle();
            vecParent.w != 0.0f && vecParent.GetXYZ().Length() != 0.0f)
            matParent.RotateAboutAxis(vecParent.GetXYZ().Normalized(), vecParent.w);
        OxaMatrix3 matParentInverse = matParent;
        matParentInverse.Invert();

        OxaMatrix3 matTurn;
        const float fLengths = vecAxis.Length() * vecLook.Length();
        // The cosine of the angle between the directions. If either has no length it is taken as
        // 1, which means no turn.
        const float c = fLengths != 0.0f ? Dot(vecAxis, vecLook) / fLengths : 1.0f;
        if (fLengths != 0.0f && c < 1.0f)
        {
            // Rounding can push the cosine slightly below -1, where acos gives NaN, so that case
            // is set to 180 degrees. For the axis (0, 0, 1) and the look direction (1, 0, 0) the
            // cosine is 0, and the turn is 90 degrees about (0, 1, 0).
            const float fDegrees = c <= -1.0f ? 180.0f : std::acos(c) * 57.29578f;
            if (fDegrees > 0.001f)
            {
                OxaVec3 vecTurnAxis = Cross(vecAxis, vecLook);
                // The cross product's length is the product of both lengths times the sine of the
                // angle. Comparing against fLengths therefore tests the sine, whatever the lengths
                // of the vectors.
                if (vecTurnAxis.Length() < 1e-6f * fLengths)
                {
                    // Opposite directions: any axis perpendicular to the local one turns it around.
                    vecTurnAxis = Cross(vecAxis, OxaVec3(1, 0, 0));
                    // An axis along X has no cross product with X, so Y is used: (1, 0, 0) turned
                    // to (-1, 0, 0) goes about (0, 0, 1).
                    if (vecTurnAxis.Length() < 1e-3f * vecAxis.Length())
                        vecTurnAxis = Cross(vecAxis, OxaVec3(0, 1, 0));
                }
                matTurn.RotateAboutAxis(vecTurnAxis.Normalized(), fDegrees);
            }
        }
        // The new local rotation: the parent's rotation undone, then the turn.
        const OxaVec4 vecRotation = MultiplyMatrix3x3(matParentInverse, matTurn).GetAxisAngle();
        if (std::isfinite(vecRotation.w) && IsFinite(vecRotation.GetXYZ()))
            pObject->SetRotation(vecRotation);
    }
}
