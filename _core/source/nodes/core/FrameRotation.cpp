#include "nodes/core/FrameRotation.h"

#include <cmath>

namespace
{
constexpr float c_fDegreesToRadians = 0.017453292f;
// Turns of at most this many degrees are left out.
constexpr float c_fSmallestTurn = 0.001f;

// The rotation about an axis taken as it is (a unit axis gives a proper rotation).
OxaMatrix3 RodriguesRotation(const OxaVec3& a, float fDegrees)
{
    const float fRadians = fDegrees * c_fDegreesToRadians;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    const float t = 1.0f - c;
    OxaMatrix3 mat; // element (row r, column c) at m[r + 3c]
    mat.m[0] = c + t * a.x * a.x;
    mat.m[1] = t * a.x * a.y + s * a.z;
    mat.m[2] = t * a.x * a.z - s * a.y;
    mat.m[3] = t * a.x * a.y - s * a.z;
    mat.m[4] = c + t * a.y * a.y;
    mat.m[5] = t * a.y * a.z + s * a.x;
    mat.m[6] = t * a.x * a.z + s * a.y;
    mat.m[7] = t * a.y * a.z - s * a.x;
    mat.m[8] = c + t * a.z * a.z;
    return mat;
}

// The turn from a to b in degrees, or 0 when there is none worth making: either length 0, a cosine of at
// least 1, or at most 0.001 degrees.
float TurnDegrees(const OxaVec3& a, const OxaVec3& b)
{
    const float fDegrees = AngleBetweenDegrees(a, b);
    return fDegrees > c_fSmallestTurn ? fDegrees : 0.0f;
}
} // namespace

OxaMatrix3 AxisRotation(const OxaVec3& vecAxis, float fDegrees)
{
    return RodriguesRotation(vecAxis.Normalized(), fDegrees);
}

void AlignFrameAroundAxis(const OxaVec3& vecDirection, const OxaVec3& vecTarget, const OxaVec3& vecAxis,
                          OxaMatrix3& matFrame)
{
    // The part of the direction perpendicular to the axis.
    OxaVec3 vecSide = Cross(vecAxis, vecDirection).Normalized();
    const OxaVec3 vecPerpendicular = Cross(vecSide, vecAxis).Normalized();
    const float fDegrees = TurnDegrees(vecPerpendicular, vecTarget);
    if (fDegrees == 0.0f)
        return;
    // Of the two senses, the one that brings the perpendicular direction closer to the target is the one
    // the target must turn against to reach the direction.
    const OxaMatrix3 matPlus = AxisRotation(vecAxis, fDegrees);
    const OxaMatrix3 matMinus = AxisRotation(vecAxis, -fDegrees);
    const bool bPlusCloser = AngleBetweenDegrees(TransformByMatrix3x3(vecPerpendicular, matPlus), vecTarget) <
                             AngleBetweenDegrees(TransformByMatrix3x3(vecPerpendicular, matMinus), vecTarget);
    matFrame = MultiplyMatrix3x3(bPlusCloser ? matMinus : matPlus, matFrame);
}

void RotateFrameTowards(const OxaVec3& vecFrom, const OxaVec3& vecTo, OxaMatrix3& matFrame)
{
    const float fDegrees = TurnDegrees(vecFrom, vecTo);
    if (fDegrees == 0.0f)
        return;
    matFrame = MultiplyMatrix3x3(RodriguesRotation(Cross(vecFrom, vecTo).Normalized(), fDegrees), matFrame);
}

void TurnFrameTowards(const OxaVec3& vecFrom, const OxaVec3& vecTo, float fFraction, OxaMatrix3& matFrame)
{
    const float fDegrees = TurnDegrees(vecFrom, vecTo);
    if (fDegrees == 0.0f || fFraction == 0.0f)
        return;
    OxaVec3 vecAxis = Cross(vecFrom, vecTo);
    vecAxis = fDegrees >= 180.0f || vecAxis.Length() == 0.0f ? PerpendicularAxis(vecFrom) : vecAxis.Normalized();
    matFrame = MultiplyMatrix3x3(RodriguesRotation(vecAxis, fDegrees * fFraction), matFrame);
}

void RotateFrameAboutOwnAxis(const OxaVec3& vecLocalAxis, float fDegrees, OxaMatrix3& matFrame)
{
    // Without an axis there is no turn (a zero axis in the rotation form would only scale the frame).
    if (fDegrees == 0.0f || vecLocalAxis.Length() == 0.0f)
        return;
    // Turning about the local axis is the same turn about that axis carried into model space: F * R.
    matFrame = MultiplyMatrix3x3(matFrame, AxisRotation(vecLocalAxis, fDegrees));
}

OxaVec3 PerpendicularAxis(const OxaVec3& v)
{
    // Crossing with the model axis least aligned with v never gives a zero vector for a non-zero v.
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const OxaVec3 vecOther = ax <= ay && ax <= az ? OxaVec3(1.0f, 0.0f, 0.0f)
                             : ay <= az           ? OxaVec3(0.0f, 1.0f, 0.0f)
                                                  : OxaVec3(0.0f, 0.0f, 1.0f);
    return Cross(v, vecOther).Normalized();
}

void RotationBetweenVectors(const OxaVec3& vecTarget, const OxaVec3& vecSource, OxaMatrix3& matFrame)
{
    TurnFrameTowards(TransformByMatrix3x3(vecSource, matFrame), vecTarget, 1.0f, matFrame);
}
