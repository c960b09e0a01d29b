#pragma once
// The texture-space paint dab of nodes whose level-0 skin carries texture coordinates: the brush is a sphere around
// the hit point, and every texel of every skin triangle reaching into it is painted by its 3D distance from the
// hit. The rasterisers append the texels a triangle or a line of texture coordinates covers.
#include "oxacommon/OxaVector.h"

#include <cstdint>
#include <utility>
#include <vector>

// One dab as the manipulator hands it over.
struct SPaintDab
{
        int32_t m_nMode = 0;      // 0 displacement, 1 feature vertices, 2 vertex colours
        int32_t m_nOperation = 0; // 0 adjust, 1 smooth, 2 set, 3 erase
        OxaVec3 m_vecHit;         // the brush centre on the surface
        float m_fRadius = 0.0f;   // world radius R
        float m_fStrength = 0.0f; // signed strength s
        float m_fFalloff = 0.5f;
        float m_fSetValue = 0.0f;
        float m_afSetColor[3] = {1.0f, 0.0f, 0.0f};
        int32_t m_nChannels = 7;
};

using TexelList = std::vector<std::pair<int32_t, int32_t>>;

// Appends the texels (x, y) in [0, 1023]^2 that the triangle of texture coordinates covers, its edges included
// (texels may repeat).
void RasterizeUvTriangle(TexelList& list, const OxaVec2& a, const OxaVec2& b, const OxaVec2& c);
// Appends the texels of Bresenham's line between two texels; those outside [0, 1023]^2 are left out.
void RasterizeUvLine(const std::pair<int32_t, int32_t>& p, const std::pair<int32_t, int32_t>& q, TexelList& list);
