#pragma once
// The arithmetic of hand-drawn strokes and trimming strokes, free of GL and of the view so
// that each rule can be checked on its own: the stroke plane, a mouse ray meeting it and a projected spine
// crossing a stroke.
#include "oxacommon/OxaVector.h"

#include <vector>

// A plane a·x + b·y + c·z + d = 0 with its normal (a, b, c) unit length unless degenerate.
struct SStrokePlane
{
        OxaVec3 m_vecNormal{0.0f, 0.0f, 1.0f};
        float m_fOffset = 0.0f;
};

// The plane through p0 with normal (p2 - p0) x (p1 - p0), normalised when it has a length.
SStrokePlane PlaneFromPoints(const OxaVec3& p0, const OxaVec3& p1, const OxaVec3& p2);
// The plane through the point facing the viewer of a camera with the right and up axes: normal right x up.
SStrokePlane ViewFacingPlane(const OxaVec3& vecPoint, const OxaVec3& vecRight, const OxaVec3& vecUp);
// Where the ray from vecNear towards vecFar meets the front of the plane: false when it runs parallel to it, leaves
// from its back (normal · direction >= 0) or meets it behind the near point, and for any answer that is no finite
// point.
bool IntersectStrokeRay(const OxaVec3& vecNear, const OxaVec3& vecFar, const SStrokePlane& plane, OxaVec3& vecHit);

// Where the segments A-B and C-D cross, both boxes taken with their bounds: false for parallel lines (a zero
// determinant), for a segment A-B of no length, or when the crossing lies outside either box. f is the crossing's
// fraction of the way from A to B.
bool CrossSegments(const OxaVec2& a, const OxaVec2& b, const OxaVec2& c, const OxaVec2& d, float& f);
// The greatest spine parameter at which the projected spine (points with their parameters) crosses the stroke;
// -1 when it crosses nowhere or either has fewer than two points.
float GreatestCrossing(const std::vector<OxaVec2>& vecSpine, const std::vector<float>& vecParameters,
                       const std::vector<OxaVec2>& vecStroke);
