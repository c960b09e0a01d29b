#pragma once
// The cylindrical texture mapping of a Band stitch: the angle a point makes about the stitch axis, as a
// fraction of a turn, which the band's U coordinate follows around the stitch.
#include "oxacommon/OxaVector.h"

// The wrapped angle of p about the axis point Q, turning from vecX about vecZ by the right-hand rule: from just
// above 0 through 0.25 at a quarter turn to just below 1. A radial exactly along vecX, a zero radial and a
// radial whose turn from vecX is not along vecZ either way give (360 - angle) / 360, so along vecX gives 1 and
// along -vecX gives 0.5.
float ComputeWrappedAngle(const OxaVec3& p, const OxaVec3& Q, const OxaVec3& vecX, const OxaVec3& vecZ);

// u raised by whole turns to at least fLow, or lowered by whole turns to at most fHigh, in closed form (a U
// far from the range costs no more than one near it). A value that is not finite comes back as it is.
float RaiseUToAtLeast(float u, float fLow);
float LowerUToAtMost(float u, float fHigh);
