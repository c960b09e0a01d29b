#pragma once
// Value noise that tiles: a lattice of hashed values, repeated every period cells along each axis, blended with
// the quintic fade. Every value comes from integer hashing and plain float arithmetic, so a run on the same
// machine and library gives the same numbers whatever the build's optimisation.
#include <cstdint>

namespace TileableNoise
{
// A value in [0, 1) from a lattice cell and a seed.
inline float Lattice(int32_t nX, int32_t nY, uint32_t uiSeed)
{
    uint32_t h = static_cast<uint32_t>(nX) * 0x8da6b343u ^ static_cast<uint32_t>(nY) * 0xd8163841u ^ uiSeed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

inline int32_t Wrap(int32_t n, int32_t nPeriod)
{
    const int32_t m = n % nPeriod;
    return m < 0 ? m + nPeriod : m;
}

inline float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

inline float Floor(float f)
{
    const float t = static_cast<float>(static_cast<int32_t>(f));
    return t > f ? t - 1.0f : t;
}

// Noise at (u, v), both in cells, tiling every nPeriodX cells in u and nPeriodY in v; in [0, 1).
inline float Value(float u, float v, int32_t nPeriodX, int32_t nPeriodY, uint32_t uiSeed)
{
    const float fx = Floor(u);
    const float fy = Floor(v);
    const int32_t x0 = Wrap(static_cast<int32_t>(fx), nPeriodX);
    const int32_t y0 = Wrap(static_cast<int32_t>(fy), nPeriodY);
    const int32_t x1 = Wrap(x0 + 1, nPeriodX);
    const int32_t y1 = Wrap(y0 + 1, nPeriodY);
    const float sx = Fade(u - fx);
    const float sy = Fade(v - fy);
    const float a = Lattice(x0, y0, uiSeed) + (Lattice(x1, y0, uiSeed) - Lattice(x0, y0, uiSeed)) * sx;
    const float b = Lattice(x0, y1, uiSeed) + (Lattice(x1, y1, uiSeed) - Lattice(x0, y1, uiSeed)) * sx;
    return a + (b - a) * sy;
}

// Fractal sum of nOctaves octaves over the unit square (s, t in [0, 1)), the first with nPeriodX x nPeriodY
// cells, each next one with twice the cells and half the weight; tiles over the unit square; in [0, 1).
inline float Fractal(float s, float t, int32_t nPeriodX, int32_t nPeriodY, int nOctaves, uint32_t uiSeed)
{
    float fSum = 0.0f;
    float fWeight = 0.5f;
    float fTotal = 0.0f;
    for (int i = 0; i < nOctaves; ++i)
    {
        fSum += fWeight * Value(s * static_cast<float>(nPeriodX), t * static_cast<float>(nPeriodY), nPeriodX,
                                nPeriodY, uiSeed + static_cast<uint32_t>(i) * 101u);
        fTotal += fWeight;
        fWeight *= 0.5f;
        nPeriodX *= 2;
        nPeriodY *= 2;
    }
    return fSum / fTotal;
}
} // namespace TileableNoise
