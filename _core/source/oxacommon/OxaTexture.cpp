#include <GL/glew.h>

#include "oxacommon/OxaTexture.h"

#include "oxacommon/OxaDdsFile.h"
#include "oxacommon/OxaImage.h"
#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// Filled and read on the GUI thread only; entries are never removed before DeleteAllTextures. The cache and the
// queue outlive every texture: textures held by other statics (the node types' icons) are released while the
// process ends, after function statics constructed later would already be gone.
std::map<std::string, STextureCacheEntry>& TextureCache()
{
    static auto* s_pCache = new std::map<std::string, STextureCacheEntry>();
    return *s_pCache;
}

std::vector<unsigned int>& DeletionQueue()
{
    static auto* s_pQueue = new std::vector<unsigned int>();
    return *s_pQueue;
}

bool HasDdsExtension(const std::string& strPath)
{
    const size_t nDot = strPath.rfind('.');
    if (nDot == std::string::npos)
        return false;
    const std::string strExtension = strPath.substr(nDot + 1);
    return strExtension.size() == 3 &&
           std::equal(strExtension.begin(), strExtension.end(), "dds", [](char a, char b) { return (a | 0x20) == b; });
}

void SetUploadAlignment()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
}

GLenum CompressedFormat(EDdsFormat eFormat)
{
    switch (eFormat)
    {
    case EDdsFormat::Dxt1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case EDdsFormat::Dxt3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

GLenum PixelFormat(EDdsFormat eFormat)
{
    switch (eFormat)
    {
    case EDdsFormat::Luminance:
        return GL_LUMINANCE;
    case EDdsFormat::LuminanceAlpha:
        return GL_LUMINANCE_ALPHA;
    case EDdsFormat::Bgr:
        return GL_BGR;
    default:
        return GL_BGRA;
    }
}

// The next level of a BGRA image: half the width and height (an odd last row or column is dropped),
// each pixel the truncated mean of its 2x2 block per channel.
std::vector<uint8_t> HalveBgra(const uint8_t* pSource, int nWidth, int nHeight)
{
    const int nHalfWidth = nWidth / 2;
    const int nHalfHeight = nHeight / 2;
    std::vector<uint8_t> vecResult(static_cast<size_t>(nHalfWidth) * static_cast<size_t>(nHalfHeight) * 4);
    const size_t nRow = static_cast<size_t>(nWidth) * 4;
    for (int y = 0; y < nHalfHeight; ++y)
        for (int x = 0; x < nHalfWidth; ++x)
        {
            const uint8_t* p = pSource + static_cast<size_t>(2 * y) * nRow + static_cast<size_t>(2 * x) * 4;
            uint8_t* q =
                &vecResult[(static_cast<size_t>(y) * static_cast<size_t>(nHalfWidth) + static_cast<size_t>(x)) * 4];
            for (int c = 0; c < 4; ++c)
                q[c] = static_cast<uint8_t>((p[c] + p[c + 4] + p[nRow + c] + p[nRow + c + 4]) / 4);
        }
    return vecResult;
}
} // namespace

OxaTextureDef::~OxaTextureDef()
{
    ReleaseTextureId(m_uiTexture);
}

const std::map<std::string, STextureCacheEntry>& OxaTextureDef::GetCache()
{
    return TextureCache();
}

bool OxaTextureDef::LoadFromFile(const std::string& strPath)
{
    ReleaseTextureId(m_uiTexture);
    m_uiTexture = 0;
    m_nUseCount = 0;
    m_uiWidth = m_uiHeight = 0;
    m_uiFlags = 0;
    if (strPath.empty())
        return false;

    auto& mapCache = TextureCache();
    if (auto it = mapCache.find(strPath); it != mapCache.end())
    {
        STextureCacheEntry& entry = it->second;
        ++entry.m_nUseCount;
        m_uiTexture = entry.m_uiTexture;
        m_nUseCount = entry.m_nUseCount;
        m_uiWidth = entry.m_uiWidth;
        m_uiHeight = entry.m_uiHeight;
        m_uiFlags = entry.m_uiFlags;
        return true;
    }

    bool bLoaded = HasDdsExtension(strPath) && LoadDds(strPath);
    if (!bLoaded)
        bLoaded = LoadThroughImage(strPath);
    if (!bLoaded)
    {
        g_pSysApp->Print("<warning> Texture [%s] failed to load\n", strPath.c_str());
        return false;
    }

    for (auto& [strName, entry] : mapCache)
        if (entry.m_uiFlags & kAgeMask)
            entry.m_uiFlags = static_cast<uint8_t>((entry.m_uiFlags & ~kAgeMask) | ((entry.m_uiFlags & kAgeMask) - 1));
    m_nUseCount = 1;
    m_uiFlags &= static_cast<uint8_t>(~kAgeMask);
    mapCache[strPath] = {m_uiTexture, m_nUseCount, m_uiWidth, m_uiHeight, m_uiFlags};
    return true;
}

bool OxaTextureDef::LoadDds(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
        return false;
    std::vector<uint8_t> vecFile((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    SDdsInfo info;
    if (!GLEW_ARB_texture_compression || !ParseDdsFile(vecFile, info))
        return false;

    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    SetUploadAlignment();
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    info.m_nMipMapCount > 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // Every level was checked to lie inside the file before anything is flipped or uploaded.
    for (size_t nLevel = 0; nLevel < info.m_vecLevels.size(); ++nLevel)
    {
        const SDdsLevel& level = info.m_vecLevels[nLevel];
        uint8_t* pData = vecFile.data() + level.m_nOffset;
        FlipDdsLevel(pData, level.m_nWidth, level.m_nHeight, info);
        const GLint nLevelIndex = static_cast<GLint>(nLevel);
        const GLsizei nWidth = static_cast<GLsizei>(level.m_nWidth);
        const GLsizei nHeight = static_cast<GLsizei>(level.m_nHeight);
        if (info.IsCompressed())
            glCompressedTexImage2D(GL_TEXTURE_2D, nLevelIndex, CompressedFormat(info.m_eFormat), nWidth, nHeight, 0,
                                   static_cast<GLsizei>(level.m_nSize), pData);
        else
            glTexImage2D(GL_TEXTURE_2D, nLevelIndex, info.m_nChannels, nWidth, nHeight, 0, PixelFormat(info.m_eFormat),
                         GL_UNSIGNED_BYTE, pData);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    m_uiTexture = uiTexture;
    m_uiWidth = static_cast<uint16_t>(info.m_nWidth);
    m_uiHeight = static_cast<uint16_t>(info.m_nHeight);
    m_uiFlags |= kFlagAlpha | kFlagDds;
    return true;
}

bool OxaTextureDef::LoadThroughImage(const std::string& strPath)
{
    OxaImage image;
    if (!image.LoadFromFile(strPath))
        return false;
    int nWidth = image.GetWidth();
    int nHeight = image.GetHeight();
    m_uiWidth = static_cast<uint16_t>(nWidth);
    m_uiHeight = static_cast<uint16_t>(nHeight);
    if (image.GetChannels() == 4)
        m_uiFlags |= kFlagAlpha;

    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    SetUploadAlignment();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    const bool bFour = image.GetChannels() >= 4;
    const GLint nInternal = bFour ? GL_RGBA8 : GL_RGB8;
    const GLenum eFormat = bFour ? GL_BGRA : GL_BGR;
    glTexImage2D(GL_TEXTURE_2D, 0, nInternal, nWidth, nHeight, 0, eFormat, GL_UNSIGNED_BYTE, image.GetPixels());

    // Levels down to 2 pixels a side; the 1-pixel levels are left out.
    int nLastLevel = 0;
    std::vector<uint8_t> vecLevel;
    const uint8_t* pPrevious = image.GetPixels();
    while (nWidth / 2 >= 2 && nHeight / 2 >= 2)
    {
        vecLevel = HalveBgra(pPrevious, nWidth, nHeight);
        nWidth /= 2;
        nHeight /= 2;
        ++nLastLevel;
        glTexImage2D(GL_TEXTURE_2D, nLastLevel, nInternal, nWidth, nHeight, 0, eFormat, GL_UNSIGNED_BYTE,
                     vecLevel.data());
        pPrevious = vecLevel.data();
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, nLastLevel);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_uiTexture = uiTexture;
    return true;
}

void OxaTextureDef::ReleaseTextureId(unsigned int uiTexture)
{
    if (uiTexture == 0)
        return;
    for (auto& [strName, entry] : TextureCache())
    {
        if (entry.m_uiTexture != uiTexture)
            continue;
        if (entry.m_nUseCount > 0)
            --entry.m_nUseCount;
        return;
    }
    DeletionQueue().push_back(uiTexture);
}

void OxaTextureDef::DeleteAllTextures()
{
    for (const auto& [strName, entry] : TextureCache())
        glDeleteTextures(1, &entry.m_uiTexture);
    TextureCache().clear();
    std::vector<unsigned int>& vecQueue = DeletionQueue();
    if (!vecQueue.empty())
        glDeleteTextures(static_cast<GLsizei>(vecQueue.size()), vecQueue.data());
    vecQueue.clear();
}

OxaTexture::OxaTexture() : m_pDef(new OxaTextureDef) {}

OxaTexture::~OxaTexture()
{
    delete m_pDef;
}
