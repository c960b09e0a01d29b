#pragma once
// The bitmap font file of the labels, read into memory without any OpenGL: a little-endian header (magic 6666,
// texture width W, height H, glyph cell height G), 256 glyph records of 24 bytes from offset 16 and, from offset
// 6160, W x H coverage bytes in rows of W. Uploading the result is the caller's business.
#include <cstdint>
#include <string>
#include <vector>

struct SBitmapFontGlyph
{
        float m_fU0 = 0.0f;
        float m_fU1 = 0.0f;
        float m_fV0 = 0.0f;
        float m_fV1 = 0.0f;
        bool m_bPresent = false;
        float m_fAdvance = 0.0f; // pixels
};

struct SBitmapFontFile
{
        uint32_t m_uiWidth = 0;
        uint32_t m_uiHeight = 0;
        uint32_t m_uiCellHeight = 0;
        SBitmapFontGlyph m_aGlyphs[256];
        std::vector<uint8_t> m_vecCoverage; // W x H bytes, rows of W
};

// Fills the font from the file's bytes; false, with the font left as it was, unless the magic is right, 1 <= W, H
// <= uiMaxTextureSize, 1 <= G <= H and the file holds the whole pixel block (sizes in 64 bits, so that no
// product of W and H can wrap round and pass).
bool ParseBitmapFontFile(const std::vector<uint8_t>& vecData, uint32_t uiMaxTextureSize, SBitmapFontFile& font);

// Reads the whole file into vecData; false, after printing why ("<error>Font load failure - ..."), when it cannot
// be opened, is empty or cannot be read in full.
bool ReadBitmapFontFileBytes(const std::string& strPath, std::vector<uint8_t>& vecData);
