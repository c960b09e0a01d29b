#pragma once
// Frames along a branch spine: a spine point's three axes as a frame, the axes made orthonormal again after
// blending, and the segment of a spine that holds a parameter t.
#include "nodes/core/FrameVertex.h"
#include "oxacommon/OxaMatrix.h"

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
// The same by the points' arc lengths as fractions of fLength (x is such a fraction).
bool FindSpineSegmentByLength(const std::vector<SFrameVertex>& vecSpine, float fLength, float x,
                              SSpineSegment& sSegment);

// The blended frame of a segment, orthonormal, turned by fRoll full turns about its third axis.
OxaMatrix3 BlendSpineFrame(const SFrameVertex& a, const SFrameVertex& b, float f, float fRoll);
// The position and the blended, orthonormal frame at a segment's fraction.
void BlendSpineSegment(const std::vector<SFrameVertex>& vecSpine, const SSpineSegment& sSegment, OxaVec3& vecPos,
                       OxaMatrix3& matFrame);
// The frame turned by fRoll full turns about its third axis (its first axis toward its second).
OxaMatrix3 RollSpineFrame(const OxaMatrix3& matFrame, float fRoll);

// Writes each point's distance along the chain from the first and t = distance / total (0 for a chain without
// length); returns the total.
float AssignSpineDistances(std::vector<SFrameVertex>& vecSpine);

// Turns all three axes of the frame right-handedly about a unit axis by fDegrees.
void RotateFrameAboutAxis(OxaMatrix3& matFrame, const OxaVec3& vecAxis, float fDegrees);
// Turns the frame so that its third axis lands on the direction: about the axis perpendicular to both, by the
// angle between them (180 degrees for opposite directions); nothing at 0.0001 degrees or less.
void TurnFrameToward(OxaMatrix3& matFrame, const OxaVec3& vecDirection);
// Writes the frame's three axes into the spine point.
void SetSpinePointFrame(SFrameVertex& sPoint, const OxaMatrix3& matFrame);
