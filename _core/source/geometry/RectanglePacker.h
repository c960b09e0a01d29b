#pragma once
// Packs rectangles of given shares and shapes into an area of texels, as large as they will go: the layouts
// of the lightmap and of the texture atlas of an export (geometry/ExportLayouts.md).
#include <cstdint>
#include <vector>

struct SLayoutRectangle
{
        // In: the share of the square's area the rectangle asks for (above 0) and its width over height.
        double Weight = 0.0;
        double Aspect = 1.0;
        // Out, in texels: the lower-left corner and the size; Placed false when it could not be placed.
        int32_t X = 0;
        int32_t Y = 0;
        int32_t Width = 0;
        int32_t Height = 0;
        bool Placed = false;
};

// Lays the rectangles out in rows in an area of nWidth x nHeight texels, at least nGutter texels apart and every
// side at least one texel, each sized to the same area per weight, that common scale as large as still lets
// all of them fit. The result depends only on the input (no threads), so it is the same on every run.
// Answers whether every rectangle was placed; when even one-texel rectangles do not fit, the rectangles that
// fit at the smallest scale are placed and the others are not.
bool PackRectangles(std::vector<SLayoutRectangle>& vecRectangles, int32_t nWidth, int32_t nHeight, int32_t nGutter);
