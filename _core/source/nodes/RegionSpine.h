#pragma once
// Region spines: polylines that run through the inside of a tube-shaped mesh along its middle, each point
// carrying the mesh's cross-section there (a cutting plane, a radius and a frame). The stitch node traces one
// through its parent around the child's base and takes the parent's triangles inside it; the conversion
// tools capture them to unwrap a stretch of bark. Here the captures that build spines inside a mesh, their
// smoothing and the two queries both read spines with.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <vector>

class CConversionToolsNode;
class CNode;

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

// The captures below build every frame with AlignFrameToDirection from the point's direction and keep the twist
// of the previous point's frame; each reports failure through its result (true = failed). They read the mesh
// node's ray-tracing scene (its own caster, started by the caller, and its RayCastSurfacePoint) and write only
// the spine they are given.

// Walks from vecStart towards the node's world top dot, one step at a time: straight to the target when no wall
// lies before it, else 90 % of the way to the wall along the last direction, each new point centred in the
// mesh. Clears the spine first. fRadius receives the mean radius of the added points times the node's
// "Region:V scale". Fails when a centring or a wall ray finds nothing (that point still ends the spine, at the
// origin for a missing wall) or when nMaxSteps steps were taken, even if the last one reached the target.
bool CaptureRegionSpine(CConversionToolsNode& node, CNode& meshNode, const OxaVec3& vecStart, const OxaVec3& vecAxis,
                        int nMaxSteps, std::vector<SRegionSpinePoint>& vecSpine, float& fRadius);

// Walks from vecStart along vecAxis for fLength of arc, appending to the spine (callers clear it): each step a
// quarter of the last point's radius long, at least min(fLength / 4, fMinStep), centred in the mesh and, with a
// profile node, pulled by its profile curve of record nProfileRecord towards the straight line from the start.
// A candidate behind the last cutting plane or too near is tried again further on. The last point is pulled back
// onto fLength exactly. fRadius receives the mean radius times fVScale. Fails on a failed centring, after
// nMaxSteps tries, for fLength <= 0 (one point) or when the spine ends without length.
bool CaptureSpineOfLength(CNode& meshNode, const OxaVec3& vecStart, const OxaVec3& vecAxis, const OxaVec3& vecReferenceX,
                          int nMaxSteps, std::vector<SRegionSpinePoint>& vecSpine, float fLength, float fMinStep,
                          float fVScale, float& fRadius, const CNode* pProfileNode, int nProfileRecord);

// Moves every interior point halfway towards the midpoint of its neighbours, nIterations times, then recomputes
// the frames from nFirstFramePoint on. Spines of fewer than three points stay exactly as they are.
void RelaxRegionSpine(std::vector<SRegionSpinePoint>& vecSpine, int nIterations, int nFirstFramePoint);

// The node's curve of record nRecord at x: its generator's profile with the node's edit curve over it;
// fMissing without either.
float EvaluateRegionProfile(const CNode& node, int nRecord, float x, float fMissing);

// Directions, cutting planes and frames from nFirstPoint on after points moved, then every arc length and
// fraction from scratch (fractions 0 for a spine without length).
void UpdateRegionSpineFrames(std::vector<SRegionSpinePoint>& vecSpine, int nFirstPoint);
