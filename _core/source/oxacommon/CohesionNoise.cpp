#include "oxacommon/CohesionNoise.h"

#include "oxacommon/NoiseTables.h"
#include "oxacommon/OxaVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

// Lattice coordinates are used in primed form (i * PrimeX, j * PrimeY); all integer arithmetic wraps modulo
// 2^32, so it is done on uint32_t and reinterpreted as signed only where a value is read.
constexpr uint32_t PrimeX = 501125321u;
constexpr uint32_t PrimeY = 1136930381u;

// Every float beyond 2^24 is a whole number, so the lattice has no detail left that far out. A coordinate of
// 2^30 or more is folded back by whole multiples of 2^30 (exactly, as fmod is); one that is no number or
// infinite reads 0. The single-octave functions thus see coordinates below 2^30, whose cells and neighbours
// (cell - 1 to cell + 2) an int holds.
constexpr float c_fLatticeSpan = 1073741824.0f;

float LatticeCoordinate(float f)
{
    if (!std::isfinite(f))
        return 0.0f;
    return std::fabs(f) < c_fLatticeSpan ? f : std::fmod(f, c_fLatticeSpan);
}

// A float cast to an int, the int range's ends for anything beyond it and 0 for no number: the cast itself
// is undefined there.
int SaturatedInt(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int>(f);
}

// Truncation minus one for anything not >= 0: -1.0 floors to -2 (with fraction 1.0), as the algorithm has it.
// Defined for any float (SaturatedInt); the noise functions pass coordinates within the lattice span only.
int FastFloor(float f)
{
    const int n = SaturatedInt(f);
    return f >= 0.0f || n == INT32_MIN ? n : n - 1;
}

// Nearest whole number, halves away from zero; defined for any float like FastFloor.
int FastRound(float f)
{
    return SaturatedInt(f >= 0.0f ? f + 0.5f : f - 0.5f);
}

uint32_t Primed(int n, uint32_t uiPrime)
{
    return static_cast<uint32_t>(n) * uiPrime;
}

uint32_t Hash(int nSeed, uint32_t xPrimed, uint32_t yPrimed)
{
    return (static_cast<uint32_t>(nSeed) ^ xPrimed ^ yPrimed) * 668265261u;
}

float ValueCoord(int nSeed, uint32_t xPrimed, uint32_t yPrimed)
{
    uint32_t h = Hash(nSeed, xPrimed, yPrimed);
    h *= h;
    h ^= h << 19;
    return static_cast<float>(static_cast<int32_t>(h)) * (1.0f / 2147483648.0f);
}

float GradientCoord(int nSeed, uint32_t xPrimed, uint32_t yPrimed, float dx, float dy)
{
    uint32_t h = Hash(nSeed, xPrimed, yPrimed);
    h ^= h >> 15;
    h &= 127u << 1;
    return dx * g_afNoiseGradients2D[h] + dy * g_afNoiseGradients2D[h | 1];
}

float CubicLerp(float a, float b, float c, float d, float t)
{
    const float p = (d - c) - (a - b);
    return t * t * t * p + t * t * ((a - b) - p) + t * (c - a) + b;
}

float InterpHermite(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float InterpQuintic(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// t folded into [0, 2) by whole multiples of 2 (truncated, so a negative t keeps its sign), then mirrored at 1.
// A t that is not finite (a strength from a file) gives 0.
float PingPong(float t)
{
    if (!std::isfinite(t))
        return 0.0f;
    t -= std::trunc(t * 0.5f) * 2.0f;
    return t < 1.0f ? t : 2.0f - t;
}

constexpr float G2 = 0.21132487f; // (3 - sqrt(3)) / 6

float SingleSimplex(int nSeed, float x, float y)
{
    const int i = FastFloor(x);
    const int j = FastFloor(y);
    const float xi = x - static_cast<float>(i);
    const float yi = y - static_cast<float>(j);
    const float t = (xi + yi) * G2;
    const float x0 = xi - t;
    const float y0 = yi - t;
    const uint32_t ip = Primed(i, PrimeX);
    const uint32_t jp = Primed(j, PrimeY);

    float n0 = 0.0f, n1 = 0.0f, n2 = 0.0f;
    const float a = 0.5f - x0 * x0 - y0 * y0;
    if (a > 0.0f)
        n0 = (a * a) * (a * a) * GradientCoord(nSeed, ip, jp, x0, y0);

    const float c = 3.1547005f * t + (a - 0.6666666f);
    if (c > 0.0f)
    {
        const float x2 = x0 + (2.0f * G2 - 1.0f);
        const float y2 = y0 + (2.0f * G2 - 1.0f);
        n2 = (c * c) * (c * c) * GradientCoord(nSeed, ip + PrimeX, jp + PrimeY, x2, y2);
    }

    if (y0 > x0)
    {
        const float x1 = x0 + G2;
        const float y1 = y0 + (G2 - 1.0f);
        const float b = 0.5f - x1 * x1 - y1 * y1;
        if (b > 0.0f)
            n1 = (b * b) * (b * b) * GradientCoord(nSeed, ip, jp + PrimeY, x1, y1);
    }
    else
    {
        const float x1 = x0 + (G2 - 1.0f);
        const float y1 = y0 + G2;
        const float b = 0.5f - x1 * x1 - y1 * y1;
        if (b > 0.0f)
            n1 = (b * b) * (b * b) * GradientCoord(nSeed, ip + PrimeX, jp, x1, y1);
    }
    return (n0 + n1 + n2) * 99.83685f;
}

// The contribution of one lattice corner with kernel radius squared 2/3, or 0 outside it.
float SmoothCorner(int nSeed, uint32_t xPrimed, uint32_t yPrimed, float dx, float dy)
{
    const float a = (2.0f / 3.0f) - dx * dx - dy * dy;
    if (a <= 0.0f)
        return 0.0f;
    return (a * a) * (a * a) * GradientCoord(nSeed, xPrimed, yPrimed, dx, dy);
}

float SingleOpenSimplex2S(int nSeed, float x, float y)
{
    const int i = FastFloor(x);
    const int j = FastFloor(y);
    const float xi = x - static_cast<float>(i);
    const float yi = y - static_cast<float>(j);
    const uint32_t ip = Primed(i, PrimeX);
    const uint32_t jp = Primed(j, PrimeY);
    const uint32_t ip1 = ip + PrimeX;
    const uint32_t jp1 = jp + PrimeY;

    const float t = (xi + yi) * G2;
    const float x0 = xi - t;
    const float y0 = yi - t;

    // The base corner and the opposite corner always lie within the kernel.
    const float a0 = (2.0f / 3.0f) - x0 * x0 - y0 * y0;
    float fValue = (a0 * a0) * (a0 * a0) * GradientCoord(nSeed, ip, jp, x0, y0);

    const float a1 = 3.1547005f * t + (a0 - 0.6666666f);
    const float x1 = x0 - (1.0f - 2.0f * G2);
    const float y1 = y0 - (1.0f - 2.0f * G2);
    fValue += (a1 * a1) * (a1 * a1) * GradientCoord(nSeed, ip1, jp1, x1, y1);

    // Two further corners, chosen by the position within the cell.
    const float xmyi = xi - yi;
    if (t > G2)
    {
        if (xi + xmyi > 1.0f)
            fValue += SmoothCorner(nSeed, ip + (PrimeX << 1), jp1, x0 + (3.0f * G2 - 2.0f), y0 + (3.0f * G2 - 1.0f));
        else
            fValue += SmoothCorner(nSeed, ip, jp1, x0 + G2, y0 + (G2 - 1.0f));

        if (yi - xmyi > 1.0f)
            fValue += SmoothCorner(nSeed, ip1, jp + (PrimeY << 1), x0 + (3.0f * G2 - 1.0f), y0 + (3.0f * G2 - 2.0f));
        else
            fValue += SmoothCorner(nSeed, ip1, jp, x0 + (G2 - 1.0f), y0 + G2);
    }
    else
    {
        if (xi + xmyi < 0.0f)
            fValue += SmoothCorner(nSeed, ip - PrimeX, jp, x0 + (1.0f - G2), y0 - G2);
        else
            fValue += SmoothCorner(nSeed, ip1, jp, x0 + (G2 - 1.0f), y0 + G2);

        if (yi < xmyi)
            fValue += SmoothCorner(nSeed, ip, jp - PrimeY, x0 - G2, y0 - (G2 - 1.0f));
        else
            fValue += SmoothCorner(nSeed, ip, jp1, x0 + G2, y0 + (G2 - 1.0f));
    }
    return fValue * 18.241962f;
}

// The cellular result of the two nearest distances and the closest cell's hash, by the return type.
float CellularResult(const FastNoiseLite& sState, float fDistance0, float fDistance1, uint32_t uiClosestHash)
{
    const int eDistance = sState.m_eCellularDistanceFunction;
    const int eReturn = sState.m_eCellularReturnType;
    if (eDistance == CELLULAR_DISTANCE_EUCLIDEAN && eReturn >= CELLULAR_RETURN_DISTANCE)
    {
        fDistance0 = std::sqrt(fDistance0);
        if (eReturn >= CELLULAR_RETURN_DISTANCE2)
            fDistance1 = std::sqrt(fDistance1);
    }

    switch (eReturn)
    {
    case CELLULAR_RETURN_CELL_VALUE:
        return static_cast<float>(static_cast<int32_t>(uiClosestHash)) * (1.0f / 2147483648.0f);
    case CELLULAR_RETURN_DISTANCE:
        return fDistance0 - 1.0f;
    case CELLULAR_RETURN_DISTANCE2:
        return fDistance1 - 1.0f;
    case CELLULAR_RETURN_DISTANCE2_ADD:
        return (fDistance1 + fDistance0) * 0.5f - 1.0f;
    case CELLULAR_RETURN_DISTANCE2_SUB:
        return fDistance1 - fDistance0 - 1.0f;
    case CELLULAR_RETURN_DISTANCE2_MUL:
        return fDistance1 * fDistance0 * 0.5f - 1.0f;
    case CELLULAR_RETURN_DISTANCE2_DIV:
        return fDistance0 / fDistance1 - 1.0f;
    default:
        return 0.0f;
    }
}

float SingleCellular(const FastNoiseLite& sState, int nSeed, float x, float y)
{
    const int xr = FastRound(x);
    const int yr = FastRound(y);
    const float fJitter = 0.43701595f * sState.m_fCellularJitterModifier;
    const int eDistance = sState.m_eCellularDistanceFunction;

    float fDistance0 = 1e10f;
    float fDistance1 = 1e10f;
    uint32_t uiClosestHash = 0;
    uint32_t xPrimed = Primed(xr - 1, PrimeX);
    const uint32_t yPrimedBase = Primed(yr - 1, PrimeY);
    for (int xi = xr - 1; xi <= xr + 1; ++xi)
    {
        uint32_t yPrimed = yPrimedBase;
        for (int yi = yr - 1; yi <= yr + 1; ++yi)
        {
            const uint32_t h = Hash(nSeed, xPrimed, yPrimed);
            const uint32_t uiIndex = h & (255u << 1);
            const float vx = (static_cast<float>(xi) - x) + g_afNoiseRandomVectors2D[uiIndex] * fJitter;
            const float vy = (static_cast<float>(yi) - y) + g_afNoiseRandomVectors2D[uiIndex | 1] * fJitter;
            float fDistance;
            if (eDistance == CELLULAR_DISTANCE_MANHATTAN)
                fDistance = std::fabs(vx) + std::fabs(vy);
            else if (eDistance == CELLULAR_DISTANCE_HYBRID)
                fDistance = (std::fabs(vx) + std::fabs(vy)) + (vx * vx + vy * vy);
            else
                fDistance = vx * vx + vy * vy;

            // The second smallest distance so far, then the smallest with its cell.
            fDistance1 = std::max(std::min(fDistance1, fDistance), fDistance0);
            if (fDistance < fDistance0)
            {
                fDistance0 = fDistance;
                uiClosestHash = h;
            }
            yPrimed += PrimeY;
        }
        xPrimed += PrimeX;
    }

    return CellularResult(sState, fDistance0, fDistance1, uiClosestHash);
}

float SinglePerlin(int nSeed, float x, float y)
{
    const int x0 = FastFloor(x);
    const int y0 = FastFloor(y);
    const float xd0 = x - static_cast<float>(x0);
    const float yd0 = y - static_cast<float>(y0);
    const float xd1 = xd0 - 1.0f;
    const float yd1 = yd0 - 1.0f;
    const float xs = InterpQuintic(xd0);
    const float ys = InterpQuintic(yd0);
    const uint32_t xp0 = Primed(x0, PrimeX);
    const uint32_t yp0 = Primed(y0, PrimeY);
    const uint32_t xp1 = xp0 + PrimeX;
    const uint32_t yp1 = yp0 + PrimeY;

    const float xf0 = Lerp(GradientCoord(nSeed, xp0, yp0, xd0, yd0), GradientCoord(nSeed, xp1, yp0, xd1, yd0), xs);
    const float xf1 = Lerp(GradientCoord(nSeed, xp0, yp1, xd0, yd1), GradientCoord(nSeed, xp1, yp1, xd1, yd1), xs);
    return Lerp(xf0, xf1, ys) * 1.4247692f;
}

float SingleValueCubic(int nSeed, float x, float y)
{
    const int x1 = FastFloor(x);
    const int y1 = FastFloor(y);
    const float xs = x - static_cast<float>(x1);
    const float ys = y - static_cast<float>(y1);

    uint32_t auiX[4], auiY[4];
    for (int k = 0; k < 4; ++k)
    {
        auiX[k] = Primed(x1 - 1 + k, PrimeX);
        auiY[k] = Primed(y1 - 1 + k, PrimeY);
    }
    float afRows[4];
    for (int r = 0; r < 4; ++r)
        afRows[r] = CubicLerp(ValueCoord(nSeed, auiX[0], auiY[r]), ValueCoord(nSeed, auiX[1], auiY[r]),
                              ValueCoord(nSeed, auiX[2], auiY[r]), ValueCoord(nSeed, auiX[3], auiY[r]), xs);
    return CubicLerp(afRows[0], afRows[1], afRows[2], afRows[3], ys) * (1.0f / (1.5f * 1.5f));
}

float SingleValue(int nSeed, float x, float y)
{
    const int x0 = FastFloor(x);
    const int y0 = FastFloor(y);
    const float xs = InterpHermite(x - static_cast<float>(x0));
    const float ys = InterpHermite(y - static_cast<float>(y0));
    const uint32_t xp0 = Primed(x0, PrimeX);
    const uint32_t yp0 = Primed(y0, PrimeY);
    const uint32_t xp1 = xp0 + PrimeX;
    const uint32_t yp1 = yp0 + PrimeY;

    const float xf0 = Lerp(ValueCoord(nSeed, xp0, yp0), ValueCoord(nSeed, xp1, yp0), xs);
    const float xf1 = Lerp(ValueCoord(nSeed, xp0, yp1), ValueCoord(nSeed, xp1, yp1), xs);
    return Lerp(xf0, xf1, ys);
}

// ---- Three dimensions ----

constexpr uint32_t PrimeZ = 1720413743u;

uint32_t Hash3(int nSeed, uint32_t xPrimed, uint32_t yPrimed, uint32_t zPrimed)
{
    return (static_cast<uint32_t>(nSeed) ^ xPrimed ^ yPrimed ^ zPrimed) * 668265261u;
}

float ValueCoord3(int nSeed, uint32_t xPrimed, uint32_t yPrimed, uint32_t zPrimed)
{
    uint32_t h = Hash3(nSeed, xPrimed, yPrimed, zPrimed);
    h *= h;
    h ^= h << 19;
    return static_cast<float>(static_cast<int32_t>(h)) * (1.0f / 2147483648.0f);
}

float GradientCoord3(int nSeed, uint32_t xPrimed, uint32_t yPrimed, uint32_t zPrimed, float dx, float dy, float dz)
{
    uint32_t h = Hash3(nSeed, xPrimed, yPrimed, zPrimed);
    h ^= h >> 15;
    h &= 63u << 2;
    return dx * g_afNoiseGradients3D[h] + dy * g_afNoiseGradients3D[h | 1] + dz * g_afNoiseGradients3D[h | 2];
}

// A primed lattice offset selected by a mask of all ones or all zeros (the masks are 0 or -1).
uint32_t MaskedPrime(int nMask, uint32_t uiPrime)
{
    return static_cast<uint32_t>(nMask) & uiPrime;
}

// The two nearest points of two offset body-centred cubic lattices, each with its gradient; the second lattice
// is visited with the seed inverted.
float SingleSimplex3(int nSeed, float x, float y, float z)
{
    const int i0 = FastRound(x);
    const int j0 = FastRound(y);
    const int k0 = FastRound(z);
    float x0 = x - static_cast<float>(i0);
    float y0 = y - static_cast<float>(j0);
    float z0 = z - static_cast<float>(k0);

    int xNSign = static_cast<int>(-1.0f - x0) | 1;
    int yNSign = static_cast<int>(-1.0f - y0) | 1;
    int zNSign = static_cast<int>(-1.0f - z0) | 1;

    float ax0 = static_cast<float>(xNSign) * -x0;
    float ay0 = static_cast<float>(yNSign) * -y0;
    float az0 = static_cast<float>(zNSign) * -z0;

    uint32_t i = Primed(i0, PrimeX);
    uint32_t j = Primed(j0, PrimeY);
    uint32_t k = Primed(k0, PrimeZ);

    float fValue = 0.0f;
    float a = (0.6f - x0 * x0) - (y0 * y0 + z0 * z0);
    for (int l = 0;; ++l)
    {
        if (a > 0.0f)
            fValue += (a * a) * (a * a) * GradientCoord3(nSeed, i, j, k, x0, y0, z0);

        if (ax0 >= ay0 && ax0 >= az0)
        {
            float b = a + ax0 + ax0;
            if (b > 1.0f)
            {
                b -= 1.0f;
                fValue += (b * b) * (b * b) *
                          GradientCoord3(nSeed, i - static_cast<uint32_t>(xNSign) * PrimeX, j, k,
                                         x0 + static_cast<float>(xNSign), y0, z0);
            }
        }
        else if (ay0 > ax0 && ay0 >= az0)
        {
            float b = a + ay0 + ay0;
            if (b > 1.0f)
            {
                b -= 1.0f;
                fValue += (b * b) * (b * b) *
                          GradientCoord3(nSeed, i, j - static_cast<uint32_t>(yNSign) * PrimeY, k, x0,
                                         y0 + static_cast<float>(yNSign), z0);
            }
        }
        else
        {
            float b = a + az0 + az0;
            if (b > 1.0f)
            {
                b -= 1.0f;
                fValue += (b * b) * (b * b) *
                          GradientCoord3(nSeed, i, j, k - static_cast<uint32_t>(zNSign) * PrimeZ, x0, y0,
                                         z0 + static_cast<float>(zNSign));
            }
        }

        if (l == 1)
            break;

        ax0 = 0.5f - ax0;
        ay0 = 0.5f - ay0;
        az0 = 0.5f - az0;

        x0 = static_cast<float>(xNSign) * ax0;
        y0 = static_cast<float>(yNSign) * ay0;
        z0 = static_cast<float>(zNSign) * az0;

        a += (0.75f - ax0) - (ay0 + az0);

        i += MaskedPrime(xNSign >> 1, PrimeX);
        j += MaskedPrime(yNSign >> 1, PrimeY);
        k += MaskedPrime(zNSign >> 1, PrimeZ);

        xNSign = -xNSign;
        yNSign = -yNSign;
        zNSign = -zNSign;

        nSeed = ~nSeed;
    }
    return fValue * 32.69428253173828125f;
}

// The contribution of one lattice point of the smooth variant: (a^2)^2 times its gradient, or 0 outside.
float SmoothCorner3(float a, int nSeed, uint32_t xPrimed, uint32_t yPrimed, uint32_t zPrimed, float dx, float dy,
                    float dz)
{
    if (a <= 0.0f)
        return 0.0f;
    return (a * a) * (a * a) * GradientCoord3(nSeed, xPrimed, yPrimed, zPrimed, dx, dy, dz);
}

// The smooth variant: two offset cube grids, the nearer points of each within the larger kernel.
float SingleOpenSimplex2S3(int nSeed, float x, float y, float z)
{
    const int ic = FastFloor(x);
    const int jc = FastFloor(y);
    const int kc = FastFloor(z);
    const float xi = x - static_cast<float>(ic);
    const float yi = y - static_cast<float>(jc);
    const float zi = z - static_cast<float>(kc);

    const uint32_t i = Primed(ic, PrimeX);
    const uint32_t j = Primed(jc, PrimeY);
    const uint32_t k = Primed(kc, PrimeZ);
    const int nSeed2 = static_cast<int>(static_cast<uint32_t>(nSeed) + 1293373u);

    const int xNMask = static_cast<int>(-0.5f - xi);
    const int yNMask = static_cast<int>(-0.5f - yi);
    const int zNMask = static_cast<int>(-0.5f - zi);

    const float x0 = xi + static_cast<float>(xNMask);
    const float y0 = yi + static_cast<float>(yNMask);
    const float z0 = zi + static_cast<float>(zNMask);
    const float a0 = 0.75f - x0 * x0 - y0 * y0 - z0 * z0;
    float fValue = (a0 * a0) * (a0 * a0) *
                   GradientCoord3(nSeed, i + MaskedPrime(xNMask, PrimeX), j + MaskedPrime(yNMask, PrimeY),
                                  k + MaskedPrime(zNMask, PrimeZ), x0, y0, z0);

    const float x1 = xi - 0.5f;
    const float y1 = yi - 0.5f;
    const float z1 = zi - 0.5f;
    const float a1 = 0.75f - x1 * x1 - y1 * y1 - z1 * z1;
    fValue += (a1 * a1) * (a1 * a1) * GradientCoord3(nSeed2, i + PrimeX, j + PrimeY, k + PrimeZ, x1, y1, z1);

    const float xAFlipMask0 = static_cast<float>((xNMask | 1) << 1) * x1;
    const float yAFlipMask0 = static_cast<float>((yNMask | 1) << 1) * y1;
    const float zAFlipMask0 = static_cast<float>((zNMask | 1) << 1) * z1;
    const float xAFlipMask1 = static_cast<float>(-2 - (xNMask * 4)) * x1 - 1.0f;
    const float yAFlipMask1 = static_cast<float>(-2 - (yNMask * 4)) * y1 - 1.0f;
    const float zAFlipMask1 = static_cast<float>(-2 - (zNMask * 4)) * z1 - 1.0f;
    const float xSign = static_cast<float>(xNMask | 1);
    const float ySign = static_cast<float>(yNMask | 1);
    const float zSign = static_cast<float>(zNMask | 1);

    bool bSkip5 = false;
    const float a2 = xAFlipMask0 + a0;
    if (a2 > 0.0f)
    {
        fValue += SmoothCorner3(a2, nSeed, i + MaskedPrime(~xNMask, PrimeX), j + MaskedPrime(yNMask, PrimeY),
                                k + MaskedPrime(zNMask, PrimeZ), x0 - xSign, y0, z0);
    }
    else
    {
        const float a3 = yAFlipMask0 + zAFlipMask0 + a0;
        fValue += SmoothCorner3(a3, nSeed, i + MaskedPrime(xNMask, PrimeX), j + MaskedPrime(~yNMask, PrimeY),
                                k + MaskedPrime(~zNMask, PrimeZ), x0, y0 - ySign, z0 - zSign);

        const float a4 = xAFlipMask1 + a1;
        if (a4 > 0.0f)
        {
            fValue += SmoothCorner3(a4, nSeed2, i + MaskedPrime(xNMask, PrimeX * 2u), j + PrimeY, k + PrimeZ,
                                    xSign + x1, y1, z1);
            bSkip5 = true;
        }
    }

    bool bSkip9 = false;
    const float a6 = yAFlipMask0 + a0;
    if (a6 > 0.0f)
    {
        fValue += SmoothCorner3(a6, nSeed, i + MaskedPrime(xNMask, PrimeX), j + MaskedPrime(~yNMask, PrimeY),
                                k + MaskedPrime(zNMask, PrimeZ), x0, y0 - ySign, z0);
    }
    else
    {
        const float a7 = xAFlipMask0 + zAFlipMask0 + a0;
        fValue += SmoothCorner3(a7, nSeed, i + MaskedPrime(~xNMask, PrimeX), j + MaskedPrime(yNMask, PrimeY),
                                k + MaskedPrime(~zNMask, PrimeZ), x0 - xSign, y0, z0 - zSign);

        const float a8 = yAFlipMask1 + a1;
        if (a8 > 0.0f)
        {
            fValue += SmoothCorner3(a8, nSeed2, i + PrimeX, j + MaskedPrime(yNMask, PrimeY << 1), k + PrimeZ, x1,
                                    ySign + y1, z1);
            bSkip9 = true;
        }
    }

    bool bSkipD = false;
    const float aA = zAFlipMask0 + a0;
    if (aA > 0.0f)
    {
        fValue += SmoothCorner3(aA, nSeed, i + MaskedPrime(xNMask, PrimeX), j + MaskedPrime(yNMask, PrimeY),
                                k + MaskedPrime(~zNMask, PrimeZ), x0, y0, z0 - zSign);
    }
    else
    {
        const float aB = xAFlipMask0 + yAFlipMask0 + a0;
        fValue += SmoothCorner3(aB, nSeed, i + MaskedPrime(~xNMask, PrimeX), j + MaskedPrime(~yNMask, PrimeY),
                                k + MaskedPrime(zNMask, PrimeZ), x0 - xSign, y0 - ySign, z0);

        const float aC = zAFlipMask1 + a1;
        if (aC > 0.0f)
        {
            fValue += SmoothCorner3(aC, nSeed2, i + PrimeX, j + PrimeY, k + MaskedPrime(zNMask, PrimeZ << 1), x1, y1,
                                    zSign + z1);
            bSkipD = true;
        }
    }

    if (!bSkip5)
    {
        const float a5 = yAFlipMask1 + zAFlipMask1 + a1;
        fValue += SmoothCorner3(a5, nSeed2, i + PrimeX, j + MaskedPrime(yNMask, PrimeY << 1),
                                k + MaskedPrime(zNMask, PrimeZ << 1), x1, ySign + y1, zSign + z1);
    }
    if (!bSkip9)
    {
        const float a9 = xAFlipMask1 + zAFlipMask1 + a1;
        fValue += SmoothCorner3(a9, nSeed2, i + MaskedPrime(xNMask, PrimeX * 2u), j + PrimeY,
                                k + MaskedPrime(zNMask, PrimeZ << 1), xSign + x1, y1, zSign + z1);
    }
    if (!bSkipD)
    {
        const float aD = xAFlipMask1 + yAFlipMask1 + a1;
        fValue += SmoothCorner3(aD, nSeed2, i + MaskedPrime(xNMask, PrimeX << 1), j + MaskedPrime(yNMask, PrimeY << 1),
                                k + PrimeZ, xSign + x1, ySign + y1, z1);
    }
    return fValue * 9.046026385208288f;
}

float SingleCellular3(const FastNoiseLite& sState, int nSeed, float x, float y, float z)
{
    const int xr = FastRound(x);
    const int yr = FastRound(y);
    const int zr = FastRound(z);
    const float fJitter = 0.39614353f * sState.m_fCellularJitterModifier;
    const int eDistance = sState.m_eCellularDistanceFunction;

    float fDistance0 = 1e10f;
    float fDistance1 = 1e10f;
    uint32_t uiClosestHash = 0;
    uint32_t xPrimed = Primed(xr - 1, PrimeX);
    const uint32_t yPrimedBase = Primed(yr - 1, PrimeY);
    const uint32_t zPrimedBase = Primed(zr - 1, PrimeZ);
    for (int xi = xr - 1; xi <= xr + 1; ++xi)
    {
        uint32_t yPrimed = yPrimedBase;
        for (int yi = yr - 1; yi <= yr + 1; ++yi)
        {
            uint32_t zPrimed = zPrimedBase;
            for (int zi = zr - 1; zi <= zr + 1; ++zi)
            {
                const uint32_t h = Hash3(nSeed, xPrimed, yPrimed, zPrimed);
                const uint32_t uiIndex = h & (255u << 2);
                const float vx = (static_cast<float>(xi) - x) + g_afNoiseRandomVectors3D[uiIndex] * fJitter;
                const float vy = (static_cast<float>(yi) - y) + g_afNoiseRandomVectors3D[uiIndex | 1] * fJitter;
                const float vz = (static_cast<float>(zi) - z) + g_afNoiseRandomVectors3D[uiIndex | 2] * fJitter;
                float fDistance;
                if (eDistance == CELLULAR_DISTANCE_MANHATTAN)
                    fDistance = std::fabs(vx) + std::fabs(vy) + std::fabs(vz);
                else if (eDistance == CELLULAR_DISTANCE_HYBRID)
                    fDistance = (std::fabs(vx) + std::fabs(vy) + std::fabs(vz)) + (vx * vx + vy * vy + vz * vz);
                else
                    fDistance = vx * vx + vy * vy + vz * vz;

                fDistance1 = std::max(std::min(fDistance1, fDistance), fDistance0);
                if (fDistance < fDistance0)
                {
                    fDistance0 = fDistance;
                    uiClosestHash = h;
                }
                zPrimed += PrimeZ;
            }
            yPrimed += PrimeY;
        }
        xPrimed += PrimeX;
    }
    return CellularResult(sState, fDistance0, fDistance1, uiClosestHash);
}

float SinglePerlin3(int nSeed, float x, float y, float z)
{
    const int x0 = FastFloor(x);
    const int y0 = FastFloor(y);
    const int z0 = FastFloor(z);
    const float xd0 = x - static_cast<float>(x0);
    const float yd0 = y - static_cast<float>(y0);
    const float zd0 = z - static_cast<float>(z0);
    const float xd1 = xd0 - 1.0f;
    const float yd1 = yd0 - 1.0f;
    const float zd1 = zd0 - 1.0f;
    const float xs = InterpQuintic(xd0);
    const float ys = InterpQuintic(yd0);
    const float zs = InterpQuintic(zd0);
    const uint32_t xp0 = Primed(x0, PrimeX);
    const uint32_t yp0 = Primed(y0, PrimeY);
    const uint32_t zp0 = Primed(z0, PrimeZ);
    const uint32_t xp1 = xp0 + PrimeX;
    const uint32_t yp1 = yp0 + PrimeY;
    const uint32_t zp1 = zp0 + PrimeZ;

    const float xf00 = Lerp(GradientCoord3(nSeed, xp0, yp0, zp0, xd0, yd0, zd0),
                            GradientCoord3(nSeed, xp1, yp0, zp0, xd1, yd0, zd0), xs);
    const float xf10 = Lerp(GradientCoord3(nSeed, xp0, yp1, zp0, xd0, yd1, zd0),
                            GradientCoord3(nSeed, xp1, yp1, zp0, xd1, yd1, zd0), xs);
    const float xf01 = Lerp(GradientCoord3(nSeed, xp0, yp0, zp1, xd0, yd0, zd1),
                            GradientCoord3(nSeed, xp1, yp0, zp1, xd1, yd0, zd1), xs);
    const float xf11 = Lerp(GradientCoord3(nSeed, xp0, yp1, zp1, xd0, yd1, zd1),
                            GradientCoord3(nSeed, xp1, yp1, zp1, xd1, yd1, zd1), xs);
    const float yf0 = Lerp(xf00, xf10, ys);
    const float yf1 = Lerp(xf01, xf11, ys);
    return Lerp(yf0, yf1, zs) * 0.964921414852142333984375f;
}

float SingleValueCubic3(int nSeed, float x, float y, float z)
{
    const int x1 = FastFloor(x);
    const int y1 = FastFloor(y);
    const int z1 = FastFloor(z);
    const float xs = x - static_cast<float>(x1);
    const float ys = y - static_cast<float>(y1);
    const float zs = z - static_cast<float>(z1);

    uint32_t auiX[4], auiY[4], auiZ[4];
    for (int n = 0; n < 4; ++n)
    {
        auiX[n] = Primed(x1 - 1 + n, PrimeX);
        auiY[n] = Primed(y1 - 1 + n, PrimeY);
        auiZ[n] = Primed(z1 - 1 + n, PrimeZ);
    }
    float afLayers[4];
    for (int l = 0; l < 4; ++l)
    {
        float afRows[4];
        for (int r = 0; r < 4; ++r)
            afRows[r] = CubicLerp(
                ValueCoord3(nSeed, auiX[0], auiY[r], auiZ[l]), ValueCoord3(nSeed, auiX[1], auiY[r], auiZ[l]),
                ValueCoord3(nSeed, auiX[2], auiY[r], auiZ[l]), ValueCoord3(nSeed, auiX[3], auiY[r], auiZ[l]), xs);
        afLayers[l] = CubicLerp(afRows[0], afRows[1], afRows[2], afRows[3], ys);
    }
    return CubicLerp(afLayers[0], afLayers[1], afLayers[2], afLayers[3], zs) * (1.0f / (1.5f * 1.5f * 1.5f));
}

float SingleValue3(int nSeed, float x, float y, float z)
{
    const int x0 = FastFloor(x);
    const int y0 = FastFloor(y);
    const int z0 = FastFloor(z);
    const float xs = InterpHermite(x - static_cast<float>(x0));
    const float ys = InterpHermite(y - static_cast<float>(y0));
    const float zs = InterpHermite(z - static_cast<float>(z0));
    const uint32_t xp0 = Primed(x0, PrimeX);
    const uint32_t yp0 = Primed(y0, PrimeY);
    const uint32_t zp0 = Primed(z0, PrimeZ);
    const uint32_t xp1 = xp0 + PrimeX;
    const uint32_t yp1 = yp0 + PrimeY;
    const uint32_t zp1 = zp0 + PrimeZ;

    const float xf00 = Lerp(ValueCoord3(nSeed, xp0, yp0, zp0), ValueCoord3(nSeed, xp1, yp0, zp0), xs);
    const float xf10 = Lerp(ValueCoord3(nSeed, xp0, yp1, zp0), ValueCoord3(nSeed, xp1, yp1, zp0), xs);
    const float xf01 = Lerp(ValueCoord3(nSeed, xp0, yp0, zp1), ValueCoord3(nSeed, xp1, yp0, zp1), xs);
    const float xf11 = Lerp(ValueCoord3(nSeed, xp0, yp1, zp1), ValueCoord3(nSeed, xp1, yp1, zp1), xs);
    const float yf0 = Lerp(xf00, xf10, ys);
    const float yf1 = Lerp(xf01, xf11, ys);
    return Lerp(yf0, yf1, zs);
}

} // namespace

SCohesionNoise CreateGeneratorCohesionNoise()
{
    SCohesionNoise sCohesion;
    FastNoiseLite& s = sCohesion.m_sNoise;
    s.m_nSeed = 777;
    s.m_fFrequency = 1.4f;
    s.m_eNoiseType = NOISE_VALUE_CUBIC;
    s.m_eRotationType3D = 0;
    s.m_eTransformType3D = 0;
    s.m_eFractalType = FRACTAL_NONE;
    s.m_nOctaves = 3;
    s.m_fLacunarity = 2.0f;
    s.m_fGain = 0.5f;
    s.m_fWeightedStrength = 0.0f;
    s.m_fPingPongStrength = 2.0f;
    s.m_fFractalBounding = 0.5714286f;
    s.m_eCellularDistanceFunction = CELLULAR_DISTANCE_EUCLIDEAN_SQ;
    s.m_eCellularReturnType = CELLULAR_RETURN_DISTANCE;
    s.m_fCellularJitterModifier = 1.0f;
    s.m_eDomainWarpType = 0;
    s.m_eWarpTransformType3D = 3;
    s.m_fDomainWarpAmp = 1.0f;
    sCohesion.m_fOutputScale = 0.9f;
    return sCohesion;
}

FastNoiseLite CreateReliefNoise(int nSeed)
{
    FastNoiseLite s;
    s.m_nSeed = nSeed;
    s.m_fFrequency = 1.304f;
    s.m_eNoiseType = NOISE_VALUE_CUBIC;
    s.m_eTransformType3D = NOISE_TRANSFORM_NONE;
    s.m_eFractalType = FRACTAL_FBM;
    s.m_nOctaves = 2;
    s.m_fFractalBounding = 1.0f / 1.5f;
    return s;
}

float EvaluateSingleNoise(const FastNoiseLite& sState, int nSeed, float x, float y)
{
    x = LatticeCoordinate(x);
    y = LatticeCoordinate(y);
    switch (sState.m_eNoiseType)
    {
    case NOISE_OPENSIMPLEX2:
        return SingleSimplex(nSeed, x, y);
    case NOISE_OPENSIMPLEX2S:
        return SingleOpenSimplex2S(nSeed, x, y);
    case NOISE_CELLULAR:
        return SingleCellular(sState, nSeed, x, y);
    case NOISE_PERLIN:
        return SinglePerlin(nSeed, x, y);
    case NOISE_VALUE_CUBIC:
        return SingleValueCubic(nSeed, x, y);
    case NOISE_VALUE:
        return SingleValue(nSeed, x, y);
    default:
        return 0.0f;
    }
}

float EvaluateNoise(const FastNoiseLite& sState, float x, float y)
{
    x *= sState.m_fFrequency;
    y *= sState.m_fFrequency;
    if (sState.m_eNoiseType == NOISE_OPENSIMPLEX2 || sState.m_eNoiseType == NOISE_OPENSIMPLEX2S)
    {
        const float t = (x + y) * 0.3660254f; // (sqrt(3) - 1) / 2
        x += t;
        y += t;
    }

    const int eFractal = sState.m_eFractalType;
    if (eFractal != FRACTAL_FBM && eFractal != FRACTAL_RIDGED && eFractal != FRACTAL_PING_PONG)
        return EvaluateSingleNoise(sState, sState.m_nSeed, x, y);

    // The seed of octave i is seed + i, wrapping like the rest of the integer arithmetic.
    uint32_t uiSeed = static_cast<uint32_t>(sState.m_nSeed);
    float fSum = 0.0f;
    float fAmplitude = sState.m_fFractalBounding;
    for (int nOctave = 0; nOctave < sState.m_nOctaves; ++nOctave)
    {
        const float n = EvaluateSingleNoise(sState, static_cast<int>(uiSeed++), x, y);
        float fWeight;
        if (eFractal == FRACTAL_FBM)
        {
            fSum += n * fAmplitude;
            fWeight = (std::min(n + 1.0f, 2.0f) * 0.5f - 1.0f) * sState.m_fWeightedStrength + 1.0f;
        }
        else if (eFractal == FRACTAL_RIDGED)
        {
            const float fAbs = std::fabs(n);
            fSum += (1.0f - 2.0f * fAbs) * fAmplitude;
            fWeight = (1.0f - fAbs - 1.0f) * sState.m_fWeightedStrength + 1.0f;
        }
        else
        {
            const float p = PingPong((n + 1.0f) * sState.m_fPingPongStrength);
            fSum += (p - 0.5f) * 2.0f * fAmplitude;
            fWeight = (p - 1.0f) * sState.m_fWeightedStrength + 1.0f;
        }
        fAmplitude = fWeight * fAmplitude * sState.m_fGain;
        x *= sState.m_fLacunarity;
        y *= sState.m_fLacunarity;
    }
    return fSum;
}

float EvaluateSingleNoise(const FastNoiseLite& sState, int nSeed, float x, float y, float z)
{
    x = LatticeCoordinate(x);
    y = LatticeCoordinate(y);
    z = LatticeCoordinate(z);
    switch (sState.m_eNoiseType)
    {
    case NOISE_OPENSIMPLEX2:
        return SingleSimplex3(nSeed, x, y, z);
    case NOISE_OPENSIMPLEX2S:
        return SingleOpenSimplex2S3(nSeed, x, y, z);
    case NOISE_CELLULAR:
        return SingleCellular3(sState, nSeed, x, y, z);
    case NOISE_PERLIN:
        return SinglePerlin3(nSeed, x, y, z);
    case NOISE_VALUE_CUBIC:
        return SingleValueCubic3(nSeed, x, y, z);
    case NOISE_VALUE:
        return SingleValue3(nSeed, x, y, z);
    default:
        return 0.0f;
    }
}

float EvaluateNoise(const FastNoiseLite& sState, float x, float y, float z)
{
    x *= sState.m_fFrequency;
    y *= sState.m_fFrequency;
    z *= sState.m_fFrequency;

    switch (sState.m_eTransformType3D)
    {
    case NOISE_TRANSFORM_IMPROVE_XY_PLANES: {
        const float xy = x + y;
        const float s2 = xy * -0.21132487f;
        z *= 0.57735026f;
        x += s2 - z;
        y = y + s2 - z;
        z += xy * 0.57735026f;
        break;
    }
    case NOISE_TRANSFORM_IMPROVE_XZ_PLANES: {
        const float xz = x + z;
        const float s2 = xz * -0.21132487f;
        y *= 0.57735026f;
        x += s2 - y;
        z += s2 - y;
        y += xz * 0.57735026f;
        break;
    }
    case NOISE_TRANSFORM_DEFAULT_OPENSIMPLEX2: {
        const float r = (x + y + z) * 0.6666667f;
        x = r - x;
        y = r - y;
        z = r - z;
        break;
    }
    default:
        break;
    }

    const int eFractal = sState.m_eFractalType;
    if (eFractal != FRACTAL_FBM && eFractal != FRACTAL_RIDGED && eFractal != FRACTAL_PING_PONG)
        return EvaluateSingleNoise(sState, sState.m_nSeed, x, y, z);

    // Unlike the 2-D sum, the FBm weight here takes the octave value as it is (no upper limit of 2).
    uint32_t uiSeed = static_cast<uint32_t>(sState.m_nSeed);
    float fSum = 0.0f;
    float fAmplitude = sState.m_fFractalBounding;
    for (int nOctave = 0; nOctave < sState.m_nOctaves; ++nOctave)
    {
        const float n = EvaluateSingleNoise(sState, static_cast<int>(uiSeed++), x, y, z);
        float fWeight;
        if (eFractal == FRACTAL_FBM)
        {
            fSum += n * fAmplitude;
            fWeight = 1.0f + ((n + 1.0f) * 0.5f - 1.0f) * sState.m_fWeightedStrength;
        }
        else if (eFractal == FRACTAL_RIDGED)
        {
            const float fAbs = std::fabs(n);
            fSum += (1.0f - 2.0f * fAbs) * fAmplitude;
            fWeight = 1.0f + ((1.0f - fAbs) - 1.0f) * sState.m_fWeightedStrength;
        }
        else
        {
            const float p = PingPong((n + 1.0f) * sState.m_fPingPongStrength);
            fSum += (p - 0.5f) * 2.0f * fAmplitude;
            fWeight = 1.0f + (p - 1.0f) * sState.m_fWeightedStrength;
        }
        fAmplitude *= fWeight;
        x *= sState.m_fLacunarity;
        y *= sState.m_fLacunarity;
        z *= sState.m_fLacunarity;
        fAmplitude *= sState.m_fGain;
    }
    return fSum;
}
