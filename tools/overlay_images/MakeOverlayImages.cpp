// Writes the knob pictures of the tree window's overlay sliders into the application data folder given as the
// only argument: "StrengthIndicator.tga", a white disc whose colour the overlay tints, and
// "StrengthIndicatorOutline.tga", the ring drawn over it. Both are 32 x 32 uncompressed 32-bit TGA files with
// straight alpha and anti-aliased edges; the output is the same on every run.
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

bool WriteTga(const std::string& strPath, const std::vector<uint8_t>& vecPixels)
{
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    // Uncompressed true colour, rows from the bottom, 8 alpha bits.
    const uint8_t aucHeader[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   static_cast<uint8_t>(c_nSize & 0xff), static_cast<uint8_t>(c_nSize >> 8),
                                   static_cast<uint8_t>(c_nSize & 0xff), static_cast<uint8_t>(c_nSize >> 8), 32, 8};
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
    return 0;
}
