#include "oxacommon/CohesionNoise.h"
#include "oxacommon/NoiseTables.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <omp.h>
#include <vector>

namespace
{

// The 3-D lattice value, written out independently of the implementation.
float Noise3DLatticeValue(int nSeed, int i, int j, int k)
{
    uint32_t h = (static_cast<uint32_t>(nSeed) ^ (static_cast<uint32_t>(i) * 501125321u) ^
                  (static_cast<uint32_t>(j) * 1136930381u) ^ (static_cast<uint32_t>(k) * 1720413743u)) *
                 668265261u;
    h *= h;
    h ^= h << 19;
    return static_cast<float>(static_cast<int32_t>(h)) * (1.0f / 2147483648.0f);
}

FastNoiseLite MakeNoise3DState(int eNoiseType, int eFractalType = FRACTAL_NONE)
{
    FastNoiseLite s;
    s.m_nSeed = 1337;
    s.m_fFrequency = 1.0f;
    s.m_eNoiseType = eNoiseType;
    s.m_eTransformType3D = NOISE_TRANSFORM_NONE;
    s.m_eFractalType = eFractalType;
    return s;
}

// The bark displacement's settings: seed 1337, frequency 1.304, value cubic, FBm of 2 octaves, bounding 2/3.
FastNoiseLite MakeNoise3DBarkState()
{
    FastNoiseLite s = MakeNoise3DState(NOISE_VALUE_CUBIC, FRACTAL_FBM);
    s.m_fFrequency = 1.304f;
    s.m_nOctaves = 2;
    s.m_fLacunarity = 2.0f;
    s.m_fGain = 0.5f;
    s.m_fWeightedStrength = 0.0f;
    s.m_fFractalBounding = 0.6666667f;
    return s;
}

struct SNoise3DPoint
{
        float x, y, z;
};

const SNoise3DPoint g_asNoise3DGoldenPoints[] = {{0.3f, -2.7f, 1.25f}, {-2.0f, 0.5f, 0.0f}, {10.6f, 3.3f, -7.9f}};

std::vector<SNoise3DPoint> Noise3DSamplePoints()
{
    std::vector<SNoise3DPoint> points;
    for (int i = 0; i < 4000; ++i)
    {
        const float t = static_cast<float>(i);
        points.push_back({std::sin(t * 0.731f) * 23.0f, std::cos(t * 1.37f) * 17.0f + t * 0.01f,
                          std::sin(t * 2.11f + 0.4f) * 31.0f});
    }
    return points;
}


// The gradient of a lattice point (its primed coordinates hashed with the seed) dotted with an offset.
float Noise3DGradientDot(int nSeed, int i, int j, int k, float dx, float dy, float dz)
{
    uint32_t h = (static_cast<uint32_t>(nSeed) ^ (static_cast<uint32_t>(i) * 501125321u) ^
                  (static_cast<uint32_t>(j) * 1136930381u) ^ (static_cast<uint32_t>(k) * 1720413743u)) *
                 668265261u;
    h ^= h >> 15;
    h &= 63u << 2;
    return dx * g_afNoiseGradients3D[h] + dy * g_afNoiseGradients3D[h | 1] + dz * g_afNoiseGradients3D[h | 2];
}

// The share of one lattice point: (r^2 - d^2)^4 times its gradient's dot product with the offset, 0 outside.
float Noise3DKernelShare(int nSeed, float fRadius2, int i, int j, int k, float dx, float dy, float dz)
{
    const float a = fRadius2 - (dx * dx + dy * dy + dz * dz);
    return a > 0.0f ? (a * a) * (a * a) * Noise3DGradientDot(nSeed, i, j, k, dx, dy, dz) : 0.0f;
}

// Both simplex kinds sum the shares of two lattices: the whole-number points (seed s) and the points offset by
// half a cell (m - 0.5 hashed as m, with the second seed).
//
// OpenSimplex2 (radius^2 0.6, the second seed ~s) takes of each lattice the nearest point (whole numbers
// rounded halves away from zero; of the half lattice the one above where the offset is 0) and its neighbour
// toward the evaluated point along the axis of the largest offset, x before y before z.
float Noise3DSimplexReference(int nSeed, float x, float y, float z)
{
    const float afPoint[3] = {x, y, z};
    float fSum = 0.0f;
    for (int nLattice = 0; nLattice < 2; ++nLattice)
    {
        int anIndex[3];
        float afOffset[3];
        for (int c = 0; c < 3; ++c)
        {
            const float fRound = std::round(afPoint[c]);
            const float fNearest =
                nLattice == 0 ? fRound : fRound + (afPoint[c] - fRound >= 0.0f ? 0.5f : -0.5f);
            anIndex[c] = static_cast<int>(nLattice == 0 ? fNearest : fNearest + 0.5f);
            afOffset[c] = afPoint[c] - fNearest;
        }
        const int nSeedHere = nLattice == 0 ? nSeed : ~nSeed;
        fSum += Noise3DKernelShare(nSeedHere, 0.6f, anIndex[0], anIndex[1], anIndex[2], afOffset[0], afOffset[1],
                                   afOffset[2]);
        int nAxis = 0;
        for (int c = 1; c < 3; ++c)
            if (std::fabs(afOffset[c]) > std::fabs(afOffset[nAxis]))
                nAxis = c;
        const int nStep = afOffset[nAxis] > 0.0f ? 1 : -1;
        anIndex[nAxis] += nStep;
        afOffset[nAxis] -= static_cast<float>(nStep);
        fSum += Noise3DKernelShare(nSeedHere, 0.6f, anIndex[0], anIndex[1], anIndex[2], afOffset[0], afOffset[1],
                                   afOffset[2]);
    }
    return fSum * 32.69428253173828125f;
}

// OpenSimplex2S (radius^2 0.75, the second seed s + 1293373) as the plain sum over every point of both lattices
// around: it visits only the points whose shares matter and leaves out shares below 0.001 in all.
float Noise3DSmoothSimplexSum(int nSeed, float x, float y, float z)
{
    double dSum = 0.0;
    const int i0 = static_cast<int>(std::floor(x)), j0 = static_cast<int>(std::floor(y)),
              k0 = static_cast<int>(std::floor(z));
    for (int nLattice = 0; nLattice < 2; ++nLattice)
        for (int i = i0 - 2; i <= i0 + 3; ++i)
            for (int j = j0 - 2; j <= j0 + 3; ++j)
                for (int k = k0 - 2; k <= k0 + 3; ++k)
                {
                    const float fShift = nLattice == 0 ? 0.0f : 0.5f;
                    dSum += Noise3DKernelShare(nLattice == 0 ? nSeed : nSeed + 1293373, 0.75f, i, j, k,
                                               x - (static_cast<float>(i) - fShift),
                                               y - (static_cast<float>(j) - fShift),
                                               z - (static_cast<float>(k) - fShift));
                }
    return static_cast<float>(dSum * 9.046026385208288);
}

} // namespace

// Golden values from a separate float32 script of the value-cubic formulas (wrapping 32-bit lattice hashing,
// no fused multiply-add).
TEST(CohesionNoise3D, ValueCubicMatchesGoldenValues)
{
    const FastNoiseLite sSingle = MakeNoise3DState(NOISE_VALUE_CUBIC);
    const float afSingle[] = {0.123910785f, 0.140518725f, 0.0750420168f};
    const FastNoiseLite sBark = MakeNoise3DBarkState();
    FastNoiseLite sLeaf = sBark;
    sLeaf.m_fFractalBounding = 1.0f / 1.5f;
    const float afLeaf[] = {0.0279444605f, 0.0841579661f, 0.0765472054f};
    for (int i = 0; i < 3; ++i)
    {
        const SNoise3DPoint& p = g_asNoise3DGoldenPoints[i];
        EXPECT_FLOAT_EQ(EvaluateNoise(sSingle, p.x, p.y, p.z), afSingle[i]) << i;
        EXPECT_FLOAT_EQ(EvaluateNoise(sLeaf, p.x, p.y, p.z), afLeaf[i]) << i;
        // The relief noise of bark, fins and leaves has these settings.
        EXPECT_FLOAT_EQ(EvaluateNoise(CreateReliefNoise(1337), p.x, p.y, p.z), afLeaf[i]) << i;
    }
}

TEST(CohesionNoise3D, NegativeWholeNumbersUseTheCellBelow)
{
    // x = -2 floors to -3 with fraction 1, which lands on the lattice value of -2 all the same.
    const FastNoiseLite sValue = MakeNoise3DState(NOISE_VALUE);
    EXPECT_NEAR(EvaluateNoise(sValue, -2.0f, 1.0f, 3.0f), Noise3DLatticeValue(1337, -2, 1, 3), 1e-6f);
    EXPECT_NEAR(EvaluateNoise(sValue, -2.0f, -5.0f, -1.0f), Noise3DLatticeValue(1337, -2, -5, -1), 1e-6f);

    const FastNoiseLite sCubic = MakeNoise3DState(NOISE_VALUE_CUBIC);
    EXPECT_NEAR(EvaluateNoise(sCubic, -2.0f, 1.0f, 3.0f), Noise3DLatticeValue(1337, -2, 1, 3) / 3.375f, 1e-6f);
    // Continuous across the boundary from either side.
    EXPECT_NEAR(EvaluateNoise(sCubic, -2.0f, 0.5f, 0.25f), EvaluateNoise(sCubic, -1.9999f, 0.5f, 0.25f), 1e-3f);
}

TEST(CohesionNoise3D, DegenerateSettingsGiveZero)
{
    for (int eFractal : {FRACTAL_FBM, FRACTAL_RIDGED, FRACTAL_PING_PONG})
    {
        FastNoiseLite s = MakeNoise3DState(NOISE_VALUE_CUBIC, eFractal);
        s.m_nOctaves = 0;
        EXPECT_EQ(EvaluateNoise(s, 0.3f, 4.1f, -2.2f), 0.0f) << eFractal;
    }
    for (int eKind : {-1, 6, 42})
    {
        const FastNoiseLite s = MakeNoise3DState(eKind, FRACTAL_FBM);
        EXPECT_EQ(EvaluateNoise(s, 0.3f, 4.1f, -2.2f), 0.0f) << eKind;
    }
}

TEST(CohesionNoise3D, FractalSumsFollowTheirRules)
{
    FastNoiseLite sFbm = MakeNoise3DState(NOISE_VALUE_CUBIC, FRACTAL_FBM);
    sFbm.m_nOctaves = 2;
    sFbm.m_fLacunarity = 2.0f;
    sFbm.m_fGain = 0.5f;
    sFbm.m_fFractalBounding = 0.8f;
    sFbm.m_fWeightedStrength = 0.5f;
    FastNoiseLite sRidged = sFbm;
    sRidged.m_eFractalType = FRACTAL_RIDGED;
    FastNoiseLite sPingPong = sFbm;
    sPingPong.m_eFractalType = FRACTAL_PING_PONG;
    sPingPong.m_fPingPongStrength = 2.0f;

    const float x = 1.7f, y = -0.4f, z = 5.3f;
    const float n0 = EvaluateSingleNoise(sFbm, 1337, x, y, z);
    const float n1 = EvaluateSingleNoise(sFbm, 1338, x * 2.0f, y * 2.0f, z * 2.0f);

    // The FBm weight takes the octave value unclamped.
    const float fFbmAmp1 = 0.8f * (1.0f + ((n0 + 1.0f) * 0.5f - 1.0f) * 0.5f) * 0.5f;
    EXPECT_FLOAT_EQ(EvaluateNoise(sFbm, x, y, z), n0 * 0.8f + n1 * fFbmAmp1);

    const float a0 = std::fabs(n0), a1 = std::fabs(n1);
    const float fRidgedAmp1 = 0.8f * (1.0f + ((1.0f - a0) - 1.0f) * 0.5f) * 0.5f;
    EXPECT_FLOAT_EQ(EvaluateNoise(sRidged, x, y, z), (1.0f - 2.0f * a0) * 0.8f + (1.0f - 2.0f * a1) * fRidgedAmp1);

    auto fold = [](float n) {
        float t = (n + 1.0f) * 2.0f;
        t -= 2.0f * std::trunc(t * 0.5f);
        return t < 1.0f ? t : 2.0f - t;
    };
    const float p0 = fold(n0), p1 = fold(n1);
    const float fPingAmp1 = 0.8f * (1.0f + (p0 - 1.0f) * 0.5f) * 0.5f;
    EXPECT_FLOAT_EQ(EvaluateNoise(sPingPong, x, y, z), (p0 - 0.5f) * 2.0f * 0.8f + (p1 - 0.5f) * 2.0f * fPingAmp1);
}

TEST(CohesionNoise3D, TransformsTurnTheDomainFirst)
{
    const float x = 0.7f, y = -1.9f, z = 2.6f;
    FastNoiseLite sPlain = MakeNoise3DState(NOISE_PERLIN);
    sPlain.m_fFrequency = 1.5f;
    const float fx = x * 1.5f, fy = y * 1.5f, fz = z * 1.5f;

    FastNoiseLite s = sPlain;
    s.m_eTransformType3D = NOISE_TRANSFORM_IMPROVE_XY_PLANES;
    {
        const float s2 = -(fx + fy) * 0.21132487f;
        const float zz = fz * 0.57735026f;
        EXPECT_FLOAT_EQ(EvaluateNoise(s, x, y, z),
                        EvaluateSingleNoise(s, 1337, fx + s2 - zz, fy + s2 - zz, zz + (fx + fy) * 0.57735026f));
    }
    s.m_eTransformType3D = NOISE_TRANSFORM_IMPROVE_XZ_PLANES;
    {
        const float s2 = -(fx + fz) * 0.21132487f;
        const float yy = fy * 0.57735026f;
        EXPECT_FLOAT_EQ(EvaluateNoise(s, x, y, z),
                        EvaluateSingleNoise(s, 1337, fx + s2 - yy, yy + (fx + fz) * 0.57735026f, fz + s2 - yy));
    }
    s.m_eTransformType3D = NOISE_TRANSFORM_DEFAULT_OPENSIMPLEX2;
    {
        const float r = (fx + fy + fz) * 0.6666667f;
        EXPECT_FLOAT_EQ(EvaluateNoise(s, x, y, z), EvaluateSingleNoise(s, 1337, r - fx, r - fy, r - fz));
    }
    s.m_eTransformType3D = 9; // unknown: as none
    EXPECT_EQ(EvaluateNoise(s, x, y, z), EvaluateNoise(sPlain, x, y, z));
}

// Every kind stays in [-1, 1] over many points (a wrong table or constant shows up as a range or as a
// constant value), and the sum of the bark settings stays within [-1, 1] as its octaves do.
TEST(CohesionNoise3D, KindsStayInRangeAndVary)
{
    const std::vector<SNoise3DPoint> points = Noise3DSamplePoints();
    for (int eKind = NOISE_OPENSIMPLEX2; eKind <= NOISE_VALUE; ++eKind)
    {
        FastNoiseLite s = MakeNoise3DState(eKind);
        s.m_eCellularReturnType = CELLULAR_RETURN_CELL_VALUE;
        float fMin = 10.0f, fMax = -10.0f;
        for (const SNoise3DPoint& p : points)
        {
            const float n = EvaluateNoise(s, p.x, p.y, p.z);
            fMin = std::min(fMin, n);
            fMax = std::max(fMax, n);
        }
        EXPECT_GE(fMin, -1.0f) << eKind;
        EXPECT_LE(fMax, 1.0f) << eKind;
        EXPECT_GT(fMax - fMin, 0.5f) << eKind;
    }

    const FastNoiseLite sBark = MakeNoise3DBarkState();
    for (const SNoise3DPoint& p : points)
    {
        const float n = EvaluateNoise(sBark, p.x, p.y, p.z);
        ASSERT_GE(n, -1.0f);
        ASSERT_LE(n, 1.0f);
    }
}

// The simplex kinds agree with their references wherever they are evaluated: inside cells, on cell faces and
// halves, where offsets tie, and on both sides of zero.
TEST(CohesionNoise3D, SimplexKindsSumTheirLatticePoints)
{
    std::vector<SNoise3DPoint> points = Noise3DSamplePoints();
    points.resize(600);
    for (float x : {-1.0f, -0.5f, 0.0f, 0.25f, 0.5f, 0.75f})
        for (float y : {-0.5f, 0.0f, 0.3f, 0.5f})
            for (float z : {-0.75f, 0.0f, 0.5f, 0.6f})
                points.push_back({x + 3.0f, y - 2.0f, z});
    struct SKind
    {
            int eKind;
            std::function<float(const SNoise3DPoint&)> fnReference;
            float fTolerance;
    };
    const SKind asKinds[] = {
        {NOISE_OPENSIMPLEX2, [](const SNoise3DPoint& p) { return Noise3DSimplexReference(1337, p.x, p.y, p.z); },
         2e-5f},
        {NOISE_OPENSIMPLEX2S, [](const SNoise3DPoint& p) { return Noise3DSmoothSimplexSum(1337, p.x, p.y, p.z); },
         0.002f},
    };
    for (const SKind& sKind : asKinds)
    {
        const FastNoiseLite s = MakeNoise3DState(sKind.eKind);
        int nWrong = 0;
        for (const SNoise3DPoint& p : points)
        {
            const float fExpected = sKind.fnReference(p);
            const float fActual = EvaluateNoise(s, p.x, p.y, p.z);
            if (!(std::fabs(fActual - fExpected) <= sKind.fTolerance) && ++nWrong <= 5)
                ADD_FAILURE() << "kind " << sKind.eKind << " at (" << p.x << ", " << p.y << ", " << p.z
                              << "): " << fActual << ", the reference " << fExpected;
        }
        EXPECT_EQ(nWrong, 0) << sKind.eKind;
    }
}

TEST(CohesionNoise3D, GradientKindsVanishOnTheirLattice)
{
    // Perlin noise is zero at whole-number points; cellular distance to a point with jitter 0 is the distance
    // to the nearest whole-number point.
    const FastNoiseLite sPerlin = MakeNoise3DState(NOISE_PERLIN);
    EXPECT_NEAR(EvaluateNoise(sPerlin, 3.0f, -4.0f, 7.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EvaluateNoise(sPerlin, -1.0f, 0.0f, 2.0f), 0.0f, 1e-6f);

    FastNoiseLite sCellular = MakeNoise3DState(NOISE_CELLULAR);
    sCellular.m_fCellularJitterModifier = 0.0f;
    sCellular.m_eCellularDistanceFunction = CELLULAR_DISTANCE_EUCLIDEAN;
    sCellular.m_eCellularReturnType = CELLULAR_RETURN_DISTANCE;
    EXPECT_NEAR(EvaluateNoise(sCellular, 2.25f, 1.0f, -3.0f), 0.25f - 1.0f, 1e-6f);
    sCellular.m_eCellularDistanceFunction = CELLULAR_DISTANCE_MANHATTAN;
    sCellular.m_eCellularReturnType = CELLULAR_RETURN_DISTANCE2;
    // Nearest point (2, 1, -3) at 0.25 + 0.25; the next, (3, 1, -3) and (2, 2, -3), at 0.75 + 0.25.
    EXPECT_NEAR(EvaluateNoise(sCellular, 2.25f, 1.25f, -3.0f), 0.75f + 0.25f - 1.0f, 1e-6f);
}

TEST(CohesionNoise3D, SameValuesOnAnyNumberOfThreads)
{
    const std::vector<SNoise3DPoint> points = Noise3DSamplePoints();
    const FastNoiseLite sBark = MakeNoise3DBarkState();
    auto evaluateAll = [&](int nThreads) {
        std::vector<float> values(points.size());
        const int nCount = static_cast<int>(points.size());
#pragma omp parallel for num_threads(nThreads) schedule(static, 7)
        for (int i = 0; i < nCount; ++i)
            values[static_cast<size_t>(i)] =
                EvaluateNoise(sBark, points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y,
                              points[static_cast<size_t>(i)].z);
        return values;
    };
    const std::vector<float> one = evaluateAll(1);
    EXPECT_EQ(evaluateAll(8), one);
    EXPECT_EQ(evaluateAll(1), one);
}
