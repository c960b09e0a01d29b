#pragma once
// DDS files made in the tests themselves with libsquish: a chain of levels whose pixels come from a
// function of (level, x, y), y counted from the top of the picture as DDS files store it.
#include <cstdint>
#include <functional>
#include <vector>

struct SRgba
{
        uint8_t r, g, b, a;
};

using FnDdsPixel = std::function<SRgba(int nLevel, int x, int y)>;

// nFormat: squish::kDxt1, kDxt3 or kDxt5 for compressed files, 0 for uncompressed 32-bit BGRA.
// nMipMapCount is written into the header as it is given; the levels written are max(1, count).
std::vector<uint8_t> MakeDdsFile(int nWidth, int nHeight, int nMipMapCount, int nFormat, const FnDdsPixel& fnPixel);

// The pixels of one level (RGBA, rows top-down) as the fixture encodes them.
std::vector<uint8_t> MakeDdsLevelPixels(int nWidth, int nHeight, int nLevel, const FnDdsPixel& fnPixel);

// Decodes one compressed level (rows as stored) into RGBA with libsquish.
std::vector<uint8_t> DecodeDxtLevel(const uint8_t* pBlocks, int nWidth, int nHeight, int nFormat);
