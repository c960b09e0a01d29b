#pragma once
// The random offsets of a branch's spine noise: four octaves of 5, 10, 20 and 40 values drawn from the random
// table, of amplitude 1, 1/2, 1/4 and 1/8.
constexpr int c_nOctaveOffsetCount = 75;

// Fills afTable: [0, 5) amplitude 1, [5, 15) 1/2, [15, 35) 1/4, [35, 75) 1/8, each (2r - 1) x amplitude with r
// the next draw from uiCursor, the octaves interleaved by entry. uiCursor ends on the last index drawn.
void FillOctaveOffsets(float* afTable, unsigned& uiCursor);

// The noise at x in [0, 1) of a filled table: per octave of N values, the value at x * N interpolated
// linearly between neighbouring entries, the last entry wrapping to the first, so the sum is continuous and
// periodic in x.
float SumOctaveOffsets(const float* afTable, float x);
