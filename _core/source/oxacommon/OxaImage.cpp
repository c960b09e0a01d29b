#include "OxaImage.h"

#include <FreeImage.h>

namespace
{
// value x 255, clamped to [0, 255] and truncated; NaN gives 0.
uint8_t ToByte(float fValue)
{
    const float f = fValue * 255.0f;
    if (!(f > 0.0f))
        return 0;
    if (f >= 255.0f)
        return 255;
    return static_cast<uint8_t>(f);
}

void StorePixel(uint8_t* pOut, float r, float g, float b, float a)
{
    pOut[0] = ToByte(b);
    pOut[1] = ToByte(g);
    pOut[2] = ToByte(r);
    pOut[3] = ToByte(a);
}

// Converts scan line y of the bitmap into BGRA bytes.
void ConvertRow(FIBITMAP* pBitmap, FREE_IMAGE_TYPE eType, bool bTransparent, int nWidth, int y, uint8_t* pOut)
{
    const BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
    for (int x = 0; x < nWidth; ++x, pOut += 4)
    {
        switch (eType)
        {
        case FIT_BITMAP: {
            const BYTE* p = pLine + 4 * x;
            StorePixel(pOut, p[FI_RGBA_RED] / 255.0f, p[FI_RGBA_GREEN] / 255.0f, p[FI_RGBA_BLUE] / 255.0f,
                       bTransparent ? p[FI_RGBA_ALPHA] / 255.0f : 1.0f);
            break;
        }
        case FIT_UINT16: {
            const float f = reinterpret_cast<const uint16_t*>(pLine)[x] / 65535.0f;
            StorePixel(pOut, f, f, f, 1.0f);
            break;
        }
        case FIT_INT16: {
            const float f = reinterpret_cast<const int16_t*>(pLine)[x] / 32767.0f;
            StorePixel(pOut, f, f, f, 1.0f);
            break;
        }
        case FIT_UINT32: {
            const float f = static_cast<float>(reinterpret_cast<const uint32_t*>(pLine)[x]) * 0x1p-32f;
            StorePixel(pOut, f, f, f, 1.0f);
            break;
        }
        case FIT_INT32: {
            const float f = static_cast<float>(reinterpret_cast<const int32_t*>(pLine)[x]) * 0x1p-31f;
            StorePixel(pOut, f, f, f, 1.0f);
            break;
        }
        case FIT_FLOAT: {
            const float f = reinterpret_cast<const float*>(pLine)[x];
            StorePixel(pOut, f, f, f, 1.0f);
            break;
        }
        case FIT_RGB16: {
            const FIRGB16& p = reinterpret_cast<const FIRGB16*>(pLine)[x];
            StorePixel(pOut, p.red / 65535.0f, p.green / 65535.0f, p.blue / 65535.0f, 1.0f);
            break;
        }
        case FIT_RGBA16: {
            const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(pLine)[x];
            StorePixel(pOut, p.red / 65535.0f, p.green / 65535.0f, p.blue / 65535.0f, p.alpha / 65535.0f);
            break;
        }
        case FIT_RGBF: {
            const FIRGBF& p = reinterpret_cast<const FIRGBF*>(pLine)[x];
            StorePixel(pOut, p.red, p.green, p.blue, 1.0f);
            break;
        }
        case FIT_RGBAF: {
            const FIRGBAF& p = reinterpret_cast<const FIRGBAF*>(pLine)[x];
            StorePixel(pOut, p.red, p.green, p.blue, p.alpha);
            break;
        }
        default: // double and complex images: opaque black
            StorePixel(pOut, 0.0f, 0.0f, 0.0f, 1.0f);
            break;
        }
    }
}
} // namespace

bool OxaImageDef::LoadFromFile(const std::string& strPath)
{
    m_pPixels.reset();
    m_nWidth = m_nHeight = m_nChannels = 0;

    FREE_IMAGE_FORMAT eFormat = FreeImage_GetFileType(strPath.c_str(), 0);
    if (eFormat == FIF_UNKNOWN)
        eFormat = FreeImage_GetFIFFromFilename(strPath.c_str());
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(eFormat))
        return false;
    int nFlags = 0;
    if (eFormat == FIF_ICO)
        nFlags = ICO_MAKEALPHA;
    else if (eFormat == FIF_JPEG)
        nFlags = JPEG_ACCURATE | JPEG_EXIFROTATE;
    FIBITMAP* pBitmap = FreeImage_Load(eFormat, strPath.c_str(), nFlags);
    if (!pBitmap)
        return false;

    const FREE_IMAGE_TYPE eType = FreeImage_GetImageType(pBitmap);
    bool bTransparent = false;
    if (eType == FIT_BITMAP)
    {
        bTransparent = FreeImage_IsTransparent(pBitmap) != FALSE;
        FIBITMAP* pConverted = FreeImage_ConvertTo32Bits(pBitmap);
        FreeImage_Unload(pBitmap);
        pBitmap = pConverted;
        if (!pBitmap)
            return false;
    }

    const int nWidth = static_cast<int>(FreeImage_GetWidth(pBitmap));
    const int nHeight = static_cast<int>(FreeImage_GetHeight(pBitmap));
    const size_t nRowBytes = static_cast<size_t>(nWidth) * 4;
    m_pPixels = std::make_unique_for_overwrite<uint8_t[]>(nRowBytes * static_cast<size_t>(nHeight));
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nChannels = 4;

    uint8_t* pPixels = m_pPixels.get();
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nHeight; ++y)
        ConvertRow(pBitmap, eType, bTransparent, nWidth, y, pPixels + static_cast<size_t>(y) * nRowBytes);

    FreeImage_Unload(pBitmap);
    return true;
}

OxaImage::OxaImage() : m_pDef(new OxaImageDef) {}

OxaImage::~OxaImage()
{
    delete m_pDef;
}
