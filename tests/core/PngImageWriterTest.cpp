// The PNG writer must give the image library's own saver's bytes for every picture it takes (the exports' texture
// files keep their bytes), on any number of threads; it declines the small pictures the saver compresses with
// a narrower window, so that their callers save them through the library.
#include "TempFolder.h"
#include "imaging/PngImageWriter.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// The library's bytes of BGRA pixels (rows bottom-up), saved at its default level or its fastest.
std::vector<uint8_t> LibraryPng(const std::vector<uint8_t>& vecPixels, int w, int h, bool bFastest,
                                const std::string& strPath)
{
    FIBITMAP* pBitmap = FreeImage_Allocate(w, h, 32);
    for (int y = 0; y < h; ++y)
        std::memcpy(FreeImage_GetScanLine(pBitmap, y), &vecPixels[size_t(y) * size_t(w) * 4], size_t(w) * 4);
    const bool bSaved = FreeImage_Save(FIF_PNG, pBitmap, strPath.c_str(), bFastest ? PNG_Z_BEST_SPEED : 0) != 0;
    FreeImage_Unload(pBitmap);
    if (!bSaved)
        return {};
    std::ifstream file(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

enum class EPicture
{
    Noise,       // every byte random: the filters' costs nearly tie
    Gradient,    // smooth: Paeth wins most rows
    Opaque,      // every alpha 255: written as RGB
    Cutout,      // a transparent band, the rest opaque, as a packed leaf texture
    Flat         // one colour: ties everywhere
};

std::vector<uint8_t> MakePicture(EPicture ePicture, int w, int h)
{
    std::mt19937 random(17);
    std::vector<uint8_t> vecPixels(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &vecPixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            for (int c = 0; c < 4; ++c)
            {
                switch (ePicture)
                {
                    case EPicture::Noise: p[c] = uint8_t(random()); break;
                    case EPicture::Gradient: p[c] = uint8_t(x * 3 + y * 5 + c * 40); break;
                    case EPicture::Opaque: p[c] = c == 3 ? 255 : uint8_t((x ^ y) + random() % 3); break;
                    case EPicture::Cutout: p[c] = c == 3 ? (x % 37 < 9 ? 0 : 255) : uint8_t(x * y + c); break;
                    case EPicture::Flat: p[c] = uint8_t(60 + c * 30); break;
                }
            }
        }
    return vecPixels;
}
} // namespace

TEST(PngImageWriter, WritesTheLibrarySaversBytes)
{
    FreeImage_Initialise(TRUE);
    CTempFolder folder;
    const std::string strReference = folder.FilePath("reference.png").toStdString();
    const struct
    {
            EPicture ePicture;
            int w;
            int h;
    } asCases[] = {
        {EPicture::Noise, 300, 77},    {EPicture::Gradient, 257, 129}, {EPicture::Opaque, 512, 64},
        {EPicture::Cutout, 333, 200},  {EPicture::Flat, 128, 128},     {EPicture::Gradient, 2, 5000},
        {EPicture::Noise, 1024, 16},
    };
    const int nThreadsBefore = omp_get_max_threads();
    for (const auto& sCase : asCases)
        for (const bool bFastest : {false, true})
            for (const int nThreads : {1, 4})
            {
                SCOPED_TRACE(std::to_string(int(sCase.ePicture)) + " " + std::to_string(sCase.w) + "x" +
                             std::to_string(sCase.h) + (bFastest ? " fastest" : " default") + " threads " +
                             std::to_string(nThreads));
                omp_set_num_threads(nThreads);
                const std::vector<uint8_t> vecPixels = MakePicture(sCase.ePicture, sCase.w, sCase.h);
                const std::vector<uint8_t> vecOurs =
                    EncodeBgraPng(vecPixels.data(), vecPixels.size(), sCase.w, sCase.h, bFastest);
                const std::vector<uint8_t> vecLibrary = LibraryPng(vecPixels, sCase.w, sCase.h, bFastest, strReference);
                ASSERT_FALSE(vecLibrary.empty());
                ASSERT_FALSE(vecOurs.empty());
                EXPECT_TRUE(vecOurs == vecLibrary) << vecOurs.size() << " bytes against " << vecLibrary.size();
            }
    omp_set_num_threads(nThreadsBefore);
    FreeImage_DeInitialise();
}

TEST(PngImageWriter, DeclinesWhatItCannotWriteAlike)
{
    const std::vector<uint8_t> vecSmall = MakePicture(EPicture::Noise, 40, 40); // 6.4 KB of filtered rows
    EXPECT_TRUE(EncodeBgraPng(vecSmall.data(), vecSmall.size(), 40, 40).empty());
    // The narrow-window limit counts the filtered bytes: RGB rows of an opaque picture are a quarter smaller.
    const std::vector<uint8_t> vecOpaque = MakePicture(EPicture::Opaque, 80, 60); // 14.5 KB as RGB
    EXPECT_TRUE(EncodeBgraPng(vecOpaque.data(), vecOpaque.size(), 80, 60).empty());
    const std::vector<uint8_t> vecCutout = MakePicture(EPicture::Cutout, 80, 60); // 19.3 KB as RGBA
    EXPECT_FALSE(EncodeBgraPng(vecCutout.data(), vecCutout.size(), 80, 60).empty());
    // A buffer shorter than the picture, and an empty picture, are never read.
    EXPECT_TRUE(EncodeBgraPng(vecCutout.data(), vecCutout.size() - 1, 80, 60).empty());
    EXPECT_TRUE(EncodeBgraPng(vecCutout.data(), vecCutout.size(), 0, 60).empty());
    EXPECT_TRUE(EncodeBgraPng(nullptr, 0, 80, 60).empty());
}

TEST(PngImageWriter, WriteFileBytesReportsAFileItCannotWrite)
{
    CTempFolder folder;
    const std::vector<uint8_t> vecBytes = {1, 2, 3};
    const std::string strPath = folder.FilePath("out.png").toStdString();
    EXPECT_TRUE(WriteFileBytes(strPath, vecBytes));
    EXPECT_EQ(std::filesystem::file_size(strPath), 3u);
    EXPECT_FALSE(WriteFileBytes(folder.FilePath("missing/out.png").toStdString(), vecBytes));
    EXPECT_FALSE(WriteFileBytes("/dev/full", vecBytes));
}
