// The photo render's arithmetic without a display: the processing of given photos (tone mappers, dither, vignette,
// bloom, row and byte orders), the aperture samples, the size rules, the depth distances and the focus mix.
#include "tool_dialogs/RenderPhotoPipeline.h"

#include <FreeImage.h>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace RenderPhotoPipelineTestCases
{
struct SUnload
{
        void operator()(FIBITMAP* p) const
        {
            if (p != nullptr)
                FreeImage_Unload(p);
        }
};
using Bitmap = std::unique_ptr<FIBITMAP, SUnload>;

Bitmap Photo(int w, int h, float r, float g, float b)
{
    Bitmap p(FreeImage_AllocateT(FIT_RGBF, w, h));
    for (int y = 0; y < h; ++y)
    {
        FIRGBF* pRow = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(p.get(), y));
        for (int x = 0; x < w; ++x)
            pRow[x] = {r, g, b};
    }
    return p;
}

FIRGBF& At(FIBITMAP* p, int x, int y)
{
    return reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(p, y))[x];
}

const BYTE* Pixel(FIBITMAP* p, int x, int y)
{
    return FreeImage_GetScanLine(p, y) + 3 * x;
}

// Effects that change nothing but the tone mapper, curve and dither.
SPhotoEffects Plain(int nTonemapper)
{
    SPhotoEffects e;
    e.m_fBloomAmount = 0.0f;
    e.m_fVignette = 0.0f;
    e.m_nTonemapper = nTonemapper;
    return e;
}

TEST(RenderPhotoProcessTest, NoneScalesBeforeTheCurveAndDitherNeverReachesFull)
{
    float c[3] = {0.5f, 0.0f, 1.0f};
    ToneMapPhotoColor(6, c);
    EXPECT_NEAR(c[0], 0.5f * 1.4166666f, 1e-6f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);

    // Black stays 0, white lands on 253 or 254 by its place in the matrix; no byte anywhere is 255.
    for (float fValue : {0.0f, 1.0f, 5.0f})
    {
        Bitmap photo = Photo(8, 8, fValue, fValue, fValue);
        Bitmap out(ProcessPhoto(photo.get(), Plain(6), false));
        ASSERT_TRUE(out);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int k = 0; k < 3; ++k)
                {
                    const int n = Pixel(out.get(), x, y)[k];
                    if (fValue == 0.0f)
                        EXPECT_EQ(n, 0);
                    else
                        EXPECT_EQ(n, PhotoBayerIndex(y, x) >= 32 ? 254 : 253) << x << "," << y;
                }
    }
    // 0.5 goes through the pre-scale and the display curve.
    Bitmap half = Photo(1, 1, 0.5f, 0.5f, 0.5f);
    Bitmap out(ProcessPhoto(half.get(), Plain(6), false));
    const float fExpected = PhotoDisplayCurve(0.5f * 1.4166666f) - 0.0078125f;
    EXPECT_EQ(Pixel(out.get(), 0, 0)[0], int(std::trunc(fExpected * 255.0f)));
}

TEST(RenderPhotoProcessTest, EveryToneMapperFollowsItsCurveAndScale)
{
    const float x = 0.5f, p = 1.4166666f;
    auto fnUncharted = [](float y) {
        return (y * (0.15f * y + 0.05f) + 0.004f) / (y * (0.15f * y + 0.5f) + 0.06f) - 0.06666666f;
    };
    const float afExpected[7] = {x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f) * 1.0704218f,
                                 x * (2.51f * x + 0.03f) / (x * (2.43f * x + 0.59f) + 0.14f) * 1.0704218f,
                                 std::pow(x / (x + 0.155f) * 1.019f, 2.2f) * 1.1010625f,
                                 fnUncharted(2.0f * p * x) * 2.5094516f,
                                 p * x / (p * x + 1.0f) * 1.4166666f,
                                 p * x / (p * x + 1.0f) * 1.4166666f,
                                 x * p};
    for (int nMapper = 0; nMapper < 7; ++nMapper)
    {
        float c[3] = {x, x, x}; // a grey: the luminance forms equal the per-channel ones
        ToneMapPhotoColor(nMapper, c);
        EXPECT_NEAR(c[0], afExpected[nMapper], 1e-5f) << nMapper;
        EXPECT_FLOAT_EQ(c[0], c[2]) << nMapper;
    }
}

TEST(RenderPhotoProcessTest, BlackStaysBlackUnderEveryToneMapper)
{
    for (int nMapper = 0; nMapper <= 7; ++nMapper)
    {
        float c[3] = {0.0f, 0.0f, 0.0f};
        ToneMapPhotoColor(nMapper, c);
        for (float x : c)
            EXPECT_NEAR(x, 0.0f, 1e-6f) << nMapper; // Uncharted's curve leaves a trace above 0 at black
        Bitmap photo = Photo(2, 2, 0.0f, 0.0f, 0.0f);
        Bitmap out(ProcessPhoto(photo.get(), Plain(nMapper), true));
        EXPECT_EQ(Pixel(out.get(), 1, 1)[1], 0) << nMapper;
    }
    // The luminance forms keep the colour's hue: a pure red stays without green.
    float c[3] = {0.8f, 0.0f, 0.0f};
    ToneMapPhotoColor(5, c);
    EXPECT_GT(c[0], 0.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
}

TEST(RenderPhotoProcessTest, VignetteZeroKeepsAndOneBlackensTheCorners)
{
    Bitmap photo = Photo(16, 16, 0.3f, 0.3f, 0.3f);
    Bitmap flat(ProcessPhoto(photo.get(), Plain(6), false));
    SPhotoEffects e = Plain(6);
    e.m_fVignette = 1.0f;
    Bitmap dark(ProcessPhoto(photo.get(), e, false));
    EXPECT_EQ(Pixel(flat.get(), 0, 0)[0], Pixel(flat.get(), 8, 8)[0]);
    EXPECT_EQ(Pixel(dark.get(), 0, 0)[0], 0);
    EXPECT_EQ(Pixel(dark.get(), 8, 8)[0], Pixel(flat.get(), 8, 8)[0]);
    // Half-way out: t = 4 x 2 / 16 / 1.414, the colour times (1 - k v)(1 - k)^2 with k = v t^2.
    const float t = 4.0f * 2.0f / 16.0f / 1.414f;
    const float fDim = (1.0f - t * t) * (1.0f - t * t) * (1.0f - t * t);
    const float fFlat = PhotoDisplayCurve(0.3f * 1.4166666f);
    const float fDither = float(PhotoBayerIndex(8, 12)) * 0.03125f / 255.0f - 0.0078125f;
    EXPECT_EQ(Pixel(dark.get(), 12, 8)[0], int(std::trunc((fFlat * fDim + fDither) * 255.0f)));
}

TEST(RenderPhotoProcessTest, BloomNeedsAmountAndBlurAndSpreadsBrightPixels)
{
    Bitmap photo = Photo(32, 32, 0.0f, 0.0f, 0.0f);
    At(photo.get(), 16, 16) = {100.0f, 100.0f, 100.0f};
    for (auto [fAmount, fBlur] : {std::pair{0.0f, 0.5f}, std::pair{1.0f, 0.0f}})
    {
        SPhotoEffects e = Plain(6);
        e.m_fBloomAmount = fAmount;
        e.m_fBloomBlur = fBlur;
        Bitmap out(ProcessPhoto(photo.get(), e, false));
        EXPECT_EQ(Pixel(out.get(), 18, 16)[0], 0);
    }
    SPhotoEffects e = Plain(6);
    e.m_fBloomAmount = 1.0f;
    e.m_fBloomBlur = 0.5f;
    Bitmap out(ProcessPhoto(photo.get(), e, false));
    EXPECT_GT(Pixel(out.get(), 18, 16)[0], 0);
}

TEST(RenderPhotoProcessTest, DisplayRowsRunTopDownInRgbAndSavedRowsBottomUpInBgr)
{
    Bitmap photo = Photo(2, 2, 0.0f, 0.0f, 0.0f);
    At(photo.get(), 0, 0) = {1.0f, 0.0f, 0.0f}; // bottom-left, red
    Bitmap save(ProcessPhoto(photo.get(), Plain(6), false));
    Bitmap show(ProcessPhoto(photo.get(), Plain(6), true));
    EXPECT_GT(Pixel(save.get(), 0, 0)[2], 200); // FreeImage's bottom row, red last
    EXPECT_EQ(Pixel(save.get(), 0, 0)[0], 0);
    EXPECT_GT(Pixel(show.get(), 0, 1)[0], 200); // the last memory row is the picture's bottom, red first
    EXPECT_EQ(Pixel(show.get(), 0, 1)[2], 0);
    EXPECT_EQ(Pixel(show.get(), 0, 0)[0], 0);
    EXPECT_EQ(ProcessPhoto(nullptr, Plain(6), true), nullptr);
}

TEST(RenderPhotoSamplesTest, GridSizesAndSampleCountsFollowTheAperture)
{
    EXPECT_EQ(PhotoApertureSamples(0, 1, 10, 10).size(), 5u);
    EXPECT_EQ(PhotoApertureSamples(5, 1, 10, 10).size(), 1u);
    EXPECT_EQ(PhotoApertureSamples(0, 4, 10, 10).size(), 49u);
    EXPECT_EQ(PhotoApertureSamples(0, 16, 10, 10).size(), 797u);
    EXPECT_EQ(PhotoGridHalfSize(500, 300, 0.025f, true), 4);
    EXPECT_EQ(PhotoGridHalfSize(1920, 1080, 0.025f, false), 16);
    EXPECT_EQ(PhotoGridHalfSize(1920, 1080, 0.0f, false), 1);
    EXPECT_EQ(PhotoApertureSamples(0, PhotoGridHalfSize(1920, 1080, 0.0f, false), 1920, 1080).size(), 5u);
    // Every polygon keeps its centre and loses its corners; the triangle points along +x.
    for (int nShape = 1; nShape <= 6; ++nShape)
    {
        const auto vec = PhotoApertureSamples(nShape, 4, 10, 10);
        EXPECT_GT(vec.size(), 1u) << nShape;
        bool bCentre = false, bCorner = false;
        for (const SApertureOffset& o : vec)
        {
            bCentre = bCentre || (o.m_fX == 0.0f && o.m_fY == 0.0f);
            bCorner = bCorner || (o.m_fX == 1.0f && o.m_fY == 0.0f);
        }
        EXPECT_TRUE(bCentre);
        EXPECT_FALSE(bCorner);
    }
    // Offsets stay round on a wide or a tall picture.
    const auto vecWide = PhotoApertureSamples(0, 1, 200, 100);
    const auto vecTall = PhotoApertureSamples(0, 1, 100, 200);
    ASSERT_EQ(vecWide.size(), 5u);
    // In rows of v, then columns of u: (0, -1), (-1, 0), (0, 0), (1, 0), (0, 1).
    EXPECT_FLOAT_EQ(vecWide[3].m_fX, 0.5f);
    EXPECT_FLOAT_EQ(vecWide[3].m_fY, 0.0f);
    EXPECT_FLOAT_EQ(vecWide[4].m_fY, 1.0f);
    EXPECT_FLOAT_EQ(vecTall[3].m_fX, 1.0f);
    EXPECT_FLOAT_EQ(vecTall[4].m_fY, 0.5f);
}

TEST(RenderPhotoSizesTest, ViewLimitsAspectPreviewAndCrop)
{
    EXPECT_EQ(LimitPhotoViewSize({2000, 1000}, 1024), (SPhotoSize{1024, 512}));
    EXPECT_EQ(LimitPhotoViewSize({1000, 3000}, 1024), (SPhotoSize{341, 1024}));
    EXPECT_EQ(LimitPhotoViewSize({800, 600}, 1024), (SPhotoSize{800, 600}));
    EXPECT_EQ(KeepPhotoAspect(100, 800, {2000, 1000}, 4096, false), (SPhotoSize{1600, 800}));
    EXPECT_EQ(KeepPhotoAspect(100, 800, {2000, 1000}, 1024, false), (SPhotoSize{1024, 512}));
    EXPECT_EQ(KeepPhotoAspect(300, 10, {2000, 1000}, 4096, true), (SPhotoSize{300, 150}));
    EXPECT_EQ(KeepPhotoAspect(300, 10, {0, 0}, 4096, true), (SPhotoSize{300, 300}));
    EXPECT_EQ(PhotoRenderbufferLimit(9), 4096);
    EXPECT_EQ(PhotoRenderbufferLimit(8192), 8192);
    EXPECT_EQ(PhotoRenderbufferLimit(1000001), 16384);
    EXPECT_EQ(PhotoPreviewRenderSize(1920, 1080, 500, 500), (SPhotoSize{500, 281}));
    EXPECT_EQ(PhotoPreviewRenderSize(1080, 1920, 500, 500), (SPhotoSize{281, 500}));
    EXPECT_EQ(PhotoRenderHeight(200, 100, {300, 200}, {200, 200}), 200);
    EXPECT_EQ(PhotoRenderHeight(200, 100, {300, 200}, {300, 200}), 100);
    EXPECT_EQ(PhotoRenderHeight(100, 200, {300, 200}, {200, 200}), 200);
    EXPECT_FLOAT_EQ(PhotoDepthToDistance(1.0f, 0.5f, 80.0f), 80.0f);
    EXPECT_FLOAT_EQ(PhotoDepthToDistance(0.0f, 0.5f, 80.0f), 0.5f);
    EXPECT_EQ(PhotoPixelAt(10, 1.0f), 9);
    EXPECT_EQ(PhotoPixelAt(10, 0.0f), 0);
    EXPECT_EQ(PhotoPixelAt(10, 0.44f), 4);
    EXPECT_EQ(PhotoDefaultName(""), ".png");
    EXPECT_EQ(PhotoDefaultName("/home/a.b/trees/Oak.gvm"), "Oak.png");
    EXPECT_EQ(PhotoDefaultName("C:\\m\\Pine.tree.gvm"), "Pine.tree.png");
}

TEST(RenderPhotoFinishTest, FocusMixKeepsTheFocusPlaneSharpAndDividesBySamples)
{
    // A vertical edge; the left half stands at the focus distance, the right half far behind it.
    Bitmap photo = Photo(16, 4, 0.0f, 0.0f, 0.0f);
    for (int y = 0; y < 4; ++y)
        for (int x = 8; x < 16; ++x)
            At(photo.get(), x, y) = {4.0f, 4.0f, 4.0f};
    Bitmap depth(FreeImage_AllocateT(FIT_FLOAT, 8, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<float*>(FreeImage_GetScanLine(depth.get(), y))[x] = x < 4 ? 10.0f : 1000.0f;
    ASSERT_TRUE(FinishPhoto(photo.get(), depth.get(), 10.0f, 1.0f, 2));
    EXPECT_FLOAT_EQ(At(photo.get(), 7, 1).red, 0.0f);  // in focus: the sharp value
    EXPECT_FLOAT_EQ(At(photo.get(), 12, 1).red, 2.0f); // flat far area: blur changes nothing, / 2 samples
    EXPECT_LT(At(photo.get(), 8, 1).red, 2.0f);        // the far edge takes the blurred dark side

    // A depth image of one pixel serves the whole photo: everything far from the focus takes the blur.
    Bitmap spot = Photo(9, 9, 0.0f, 0.0f, 0.0f);
    At(spot.get(), 4, 4) = {9.0f, 9.0f, 9.0f};
    Bitmap one(FreeImage_AllocateT(FIT_FLOAT, 1, 1));
    reinterpret_cast<float*>(FreeImage_GetScanLine(one.get(), 0))[0] = 1000.0f;
    ASSERT_TRUE(FinishPhoto(spot.get(), one.get(), 1.0f, 1.0f, 1));
    EXPECT_LT(At(spot.get(), 4, 4).red, 5.0f);
    EXPECT_GT(At(spot.get(), 5, 4).red, 0.5f);
}
} // namespace RenderPhotoPipelineTestCases
