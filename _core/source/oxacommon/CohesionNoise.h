#pragma once
// Two- and three-dimensional coherent noise after the FastNoiseLite algorithms (OpenSimplex2, OpenSimplex2S, cellular,
// Perlin, value cubic, value; fractal Brownian motion, ridged and ping-pong sums), computed in float32 with
// wrapping 32-bit integer hashing. The state is a plain value, read-only while evaluated, so any number of
// threads may evaluate one state at once.

// Noise types, fractal types and cellular settings, by their stored numbers.
enum ENoiseType
{
    NOISE_OPENSIMPLEX2 = 0,
    NOISE_OPENSIMPLEX2S = 1,
    NOISE_CELLULAR = 2,
    NOISE_PERLIN = 3,
    NOISE_VALUE_CUBIC = 4,
    NOISE_VALUE = 5,
};

enum EFractalType
{
    FRACTAL_NONE = 0,
    FRACTAL_FBM = 1,
    FRACTAL_RIDGED = 2,
    FRACTAL_PING_PONG = 3,
};

// Domain transforms of the three-dimensional evaluation.
enum ENoiseTransformType3D
{
    NOISE_TRANSFORM_NONE = 0,
    NOISE_TRANSFORM_IMPROVE_XY_PLANES = 1,
    NOISE_TRANSFORM_IMPROVE_XZ_PLANES = 2,
    NOISE_TRANSFORM_DEFAULT_OPENSIMPLEX2 = 3,
};

enum ECellularDistanceFunction
{
    CELLULAR_DISTANCE_EUCLIDEAN = 0,
    CELLULAR_DISTANCE_EUCLIDEAN_SQ = 1,
    CELLULAR_DISTANCE_MANHATTAN = 2,
    CELLULAR_DISTANCE_HYBRID = 3,
};

enum ECellularReturnType
{
    CELLULAR_RETURN_CELL_VALUE = 0,
    CELLULAR_RETURN_DISTANCE = 1,
    CELLULAR_RETURN_DISTANCE2 = 2,
    CELLULAR_RETURN_DISTANCE2_ADD = 3,
    CELLULAR_RETURN_DISTANCE2_SUB = 4,
    CELLULAR_RETURN_DISTANCE2_MUL = 5,
    CELLULAR_RETURN_DISTANCE2_DIV = 6,
};

// The noise state. Defaults are the algorithm's own; owners set the fields they use (nothing is derived: an
// owner that changes the octaves or gain writes the matching bounding too). The 3-D transform is read by the
// three-dimensional evaluation only; the rotation and domain-warp settings are carried, not read.
struct FastNoiseLite
{
        int m_nSeed = 1337;
        float m_fFrequency = 0.01f;
        int m_eNoiseType = NOISE_OPENSIMPLEX2;
        int m_eRotationType3D = 0;
        int m_eTransformType3D = 3;
        int m_eFractalType = FRACTAL_NONE;
        int m_nOctaves = 3;
        float m_fLacunarity = 2.0f;
        float m_fGain = 0.5f;
        float m_fWeightedStrength = 0.0f;
        float m_fPingPongStrength = 2.0f;
        float m_fFractalBounding = 1.0f / 1.75f;
        int m_eCellularDistanceFunction = CELLULAR_DISTANCE_EUCLIDEAN_SQ;
        int m_eCellularReturnType = CELLULAR_RETURN_DISTANCE;
        float m_fCellularJitterModifier = 1.0f;
        int m_eDomainWarpType = 0;
        int m_eWarpTransformType3D = 3;
        float m_fDomainWarpAmp = 1.0f;
};

// The noise source of the cohesion term of curve properties: a noise state and the scale of its output.
struct SCohesionNoise
{
        FastNoiseLite m_sNoise;
        float m_fOutputScale = 1.0f;
};

// The cohesion noise every generator holds: value-cubic noise of seed 777 at frequency 1.4, no fractal sum,
// output scale 0.9.
SCohesionNoise CreateGeneratorCohesionNoise();
// The relief noise of bark and leaf deformation: value-cubic FBm of 2 octaves (lacunarity 2, gain 0.5,
// bounding 2/3) at frequency 1.304, no transform, the other fields at their defaults.
FastNoiseLite CreateReliefNoise(int nSeed);

// Any float is a coordinate: one that is no number or infinite reads as 0, and one of 2^30 or more (where every
// float is a whole number) is folded back by whole multiples of 2^30, so that no lattice cell leaves the int range.

// The noise at (x, y), roughly in [-1, 1]: frequency, the simplex skew for types 0 and 1, then the fractal sum.
float EvaluateNoise(const FastNoiseLite& sState, float x, float y);
// One octave of the state's noise type at already transformed coordinates; unknown types give 0.
float EvaluateSingleNoise(const FastNoiseLite& sState, int nSeed, float x, float y);

// The noise at (x, y, z), roughly in [-1, 1]: frequency, the 3-D transform, then the fractal sum (whose FBm
// weighting takes each octave value unclamped).
float EvaluateNoise(const FastNoiseLite& sState, float x, float y, float z);
// One octave of the state's noise type at already transformed 3-D coordinates; unknown types give 0.
float EvaluateSingleNoise(const FastNoiseLite& sState, int nSeed, float x, float y, float z);
