// The transform manipulator's placement over its targets, its size on screen, the window-space pick segments of
// its handles, picking, the mouse ray and the start and end of a drag. Matrices are the framework's column-major
// ones (a point maps to M * p), so "A first, then B" is MultiplyMatrix4x4(B, A).
#include "tree_window/3d_display_system/TransformManipulator.h"

#include "forces/Anchor.h"
#include "forces/ControlPoint.h"
#include "generators/Generator.h"
#include "nodes/core/Node.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplayObject.h"
#include "oxacommon/OxaMouseState.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"
#include "tree_window/3d_display_system/TransformManipulatorMath.h"
#include "wind/Fan.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Window coordinates are held within this many pixels of zero, since a point projected from near
// the eye plane can land arbitrarily far out.
constexpr float c_fClamp = 100000.0f;
constexpr int c_nRingSegments = 30;
constexpr float c_fPickPixels = 5.0f;

// Indexed by handle id, so the order must follow the enumeration. PickHandle also relies on the
// translate, rotate and scale ids running in parallel order.
const char* const c_aszHandleNames[CTransformManipulator::eHandleCount] = {
    "none",           "translate [x]", "translate [y]", "translate [z]", "translate [xy]",  "translate [yz]",
    "translate [xz]", "rotate [x]",    "rotate [y]",    "rotate [z]",    "rotate [tumble]", "scale [x]",
    "scale [y]",      "scale [z]",     "scale [xy]",    "scale [yz]",    "scale [xz]",      "scale [xyz]"};

// Projects a point to window pixels, with the depth in z. On failure vecWindow is left untouched,
// so callers must check the result before they use it.
bool ProjectPoint(const OxaVec3& vecPoint, const double* pModelView, const double* pProjection, const GLint* pViewport,
                  OxaVec3& vecWindow)
{
    GLdouble adWindow[3] = {};
    if (gluProject(vecPoint.x, vecPoint.y, vecPoint.z, pModelView, pProjection, pViewport, &adWindow[0], &adWindow[1],
                   &adWindow[2]) != GL_TRUE)
        return false;
    vecWindow =
        OxaVec3(static_cast<float>(adWindow[0]), static_cast<float>(adWindow[1]), static_cast<float>(adWindow[2]));
    return true;
}

float ClampCoordinate(float f)
{
    return std::clamp(f, -c_fClamp, c_fClamp);
}

// Distance of m from the segment a-b.
float SegmentDistance(const OxaVec2& m, const OxaVec2& a, const OxaVec2& b)
{
    // A negative dot product means m lies before a or past b, so that end point is nearest. For a
    // (0,0) and b (10,0), m (13,4) is 5 from b, while m (4,3) falls between the ends and is 3 from
    // the line.
    const OxaVec2 d = b - a;
    if (Dot(m - a, d) < 0.0f)
        return (m - a).Length();
    if (Dot(b - m, d) < 0.0f)
        return (m - b).Length();
    const float fLength = d.Length();
    // With a and b equal both dot products are 0 and neither branch above is taken, so this test
    // keeps the division from running on a zero length.
    if (fLength == 0.0f)
        return (m - a).Length();
    const OxaVec2 r = m - a;
    return std::fabs(r.x * d.y - r.y * d.x) / fLength;
}
} // namespace

CTransformManipulator::CTransformManipulator()
{
    // Twelve points at steps of a full turn divided by 11 give eleven distinct ones, with the last
    // on top of the first. The assignment after the loop makes the two exactly equal, so rounding
    // leaves no gap in the closed circle.
    for (int i = 0; i < 12; ++i)
    {
        const float fAngle = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / 11.0f;
        m_vecCirclePoints.emplace_back(std::cos(fAngle), std::sin(fAngle));
    }
    m_vecCirclePoints.back() = m_vecCirclePoints.front();
}

const char* CTransformManipulator::HandleName(int nHandle)
{
    // Ids outside the table share the entry "none" with id 0, so an id can be passed in unchecked.
    return nHandle > 0 && nHandle < eHandleCount ? c_aszHandleNames[nHandle] : c_aszHandleNames[0];
}

const char* CTransformManipulator::CoordinateSystemName(int nSystem)
{
    switch (nSystem)
    {
    case eParent:
        return "parent";
    case eLocal:
        return "local";
    default:
        return "global";
    }
}

std::string CTransformManipulator::HoverLabel() const
{
    const char* szSystem = CoordinateSystemName(m_eCoordinateSystem);
    const char* szHandle = HandleName(m_nHoverHandle);
    char sz[160];
    // Scale always acts on the object's own axes, whatever the coordinate system: the label says so.
    if ((m_uiGizmoMode & c_uiScale) != 0 && m_eCoordinateSystem != eLocal)
        std::snprintf(sz, sizeof(sz), "%s (using local for scale): %s", szSystem, szHandle);
    else
        std::snprintf(sz, sizeof(sz), "%s: %s", szSystem, szHandle);
    return sz;
}

float CTransformManipulator::Snap(float fValue, float fStep)
{
    // The negated comparison also catches a NaN step; such a step, like zero or a negative one,
    // turns snapping off.
    if (!(fStep > 0.0f))
        return fValue;
    const float fSteps = fValue / fStep;
    float fWhole = std::trunc(fSteps);
    // With a step of 5, the value 7.5 is 1.5 steps; the fraction reaches 0.5, so it becomes 2
    // steps and the result is 10.
    if (fSteps - fWhole >= 0.5f)
        fWhole += 1.0f;
    return fWhole * fStep;
}

bool CTransformManipulator::IsCornerTarget() const
{
    // A light or fan counts only when it is the sole target. Selected together with other objects
    // it takes part in the averaged position like the rest.
    if (m_vecTargets.size() != 1)
        return false;
    OxaDisplayObject* pObject = m_vecTargets.front().m_pObject;
    return dynamic_cast<OxaLight*>(pObject) != nullptr || dynamic_cast<CFan*>(pObject) != nullptr;
}

void CTransformManipulator::Place(const SViewportCamera& view, const std::vector<OxaDisplayObject*>& vecObjects)
{
    // Everything is rebuilt from the given objects on each call, so targets and the drag offset
    // from an earlier placement do not survive it.
    m_vecTargets.clear();
    m_fSize = 0.0f;
    m_vecPosition = OxaVec3();
    m_vecDragOffset = OxaVec3();
    if (m_uiGizmoMode == 0)
    {
        m_vecHitSegments.clear();
        return;
    }
    const bool bScaleMode = (m_uiGizmoMode & c_uiScale) != 0;
    for (OxaDisplayObject* pObject : vecObjects)
    {
        // Nodes and generators move with their generation, never by the gizmo.
        if (pObject == nullptr || pObject->IsNode() || dynamic_cast<CGenerator*>(pObject) != nullptr ||
            !pObject->IsManipulable())
            continue;
        // An object must offer the property behind every mode that is switched on; the X component
        // stands for its whole group. One that lacks it is left out of the targets, while the
        // others stay.
        if (((m_uiGizmoMode & c_uiTranslate) != 0 &&
             pObject->GetTransformProperty(OxaTransform::eTranslationX) == nullptr) ||
            ((m_uiGizmoMode & c_uiRotate) != 0 && pObject->GetTransformProperty(OxaTransform::eAxisX) == nullptr) ||
            (bScaleMode && pObject->GetTransformProperty(OxaTransform::eScaleX) == nullptr))
            continue;
        SManipulatorTarget target;
        target.m_pObject = pObject;
        target.m_vecTranslation = pObject->GetTranslation();
        target.m_vecScale = pObject->GetScale();
        const OxaVec4 vecRotation = pObject->GetRotation();
        OxaVec3 vecAxis(vecRotation.x, vecRotation.y, vecRotation.z);
        const float fLength = vecAxis.Length();
        // The axis is stored with unit length, except that a zero axis stays zero rather than
        // being divided by its length.
        target.m_vecRotationAxis = fLength != 0.0f ? vecAxis * (1.0f / fLength) : vecAxis;
        target.m_fRotationAngle = vecRotation.w;

        // The frame the properties are expressed in: the parent's world frame.
        const OxaMatrix4 matWorld = pObject->GetWorldMatrix();
        OxaMatrix4 matLocal;
        pObject->GetMatrix(matLocal);
        const OxaMatrix4 matParent = ParentFrame(matLocal, matWorld);
        OxaMatrix4 matFrame;
        // Scaling uses the object's own frame whatever coordinate system is chosen, which is what
        // HoverLabel tells the user.
        if (m_eCoordinateSystem == eLocal || bScaleMode)
            matFrame = Then(matLocal, matParent);
        else
        {
            matFrame = matParent;
            // The translation is expressed in the parent's frame, so it has to pass through
            // matParent to give the world position. The parent system keeps the parent's axes at
            // that place; the global one then keeps the place alone.
            SetOrigin(matFrame, TransformPointByMatrix4(target.m_vecTranslation, matParent));
            if (m_eCoordinateSystem == eGlobal)
                matFrame = Translation(Origin(matFrame));
        }
        // Each pass overwrites the frame, so the last target's remains. That is enough for a
        // single target; with two or more the frame is replaced further down.
        m_matFrame = matFrame;
        m_vecPosition += Origin(matFrame);
        m_matDraw = Orthonormalised(matFrame);
        m_vecTargets.push_back(target);
    }
    if (m_vecTargets.empty())
    {
        // Nothing to hover over any more.
        m_vecHitSegments.clear();
        m_nHoverHandle = 0;
        return;
    }
    // So far this is the sum of the target origins. The empty case has returned above, so the
    // division is by at least 1.
    m_vecPosition = m_vecPosition / static_cast<float>(m_vecTargets.size());

    // Control points among the targets: the gizmo stands on the first point on the curve along the spine.
    const CControlPoint* pLowest = nullptr;
    // Only points in the anchor role compete, and the smallest index wins: with anchors 4 and 2
    // selected the gizmo stands at 2, not halfway between them.
    for (const SManipulatorTarget& target : m_vecTargets)
        if (const auto* pPoint = dynamic_cast<const CControlPoint*>(target.m_pObject);
            pPoint != nullptr && pPoint->GetRole() == CControlPoint::eRoleAnchor &&
            (pLowest == nullptr || pPoint->GetIndex() < pLowest->GetIndex()))
            pLowest = pPoint;
    if (pLowest != nullptr)
        m_vecPosition = const_cast<CControlPoint*>(pLowest)->GetTranslation();

    // Several targets have no common orientation, so their gizmo gets axes parallel to the world's
    // at the shared position. This must come before the size and the hit segments, which are
    // computed from the position and matrices set here.
    if (IsCornerTarget())
        PlaceInCorner(view);
    else if (m_vecTargets.size() >= 2)
        m_matDraw = m_matFrame = Translation(m_vecPosition);

    // Clearing the targets makes BeginDrag refuse the press, since it returns at once when there
    // are none.
    if (m_vecTargets.size() == 1 && (m_uiGizmoMode & c_uiRotate) != 0)
        if (const auto* pPoint = dynamic_cast<const CControlPoint*>(m_vecTargets.front().m_pObject);
            pPoint != nullptr && pPoint->GetRole() != CControlPoint::eRoleAnchor)
        {
            // A lone tangent handle has no rotation of its own to turn.
            m_vecTargets.clear();
            m_vecHitSegments.clear();
            return;
        }
    m_vecHitSegments.clear();
    // The size comes first because BuildHitSegments lays out the handles in units of m_fSize.
    UpdateSize(view);
    BuildHitSegments(view);
}

void CTransformManipulator::PlaceInCorner(const SViewportCamera& view)
{
    // The light and the wind have no place among the objects on screen: their gizmo stands in the viewport's upper
    // right corner, at a depth in the middle of the view.
    const float fRatio = g_pSysApp != nullptr ? g_pSysApp->GetDevicePixelRatio(true) : 1.0f;
    // At a pixel ratio of 2 the inset is 64, so a viewport 800 wide starting at 0 puts the gizmo
    // at x = 736.
    const int nInset = static_cast<int>(32.0f * fRatio);
    const double dX = view.m_nViewportX + view.m_nViewportWidth - nInset;
    double dY = view.m_nViewportY + view.m_nViewportHeight - nInset;
    // Window y grows upwards here, so subtracting puts the fan's gizmo below the place used for a
    // light, and the two do not cover each other.
    if (dynamic_cast<CFan*>(m_vecTargets.front().m_pObject) != nullptr)
        dY -= static_cast<int>(65.0f * fRatio);
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    GLdouble adNear[3] = {};
    GLdouble adFar[3] = {};
    // Window depths 0 and 1 give the points on the near and far planes under the same pixel; the
    // line between them holds every point that is drawn there.
    const bool bNear = gluUnProject(dX, dY, 0.0, view.m_adModelView, view.m_adProjection, anViewport, &adNear[0],
                                    &adNear[1], &adNear[2]) == GL_TRUE;
    const bool bFar = gluUnProject(dX, dY, 1.0, view.m_adModelView, view.m_adProjection, anViewport, &adFar[0],
                                   &adFar[1], &adFar[2]) == GL_TRUE;
    if (!bNear || !bFar)
    {
        // No window ray: the gizmo stays at its object rather than at a point made of undefined values.
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("<error>Failed to compute overlay manipulator position\n");
    }
    else
    {
        const OxaVec3 vecNear(static_cast<float>(adNear[0]), static_cast<float>(adNear[1]),
                              static_cast<float>(adNear[2]));
        const OxaVec3 vecFar(static_cast<float>(adFar[0]), static_cast<float>(adFar[1]), static_cast<float>(adFar[2]));
        const float* p = view.m_afProjection;
        // In column-major order these four entries are the bottom row. The row 0 0 0 1 leaves w at
        // 1 for every point, which means there is no perspective division.
        const bool bOrthographic = p[3] == 0.0f && p[7] == 0.0f && p[11] == 0.0f && p[15] == 1.0f;
        const float fDepth = bOrthographic ? 0.0f : (view.m_fClipNear + view.m_fClipFar) * 0.5f;
        const OxaVec3 vecTarget = view.m_vecCameraPosition + view.m_vecViewDirection * fDepth;
        const OxaVec3 vecRay = vecFar - vecNear;
        const float fLength2 = Dot(vecRay, vecRay);
        // Drops a perpendicular from the target point onto the pixel's ray. t is a fraction of the
        // way from near to far, and a ray without length gives the near point. The gizmo thus
        // stays under its corner pixel while taking roughly the depth of the target point.
        const float t = fLength2 > 0.0f ? Dot(vecTarget - vecNear, vecRay) / fLength2 : 0.0f;
        m_vecPosition = vecNear + vecRay * t;
    }
    // Rebuilding the frame from its axis and angle keeps the turn and sheds scale and the old
    // origin, which is then set to the corner point.
    m_matFrame = RotationAbout(m_matFrame.GetAxisAngle());
    SetOrigin(m_matFrame, m_vecPosition);
    m_matDraw = m_matFrame;
}

void CTransformManipulator::UpdateSize(const SViewportCamera& view)
{
    // The probe step is a thousandth of the clip range, so it grows with the scene. Two points
    // that far apart along the camera's right axis show how many pixels one unit covers at the
    // gizmo's position.
    const float k = (view.m_fClipFar - view.m_fClipNear) / 1000.0f;
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    OxaVec3 a;
    OxaVec3 b;
    float fPixels = 0.0f;
    if (k != 0.0f && ProjectPoint(m_vecPosition, view.m_adModelView, view.m_adProjection, anViewport, a) &&
        ProjectPoint(m_vecPosition + view.m_vecCameraRight * k, view.m_adModelView, view.m_adProjection, anViewport, b))
        fPixels = std::hypot(a.x - b.x, a.y - b.y) / k;
    // If a projection failed, or the step collapsed to zero pixels or a value that is not finite,
    // one pixel per unit is assumed, which keeps the division below defined.
    if (fPixels == 0.0f || !std::isfinite(fPixels))
        fPixels = 1.0f;
    // At 2 pixels per unit and a size scale of 1 the gizmo is 50 units, or 100 pixels, long.
    // Rotate mode makes that 35 units, and a corner target halves it again to 17.5.
    m_fSize = m_fSizeScale * 100.0f / fPixels;
    if ((m_uiGizmoMode & c_uiRotate) != 0)
        m_fSize *= 0.7f;
    if (IsCornerTarget())
        m_fSize *= 0.5f;
    // These parts are derived last so that they follow the reductions above. The shaft start is
    // the same share of the size at which BuildHitSegments begins its axis segments.
    m_fBracketLength = 0.25f * m_fSize;
    m_fTipLength = 0.35f * m_fSize;
    m_fShaftStart = 0.175f * m_fSize;
    m_fTipRadius = 0.1f * m_fSize;
}

void CTransformManipulator::BuildHitSegments(const SViewportCamera& view)
{
    // The list is in window pixels and thus belongs to one view and one gizmo size; it has to be
    // rebuilt when either changes. Its order matters as well, because PickHandle takes the first
    // segment that is near enough.
    m_vecHitSegments.clear();
    if (m_vecTargets.empty())
        return;
    double adModelView[16];
    // The draw frame acts first and the view second, so handle points can be given in the gizmo's
    // own coordinates. The orthonormal m_matDraw is used so that an object's scale does not
    // stretch the handles.
    ToDoubles(Then(m_matDraw, FromDoubles(view.m_adModelView)), adModelView);
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    const float s = m_fSize;
    const uint32_t uiMode = m_uiGizmoMode;
    const bool bClamp = (uiMode & c_uiTranslateOrScale) != 0;
    const auto project = [&](const OxaVec3& vecPoint, OxaVec2& vecWindow) {
        OxaVec3 vecOut;
        if (!ProjectPoint(vecPoint, adModelView, view.m_adProjection, anViewport, vecOut))
            return false;
        vecWindow =
            bClamp ? OxaVec2(ClampCoordinate(vecOut.x), ClampCoordinate(vecOut.y)) : OxaVec2(vecOut.x, vecOut.y);
        return true;
    };
    const auto add = [&](const OxaVec3& vecStart, const OxaVec3& vecEnd, int nHandle) {
        SManipulatorHitSegment segment;
        segment.m_nHandle = nHandle;
        // A segment is kept only if both ends project and differ on screen. An axis seen exactly
        // end-on shrinks to a point and so cannot be picked.
        if (project(vecStart, segment.m_vecStart) && project(vecEnd, segment.m_vecEnd) &&
            (segment.m_vecStart.x != segment.m_vecEnd.x || segment.m_vecStart.y != segment.m_vecEnd.y))
            m_vecHitSegments.push_back(segment);
    };
    const bool bX = (uiMode & c_uiAxisX) != 0;
    const bool bY = (uiMode & c_uiAxisY) != 0;
    const bool bZ = (uiMode & c_uiAxisZ) != 0;
    if ((uiMode & c_uiTranslateOrScale) != 0)
    {
        // For a size of 100 an axis segment runs from 17.5 to 100, which leaves the centre free,
        // and the corner brackets span 75 to 100.
        const float c = 0.175f * s;
        const float q = 0.75f * s;
        if (bX)
            add({c, 0, 0}, {s, 0, 0}, eTranslateX);
        if (bY)
            add({0, c, 0}, {0, s, 0}, eTranslateY);
        if (bZ)
            add({0, 0, c}, {0, 0, s}, eTranslateZ);
        // The uniform scale handle needs all three axes and has its own id from the start. The
        // other segments carry translate ids even in scale mode, and PickHandle converts them.
        if (bX && bY && bZ && (uiMode & c_uiScale) != 0)
        {
            add({s, s, s}, {q, s, s}, eScaleXYZ);
            add({s, s, s}, {s, q, s}, eScaleXYZ);
            add({s, s, s}, {s, s, q}, eScaleXYZ);
        }
        if (bX && bY)
        {
            add({s, s, 0}, {s, q, 0}, eTranslateXY);
            add({s, s, 0}, {q, s, 0}, eTranslateXY);
        }
        if (bY && bZ)
        {
            add({0, s, s}, {0, q, s}, eTranslateYZ);
            add({0, s, s}, {0, s, q}, eTranslateYZ);
        }
        if (bX && bZ)
        {
            add({s, 0, s}, {q, 0, s}, eTranslateXZ);
            add({s, 0, s}, {s, 0, q}, eTranslateXZ);
        }
        // Rings are built only when neither translate nor scale is switched on, so one list never
        // mixes the two kinds.
        return;
    }
    if ((uiMode & c_uiRotate) == 0)
        return;
    // Only the ring half that faces the viewer is drawn, so only it picks.
    const OxaVec3 n = Cross(view.m_vecCameraRight, view.m_vecCameraUp).Normalized();
    const float fCentre = Dot(n, m_vecPosition);
    const auto facing = [&](const OxaVec3& q) {
        return Dot(n, TransformPointByMatrix4(q, m_matFrame)) - fCentre >= 0.0f;
    };
    const auto ring = [&](int nAxis, int nHandle) {
        const auto point = [&](int i) {
            // Thirty segments make steps of 12 degrees. The index runs to 30 for the last end
            // point, which closes the ring at the starting angle.
            const float a = 2.0f * static_cast<float>(M_PI) * static_cast<float>(i) / c_nRingSegments;
            const float u = s * std::cos(a);
            const float v = s * std::sin(a);
            return nAxis == 0 ? OxaVec3(0, u, v) : nAxis == 1 ? OxaVec3(u, 0, v) : OxaVec3(u, v, 0);
        };
        for (int i = 0; i < c_nRingSegments; ++i)
        {
            const OxaVec3 a = point(i);
            const OxaVec3 b = point(i + 1);
            // Both ends must face the viewer, so a segment that crosses the dividing plane is left
            // out.
            if (facing(a) && facing(b))
                add(a, b, nHandle);
        }
    };
    if (bX)
        ring(0, eRotateX);
    if (bY)
        ring(1, eRotateY);
    if (bZ)
        ring(2, eRotateZ);
    // The tumble disc is stored as a point with equal ends. It is pushed directly because add
    // rejects such a segment, and last so that a ring under the mouse is picked before the disc
    // that covers the same area.
    SManipulatorHitSegment disc;
    disc.m_nHandle = eRotateTumble;
    OxaVec2 vecCentre;
    if (project({0, 0, 0}, vecCentre))
        disc.m_vecStart = disc.m_vecEnd = vecCentre;
    m_vecHitSegments.push_back(disc);
}

int CTransformManipulator::PickHandle(int nX, int nY, bool bKeepDirection)
{
    m_nHoverHandle = 0;
    const OxaVec2 m(static_cast<float>(nX), static_cast<float>(nY));
    int nHit = 0;
    for (const SManipulatorHitSegment& segment : m_vecHitSegments)
    {
        bool bHit = false;
        // The radius repeats the 100 pixels and the factor 0.7 of UpdateSize, plus the pick
        // tolerance: 75 pixels at a size scale of 1. A change to the one has to be made to the
        // other.
        if (segment.m_nHandle == eRotateTumble)
            bHit = (m - segment.m_vecStart).Length() < m_fSizeScale * 100.0f * 0.7f + c_fPickPixels;
        else
        {
            // Ring segments were stored without clamping, so the limit is applied to them here;
            // for the others it changes nothing.
            const OxaVec2 a(ClampCoordinate(segment.m_vecStart.x), ClampCoordinate(segment.m_vecStart.y));
            const OxaVec2 b(ClampCoordinate(segment.m_vecEnd.x), ClampCoordinate(segment.m_vecEnd.y));
            bHit = SegmentDistance(m, a, b) < c_fPickPixels;
        }
        if (bHit)
        {
            // The direction on screen, in pixels, is kept only for a press, so hovering does not
            // disturb the value a drag started with.
            if (bKeepDirection)
                m_vecSegmentDirection = segment.m_vecEnd - segment.m_vecStart;
            nHit = segment.m_nHandle;
            break;
        }
    }
    // The segments carry the translate ids; rotate and scale mode read them as their own handles.
    if ((m_uiGizmoMode & c_uiRotate) != 0)
    {
        // Going by the order of the name table, translate X (1) becomes rotate X (7) here and
        // scale X (11) in the branch below. The tumble and uniform scale ids lie outside the
        // translate range and pass unchanged in their own modes.
        if (nHit >= eTranslateX && nHit <= eTranslateZ)
            nHit += eRotateX - eTranslateX;
        else if ((nHit >= eTranslateXY && nHit <= eTranslateXZ) || nHit == eScaleXYZ)
            nHit = 0;
    }
    else if ((m_uiGizmoMode & c_uiScale) != 0 && nHit >= eTranslateX && nHit <= eTranslateXZ)
        nHit += eScaleX - eTranslateX;
    m_nHoverHandle = nHit;
    return nHit;
}

void CTransformManipulator::UpdateScreenHandles(const SViewportCamera& view)
{
    m_vecHitSegments.clear();
    if (m_vecTargets.empty())
        return;
    // Refreshes the size and the pick segments for a changed view without reading the targets'
    // transforms again; position and frame stay as Place left them.
    UpdateSize(view);
    BuildHitSegments(view);
}

void CTransformManipulator::ComputeMouseRay(const SViewportCamera& view, const OxaMouseState& mouseState)
{
    double adModelView[16];
    // Including the gizmo's frame in the model-view makes gluUnProject answer in frame
    // coordinates. The drag planes can therefore be plain coordinate planes there.
    ToDoubles(Then(m_matFrame, FromDoubles(view.m_adModelView)), adModelView);
    const GLint anViewport[4] = {view.m_nViewportX, view.m_nViewportY, view.m_nViewportWidth, view.m_nViewportHeight};
    const double dX = static_cast<int>(mouseState.GetRecord().vecPosition.x);
    const double dY = static_cast<int>(mouseState.GetRecord().vecPosition.y);
    GLdouble adNear[3] = {};
    GLdouble adFar[3] = {};
    if (gluUnProject(dX, dY, 0.0, adModelView, view.m_adProjection, anViewport, &adNear[0], &adNear[1], &adNear[2]) !=
            GL_TRUE ||
        gluUnProject(dX, dY, 1.0, adModelView, view.m_adProjection, anViewport, &adFar[0], &adFar[1], &adFar[2]) !=
            GL_TRUE)
    {
        // A frame that cannot be inverted gives no ray: one of length 0 meets no plane.
        m_vecRayOrigin = OxaVec3();
        m_vecRayDirection = OxaVec3();
        return;
    }
    m_vecRayOrigin =
        OxaVec3(static_cast<float>(adNear[0]), static_cast<float>(adNear[1]), static_cast<float>(adNear[2]));
    // The direction is the whole way from the near to the far plane and is not normalised, so a
    // ray parameter of 0 is the near point and 1 the far one.
    m_vecRayDirection = OxaVec3(static_cast<float>(adFar[0] - adNear[0]), static_cast<float>(adFar[1] - adNear[1]),
                                static_cast<float>(adFar[2] - adNear[2]));
}

bool CTransformManipulator::RayHitsPlane(const SViewportCamera& view, const OxaMouseState& mouseState,
                                         OxaVec3& vecPoint)
{
    ComputeMouseRay(view, mouseState);
    const float fFacing = Dot(m_vecPlaneNormal, m_vecRayDirection);
    // Zero means the ray runs within or parallel to the plane, or has no length because
    // ComputeMouseRay failed.
    if (fFacing == 0.0f)
        return false;
    // For normal (0,0,1), distance 0, origin (2,0,4) and direction (0,0,-8), fFacing is -8 and t
    // is 0.5, so the hit is (2,0,0). Hits at or behind the near point are refused below, and
    // vecPoint is then left as it was.
    const float t = -(Dot(m_vecPlaneNormal, m_vecRayOrigin) + m_fPlaneDistance) / fFacing;
    if (!(t > 0.0f) || !std::isfinite(t))
        return false;
    vecPoint = m_vecRayOrigin + m_vecRayDirection * t;
    return true;
}

namespace
{
// The angle in degrees between the line of sight and the axis, whichever way the axis points.
float SightAngle(const OxaVec3& vecView, const OxaVec3& vecNormal)
{
    const float fLength = vecView.Length();
    if (fLength == 0.0f)
        return 0.0f;
    // Rounding can push the cosine slightly past 1 or -1, where acos has no result, so the ends
    // are answered directly. A cosine of -0.5 gives 120 and 60 degrees, and the smaller one is
    // returned.
    const auto angle = [](float c) { return c >= 1.0f ? 0.0f : c <= -1.0f ? 180.0f : std::acos(c) * 57.29578f; };
    const float c = Dot(vecView, vecNormal) / fLength;
    return std::min(angle(c), angle(-c));
}
} // namespace

int CTransformManipulator::BeginDrag(const SViewportCamera& view, const OxaMouseState& mouseState)
{
    m_nActiveHandle = 0;
    m_vecDragOffset = OxaVec3();
    const OxaVec2& vecMouse = mouseState.GetRecord().vecPosition;
    // The press is cut to whole pixels, as in ComputeMouseRay, so picking and the ray use the same
    // position.
    m_vecPressMouse =
        OxaVec2(static_cast<float>(static_cast<int>(vecMouse.x)), static_cast<float>(static_cast<int>(vecMouse.y)));
    m_matFreeRotation.SetIdentity();
    m_strRelativeReadout.clear();
    m_strAbsoluteReadout.clear();
    if (m_vecTargets.empty())
        return 0;
    // The segments are rebuilt for the view of the press, so the pick does not depend on an
    // earlier hover pass having been up to date.
    UpdateSize(view);
    BuildHitSegments(view);
    const int nHandle = PickHandle(static_cast<int>(m_vecPressMouse.x), static_cast<int>(m_vecPressMouse.y), true);
    m_nActiveHandle = nHandle;
    if (nHandle == 0)
        return 0;
    static const OxaVec3 s_avecAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (nHandle >= eTranslateX && nHandle <= eTranslateXZ)
    {
        // The plane is given in the gizmo's frame, so distance 0 puts it through the gizmo's
        // origin. A two-axis handle uses the remaining axis as its normal.
        m_fPlaneDistance = 0.0f;
        switch (nHandle)
        {
        case eTranslateXY:
            m_vecPlaneNormal = s_avecAxes[2];
            break;
        case eTranslateYZ:
            m_vecPlaneNormal = s_avecAxes[0];
            break;
        case eTranslateXZ:
            m_vecPlaneNormal = s_avecAxes[1];
            break;
        default: {
            // Of the two frame planes holding the axis, the one seen most face-on.
            static const int s_anCandidates[3][2] = {{2, 1}, {2, 0}, {1, 0}};
            const OxaVec3& vecFirst = s_avecAxes[s_anCandidates[nHandle - eTranslateX][0]];
            const OxaVec3& vecSecond = s_avecAxes[s_anCandidates[nHandle - eTranslateX][1]];
            // A plane seen edge-on would turn a small mouse move into a huge shift. For the X
            // handle the normals Z and Y are compared, and the one closer to the line of sight
            // wins; a tie goes to the second.
            m_vecPlaneNormal =
                SightAngle(view.m_vecViewDirection, vecFirst) < SightAngle(view.m_vecViewDirection, vecSecond)
                    ? vecFirst
                    : vecSecond;
            break;
        }
        }
    }
    OxaVec3 vecStart;
    // A press whose ray misses the plane starts no drag. The test comes before the loop below, so
    // no undo state is saved for it.
    if (!RayHitsPlane(view, mouseState, vecStart))
    {
        m_nActiveHandle = 0;
        return 0;
    }
    m_vecDragStart = vecStart;
    for (const SManipulatorTarget& target : m_vecTargets)
    {
        OxaDisplayObject* pObject = target.m_pObject;
        pObject->FinishManipulation();
        if (!pObject->WantsManipulationUndo() || g_pSysApp == nullptr)
            continue;
        // Control points and anchors save the undo state of the object they belong to; without
        // such an object the target itself is saved. Each target makes its own call, and without
        // an application object none is made.
        if (auto* pPoint = dynamic_cast<CControlPoint*>(pObject); pPoint != nullptr && pPoint->GetOwner(0) != nullptr)
            g_pSysApp->SaveUndoState(pPoint->GetOwner(0), "cp manipulation", false);
        else if (auto* pAnchor = dynamic_cast<CAnchor*>(pObject); pAnchor != nullptr && pAnchor->m_pTarget != nullptr)
            g_pSysApp->SaveUndoState(pAnchor->m_pTarget, "manipulation", false);
        else
            g_pSysApp->SaveUndoState(pObject, "manipulation", false);
    }
    return nHandle;
}

void CTransformManipulator::EndDrag()
{
    // The targets, the hit segments and the hovered handle are kept, so the gizmo can be picked
    // again without another Place.
    m_nActiveHandle = 0;
    m_vecDragOffset = OxaVec3();
}

void CTransformManipulator::Forget(const OxaDisplayObject* pObject)
{
    const size_t nBefore = m_vecTargets.size();
    // The object is compared by address alone and not dereferenced, so the pointer need not lead
    // to a live object.
    std::erase_if(m_vecTargets, [pObject](const SManipulatorTarget& target) { return target.m_pObject == pObject; });
    if (m_vecTargets.size() != nBefore)
    {
        // Losing one target ends the drag even when others remain. The segments then stay for the
        // remaining targets and are cleared only when there are none.
        m_nActiveHandle = 0;
        m_nHoverHandle = 0;
        if (m_vecTargets.empty())
            m_vecHitSegments.clear();
    }
}
