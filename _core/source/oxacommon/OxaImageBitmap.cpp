#include "oxacommon/OxaImageBitmap.h"

#include "oxacommon/OxaDdsFile.h"
#include "oxacommon/OxaSysApp.h"

#include <FreeImage.h>
#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

namespace
{
// Largest side and pixel count an image may have: far above any picture the program uses, and a file that
// declares more is refused before any pixel buffer exists (a few bytes can declare gigabytes).
constexpr uint64_t kMaxImageSide = 32768;
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

struct SImageFileCloser
{
        void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};
using ImageFilePtr = std::unique_ptr<std::FILE, SImageFileCloser>;

FIBITMAP* DecodeImageFile(int nFormat, void* pIo, void* hFile, int nFlags)
{
    return FreeImage_LoadFromHandle(static_cast<FREE_IMAGE_FORMAT>(nFormat), static_cast<FreeImageIO*>(pIo), hFile,
                                    nFlags);
}

std::atomic<ImageDecodeStep> g_pfnDecodeImageFile{DecodeImageFile};

// FreeImage reads through a handle the loader owns, so that the file is closed even when a reader throws.
unsigned DLL_CALLCONV ReadImageFileProc(void* pBuffer, unsigned nSize, unsigned nCount, fi_handle hFile)
{
    return static_cast<unsigned>(std::fread(pBuffer, nSize, nCount, static_cast<std::FILE*>(hFile)));
}
unsigned DLL_CALLCONV WriteImageFileProc(void*, unsigned, unsigned, fi_handle)
{
    return 0;
}
int DLL_CALLCONV SeekImageFileProc(fi_handle hFile, long nOffset, int nOrigin)
{
    return std::fseek(static_cast<std::FILE*>(hFile), nOffset, nOrigin);
}
long DLL_CALLCONV TellImageFileProc(fi_handle hFile)
{
    return std::ftell(static_cast<std::FILE*>(hFile));
}

// Refuses a size past the limits, with a warning naming the file and the size it declares when asked.
bool CheckImageSize(const std::string& strPath, uint64_t nWidth, uint64_t nHeight, bool bWarn)
{
    if (nWidth <= kMaxImageSide && nHeight <= kMaxImageSide && nWidth * nHeight <= kMaxImagePixels)
        return true;
    if (bWarn)
        g_pSysApp->Print("<warning> Image [%s] declares %llu x %llu pixels, more than an image may have\n",
                         strPath.c_str(), static_cast<unsigned long long>(nWidth),
                         static_cast<unsigned long long>(nHeight));
    return false;
}

enum class EImageHeader
{
    Known,
    Damaged, // the header cannot be read, or the pixels it declares cannot be in the file: the file is refused
};

// The file's bytes from nOffset on (fewer at its end); the file is left where the read ended.
size_t ReadImageBytes(std::FILE* pFile, long nOffset, uint8_t* pBuffer, size_t nCount)
{
    if (std::fseek(pFile, nOffset, SEEK_SET) != 0)
        return 0;
    return std::fread(pBuffer, 1, nCount, pFile);
}

uint64_t ImageHeaderWord(const uint8_t* p)
{
    return uint64_t{p[0]} | uint64_t{p[1]} << 8;
}
uint64_t ImageHeaderLong(const uint8_t* p)
{
    return ImageHeaderWord(p) | ImageHeaderWord(p + 2) << 16;
}
uint64_t ImageHeaderWordBigEndian(const uint8_t* p)
{
    return uint64_t{p[0]} << 8 | uint64_t{p[1]};
}
uint64_t ImageHeaderLongBigEndian(const uint8_t* p)
{
    return ImageHeaderWordBigEndian(p) << 16 | ImageHeaderWordBigEndian(p + 2);
}

// Run-length data holds at most 128 pixels per byte of the file (a packet of 128 repeats takes at least two
// bytes): more declared pixels than that make the file damaged, however small the picture.
constexpr uint64_t kMaxRunLengthPixelsPerByte = 128;

// The sizes of the formats a texture may be stored in, read by our own code before any FreeImage reader sees
// the file: damaged or hostile files were found to make those readers write past their buffers, read pixels
// that were never allocated or decode gigabytes from a few bytes.
EImageHeader ReadTargaHeader(std::FILE* pFile, uint64_t nFileBytes, uint64_t& nWidth, uint64_t& nHeight)
{
    uint8_t a[18];
    if (ReadImageBytes(pFile, 0, a, sizeof(a)) != sizeof(a))
        return EImageHeader::Damaged;
    const auto BytesPerPixel = [](uint64_t nBits) { return (nBits + 7) / 8; };
    nWidth = ImageHeaderWord(a + 12);
    nHeight = ImageHeaderWord(a + 14);
    const uint8_t nType = a[2];
    const bool bRunLength = nType >= 9 && nType <= 11;
    if (nWidth == 0 || nHeight == 0 || BytesPerPixel(a[16]) == 0 || (!bRunLength && (nType < 1 || nType > 3)))
        return EImageHeader::Damaged;
    const uint64_t nColorMapBytes = a[1] == 1 ? ImageHeaderWord(a + 5) * BytesPerPixel(a[7]) : 0;
    const uint64_t nHeaderBytes = 18 + a[0] + nColorMapBytes;
    if (nHeaderBytes > nFileBytes)
        return EImageHeader::Damaged;
    const uint64_t nPixelBytes = nFileBytes - nHeaderBytes;
    // Pixels stored as they are must all be in the file; run-length pixels within what the file can hold.
    const uint64_t nPixels = nWidth * nHeight;
    if (bRunLength ? nPixels > nPixelBytes * kMaxRunLengthPixelsPerByte : nPixels * BytesPerPixel(a[16]) > nPixelBytes)
        return EImageHeader::Damaged;
    return EImageHeader::Known;
}

EImageHeader ReadBitmapHeader(std::FILE* pFile, uint64_t nFileBytes, uint64_t& nWidth, uint64_t& nHeight)
{
    uint8_t a[34] = {};
    const size_t nRead = ReadImageBytes(pFile, 0, a, sizeof(a));
    if (nRead < 26 || a[0] != 'B' || a[1] != 'M')
        return EImageHeader::Damaged;
    const uint64_t nInfoBytes = ImageHeaderLong(a + 14);
    uint64_t nBits = 0, nCompression = 0;
    if (nInfoBytes == 12)
    {
        nWidth = ImageHeaderWord(a + 18);
        nHeight = ImageHeaderWord(a + 20);
        nBits = ImageHeaderWord(a + 24);
    }
    else if (nInfoBytes >= 40 && nRead >= 34)
    {
        const auto Magnitude = [](uint64_t n) { return n >= 0x80000000u ? 0x100000000u - n : n; };
        nWidth = Magnitude(ImageHeaderLong(a + 18));
        nHeight = Magnitude(ImageHeaderLong(a + 22)); // negative for rows stored top down
        nBits = ImageHeaderWord(a + 28);
        nCompression = ImageHeaderLong(a + 30);
    }
    else
        return EImageHeader::Damaged;
    if (nWidth == 0 || nHeight == 0 || nBits == 0)
        return EImageHeader::Damaged;
    const uint64_t nHeaderBytes = 14 + nInfoBytes;
    if (nHeaderBytes > nFileBytes)
        return EImageHeader::Damaged;
    if (nCompression == 1 || nCompression == 2) // run-length coded 8 or 4 bits a pixel
        return nWidth * nHeight > (nFileBytes - nHeaderBytes) * kMaxRunLengthPixelsPerByte ? EImageHeader::Damaged
                                                                                          : EImageHeader::Known;
    if (nCompression == 0 || nCompression == 3 || nCompression == 6)
    {
        // Plain and bit-field pixels: rows are padded to four bytes, except perhaps the last.
        const uint64_t nBytes = nHeaderBytes + (nHeight - 1) * ((nWidth * nBits + 31) / 32 * 4) + (nWidth * nBits + 7) / 8;
        return nBytes > nFileBytes ? EImageHeader::Damaged : EImageHeader::Known;
    }
    return EImageHeader::Known; // JPEG or PNG inside: bounded by the size limits
}

EImageHeader ReadPngHeader(std::FILE* pFile, uint64_t& nWidth, uint64_t& nHeight)
{
    static constexpr uint8_t c_aSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t a[24];
    if (ReadImageBytes(pFile, 0, a, sizeof(a)) != sizeof(a) || std::memcmp(a, c_aSignature, 8) != 0 ||
        std::memcmp(a + 12, "IHDR", 4) != 0)
        return EImageHeader::Damaged;
    nWidth = ImageHeaderLongBigEndian(a + 16);
    nHeight = ImageHeaderLongBigEndian(a + 20);
    return nWidth > 0 && nHeight > 0 ? EImageHeader::Known : EImageHeader::Damaged;
}

// The logical screen and the first picture in it: the reader makes a bitmap the larger of the two.
EImageHeader ReadGifHeader(std::FILE* pFile, uint64_t& nWidth, uint64_t& nHeight)
{
    uint8_t a[13];
    if (ReadImageBytes(pFile, 0, a, sizeof(a)) != sizeof(a) ||
        (std::memcmp(a, "GIF87a", 6) != 0 && std::memcmp(a, "GIF89a", 6) != 0))
        return EImageHeader::Damaged;
    nWidth = ImageHeaderWord(a + 6);
    nHeight = ImageHeaderWord(a + 8);
    long nOffset = 13 + ((a[10] & 0x80) != 0 ? 3L << ((a[10] & 7) + 1) : 0);
    for (;;)
    {
        uint8_t aBlock[10];
        if (ReadImageBytes(pFile, nOffset, aBlock, 1) != 1)
            return EImageHeader::Damaged;
        if (aBlock[0] == 0x2c) // the first picture
        {
            if (ReadImageBytes(pFile, nOffset, aBlock, sizeof(aBlock)) != sizeof(aBlock))
                return EImageHeader::Damaged;
            nWidth = std::max(nWidth, ImageHeaderWord(aBlock + 1) + ImageHeaderWord(aBlock + 5));
            nHeight = std::max(nHeight, ImageHeaderWord(aBlock + 3) + ImageHeaderWord(aBlock + 7));
            return nWidth > 0 && nHeight > 0 ? EImageHeader::Known : EImageHeader::Damaged;
        }
        if (aBlock[0] != 0x21) // an extension is all that may come before it
            return EImageHeader::Damaged;
        nOffset += 2;
        for (;;)
        {
            uint8_t nLength = 0;
            if (ReadImageBytes(pFile, nOffset, &nLength, 1) != 1)
                return EImageHeader::Damaged;
            nOffset += 1 + nLength;
            if (nLength == 0)
                break;
        }
    }
}

// The first frame header (SOF0 to SOF15, not DHT, JPG or DAC) before the scan.
EImageHeader ReadJpegHeader(std::FILE* pFile, uint64_t& nWidth, uint64_t& nHeight)
{
    uint8_t a[4];
    if (ReadImageBytes(pFile, 0, a, 2) != 2 || a[0] != 0xff || a[1] != 0xd8)
        return EImageHeader::Damaged;
    long nOffset = 2;
    for (;;)
    {
        if (ReadImageBytes(pFile, nOffset, a, 2) != 2 || a[0] != 0xff)
            return EImageHeader::Damaged;
        const uint8_t nMarker = a[1];
        if (nMarker == 0xff) // fill byte
        {
            ++nOffset;
            continue;
        }
        if (nMarker == 0xd8 || nMarker == 0x01 || (nMarker >= 0xd0 && nMarker <= 0xd7))
        {
            nOffset += 2;
            continue;
        }
        if (nMarker == 0xd9 || nMarker == 0xda) // the end, or the scan before any frame
            return EImageHeader::Damaged;
        uint8_t aSegment[7];
        if (ReadImageBytes(pFile, nOffset + 2, aSegment, sizeof(aSegment)) != sizeof(aSegment))
            return EImageHeader::Damaged;
        const uint64_t nLength = ImageHeaderWordBigEndian(aSegment);
        if (nLength < 2)
            return EImageHeader::Damaged;
        if (nMarker >= 0xc0 && nMarker <= 0xcf && nMarker != 0xc4 && nMarker != 0xc8 && nMarker != 0xcc)
        {
            nHeight = ImageHeaderWordBigEndian(aSegment + 3);
            nWidth = ImageHeaderWordBigEndian(aSegment + 5);
            return nWidth > 0 && nHeight > 0 ? EImageHeader::Known : EImageHeader::Damaged;
        }
        nOffset += 2 + static_cast<long>(nLength);
    }
}

// The first directory's width and length (classic TIFF; a BigTIFF file is not read).
EImageHeader ReadTiffHeader(std::FILE* pFile, uint64_t& nWidth, uint64_t& nHeight)
{
    uint8_t a[8];
    if (ReadImageBytes(pFile, 0, a, sizeof(a)) != sizeof(a))
        return EImageHeader::Damaged;
    const bool bLittle = a[0] == 'I' && a[1] == 'I';
    if (!(bLittle || (a[0] == 'M' && a[1] == 'M')))
        return EImageHeader::Damaged;
    const auto Word = [bLittle](const uint8_t* p) { return bLittle ? ImageHeaderWord(p) : ImageHeaderWordBigEndian(p); };
    const auto Long = [bLittle](const uint8_t* p) { return bLittle ? ImageHeaderLong(p) : ImageHeaderLongBigEndian(p); };
    if (Word(a + 2) != 42)
        return EImageHeader::Damaged;
    const uint64_t nDirectory = Long(a + 4);
    uint8_t aCount[2];
    if (nDirectory > 0x7fffffff || ReadImageBytes(pFile, static_cast<long>(nDirectory), aCount, 2) != 2)
        return EImageHeader::Damaged;
    const uint64_t nEntries = Word(aCount);
    nWidth = 0;
    nHeight = 0;
    for (uint64_t i = 0; i < nEntries; ++i)
    {
        uint8_t e[12];
        if (ReadImageBytes(pFile, static_cast<long>(nDirectory + 2 + 12 * i), e, sizeof(e)) != sizeof(e))
            return EImageHeader::Damaged;
        const uint64_t nTag = Word(e);
        const uint64_t nType = Word(e + 2);
        const uint64_t nValue = nType == 3 ? Word(e + 8) : Long(e + 8); // SHORT or LONG
        if (nTag == 256)
            nWidth = nValue;
        else if (nTag == 257)
            nHeight = nValue;
    }
    return nWidth > 0 && nHeight > 0 ? EImageHeader::Known : EImageHeader::Damaged;
}

// Radiance pictures: the text header, then the resolution line ("-Y rows +X columns" or a turned form);
// the pixels are run-length coded or flat.
EImageHeader ReadHdrHeader(std::FILE* pFile, uint64_t nFileBytes, uint64_t& nWidth, uint64_t& nHeight)
{
    char aText[4096];
    const size_t nRead = ReadImageBytes(pFile, 0, reinterpret_cast<uint8_t*>(aText), sizeof(aText) - 1);
    aText[nRead] = '\0';
    if (std::strncmp(aText, "#?", 2) != 0)
        return EImageHeader::Damaged;
    const char* pEnd = std::strstr(aText, "\n\n");
    if (pEnd == nullptr)
        return EImageHeader::Damaged;
    char acFirst[3] = {}, acSecond[3] = {};
    unsigned long long nFirst = 0, nSecond = 0;
    if (std::sscanf(pEnd + 2, "%2s %llu %2s %llu", acFirst, &nFirst, acSecond, &nSecond) != 4)
        return EImageHeader::Damaged;
    const bool bRowsFirst = acFirst[1] == 'Y';
    nHeight = bRowsFirst ? nFirst : nSecond;
    nWidth = bRowsFirst ? nSecond : nFirst;
    if (nWidth == 0 || nHeight == 0 || nWidth > kMaxImageSide || nHeight > kMaxImageSide)
        return nWidth == 0 || nHeight == 0 ? EImageHeader::Damaged : EImageHeader::Known;
    return nWidth * nHeight > nFileBytes * kMaxRunLengthPixelsPerByte ? EImageHeader::Damaged : EImageHeader::Known;
}

// OpenEXR: the "dataWindow" attribute (a box of four 32-bit corners) among the header's attributes.
EImageHeader ReadExrHeader(std::FILE* pFile, uint64_t& nWidth, uint64_t& nHeight)
{
    uint8_t a[8];
    if (ReadImageBytes(pFile, 0, a, sizeof(a)) != sizeof(a) || ImageHeaderLong(a) != 20000630)
        return EImageHeader::Damaged;
    long nOffset = 8;
    // Attribute names and types are at most 255 characters; the header ends with an empty name.
    for (int nAttribute = 0; nAttribute < 1024; ++nAttribute)
    {
        char aName[520];
        const size_t nRead = ReadImageBytes(pFile, nOffset, reinterpret_cast<uint8_t*>(aName), sizeof(aName));
        const void* pNameEnd = std::memchr(aName, '\0', nRead);
        if (pNameEnd == nullptr)
            return EImageHeader::Damaged;
        const size_t nName = static_cast<const char*>(pNameEnd) - aName;
        if (nName == 0)
            return EImageHeader::Damaged; // no data window
        const void* pTypeEnd = std::memchr(aName + nName + 1, '\0', nRead - nName - 1);
        if (pTypeEnd == nullptr)
            return EImageHeader::Damaged;
        const size_t nNames = static_cast<const char*>(pTypeEnd) - aName + 1;
        uint8_t aSize[4];
        if (ReadImageBytes(pFile, nOffset + static_cast<long>(nNames), aSize, 4) != 4)
            return EImageHeader::Damaged;
        const uint64_t nSize = ImageHeaderLong(aSize);
        if (std::strcmp(aName, "dataWindow") == 0)
        {
            uint8_t aBox[16];
            if (nSize != 16 || ReadImageBytes(pFile, nOffset + static_cast<long>(nNames) + 4, aBox, 16) != 16)
                return EImageHeader::Damaged;
            const auto Corner = [&aBox](int i) { return static_cast<int64_t>(static_cast<int32_t>(ImageHeaderLong(aBox + 4 * i))); };
            const int64_t nSpanX = Corner(2) - Corner(0) + 1;
            const int64_t nSpanY = Corner(3) - Corner(1) + 1;
            if (nSpanX <= 0 || nSpanY <= 0)
                return EImageHeader::Damaged;
            nWidth = static_cast<uint64_t>(nSpanX);
            nHeight = static_cast<uint64_t>(nSpanY);
            return EImageHeader::Known;
        }
        if (nSize > 0x7fffffff)
            return EImageHeader::Damaged;
        nOffset += static_cast<long>(nNames + 4 + nSize);
    }
    return EImageHeader::Damaged;
}

// The size the file declares, from its own header, for each format a texture may be stored in; Damaged for
// any other format. Leaves the file at its start.
EImageHeader ReadImageHeaderSize(FREE_IMAGE_FORMAT eFormat, std::FILE* pFile, uint64_t nFileBytes, uint64_t& nWidth,
                                 uint64_t& nHeight)
{
    EImageHeader eResult = EImageHeader::Damaged;
    switch (eFormat)
    {
    case FIF_TARGA:
        eResult = ReadTargaHeader(pFile, nFileBytes, nWidth, nHeight);
        break;
    case FIF_BMP:
        eResult = ReadBitmapHeader(pFile, nFileBytes, nWidth, nHeight);
        break;
    case FIF_PNG:
        eResult = ReadPngHeader(pFile, nWidth, nHeight);
        break;
    case FIF_GIF:
        eResult = ReadGifHeader(pFile, nWidth, nHeight);
        break;
    case FIF_JPEG:
        eResult = ReadJpegHeader(pFile, nWidth, nHeight);
        break;
    case FIF_TIFF:
        eResult = ReadTiffHeader(pFile, nWidth, nHeight);
        break;
    case FIF_HDR:
        eResult = ReadHdrHeader(pFile, nFileBytes, nWidth, nHeight);
        break;
    case FIF_EXR:
        eResult = ReadExrHeader(pFile, nWidth, nHeight);
        break;
    case FIF_DDS: {
        // FreeImage's DDS reader takes a header the DDS texture reader refuses at its word (it reads a header
        // cut short by the end of the file, say) and then allocates or throws at random: such a file never
        // reaches it.
        uint8_t aHeader[128];
        const size_t nRead = ReadImageBytes(pFile, 0, aHeader, sizeof(aHeader));
        uint32_t nDdsWidth = 0, nDdsHeight = 0;
        if (ReadDdsHeaderSize(std::span<const uint8_t>(aHeader, nRead), nDdsWidth, nDdsHeight) && nDdsWidth > 0 &&
            nDdsHeight > 0)
            eResult = EImageHeader::Known;
        nWidth = nDdsWidth;
        nHeight = nDdsHeight;
        // The smallest first level a DDS file holds is block-compressed, 8 bytes a 4 x 4 block. FreeImage
        // makes the declared picture before it finds the file short (150 MB for a file of 129 bytes), so a
        // size within the limits whose first level cannot be in the file is refused as damaged; one past the
        // limits is left to the size check, which names it.
        const uint64_t nBlocks = (uint64_t(nDdsWidth) + 3) / 4 * ((uint64_t(nDdsHeight) + 3) / 4);
        if (eResult == EImageHeader::Known && nWidth <= kMaxImageSide && nHeight <= kMaxImageSide &&
            nFileBytes < sizeof(aHeader) + 8 * nBlocks)
            eResult = EImageHeader::Damaged;
        break;
    }
    default: // formats no texture is stored in: their readers were found to corrupt memory on damaged files
        break;
    }
    std::rewind(pFile);
    return eResult;
}

uint64_t ImageFileBytes(std::FILE* pFile)
{
    std::fseek(pFile, 0, SEEK_END);
    const long nBytes = std::ftell(pFile);
    std::rewind(pFile);
    return nBytes > 0 ? static_cast<uint64_t>(nBytes) : 0;
}

ImageBitmapPtr ReadImageBitmap(const std::string& strPath, bool bWarnOversize)
{
    ImageFilePtr pFile(std::fopen(strPath.c_str(), "rb"));
    if (!pFile)
        return nullptr;
    FreeImageIO io{ReadImageFileProc, WriteImageFileProc, SeekImageFileProc, TellImageFileProc};

    FREE_IMAGE_FORMAT eFormat = FreeImage_GetFileTypeFromHandle(&io, pFile.get(), 0);
    std::rewind(pFile.get());
    if (eFormat == FIF_UNKNOWN)
        eFormat = FreeImage_GetFIFFromFilename(strPath.c_str());
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(eFormat))
        return nullptr;
    int nFlags = 0;
    if (eFormat == FIF_ICO)
        nFlags = ICO_MAKEALPHA;
    else if (eFormat == FIF_JPEG)
        nFlags = JPEG_ACCURATE | JPEG_EXIFROTATE;

    uint64_t nDeclaredWidth = 0, nDeclaredHeight = 0;
    const EImageHeader eHeader =
        ReadImageHeaderSize(eFormat, pFile.get(), ImageFileBytes(pFile.get()), nDeclaredWidth, nDeclaredHeight);
    if (eHeader == EImageHeader::Damaged || !CheckImageSize(strPath, nDeclaredWidth, nDeclaredHeight, bWarnOversize))
        return nullptr;

    ImageBitmapPtr pBitmap(g_pfnDecodeImageFile.load()(eFormat, &io, pFile.get(), nFlags));
    // A reader may still answer a bitmap without pixels, or one larger than its header said.
    if (pBitmap && (!FreeImage_HasPixels(pBitmap.get()) ||
                    !CheckImageSize(strPath, FreeImage_GetWidth(pBitmap.get()), FreeImage_GetHeight(pBitmap.get()),
                                    bWarnOversize)))
        pBitmap.reset();
    return pBitmap;
}

void StoreImagePixel(uint8_t* pOut, float r, float g, float b, float a)
{
    pOut[0] = ImageValueToByte(b);
    pOut[1] = ImageValueToByte(g);
    pOut[2] = ImageValueToByte(r);
    pOut[3] = ImageValueToByte(a);
}
} // namespace

void SImageBitmapUnloader::operator()(FIBITMAP* pBitmap) const
{
    FreeImage_Unload(pBitmap);
}

ImageBitmapPtr LoadImageBitmap(const std::string& strPath, bool bWarnOversize)
{
    // Readers of damaged files may throw (a failed allocation, say): a file that cannot be read is a failed
    // load, never the end of the program.
    try
    {
        return ReadImageBitmap(strPath, bWarnOversize);
    }
    catch (...)
    {
        return nullptr;
    }
}

CImageDecodeOverride::CImageDecodeOverride(ImageDecodeStep pfnDecode)
    : m_pfnReplaced(g_pfnDecodeImageFile.exchange(pfnDecode))
{
}

CImageDecodeOverride::~CImageDecodeOverride()
{
    g_pfnDecodeImageFile.store(m_pfnReplaced);
}

uint8_t ImageValueToByte(float fValue)
{
    const float f = fValue * 255.0f;
    if (!(f > 0.0f))
        return 0;
    if (f >= 255.0f)
        return 255;
    return static_cast<uint8_t>(f);
}

void ReadImagePixelBgra(const uint8_t* pScanLine, int eImageType, int x, uint8_t* pOut)
{
    switch (eImageType)
    {
    case FIT_BITMAP: {
        const uint8_t* p = pScanLine + 4 * x;
        pOut[0] = p[FI_RGBA_BLUE];
        pOut[1] = p[FI_RGBA_GREEN];
        pOut[2] = p[FI_RGBA_RED];
        pOut[3] = p[FI_RGBA_ALPHA];
        break;
    }
    case FIT_UINT16: {
        const float f = reinterpret_cast<const uint16_t*>(pScanLine)[x] / 65535.0f;
        StoreImagePixel(pOut, f, f, f, 1.0f);
        break;
    }
    case FIT_INT16: {
        const float f = reinterpret_cast<const int16_t*>(pScanLine)[x] / 32767.0f;
        StoreImagePixel(pOut, f, f, f, 1.0f);
        break;
    }
    case FIT_UINT32: {
        const float f = static_cast<float>(reinterpret_cast<const uint32_t*>(pScanLine)[x]) * 0x1p-32f;
        StoreImagePixel(pOut, f, f, f, 1.0f);
        break;
    }
    case FIT_INT32: {
        const float f = static_cast<float>(reinterpret_cast<const int32_t*>(pScanLine)[x]) * 0x1p-31f;
        StoreImagePixel(pOut, f, f, f, 1.0f);
        break;
    }
    case FIT_FLOAT: {
        const float f = reinterpret_cast<const float*>(pScanLine)[x];
        StoreImagePixel(pOut, f, f, f, 1.0f);
        break;
    }
    case FIT_RGB16: {
        const FIRGB16& p = reinterpret_cast<const FIRGB16*>(pScanLine)[x];
        StoreImagePixel(pOut, p.red / 65535.0f, p.green / 65535.0f, p.blue / 65535.0f, 1.0f);
        break;
    }
    case FIT_RGBA16: {
        const FIRGBA16& p = reinterpret_cast<const FIRGBA16*>(pScanLine)[x];
        StoreImagePixel(pOut, p.red / 65535.0f, p.green / 65535.0f, p.blue / 65535.0f, p.alpha / 65535.0f);
        break;
    }
    case FIT_RGBF: {
        const FIRGBF& p = reinterpret_cast<const FIRGBF*>(pScanLine)[x];
        StoreImagePixel(pOut, p.red, p.green, p.blue, 1.0f);
        break;
    }
    case FIT_RGBAF: {
        const FIRGBAF& p = reinterpret_cast<const FIRGBAF*>(pScanLine)[x];
        StoreImagePixel(pOut, p.red, p.green, p.blue, p.alpha);
        break;
    }
    default: // double and complex images
        StoreImagePixel(pOut, 0.0f, 0.0f, 0.0f, 1.0f);
        break;
    }
}
