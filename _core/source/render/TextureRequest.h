#pragma once
// STextureRequest: one packed texture of a material on its way from the asset library to the texture loader and
// back. The first map (ColorPart) gives the blue, green and red bytes, the second (AlphaPart) the alpha byte;
// the loader fills the results and the pixels of every level.
#include "assets/MaterialRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct STextureRequest
{
        struct SColorPart
        {
                int32_t MapIndex = -1;   // the material map, -1 for none
                std::string TexFilename; // empty: no image
                OxaVec2 LoadedSize;      // result: the picture as loaded or generated, in pixels
                bool Failed = false;     // result: the named file could not be identified or read
                SMapGeneration Generate;
        };
        struct SAlphaPart
        {
                int32_t MapIndex = -1;
                std::string TexFilename;
                // The channel that becomes alpha: 1 red, 2 green, 3 blue, 4 alpha, any other value the luminance.
                int32_t TexSource = 1;
                OxaVec2 LoadedSize;
                // Results: alpha over all output pixels, in [0, 1].
                float AlphaMin = 0.0f;
                float AlphaMax = 0.0f;
                float AlphaMean = 0.0f;
                bool Failed = false;
                SMapGeneration Generate;
        };

        int32_t MaterialID = 0;
        int32_t TextureIndex = 0;              // 0 to 5; texture 1 packs the normal map with the gloss
        int32_t MaxResolution = 0;             // the largest edge the texture may have, in pixels
        float RequesterData[2] = {0.0f, 0.0f}; // kept for the requester, never read by the loader
        SColorPart ColorPart;
        SAlphaPart AlphaPart;
        OxaVec2 PixelsSize; // result: the base level's width and height
        // Result: BGRA bytes, rows bottom-up, the base level followed by every smaller level without gaps; the
        // buffer is 4 x floor(4 x width x height / 3) bytes. Empty when the request carries no pixels.
        std::vector<uint8_t> Pixels;
        // False for a reader of the base level alone (the export renders): the buffer then holds the base level
        // only, 4 x width x height bytes, and no smaller level is made.
        bool Levels = true;
        bool Loaded = false; // set when a load has run on the request
};
