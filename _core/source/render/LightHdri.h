#pragma once
// The CPU side of the light's HDRI environment: reading an image file as linear float RGB, resampling it into
// a square latitude-longitude map and prefiltering it into a stack of eight increasingly rough levels for
// image-based lighting. No OpenGL here: the light uploads the stack the functions return. Pictures are float
// RGB rows in FreeImage's order (row 0 is the bottom of the picture, the ground of an environment).
#include "oxacommon/OxaVector.h"

#include <array>
#include <string>
#include <vector>

// The side of each level of the stack; the stack is c_nHdriSize wide and 8 × c_nHdriSize high.
constexpr int c_nHdriSize = 128;
constexpr int c_nHdriLevels = 8;
constexpr int c_nHdriSamples = 256;

struct SHdriImage
{
        int m_nWidth = 0;
        int m_nHeight = 0;
        std::vector<float> m_vecRgb; // m_nWidth × m_nHeight × 3
};

// True when the text after the last "." of the name, in lower case, is "hdr" or "exr": such images hold linear
// values. Any other name, also one without ".", holds sRGB values.
bool IsLinearImageName(const std::string& strPath);

// Clamps every channel into 0 .. 65000 and, for sRGB pictures, converts it to linear light; one parallel loop
// over the rows. Pixels are nStride floats apart, their first three being red, green and blue.
void ClampAndLineariseRows(float* pPixels, int nWidth, int nHeight, int nStride, bool bSrgb);

// The file as linear float RGB (clamped and linearised as above): the format from the contents, else the name;
// empty when it cannot be read, or when a side exceeds nMaxSide (with a warning naming the file).
SHdriImage LoadHdriImage(const std::string& strPath, int nMaxSide);

// Bilinear rescale of a float RGB picture (FreeImage's filter); empty when FreeImage refuses.
std::vector<float> RescaleRgbFloat(const std::vector<float>& vecRgb, int nWidth, int nHeight, int nNewWidth,
                                   int nNewHeight);

// The environment as an N × N latitude-longitude map, resampled with the picture's left and right edges wrapped
// around so that the seam blends as the rest does. Empty when the picture is empty or cannot be rescaled.
std::vector<float> ResampleHdriEnvironment(const SHdriImage& image, int nSize);

// The eight levels of the environment, each reduced to N / 2^k texels (at least 3) and blown up again, levels
// 1 to 7 then slightly blurred; stacked along the rows, level k at rows k·N .. (k + 1)·N − 1.
std::vector<float> BuildHdriBlurStack(const std::vector<float>& vecEnvironment, int nSize);

// The low-discrepancy sample set of the prefilter: point i = (i / count, the radical inverse of i in base 2).
std::vector<std::array<float, 2>> MakeHdriSamplePoints(int nCount);

// The texel of the stack seen in direction l at the fractional level fLevel: the two levels around it, one
// texel each, blended. Rows are clamped into their level and columns wrap, so the pole and a longitude of
// exactly π stay inside the stack; the lower level is at most 6, so fLevel 7 and above read level 7.
OxaVec3 SampleHdriStack(const std::vector<float>& vecStack, int nSize, float fLevel, const OxaVec3& l);

// One level prefiltered for the roughness: every texel the weighted mean of the samples' reflected directions,
// each read from the blurred level that matches its footprint. One parallel loop over the rows.
void PrefilterHdriLevel(const std::vector<float>& vecStack, int nSize, float fRoughness,
                        const std::vector<std::array<float, 2>>& vecSamples, std::vector<float>& vecOut);

// The texture data of an environment: level 0 the resampled environment, levels 1 to 7 prefiltered for the
// roughness k / 7 (N × 8N float RGB). Empty when the picture is empty or cannot be resampled.
std::vector<float> ComputeHdriStack(const SHdriImage& image, int nSize = c_nHdriSize);
