// Writes the tree window's pictures into the application data folder given as the only argument: the knob pictures
// of the overlay sliders, "StrengthIndicator.tga", a white disc whose colour the overlay tints, and
// "StrengthIndicatorOutline.tga", the ring drawn over it (32 x 32 uncompressed 32-bit TGA files with straight alpha
// and anti-aliased edges); and "game_wind_noise.tga", the wind shaders' noise kernel bound to texture unit 7: 64 x 64
// pixels whose four channels are independent smooth noises that tile seamlessly. The output is the same on every
// run.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int c_nSize = 32;
// Radii in pixels about the picture's centre: the disc, and the ring's inner and outer edges.
constexpr float c_fDiscRadius = 14.5f;
constexpr float c_fRingInner = 12.0f;
constexpr float c_fRingOuter = 15.5f;

// The share of the pixel at distance fDistance from the centre that lies inside a circle of radius fRadius,
// as a one-pixel ramp across the edge.
float Coverage(float fDistance, float fRadius)
{
    return std::clamp(fRadius - fDistance + 0.5f, 0.0f, 1.0f);
}

// White pixels whose alpha is the coverage between the two radii (fInner 0 for a disc).
std::vector<uint8_t> MakeAlphaShape(float fInner, float fOuter)
{
    std::vector<uint8_t> vecPixels;
    vecPixels.reserve(c_nSize * c_nSize * 4);
    const float fCenter = 0.5f * c_nSize;
    for (int y = 0; y < c_nSize; ++y)
        for (int x = 0; x < c_nSize; ++x)
        {
            const float fDistance = std::hypot(x + 0.5f - fCenter, y + 0.5f - fCenter);
            const float fAlpha = Coverage(fDistance, fOuter) - (fInner > 0.0f ? Coverage(fDistance, fInner) : 0.0f);
            const auto uiAlpha = static_cast<uint8_t>(std::lround(255.0f * std::clamp(fAlpha, 0.0f, 1.0f)));
            // Blue, green, red, alpha.
            vecPixels.insert(vecPixels.end(), {255, 255, 255, uiAlpha});
        }
    return vecPixels;
}

// Four independent value noises on a periodic 8 x 8 lattice, smoothly interpolated: blue, green, red, alpha.
constexpr int c_nNoiseSize = 64;
constexpr int c_nNoiseCells = 8;

std::vector<uint8_t> MakeWindNoise()
{
    // A fixed linear congruential sequence gives the lattice values.
    uint32_t uiState = 0x5eed1234u;
    auto next = [&uiState]() {
        uiState = uiState * 1664525u + 1013904223u;
        return static_cast<float>(uiState >> 8) / static_cast<float>(1u << 24);
    };
    float afLattice[4][c_nNoiseCells][c_nNoiseCells];
    for (auto& channel : afLattice)
        for (auto& row : channel)
            for (float& f : row)
                f = next();
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    std::vector<uint8_t> vecPixels;
    vecPixels.reserve(c_nNoiseSize * c_nNoiseSize * 4);
    const float fCell = static_cast<float>(c_nNoiseSize) / c_nNoiseCells;
    for (int y = 0; y < c_nNoiseSize; ++y)
        for (int x = 0; x < c_nNoiseSize; ++x)
        {
            const float fx = x / fCell, fy = y / fCell;
            const int x0 = static_cast<int>(fx) % c_nNoiseCells, y0 = static_cast<int>(fy) % c_nNoiseCells;
            const int x1 = (x0 + 1) % c_nNoiseCells, y1 = (y0 + 1) % c_nNoiseCells;
            const float tx = smooth(fx - std::floor(fx)), ty = smooth(fy - std::floor(fy));
            for (const auto& channel : afLattice)
            {
                const float fTop = channel[y0][x0] + (channel[y0][x1] - channel[y0][x0]) * tx;
                const float fBottom = channel[y1][x0] + (channel[y1][x1] - channel[y1][x0]) * tx;
                const float fValue = fTop + (fBottom - fTop) * ty;
                vecPixels.push_back(static_cast<uint8_t>(std::lround(255.0f * std::clamp(fValue, 0.0f, 1.0f))));
            }
        }
    return vecPixels;
}

bool WriteTga(const std::string& strPath, const std::vector<uint8_t>& vecPixels, int nSize = c_nSize)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    // Uncompressed true colour, rows from the bottom, 8 alpha bits.
    const uint8_t aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   static_cast<uint8_t>(nSize & 0xff), static_cast<uint8_t>(nSize >> 8),
                                   static_cast<uint8_t>(nSize & 0xff), static_cast<uint8_t>(nSize >> 8), 32, 8};
    file.write(reinterpret_cast<const char*>(aucHeader), sizeof(aucHeader));
    file.write(reinterpret_cast<const char*>(vecPixels.data()), static_cast<std::streamsize>(vecPixels.size()));
    return static_cast<bool>(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s APP_DATA_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string strFolder = argv[1];
    struct SPicture
    {
            const char* m_szName;
            float m_fInner;
            float m_fOuter;
    };
    for (const SPicture& picture : {SPicture{"StrengthIndicator.tga", 0.0f, c_fDiscRadius},
                                    SPicture{"StrengthIndicatorOutline.tga", c_fRingInner, c_fRingOuter}})
    {
        const std::string strPath = strFolder + "/" + picture.m_szName;
        if (!WriteTga(strPath, MakeAlphaShape(picture.m_fInner, picture.m_fOuter)))
        {
            std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
            return 1;
        }
        std::printf("%s\n", strPath.c_str());
    }
    const std::string strNoise = strFolder + "/game_wind_noise.tga";
    if (!WriteTga(strNoise, MakeWindNoise(), c_nNoiseSize))
    {
        std::fprintf(stderr, "cannot write %s\n", strNoise.c_str());
        return 1;
    }
    std::printf("%s\n", strNoise.c_str());
    return 0;
}
