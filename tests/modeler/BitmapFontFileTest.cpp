// Reading the labels' bitmap font file: a complete file and every kind of damaged or hostile header.
#include "BitmapFontFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
    void PutU32(std::vector<uint8_t>& vecData, size_t nOffset, uint32_t uiValue)
    {
        for (int i = 0; i < 4; ++i)
            vecData[nOffset + static_cast<size_t>(i)] = static_cast<uint8_t>(uiValue >> (8 * i));
    }

    // A font of W x H pixels and cell height G; glyph 'A' at rows 2 to 6, columns 4 to 8, advance 0.5 cells.
    std::vector<uint8_t> MakeFont(uint32_t uiWidth, uint32_t uiHeight, uint32_t uiCell, size_t nPixels)
    {
        std::vector<uint8_t> vecData(6160 + nPixels, 0);
        PutU32(vecData, 0, 6666);
        PutU32(vecData, 4, uiWidth);
        PutU32(vecData, 8, uiHeight);
        PutU32(vecData, 12, uiCell);
        const size_t nRecord = 16 + 24 * static_cast<size_t>('A');
        PutU32(vecData, nRecord, 2);
        PutU32(vecData, nRecord + 4, 4);
        PutU32(vecData, nRecord + 8, 6);
        PutU32(vecData, nRecord + 12, 8);
        PutU32(vecData, nRecord + 16, 1);
        const float fAdvance = 0.5f;
        uint32_t uiBits = 0;
        std::memcpy(&uiBits, &fAdvance, 4);
        PutU32(vecData, nRecord + 20, uiBits);
        for (size_t i = 0; i < nPixels; ++i)
            vecData[6160 + i] = static_cast<uint8_t>(i);
        return vecData;
    }
}

TEST(BitmapFontFile, ACompleteFileGivesGlyphsAndCoverage)
{
    SBitmapFontFile font;
    ASSERT_TRUE(ParseBitmapFontFile(MakeFont(16, 8, 8, 16 * 8), 4096, font));
    EXPECT_EQ(font.m_uiWidth, 16u);
    EXPECT_EQ(font.m_uiHeight, 8u);
    EXPECT_EQ(font.m_uiCellHeight, 8u);
    const SBitmapFontGlyph& glyph = font.m_aGlyphs[static_cast<unsigned char>('A')];
    EXPECT_TRUE(glyph.m_bPresent);
    EXPECT_FLOAT_EQ(glyph.m_fV0, 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(glyph.m_fU0, 4.0f / 16.0f);
    EXPECT_FLOAT_EQ(glyph.m_fV1, 6.0f / 8.0f);
    EXPECT_FLOAT_EQ(glyph.m_fU1, 8.0f / 16.0f);
    EXPECT_FLOAT_EQ(glyph.m_fAdvance, 4.0f);
    EXPECT_FALSE(font.m_aGlyphs[static_cast<unsigned char>('B')].m_bPresent);
    ASSERT_EQ(font.m_vecCoverage.size(), 128u);
    EXPECT_EQ(font.m_vecCoverage[0], 0);
    EXPECT_EQ(font.m_vecCoverage[127], 127);
}

TEST(BitmapFontFile, DamagedOrHostileFilesLoadNothing)
{
    struct SCase
    {
            const char* m_szName;
            std::vector<uint8_t> m_vecData;
            uint32_t m_uiMaxTextureSize = 4096;
    };
    std::vector<uint8_t> vecWrongMagic = MakeFont(16, 8, 8, 128);
    PutU32(vecWrongMagic, 0, 6667);
    std::vector<uint8_t> vecCut = MakeFont(16, 8, 8, 128);
    vecCut.resize(3000);
    const std::vector<SCase> vecCases = {
        {"wrong magic", vecWrongMagic},
        {"cut inside the glyph table", vecCut},
        {"pixel block one byte short", MakeFont(16, 8, 8, 127)},
        // 65536 x 65536 wraps to 0 in 32 bits; even where the textures could be that large the pixels are missing.
        {"65536 x 65536", MakeFont(65536, 65536, 8, 16), 65536},
        {"65536 x 65536, small textures", MakeFont(65536, 65536, 8, 16)},
        {"wider than the largest texture", MakeFont(8192, 1, 1, 8192)},
        {"no width", MakeFont(0, 8, 8, 0)},
        {"no height", MakeFont(16, 0, 0, 0)},
        {"no cell height", MakeFont(16, 8, 0, 128)},
        {"cell taller than the texture", MakeFont(16, 8, 9, 128)},
        {"empty", {}},
    };
    for (const SCase& sCase : vecCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        SBitmapFontFile font;
        font.m_uiWidth = 77;
        EXPECT_FALSE(ParseBitmapFontFile(sCase.m_vecData, sCase.m_uiMaxTextureSize, font));
        EXPECT_EQ(font.m_uiWidth, 77u);
        EXPECT_TRUE(font.m_vecCoverage.empty());
    }
    // The limits themselves are allowed.
    SBitmapFontFile font;
    EXPECT_TRUE(ParseBitmapFontFile(MakeFont(4096, 1, 1, 4096), 4096, font));
    EXPECT_TRUE(ParseBitmapFontFile(MakeFont(1, 1, 1, 1), 4096, font));
}
