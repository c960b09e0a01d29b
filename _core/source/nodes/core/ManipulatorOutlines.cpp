// Where the manipulator's shapes lie on screen, computed from the view's own matrices and viewport without a GL
// context: the outlines of node handles (arc bands, arrows, disks), of the fixed disks, rings and brush handles,
// the pixel scales of a frame and the twist handle's place. Drawing reads these points; hover tests read the
// window points the last draw left. Outline lists are cleared, never freed, so a frame allocates nothing once the
// lists have grown.
#include "model/TreeModel.h"
#include "nodes/core/FrameRotation.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "nodes/core/ViewUnprojection.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float c_fOutlineTwoPi = 6.28318531f;

// A zero vector comes back unchanged instead of being divided by its length, so degenerate cross
// products below give a zero offset rather than NaN coordinates.
OxaVec3 OutlineNormalised(const OxaVec3& v)
{
    const float fLength = v.Length();
    return fLength > 0.0f ? v / fLength : v;
}

void ClearHandleOutline(SManipulatorHandle& handle)
{
    handle.m_vecOutline.clear();
    handle.m_vecWorldOutline.clear();
}

// Appends the world point and its window point (x, y, 0); false when it cannot be placed on screen (no projection
// or a window depth outside [0, 1], as for a point behind the camera).
bool AppendOutlinePoint(SManipulatorHandle& handle, const SViewState& view, const OxaVec3& vecWorld)
{
    OxaVec3 vecWindow;
    // The depth test is written as a negated range so that a NaN depth is rejected too. Both lists
    // are appended together or not at all, which keeps index i of the window list and index i of
    // the world list on the same point.
    if (!ProjectWorldPoint(view, vecWorld, vecWindow) || !(vecWindow.z >= 0.0f && vecWindow.z <= 1.0f))
        return false;
    handle.m_vecOutline.emplace_back(vecWindow.x, vecWindow.y, 0.0f);
    handle.m_vecWorldOutline.push_back(vecWorld);
    return true;
}

OxaVec2 OutlineWindowPoint(const OxaVec3& v)
{
    return OxaVec2(v.x, v.y);
}
} // namespace

// Refreshes the world-per-pixel factors that the outline methods multiply their pixel sizes by, so
// it has to run for the current view before they do; otherwise the shapes keep the size of an
// earlier view. Each factor is measured at the handle's own position, because under perspective
// the world length of a pixel grows with depth.
void CNodeManipulator::UpdatePixelScales(const SViewState& view)
{
    CNode* pNode = EditNode();
    float fPixels = 0.0f;
    float fPerPixel = 0.0f;
    // Without an edited node this stays zero, and node arcs and arrows then shrink to a point
    // instead of using the scale of the previous node.
    m_fWorld40Pixels = 0.0f;
    if (pNode != nullptr)
    {
        GetWorldPerPixel(pNode->GetPosition(), view, fPerPixel, fPixels);
        m_fWorld40Pixels = 40.0f * fPerPixel;
    }
    // Cleared first and set again just when the bend tool's point is shown outside generator edit
    // mode, so the flag describes this view and not the last one.
    m_bBendGizmoDrawn = false;
    if (m_eEditMode != c_nGeneratorEdit && m_eFreehandTool == c_nBendTool && m_hBendPoint.m_bShown)
    {
        GetWorldPerPixel(m_hBendPoint.m_vecPosition, view, m_fWorldPerPixelBend, fPixels);
        if (m_hRingX.m_bShown)
            GetWorldPerPixel(m_hRingX.m_vecPosition, view, m_fWorldPerPixelRing, fPixels);
        m_bBendGizmoDrawn = true;
    }
    if (m_hMoveRotate.m_bShown)
        GetWorldPerPixel(m_hMoveRotate.m_vecPosition, view, m_fWorldPerPixelMove, fPixels);
}

// Builds a band as inner and outer point pairs, one pair per step from the start angle to the end
// angle in the plane of frame axes 2 and 3. Angle 0 points along axis 2. The list therefore
// alternates inner, outer, inner, outer, and the drag points below rely on that order.
bool CNodeManipulator::PlaceArcOutline(SManipulatorHandle& handle, const SViewState& view) const
{
    ClearHandleOutline(handle);
    handle.m_bCulled = false;
    // Node arcs give their radii in units of 40 pixels, so an inner radius of 1.5 lies 60 pixels
    // from the centre at the node's depth. The twist handle is recognised by its address and has
    // its radii in plain pixels, hence the different unit.
    float fUnit = m_fWorld40Pixels;
    if (&handle == &m_hTwist)
    {
        fUnit = m_fWorldPerPixelBend;
        handle.m_fInnerRadius = 40.0f;
        handle.m_fOuterRadius = 55.0f;
    }
    // At least two steps are needed, since the angle below is divided by nSegments - 1.
    const int nSegments = std::max(2, handle.m_nSegments);
    const OxaVec3 vecAxis2 = handle.m_matFrame.GetColumn(1);
    const OxaVec3 vecAxis3 = handle.m_matFrame.GetColumn(2);
    bool bPlaced = true;
    for (int i = 0; i < nSegments; ++i)
    {
        const float a = handle.m_fStartAngle +
                        (handle.m_fEndAngle - handle.m_fStartAngle) * static_cast<float>(i) / static_cast<float>(nSegments - 1);
        const OxaVec3 vecDirection = vecAxis2 * std::cos(a) + vecAxis3 * std::sin(a);
        // The append stands before bPlaced in the expression so that it still runs after an
        // earlier point has failed. Swapping the operands would stop the appends at the first
        // failure.
        bPlaced = AppendOutlinePoint(handle, view, handle.m_vecPosition + vecDirection * (handle.m_fInnerRadius * fUnit)) &&
                  bPlaced;
        bPlaced = AppendOutlinePoint(handle, view, handle.m_vecPosition + vecDirection * (handle.m_fOuterRadius * fUnit)) &&
                  bPlaced;
    }
    // Leaving here matters for the indexing below: after a failed point the lists are shorter and
    // the inner and outer pairs no longer sit at even and odd indices.
    if (!bPlaced)
    {
        handle.m_bCulled = true;
        return false;
    }
    // Index of the inner point of the middle pair. With 5 segments it is 4, the pair of step 2 out
    // of 0 to 4; with 2 segments it is 2, the second pair. The drag axis thus runs from the outer
    // edge to the inner edge at the middle of the band.
    const size_t nMiddle = 2 * static_cast<size_t>(nSegments / 2);
    handle.m_vecDragPointA = OutlineWindowPoint(handle.m_vecOutline[nMiddle + 1]);
    handle.m_vecDragPointB = OutlineWindowPoint(handle.m_vecOutline[nMiddle]);
    return true;
}

// Places the centre first and then nSegments rim points in the camera's right and up plane, so the
// disk faces the viewer. Its radius is a world size, unlike the fixed disks, which keep a constant
// size in pixels. The last rim point repeats the first and closes the circle.
bool CNodeManipulator::PlaceNodeDiskOutline(SManipulatorHandle& handle, const SViewState& view) const
{
    ClearHandleOutline(handle);
    handle.m_bCulled = false;
    const int nSegments = std::max(3, handle.m_nSegments);
    float fRadius = handle.m_fSize;
    // The handle in use grows by a quarter while the button is held. The comparison is by address,
    // so the caller has to pass the list's own record and not a copy of it.
    if (&handle == m_pCurrentHandle && g_pSysApp->MouseAction(0))
        fRadius *= 1.25f;
    bool bPlaced = AppendOutlinePoint(handle, view, handle.m_vecPosition);
    for (int k = 0; k < nSegments; ++k)
    {
        const float a = c_fOutlineTwoPi * static_cast<float>(k) / static_cast<float>(nSegments - 1);
        const OxaVec3 vecRim = handle.m_vecPosition + (view.m_vecCameraRight * std::cos(a) +
                                                       view.m_vecCameraUp * std::sin(a)) * fRadius;
        bPlaced = AppendOutlinePoint(handle, view, vecRim) && bPlaced;
    }
    handle.m_bCulled = !bPlaced;
    return bPlaced;
}

// Places a long hexagon that starts at the handle's position and is pointed at both ends. The
// second position gives just the direction; the length is 8K and the width 2K, whatever the
// distance between the two positions. With a size of 0.5, K is 13 pixels at the node's depth, so
// the arrow is 104 pixels long and 26 wide.
bool CNodeManipulator::PlaceArrowOutline(SManipulatorHandle& handle, const SViewState& view) const
{
    ClearHandleOutline(handle);
    const OxaVec3 u = OutlineNormalised(handle.m_vecSecondPosition - handle.m_vecPosition);
    // Sideways is perpendicular to both the arrow and the view direction, which turns the flat
    // shape towards the viewer. Looking straight along the arrow makes this vector zero and the
    // hexagon collapses to a line.
    const OxaVec3 s = OutlineNormalised(Cross(u, view.m_vecViewDirection));
    const float K = handle.m_fSize * 0.65f * m_fWorld40Pixels;
    const OxaVec3 p0 = handle.m_vecPosition;
    const OxaVec3 aPoints[6] = {p0,
                                p0 + u * K - s * K,
                                p0 + u * K + s * K,
                                p0 + u * (7.0f * K) - s * K,
                                p0 + u * (7.0f * K) + s * K,
                                p0 + u * (8.0f * K)};
    bool bPlaced = true;
    for (const OxaVec3& vecPoint : aPoints)
        bPlaced = AppendOutlinePoint(handle, view, vecPoint) && bPlaced;
    handle.m_bCulled = !bPlaced;
    return bPlaced;
}

// Places a screen-facing disk of 12 pixels radius, or 6 for the range-size handle, and then
// derives its drag axes. It returns false just when the disk cannot be placed; a missing spine
// still returns true with the default axis.
bool CNodeManipulator::PlaceFixedDiskOutline(SManipulatorHandle& handle, const SViewState& view)
{
    ClearHandleOutline(handle);
    handle.m_bCulled = false;
    const bool bMove = &handle == &m_hMoveRotate;
    const float fPerPixel = bMove ? m_fWorldPerPixelMove : m_fWorldPerPixelBend;
    const float fRadius = (&handle == &m_hRangeSize ? 6.0f : 12.0f) * fPerPixel;
    bool bPlaced = true;
    for (int i = 0; i < 48; ++i)
    {
        const float a = c_fOutlineTwoPi * static_cast<float>(i) / 47.0f;
        const OxaVec3 vecRim = handle.m_vecPosition + (view.m_vecCameraRight * std::cos(a) +
                                                       view.m_vecCameraUp * std::sin(a)) * fRadius;
        // The centre is repeated before each rim point, so even indices hold the centre and odd
        // ones the rim, 96 points in all.
        bPlaced = AppendOutlinePoint(handle, view, handle.m_vecPosition) && bPlaced;
        bPlaced = AppendOutlinePoint(handle, view, vecRim) && bPlaced;
    }
    if (!bPlaced)
    {
        handle.m_bCulled = true;
        return false;
    }
    // The default drag axis runs from the centre to the rim point of step 24, roughly half a turn
    // round and so close to the screen's left. It stays in force when no spine direction is found
    // below.
    handle.m_vecDragPointA = OutlineWindowPoint(handle.m_vecOutline[48]);
    handle.m_vecDragPointB = OutlineWindowPoint(handle.m_vecOutline[49]);

    // The move handle drags along the parent's spine (axis 1) and across it (axis 2); the range-size handle along
    // the node's own spine.
    CNode* pNode = EditNode();
    CNode* pSpine = bMove ? (pNode != nullptr ? pNode->GetParentNode() : nullptr) : pNode;
    // For the move handle a non-null spine also proves that pNode is non-null, which the
    // dereferences below depend on.
    if (pSpine == nullptr || (!bMove && &handle != &m_hRangeSize))
        return true;
    const float fAt = bMove ? pNode->GetClampedStartPercent() : m_fRangeEnd;
    OxaVec3 aSpine[2];
    for (int k = 0; k < 2; ++k)
    {
        OxaMatrix3 matFrame;
        OxaMatrix3 matAttach;
        float fDistance = 0.0f;
        float fRadiusAt = 0.0f;
        // Samples the spine a tenth to either side of the handle's place, held within 0 to 1. At
        // 0.95 the samples are 1.0 and 0.85, so the two points stay apart even at the ends of the
        // spine. The first sample is the one further along.
        const float fParameter = k == 0 ? std::min(1.0f, fAt + 0.1f) : std::max(0.0f, fAt - 0.1f);
        if (!pSpine->EvaluateFrame(-1, aSpine[k], matFrame, matAttach, fDistance, fParameter, 0.0f, fRadiusAt, nullptr,
                                   0, bMove ? pNode->GetGenerator() : nullptr, 0))
        {
            // A move handle whose parent spine cannot be evaluated is hidden, while the range-size
            // handle stays visible on its default axis.
            if (bMove)
                handle.m_bShown = false;
            return true;
        }
    }
    OxaVec3 vecA;
    OxaVec3 vecB;
    if (ProjectWorldPoint(view, aSpine[0], vecA) && ProjectWorldPoint(view, aSpine[1], vecB))
    {
        handle.m_vecDragPointA = OutlineWindowPoint(vecA);
        handle.m_vecDragPointB = OutlineWindowPoint(vecB);
    }
    if (bMove && (aSpine[0] - aSpine[1]).Length() > 0.0f)
    {
        // The across axis is as long as the distance between the two spine samples and is centred
        // on the handle, half to each side.
        const float fHalf = 0.5f * (aSpine[0] - aSpine[1]).Length();
        const OxaVec3 vecAcross = OutlineNormalised(Cross(aSpine[0] - aSpine[1], view.m_vecViewDirection));
        OxaVec3 vecC;
        OxaVec3 vecD;
        if (ProjectWorldPoint(view, handle.m_vecPosition + vecAcross * fHalf, vecC) &&
            ProjectWorldPoint(view, handle.m_vecPosition - vecAcross * fHalf, vecD))
        {
            handle.m_vecSecondAxisA = OutlineWindowPoint(vecC);
            handle.m_vecSecondAxisB = OutlineWindowPoint(vecD);
            handle.m_bHasSecondAxis = true;
        }
    }
    return true;
}

// Places a closed circle of 40 pixels radius in the plane of two frame axes. A point that cannot
// be projected is skipped and does not cull the ring, so the outline can hold fewer than 64 points
// and an index cannot be turned back into an angle.
void CNodeManipulator::PlaceRingOutline(SManipulatorHandle& ring, int nAxis, const SViewState& view) const
{
    ClearHandleOutline(ring);
    const float R = 40.0f * m_fWorldPerPixelRing;
    // X lies in the plane of frame axes 2 and 3, Y in 1 and 3, Z in 1 and 2.
    static constexpr int c_aanPlane[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    const int nClamped = std::clamp(nAxis, 0, 2);
    const OxaVec3 vecU = ring.m_matFrame.GetColumn(c_aanPlane[nClamped][0]);
    const OxaVec3 vecV = ring.m_matFrame.GetColumn(c_aanPlane[nClamped][1]);
    for (int i = 0; i < 64; ++i)
    {
        const float a = c_fOutlineTwoPi * static_cast<float>(i) / 63.0f;
        const OxaVec3 vecWorld = ring.m_vecPosition + (vecU * std::cos(a) + vecV * std::sin(a)) * R;
        OxaVec3 vecWindow;
        if (ProjectWorldPoint(view, vecWorld, vecWindow))
        {
            ring.m_vecOutline.emplace_back(vecWindow.x, vecWindow.y, 0.0f);
            ring.m_vecWorldOutline.push_back(vecWorld);
        }
    }
    ring.m_bCulled = false;
}

// Computes the brush circles and strength track in world space for drawing, and fills the hit
// outlines of the three brush handles from the same numbers.
void CNodeManipulator::PlaceBrushOutlines(const SViewState& view, SBrushShape& shape)
{
    // The frame turns +Z onto the brush normal, then about the normal towards the view's up vector.
    const OxaVec3 vecZ(0.0f, 0.0f, 1.0f);
    const OxaVec3 vecNormal = OutlineNormalised(m_vecBrushNormal);
    OxaMatrix3 matFrame;
    const float fDot = std::clamp(Dot(vecZ, vecNormal), -1.0f, 1.0f);
    const float fDegrees = std::acos(fDot) * 57.2957795f;
    // When the normal is exactly opposite to +Z the cross product is zero and gives no turn axis,
    // so a half turn about X is used instead. Below 0.001 degrees the frame stays as it is for the
    // same reason.
    if (fDot <= -1.0f)
        matFrame.RotateX(180.0f);
    else if (fDegrees > 0.001f)
    {
        OxaMatrix3 matTurn;
        matTurn.RotateAboutAxis(OutlineNormalised(Cross(vecZ, vecNormal)), fDegrees);
        matFrame = matTurn;
    }
    AlignFrameAroundAxis(view.m_vecCameraUp, matFrame.GetColumn(1), matFrame.GetColumn(2), matFrame);
    shape.matFrame = matFrame;
    const OxaVec3 a1 = matFrame.GetColumn(0);
    const OxaVec3 a2 = matFrame.GetColumn(1);
    // PaintDab computes its radius R with the same formula, so the circle shown is the reach of a
    // dab; change both together. A size of 0.5 and a scale of 2 give about 1.571.
    const float r = m_fBrushSize * m_fBrushScale * c_fOutlineTwoPi * 0.25f;
    // The inner circle marks the falloff. A falloff of 0 puts it at 95 percent of the outer
    // radius, which keeps the two circles apart, and 1 shrinks it to the centre.
    const float r2 = (1.0f - m_fBrushFalloff) * r * 0.95f;
    shape.fRadius = r;
    shape.fInnerRadius = r2;
    float fPerPixel = 0.0f;
    float fPixels = 0.0f;
    GetWorldPerPixel(m_vecBrushPosition, view, fPerPixel, fPixels);
    const float fDelta = 10.0f * fPerPixel;
    for (SManipulatorHandle* pHandle : {&m_hBrushSize, &m_hBrushFalloff, &m_hBrushStrength})
    {
        ClearHandleOutline(*pHandle);
        pHandle->m_bCulled = false;
    }
    shape.vecOuter.clear();
    shape.vecInner.clear();
    for (int k = 0; k < 64; ++k)
    {
        const float a = c_fOutlineTwoPi * static_cast<float>(k) / 62.0f;
        const OxaVec3 vecDirection = a1 * std::cos(a) + a2 * std::sin(a);
        shape.vecOuter.push_back(m_vecBrushPosition + vecDirection * r);
        shape.vecInner.push_back(m_vecBrushPosition + vecDirection * r2);
        // The hit band reaches 10 pixels to either side of each circle, so a thin line can still
        // be picked. Points off screen are left out without culling the handle.
        AppendOutlinePoint(m_hBrushSize, view, m_vecBrushPosition + vecDirection * (r - fDelta));
        AppendOutlinePoint(m_hBrushSize, view, m_vecBrushPosition + vecDirection * (r + fDelta));
        AppendOutlinePoint(m_hBrushFalloff, view, m_vecBrushPosition + vecDirection * (r2 - fDelta));
        AppendOutlinePoint(m_hBrushFalloff, view, m_vecBrushPosition + vecDirection * (r2 + fDelta));
    }
    const OxaVec3 D = OutlineNormalised(a1 + a2);
    // The track starts outside the circle, on the diagonal at about 1.41 times the radius, and
    // runs outward for one radius. The knob's way along it is the strength: 0.25 puts it a quarter
    // of the way out.
    shape.vecTrackStart = m_vecBrushPosition + (a1 + a2) * r;
    shape.vecTrackEnd = shape.vecTrackStart + D * r;
    shape.vecKnob = shape.vecTrackStart + D * (m_fBrushStrength * r);
    // While painting or with space held the strength handle's outline stays empty, so there is
    // nothing for a hit test to find.
    if (!m_bPainting && !g_pSysApp->IsSpaceDown())
    {
        AppendOutlinePoint(m_hBrushStrength, view, shape.vecTrackStart - (a1 + a2) * fDelta);
        AppendOutlinePoint(m_hBrushStrength, view, shape.vecTrackStart + (a2 - a1) * fDelta);
        AppendOutlinePoint(m_hBrushStrength, view, shape.vecKnob + (a1 - a2) * fDelta);
        AppendOutlinePoint(m_hBrushStrength, view, shape.vecKnob + (a1 + a2) * fDelta);
    }
}

// Places the twist band at the end of the bend range and turns its frame so that the band lies
// beside the spine as seen on screen.
void CNodeManipulator::PlaceTwistHandle(const SViewState& view)
{
    // Hidden first, so that each early return below leaves the handle hidden.
    m_hTwist.m_bShown = false;
    CNode* pNode = EditNode();
    OxaVec3 a;
    OxaVec3 b;
    if (pNode == nullptr || !pNode->GetBendSpinePoint(m_fRangeEnd, 0.0f, a) ||
        !pNode->GetBendSpinePoint(m_fRangeEnd, -1.0f, b) || (a - b).Length() <= 0.0f)
        return;
    const OxaVec3 t = OutlineNormalised(a - b);
    const OxaVec3 n = OutlineNormalised(Cross(t, view.m_vecViewDirection));
    OxaVec3 vecPos;
    OxaMatrix3 matFrame;
    OxaMatrix3 matAttach;
    float fDistance = 0.0f;
    float fRadius = 0.0f;
    if (pNode->EvaluateFrame(-1, vecPos, matFrame, matAttach, fDistance, m_fRangeEnd, 0.0f, fRadius, nullptr, 0,
                             nullptr, 0))
    {
        matFrame.RotateY(90.0f);
        const OxaVec3 vecSecond = OutlineNormalised(matFrame.GetColumn(1));
        // The clamp keeps rounding, for example a dot product of 1.0000001, from making acos
        // return NaN.
        const float fDegrees = std::acos(std::clamp(Dot(vecSecond, n), -1.0f, 1.0f)) * 57.2957795f;
        if (fDegrees > 0.001f)
        {
            OxaMatrix3 matTurn;
            OxaVec3 vecAxis = Cross(vecSecond, n);
            // Parallel vectors have no cross product. For a half turn the frame's first axis
            // serves, since it is perpendicular to the second.
            if (vecAxis.Length() <= 0.0f)
                vecAxis = matFrame.GetColumn(0);
            matTurn.RotateAboutAxis(OutlineNormalised(vecAxis), fDegrees);
            matFrame = MultiplyMatrix3x3(matTurn, matFrame);
        }
        m_hTwist.m_matFrame = matFrame;
    }
    // If the frame could not be evaluated the handle is still shown here, with the orientation it
    // had before.
    m_hTwist.m_vecPosition = a;
    m_hTwist.m_bShown = true;
    // The band spans 22.5 degrees to either side of angle 0. PlaceArcOutline measures angles from
    // the frame's second axis, which was turned sideways above, so the band is centred on that
    // side.
    m_hTwist.m_fStartAngle = -c_fOutlineTwoPi / 16.0f;
    m_hTwist.m_fEndAngle = c_fOutlineTwoPi / 16.0f;
}
