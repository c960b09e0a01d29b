#include "AllocationMeter.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestData.h"
#include "oxacommon/OxaImage.h"
#include "oxacommon/OxaImageBitmap.h"

#include <FreeImage.h>
#include <QImage>
#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <functional>
#include <gtest/gtest.h>

namespace
{
using Bgra = std::array<uint8_t, 4>;

Bgra PixelAt(const OxaImage& image, int x, int y)
{
    const uint8_t* p = image.GetPixels() +
                       (static_cast<size_t>(y) * static_cast<size_t>(image.GetWidth()) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A 1x1 bitmap of the given FreeImage type whose one pixel is set by fnFill.
template <typename T> FIBITMAP* OnePixel(FREE_IMAGE_TYPE eType, int nBpp, std::function<void(T&)> fnFill)
{
    FIBITMAP* pBitmap = FreeImage_AllocateT(eType, 1, 1, nBpp);
    fnFill(*reinterpret_cast<T*>(FreeImage_GetScanLine(pBitmap, 0)));
    return pBitmap;
}
} // namespace

TEST(Image, EveryPixelTypeBecomesBgraBytes)
{
    CTempFolder folder;
    const struct
    {
            const char* szName;
            FREE_IMAGE_FORMAT eFormat;
            std::function<FIBITMAP*()> fnMake;
            Bgra expected;
    } aCases[] = {
        {"rgb.png",
         FIF_PNG,
         [] {
             FIBITMAP* p = FreeImage_Allocate(1, 1, 24);
             BYTE* q = FreeImage_GetScanLine(p, 0);
             q[FI_RGBA_RED] = 200, q[FI_RGBA_GREEN] = 100, q[FI_RGBA_BLUE] = 7;
             return p;
         },
         {7, 100, 200, 255}},
        {"rgba.png",
         FIF_PNG,
         [] {
             FIBITMAP* p = FreeImage_Allocate(1, 1, 32);
             BYTE* q = FreeImage_GetScanLine(p, 0);
             q[FI_RGBA_RED] = 1, q[FI_RGBA_GREEN] = 2, q[FI_RGBA_BLUE] = 3, q[FI_RGBA_ALPHA] = 77;
             return p;
         },
         {3, 2, 1, 77}},
        {"palette.png",
         FIF_PNG,
         [] {
             FIBITMAP* p = FreeImage_Allocate(1, 1, 8);
             RGBQUAD* pPalette = FreeImage_GetPalette(p);
             pPalette[5].rgbRed = 10, pPalette[5].rgbGreen = 20, pPalette[5].rgbBlue = 30;
             *FreeImage_GetScanLine(p, 0) = 5;
             BYTE aTable[6] = {255, 255, 255, 255, 255, 99};
             FreeImage_SetTransparencyTable(p, aTable, 6);
             return p;
         },
         {30, 20, 10, 99}},
        {"grey16.png",
         FIF_PNG,
         [] { return OnePixel<uint16_t>(FIT_UINT16, 16, [](uint16_t& v) { v = 0x8000; }); },
         {127, 127, 127, 255}},
        {"rgb16.png",
         FIF_PNG,
         [] {
             return OnePixel<FIRGB16>(FIT_RGB16, 48, [](FIRGB16& v) { v.red = 65535, v.green = 0, v.blue = 13107; });
         },
         {51, 0, 255, 255}},
        {"rgba16.png",
         FIF_PNG,
         [] {
             return OnePixel<FIRGBA16>(FIT_RGBA16, 64,
                                       [](FIRGBA16& v) { v.red = 0, v.green = 65535, v.blue = 0, v.alpha = 32768; });
         },
         {0, 255, 0, 127}},
        {"float.tif",
         FIF_TIFF,
         [] { return OnePixel<float>(FIT_FLOAT, 32, [](float& v) { v = 0.25f; }); },
         {63, 63, 63, 255}},
        {"rgbf.exr",
         FIF_EXR,
         [] { return OnePixel<FIRGBF>(FIT_RGBF, 96, [](FIRGBF& v) { v.red = 2.0f, v.green = -1.0f, v.blue = 0.5f; }); },
         {127, 0, 255, 255}},
    };
    for (const auto& c : aCases)
    {
        const std::string strPath = folder.FilePathUtf8(c.szName);
        FIBITMAP* pBitmap = c.fnMake();
        ASSERT_TRUE(FreeImage_Save(c.eFormat, pBitmap, strPath.c_str())) << c.szName;
        FreeImage_Unload(pBitmap);
        OxaImage image;
        ASSERT_TRUE(image.LoadFromFile(strPath)) << c.szName;
        EXPECT_EQ(image.GetWidth(), 1);
        EXPECT_EQ(image.GetChannels(), 4);
        EXPECT_EQ(PixelAt(image, 0, 0), c.expected) << c.szName;
    }
}

TEST(Image, TheFirstRowIsTheBottomOfThePicture)
{
    CTempFolder folder;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int x = 0; x < 3; ++x)
        picture.setPixel(x, 0, qRgb(255, 0, 0)); // top row
    const std::string strPath = folder.FilePathUtf8("rows.png");
    ASSERT_TRUE(picture.save(QString::fromStdString(strPath)));
    OxaImage image;
    ASSERT_TRUE(image.LoadFromFile(strPath));
    ASSERT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(PixelAt(image, 2, 0), (Bgra{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(image, 2, 1), (Bgra{0, 0, 255, 255}));
}

TEST(Image, UnreadableFilesFailAndLeaveTheImageEmpty)
{
    CTempFolder folder;
    const std::string strGood = folder.FilePathUtf8("good.png");
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(strGood));
    const QString strJunk = folder.WriteFile("junk.xyz", QByteArray("not an image at all"));
    const QString strBadPng = folder.WriteFile("bad.png", QByteArray("\x89PNG\r\n\x1a\n broken", 16));
    for (const std::string& strPath :
         {folder.FilePathUtf8("missing.png"), strJunk.toStdString(), strBadPng.toStdString(), std::string()})
    {
        OxaImage image;
        ASSERT_TRUE(image.LoadFromFile(strGood));
        EXPECT_FALSE(image.LoadFromFile(strPath)) << strPath;
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_EQ(image.GetChannels(), 0);
        EXPECT_EQ(image.GetPixels(), nullptr);
    }
}

class DamagedImage : public CRecordingSysAppTest
{
};

TEST_F(DamagedImage, ADdsFileWithoutAWholeHeaderIsRefusedQuietly)
{
    // FreeImage's own DDS reader takes this header at its word and throws from inside its load.
    OxaImage image;
    EXPECT_FALSE(image.LoadFromFile(TestDataPath("bad-input/dds-width-overflow.dds")));
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(m_sysApp.GetPrintedText(), "");
}

TEST_F(DamagedImage, TinyFilesDeclaringHugeImagesAreRefusedBeforeTheirPixels)
{
    CTempFolder folder;
    // The same DDS header completed to its full length: its declared size is what refuses it.
    QByteArray aDds = ReadTestData("bad-input/dds-huge-fallback.dds");
    aDds.append(128 - aDds.size(), '\0');
    const auto savedStrip = [&](const char* szName, int nWidth) {
        const std::string strPath = folder.FilePathUtf8(szName);
        QImage strip(nWidth, 1, QImage::Format_RGB32);
        strip.fill(Qt::gray);
        EXPECT_TRUE(strip.save(QString::fromStdString(strPath)));
        return strPath;
    };
    const struct
    {
            std::string strPath;
            const char* szSize; // as the warning names it; null when refused for its damaged header
    } aCases[] = {
        {TestDataPath("bad-input/ico-huge-declared.ico"), nullptr}, // no texture format: refused unread
        {TestDataPath("bad-input/dds-huge-fallback.dds"), nullptr},
        {folder.WriteFile("huge.dds", aDds).toStdString(), "67108867 x 5"},
        {savedStrip("wide.png", 32769), "32769 x 1"},
    };
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        OxaImage image;
        EXPECT_FALSE(image.LoadFromFile(c.strPath)) << c.strPath;
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetPixels(), nullptr);
        const std::string strExpected = c.szSize ? "<warning> Image [" + c.strPath + "] declares " + c.szSize +
                                                       " pixels, more than an image may have\n"
                                                 : std::string();
        EXPECT_EQ(m_sysApp.GetPrintedText(), strExpected);
    }
    // At the limit an image still loads.
    OxaImage strip;
    EXPECT_TRUE(strip.LoadFromFile(savedStrip("limit.png", 32768)));
    EXPECT_EQ(strip.GetWidth(), 32768);
}

TEST_F(DamagedImage, UncompressedPicturesWhosePixelsCannotFitTheirFileAreRefusedAsDamaged)
{
    // FreeImage makes the whole declared picture before it finds the file short: a few dozen bytes declaring
    // eighty million pixels once cost a gigabyte and seconds.
    CTempFolder folder;
    // A 2 x 2 true-colour TGA, its pixels stored as they are.
    QByteArray aTga("\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\x18\0", 18);
    aTga.append(QByteArray(12, '\x40'));
    const std::string strBmp = folder.FilePathUtf8("whole.bmp");
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(strBmp)));
    const QByteArray aBmp = CTempFolder::ReadFile(QString::fromStdString(strBmp));
    const QByteArray aDds = CTempFolder::ReadFile(QStringLiteral(GROVANITH_TEST_DATA_DIR "/../../app_data/Scene Objects/FanMap.dds"));
    ASSERT_EQ(aDds.size(), 384);
    const struct
    {
            std::string strPath;
            int nWidth; // 0 when refused
    } aCases[] = {
        {TestDataPath("bad-input/tga-huge-declared-36b.tga"), 0},
        {TestDataPath("bad-input/tga-huge-declared.tga"), 0},
        {folder.WriteFile("whole.tga", aTga).toStdString(), 2},
        {folder.WriteFile("short.tga", aTga.left(aTga.size() - 1)).toStdString(), 0},
        {strBmp, 5},
        {folder.WriteFile("short.bmp", aBmp.left(aBmp.size() - 4)).toStdString(), 0},
        // An 8 x 8 DDS picture, whole and cut below the smallest its first level can be (four 8-byte blocks).
        {folder.WriteFile("fan.dds", aDds).toStdString(), 8},
        {folder.WriteFile("cut.dds", aDds.left(128 + 4 * 8 - 1)).toStdString(), 0},
        // 8,200 x 18,761 pixels declared in 129 bytes: FreeImage made 150 MB of picture for it.
        {TestDataPath("bad-input/dds-short-pixels-129b.dds"), 0},
    };
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        OxaImage image;
        const CAllocationMeter meter;
        EXPECT_EQ(image.LoadFromFile(c.strPath), c.nWidth > 0) << c.strPath;
        EXPECT_EQ(image.GetWidth(), c.nWidth) << c.strPath;
        EXPECT_EQ(m_sysApp.GetPrintedText(), "") << c.strPath;
        EXPECT_LT(meter.GetPeakBytes(), size_t(16) << 20) << c.strPath;
    }
}

TEST_F(DamagedImage, TextureFormatsAreReadThroughTheirOwnHeaderCheckAndOthersAreRefused)
{
    CTempFolder folder;
    const auto saved = [&](const char* szName, FREE_IMAGE_FORMAT eFormat, FIBITMAP* pBitmap, int nFlags = 0) {
        const std::string strPath = folder.FilePathUtf8(szName);
        EXPECT_TRUE(FreeImage_Save(eFormat, pBitmap, strPath.c_str(), nFlags)) << szName;
        FreeImage_Unload(pBitmap);
        return strPath;
    };
    const auto colour = [](int nBits) {
        FIBITMAP* p = FreeImage_Allocate(5, 3, nBits);
        for (unsigned y = 0; y < 3; ++y)
            std::fill_n(FreeImage_GetScanLine(p, static_cast<int>(y)), FreeImage_GetPitch(p), BYTE(40 * y + 20));
        return p;
    };
    const auto floats = [] { return FreeImage_AllocateT(FIT_RGBF, 5, 3); };
    // A 4 x 4 X bitmap, which FreeImage reads: no texture is stored so.
    const QString strXbm = folder.WriteFile(
        "mask.xbm", QByteArray("#define mask_width 4\n#define mask_height 4\nstatic char mask_bits[] = {\n"
                               "0x0f, 0x0f, 0x0f, 0x0f };\n"));
    {
        FIBITMAP* pXbm = FreeImage_Load(FIF_XBM, strXbm.toUtf8().constData());
        ASSERT_NE(pXbm, nullptr) << "FreeImage reads the X bitmap itself";
        FreeImage_Unload(pXbm);
    }
    // A PICT file: its 512-byte preamble, then a picture header of 10 bytes declaring 4 x 4 and its end.
    QByteArray aPict(512, '\0');
    aPict.append(QByteArray("\0\x20\0\0\0\0\0\x04\0\x04\0\x11\x02\xff\0\xff", 16));
    const struct
    {
            std::string strPath;
            bool bRead;
    } aCases[] = {
        {saved("plain.bmp", FIF_BMP, colour(24)), true},
        {saved("colour.png", FIF_PNG, colour(24)), true},
        {saved("colour.jpg", FIF_JPEG, colour(24)), true},
        {saved("palette.gif", FIF_GIF, colour(8)), true},
        {saved("plain.tga", FIF_TARGA, colour(24)), true},
        {saved("runs.tga", FIF_TARGA, colour(24), TARGA_SAVE_RLE), true},
        {saved("colour.tif", FIF_TIFF, colour(24)), true},
        {saved("light.hdr", FIF_HDR, floats()), true},
        {saved("light.exr", FIF_EXR, floats()), true},
        {strXbm.toStdString(), false},
        {folder.WriteFile("picture.pct", aPict).toStdString(), false},
        {TestDataPath("bad-input/ico-heap-overflow-142b.ico"), false},
        // The header declares no pixels: FreeImage answered a bitmap without any.
        {TestDataPath("bad-input/tga-no-pixels-17b.tga"), false},
        // 13,061 x 4,253 pixels of run-length data in 18 bytes: more than such data can hold.
        {TestDataPath("bad-input/tga-rle-huge-36b.tga"), false},
    };
    for (const auto& c : aCases)
    {
        m_sysApp.Clear();
        OxaImage image;
        EXPECT_EQ(image.LoadFromFile(c.strPath), c.bRead) << c.strPath;
        EXPECT_EQ(image.GetWidth(), c.bRead ? 5 : 0) << c.strPath;
        EXPECT_EQ(image.GetHeight(), c.bRead ? 3 : 0) << c.strPath;
        EXPECT_EQ(m_sysApp.GetPrintedText(), "") << c.strPath;
    }
}

namespace
{
// What the replaced decode step throws, and how often it ran.
int g_nThrownKind = 0;
int g_nDecodeCalls = 0;

// A reader that fails halfway through: it reads the start of the file through the loader's handle and throws.
FIBITMAP* ThrowingDecode(int, void* pIo, void* hFile, int)
{
    ++g_nDecodeCalls;
    uint8_t aStart[8];
    static_cast<FreeImageIO*>(pIo)->read_proc(aStart, 1, sizeof(aStart), hFile);
    switch (g_nThrownKind)
    {
    case 0:
        throw std::bad_alloc();
    case 1:
        throw std::bad_array_new_length();
    case 2:
        throw std::runtime_error("damaged data");
    default:
        throw "damaged data"; // as some readers do
    }
}

size_t OpenFileDescriptors()
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}
} // namespace

TEST_F(DamagedImage, AReaderThatThrowsIsCaughtAndTheFileRefusedWithNothingLeftOpen)
{
    // No file is known that passes the header checks and still makes FreeImage throw, so the decode step is
    // replaced by one that does, with each kind of exception a reader may raise.
    CTempFolder folder;
    const std::string strPath = folder.FilePathUtf8("picture.png");
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(strPath)));
    const size_t nOpenBefore = OpenFileDescriptors();
    for (g_nThrownKind = 0; g_nThrownKind < 4; ++g_nThrownKind)
    {
        SCOPED_TRACE(g_nThrownKind);
        m_sysApp.Clear();
        g_nDecodeCalls = 0;
        const CImageDecodeOverride decodeOverride(ThrowingDecode);
        EXPECT_EQ(LoadImageBitmap(strPath, true), nullptr);
        OxaImage image;
        EXPECT_FALSE(image.LoadFromFile(strPath));
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetPixels(), nullptr);
        EXPECT_EQ(g_nDecodeCalls, 2);
        // Refused quietly, as every damaged picture is: callers name the file that failed.
        EXPECT_EQ(m_sysApp.GetPrintedText(), "");
        EXPECT_EQ(OpenFileDescriptors(), nOpenBefore);
    }
    // The decode step is FreeImage's again once the override ends.
    OxaImage image;
    EXPECT_TRUE(image.LoadFromFile(strPath));
    EXPECT_EQ(image.GetWidth(), 4);
}
