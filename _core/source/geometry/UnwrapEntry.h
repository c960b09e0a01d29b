#pragma once
// The atlas layout's records: the key that names one atlas entry (SUnwrapKey), what the unwrap decides for one
// geometry item (SUnwrapItemEntry, CTreeGeometry::GetUnwrapEntry) and one entry of the layout with its cell
// and the user's adjustment (SUnwrapEntry). Layout rules: geometry/ExportLayouts.md.
#include <cstdint>
#include <string>
#include <vector>

struct STreeGeometryItem;

// Names one atlas entry. Items with equal keys share one cell: the items of a "Stacked" group share their
// material's cell (one per mesh under a material that unwraps its meshes separately), an "Unwrapped" item
// gets a cell of its own.
struct SUnwrapKey
{
        int32_t Pass = 0;       // the leading number: 0 for an export and the atlas maker's items
        int32_t MaterialID = 0; // the item's material
        uint64_t Group = 0;     // 0 for a stacked material cell (or its mesh ID); the settings group + 1 when unwrapped
        uint64_t Instance = 0;  // 0 for a stacked cell; the unwrapped item's node and item number
        int32_t UvArea = 0;
        int32_t Atlas = 0;

        // Ordered by the pass, the material, the group, the UV area, the atlas and last the instance.
        bool operator<(const SUnwrapKey& other) const;
        bool operator==(const SUnwrapKey& other) const;
        bool operator!=(const SUnwrapKey& other) const { return !(*this == other); }
        // The text an adjustment is stored under: "%d_%x_%x_%d_%d" of the material ID, the low 32 bits of the
        // group and of the instance (lower-case hexadecimal), the UV area and the atlas.
        std::string AdjustmentKey() const;
};

// What the unwrap settings decide for one item.
struct SUnwrapItemEntry
{
        SUnwrapKey Key;
        int32_t Group = 0;      // the item's row in the unwrap settings (geometry kind, material or generator)
        bool Unwrapped = false; // a cell of its own ("Unwrapped") or its material's ("Stacked")
        float Scale = 1.0f;     // the row's scale times the material's unwrap scale
};

// One entry of the atlas layout: its cell, the user's adjustment and the items laid out in it. Atlas
// coordinates run from 0 to 1 across the atlas (or across one UDIM tile), x to the right and y upward.
struct SUnwrapEntry
{
        float Position[2] = {}; // the cell's lower-left corner
        float Size[2] = {};     // the cell's width and height
        // The user's adjustment: a translation, a scale about the cell's centre and a rotation (radians).
        float Translation[2] = {};
        float Scale[2] = {1.0f, 1.0f};
        float Rotation = 0.0f;
        bool Selected = false;
        bool FullHeight = false; // wraps in V and spans the atlas height; its v coordinates are kept
        std::vector<STreeGeometryItem*> Items; // borrowed from the geometries laid out
        float BoxMin[2] = {};   // the box of the items' texture coordinates, rotated by BaseRotation
        float BoxMax[2] = {};
        float BaseRotation = 0.0f; // radians
        bool DrawnAsBox = false;   // shown as the quad of its box instead of its triangles
        std::string AtlasName;     // the atlas the entry lies in; empty for the default atlas
        int32_t Tile = 0;          // the UDIM tile number (from 1001); 0 in the atlas layout
        float Weight = 0.0f;       // the share of the atlas the entry asked for
        float Aspect = 1.0f;       // the width over height its cell keeps
        // Node textures of a node whose skins share one texture of its own (a band stitch's child region and
        // texture-blend shell): the items' texture-space places are their extra words 0 and 1 over the unit
        // square, their texture coordinates only read their materials, and each item's blend skin is blended
        // over its own faces in this cell by its blend opacity.
        bool NodeSpace = false;

        // Whether the adjustment differs from the neutral one by at least 1e-5 anywhere.
        bool IsAdjusted() const;
};
