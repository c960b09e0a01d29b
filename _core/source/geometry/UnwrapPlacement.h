#pragma once
// Where the unwrap of an export put one atlas entry's texture coordinates, and the one mapping that moves a
// texture coordinate there. The batches' coordinates and every exporter that writes mesh assets of its own
// (leaf-reference meshes) go through ApplyUnwrapPlacement, so that all of them land in the same cell.
#include "oxacommon/OxaVector.h"

#include <cstdint>

struct SUnwrapPlacement
{
        bool WrapsV = false;           // v is kept as it is: the entry spans the atlas height and wraps in V
        float Offset[2] = {};          // the cell's corner in the atlas
        float Scale[2] = {1.0f, 1.0f}; // the cell's size in the atlas
        float Min[2] = {};             // the box of the entry's coordinates, rotated by Angle
        float Max[2] = {};
        float Angle = 0.0f; // radians
        int32_t Tile = 0;   // UDIM tile number (1001 is the first); 0 or less for none
};

// The texture coordinate (u, v) moved into the placement:
// 1. (u, v) += pUvOffset when one is given (a leaf reference's offset on its mesh's coordinates);
// 2. rotated by Angle: (u cos - v sin, u sin + v cos);
// 3. normalised to the box: (u - Min) / (Max - Min); v unchanged when WrapsV; an axis whose box is empty or
//    not finite counts as the unit range starting at Min;
// 4. with a Tile of 1 or more the unit square goes into that UDIM tile, t = Tile - 1001 adding (t mod 10,
//    t div 10) with truncating division; otherwise u * Scale[0] + Offset[0] and (unless WrapsV)
//    v * Scale[1] + Offset[1].
// Without a placement (null) the coordinate comes back unmoved, offset and all.
OxaVec2 ApplyUnwrapPlacement(const SUnwrapPlacement* pPlacement, const OxaVec2& vecUv,
                             const float* pUvOffset = nullptr);
