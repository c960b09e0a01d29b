#pragma once
// Frames along a branch spine: a spine point's three axes as a frame, the axes made orthonormal again after
// blending, and the segment of a spine that holds a parameter t.
#include "FrameVertex.h"
#include "OxaMatrix.h"

#include <cstddef>
#include <vector>

// Made orthonormal in order: the first normalised, the second without its part along the first, the third
// without its parts along both; an axis of zero length stays (0, 0, 0).
void OrthonormalizeAxes(OxaVec3& vecFirst, OxaVec3& vecSecond, OxaVec3& vecThird);

// The frame whose axes are the spine point's first, second and third axis.
OxaMatrix3 SpinePointFrame(const SFrameVertex& sPoint);

// The segment of a spine that holds t: the points a and b and the fraction f between them. A t up to 1e-7
// below the first point gives the first point (a = b = 0, f = 1); equal parameters give f = 1. False
// without points or beyond the tip.
struct SSpineSegment
{
        size_t m_nFirst = 0;
        size_t m_nSecond = 0;
        float m_fFraction = 1.0f;
};
bool FindSpineSegment(const std::vector<SFrameVertex>& vecSpine, float t, SSpineSegment& sSegment);

// The blended frame of a segment, orthonormal, turned by fRoll full turns about its third axis.
OxaMatrix3 BlendSpineFrame(const SFrameVertex& a, const SFrameVertex& b, float f, float fRoll);

// Writes each point's distance along the chain from the first and t = distance / total (0 for a chain without
// length); returns the total.
float AssignSpineDistances(std::vector<SFrameVertex>& vecSpine);
