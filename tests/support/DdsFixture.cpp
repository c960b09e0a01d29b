/*
 * Builds DDS files in memory from a pixel function and turns DXT blocks back into RGBA.
 * MakeDdsFile fills the header by byte offset, then appends the levels from largest to smallest,
 * each made by MakeDdsLevelPixels. A test can call that function itself with a level's size and
 * number to get the pixels that went into it, and compare them with what DecodeDxtLevel reads
 * back.
 */
#include "DdsFixture.h"

#include <algorithm>
#include <cstring>
#include <squish.h>

namespace
{
// Stores the low byte first whatever the host's byte order: 0x20000 becomes 00 00 02 00. The four
// bytes must already exist, as vec is not grown here.
void PutU32(std::vector<uint8_t>& vec, size_t nOffset, uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        vec[nOffset + static_cast<size_t>(i)] = static_cast<uint8_t>(nValue >> (8 * i));
}
} // namespace

std::vector<uint8_t> MakeDdsLevelPixels(int nWidth, int nHeight, int nLevel, const FnDdsPixel& fnPixel)
{
    std::vector<uint8_t> vecRgba(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4);
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const SRgba c = fnPixel(nLevel, x, y);
            uint8_t* p = &vecRgba[(static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return vecRgba;
}

std::vector<uint8_t> MakeDdsFile(int nWidth, int nHeight, int nMipMapCount, int nFormat, const FnDdsPixel& fnPixel)
{
    std::vector<uint8_t> vecFile(128, 0);
    std::memcpy(vecFile.data(), "DDS ", 4);
    PutU32(vecFile, 4, 124);
    // A count of 0 leaves out the mip-map flag here and those in the field at 108, yet the loop
    // below still writes one level.
    PutU32(vecFile, 8, 0x1 | 0x2 | 0x4 | 0x1000 | (nMipMapCount > 0 ? 0x20000 : 0));
    PutU32(vecFile, 12, static_cast<uint32_t>(nHeight));
    PutU32(vecFile, 16, static_cast<uint32_t>(nWidth));
    PutU32(vecFile, 28, static_cast<uint32_t>(nMipMapCount));
    PutU32(vecFile, 76, 32);
    if (nFormat != 0)
    {
        PutU32(vecFile, 80, 0x4);
        const char* szFourCC = nFormat == squish::kDxt1 ? "DXT1" : nFormat == squish::kDxt3 ? "DXT3" : "DXT5";
        std::memcpy(&vecFile[84], szFourCC, 4);
    }
    else
    {
        PutU32(vecFile, 80, 0x40 | 0x1);
        PutU32(vecFile, 88, 32);
        // The masks put red in bits 16 to 23 of a little-endian word, so the bytes lie as B, G, R,
        // A. The uncompressed branch below must append them in that order.
        PutU32(vecFile, 92, 0x00FF0000);
        PutU32(vecFile, 96, 0x0000FF00);
        PutU32(vecFile, 100, 0x000000FF);
        PutU32(vecFile, 104, 0xFF000000);
    }
    PutU32(vecFile, 108, 0x1000 | (nMipMapCount > 0 ? 0x400008 : 0));

    int w = nWidth, h = nHeight;
    for (int nLevel = 0; nLevel < std::max(nMipMapCount, 1); ++nLevel)
    {
        const std::vector<uint8_t> vecRgba = MakeDdsLevelPixels(w, h, nLevel, fnPixel);
        if (nFormat != 0)
        {
            std::vector<uint8_t> vecBlocks(static_cast<size_t>(squish::GetStorageRequirements(w, h, nFormat)));
            squish::CompressImage(vecRgba.data(), w, h, vecBlocks.data(), nFormat);
            vecFile.insert(vecFile.end(), vecBlocks.begin(), vecBlocks.end());
        }
        else
        {
            for (size_t i = 0; i < vecRgba.size(); i += 4)
                vecFile.insert(vecFile.end(), {vecRgba[i + 2], vecRgba[i + 1], vecRgba[i], vecRgba[i + 3]});
        }
        // Halving rounds down and stops at 1, so 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return vecFile;
}

std::vector<uint8_t> DecodeDxtLevel(const uint8_t* pBlocks, int nWidth, int nHeight, int nFormat)
{
    std::vector<uint8_t> vecRgba(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4);
    squish::DecompressImage(vecRgba.data(), nWidth, nHeight, pBlocks, nFormat);
    return vecRgba;
}
