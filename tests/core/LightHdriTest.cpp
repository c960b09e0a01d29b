// The HDRI environment of the scene light on the CPU: reading, resampling, the blur stack and the prefilter.
#include "render/LightHdri.h"
#include "RecordingSysApp.h"
#include "TempFolder.h"

#include <FreeImage.h>
#include <QFile>
#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <functional>

namespace
{
constexpr int N = c_nHdriSize; // the real size
constexpr size_t c_nHdriTestLevelFloats = static_cast<size_t>(N) * N * 3;

SHdriImage MakeHdriTestImage(int nWidth, int nHeight, const std::function<OxaVec3(int, int)>& fnPixel)
{
    SHdriImage image;
    image.m_nWidth = nWidth;
    image.m_nHeight = nHeight;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x)
        {
            const OxaVec3 c = fnPixel(x, y);
            image.m_vecRgb.insert(image.m_vecRgb.end(), {c.x, c.y, c.z});
        }
    return image;
}

// A sky over a dark ground with one bright patch of sun: detail that the rough levels must smooth away.
SHdriImage MakeHdriTestSky(int nWidth, int nHeight)
{
    return MakeHdriTestImage(nWidth, nHeight, [=](int x, int y) {
        if (x == nWidth / 3 && y == nHeight * 3 / 4)
            return OxaVec3(50.0f, 45.0f, 40.0f);
        return y >= nHeight / 2 ? OxaVec3(0.3f, 0.5f, 0.9f) : OxaVec3(0.1f, 0.08f, 0.05f);
    });
}

float HdriTestLevelMax(const std::vector<float>& vecStack, int nLevel)
{
    const auto first = vecStack.begin() + static_cast<std::ptrdiff_t>(nLevel * c_nHdriTestLevelFloats);
    return *std::max_element(first, first + static_cast<std::ptrdiff_t>(c_nHdriTestLevelFloats));
}

void SaveHdriTestFloatImage(const std::string& strPath, FREE_IMAGE_FORMAT eFormat, float fValue)
{
    FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_RGBF, 4, 2);
    ASSERT_NE(pBitmap, nullptr);
    for (int y = 0; y < 2; ++y)
    {
        auto* pRow = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(pBitmap, y));
        for (int x = 0; x < 4; ++x)
            pRow[x] = {fValue, fValue, fValue};
    }
    EXPECT_TRUE(FreeImage_Save(eFormat, pBitmap, strPath.c_str(), 0)) << strPath;
    FreeImage_Unload(pBitmap);
}

void SaveHdriTestGreyPng(const std::string& strPath, uint8_t uiGrey)
{
    FIBITMAP* pBitmap = FreeImage_Allocate(4, 2, 24);
    ASSERT_NE(pBitmap, nullptr);
    for (int y = 0; y < 2; ++y)
        std::memset(FreeImage_GetScanLine(pBitmap, y), uiGrey, 12);
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, pBitmap, strPath.c_str(), 0)) << strPath;
    FreeImage_Unload(pBitmap);
}

float HdriTestSrgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
} // namespace

TEST(LightHdri, ClampAndColourSpaceOfThePixels)
{
    struct SCase
    {
            float fIn;
            bool bSrgb;
            float fOut;
    };
    const SCase aCases[] = {
        {-1.0f, false, 0.0f}, {70000.0f, false, 65000.0f},         {0.5f, false, 0.5f},
        {-1.0f, true, 0.0f},  {0.04045f, true, 0.04045f / 12.92f}, {0.5f, true, HdriTestSrgbToLinear(0.5f)},
        {1.0f, true, 1.0f},   {std::nanf(""), false, 0.0f},
    };
    for (const SCase& c : aCases)
    {
        float afPixel[4] = {c.fIn, c.fIn, c.fIn, 7.0f}; // a fourth channel stays untouched
        ClampAndLineariseRows(afPixel, 1, 1, 4, c.bSrgb);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(afPixel[i], c.fOut, 1e-6f) << c.fIn << " srgb " << c.bSrgb;
        EXPECT_EQ(afPixel[3], 7.0f);
    }

    EXPECT_TRUE(IsLinearImageName("sky.HDR"));
    EXPECT_TRUE(IsLinearImageName("a.b/sky.exr"));
    EXPECT_FALSE(IsLinearImageName("sky.png"));
    EXPECT_FALSE(IsLinearImageName("sky"));
    EXPECT_FALSE(IsLinearImageName("sky.hdr.jpg"));
}

TEST(LightHdri, FilesAreReadLinearOrFromSrgbByTheirName)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    CTempFolder folder;
    const std::string strHdr = folder.FilePathUtf8("sky.HDR");
    const std::string strExr = folder.FilePathUtf8("sky.exr");
    const std::string strBright = folder.FilePathUtf8("bright.hdr");
    const std::string strPng = folder.FilePathUtf8("grey.png");
    SaveHdriTestFloatImage(strHdr, FIF_HDR, 0.5f);
    SaveHdriTestFloatImage(strExr, FIF_EXR, 0.5f);
    SaveHdriTestFloatImage(strBright, FIF_HDR, 1.0e6f);
    SaveHdriTestGreyPng(strPng, 128);
    // The same picture without a name extension: its contents tell the format, its name no colour space.
    const std::string strBare = folder.FilePathUtf8("grey");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(strPng), QString::fromStdString(strBare)));

    struct SCase
    {
            std::string strPath;
            float fExpected;
    };
    const SCase aCases[] = {{strHdr, 0.5f},
                            {strExr, 0.5f},
                            {strBright, 65000.0f},
                            {strPng, HdriTestSrgbToLinear(128.0f / 255.0f)},
                            {strBare, HdriTestSrgbToLinear(128.0f / 255.0f)}};
    for (const SCase& c : aCases)
    {
        const SHdriImage image = LoadHdriImage(c.strPath, 16384);
        ASSERT_EQ(image.m_nWidth, 4) << c.strPath;
        ASSERT_EQ(image.m_nHeight, 2);
        ASSERT_EQ(image.m_vecRgb.size(), 24u);
        for (float f : image.m_vecRgb)
            EXPECT_NEAR(f, c.fExpected, c.fExpected * 0.01f) << c.strPath;
    }

    EXPECT_TRUE(LoadHdriImage(folder.FilePathUtf8("missing.hdr"), 16384).m_vecRgb.empty());
    // A side above the largest texture is refused with a warning that names the file; the largest is taken.
    EXPECT_FALSE(LoadHdriImage(strHdr, 4).m_vecRgb.empty());
    EXPECT_TRUE(sysApp.GetPrintedText().empty()) << sysApp.GetPrintedText();
    EXPECT_TRUE(LoadHdriImage(strHdr, 3).m_vecRgb.empty());
    EXPECT_NE(sysApp.GetPrintedText().find("<warning>"), std::string::npos);
    EXPECT_NE(sysApp.GetPrintedText().find("sky.HDR"), std::string::npos);

    // A header declaring more rows than any image may have is refused before its pixels are read, and said.
    sysApp.Clear();
    const QString strHuge = QString::fromStdString(folder.FilePathUtf8("huge.hdr"));
    QFile huge(strHuge);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 40000 +X 4\n");
    huge.write(QByteArray(64, '\x40'));
    huge.close();
    EXPECT_TRUE(LoadHdriImage(strHuge.toStdString(), 16384).m_vecRgb.empty());
    EXPECT_NE(sysApp.GetPrintedText().find("40000"), std::string::npos) << sysApp.GetPrintedText();
}

TEST(LightHdri, ConstantEnvironmentGivesConstantLevels)
{
    const SHdriImage image = MakeHdriTestImage(8, 4, [](int, int) { return OxaVec3(0.25f, 1.5f, 3.0f); });
    const std::vector<float> vecStack = ComputeHdriStack(image);
    ASSERT_EQ(vecStack.size(), c_nHdriTestLevelFloats * 8);
    const float afExpected[3] = {0.25f, 1.5f, 3.0f};
    for (int k = 0; k < 8; ++k)
    {
        float fWorst = 0.0f;
        for (size_t i = 0; i < c_nHdriTestLevelFloats; ++i)
            fWorst = std::max(fWorst, std::fabs(vecStack[k * c_nHdriTestLevelFloats + i] - afExpected[i % 3]));
        EXPECT_LT(fWorst, 1e-4f) << "level " << k;
    }
}

TEST(LightHdri, WideImageFillsTheSquareAndRoughLevelsSmoothIt)
{
    // 3:1, sky in the upper half: the map's top rows are sky, its bottom rows ground, all across.
    const SHdriImage image = MakeHdriTestSky(24, 8);
    const std::vector<float> vecEnvironment = ResampleHdriEnvironment(image, N);
    ASSERT_EQ(vecEnvironment.size(), c_nHdriTestLevelFloats);
    for (int x = 0; x < N; ++x)
    {
        const float* pTop = &vecEnvironment[(static_cast<size_t>(N - 1) * N + x) * 3];
        const float* pBottom = &vecEnvironment[static_cast<size_t>(x) * 3];
        EXPECT_NEAR(pTop[2], 0.9f, 1e-4f) << x;
        EXPECT_NEAR(pBottom[2], 0.05f, 1e-4f) << x;
    }
    // The seam blends like the middle: column 0 and column N - 1 are neighbours on the sphere.
    const size_t nSeamRow = static_cast<size_t>(N) * 3 / 4;
    EXPECT_NEAR(vecEnvironment[(nSeamRow * N) * 3], vecEnvironment[(nSeamRow * N + N - 1) * 3], 0.05f);

    const std::vector<float> vecStack = ComputeHdriStack(image);
    ASSERT_EQ(vecStack.size(), c_nHdriTestLevelFloats * 8);
    // Level 0 is the resampled environment as it is.
    EXPECT_TRUE(std::equal(vecEnvironment.begin(), vecEnvironment.end(), vecStack.begin()));
    // The sun spreads over the rough levels: each peak lower than the one before.
    float fPrevious = HdriTestLevelMax(vecStack, 0);
    for (int k = 1; k < 8; ++k)
    {
        const float fPeak = HdriTestLevelMax(vecStack, k);
        EXPECT_LT(fPeak, fPrevious) << "level " << k;
        fPrevious = fPeak;
    }
    // The roughest level still tells the sky from the ground.
    const float* pSky = &vecStack[(7 * c_nHdriTestLevelFloats) + (static_cast<size_t>(N - 1) * N) * 3];
    const float* pGround = &vecStack[(7 * c_nHdriTestLevelFloats)];
    EXPECT_GT(pSky[2], pGround[2] * 2.0f);
}

TEST(LightHdri, NearlyMirrorLevelsFollowASmoothEnvironment)
{
    // Brightness varying smoothly around the horizon and up the sky: a glossy lobe averages what lies close to
    // the texel, so the least rough level keeps the picture and the roughest keeps the mean of the map.
    const SHdriImage image = MakeHdriTestImage(64, 32, [](int x, int y) {
        const float f = 1.0f + 0.5f * std::sin(6.2831853f * (x + 0.5f) / 64.0f) + 0.3f * (y / 31.0f);
        return OxaVec3(f, f, f);
    });
    const std::vector<float> vecStack = ComputeHdriStack(image);
    ASSERT_EQ(vecStack.size(), c_nHdriTestLevelFloats * 8);
    float fWorst = 0.0f;
    double dLevel0 = 0.0;
    double dLevel7 = 0.0;
    // Rows away from the poles, where the map's texels are not squeezed together.
    for (int r = N / 8; r < N - N / 8; ++r)
        for (int c = 0; c < N; ++c)
        {
            const size_t i = (static_cast<size_t>(r) * N + c) * 3;
            fWorst = std::max(fWorst, std::fabs(vecStack[c_nHdriTestLevelFloats + i] - vecStack[i]));
        }
    for (size_t i = 0; i < c_nHdriTestLevelFloats; i += 3)
    {
        dLevel0 += vecStack[i];
        dLevel7 += vecStack[7 * c_nHdriTestLevelFloats + i];
    }
    EXPECT_LT(fWorst, 0.06f);
    EXPECT_NEAR(dLevel7 / dLevel0, 1.0, 0.1);
}

TEST(LightHdri, PolesKeepTheirOwnHemisphere)
{
    // A bright sky over a black ground: the blurs wrap around the horizon only, never from one pole to the other.
    const SHdriImage image = MakeHdriTestImage(32, 16, [](int, int y) {
        return y >= 8 ? OxaVec3(1.0f, 1.0f, 1.0f) : OxaVec3(0.0f, 0.0f, 0.0f);
    });
    const std::vector<float> vecStack = ComputeHdriStack(image);
    ASSERT_EQ(vecStack.size(), c_nHdriTestLevelFloats * 8);
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < N; c += 16)
        {
            const size_t nTop = k * c_nHdriTestLevelFloats + (static_cast<size_t>(N - 1) * N + c) * 3;
            const size_t nBottom = k * c_nHdriTestLevelFloats + static_cast<size_t>(c) * 3;
            EXPECT_NEAR(vecStack[nTop], 1.0f, 0.02f) << "level " << k << " column " << c;
            EXPECT_NEAR(vecStack[nBottom], 0.0f, 0.02f) << "level " << k << " column " << c;
        }
}

TEST(LightHdri, PoleAndHalfTurnLongitudeStayInsideTheStack)
{
    // Every texel tells its level, row and column; the vector is exactly the stack, so that a read past it
    // is an overflow the address sanitizer stops at.
    std::vector<float> vecStack(c_nHdriTestLevelFloats * 8);
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
            {
                float* p = &vecStack[((static_cast<size_t>(k) * N + r) * N + c) * 3];
                p[0] = static_cast<float>(k);
                p[1] = static_cast<float>(r);
                p[2] = static_cast<float>(c);
            }
    struct SCase
    {
            float fLevel;
            OxaVec3 l;
            float fLevelRead, fRow, fColumn;
    };
    const SCase aCases[] = {
        {9.3f, {0.0f, 0.0f, 1.0f}, 7.0f, N - 1.0f, N / 2.0f},      // upper pole, beyond the roughest level
        {7.0f, {0.0f, 0.0f, -1.0f}, 7.0f, 0.0f, N / 2.0f},         // lower pole
        {0.0f, {0.0f, -1.0f, 0.0f}, 0.0f, N / 2.0f, 0.0f},         // longitude exactly π wraps to column 0
        {6.5f, {0.0f, -1.0f, 0.0f}, 6.5f, N / 2.0f, 0.0f},         // blended between levels 6 and 7
        {-2.0f, {1.0f, 0.0f, 0.0f}, 0.0f, N / 2.0f, N * 3 / 4.0f}, // longitude π / 2
    };
    for (const SCase& c : aCases)
    {
        const OxaVec3 v = SampleHdriStack(vecStack, N, c.fLevel, c.l);
        EXPECT_FLOAT_EQ(v.x, c.fLevelRead) << c.fLevel;
        EXPECT_FLOAT_EQ(v.y, c.fRow) << c.fLevel;
        EXPECT_FLOAT_EQ(v.z, c.fColumn) << c.fLevel;
    }
    // The real prefilter at every level reads samples at both poles and at the seam.
    std::vector<float> vecLevel;
    PrefilterHdriLevel(vecStack, N, 1.0f / 7.0f, MakeHdriSamplePoints(c_nHdriSamples), vecLevel);
    EXPECT_EQ(vecLevel.size(), c_nHdriTestLevelFloats);
}

TEST(LightHdri, RoughLobesTurnWithTheLongitude)
{
    // An environment that changes with the latitude only: every texel of a row sees the same lobe turned about
    // the pole, so a whole row of the roughest level holds one value, also where the normal's y is 0.
    std::vector<float> vecStack(c_nHdriTestLevelFloats * 8);
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
                for (int i = 0; i < 3; ++i)
                    vecStack[((static_cast<size_t>(k) * N + r) * N + c) * 3 + i] = static_cast<float>(r) / N;
    std::vector<float> vecLevel;
    PrefilterHdriLevel(vecStack, N, 1.0f, MakeHdriSamplePoints(c_nHdriSamples), vecLevel);
    ASSERT_EQ(vecLevel.size(), c_nHdriTestLevelFloats);
    for (int r : {N / 4, N / 2 + 7, N * 3 / 4})
    {
        const float fFirst = vecLevel[static_cast<size_t>(r) * N * 3];
        for (int c : {N / 4, N / 2, N * 3 / 4})
            EXPECT_NEAR(vecLevel[(static_cast<size_t>(r) * N + c) * 3], fFirst, 0.01f) << r << " " << c;
    }
}

TEST(LightHdri, SamplePointsAreTheBase2Sequence)
{
    const std::vector<std::array<float, 2>> vecPoints = MakeHdriSamplePoints(256);
    ASSERT_EQ(vecPoints.size(), 256u);
    EXPECT_EQ(vecPoints[0][0], 0.0f);
    EXPECT_EQ(vecPoints[0][1], 0.0f);
    EXPECT_EQ(vecPoints[1][1], 0.5f);
    EXPECT_EQ(vecPoints[2][1], 0.25f);
    EXPECT_EQ(vecPoints[3][1], 0.75f);
    EXPECT_EQ(vecPoints[6][1], 0.375f);
    EXPECT_EQ(vecPoints[128][0], 0.5f);
}

TEST(LightHdri, ThreadCountDoesNotChangeTheStack)
{
    const SHdriImage image = MakeHdriTestSky(20, 10);
    const int nThreads = omp_get_max_threads();
    omp_set_num_threads(1);
    const std::vector<float> vecOne = ComputeHdriStack(image);
    omp_set_num_threads(4);
    const std::vector<float> vecFour = ComputeHdriStack(image);
    omp_set_num_threads(nThreads);
    ASSERT_EQ(vecOne.size(), c_nHdriTestLevelFloats * 8);
    ASSERT_EQ(vecOne.size(), vecFour.size());
    EXPECT_EQ(std::memcmp(vecOne.data(), vecFour.data(), vecOne.size() * sizeof(float)), 0);
}
