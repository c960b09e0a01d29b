#pragma once
// The turns a SubDiv spine builder applies to its frames. A frame's three axes are its rows: 0 the side, 1 the
// normal, 2 the direction along the spine; in the code row k is GetColumn(k) of the matrix.
#include "nodes/BranchNode/SpineFrame.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cmath>

namespace SubDivFrame
{
constexpr float c_fRadiansPerDegree = 0.017453292519943295f;
constexpr float c_fDegreesPerRadian = 57.29577951308232f;
constexpr float c_fMinTurnDegrees = 0.0001f;

// The frame's row k (its axis k).
inline OxaVec3 Row(const OxaMatrix3& matFrame, int k)
{
    return matFrame.GetColumn(k);
}

inline void SetRows(OxaMatrix3& matFrame, const OxaVec3& vecRow0, const OxaVec3& vecRow1, const OxaVec3& vecRow2)
{
    matFrame = OxaMatrix3::FromColumns(vecRow0, vecRow1, vecRow2);
}

// Turns the pair of rows (a, b) by fDegrees: a <- c a + s b, b <- c b - s a.
inline void TurnRows(OxaMatrix3& matFrame, int a, int b, float fDegrees)
{
    const float fRadians = fDegrees * c_fRadiansPerDegree;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    OxaVec3 avecRows[3] = {Row(matFrame, 0), Row(matFrame, 1), Row(matFrame, 2)};
    const OxaVec3 vecA = avecRows[a] * c + avecRows[b] * s;
    const OxaVec3 vecB = avecRows[b] * c - avecRows[a] * s;
    avecRows[a] = vecA;
    avecRows[b] = vecB;
    SetRows(matFrame, avecRows[0], avecRows[1], avecRows[2]);
}

// The start angle: the direction turns towards the normal (row 1 <- c row 1 - s row 2, row 2 <- s row 1 + c row 2).
inline void TiltFrame(OxaMatrix3& matFrame, float fDegrees)
{
    TurnRows(matFrame, 2, 1, fDegrees);
}

// The roll about the direction: row 0 <- c row 0 + s row 1, row 1 <- c row 1 - s row 0.
inline void RollFrame(OxaMatrix3& matFrame, float fDegrees)
{
    TurnRows(matFrame, 0, 1, fDegrees);
}

// The frame turned so that its direction becomes v (both non-zero), then made orthonormal again. A pull exactly
// backwards turns it half a turn about its side row: the direction is reversed and the frame stays right-handed.
inline void TurnFrameTowards(OxaMatrix3& matFrame, const OxaVec3& vecTarget)
{
    const OxaVec3 D = Row(matFrame, 2);
    const float fLengths = D.Length() * vecTarget.Length();
    if (!(fLengths > 0.0f))
        return;
    const float fCos = Dot(D, vecTarget) / fLengths;
    if (!(fCos < 1.0f))
        return;
    const float fDegrees = fCos <= -1.0f ? 180.0f : std::acos(fCos) * c_fDegreesPerRadian;
    if (!(fDegrees > c_fMinTurnDegrees))
        return;
    OxaVec3 vecAxis = Cross(D, vecTarget);
    if (!(vecAxis.Length() > 0.0f))
        vecAxis = Row(matFrame, 0);
    RotateFrameAboutAxis(matFrame, vecAxis.Normalized(), fDegrees);
    OxaVec3 a = Row(matFrame, 0);
    OxaVec3 b = Row(matFrame, 1);
    OxaVec3 c = Row(matFrame, 2);
    OrthonormalizeAxes(a, b, c);
    SetRows(matFrame, a, b, c);
}

} // namespace SubDivFrame
