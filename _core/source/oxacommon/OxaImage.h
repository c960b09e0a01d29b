#pragma once
// A raster image read with FreeImage into 8-bit pixels: four channels in the byte order blue, green,
// red, alpha, rows bottom-up (the first row is the bottom of the picture), whatever the file's own
// pixel type (palette, 16-bit, float) was.
#include <cstdint>
#include <memory>
#include <string>

class OxaImageDef
{
    public:
        // Replaces the pixels with the file's; false (and an empty image) when the format is unknown or
        // unreadable or the file cannot be loaded. An image that declares a side above 32768 or more than
        // 2^28 pixels is refused before its pixels are read, with a warning naming the file and the size;
        // nothing else is printed.
        bool LoadFromFile(const std::string& strPath);

        int32_t m_nWidth = 0;
        int32_t m_nHeight = 0;
        int32_t m_nChannels = 0;
        std::unique_ptr<uint8_t[]> m_pPixels; // m_nWidth x m_nHeight x 4 bytes
};

class OxaImage
{
    public:
        OxaImage();
        virtual ~OxaImage();
        OxaImage(const OxaImage&) = delete;
        OxaImage& operator=(const OxaImage&) = delete;

        bool LoadFromFile(const std::string& strPath) { return m_pDef->LoadFromFile(strPath); }
        int32_t GetWidth() const { return m_pDef->m_nWidth; }
        int32_t GetHeight() const { return m_pDef->m_nHeight; }
        int32_t GetChannels() const { return m_pDef->m_nChannels; }
        const uint8_t* GetPixels() const { return m_pDef->m_pPixels.get(); }

    private:
        OxaImageDef* m_pDef;
};
