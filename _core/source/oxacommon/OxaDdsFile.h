#pragma once
// Reading of DDS texture files for direct upload: the header checked against the data the file
// really holds, the mip levels located, and each level flipped from the file's top-down row order
// to OpenGL's bottom-up order (for DXT1/3/5 by reordering block rows and the pixel rows inside
// every block, so the compressed data is never decoded). Pure functions, no OpenGL.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class EDdsFormat
{
    Dxt1,
    Dxt3,
    Dxt5,
    Luminance,
    LuminanceAlpha,
    Bgr,
    Bgra,
};

// Largest side accepted, far above any texture the views use: it keeps level sizes well inside
// what one upload can take and stops absurd headers early.
constexpr uint32_t kMaxDdsSide = 32768;

struct SDdsLevel
{
        uint32_t m_nWidth = 0;
        uint32_t m_nHeight = 0;
        size_t m_nOffset = 0; // byte offset of the level's data in the file
        size_t m_nSize = 0;   // bytes of the level
};

struct SDdsInfo
{
        uint32_t m_nWidth = 0;
        uint32_t m_nHeight = 0;
        uint32_t m_nMipMapCount = 0; // as stored: 0 means the file holds the top level only
        EDdsFormat m_eFormat = EDdsFormat::Bgra;
        int m_nBlockBytes = 0; // 8 or 16 for compressed formats, 0 otherwise
        int m_nChannels = 0;   // bytes per pixel of uncompressed formats, 0 otherwise
        std::vector<SDdsLevel> m_vecLevels;

        bool IsCompressed() const { return m_nBlockBytes > 0; }
};

// The side lengths the header declares. False when the data is too short to hold the whole header or does
// not start with "DDS ": such a file is damaged and must not be read by any DDS reader.
bool ReadDdsHeaderSize(std::span<const uint8_t> data, uint32_t& nWidth, uint32_t& nHeight);

// Parses the header and locates every level. False when the file is no DDS file, its pixel format
// is not one the loader uploads, its sizes or mip count are out of range, or it ends inside a level.
bool ParseDdsFile(std::span<const uint8_t> data, SDdsInfo& info);

// Reverses the order of the first nRows pixel rows (0 to 4) of one compressed 4x4 block.
void FlipDxtBlockRows(uint8_t* pBlock, EDdsFormat eFormat, int nRows);

// Flips one level of the given size in place (the data holds exactly the level's bytes).
void FlipDdsLevel(uint8_t* pLevel, uint32_t nWidth, uint32_t nHeight, const SDdsInfo& info);
