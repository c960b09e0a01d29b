#include "render/TextureMapPictures.h"

#include "assets/MaterialRecords.h"
#include "oxacommon/CohesionNoise.h"

#include <FreeImage.h>
#include <algorithm>
#include <cmath>

namespace
{
// Colours are 0xAARRGGBB: byte i of a colour (blue first) applies to byte i of a pixel.
struct SMapPictureColors
{
        float afLow[3];
        float afHigh[3];

        SMapPictureColors(uint32_t nLow, uint32_t nHigh)
        {
            for (int i = 0; i < 3; ++i)
            {
                afLow[i] = static_cast<float>((nLow >> (8 * i)) & 0xffu) / 255.0f;
                afHigh[i] = static_cast<float>((nHigh >> (8 * i)) & 0xffu) / 255.0f;
            }
        }
        float Channel(int i, float k) const { return afLow[i] + k * (afHigh[i] - afLow[i]); }
};

float ClampMapUnit(float f)
{
    return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
}

// What one generated pixel's curve position t is made from.
struct SMapPictureSource
{
        int nType = 1;
        float fCenterX = 0.0f;
        float fCenterY = 0.0f;
        float fCos = 1.0f; // linear direction
        float fSin = 0.0f;
        float fLength = 1.0f; // linear length or radial radius
        FastNoiseLite sNoise;

        float PositionAt(float x, float y) const
        {
            const float dx = x - fCenterX;
            const float dy = y - fCenterY;
            switch (nType)
            {
            case 1:
                return (dx * fCos + dy * fSin) / fLength;
            case 2:
                return std::sqrt(dx * dx + dy * dy) / fLength;
            default:
                return 0.7f * EvaluateNoise(sNoise, dx, dy) + 0.5f;
            }
        }
};

SMapPictureSource MakeMapPictureSource(const SMapGeneration& generation)
{
    constexpr float fEdge = static_cast<float>(c_nGeneratedMapSize);
    SMapPictureSource s;
    s.nType = generation.Type == 1 || generation.Type == 2 ? generation.Type : 3;
    if (s.nType == 1)
    {
        const float fAngle = generation.Linear.Angle * 0.017453292f;
        s.fCenterX = generation.Linear.CenterX * fEdge;
        s.fCenterY = generation.Linear.CenterY * fEdge;
        s.fCos = std::cos(fAngle);
        s.fSin = std::sin(fAngle);
        s.fLength = std::max(fEdge * generation.Linear.Distance, 0.00001f);
    }
    else if (s.nType == 2)
    {
        s.fCenterX = generation.Radial.CenterX * fEdge;
        s.fCenterY = generation.Radial.CenterY * fEdge;
        s.fLength = std::max(fEdge * generation.Radial.Distance, 0.00001f);
    }
    else
    {
        s.fCenterX = generation.Noise.CenterX * fEdge;
        s.fCenterY = generation.Noise.CenterY * fEdge;
        FastNoiseLite& n = s.sNoise;
        n.m_nSeed = generation.Noise.Seed;
        n.m_fFrequency = 0.01f / std::max(generation.Noise.Scale, 0.0001f) * 1.63f;
        n.m_eNoiseType = NOISE_VALUE_CUBIC;
        n.m_eFractalType = FRACTAL_FBM;
        n.m_nOctaves = 4;
        n.m_fLacunarity = 2.0f;
        n.m_fGain = 0.5f;
        n.m_fWeightedStrength = 0.0f;
        n.m_fPingPongStrength = 2.0f;
        n.m_fFractalBounding = 1.0f / 1.875f;
        n.m_eCellularDistanceFunction = CELLULAR_DISTANCE_EUCLIDEAN;
        n.m_eCellularReturnType = CELLULAR_RETURN_DISTANCE;
        n.m_fCellularJitterModifier = 1.0f;
        n.m_fDomainWarpAmp = 1.0f;
    }
    return s;
}

// The height picture of a generated normal map made into the normal map: each pixel's normal from the height
// differences of its neighbours (edges clamped), flatter the larger the picture's relief; alpha 0.
ImageBitmapPtr MakeNormalMapFromHeight(FIBITMAP* pHeight)
{
    constexpr int nEdge = static_cast<int>(c_nGeneratedMapSize);
    ImageBitmapPtr pNormals(FreeImage_Allocate(nEdge, nEdge, 32));
    if (!pNormals)
        return nullptr;
    FIBITMAP* pOut = pNormals.get();
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nEdge; ++y)
    {
        const float* pBelow = reinterpret_cast<const float*>(FreeImage_GetScanLine(pHeight, std::max(y - 1, 0)));
        const float* pRow = reinterpret_cast<const float*>(FreeImage_GetScanLine(pHeight, y));
        const float* pAbove =
            reinterpret_cast<const float*>(FreeImage_GetScanLine(pHeight, std::min(y + 1, nEdge - 1)));
        BYTE* pLine = FreeImage_GetScanLine(pOut, y);
        for (int x = 0; x < nEdge; ++x)
        {
            const float nx = pRow[std::max(x - 1, 0)] - pRow[std::min(x + 1, nEdge - 1)];
            const float ny = pBelow[x] - pAbove[x];
            const float nz = 0.01f;
            const float fLength = std::sqrt(nx * nx + ny * ny + nz * nz + 0.0001f);
            BYTE* p = pLine + 4 * x;
            p[FI_RGBA_RED] = static_cast<BYTE>(std::clamp((nx / fLength + 1.0f) * 127.5f, 0.0f, 255.0f));
            p[FI_RGBA_GREEN] = static_cast<BYTE>(std::clamp((ny / fLength + 1.0f) * 127.5f, 0.0f, 255.0f));
            p[FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp((nz / fLength + 1.0f) * 127.5f, 0.0f, 255.0f));
            p[FI_RGBA_ALPHA] = 0;
        }
    }
    return pNormals;
}

ImageBitmapPtr GenerateMapPicture(const SMapGeneration& generation, bool bNormalMap)
{
    constexpr int nEdge = static_cast<int>(c_nGeneratedMapSize);
    const SMapPictureSource source = MakeMapPictureSource(generation);
    const OxaBezierSpline* pCurve = &generation.Noise.Spline;
    uint32_t nLow = generation.Noise.ColorLow, nHigh = generation.Noise.ColorHigh;
    if (source.nType == 1)
        pCurve = &generation.Linear.Spline, nLow = generation.Linear.ColorLow, nHigh = generation.Linear.ColorHigh;
    else if (source.nType == 2)
        pCurve = &generation.Radial.Spline, nLow = generation.Radial.ColorLow, nHigh = generation.Radial.ColorHigh;
    const SMapPictureColors colors(nLow, nHigh);
    // Sampled once here rather than by the first of many threads inside the curves' shared lock.
    pCurve->CreateEvenlySpacedPoints(true);

    // A normal map is generated as a height first.
    ImageBitmapPtr pPicture(bNormalMap ? FreeImage_AllocateT(FIT_FLOAT, nEdge, nEdge)
                                       : FreeImage_Allocate(nEdge, nEdge, 32));
    if (!pPicture)
        return nullptr;
    FIBITMAP* pOut = pPicture.get();
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nEdge; ++y)
    {
        BYTE* pLine = FreeImage_GetScanLine(pOut, y);
        for (int x = 0; x < nEdge; ++x)
        {
            const float t = source.PositionAt(static_cast<float>(x), static_cast<float>(y));
            const float k = ClampMapUnit(pCurve->Evaluate(nullptr, ClampMapUnit(t)));
            const float b = colors.Channel(0, k), g = colors.Channel(1, k), r = colors.Channel(2, k);
            if (bNormalMap)
            {
                reinterpret_cast<float*>(pLine)[x] = 0.2126f * r + 0.7152f * g + 0.0722f * b;
                continue;
            }
            BYTE* p = pLine + 4 * x;
            p[0] = static_cast<BYTE>(static_cast<int>(255.0f * b));
            p[1] = static_cast<BYTE>(static_cast<int>(255.0f * g));
            p[2] = static_cast<BYTE>(static_cast<int>(255.0f * r));
            p[3] = 255;
        }
    }
    if (bNormalMap)
        pPicture = MakeNormalMapFromHeight(pPicture.get());
    return pPicture;
}

// Moves each colour of a 32-bit picture by the strength towards the colour its luminance maps to through the
// file curve and colours; alpha stays.
void RecolorMapPicture(FIBITMAP* pPicture, const SMapGeneration::SFileSource& file)
{
    const SMapPictureColors colors(file.ColorLow, file.ColorHigh);
    const float s = file.Remap;
    file.Spline.CreateEvenlySpacedPoints(true);
    const int nWidth = static_cast<int>(FreeImage_GetWidth(pPicture));
    const int nHeight = static_cast<int>(FreeImage_GetHeight(pPicture));
#pragma omp parallel for schedule(static)
    for (int y = 0; y < nHeight; ++y)
    {
        BYTE* p = FreeImage_GetScanLine(pPicture, y);
        for (int x = 0; x < nWidth; ++x, p += 4)
        {
            float c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<float>(p[i]) / 255.0f;
            const float fLuminance = ClampMapUnit(0.2126f * c[2] + 0.7152f * c[1] + 0.0722f * c[0]);
            const float k = ClampMapUnit(file.Spline.Evaluate(nullptr, fLuminance));
            // A strength above 1 overshoots the remapped colour: bytes are clamped rather than wrapped.
            for (int i = 0; i < 3; ++i)
                p[i] = ImageValueToByte(c[i] + s * (colors.Channel(i, k) - c[i]));
        }
    }
}

ImageBitmapPtr LoadMapPicture(const std::string& strFilename, const SMapGeneration::SFileSource& file,
                              const HeldPictureLookup* pHeld)
{
    ImageBitmapPtr pPicture = pHeld != nullptr && *pHeld ? (*pHeld)(strFilename) : nullptr;
    if (!pPicture)
        pPicture = LoadImageBitmap(strFilename, false);
    if (!pPicture)
        return nullptr;
    // Only standard bitmaps become 32-bit; 16-bit and float pictures keep their precision for the packing.
    if (FreeImage_GetImageType(pPicture.get()) != FIT_BITMAP)
        return pPicture;
    if (FreeImage_GetBPP(pPicture.get()) != 32)
    {
        pPicture.reset(FreeImage_ConvertTo32Bits(pPicture.get()));
        if (!pPicture)
            return nullptr;
    }
    if (file.Remap > 0.0f)
        RecolorMapPicture(pPicture.get(), file);
    return pPicture;
}
} // namespace

ImageBitmapPtr MakeTextureMapPicture(const std::string& strFilename, const SMapGeneration& generation, bool bNormalMap,
                                     OxaVec2& loadedSize, bool& bFailed, const HeldPictureLookup* pHeld)
{
    ImageBitmapPtr pPicture;
    if (generation.Type != 0)
        pPicture = GenerateMapPicture(generation, bNormalMap);
    else if (strFilename.empty())
        return nullptr;
    else
        pPicture = LoadMapPicture(strFilename, generation.File, pHeld);
    if (!pPicture)
    {
        bFailed = true;
        return nullptr;
    }
    loadedSize = OxaVec2(static_cast<float>(FreeImage_GetWidth(pPicture.get())),
                         static_cast<float>(FreeImage_GetHeight(pPicture.get())));
    return pPicture;
}
