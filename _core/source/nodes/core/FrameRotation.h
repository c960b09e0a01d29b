#pragma once
// Frame rotations of node placement. A frame is an OxaMatrix3 whose columns are its three axes
// (TransformByMatrix3x3 (v, frame) = v.x * first axis + v.y * second axis + v.z * third axis). Every
// operation here turns all three axes by one rotation in model space, so the frame stays orthonormal and
// the change can be replayed on geometry (new frame = R * old frame).
// The same convention holds for a node's m_matForceRotation, which node types replay on their geometry: it
// maps model-space vectors, M * before = after for the frame (and TransformByMatrix3x3 (v, M) turns a
// model-space vector v the way the forces turned the frame). It is the identity after a placement in which no
// force turned the node.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

// The rotation about an axis by an angle in degrees (right-handed), in the cosine, sine and 1 - cosine form
// with radians = degrees * 0.017453292. The axis is normalised first unless its length is 0.
OxaMatrix3 AxisRotation(const OxaVec3& vecAxis, float fDegrees);

// Twists the frame about vecAxis so that its axis vecTarget (one of the frame's own axes) comes as close as
// possible to vecDirection: the part of the direction perpendicular to the axis is compared with the
// target, and nothing turns when they are within 0.001 degrees (an opposite one turns by exactly 180).
void AlignFrameAroundAxis(const OxaVec3& vecDirection, const OxaVec3& vecTarget, const OxaVec3& vecAxis,
                          OxaMatrix3& matFrame);

// Turns the frame by the direct rotation that takes the direction vecFrom onto vecTo (about their cross
// product). Nothing happens for a zero direction or an angle of at most 0.001 degrees; opposite directions
// turn by 180 degrees about their (zero) cross product as it is.
void RotateFrameTowards(const OxaVec3& vecFrom, const OxaVec3& vecTo, OxaMatrix3& matFrame);

// Turns the frame by the fraction of the angle between vecFrom and vecTo, about their cross product, so that a
// fraction of 1 takes vecFrom onto vecTo. Nothing happens for a zero direction, a fraction of 0 or an angle of at
// most 0.001 degrees; opposite directions turn about an axis perpendicular to vecFrom, so the frame stays a
// rotation where their zero cross product would collapse it.
void TurnFrameTowards(const OxaVec3& vecFrom, const OxaVec3& vecTo, float fFraction, OxaMatrix3& matFrame);

// Turns the frame about an axis given in its own coordinates (vecLocalAxis = (0, 0, 1) is its third axis)
// by the angle in degrees. An angle of 0 or a zero axis changes nothing.
void RotateFrameAboutOwnAxis(const OxaVec3& vecLocalAxis, float fDegrees, OxaMatrix3& matFrame);

// A unit vector perpendicular to v (0 for a zero v): the axis of a half turn between opposite directions,
// whose cross product is zero. Turning about it keeps a frame right-handed, where the zero axis would mirror it.
OxaVec3 PerpendicularAxis(const OxaVec3& v);

// Turns the frame by the shortest rotation that takes its image of vecSource (TransformByMatrix3x3(vecSource,
// frame)) onto vecTarget: frame := R * frame. Nothing happens for a zero vector or an angle of at most 0.001
// degrees; exactly opposite vectors turn by 180 degrees about an axis perpendicular to the turned source, so the
// frame stays a rotation where their zero cross product gives no axis.
void RotationBetweenVectors(const OxaVec3& vecTarget, const OxaVec3& vecSource, OxaMatrix3& matFrame);
