#include "imaging/ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Index j of a line of n pixels under the edge rule: wrapped around, or the edge pixel repeated. Every index
// is reduced fully, so a window wider than the line stays inside it.
inline int64_t BlurEdgeIndex(int64_t j, int64_t n, bool bWrap)
{
    if (j >= 0 && j < n)
        return j;
    if (bWrap)
    {
        j %= n;
        return j < 0 ? j + n : j;
    }
    return j < 0 ? 0 : n - 1;
}

// One row or column: n pixels stride bytes apart from base.
template <typename TPixel>
struct SBlurLine
{
        char* pBase;
        int64_t nStride;
        int64_t n;
        bool bWrap;

        TPixel Read(int64_t j) const
        {
            TPixel pixel;
            std::memcpy(&pixel, pBase + nStride * BlurEdgeIndex(j, n, bWrap), sizeof(TPixel));
            return pixel;
        }
        void Write(int64_t j, const TPixel& pixel) const { std::memcpy(pBase + nStride * j, &pixel, sizeof(TPixel)); }
};

template <typename TPixel>
constexpr int BlurChannels = int(sizeof(TPixel) / sizeof(float));

template <typename TPixel, typename TAccumulator>
void GaussianBlurLine(const SBlurLine<TPixel>& line, const std::vector<float>& vecKernel)
{
    constexpr int N = BlurChannels<TPixel>;
    const int64_t nTaps = int64_t(vecKernel.size());
    const int64_t nRadius = (nTaps - 1) / 2;
    const int64_t nRing = nTaps + 2;
    std::vector<TPixel> ring(static_cast<size_t>(nRing));
    for (int64_t k = 0; k < nTaps; ++k)
        ring[size_t(k)] = line.Read(k - nRadius);
    int64_t nStart = 0;
    for (int64_t x = 0; x < line.n; ++x)
    {
        TAccumulator sum[N] = {};
        int64_t slot = nStart;
        for (int64_t k = 0; k < nTaps; ++k)
        {
            const float fWeight = vecKernel[size_t(k)];
            const TPixel& v = ring[size_t(slot)];
            for (int ch = 0; ch < N; ++ch)
            {
                const float fProduct = fWeight * v.c[ch];
                sum[ch] += TAccumulator(fProduct);
            }
            if (++slot == nRing)
                slot = 0;
        }
        TPixel out;
        for (int ch = 0; ch < N; ++ch)
            out.c[ch] = float(sum[ch]);
        line.Write(x, out);
        // Read after the write: with wrapping, a pixel from the start of the line comes in as blurred.
        ring[size_t((nStart + nTaps) % nRing)] = line.Read(x + nRadius + 1);
        if (++nStart == nRing)
            nStart = 0;
    }
}

template <typename TPixel, typename TAccumulator>
void BoxBlurLine(const SBlurLine<TPixel>& line, int64_t nBox)
{
    constexpr int N = BlurChannels<TPixel>;
    const int64_t nRadius = nBox / 2;
    const int64_t nRing = nBox + 2;
    std::vector<TPixel> ring(static_cast<size_t>(nRing));
    TAccumulator sum[N] = {};
    for (int64_t k = 0; k < nBox; ++k)
    {
        ring[size_t(k)] = line.Read(k - nRadius);
        for (int ch = 0; ch < N; ++ch)
            sum[ch] += TAccumulator(ring[size_t(k)].c[ch]);
    }
    const TAccumulator scale = TAccumulator(1) / TAccumulator(nBox);
    int64_t nStart = 0;
    for (int64_t x = 0; x < line.n; ++x)
    {
        TPixel out;
        for (int ch = 0; ch < N; ++ch)
            out.c[ch] = float(sum[ch] * scale);
        line.Write(x, out);
        // The window of x + 1 ends at x + nBox - nRadius (x + nRadius + 1 for the odd sizes in use).
        const TPixel entering = line.Read(x + nBox - nRadius);
        const TPixel& oldest = ring[size_t(nStart)];
        for (int ch = 0; ch < N; ++ch)
        {
            const float fDifference = entering.c[ch] - oldest.c[ch];
            sum[ch] += TAccumulator(fDifference);
        }
        ring[size_t((nStart + nBox) % nRing)] = entering;
        if (++nStart == nRing)
            nStart = 0;
    }
}

template <typename TPixel>
bool IsBlurImageValid(const TPixel* pPixels, int nWidth, int nHeight, int nPitch)
{
    return pPixels != nullptr && nWidth > 0 && nHeight > 0 && int64_t(nPitch) >= int64_t(nWidth) * int64_t(sizeof(TPixel));
}

// Horizontal pass over the rows, then vertical pass over the columns; each line is independent.
template <typename TPixel, typename TLineFunction>
void BlurBothPasses(TPixel* pPixels, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY,
                    const TLineFunction& lineFunction)
{
    char* pBytes = reinterpret_cast<char*>(pPixels);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nHeight; ++y)
        lineFunction(SBlurLine<TPixel>{pBytes + int64_t(y) * nPitch, int64_t(sizeof(TPixel)), nWidth, bWrapX});
#pragma omp parallel for schedule(static)
    for (int x = 0; x < nWidth; ++x)
        lineFunction(SBlurLine<TPixel>{pBytes + int64_t(x) * int64_t(sizeof(TPixel)), int64_t(nPitch), nHeight, bWrapY});
}
} // namespace

std::vector<float> GaussianBlurKernel(float fSize, int nLimit)
{
    const float fSigma = 0.5f * fSize;
    const int nMaxHalf = std::max(nLimit, 1);
    const float fNorm = std::sqrt(2.0f * 3.14159265358979323846f * fSigma * fSigma);
    std::vector<float> half;
    for (int i = 0; i < nMaxHalf; ++i)
    {
        const float e = -float(i) * float(i) / (2.0f * fSigma * fSigma);
        if (e < -10.0f)
            break;
        half.push_back(std::exp(e) / fNorm);
    }
    float fSum = 0.0f;
    for (size_t i = 1; i < half.size(); ++i)
        fSum += half[i];
    fSum = half[0] + 2.0f * fSum;
    for (float& w : half)
        w /= fSum;
    const int n = int(half.size());
    std::vector<float> kernel(size_t(2 * n - 1));
    for (int k = 0; k < 2 * n - 1; ++k)
        kernel[size_t(k)] = half[size_t(std::abs(k - (n - 1)))];
    return kernel;
}

template <typename TPixel, typename TAccumulator>
void GaussianBlur(TPixel* pPixels, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY, float fSize)
{
    if (!(fSize >= 0.00001f) || !IsBlurImageValid(pPixels, nWidth, nHeight, nPitch))
        return;
    const int nLimit = std::min(nWidth, nHeight);
    const std::vector<float> kernel = GaussianBlurKernel(fSize, nLimit < 2 ? 1 : nLimit);
    BlurBothPasses(pPixels, nWidth, nHeight, nPitch, bWrapX, bWrapY,
                   [&kernel](const SBlurLine<TPixel>& line) { GaussianBlurLine<TPixel, TAccumulator>(line, kernel); });
}

template <typename TPixel, typename TAccumulator>
void BoxBlur(TPixel* pPixels, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY, int nBoxSize)
{
    if (nBoxSize < 1 || !IsBlurImageValid(pPixels, nWidth, nHeight, nPitch))
        return;
    const int64_t nBox = nBoxSize;
    BlurBothPasses(pPixels, nWidth, nHeight, nPitch, bWrapX, bWrapY,
                   [nBox](const SBlurLine<TPixel>& line) { BoxBlurLine<TPixel, TAccumulator>(line, nBox); });
}

template <typename TPixel, typename TAccumulator>
void ApproximateGaussianBlur(TPixel* pPixels, int nWidth, int nHeight, int nPitch, float fSize)
{
    if (!(fSize >= 0.00001f))
        return;
    if (fSize < 10.0f)
    {
        GaussianBlur<TPixel, TAccumulator>(pPixels, nWidth, nHeight, nPitch, false, false, fSize);
        return;
    }
    // Five box widths whose variances add up to sigma^2, the lower width for the first m of them.
    const float fSigma = fSize / 2.0f;
    const float fVariance12 = 12.0f * fSigma * fSigma;
    const int w = int(std::sqrt(fVariance12 / 5.0f + 1.0f));
    const int wl = (w % 2 == 1) ? w : w - 1;
    const int wu = wl + 2;
    const float fWl = float(wl);
    const int m = int((fVariance12 - 5.0f * fWl * fWl - 20.0f * fWl - 15.0f) / (-4.0f * fWl - 4.0f) + 0.5f);
    for (int i = 1; i <= 5; ++i)
    {
        int nSize = m >= i ? wl : wu;
        if (nSize < 2)
            continue;
        if (nSize % 2 == 0)
            ++nSize;
        BoxBlur<TPixel, TAccumulator>(pPixels, nWidth, nHeight, nPitch, false, false, nSize);
    }
}

#define GROVANITH_INSTANTIATE_BLUR(TPixel, TAccumulator)                                                       \
    template void GaussianBlur<TPixel, TAccumulator>(TPixel*, int, int, int, bool, bool, float);              \
    template void BoxBlur<TPixel, TAccumulator>(TPixel*, int, int, int, bool, bool, int);                     \
    template void ApproximateGaussianBlur<TPixel, TAccumulator>(TPixel*, int, int, int, float);
GROVANITH_INSTANTIATE_BLUR(SBlurPixel<3>, double)
GROVANITH_INSTANTIATE_BLUR(SBlurPixel<3>, float)
GROVANITH_INSTANTIATE_BLUR(SBlurPixel<1>, double)
#undef GROVANITH_INSTANTIATE_BLUR
