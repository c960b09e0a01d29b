#pragma once
// Separable in-place blurs of images held as rows of float pixels. pitch is the byte distance between rows;
// wrap X and wrap Y make the edges wrap around instead of repeating the edge pixel. Products of a weight and
// a channel are formed in single precision and summed in TAccumulator. Instances exist for SBlurPixel<3>
// with double and with float, and SBlurPixel<1> with double. Callable from any thread; each pass runs as one
// OpenMP loop over the lines.
#include <vector>

template <int N>
struct SBlurPixel
{
        float c[N];
};

// Gaussian with standard deviation size / 2. Sizes below 0.00001 leave the image as it is.
template <typename TPixel, typename TAccumulator>
void GaussianBlur(TPixel* pPixels, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY, float fSize);

// Moving average of nBoxSize taps (odd, at least 3), horizontally then vertically.
template <typename TPixel, typename TAccumulator>
void BoxBlur(TPixel* pPixels, int nWidth, int nHeight, int nPitch, bool bWrapX, bool bWrapY, int nBoxSize);

// An exact Gaussian below size 10, five box blurs of matching variance from 10 on; no wrapping.
template <typename TPixel, typename TAccumulator>
void ApproximateGaussianBlur(TPixel* pPixels, int nWidth, int nHeight, int nPitch, float fSize);

// The normalised Gaussian kernel of GaussianBlur (2R + 1 taps) for lines of at least nLimit pixels, nLimit
// being the smaller image side.
std::vector<float> GaussianBlurKernel(float fSize, int nLimit);

#define GROVANITH_DECLARE_BLUR(TPixel, TAccumulator)                                                           \
    extern template void GaussianBlur<TPixel, TAccumulator>(TPixel*, int, int, int, bool, bool, float);       \
    extern template void BoxBlur<TPixel, TAccumulator>(TPixel*, int, int, int, bool, bool, int);              \
    extern template void ApproximateGaussianBlur<TPixel, TAccumulator>(TPixel*, int, int, int, float);
GROVANITH_DECLARE_BLUR(SBlurPixel<3>, double)
GROVANITH_DECLARE_BLUR(SBlurPixel<3>, float)
GROVANITH_DECLARE_BLUR(SBlurPixel<1>, double)
#undef GROVANITH_DECLARE_BLUR
