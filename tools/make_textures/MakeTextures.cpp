// make_textures: writes the sample models' texture pictures into FOLDER/samples/textures/, every one drawn here
// from tileable value noise and simple shapes with fixed seeds, so that a second run writes the same bytes:
//   bark_rough.png, bark_rough_normal.png  rough dark bark (deep furrows along the trunk between plates), tiling
//   bark_pale.png, bark_pale_normal.png    smooth pale bark with dark horizontal bands and lenticels, tiling
//   leaf_broad.png                         a broad leaf with its stalk, midrib and veins; alpha outside
//   needles.png                            a twig with a cluster of needles; alpha outside
//   palm_leaflet.png                       a palm frond strip: a rachis with leaflets on both sides; alpha outside
// The pictures' first row (v = 0) is the foot of the bark and the stalk end of the leaves.
//
//   make_textures FOLDER     (./dev samples runs it on the checkout before make_samples)
#include "TileableNoise.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
using TileableNoise::Fractal;

constexpr float c_fPi = 3.14159265f;

struct SColor
{
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
};

SColor Mix(const SColor& a, const SColor& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

SColor Scale(const SColor& c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

float Clamp01(float f)
{
    return std::clamp(f, 0.0f, 1.0f);
}

float SmoothStep(float fEdge0, float fEdge1, float f)
{
    const float t = Clamp01((f - fEdge0) / (fEdge1 - fEdge0));
    return t * t * (3.0f - 2.0f * t);
}

float Fraction(float f)
{
    return f - TileableNoise::Floor(f);
}

BYTE ToByte(float f)
{
    return static_cast<BYTE>(std::lround(Clamp01(f / 255.0f) * 255.0f));
}

// A picture of 8-bit channels (RGB or RGBA), saved as PNG through FreeImage.
class CPicture
{
    public:
        CPicture(int nWidth, int nHeight, bool bAlpha)
            : m_nWidth(nWidth), m_nHeight(nHeight), m_nChannels(bAlpha ? 4 : 3),
              m_vecBytes(static_cast<size_t>(nWidth * nHeight * m_nChannels), 0)
        {
        }
        int Width() const { return m_nWidth; }
        int Height() const { return m_nHeight; }
        // Colour channels 0 to 255; the alpha 0 to 1.
        void Set(int x, int y, const SColor& c, float fAlpha = 1.0f)
        {
            BYTE* p = &m_vecBytes[static_cast<size_t>((y * m_nWidth + x) * m_nChannels)];
            p[0] = ToByte(c.r);
            p[1] = ToByte(c.g);
            p[2] = ToByte(c.b);
            if (m_nChannels == 4)
                p[3] = ToByte(fAlpha * 255.0f);
        }
        bool Save(const std::string& strPath) const
        {
            FIBITMAP* pBitmap = FreeImage_Allocate(m_nWidth, m_nHeight, 8 * m_nChannels);
            if (pBitmap == nullptr)
                return false;
            for (int y = 0; y < m_nHeight; ++y)
            {
                BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
                for (int x = 0; x < m_nWidth; ++x)
                {
                    const BYTE* p = &m_vecBytes[static_cast<size_t>((y * m_nWidth + x) * m_nChannels)];
                    BYTE* q = pLine + m_nChannels * x;
                    q[FI_RGBA_RED] = p[0];
                    q[FI_RGBA_GREEN] = p[1];
                    q[FI_RGBA_BLUE] = p[2];
                    if (m_nChannels == 4)
                        q[FI_RGBA_ALPHA] = p[3];
                }
            }
            const bool bSaved = FreeImage_Save(FIF_PNG, pBitmap, strPath.c_str(), PNG_Z_BEST_COMPRESSION) != 0;
            FreeImage_Unload(pBitmap);
            return bSaved;
        }

    private:
        int m_nWidth;
        int m_nHeight;
        int m_nChannels;
        std::vector<BYTE> m_vecBytes;
};

// A height field over a tiling picture, one value per pixel.
struct SHeightField
{
        int m_nWidth = 0;
        int m_nHeight = 0;
        std::vector<float> m_vecHeights;

        float At(int x, int y) const
        {
            x = TileableNoise::Wrap(x, m_nWidth);
            y = TileableNoise::Wrap(y, m_nHeight);
            return m_vecHeights[static_cast<size_t>(y * m_nWidth + x)];
        }
};

// The tangent-space normal map of a tiling height field (x along u, y along v, z out of the surface), with the
// slopes wrapped across the edges so that the map tiles as its colour map does; fStrength is the height's
// slope scale per pixel.
CPicture NormalMap(const SHeightField& field, float fStrength)
{
    CPicture picture(field.m_nWidth, field.m_nHeight, false);
    for (int y = 0; y < field.m_nHeight; ++y)
        for (int x = 0; x < field.m_nWidth; ++x)
        {
            const float fDx = (field.At(x + 1, y) - field.At(x - 1, y)) * 0.5f * fStrength;
            const float fDy = (field.At(x, y + 1) - field.At(x, y - 1)) * 0.5f * fStrength;
            const float fLength = std::sqrt(fDx * fDx + fDy * fDy + 1.0f);
            picture.Set(x, y,
                        {(-fDx / fLength * 0.5f + 0.5f) * 255.0f, (-fDy / fLength * 0.5f + 0.5f) * 255.0f,
                         (1.0f / fLength * 0.5f + 0.5f) * 255.0f});
        }
    return picture;
}

// A tiling bark: fnSurface gives, at (s, t) in [0, 1), the height and the colour.
void MakeBark(int nSize, const std::function<float(float, float, SColor&)>& fnSurface, CPicture& colour,
              SHeightField& field)
{
    field.m_nWidth = nSize;
    field.m_nHeight = nSize;
    field.m_vecHeights.assign(static_cast<size_t>(nSize * nSize), 0.0f);
    for (int y = 0; y < nSize; ++y)
        for (int x = 0; x < nSize; ++x)
        {
            const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(nSize);
            const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(nSize);
            SColor c;
            field.m_vecHeights[static_cast<size_t>(y * nSize + x)] = fnSurface(s, t, c);
            colour.Set(x, y, c);
        }
}

// About how far (in picture widths) (s, t) lies from the line where the fractal noise crosses its middle value:
// the noise's distance from the middle over the length of its slope, so that lines drawn from it keep one width
// wherever the noise is steep or flat.
float ContourDistance(float s, float t, int32_t nPeriodX, int32_t nPeriodY, int nOctaves, uint32_t uiSeed)
{
    constexpr float h = 1.0f / 1024.0f;
    const float f = Fractal(s, t, nPeriodX, nPeriodY, nOctaves, uiSeed) - 0.5f;
    const float fDs = (Fractal(s + h, t, nPeriodX, nPeriodY, nOctaves, uiSeed) - 0.5f - f) / h;
    const float fDt = (Fractal(s, t + h, nPeriodX, nPeriodY, nOctaves, uiSeed) - 0.5f - f) / h;
    return std::fabs(f) / std::max(std::sqrt(fDs * fDs + fDt * fDt), 1e-3f);
}

// Rough dark bark: long plates along the trunk parted by deep meandering furrows (the contour lines of noise
// stretched along v), finer furrows and short cross cracks on the plates, grey-brown tops over dark furrows.
float RoughBark(float s, float t, SColor& c)
{
    const float fWarp = Fractal(s, t, 4, 4, 3, 11u) - 0.5f;
    const float fMain = ContourDistance(s + 0.07f * fWarp, t, 6, 1, 4, 23u);
    const float fFurrow = 1.0f - SmoothStep(0.003f, 0.03f * (1.1f + fWarp), fMain);
    const float fFine = ContourDistance(s + 0.1f * fWarp, t, 12, 2, 3, 37u);
    const float fFineFurrow = (1.0f - SmoothStep(0.0f, 0.006f, fFine)) * (1.0f - fFurrow);
    const float fCrackLine = std::fabs(2.0f * Fractal(s, t + 0.04f * fWarp, 4, 12, 2, 41u) - 1.0f);
    const float fCrackGate = SmoothStep(0.5f, 0.62f, Fractal(s, t, 6, 6, 2, 53u));
    const float fCrack = (1.0f - SmoothStep(0.0f, 0.05f, fCrackLine)) * fCrackGate * (1.0f - fFurrow);
    const float fFibre = Fractal(s + 0.05f * fWarp, t, 64, 4, 3, 61u);
    const float fGrain = Fractal(s, t, 32, 32, 2, 67u);
    const float fTone = Fractal(s, t, 3, 2, 3, 79u);

    const float fHeight = Clamp01(1.0f - 0.95f * fFurrow - 0.45f * fFineFurrow - 0.35f * fCrack +
                                  0.18f * (fFibre - 0.5f) + 0.08f * (fGrain - 0.5f));
    const SColor cFurrow{20.0f, 14.0f, 10.0f};
    const SColor cPlate = Mix(SColor{70.0f, 56.0f, 44.0f}, SColor{96.0f, 86.0f, 76.0f}, fTone);
    const SColor cTop{124.0f, 116.0f, 104.0f};
    c = Mix(cFurrow, cPlate, SmoothStep(0.05f, 0.6f, fHeight));
    c = Mix(c, cTop, 0.6f * SmoothStep(0.72f, 0.95f, fHeight) * SmoothStep(0.4f, 0.65f, fFibre));
    c = Scale(c, 0.88f + 0.24f * fGrain);
    return fHeight;
}

// Smooth pale bark: a cream-white surface with soft grey mottling, short dark horizontal lenticels and ragged
// dark bands across the trunk (noise stretched along u), slightly rough inside the bands.
float PaleBark(float s, float t, SColor& c)
{
    const float fWarp = Fractal(s, t, 3, 3, 3, 101u) - 0.5f;
    const float fMottle = Fractal(s, t, 4, 6, 4, 113u);
    const float fPeel = SmoothStep(0.6f, 0.8f, Fractal(s, t, 3, 5, 3, 127u));
    const float fLenticelLine = std::fabs(2.0f * Fractal(s, t + 0.03f * fWarp, 3, 36, 2, 131u) - 1.0f);
    const float fLenticelGate = SmoothStep(0.52f, 0.6f, Fractal(s, t, 10, 24, 2, 137u));
    const float fLenticel = (1.0f - SmoothStep(0.0f, 0.07f, fLenticelLine)) * fLenticelGate;
    const float fBandNoise = Fractal(s + 0.1f * fWarp, t, 2, 6, 4, 149u);
    const float fEdge = Fractal(s, t, 24, 24, 2, 151u);
    const float fBand = SmoothStep(0.62f, 0.68f, fBandNoise + 0.12f * (fEdge - 0.5f));
    const float fGrain = Fractal(s, t, 48, 24, 2, 163u);

    const SColor cWhite{228.0f, 224.0f, 212.0f};
    const SColor cGrey{190.0f, 188.0f, 180.0f};
    const SColor cPeel{214.0f, 188.0f, 160.0f};
    const SColor cDark{46.0f, 41.0f, 38.0f};
    c = Mix(cWhite, cGrey, SmoothStep(0.35f, 0.75f, fMottle));
    c = Mix(c, cPeel, 0.6f * fPeel);
    c = Mix(c, cDark, 0.85f * fLenticel);
    c = Mix(c, Scale(cDark, 0.8f + 0.5f * fEdge), fBand);
    c = Scale(c, 0.96f + 0.08f * fGrain);
    return 0.6f + 0.04f * (fGrain - 0.5f) - 0.25f * fLenticel + fBand * (0.25f * (fEdge - 0.5f) - 0.08f);
}

// A picture drawn with nSamples x nSamples samples per pixel (so that every edge is smooth), each sample a colour
// and a coverage; shapes are painted over one another in order.
class CCanvas
{
    public:
        CCanvas(int nWidth, int nHeight, int nSamples)
            : m_nWidth(nWidth), m_nHeight(nHeight), m_nSamples(nSamples),
              m_vecSamples(static_cast<size_t>(nWidth * nHeight * nSamples * nSamples))
        {
        }
        int Width() const { return m_nWidth; }
        int Height() const { return m_nHeight; }

        // Paints every sample within the box (pixel units) that fnShape covers: it gets the sample's position
        // in pixels and answers its coverage (0 to 1) and colour.
        void Paint(float fMinX, float fMinY, float fMaxX, float fMaxY,
                   const std::function<float(float, float, SColor&)>& fnShape)
        {
            const int nSampleWidth = m_nWidth * m_nSamples;
            const int nSampleHeight = m_nHeight * m_nSamples;
            const float fScale = static_cast<float>(m_nSamples);
            const int i0 = std::max(0, static_cast<int>(fMinX * fScale) - 1);
            const int j0 = std::max(0, static_cast<int>(fMinY * fScale) - 1);
            const int i1 = std::min(nSampleWidth - 1, static_cast<int>(fMaxX * fScale) + 1);
            const int j1 = std::min(nSampleHeight - 1, static_cast<int>(fMaxY * fScale) + 1);
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i)
                {
                    SColor c;
                    const float fCover = fnShape((static_cast<float>(i) + 0.5f) / fScale,
                                                 (static_cast<float>(j) + 0.5f) / fScale, c);
                    if (fCover <= 0.0f)
                        continue;
                    SSample& sSample = m_vecSamples[static_cast<size_t>(j * nSampleWidth + i)];
                    const float a = Clamp01(fCover);
                    const float fAlpha = a + sSample.m_fAlpha * (1.0f - a);
                    const float fOld = sSample.m_fAlpha * (1.0f - a) / fAlpha;
                    sSample.m_cColour = Mix(c, sSample.m_cColour, fOld);
                    sSample.m_fAlpha = fAlpha;
                }
        }

        // The pixels: each the mean of its samples; a pixel's colour is its covered samples' colour, and a
        // pixel nothing covers takes cEmpty, so that filtering at the shapes' edges blends towards their
        // colour and not towards black.
        CPicture Resolve(const SColor& cEmpty) const
        {
            CPicture picture(m_nWidth, m_nHeight, true);
            const int nSampleWidth = m_nWidth * m_nSamples;
            const float fCount = static_cast<float>(m_nSamples * m_nSamples);
            for (int y = 0; y < m_nHeight; ++y)
                for (int x = 0; x < m_nWidth; ++x)
                {
                    SColor cSum;
                    float fAlpha = 0.0f;
                    for (int j = 0; j < m_nSamples; ++j)
                        for (int i = 0; i < m_nSamples; ++i)
                        {
                            const SSample& s = m_vecSamples[static_cast<size_t>((y * m_nSamples + j) * nSampleWidth +
                                                                                 x * m_nSamples + i)];
                            cSum = {cSum.r + s.m_cColour.r * s.m_fAlpha, cSum.g + s.m_cColour.g * s.m_fAlpha,
                                    cSum.b + s.m_cColour.b * s.m_fAlpha};
                            fAlpha += s.m_fAlpha;
                        }
                    const SColor c = fAlpha > 0.0f ? Scale(cSum, 1.0f / fAlpha) : cEmpty;
                    picture.Set(x, y, c, fAlpha / fCount);
                }
            return picture;
        }

    private:
        // The colour of what covers the sample, and how much of it is covered.
        struct SSample
        {
                SColor m_cColour;
                float m_fAlpha = 0.0f;
        };
        int m_nWidth;
        int m_nHeight;
        int m_nSamples;
        std::vector<SSample> m_vecSamples;
};

// A blade: a shape along a gently bent line from its base, fnHalfWidth giving its half width (pixels) at each
// fraction t of its length, fnColour its colour at t and at the fraction across (-1 to 1).
struct SBlade
{
        float m_fBaseX = 0.0f;
        float m_fBaseY = 0.0f;
        float m_fAngle = 0.0f; // radians from +y (up the picture), positive to +x
        float m_fLength = 1.0f;
        float m_fBend = 0.0f; // sideways offset at the middle, a fraction of the length (positive to the blade's +x)
        std::function<float(float)> m_fnHalfWidth;
        std::function<SColor(float, float)> m_fnColour;
};

void PaintBlade(CCanvas& canvas, const SBlade& sBlade, float fMaxHalfWidth)
{
    const float dx = std::sin(sBlade.m_fAngle);
    const float dy = std::cos(sBlade.m_fAngle);
    const float nx = dy;
    const float ny = -dx;
    const float fReach = std::fabs(sBlade.m_fBend) * sBlade.m_fLength + fMaxHalfWidth + 1.0f;
    const float x1 = sBlade.m_fBaseX + dx * sBlade.m_fLength;
    const float y1 = sBlade.m_fBaseY + dy * sBlade.m_fLength;
    canvas.Paint(std::min(sBlade.m_fBaseX, x1) - fReach, std::min(sBlade.m_fBaseY, y1) - fReach,
                 std::max(sBlade.m_fBaseX, x1) + fReach, std::max(sBlade.m_fBaseY, y1) + fReach,
                 [&](float x, float y, SColor& c)
                 {
                     const float qx = x - sBlade.m_fBaseX;
                     const float qy = y - sBlade.m_fBaseY;
                     const float t = (qx * dx + qy * dy) / sBlade.m_fLength;
                     if (t < 0.0f || t > 1.0f)
                         return 0.0f;
                     const float fAcross = qx * nx + qy * ny - sBlade.m_fBend * sBlade.m_fLength * 4.0f * t * (1.0f - t);
                     const float fHalf = sBlade.m_fnHalfWidth(t);
                     if (fHalf <= 0.0f || std::fabs(fAcross) > fHalf)
                         return 0.0f;
                     c = sBlade.m_fnColour(t, fAcross / fHalf);
                     return 1.0f;
                 });
}

// A random value in [0, 1) for item n of a kind.
float Random(uint32_t uiKind, int n)
{
    return TileableNoise::Lattice(n, 0, uiKind);
}

// A broad leaf (v from the stalk at the foot to the pointed tip): an ovate blade, widest below its middle, with
// a finely toothed edge, a pale midrib and pale side veins running out towards the tip, on a short stalk.
CPicture BroadLeaf(int nSize)
{
    CCanvas canvas(nSize, nSize, 4);
    const float fSize = static_cast<float>(nSize);
    const SColor cLeaf{62.0f, 112.0f, 34.0f};
    canvas.Paint(0.0f, 0.0f, fSize, fSize,
                 [&](float x, float y, SColor& c)
                 {
                     const float v = y / fSize;
                     const float u = (x / fSize - 0.5f) * 2.0f;
                     const float fStalk = 0.012f + 0.006f * (1.0f - v / 0.12f);
                     if (v < 0.12f)
                     {
                         if (std::fabs(u) >= fStalk)
                             return 0.0f;
                         c = SColor{112.0f, 122.0f, 52.0f};
                         return 1.0f;
                     }
                     const float t = (v - 0.1f) / 0.88f;
                     if (t > 1.0f)
                         return 0.0f;
                     const float fTooth = 1.0f - 0.035f * std::fabs(2.0f * Fraction(t * 30.0f) - 1.0f);
                     const float fHalf =
                         0.8f * std::pow(std::sin(c_fPi * std::pow(std::max(t, 0.0f), 0.9f)), 0.7f) * fTooth;
                     const float a = std::fabs(u);
                     if (a >= std::max(fHalf, fStalk))
                         return 0.0f;
                     const float fEdge = a / std::max(fHalf, 1e-3f);
                     const float fMottle = Fractal(x / fSize, y / fSize, 8, 8, 4, 211u);
                     c = Mix(cLeaf, SColor{92.0f, 140.0f, 44.0f}, 0.5f * (1.0f - fEdge) + 0.3f * t);
                     c = Scale(c, 0.85f + 0.3f * fMottle);
                     // Side veins leave the midrib every 1/11 of the length and run out towards the tip.
                     const float fVeinPhase = Fraction((v - 0.55f * a) * 11.0f);
                     const float fVeinLine = std::min(fVeinPhase, 1.0f - fVeinPhase);
                     const float fSide = (1.0f - SmoothStep(0.015f, 0.045f, fVeinLine)) * (1.0f - SmoothStep(0.75f, 0.95f, fEdge));
                     c = Mix(c, SColor{128.0f, 160.0f, 70.0f}, 0.55f * fSide);
                     const float fRib = 0.022f * (1.0f - t) + 0.006f;
                     c = Mix(c, SColor{150.0f, 176.0f, 82.0f}, 1.0f - SmoothStep(fRib * 0.6f, fRib, a));
                     // The rim a shade darker.
                     c = Scale(c, 1.0f - 0.25f * SmoothStep(0.85f, 1.0f, fEdge));
                     return 1.0f;
                 });
    return canvas.Resolve(cLeaf);
}

// A needle cluster: a brown twig up the middle with about a hundred needles leaving it on both sides towards the
// tip, those behind the twig darker, each tapering to a point.
CPicture Needles(int nSize)
{
    CCanvas canvas(nSize, nSize, 4);
    const float fSize = static_cast<float>(nSize);
    const SColor cNeedle{34.0f, 76.0f, 40.0f};
    const SColor cTip{70.0f, 116.0f, 58.0f};
    constexpr int nNeedles = 110;
    const auto fnNeedle = [&](int n, bool bBehind)
    {
        const float v = 0.03f + 0.9f * (static_cast<float>(n) + Random(307u, n)) / static_cast<float>(nNeedles);
        const float fSide = Random(311u, n) < 0.5f ? -1.0f : 1.0f;
        SBlade sBlade;
        sBlade.m_fBaseX = 0.5f * fSize + 0.02f * fSize * std::sin(v * 5.0f);
        sBlade.m_fBaseY = v * fSize;
        sBlade.m_fAngle = fSide * (0.55f + 0.5f * Random(313u, n));
        sBlade.m_fLength = fSize * (0.26f + 0.14f * Random(317u, n)) * (1.0f - 0.4f * v);
        sBlade.m_fBend = fSide * 0.04f * (Random(331u, n) - 0.3f);
        const float fWidth = 0.0075f * fSize;
        sBlade.m_fnHalfWidth = [fWidth](float t) { return fWidth * (1.0f - 0.85f * t * t); };
        const float fShade = (bBehind ? 0.62f : 0.9f) + 0.2f * Random(337u, n);
        sBlade.m_fnColour = [&, fShade](float t, float fAcross)
        { return Scale(Mix(cNeedle, cTip, t), fShade * (1.05f - 0.25f * fAcross * fAcross)); };
        PaintBlade(canvas, sBlade, fWidth);
    };
    for (int n = 0; n < nNeedles; ++n)
        if (Random(353u, n) < 0.4f)
            fnNeedle(n, true);
    SBlade sTwig;
    sTwig.m_fBaseX = 0.5f * fSize;
    sTwig.m_fBaseY = 0.0f;
    sTwig.m_fLength = 0.95f * fSize;
    sTwig.m_fBend = 0.0f;
    sTwig.m_fnHalfWidth = [fSize](float t) { return fSize * (0.012f - 0.007f * t); };
    sTwig.m_fnColour = [](float t, float fAcross)
    { return Scale(Mix(SColor{100.0f, 72.0f, 44.0f}, SColor{120.0f, 110.0f, 60.0f}, t), 1.1f - 0.35f * fAcross * fAcross); };
    PaintBlade(canvas, sTwig, 0.012f * fSize);
    for (int n = 0; n < nNeedles; ++n)
        if (Random(353u, n) >= 0.4f)
            fnNeedle(n, false);
    return canvas.Resolve(cNeedle);
}

// A palm frond strip: a pale rachis up the middle and pairs of long narrow leaflets leaving it towards the tip,
// longest below the middle and shorter towards both ends, each with a pale midline.
CPicture PalmLeaflet(int nWidth, int nHeight)
{
    CCanvas canvas(nWidth, nHeight, 4);
    const float fWidth = static_cast<float>(nWidth);
    const float fHeight = static_cast<float>(nHeight);
    const SColor cLeaflet{52.0f, 104.0f, 40.0f};
    constexpr int nPairs = 30;
    for (int n = 0; n < nPairs; ++n)
        for (int nSide = 0; nSide < 2; ++nSide)
        {
            const int k = 2 * n + nSide;
            const float fSide = nSide == 0 ? -1.0f : 1.0f;
            const float v = 0.04f + 0.92f * (static_cast<float>(n) + 0.3f * Random(401u, k)) / static_cast<float>(nPairs);
            SBlade sBlade;
            sBlade.m_fBaseX = 0.5f * fWidth;
            sBlade.m_fBaseY = v * fHeight;
            sBlade.m_fAngle = fSide * (1.0f + 0.12f * Random(409u, k) - 0.25f * v);
            const float fProfile = 0.45f + 0.55f * std::sin(c_fPi * std::min(1.0f, 0.15f + v * 0.95f));
            sBlade.m_fLength = 0.49f * fWidth * fProfile / std::max(0.4f, std::fabs(std::sin(sBlade.m_fAngle)));
            sBlade.m_fBend = -fSide * 0.06f;
            const float fHalf = 0.03f * fWidth * (0.7f + 0.3f * fProfile);
            sBlade.m_fnHalfWidth = [fHalf](float t) { return fHalf * std::pow(std::sin(c_fPi * (0.08f + 0.92f * t)), 0.6f); };
            const float fShade = 0.85f + 0.25f * Random(419u, k);
            sBlade.m_fnColour = [&, fShade](float t, float fAcross)
            {
                const SColor c = Mix(cLeaflet, SColor{88.0f, 134.0f, 52.0f}, 0.5f * t);
                const float fMid = 1.0f - SmoothStep(0.08f, 0.22f, std::fabs(fAcross));
                return Scale(Mix(c, SColor{150.0f, 170.0f, 90.0f}, 0.5f * fMid), fShade * (1.0f - 0.2f * fAcross * fAcross));
            };
            PaintBlade(canvas, sBlade, fHalf);
        }
    SBlade sRachis;
    sRachis.m_fBaseX = 0.5f * fWidth;
    sRachis.m_fBaseY = 0.0f;
    sRachis.m_fLength = 0.99f * fHeight;
    sRachis.m_fnHalfWidth = [fWidth](float t) { return fWidth * (0.018f - 0.012f * t); };
    sRachis.m_fnColour = [](float t, float fAcross)
    { return Scale(Mix(SColor{150.0f, 136.0f, 78.0f}, SColor{120.0f, 140.0f, 64.0f}, t), 1.1f - 0.3f * fAcross * fAcross); };
    PaintBlade(canvas, sRachis, 0.018f * fWidth);
    return canvas.Resolve(cLeaflet);
}

bool Write(const CPicture& picture, const std::filesystem::path& folder, const char* szName)
{
    const std::filesystem::path path = folder / szName;
    if (!picture.Save(path.string()))
    {
        std::fprintf(stderr, "make_textures: %s not written\n", path.string().c_str());
        return false;
    }
    std::printf("samples/textures/%s\n", szName);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_textures FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "samples" / "textures";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "make_textures: %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    FreeImage_Initialise(FALSE);
    constexpr int nBark = 512;
    bool bGood = true;
    {
        CPicture colour(nBark, nBark, false);
        SHeightField field;
        MakeBark(nBark, RoughBark, colour, field);
        bGood = Write(colour, folder, "bark_rough.png") && bGood;
        bGood = Write(NormalMap(field, 10.0f), folder, "bark_rough_normal.png") && bGood;
    }
    {
        CPicture colour(nBark, nBark, false);
        SHeightField field;
        MakeBark(nBark, PaleBark, colour, field);
        bGood = Write(colour, folder, "bark_pale.png") && bGood;
        bGood = Write(NormalMap(field, 6.0f), folder, "bark_pale_normal.png") && bGood;
    }
    bGood = Write(BroadLeaf(256), folder, "leaf_broad.png") && bGood;
    bGood = Write(Needles(256), folder, "needles.png") && bGood;
    bGood = Write(PalmLeaflet(256, 512), folder, "palm_leaflet.png") && bGood;
    FreeImage_DeInitialise();
    return bGood ? 0 : 1;
}
