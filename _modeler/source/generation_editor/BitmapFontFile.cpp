#include "generation_editor/BitmapFontFile.h"

#include "oxacommon/OxaSysApp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
    constexpr uint32_t c_uiMagic = 6666;
    constexpr uint64_t c_nGlyphTable = 16;
    constexpr uint64_t c_nGlyphRecord = 24;
    constexpr uint64_t c_nPixels = c_nGlyphTable + 256 * c_nGlyphRecord; // 6160

    uint32_t ReadU32(const std::vector<uint8_t>& vecData, uint64_t nOffset)
    {
        return static_cast<uint32_t>(vecData[nOffset]) | static_cast<uint32_t>(vecData[nOffset + 1]) << 8 |
               static_cast<uint32_t>(vecData[nOffset + 2]) << 16 | static_cast<uint32_t>(vecData[nOffset + 3]) << 24;
    }
}

bool ParseBitmapFontFile(const std::vector<uint8_t>& vecData, uint32_t uiMaxTextureSize, SBitmapFontFile& font)
{
    const uint64_t nSize = vecData.size();
    if (nSize < c_nPixels || ReadU32(vecData, 0) != c_uiMagic)
        return false;
    const uint32_t uiWidth = ReadU32(vecData, 4);
    const uint32_t uiHeight = ReadU32(vecData, 8);
    const uint32_t uiCell = ReadU32(vecData, 12);
    if (uiWidth < 1 || uiHeight < 1 || uiWidth > uiMaxTextureSize || uiHeight > uiMaxTextureSize || uiCell < 1 ||
        uiCell > uiHeight)
        return false;
    const uint64_t nPixelBytes = static_cast<uint64_t>(uiWidth) * static_cast<uint64_t>(uiHeight);
    if (nSize < c_nPixels + nPixelBytes)
        return false;

    SBitmapFontFile parsed;
    parsed.m_uiWidth = uiWidth;
    parsed.m_uiHeight = uiHeight;
    parsed.m_uiCellHeight = uiCell;
    const float fWidth = static_cast<float>(uiWidth);
    const float fHeight = static_cast<float>(uiHeight);
    for (uint64_t c = 0; c < 256; ++c)
    {
        const uint64_t nRecord = c_nGlyphTable + c * c_nGlyphRecord;
        SBitmapFontGlyph& glyph = parsed.m_aGlyphs[c];
        glyph.m_fV0 = static_cast<float>(ReadU32(vecData, nRecord)) / fHeight;
        glyph.m_fU0 = static_cast<float>(ReadU32(vecData, nRecord + 4)) / fWidth;
        glyph.m_fV1 = static_cast<float>(ReadU32(vecData, nRecord + 8)) / fHeight;
        glyph.m_fU1 = static_cast<float>(ReadU32(vecData, nRecord + 12)) / fWidth;
        glyph.m_bPresent = ReadU32(vecData, nRecord + 16) != 0;
        const uint32_t uiAdvanceBits = ReadU32(vecData, nRecord + 20);
        float fAdvance = 0.0f;
        std::memcpy(&fAdvance, &uiAdvanceBits, sizeof(fAdvance));
        glyph.m_fAdvance = fAdvance * static_cast<float>(uiCell);
    }
    parsed.m_vecCoverage.assign(vecData.begin() + static_cast<std::ptrdiff_t>(c_nPixels),
                                vecData.begin() + static_cast<std::ptrdiff_t>(c_nPixels + nPixelBytes));
    font = std::move(parsed);
    return true;
}

bool ReadBitmapFontFileBytes(const std::string& strPath, std::vector<uint8_t>& vecData)
{
    vecData.clear();
    const std::unique_ptr<FILE, int (*)(FILE*)> pFile(std::fopen(strPath.c_str(), "rb"), &std::fclose);
    if (pFile == nullptr)
    {
        g_pSysApp->Print("<error>Font load failure - failed to load file '%s' [%s]\n", strPath.c_str(),
                         std::strerror(errno));
        return false;
    }
    const long nSize = std::fseek(pFile.get(), 0, SEEK_END) == 0 ? std::ftell(pFile.get()) : -1;
    if (nSize <= 0 || std::fseek(pFile.get(), 0, SEEK_SET) != 0)
    {
        g_pSysApp->Print("<error>Font load failure - file seek failed on '%s' [%s]\n", strPath.c_str(),
                         std::strerror(errno));
        return false;
    }
    vecData.resize(static_cast<size_t>(nSize));
    const size_t nRead = std::fread(vecData.data(), 1, vecData.size(), pFile.get());
    if (nRead < vecData.size())
    {
        g_pSysApp->Print("<error>Font load failure - only read %d of %d from %s [%s]\n", static_cast<int>(nRead),
                         static_cast<int>(nSize), strPath.c_str(), std::strerror(errno));
        vecData.clear();
        return false;
    }
    return true;
}
