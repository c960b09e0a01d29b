#include "geometry/RectanglePacker.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace RectanglePacker
{
// The rectangle's texel size at a scale (texels squared per unit of weight), one texel at least and the
// square's side at most.
void SizeAtScale(const SLayoutRectangle& rect, double fScale, int32_t nWidthLimit, int32_t nHeightLimit,
                 int32_t& nWidth, int32_t& nHeight)
{
    const double fArea = std::max(rect.Weight, 0.0) * fScale;
    const double fAspect = std::clamp(rect.Aspect, 1e-3, 1e3);
    nWidth = int32_t(std::clamp(std::floor(std::sqrt(fArea * fAspect)), 1.0, double(nWidthLimit)));
    nHeight = int32_t(std::clamp(std::floor(std::sqrt(fArea / fAspect)), 1.0, double(nHeightLimit)));
}

// Rows from the bottom, filled left to right in the order given (tallest first). Answers whether all fit; with
// bPlace the positions are stored, also of those that fit when not all do.
bool LayOut(std::vector<SLayoutRectangle>& vecRectangles, const std::vector<size_t>& vecOrder, double fScale,
            int32_t nAreaWidth, int32_t nAreaHeight, int32_t nGutter, bool bPlace)
{
    int64_t nX = 0;
    int64_t nY = 0;
    int64_t nRowHeight = 0;
    bool bAll = true;
    for (size_t n : vecOrder)
    {
        SLayoutRectangle& rect = vecRectangles[n];
        int32_t nWidth = 0;
        int32_t nHeight = 0;
        SizeAtScale(rect, fScale, nAreaWidth, nAreaHeight, nWidth, nHeight);
        if (nX > 0 && nX + nWidth > nAreaWidth)
        {
            nY += nRowHeight + nGutter;
            nX = 0;
            nRowHeight = 0;
        }
        const bool bFits = nX + nWidth <= nAreaWidth && nY + nHeight <= nAreaHeight;
        if (!bFits)
        {
            bAll = false;
            if (!bPlace)
                return false;
        }
        if (bPlace)
        {
            rect.Placed = bFits;
            rect.X = bFits ? int32_t(nX) : 0;
            rect.Y = bFits ? int32_t(nY) : 0;
            rect.Width = bFits ? nWidth : 0;
            rect.Height = bFits ? nHeight : 0;
        }
        if (bFits)
        {
            nX += nWidth + nGutter;
            nRowHeight = std::max<int64_t>(nRowHeight, nHeight);
        }
    }
    return bAll;
}
} // namespace RectanglePacker

using namespace RectanglePacker;

bool PackRectangles(std::vector<SLayoutRectangle>& vecRectangles, int32_t nWidth, int32_t nHeight, int32_t nGutter)
{
    nWidth = std::max(nWidth, 1);
    nHeight = std::max(nHeight, 1);
    nGutter = std::max(nGutter, 0);
    double fTotal = 0.0;
    for (SLayoutRectangle& rect : vecRectangles)
    {
        if (!std::isfinite(rect.Weight) || rect.Weight < 0.0)
            rect.Weight = 0.0;
        if (!std::isfinite(rect.Aspect) || rect.Aspect <= 0.0)
            rect.Aspect = 1.0;
        fTotal += rect.Weight;
    }
    if (vecRectangles.empty())
        return true;

    // Tallest first, ties in the given order: rows then waste little height.
    std::vector<size_t> vecOrder(vecRectangles.size());
    std::iota(vecOrder.begin(), vecOrder.end(), size_t(0));
    std::stable_sort(vecOrder.begin(), vecOrder.end(), [&](size_t a, size_t b) {
        return vecRectangles[a].Weight / vecRectangles[a].Aspect > vecRectangles[b].Weight / vecRectangles[b].Aspect;
    });

    // The scale at which the rectangles would exactly tile the area bounds it from above; halving finds one
    // that fits, then bisection in the logarithm the largest.
    const double fSquare = double(nWidth) * double(nHeight);
    double fHigh = fTotal > 0.0 ? fSquare / fTotal : 1.0;
    double fLow = fHigh;
    int nHalvings = 0;
    while (!LayOut(vecRectangles, vecOrder, fLow, nWidth, nHeight, nGutter, false))
    {
        fLow *= 0.5;
        if (++nHalvings > 80 || fLow <= 0.0)
        {
            // Not even one texel each fits: place what fits at the smallest scale.
            LayOut(vecRectangles, vecOrder, 0.0, nWidth, nHeight, nGutter, true);
            return false;
        }
    }
    if (nHalvings > 0)
    {
        fHigh = fLow * 2.0;
        for (int i = 0; i < 24; ++i)
        {
            const double fMid = std::sqrt(fLow * fHigh);
            if (LayOut(vecRectangles, vecOrder, fMid, nWidth, nHeight, nGutter, false))
                fLow = fMid;
            else
                fHigh = fMid;
        }
    }
    LayOut(vecRectangles, vecOrder, fLow, nWidth, nHeight, nGutter, true);
    return true;
}
