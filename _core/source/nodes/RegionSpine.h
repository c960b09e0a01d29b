#pragma once
// Region spines: polylines that run through the inside of a tube-shaped mesh along its middle, each point
// carrying the mesh's cross-section there (a cutting plane, a radius and a frame). The stitch node traces one
// through its parent around the child's base and takes the parent's triangles inside it; the conversion
// tools capture them to unwrap a stretch of bark. These are the two queries both read spines with.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <vector>

// One point of a region spine, 24 floats in this order.
struct SRegionSpinePoint
{
        OxaVec3 m_vecPosition;
        OxaVec3 m_vecDirection;   // unit, towards the next point; on the last point that of the last segment
        OxaVec3 m_vecPlaneNormal; // normal of the cutting plane (the direction normalised once more)
        float m_fPlaneOffset = 0.0f; // -(normal . position): the plane is positive ahead of the point
        float m_fRadius = 0.0f;      // mean half-width of the cross-section
        float m_fArcLength = 0.0f;   // distance along the spine from the first point
        float m_fArcFraction = 0.0f; // m_fArcLength over the spine's total length
        // Three unit axes, axis k in m[3k .. 3k + 2] (GetColumn(k)): the first lies across the spine and is
        // the zero direction of angles about it, the third runs along the spine.
        OxaMatrix3 m_matFrame;
        float m_fMinHalfWidth = 0.0f;
        float m_fMaxHalfWidth = 0.0f;

        // The signed value of p for the point's cutting plane.
        float PlaneValue(const OxaVec3& p) const { return Dot(m_vecPlaneNormal, p) + m_fPlaneOffset; }
};
static_assert(sizeof(SRegionSpinePoint) == 24 * 4, "24 floats; the frame starts at float 13");

// Whether p lies in the region the spine sweeps with its radii scaled by fScale: for some segment (points i,
// i + 1) p is ahead of plane i and not ahead of plane i + 1, and its distance to the segment (clamped to its
// ends) is below the larger of the two scaled radii. False with fewer than two points.
bool IsPointInRegionSpine(const OxaVec3& p, const std::vector<SRegionSpinePoint>& vecSpine, float fScale);

// Where p lies along the spine. The first segment that holds p between its planes with its distance below
// both scaled radii gives t, the arc fraction interpolated by p's distances to the two planes, the segment's
// end points, the frame of its first point and (when asked) the half-widths interpolated alike; the result is
// true. Otherwise t continues past the ends in units of the spine's length: ahead of the last plane
// 1 + distance / length with the last segment, the last point's frame and half-widths; on or behind the first
// plane -distance / length with the first segment and the first point's frame and half-widths; anywhere else
// t = 1 and nothing else is written (a spine of length 0 has t 1 and 0 beyond its ends). With fewer than two
// points t = 1. Every output but t keeps the caller's
// value where nothing is written, so callers preset them.
bool LocatePointOnRegionSpine(const OxaVec3& p, const std::vector<SRegionSpinePoint>& vecSpine, float fScale,
                              float& t, OxaVec3& vecSegmentStart, OxaVec3& vecSegmentEnd, OxaMatrix3& matFrame,
                              float* pMinHalfWidth, float* pMaxHalfWidth);
