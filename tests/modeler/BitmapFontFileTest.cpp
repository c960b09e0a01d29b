// Reading the labels' bitmap font file: a complete file, the file the program ships, every kind of damaged or
// hostile header, and the messages of a file that cannot be read.
#include "generation_editor/BitmapFontFile.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"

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

TEST(BitmapFontFile, TheShippedFontHasEveryPrintableCharacter)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    std::vector<uint8_t> vecData;
    ASSERT_TRUE(ReadBitmapFontFileBytes(TestDataPath("../../app_data/verdana_large.fnt"), vecData));
    SBitmapFontFile font;
    ASSERT_TRUE(ParseBitmapFontFile(vecData, 2048, font));
    EXPECT_TRUE(sysApp.GetPrints().empty());
    EXPECT_EQ(font.m_vecCoverage.size(), static_cast<size_t>(font.m_uiWidth) * font.m_uiHeight);
    const float fCell = static_cast<float>(font.m_uiCellHeight);
    for (int c = 0; c < 256; ++c)
    {
        SCOPED_TRACE(c);
        const SBitmapFontGlyph& glyph = font.m_aGlyphs[c];
        ASSERT_EQ(glyph.m_bPresent, c >= 32 && c < 127);
        if (!glyph.m_bPresent)
            continue;
        // Each glyph is one cell high and as wide as its advance, inside the atlas.
        EXPECT_GT(glyph.m_fAdvance, 0.0f);
        EXPECT_LE(glyph.m_fAdvance, fCell);
        EXPECT_GE(glyph.m_fU0, 0.0f);
        EXPECT_LE(glyph.m_fU1, 1.0f);
        EXPECT_NEAR((glyph.m_fU1 - glyph.m_fU0) * static_cast<float>(font.m_uiWidth), glyph.m_fAdvance, 1e-3f);
        EXPECT_NEAR((glyph.m_fV1 - glyph.m_fV0) * static_cast<float>(font.m_uiHeight), fCell, 1e-3f);
        EXPECT_LE(glyph.m_fV1, 1.0f);
    }
    // Letters leave coverage in their cells; the space does not.
    const auto coverageIn = [&](unsigned char c)
    {
        const SBitmapFontGlyph& glyph = font.m_aGlyphs[c];
        int nSum = 0;
        for (uint32_t y = static_cast<uint32_t>(glyph.m_fV0 * font.m_uiHeight + 0.5f);
             y < static_cast<uint32_t>(glyph.m_fV1 * font.m_uiHeight + 0.5f); ++y)
            for (uint32_t x = static_cast<uint32_t>(glyph.m_fU0 * font.m_uiWidth + 0.5f);
                 x < static_cast<uint32_t>(glyph.m_fU1 * font.m_uiWidth + 0.5f); ++x)
                nSum += font.m_vecCoverage[y * font.m_uiWidth + x];
        return nSum;
    };
    EXPECT_GT(coverageIn('A'), 255 * 10);
    EXPECT_GT(coverageIn('g'), 255 * 10);
    EXPECT_EQ(coverageIn(' '), 0);
}

TEST(BitmapFontFile, FilesThatCannotBeReadSayWhy)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    std::vector<uint8_t> vecData = {1, 2, 3};

    const std::string strMissing = folder.FilePathUtf8("missing.fnt");
    EXPECT_FALSE(ReadBitmapFontFileBytes(strMissing, vecData));
    EXPECT_TRUE(vecData.empty());
    ASSERT_EQ(sysApp.GetPrints().size(), 1u);
    EXPECT_EQ(sysApp.GetPrints()[0],
              "<error>Font load failure - failed to load file '" + strMissing + "' [No such file or directory]\n");

    sysApp.Clear();
    const std::string strEmpty = folder.WriteFile("empty.fnt", QByteArray()).toStdString();
    EXPECT_FALSE(ReadBitmapFontFileBytes(strEmpty, vecData));
    ASSERT_EQ(sysApp.GetPrints().size(), 1u);
    EXPECT_EQ(sysApp.GetPrints()[0].rfind("<error>Font load failure - file seek failed on '" + strEmpty + "' [", 0),
              0u);

    sysApp.Clear();
    const std::string strSmall = folder.WriteFile("small.fnt", QByteArray("\x0a\x1a\x00\x00\x05", 5)).toStdString();
    ASSERT_TRUE(ReadBitmapFontFileBytes(strSmall, vecData));
    EXPECT_EQ(vecData, (std::vector<uint8_t>{0x0a, 0x1a, 0x00, 0x00, 0x05}));
    EXPECT_TRUE(sysApp.GetPrints().empty());
}
