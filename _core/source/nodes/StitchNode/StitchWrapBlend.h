#pragma once
// The pieces of the Wrap blend that hold its numbers: where a patch vertex lies round the stitch, how the
// noise value breaks up the fade, and the noise the blend samples. CStitchNode::ApplyWrapBlend (StitchNode.h)
// runs them over a patch.
#include "oxacommon/CohesionNoise.h"
#include "oxacommon/OxaVector.h"

// The fraction of a turn of the direction w about Z, seen from X: theta = the angle between w and X in
// degrees (0 for a zero w or X, or a cosine of 1 or more; 180 for -1 or less); u = theta / 360 when (X x w)
// turns positively about Z, else 1 - theta / 360, so w along +X gives 1 and w along -Z gives 0.75.
float ComputeWrapTurnFraction(const OxaVec3& w, const OxaVec3& X, const OxaVec3& Z, float& fTheta);

// The noise value v in [-1, 1] as a fraction of the contrast curve: (0.9 v + 0.6) / 1.2 clamped to [0, 1].
float ComputeWrapNoiseFraction(float v);

// The blend weight from the fade opacity o (clamped to [0, 1]) and the noise factor f: o + (f o - o)(1 - o);
// 0 and 1 fade values hold whatever the noise says.
float ComputeWrapBlendWeight(float o, float f);

// The value-cubic noise of the blend's opacity: the seed, frequency 1.75 x scale, three octaves of no fractal
// sum, no transform.
FastNoiseLite MakeWrapBlendNoise(int nSeed, float fScale);
