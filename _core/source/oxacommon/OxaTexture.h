#pragma once
// OpenGL textures made from image files and shared through one process-wide cache keyed by the file
// name as passed, so a picture used by many objects is uploaded once. DDS files (DXT1/3/5 or
// uncompressed) are uploaded as stored with their own mip levels; every other format is read
// through OxaImage and gets its levels from a 2x2 box filter. GUI thread only, with a context current.
#include <cstdint>
#include <map>
#include <string>

// The fields of a texture definition as the cache keeps them.
struct STextureCacheEntry
{
        unsigned int m_uiTexture = 0;
        int32_t m_nUseCount = 0;
        uint16_t m_uiWidth = 0;
        uint16_t m_uiHeight = 0;
        uint8_t m_uiFlags = 0;
};

class OxaTextureDef
{
    public:
        // Bits of m_uiFlags.
        static constexpr uint8_t kAgeMask = 0x1F;
        static constexpr uint8_t kFlagAlpha = 0x20;
        static constexpr uint8_t kFlagDds = 0x40;

        OxaTextureDef() = default;
        virtual ~OxaTextureDef();
        OxaTextureDef(const OxaTextureDef&) = delete;
        OxaTextureDef& operator=(const OxaTextureDef&) = delete;

        // Makes the texture show the file (giving back the texture held before); true when it holds a
        // texture afterwards. A failure prints "<warning> Texture [path] failed to load".
        bool LoadFromFile(const std::string& strPath);

        // Gives back one use of a texture name: a cached texture stays alive for the next load of its
        // file, any other name waits in the deletion queue for DeleteAllTextures.
        static void ReleaseTextureId(unsigned int uiTexture);

        // Deletes every cached and queued texture and empties both; run when the main window closes.
        static void DeleteAllTextures();

        static const std::map<std::string, STextureCacheEntry>& GetCache();

        unsigned int m_uiTexture = 0;
        int32_t m_nUseCount = 0;
        uint16_t m_uiWidth = 0;
        uint16_t m_uiHeight = 0;
        uint8_t m_uiFlags = 0;

    private:
        bool LoadDds(const std::string& strPath);
        bool LoadThroughImage(const std::string& strPath);
};

class OxaTexture
{
    public:
        OxaTexture();
        virtual ~OxaTexture();
        OxaTexture(const OxaTexture&) = delete;
        OxaTexture& operator=(const OxaTexture&) = delete;

        bool LoadFromFile(const std::string& strPath) { return m_pDef->LoadFromFile(strPath); }
        unsigned int GetTextureId() const { return m_pDef->m_uiTexture; }
        int GetWidth() const { return m_pDef->m_uiWidth; }
        int GetHeight() const { return m_pDef->m_uiHeight; }
        bool HasAlpha() const { return (m_pDef->m_uiFlags & OxaTextureDef::kFlagAlpha) != 0; }
        bool IsDds() const { return (m_pDef->m_uiFlags & OxaTextureDef::kFlagDds) != 0; }

    private:
        OxaTextureDef* m_pDef;
};
