/*
 * Carries a texture coordinate to its place in the atlas or a UDIM tile: shift, turn, normalise to
 * the box, then place.
 */
#include "geometry/UnwrapPlacement.h"

#include <cmath>

namespace
{
// (f - fMin) / (fMax - fMin), with an empty or broken extent taken as 1 so that nothing is divided by zero.
float NormaliseToBox(float f, float fMin, float fMax)
{
    const float fExtent = fMax - fMin;
    if (!(std::fabs(fExtent) > 0.0f) || !std::isfinite(fExtent))
        return f - fMin;
    return (f - fMin) / fExtent;
}
} // namespace

OxaVec2 ApplyUnwrapPlacement(const SUnwrapPlacement* pPlacement, const OxaVec2& vecUv, const float* pUvOffset)
{
    // Without a placement the coordinate returns unchanged, and pUvOffset is not added either.
    if (pPlacement == nullptr)
        return vecUv;
    const SUnwrapPlacement& p = *pPlacement;
    float u = vecUv.x;
    float v = vecUv.y;
    if (pUvOffset != nullptr)
    {
        u += pUvOffset[0];
        v += pUvOffset[1];
    }
    float u1 = u;
    float v1 = v;
    // The turn is about the UV origin and must precede normalising, since Min and Max bound the
    // turned coordinates.
    if (p.Angle != 0.0f)
    {
        const float fCos = std::cos(p.Angle);
        const float fSin = std::sin(p.Angle);
        u1 = u * fCos - v * fSin;
        v1 = u * fSin + v * fCos;
    }
    const float u2 = NormaliseToBox(u1, p.Min[0], p.Max[0]);
    const float v2 = p.WrapsV ? v1 : NormaliseToBox(v1, p.Min[1], p.Max[1]);
    if (p.Tile >= 1)
    {
        // Ten tiles to a row: tile 1012 gives t = 11, so column 1, row 1.
        const int32_t t = p.Tile - 1001;
        return OxaVec2(u2 + float(t % 10), v2 + float(t / 10));
    }
    return OxaVec2(u2 * p.Scale[0] + p.Offset[0], p.WrapsV ? v2 : v2 * p.Scale[1] + p.Offset[1]);
}
