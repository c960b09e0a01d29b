#include "oxacommon/CohesionNoise.h"
#include "RecordingSysApp.h"
#include "generators/Generator.h"
#include "oxacommon/NoiseTables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace
{

// The lattice value of the noise, written out independently of the implementation.
float LatticeValue(int nSeed, int i, int j)
{
    uint32_t h = (static_cast<uint32_t>(nSeed) ^ (static_cast<uint32_t>(i) * 501125321u) ^
                  (static_cast<uint32_t>(j) * 1136930381u)) *
                 668265261u;
    h *= h;
    h ^= h << 19;
    return static_cast<float>(static_cast<int32_t>(h)) * (1.0f / 2147483648.0f);
}

FastNoiseLite MakeState(int eNoiseType, int eFractalType = FRACTAL_NONE)
{
    FastNoiseLite s;
    s.m_nSeed = 777;
    s.m_fFrequency = 1.0f;
    s.m_eNoiseType = eNoiseType;
    s.m_eFractalType = eFractalType;
    return s;
}

} // namespace

TEST(CohesionNoise, GeneratorHoldsTheCohesionSettings)
{
    CRecordingSysApp sysApp;
    CSysAppScope scope(sysApp);
    const CGenerator generator;
    const SCohesionNoise& s = generator.m_sCohesionNoise;
    EXPECT_EQ(s.m_sNoise.m_nSeed, 777);
    EXPECT_EQ(s.m_sNoise.m_fFrequency, 1.4f);
    EXPECT_EQ(s.m_sNoise.m_eNoiseType, NOISE_VALUE_CUBIC);
    EXPECT_EQ(s.m_sNoise.m_eFractalType, FRACTAL_NONE);
    EXPECT_EQ(s.m_sNoise.m_nOctaves, 3);
    EXPECT_EQ(s.m_sNoise.m_fFractalBounding, 0.5714286f);
    EXPECT_EQ(s.m_sNoise.m_eCellularDistanceFunction, 1);
    EXPECT_EQ(s.m_sNoise.m_eCellularReturnType, 1);
    EXPECT_EQ(s.m_fOutputScale, 0.9f);

    // Value-cubic noise of seed 777 at (1.4 x, 1.4 y) without a fractal sum.
    EXPECT_EQ(EvaluateNoise(s.m_sNoise, 0.3f, -2.7f), EvaluateSingleNoise(s.m_sNoise, 777, 0.3f * 1.4f, -2.7f * 1.4f));
}

TEST(CohesionNoise, ValueNoisesAtLatticePoints)
{
    const FastNoiseLite sCubic = MakeState(NOISE_VALUE_CUBIC);
    const FastNoiseLite sValue = MakeState(NOISE_VALUE);
    for (int i : {0, 3, 17})
        for (int j : {0, 5, 1000})
        {
            EXPECT_EQ(EvaluateSingleNoise(sCubic, 42, float(i), float(j)), 0.44444445f * LatticeValue(42, i, j));
            EXPECT_EQ(EvaluateSingleNoise(sValue, 42, float(i), float(j)), LatticeValue(42, i, j));
        }
}

TEST(CohesionNoise, FloorOfNegativeWholeNumberStartsTheCellBelow)
{
    // At x = -1.0 the cell starts at -2 and the fraction is 1.0: the columns -3..0 are interpolated at t = 1.
    const FastNoiseLite s = MakeState(NOISE_VALUE_CUBIC);
    const float a = LatticeValue(9, -3, 0), b = LatticeValue(9, -2, 0), c = LatticeValue(9, -1, 0),
                d = LatticeValue(9, 0, 0);
    const float p = (d - c) - (a - b);
    const float t = 1.0f;
    const float fRow = t * t * t * p + t * t * ((a - b) - p) + t * (c - a) + b;
    EXPECT_EQ(EvaluateSingleNoise(s, 9, -1.0f, 0.0f), fRow * 0.44444445f);
    EXPECT_NEAR(EvaluateSingleNoise(s, 9, -1.0f, 0.0f), 0.44444445f * c, 1e-6f);
}

TEST(CohesionNoise, UnknownTypesAndEmptyFractalsGiveZero)
{
    EXPECT_EQ(EvaluateSingleNoise(MakeState(6), 1, 0.3f, 0.7f), 0.0f);
    EXPECT_EQ(EvaluateNoise(MakeState(-1), 0.3f, 0.7f), 0.0f);
    for (int eFractal : {FRACTAL_FBM, FRACTAL_RIDGED, FRACTAL_PING_PONG})
    {
        FastNoiseLite s = MakeState(NOISE_VALUE_CUBIC, eFractal);
        s.m_nOctaves = 0;
        EXPECT_EQ(EvaluateNoise(s, 0.3f, 0.7f), 0.0f) << eFractal;
    }
}

TEST(CohesionNoise, FractalSumsAdvanceSeedAndScaleOctaves)
{
    FastNoiseLite s = MakeState(NOISE_VALUE_CUBIC, FRACTAL_FBM);
    s.m_nOctaves = 2;
    const float x = 0.37f, y = -1.21f;
    const float fExpected = EvaluateSingleNoise(s, 777, x, y) * s.m_fFractalBounding +
                            EvaluateSingleNoise(s, 778, x * 2.0f, y * 2.0f) * (s.m_fFractalBounding * 0.5f);
    EXPECT_EQ(EvaluateNoise(s, x, y), fExpected);

    // Perlin noise is 0 at lattice points, which fixes every octave of the other two sums.
    FastNoiseLite sRidged = MakeState(NOISE_PERLIN, FRACTAL_RIDGED);
    sRidged.m_nOctaves = 2;
    sRidged.m_fFractalBounding = 0.5f;
    EXPECT_EQ(EvaluateNoise(sRidged, 3.0f, 4.0f), 0.75f);
    FastNoiseLite sPingPong = sRidged;
    sPingPong.m_eFractalType = FRACTAL_PING_PONG;
    EXPECT_EQ(EvaluateNoise(sPingPong, 3.0f, 4.0f), -0.75f);
}

TEST(CohesionNoise, CellularDistancesAndReturnTypes)
{
    // Without jitter the feature points are the lattice points themselves.
    const struct
    {
            int eDistance;
            int eReturn;
            float x, y;
            float fExpected;
    } aCases[] = {
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE, 2.0f, 3.0f, -1.0f},
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE, 0.5f, 0.0f, -0.5f},
        {CELLULAR_DISTANCE_EUCLIDEAN_SQ, CELLULAR_RETURN_DISTANCE, 0.5f, 0.0f, -0.75f},
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE2, 0.5f, 0.0f, -0.5f},
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE2_ADD, 0.5f, 0.0f, -0.5f},
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE2_SUB, 0.5f, 0.0f, -1.0f},
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE2_MUL, 0.5f, 0.0f, -0.875f},
        {CELLULAR_DISTANCE_EUCLIDEAN, CELLULAR_RETURN_DISTANCE2_DIV, 0.5f, 0.0f, 0.0f},
        {CELLULAR_DISTANCE_MANHATTAN, CELLULAR_RETURN_DISTANCE, 0.25f, 0.25f, -0.5f},
        {CELLULAR_DISTANCE_HYBRID, CELLULAR_RETURN_DISTANCE, 0.25f, 0.25f, -0.375f},
        {CELLULAR_DISTANCE_EUCLIDEAN, 7, 0.25f, 0.25f, 0.0f},
    };
    for (const auto& c : aCases)
    {
        FastNoiseLite s = MakeState(NOISE_CELLULAR);
        s.m_fCellularJitterModifier = 0.0f;
        s.m_eCellularDistanceFunction = c.eDistance;
        s.m_eCellularReturnType = c.eReturn;
        EXPECT_EQ(EvaluateSingleNoise(s, 5, c.x, c.y), c.fExpected) << c.eDistance << " " << c.eReturn;
    }
    FastNoiseLite s = MakeState(NOISE_CELLULAR);
    s.m_eCellularReturnType = CELLULAR_RETURN_CELL_VALUE;
    s.m_fCellularJitterModifier = 0.0f;
    const float fCell = EvaluateSingleNoise(s, 5, 2.1f, -0.9f); // closest cell (2, -1)
    const uint32_t h = (5u ^ (2u * 501125321u) ^ (static_cast<uint32_t>(-1) * 1136930381u)) * 668265261u;
    EXPECT_EQ(fCell, static_cast<float>(static_cast<int32_t>(h)) * (1.0f / 2147483648.0f));
}

TEST(CohesionNoise, GradientNoisesAreSmoothAndBounded)
{
    for (int eType :
         {NOISE_OPENSIMPLEX2, NOISE_OPENSIMPLEX2S, NOISE_CELLULAR, NOISE_PERLIN, NOISE_VALUE_CUBIC, NOISE_VALUE})
    {
        const FastNoiseLite s = MakeState(eType);
        float fMin = 10.0f, fMax = -10.0f;
        float fLargestStep = 0.0f;
        for (int i = 0; i < 200; ++i)
            for (int j = 0; j < 200; ++j)
            {
                const float x = -3.0f + 0.03f * static_cast<float>(i);
                const float y = -3.0f + 0.03f * static_cast<float>(j);
                const float n = EvaluateNoise(s, x, y);
                ASSERT_TRUE(std::isfinite(n)) << eType;
                fMin = std::min(fMin, n);
                fMax = std::max(fMax, n);
                fLargestStep = std::max({fLargestStep, std::fabs(EvaluateNoise(s, x + 0.001f, y) - n),
                                         std::fabs(EvaluateNoise(s, x, y + 0.001f) - n)});
            }
        EXPECT_GE(fMin, -1.0f) << eType;
        EXPECT_LE(fMax, 1.0f) << eType;
        EXPECT_GT(fMax - fMin, 0.5f) << eType; // it does vary
        // Continuous: a wrongly chosen lattice corner shows as a jump.
        EXPECT_LT(fLargestStep, 0.01f) << eType;
    }
    EXPECT_EQ(EvaluateSingleNoise(MakeState(NOISE_PERLIN), 1, 4.0f, -7.0f), 0.0f);
    EXPECT_EQ(EvaluateSingleNoise(MakeState(NOISE_OPENSIMPLEX2), 1, 0.0f, 0.0f), 0.0f);
}

TEST(CohesionNoise, TablesHoldUnitVectorsAtTheirAngles)
{
    const double adLastAngles[8] = {67.5, 22.5, -22.5, -67.5, -112.5, -157.5, 157.5, 112.5};
    for (int k = 0; k < 128; ++k)
    {
        const double dDegrees = k < 120 ? 82.5 - 15.0 * (k % 24) : adLastAngles[k - 120];
        EXPECT_NEAR(g_afNoiseGradients2D[2 * k], std::cos(dDegrees * M_PI / 180.0), 1e-7) << k;
        EXPECT_NEAR(g_afNoiseGradients2D[2 * k + 1], std::sin(dDegrees * M_PI / 180.0), 1e-7) << k;
    }
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(std::hypot(g_afNoiseRandomVectors2D[2 * k], g_afNoiseRandomVectors2D[2 * k + 1]), 1.0, 1e-6) << k;
    EXPECT_EQ(g_afNoiseRandomVectors2D[0], -0.27002221f);
    EXPECT_EQ(g_afNoiseRandomVectors2D[7], -0.80056024f);
    EXPECT_EQ(g_afNoiseRandomVectors2D[510], -0.77431202f);
    EXPECT_EQ(g_afNoiseRandomVectors2D[511], -0.63280398f);
}

// Coordinates and settings a file can give (a curve point of 1e39 reads as infinity, a scale of 1e30 sends
// every coordinate past the int range): every kind, sum and dimension gives a finite value in its usual range,
// with no undefined conversion on the way. No number and infinity read as 0; a coordinate past 2^30, where every
// float is a whole number, is folded back by whole multiples of 2^30.
TEST(CohesionNoise, AnyCoordinateGivesAFiniteValue)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    const float c_f2p30 = 1073741824.0f;
    const float afCoordinates[] = {fNaN,     fInf, -fInf,          1e30f,   -1e30f,   FLT_MAX,
                                   -FLT_MAX, 3e9f, -2147483648.0f, c_f2p30, -c_f2p30, 0.3f};
    for (int eType :
         {NOISE_OPENSIMPLEX2, NOISE_OPENSIMPLEX2S, NOISE_CELLULAR, NOISE_PERLIN, NOISE_VALUE_CUBIC, NOISE_VALUE})
        for (int eFractal : {FRACTAL_NONE, FRACTAL_FBM, FRACTAL_RIDGED, FRACTAL_PING_PONG})
            for (float fFrequency : {1.0f, 1e30f})
            {
                FastNoiseLite s = MakeState(eType, eFractal);
                s.m_fFrequency = fFrequency;
                for (float a : afCoordinates)
                    for (float b : {a, 0.7f})
                    {
                        SCOPED_TRACE(::testing::Message() << "type " << eType << ", sum " << eFractal << ", frequency "
                                                          << fFrequency << " at " << a << ", " << b);
                        for (const float n : {EvaluateNoise(s, a, b), EvaluateNoise(s, b, a), EvaluateNoise(s, a, b, a),
                                              EvaluateNoise(s, b, a, b), EvaluateSingleNoise(s, 3, a, b),
                                              EvaluateSingleNoise(s, 3, b, a, a)})
                        {
                            ASSERT_TRUE(std::isfinite(n));
                            EXPECT_LE(std::fabs(n), 2.0f);
                        }
                    }
            }

    const FastNoiseLite s = MakeState(NOISE_VALUE);
    for (float a : {fNaN, fInf, -fInf, c_f2p30, -c_f2p30, 3.0f * c_f2p30, FLT_MAX})
    {
        EXPECT_EQ(EvaluateSingleNoise(s, 9, a, 5.25f), EvaluateSingleNoise(s, 9, 0.0f, 5.25f)) << a;
        EXPECT_EQ(EvaluateSingleNoise(s, 9, 5.25f, 1.5f, a), EvaluateSingleNoise(s, 9, 5.25f, 1.5f, 0.0f)) << a;
    }
    EXPECT_EQ(EvaluateSingleNoise(s, 9, c_f2p30 + 256.0f, 0.5f), EvaluateSingleNoise(s, 9, 256.0f, 0.5f));
    // Just inside the fold the lattice is read where it is: the cell below 2^30 is the int 2^30 - 64 holds.
    EXPECT_EQ(EvaluateSingleNoise(s, 9, c_f2p30 - 64.0f, 0.0f), LatticeValue(9, (1 << 30) - 64, 0));

    // A ping-pong strength from a file: a sum past every int folds, one past every float gives 0.
    for (float fStrength : {1e30f, FLT_MAX})
    {
        FastNoiseLite sPingPong = MakeState(NOISE_VALUE, FRACTAL_PING_PONG);
        sPingPong.m_fPingPongStrength = fStrength;
        EXPECT_TRUE(std::isfinite(EvaluateNoise(sPingPong, 0.3f, 0.7f))) << fStrength;
        EXPECT_TRUE(std::isfinite(EvaluateNoise(sPingPong, 0.3f, 0.7f, 0.1f))) << fStrength;
    }
}
