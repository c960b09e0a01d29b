#include "imaging/ImageBlur.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace ImageBlurTestKit
{
// An image with a pitch wider than its rows, so that row addressing is exercised.
template <typename TPixel>
struct SBlurImage
{
        int nWidth;
        int nHeight;
        int nStride; // pixels per row, at least nWidth
        std::vector<TPixel> pixels;

        SBlurImage(int w, int h) : nWidth(w), nHeight(h), nStride(w + 3), pixels(size_t((w + 3) * h)) {}
        int Pitch() const { return nStride * int(sizeof(TPixel)); }
        TPixel& At(int x, int y) { return pixels[size_t(y * nStride + x)]; }
        const TPixel& At(int x, int y) const { return pixels[size_t(y * nStride + x)]; }
        float& C(int x, int y, int ch) { return At(x, y).c[ch]; }
        bool SameBits(const SBlurImage& o) const
        {
            return std::memcmp(pixels.data(), o.pixels.data(), pixels.size() * sizeof(TPixel)) == 0;
        }
};

template <typename TPixel>
SBlurImage<TPixel> RandomImage(int w, int h, unsigned seed)
{
    SBlurImage<TPixel> image(w, h);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (TPixel& p : image.pixels)
        for (float& c : p.c)
            c = unit(random);
    return image;
}

int64_t RefEdge(int64_t j, int64_t n, bool bWrap)
{
    if (bWrap)
        return ((j % n) + n) % n;
    return std::clamp<int64_t>(j, 0, n - 1);
}

// Straightforward Gaussian of one line: output x sums the taps over the window of x. A pixel that entered the
// window after the first output (index beyond R) was read right after output index - R - 1 was written, so
// with wrapping it holds the blurred value when it lies at or before that output.
template <int N, typename TAcc>
std::vector<SBlurPixel<N>> ReferenceGaussianLine(const std::vector<SBlurPixel<N>>& in, const std::vector<float>& kernel,
                                                 bool bWrap)
{
    const int64_t n = int64_t(in.size());
    const int64_t r = int64_t(kernel.size() / 2);
    std::vector<SBlurPixel<N>> out(in.size());
    for (int64_t x = 0; x < n; ++x)
    {
        TAcc sum[N] = {};
        for (int64_t k = 0; k < int64_t(kernel.size()); ++k)
        {
            const int64_t j = x + k - r;
            const int64_t idx = RefEdge(j, n, bWrap);
            const bool bBlurred = j > r && idx <= j - r - 1;
            const SBlurPixel<N>& v = bBlurred ? out[size_t(idx)] : in[size_t(idx)];
            for (int ch = 0; ch < N; ++ch)
            {
                const float product = kernel[size_t(k)] * v.c[ch];
                sum[ch] += TAcc(product);
            }
        }
        for (int ch = 0; ch < N; ++ch)
            out[size_t(x)].c[ch] = float(sum[ch]);
    }
    return out;
}

template <int N, typename TAcc>
SBlurImage<SBlurPixel<N>> ReferenceGaussian(SBlurImage<SBlurPixel<N>> image, float fSize, bool bWrapX, bool bWrapY)
{
    const std::vector<float> kernel = GaussianBlurKernel(fSize, std::min(image.nWidth, image.nHeight));
    for (int y = 0; y < image.nHeight; ++y)
    {
        std::vector<SBlurPixel<N>> line;
        for (int x = 0; x < image.nWidth; ++x)
            line.push_back(image.At(x, y));
        line = ReferenceGaussianLine<N, TAcc>(line, kernel, bWrapX);
        for (int x = 0; x < image.nWidth; ++x)
            image.At(x, y) = line[size_t(x)];
    }
    for (int x = 0; x < image.nWidth; ++x)
    {
        std::vector<SBlurPixel<N>> line;
        for (int y = 0; y < image.nHeight; ++y)
            line.push_back(image.At(x, y));
        line = ReferenceGaussianLine<N, TAcc>(line, kernel, bWrapY);
        for (int y = 0; y < image.nHeight; ++y)
            image.At(x, y) = line[size_t(y)];
    }
    return image;
}

// Box of B taps as a plain window mean in double: offsets -B/2 .. B - 1 - B/2, no wrapping.
template <int N>
SBlurImage<SBlurPixel<N>> ReferenceBox(SBlurImage<SBlurPixel<N>> image, int nBox)
{
    auto pass = [&](bool bRows) {
        const int nLines = bRows ? image.nHeight : image.nWidth;
        const int nLength = bRows ? image.nWidth : image.nHeight;
        for (int l = 0; l < nLines; ++l)
        {
            std::vector<SBlurPixel<N>> line;
            for (int i = 0; i < nLength; ++i)
                line.push_back(bRows ? image.At(i, l) : image.At(l, i));
            for (int i = 0; i < nLength; ++i)
            {
                SBlurPixel<N> out;
                for (int ch = 0; ch < N; ++ch)
                {
                    double sum = 0.0;
                    for (int k = -nBox / 2; k < nBox - nBox / 2; ++k)
                        sum += line[size_t(RefEdge(i + k, nLength, false))].c[ch];
                    out.c[ch] = float(sum / nBox);
                }
                (bRows ? image.At(i, l) : image.At(l, i)) = out;
            }
        }
    };
    pass(true);
    pass(false);
    return image;
}

template <typename TPixel>
float MaxDifference(const SBlurImage<TPixel>& a, const SBlurImage<TPixel>& b)
{
    float fMax = 0.0f;
    for (int y = 0; y < a.nHeight; ++y)
        for (int x = 0; x < a.nWidth; ++x)
            for (size_t ch = 0; ch < sizeof(TPixel) / sizeof(float); ++ch)
                fMax = std::max(fMax, std::fabs(a.At(x, y).c[ch] - b.At(x, y).c[ch]));
    return fMax;
}
} // namespace ImageBlurTestKit

using namespace ImageBlurTestKit;
using Pixel3 = SBlurPixel<3>;
using Pixel1 = SBlurPixel<1>;

TEST(ImageBlurTest, KernelSizes)
{
    // Size 2 (sigma 1): nine taps; size 0.5: three; a 3-pixel side limits size 20 to five taps.
    EXPECT_EQ(GaussianBlurKernel(2.0f, 100).size(), 9u);
    EXPECT_EQ(GaussianBlurKernel(0.5f, 100).size(), 3u);
    // Size 3 (sigma 1.5): i = 7 gives e = -49 / 4.5 < -10, so six taps on each side.
    EXPECT_EQ(GaussianBlurKernel(3.0f, 100).size(), 13u);
    EXPECT_EQ(GaussianBlurKernel(20.0f, 3).size(), 5u);
    EXPECT_EQ(GaussianBlurKernel(20.0f, 1).size(), 1u);
    const std::vector<float> kernel = GaussianBlurKernel(2.0f, 100);
    double fSum = 0.0;
    for (float w : kernel)
        fSum += w;
    EXPECT_NEAR(fSum, 1.0, 1e-6);
    EXPECT_FLOAT_EQ(kernel[4] / kernel[5], std::exp(0.5f));
    // In the image: an impulse in a 3 x 100 picture spreads two pixels along the long side at size 20.
    SBlurImage<Pixel1> image(3, 100);
    image.C(1, 50, 0) = 1.0f;
    GaussianBlur<Pixel1, double>(image.pixels.data(), 3, 100, image.Pitch(), false, false, 20.0f);
    for (int y = 45; y <= 55; ++y)
        EXPECT_EQ(image.C(1, y, 0) > 0.0f, std::abs(y - 50) <= 2) << y;
}

TEST(ImageBlurTest, GaussianMatchesStraightforwardReference)
{
    const struct
    {
            int w, h;
            float fSize;
            bool bWrapX, bWrapY;
    } aCases[] = {{17, 13, 2.0f, false, false}, {17, 13, 3.0f, true, false}, {12, 19, 2.5f, false, true},
                  {9, 9, 40.0f, true, true},   {40, 3, 20.0f, true, false},  {1, 7, 2.0f, false, false}};
    for (const auto& c : aCases)
    {
        const SBlurImage<Pixel3> source = RandomImage<Pixel3>(c.w, c.h, 3);
        SBlurImage<Pixel3> d = source, f = source;
        GaussianBlur<Pixel3, double>(d.pixels.data(), c.w, c.h, d.Pitch(), c.bWrapX, c.bWrapY, c.fSize);
        GaussianBlur<Pixel3, float>(f.pixels.data(), c.w, c.h, f.Pitch(), c.bWrapX, c.bWrapY, c.fSize);
        EXPECT_TRUE(d.SameBits(ReferenceGaussian<3, double>(source, c.fSize, c.bWrapX, c.bWrapY))) << c.w << "x" << c.h;
        EXPECT_TRUE(f.SameBits(ReferenceGaussian<3, float>(source, c.fSize, c.bWrapX, c.bWrapY))) << c.w << "x" << c.h;
        const SBlurImage<Pixel1> mono = RandomImage<Pixel1>(c.w, c.h, 4);
        SBlurImage<Pixel1> m = mono;
        GaussianBlur<Pixel1, double>(m.pixels.data(), c.w, c.h, m.Pitch(), c.bWrapX, c.bWrapY, c.fSize);
        EXPECT_TRUE(m.SameBits(ReferenceGaussian<1, double>(mono, c.fSize, c.bWrapX, c.bWrapY))) << c.w << "x" << c.h;
    }
}

TEST(ImageBlurTest, BoxMatchesWindowMean)
{
    const SBlurImage<Pixel3> source = RandomImage<Pixel3>(23, 11, 8);
    for (int nBox : {3, 5, 9, 4})
    {
        SBlurImage<Pixel3> d = source, f = source;
        BoxBlur<Pixel3, double>(d.pixels.data(), 23, 11, d.Pitch(), false, false, nBox);
        BoxBlur<Pixel3, float>(f.pixels.data(), 23, 11, f.Pitch(), false, false, nBox);
        const SBlurImage<Pixel3> reference = ReferenceBox<3>(source, nBox);
        EXPECT_LT(MaxDifference(d, reference), 2e-6f) << nBox;
        EXPECT_LT(MaxDifference(f, reference), 1e-5f) << nBox;
    }
}

TEST(ImageBlurTest, EdgesAndDegenerateSizes)
{
    const SBlurImage<Pixel3> source = RandomImage<Pixel3>(16, 12, 1);
    // Tiny sizes and one-pixel lines change nothing.
    for (float fSize : {0.0f, 0.000009f, -3.0f})
    {
        SBlurImage<Pixel3> image = source;
        GaussianBlur<Pixel3, double>(image.pixels.data(), 16, 12, image.Pitch(), true, true, fSize);
        ApproximateGaussianBlur<Pixel3, double>(image.pixels.data(), 16, 12, image.Pitch(), fSize);
        EXPECT_TRUE(image.SameBits(source)) << fSize;
    }
    for (auto [w, h] : {std::pair{1, 12}, std::pair{16, 1}})
    {
        SBlurImage<Pixel3> image = RandomImage<Pixel3>(w, h, 2);
        const SBlurImage<Pixel3> before = image;
        GaussianBlur<Pixel3, double>(image.pixels.data(), w, h, image.Pitch(), false, false, 6.0f);
        EXPECT_TRUE(image.SameBits(before)) << w << "x" << h;
    }
    // Zero or negative sides: nothing happens (and nothing is read).
    GaussianBlur<Pixel3, double>(nullptr, 0, 5, 0, false, false, 3.0f);
    BoxBlur<Pixel3, double>(nullptr, 5, -1, 60, false, false, 3);

    // A constant image stays constant, also at the borders and with a box far wider than the image.
    SBlurImage<Pixel3> constant(10, 10);
    for (Pixel3& p : constant.pixels)
        p = {{0.25f, 0.5f, 0.75f}};
    SBlurImage<Pixel3> gauss = constant, box = constant, wrapped = constant;
    GaussianBlur<Pixel3, double>(gauss.pixels.data(), 10, 10, gauss.Pitch(), false, false, 5.0f);
    BoxBlur<Pixel3, double>(box.pixels.data(), 10, 10, box.Pitch(), false, false, 1001);
    BoxBlur<Pixel3, float>(wrapped.pixels.data(), 10, 10, wrapped.Pitch(), true, true, 1001);
    EXPECT_LT(MaxDifference(gauss, constant), 1e-6f);
    EXPECT_LT(MaxDifference(box, constant), 1e-6f);
    EXPECT_LT(MaxDifference(wrapped, constant), 1e-5f);

    // With wrap X the left edge sees the end of its row; without, it does not.
    SBlurImage<Pixel1> lastColumn(20, 10);
    for (int y = 0; y < 10; ++y)
        lastColumn.C(19, y, 0) = 1.0f;
    SBlurImage<Pixel1> wrapX = lastColumn, clampX = lastColumn;
    GaussianBlur<Pixel1, double>(wrapX.pixels.data(), 20, 10, wrapX.Pitch(), true, false, 2.0f);
    GaussianBlur<Pixel1, double>(clampX.pixels.data(), 20, 10, clampX.Pitch(), false, false, 2.0f);
    const std::vector<float> kernel = GaussianBlurKernel(2.0f, 10);
    EXPECT_NEAR(wrapX.C(0, 5, 0), kernel[3], 1e-6f);
    EXPECT_NEAR(wrapX.C(3, 5, 0), kernel[0], 1e-6f);
    EXPECT_EQ(wrapX.C(4, 5, 0), 0.0f);
    EXPECT_EQ(clampX.C(0, 5, 0), 0.0f);
}

TEST(ImageBlurTest, ApproximateGaussianChoosesItsKernels)
{
    const SBlurImage<Pixel3> source = RandomImage<Pixel3>(40, 30, 5);
    SBlurImage<Pixel3> approx = source, exact = source;
    ApproximateGaussianBlur<Pixel3, double>(approx.pixels.data(), 40, 30, approx.Pitch(), 9.99f);
    GaussianBlur<Pixel3, double>(exact.pixels.data(), 40, 30, exact.Pitch(), false, false, 9.99f);
    EXPECT_TRUE(approx.SameBits(exact));

    SBlurImage<Pixel3> boxes = source;
    approx = source;
    ApproximateGaussianBlur<Pixel3, float>(approx.pixels.data(), 40, 30, approx.Pitch(), 10.0f);
    for (int nBox : {7, 7, 7, 9, 9})
        BoxBlur<Pixel3, float>(boxes.pixels.data(), 40, 30, boxes.Pitch(), false, false, nBox);
    EXPECT_TRUE(approx.SameBits(boxes));
}

TEST(ImageBlurTest, SameBitsOnOneAndEightThreads)
{
    const SBlurImage<Pixel3> source = RandomImage<Pixel3>(64, 48, 6);
    const int nPrevious = omp_get_max_threads();
    std::vector<SBlurImage<Pixel3>> runs;
    for (int nThreads : {1, 8})
    {
        omp_set_num_threads(nThreads);
        SBlurImage<Pixel3> image = source;
        GaussianBlur<Pixel3, double>(image.pixels.data(), 64, 48, image.Pitch(), true, false, 4.0f);
        ApproximateGaussianBlur<Pixel3, float>(image.pixels.data(), 64, 48, image.Pitch(), 12.0f);
        runs.push_back(image);
    }
    omp_set_num_threads(nPrevious);
    EXPECT_TRUE(runs[0].SameBits(runs[1]));
}
