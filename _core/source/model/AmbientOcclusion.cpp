#include "model/AmbientOcclusion.h"

#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeBuffer.h"
#include "model/TreeModel.h"
#include "model/VisibilityReplay.h"
#include "nodes/core/Skin.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "render/Light.h"

#include <GL/glew.h>
#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// The lower cell index and the fraction towards the next cell of one axis. The index is clamped to the last
// pair of cells; the fraction is not limited above, so that points beyond the box extrapolate.
void VisibilityGridAxis(float fPoint, float fMin, float fExtent, int32_t nResolution, int32_t& nCell, float& fT)
{
    float fGrid = fExtent > 0.0f ? (fPoint - fMin) / fExtent * static_cast<float>(nResolution - 1) : 0.0f;
    if (std::isnan(fGrid))
        fGrid = 0.0f;
    const float fCell = std::clamp(std::trunc(fGrid), 0.0f, static_cast<float>(std::max(nResolution - 2, 0)));
    nCell = static_cast<int32_t>(fCell);
    fT = nResolution > 1 ? std::max(0.0f, fGrid - fCell) : 0.0f;
}
} // namespace

void GetVisibilityGridBox(const float afBounds[6], int32_t nResolution, OxaVec3& vecMin, OxaVec3& vecExtent)
{
    float afMin[3];
    float afExtent[3];
    for (int a = 0; a < 3; ++a)
    {
        const bool bEmpty = !(afBounds[a] <= afBounds[a + 3]);
        const float fExtent = bEmpty ? 0.0f : afBounds[a + 3] - afBounds[a];
        const float fPad = nResolution > 0 ? fExtent / static_cast<float>(nResolution) : 0.0f;
        afMin[a] = (bEmpty ? 0.0f : afBounds[a]) - fPad;
        afExtent[a] = fExtent + 2.0f * fPad;
    }
    vecMin = OxaVec3(afMin[0], afMin[1], afMin[2]);
    vecExtent = OxaVec3(afExtent[0], afExtent[1], afExtent[2]);
}

SVisibilityCell SampleVisibilityGrid(const SVisibilityGrid& grid, const OxaVec3& vecMin, const OxaVec3& vecExtent,
                                     const OxaVec3& vecPoint)
{
    const int32_t n = grid.m_nResolution;
    int32_t anCell[3];
    float afT[3];
    VisibilityGridAxis(vecPoint.x, vecMin.x, vecExtent.x, n, anCell[0], afT[0]);
    VisibilityGridAxis(vecPoint.y, vecMin.y, vecExtent.y, n, anCell[1], afT[1]);
    VisibilityGridAxis(vecPoint.z, vecMin.z, vecExtent.z, n, anCell[2], afT[2]);
    const int32_t nLast = n - 1;
    SVisibilityCell sResult;
    sResult.m_fVisibility = 0.0f;
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        float fWeight = 1.0f;
        size_t nIndex = 0;
        size_t nStride = 1;
        for (int a = 0; a < 3; ++a)
        {
            const bool bUpper = (nCorner >> a) & 1;
            fWeight *= bUpper ? afT[a] : 1.0f - afT[a];
            nIndex += static_cast<size_t>(std::min(anCell[a] + (bUpper ? 1 : 0), nLast)) * nStride;
            nStride *= static_cast<size_t>(n);
        }
        const SVisibilityCell& sCell = grid.m_vecCells[nIndex];
        for (int a = 0; a < 3; ++a)
            sResult.m_afBent[a] += fWeight * sCell.m_afBent[a];
        sResult.m_fVisibility += fWeight * sCell.m_fVisibility;
    }
    return sResult;
}

float CTreeModel::SampleVisibility(const OxaVec3& vecPoint) const
{
    const SVisibilityGrid& grid = m_sShadeVisibility;
    const size_t nCells = static_cast<size_t>(std::max(grid.m_nResolution, 0));
    if (grid.m_nResolution <= 0 || grid.m_vecCells.size() < nCells * nCells * nCells)
        return 1.0f;
    OxaVec3 vecMin;
    OxaVec3 vecExtent;
    GetVisibilityGridBox(m_sStatistics[0].m_afBounds, grid.m_nResolution, vecMin, vecExtent);
    return SampleVisibilityGrid(grid, vecMin, vecExtent, vecPoint).m_fVisibility;
}

SVisibilityLookupSizes GetVisibilityLookupSizes(int32_t nType)
{
    SVisibilityLookupSizes sSizes;
    switch (nType)
    {
    case 2:
        sSizes.m_nResolution = 64;
        break;
    case 3:
        sSizes = {1024, 128, 128, 2};
        break;
    case 4:
        sSizes = {2048, 256, 256, 3};
        break;
    default: // 0, 1 and 5 share the small sizes; unknown types behave as 1
        break;
    }
    return sSizes;
}

namespace
{
OxaVec3 AoNormalizeOrZero(const OxaVec3& vec)
{
    const float fLength = std::sqrt(vec.x * vec.x + vec.y * vec.y + vec.z * vec.z);
    return fLength > 0.0f ? vec * (1.0f / fLength) : vec;
}

float AoDot(const OxaVec3& a, const OxaVec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

OxaVec3 AoCross(const OxaVec3& a, const OxaVec3& b)
{
    return OxaVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The eye of view i of a lookup type around the padded box.
OxaVec3 AoViewEye(int32_t nType, int32_t i, const OxaVec3& vecCentre, const OxaVec3& vecAbove, float fSize,
                  float fHeightStep)
{
    constexpr float c_fTwoPi = 6.28318530717958647692f;
    if (nType == 0)
    {
        const int32_t nRing1 = c_nVisibilityViews / 3;
        const int32_t nRing2 = c_nVisibilityViews - 2 * nRing1;
        int32_t nIndex = i;
        int32_t nSize = nRing1;
        float fHeight = 2.0f * fHeightStep;
        if (i >= nRing1 + nRing2)
        {
            nIndex = i - nRing1 - nRing2;
            fHeight = -2.0f * fHeightStep;
        }
        else if (i >= nRing1)
        {
            nIndex = i - nRing1;
            nSize = nRing2;
            fHeight = 0.0f;
        }
        const float fAngle = c_fTwoPi * static_cast<float>(nIndex) / static_cast<float>(nSize);
        return OxaVec3(vecCentre.x + fSize * std::cos(fAngle), vecCentre.y + fSize * std::sin(fAngle),
                       vecCentre.z + fHeight);
    }
    const float fN = static_cast<float>(c_nVisibilityViews);
    const float fZ = nType == 5 ? 2.0f * static_cast<float>(i) / fN - 1.0f : (static_cast<float>(i) + 0.5f) / fN - 1.0f;
    const float fRadius = fSize * std::sqrt(std::max(0.0f, 1.0f - fZ * fZ));
    const float fAngle = static_cast<float>(i) * 2.3999631f;
    return OxaVec3(vecAbove.x + fRadius * std::cos(fAngle), vecAbove.y + fRadius * std::sin(fAngle),
                   vecAbove.z - fZ * fSize);
}

void AoSetViewMatrices(SVisibilityView& sView, const OxaVec3& vecEye, const OxaVec3& vecDirection,
                       const OxaVec3& vecMin, const OxaVec3& vecExtent)
{
    const OxaVec3 vecSide = AoNormalizeOrZero(AoCross(vecDirection, OxaVec3(0.0f, 0.0f, 1.0f)));
    const OxaVec3 vecUp = AoNormalizeOrZero(AoCross(vecSide, vecDirection));
    float afLow[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float afHigh[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int nCorner = 0; nCorner < 8; ++nCorner)
    {
        const OxaVec3 vecCorner(vecMin.x + ((nCorner & 1) ? vecExtent.x : 0.0f),
                                vecMin.y + ((nCorner & 2) ? vecExtent.y : 0.0f),
                                vecMin.z + ((nCorner & 4) ? vecExtent.z : 0.0f));
        const OxaVec3 vecRelative = vecCorner - vecEye;
        const float afProjected[3] = {AoDot(vecRelative, vecSide), AoDot(vecRelative, vecUp),
                                      AoDot(vecRelative, vecDirection)};
        for (int a = 0; a < 3; ++a)
        {
            afLow[a] = std::min(afLow[a], afProjected[a]);
            afHigh[a] = std::max(afHigh[a], afProjected[a]);
        }
    }
    sView.m_fNear = afLow[2];
    sView.m_fFar = afHigh[2];
    // The look-at matrix: rows side, up and -direction, then the eye moved to the origin.
    float* m = sView.m_afModelView;
    std::fill(m, m + 16, 0.0f);
    m[0] = vecSide.x, m[4] = vecSide.y, m[8] = vecSide.z;
    m[1] = vecUp.x, m[5] = vecUp.y, m[9] = vecUp.z;
    m[2] = -vecDirection.x, m[6] = -vecDirection.y, m[10] = -vecDirection.z;
    m[12] = -AoDot(vecSide, vecEye);
    m[13] = -AoDot(vecUp, vecEye);
    m[14] = AoDot(vecDirection, vecEye);
    m[15] = 1.0f;
    // The orthographic projection as glOrtho builds it.
    float* p = sView.m_afProjection;
    std::fill(p, p + 16, 0.0f);
    const float fLeft = afLow[0], fRight = afHigh[0], fBottom = afLow[1], fTop = afHigh[1];
    const float fNear = afLow[2], fFar = afHigh[2];
    p[0] = 2.0f / (fRight - fLeft);
    p[5] = 2.0f / (fTop - fBottom);
    p[10] = -2.0f / (fFar - fNear);
    p[12] = -(fRight + fLeft) / (fRight - fLeft);
    p[13] = -(fTop + fBottom) / (fTop - fBottom);
    p[14] = -(fFar + fNear) / (fFar - fNear);
    p[15] = 1.0f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            float fSum = 0.0f;
            for (int k = 0; k < 4; ++k)
                fSum += m[4 * i + k] * p[4 * k + j];
            sView.m_afViewProjection[4 * i + j] = fSum;
        }
}
} // namespace

bool BuildVisibilityViews(int32_t nType, const OxaVec3& vecMin, const OxaVec3& vecExtent,
                          std::vector<SVisibilityView>& vecViews)
{
    vecViews.clear();
    const float fSize = std::sqrt(AoDot(vecExtent, vecExtent));
    if (!(fSize >= 1e-9f))
        return false;
    const OxaVec3 vecCentre = vecMin + vecExtent * 0.5f;
    const OxaVec3 vecAbove(vecCentre.x, vecCentre.y, vecMin.z + fSize / 4.0f);
    vecViews.resize(c_nVisibilityViews);
#pragma omp parallel for schedule(static)
    for (int32_t i = 0; i < c_nVisibilityViews; ++i)
    {
        SVisibilityView& sView = vecViews[static_cast<size_t>(i)];
        const OxaVec3 vecEye = AoViewEye(nType, i, vecCentre, vecAbove, fSize, vecExtent.z);
        const OxaVec3 vecDirection = AoNormalizeOrZero(vecCentre - vecEye);
        sView.m_afEye[0] = vecEye.x, sView.m_afEye[1] = vecEye.y, sView.m_afEye[2] = vecEye.z;
        sView.m_afDirection[0] = vecDirection.x, sView.m_afDirection[1] = vecDirection.y;
        sView.m_afDirection[2] = vecDirection.z;
        AoSetViewMatrices(sView, vecEye, vecDirection, vecMin, vecExtent);
    }
    return true;
}

float ConvertVisibilityDepth(float fDepth, const SVisibilityView& sView)
{
    return 2.0f * sView.m_fNear / (sView.m_fNear + sView.m_fFar - (sView.m_fFar - sView.m_fNear) * fDepth);
}

void ConvertVisibilityDepths(std::vector<float>& vecDepths, int32_t nAtlas, int32_t nTile,
                             const std::vector<SVisibilityView>& vecViews)
{
    const int32_t nViews = static_cast<int32_t>(vecViews.size());
#pragma omp parallel for schedule(static)
    for (int32_t i = 0; i < nViews; ++i)
    {
        const size_t nX0 = static_cast<size_t>((i % 8) * nTile);
        const size_t nY0 = static_cast<size_t>((i / 8) * nTile);
        for (size_t y = 0; y < static_cast<size_t>(nTile); ++y)
            for (size_t x = 0; x < static_cast<size_t>(nTile); ++x)
            {
                float& fDepth = vecDepths[(nY0 + y) * static_cast<size_t>(nAtlas) + nX0 + x];
                fDepth = ConvertVisibilityDepth(fDepth, vecViews[static_cast<size_t>(i)]);
            }
    }
}

void DilateVisibilityDepths(std::vector<float>& vecDepths, int32_t nAtlas)
{
    const std::vector<float> vecCopy = vecDepths;
#pragma omp parallel for schedule(static)
    for (int32_t y = 0; y < nAtlas; ++y)
        for (int32_t x = 0; x < nAtlas; ++x)
        {
            const size_t nIndex = static_cast<size_t>(y) * static_cast<size_t>(nAtlas) + static_cast<size_t>(x);
            if (!(vecCopy[nIndex] > 0.999f))
                continue;
            float fLowest = vecCopy[nIndex];
            for (int32_t v = std::max(y - 1, 0); v <= std::min(y + 1, nAtlas - 1); ++v)
                for (int32_t u = std::max(x - 1, 0); u <= std::min(x + 1, nAtlas - 1); ++u)
                    fLowest = std::min(fLowest, vecCopy[static_cast<size_t>(v) * static_cast<size_t>(nAtlas) +
                                                        static_cast<size_t>(u)]);
            vecDepths[nIndex] = fLowest;
        }
}

float VisibilityFromSeenViews(int32_t nSeen, int32_t nValid)
{
    if (nValid <= 0)
        return 1.0f;
    const float fOpen = std::min(1.0f, std::max(0.0f, 1.1f * static_cast<float>(nSeen) / static_cast<float>(nValid)));
    return 1.0f - 1.0f / (std::exp(12.0f * fOpen - 4.0f) + 1.0f);
}

namespace
{
// std::round (halves away from zero) without the library call: the truncation's remainder is exact below 2^23,
// and every float from there up is a whole number already.
float AoRoundHalfAway(float f)
{
    if (!(std::fabs(f) < 8388608.0f))
        return std::round(f);
    const float fTrunc = std::copysign(static_cast<float>(static_cast<int32_t>(f)), f);
    const float fRest = f - fTrunc;
    if (fRest >= 0.5f)
        return fTrunc + 1.0f;
    if (fRest <= -0.5f)
        return fTrunc - 1.0f;
    return fTrunc;
}

// One view's parts of the projection of the cell centres: the products of each axis's centre coordinates with
// the matrix column, summed per cell in the order of a row vector (x, y, z, 1) times the matrix (x, then y, then z,
// then the translation), so that each projected coordinate has the bits of the whole transform.
struct SAoViewTerms
{
        std::vector<float> m_vecX[3];
        std::vector<float> m_vecY[3];
        std::vector<float> m_vecZ[3];
        float m_afTranslation[3] = {};
        float m_fTwiceNear = 0.0f;
        float m_fNearPlusFar = 0.0f;
        float m_fFarMinusNear = 0.0f;
        float m_afDirection[3] = {};
};
} // namespace

void FillVisibilityGrid(SVisibilityGrid& grid, int32_t nResolution, const OxaVec3& vecMin, const OxaVec3& vecExtent,
                        const std::vector<SVisibilityView>& vecViews, const std::vector<float>& vecDepths,
                        int32_t nAtlas, int32_t nTile)
{
    const size_t n = static_cast<size_t>(std::max(nResolution, 1));
    grid.m_nResolution = static_cast<int32_t>(n);
    grid.m_vecCells.assign(n * n * n, SVisibilityCell());
    const float fSteps = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    std::vector<float> avecCentre[3];
    const float afMin[3] = {vecMin.x, vecMin.y, vecMin.z};
    const float afExtent[3] = {vecExtent.x, vecExtent.y, vecExtent.z};
    for (int a = 0; a < 3; ++a)
    {
        avecCentre[a].resize(n);
        for (size_t i = 0; i < n; ++i)
            avecCentre[a][i] = afMin[a] + static_cast<float>(i) / fSteps * afExtent[a];
    }
    std::vector<SAoViewTerms> vecTerms(vecViews.size());
    for (size_t i = 0; i < vecViews.size(); ++i)
    {
        const SVisibilityView& sView = vecViews[i];
        SAoViewTerms& sTerms = vecTerms[i];
        for (int j = 0; j < 3; ++j)
        {
            sTerms.m_vecX[j].resize(n);
            sTerms.m_vecY[j].resize(n);
            sTerms.m_vecZ[j].resize(n);
            for (size_t k = 0; k < n; ++k)
            {
                sTerms.m_vecX[j][k] = avecCentre[0][k] * sView.m_afViewProjection[j];
                sTerms.m_vecY[j][k] = avecCentre[1][k] * sView.m_afViewProjection[4 + j];
                sTerms.m_vecZ[j][k] = avecCentre[2][k] * sView.m_afViewProjection[8 + j];
            }
            sTerms.m_afTranslation[j] = sView.m_afViewProjection[12 + j];
            sTerms.m_afDirection[j] = sView.m_afDirection[j];
        }
        // The parts of ConvertVisibilityDepth that do not depend on the depth.
        sTerms.m_fTwiceNear = 2.0f * sView.m_fNear;
        sTerms.m_fNearPlusFar = sView.m_fNear + sView.m_fFar;
        sTerms.m_fFarMinusNear = sView.m_fFar - sView.m_fNear;
    }

    // A block of rows at a time, every view over the whole block before the next view: a view's cells then read
    // one tile of the atlas while it is in the cache. Each cell still counts its views in view order, so its
    // bent normal sums in the same order. Blocks are handed out as threads come free, as a loaded machine
    // leaves some threads behind.
    constexpr size_t c_nBlockRows = 8;
    const size_t nBlocksPerSlice = (n + c_nBlockRows - 1) / c_nBlockRows;
    const int32_t nBlocks = static_cast<int32_t>(n * nBlocksPerSlice);
    const auto pixel = [nTile](float f) {
        const float fPixel = (f * 0.5f + 0.5f) * static_cast<float>(nTile) + 0.5f;
        // A view straight along the up axis has no side axis and a degenerate projection: its coordinates are
        // not numbers and read the tile's first pixel.
        if (!std::isfinite(fPixel))
            return 0;
        return static_cast<int32_t>(std::clamp(fPixel, 0.0f, static_cast<float>(nTile - 1)));
    };
#pragma omp parallel
    {
        std::vector<int32_t> vecSeen;
        std::vector<int32_t> vecValid;
        std::vector<float> vecBent;
#pragma omp for schedule(dynamic, 1)
        for (int32_t nBlock = 0; nBlock < nBlocks; ++nBlock)
        {
            const size_t z = static_cast<size_t>(nBlock) / nBlocksPerSlice;
            const size_t y0 = (static_cast<size_t>(nBlock) % nBlocksPerSlice) * c_nBlockRows;
            const size_t y1 = std::min(y0 + c_nBlockRows, n);
            const size_t nCells = (y1 - y0) * n;
            vecSeen.assign(nCells, 0);
            vecValid.assign(nCells, 0);
            vecBent.assign(nCells * 3, 0.0f);
            for (size_t i = 0; i < vecTerms.size(); ++i)
            {
                const SAoViewTerms& sTerms = vecTerms[i];
                const size_t nTileX = static_cast<size_t>((static_cast<int32_t>(i) % 8) * nTile);
                const size_t nTileY = static_cast<size_t>((static_cast<int32_t>(i) / 8) * nTile);
                const float afZ[3] = {sTerms.m_vecZ[0][z], sTerms.m_vecZ[1][z], sTerms.m_vecZ[2][z]};
                for (size_t y = y0; y < y1; ++y)
                {
                    const float afY[3] = {sTerms.m_vecY[0][y], sTerms.m_vecY[1][y], sTerms.m_vecY[2][y]};
                    const size_t nRow = (y - y0) * n;
                    for (size_t x = 0; x < n; ++x)
                    {
                        const float fQ0 = sTerms.m_vecX[0][x] + afY[0] + afZ[0] + sTerms.m_afTranslation[0];
                        const float fQ1 = sTerms.m_vecX[1][x] + afY[1] + afZ[1] + sTerms.m_afTranslation[1];
                        const size_t nX = nTileX + static_cast<size_t>(pixel(fQ0));
                        const size_t nY = nTileY + static_cast<size_t>(pixel(fQ1));
                        const float fSeenDepth = vecDepths[nY * static_cast<size_t>(nAtlas) + nX];
                        if (!(fSeenDepth < 0.999f))
                            continue;
                        const size_t c = nRow + x;
                        ++vecValid[c];
                        const float fQ2 = sTerms.m_vecX[2][x] + afY[2] + afZ[2] + sTerms.m_afTranslation[2];
                        const float fOwn = AoRoundHalfAway((fQ2 + 1.0f) * 0.5f * 16777216.0f) / 16777216.0f;
                        const float fOwnDepth =
                            sTerms.m_fTwiceNear / (sTerms.m_fNearPlusFar - sTerms.m_fFarMinusNear * fOwn);
                        if (fOwnDepth <= fSeenDepth)
                        {
                            ++vecSeen[c];
                            vecBent[3 * c] += sTerms.m_afDirection[0];
                            vecBent[3 * c + 1] += sTerms.m_afDirection[1];
                            vecBent[3 * c + 2] += sTerms.m_afDirection[2];
                        }
                    }
                }
            }
            for (size_t c = 0; c < nCells; ++c)
            {
                SVisibilityCell& sCell = grid.m_vecCells[(z * n + y0) * n + c];
                sCell.m_fVisibility = VisibilityFromSeenViews(vecSeen[c], vecValid[c]);
                const OxaVec3 vecNormal =
                    AoNormalizeOrZero(OxaVec3(vecBent[3 * c], vecBent[3 * c + 1], vecBent[3 * c + 2]));
                sCell.m_afBent[0] = vecNormal.x, sCell.m_afBent[1] = vecNormal.y, sCell.m_afBent[2] = vecNormal.z;
            }
        }
    }
}

void SmoothVisibilityGrid(SVisibilityGrid& grid)
{
    const int32_t n = grid.m_nResolution;
    const std::vector<SVisibilityCell> vecCopy = grid.m_vecCells;
    const auto index = [n](int32_t x, int32_t y, int32_t z) {
        return static_cast<size_t>(x) + static_cast<size_t>(n) * (static_cast<size_t>(y) + static_cast<size_t>(n) * static_cast<size_t>(z));
    };
#pragma omp parallel for schedule(static)
    for (int32_t z = 0; z < n; ++z)
        for (int32_t y = 0; y < n; ++y)
            for (int32_t x = 0; x < n; ++x)
            {
                float fWeights = 0.0f;
                float fVisibility = 0.0f;
                OxaVec3 vecBent(0.0f, 0.0f, 0.0f);
                for (int32_t w = std::max(z - 1, 0); w <= std::min(z + 1, n - 1); ++w)
                    for (int32_t v = std::max(y - 1, 0); v <= std::min(y + 1, n - 1); ++v)
                        for (int32_t u = std::max(x - 1, 0); u <= std::min(x + 1, n - 1); ++u)
                        {
                            const SVisibilityCell& sNeighbour = vecCopy[index(u, v, w)];
                            const float fOffset = sNeighbour.m_fVisibility - 0.25f;
                            const float fWeight = fOffset * fOffset + 0.4375f;
                            fWeights += fWeight;
                            fVisibility += fWeight * sNeighbour.m_fVisibility;
                            vecBent += OxaVec3(sNeighbour.m_afBent[0], sNeighbour.m_afBent[1], sNeighbour.m_afBent[2]) *
                                       fWeight;
                        }
                SVisibilityCell& sCell = grid.m_vecCells[index(x, y, z)];
                sCell.m_fVisibility = fVisibility / fWeights;
                vecBent = AoNormalizeOrZero(vecBent);
                sCell.m_afBent[0] = vecBent.x, sCell.m_afBent[1] = vecBent.y, sCell.m_afBent[2] = vecBent.z;
            }
}

float VertexOcclusion(float fVisibility, const float afBent[3], const OxaVec3& vecNormal, bool bTwoSided)
{
    if (!(fVisibility < 1.0f))
        return fVisibility;
    const OxaVec3 vecBent = AoNormalizeOrZero(OxaVec3(afBent[0], afBent[1], afBent[2]));
    const float fCosine = AoDot(vecNormal, vecBent);
    const float fFacing = bTwoSided ? std::fabs(fCosine) : -fCosine;
    return fVisibility * (fFacing * 0.5f + 0.5f);
}

namespace
{
// The buffers ambient occlusion writes: the generators' (in compute order) and then the occluding Geometry
// forces', with their materials and, for the forces', the world matrix their vertices go through.
struct SAoBufferSet
{
        std::vector<CTreeBuffer*> m_vecBuffers;
        std::vector<uint32_t> m_vecMaterials;
        std::vector<bool> m_vecFlags;
        size_t m_nGeneratorBuffers = 0;
        std::vector<OxaMatrix4> m_vecMatrices; // one per force buffer
};

SAoBufferSet GatherAoBuffers(const std::vector<CGenerator*>& vecGenerators, const std::vector<CForceObject*>& vecForces)
{
    SAoBufferSet sSet;
    for (CGenerator* pGenerator : vecGenerators)
        if (pGenerator != nullptr)
            pGenerator->CollectVertexBuffers(sSet.m_vecBuffers, sSet.m_vecMaterials, sSet.m_vecFlags);
    sSet.m_nGeneratorBuffers = sSet.m_vecBuffers.size();
    std::vector<int> vecForceMaterials;
    for (CForceObject* pForce : vecForces)
        if (pForce != nullptr)
            pForce->CollectOccluderMeshes(sSet.m_vecBuffers, vecForceMaterials, sSet.m_vecFlags, sSet.m_vecMatrices);
    for (int nMaterial : vecForceMaterials)
        sSet.m_vecMaterials.push_back(static_cast<uint32_t>(nMaterial));
    return sSet;
}

// The render vertices of a buffer: its own array, or those of the skin it draws from.
SSkinVertex* AoBufferVertices(CTreeBuffer& buffer, uint32_t& uiCount)
{
    if (buffer.m_pAttachedSkin != nullptr)
    {
        uiCount = buffer.m_pAttachedSkin->m_uiNumVertices;
        return buffer.m_pAttachedSkin->m_pVertices;
    }
    uiCount = buffer.GetVertexCount();
    return reinterpret_cast<SSkinVertex*>(buffer.m_vecVertices.data());
}

void UploadAoBuffers(const SAoBufferSet& sSet)
{
    if (!g_pSysApp->IsGpuWorkAllowed())
        return;
    g_pSysApp->MakeViewContextCurrent();
    if (!IsGlContextCurrent())
        return;
    for (CTreeBuffer* pBuffer : sSet.m_vecBuffers)
        pBuffer->RefreshVB();
}

bool AoGridUsable(const SVisibilityGrid& grid)
{
    const size_t n = static_cast<size_t>(std::max(grid.m_nResolution, 0));
    return n > 0 && grid.m_vecCells.size() >= n * n * n;
}
} // namespace

void CTreeModel::ComputeAmbientOcclusion()
{
    const SVisibilityGrid& grid = m_sAoVisibility;
    if (!AoGridUsable(grid))
        return;
    OxaVec3 vecMin;
    OxaVec3 vecExtent;
    GetVisibilityGridBox(m_sStatistics[0].m_afBounds, grid.m_nResolution, vecMin, vecExtent);
    if (!(std::sqrt(AoDot(vecExtent, vecExtent)) >= 1e-9f))
        return;
    const OxaVec3 vecStep = vecExtent * (1.0f / 128.0f);
    SAoBufferSet sSet = GatherAoBuffers(m_vecComputeOrder, m_vecForces);
    std::vector<char> vecTwoSided(sSet.m_vecBuffers.size(), 1);
    for (size_t i = 0; i < sSet.m_vecBuffers.size(); ++i)
        if (const CAssets::SMaterial* pMaterial = m_cAssets.FindMaterial(static_cast<int>(sSet.m_vecMaterials[i])))
            vecTwoSided[i] = pMaterial->TwoSided ? 1 : 0;
    const int32_t nBuffers = static_cast<int32_t>(sSet.m_vecBuffers.size());
#pragma omp parallel for schedule(static)
    for (int32_t b = 0; b < nBuffers; ++b)
    {
        const size_t nBuffer = static_cast<size_t>(b);
        uint32_t uiCount = 0;
        SSkinVertex* pVertices = AoBufferVertices(*sSet.m_vecBuffers[nBuffer], uiCount);
        const bool bForce = nBuffer >= sSet.m_nGeneratorBuffers;
        for (uint32_t v = 0; v < uiCount; ++v)
        {
            SSkinVertex& sVertex = pVertices[v];
            const OxaVec3 vecNormal = sVertex.in_vNormal.GetXYZ();
            OxaVec3 vecPoint(sVertex.in_vPosition.x + vecStep.x * vecNormal.x,
                             sVertex.in_vPosition.y + vecStep.y * vecNormal.y,
                             sVertex.in_vPosition.z + vecStep.z * vecNormal.z);
            if (bForce)
                vecPoint = TransformPointByMatrix4(vecPoint, sSet.m_vecMatrices[nBuffer - sSet.m_nGeneratorBuffers]);
            const SVisibilityCell sCell = SampleVisibilityGrid(grid, vecMin, vecExtent, vecPoint);
            sVertex.in_vPosition.w = VertexOcclusion(sCell.m_fVisibility, sCell.m_afBent, vecNormal,
                                                     vecTwoSided[nBuffer] != 0);
        }
    }
    UploadAoBuffers(sSet);
}

void CTreeModel::ClearAmbientOcclusion()
{
    SAoBufferSet sSet = GatherAoBuffers(m_vecComputeOrder, m_vecForces);
    const int32_t nBuffers = static_cast<int32_t>(sSet.m_vecBuffers.size());
#pragma omp parallel for schedule(static)
    for (int32_t b = 0; b < nBuffers; ++b)
    {
        uint32_t uiCount = 0;
        SSkinVertex* pVertices = AoBufferVertices(*sSet.m_vecBuffers[static_cast<size_t>(b)], uiCount);
        for (uint32_t v = 0; v < uiCount; ++v)
            pVertices[v].in_vPosition.w = 1.0f;
    }
    UploadAoBuffers(sSet);
}

void CTreeModel::ComputeVisibilityInfo(SVisibilityInfo& sInfo, const std::vector<CSkin*>& vecSkins) const
{
    sInfo = SVisibilityInfo();
    const SVisibilityGrid& grid = m_sLodVisibility;
    if (!AoGridUsable(grid))
        return;
    const OxaBox& box = GetBoundingBox();
    const float afBounds[6] = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z,
                               box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
    OxaVec3 vecMin;
    OxaVec3 vecExtent;
    GetVisibilityGridBox(afBounds, grid.m_nResolution, vecMin, vecExtent);
    if (!(std::sqrt(AoDot(vecExtent, vecExtent)) >= 1e-9f))
        return;
    float fMinimum = FLT_MAX;
    float fMaximum = 0.0f;
    double dSum = 0.0;
    OxaVec3 vecLit(0.0f, 0.0f, 0.0f), vecBent(0.0f, 0.0f, 0.0f), vecLight(0.0f, 0.0f, 0.0f), vecShade(0.0f, 0.0f, 0.0f);
    float fLitWeight = 0.0f, fLightWeight = 0.0f, fShadeWeight = 0.0f;
    size_t nCount = 0;
    for (const CSkin* pSkin : vecSkins)
    {
        if (pSkin == nullptr || pSkin->m_pVertices == nullptr)
            continue;
        const int32_t nVertices = static_cast<int32_t>(pSkin->m_uiNumVertices);
#pragma omp parallel for schedule(static)
        for (int32_t v = 0; v < nVertices; ++v)
        {
            const SSkinVertex& sVertex = pSkin->m_pVertices[v];
            const OxaVec3 vecPoint(sVertex.in_vPosition.x, sVertex.in_vPosition.y, sVertex.in_vPosition.z);
            const SVisibilityCell sCell = SampleVisibilityGrid(grid, vecMin, vecExtent, vecPoint);
            const float a = sCell.m_fVisibility;
            const OxaVec3 b = AoNormalizeOrZero(OxaVec3(sCell.m_afBent[0], sCell.m_afBent[1], sCell.m_afBent[2]));
            const float fA3 = a * a * a;
            const float fA6 = fA3 * fA3;
            const float fShaded = (1.0f - a) * (1.0f - a);
#pragma omp critical
            {
                fMinimum = std::min(fMinimum, a);
                fMaximum = std::max(fMaximum, a);
                dSum += a;
                vecLit += vecPoint * fA3;
                vecBent += b * a;
                vecLight += vecPoint * fA6;
                vecShade += vecPoint * fShaded;
                fLitWeight += fA3;
                fLightWeight += fA6;
                fShadeWeight += fShaded;
            }
        }
        nCount += pSkin->m_uiNumVertices;
    }
    if (nCount == 0)
        return;
    const auto weighted = [](const OxaVec3& vec, float fWeight) {
        return fWeight > 0.0f ? vec * (1.0f / fWeight) : OxaVec3(0.0f, 0.0f, 0.0f);
    };
    const OxaVec3 vecCentre = weighted(vecLit, fLitWeight);
    const auto store = [](float* pOut, const OxaVec3& vec) { pOut[0] = vec.x, pOut[1] = vec.y, pOut[2] = vec.z; };
    sInfo.m_fMinimum = fMinimum;
    sInfo.m_fMaximum = fMaximum;
    sInfo.m_fAverage = static_cast<float>(dSum / static_cast<double>(nCount));
    store(sInfo.m_afLitCentre, vecCentre);
    store(sInfo.m_afMeanBent, AoNormalizeOrZero(vecBent));
    store(sInfo.m_afLightDirection, AoNormalizeOrZero(weighted(vecLight, fLightWeight) - vecCentre));
    store(sInfo.m_afShadeDirection, AoNormalizeOrZero(weighted(vecShade, fShadeWeight) - vecCentre));
}

namespace
{
// The pixel store state of the depth read-back.
void AoSetPixelStore(int32_t nAtlas)
{
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_PACK_ROW_LENGTH, nAtlas);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

SVisibilityGrid& AoGridOfType(CTreeModel& model, int32_t nType)
{
    if (nType == 0)
        return model.m_sLodVisibility;
    if (nType == 5)
        return model.m_sShadeVisibility;
    return model.m_sAoVisibility;
}
} // namespace

void CTreeModel::RenderVisibilityLookup(int32_t nMode)
{
    const SVisibilityLookupSizes sSizes = GetVisibilityLookupSizes(nMode);
    if (m_pRootNode == nullptr)
        return;
    // The grid's box is the bounds counted from the display buffers, and the renders draw them: a game export of
    // a batch run reads them here.
    BuildOwedDisplayBuffers();
    OxaVec3 vecMin;
    OxaVec3 vecExtent;
    GetVisibilityGridBox(m_sStatistics[0].m_afBounds, sSizes.m_nResolution, vecMin, vecExtent);
    std::vector<SVisibilityView> vecViews;
    if (!BuildVisibilityViews(nMode, vecMin, vecExtent, vecViews))
        return;
    // Without a GPU (the windowless batch export) the grid stays as it was.
    if (!g_pSysApp->IsGpuWorkAllowed())
        return;
    g_pSysApp->MakeOpenGLCurrent();
    if (!IsGlContextCurrent())
        return;
    const int32_t nAtlas = sSizes.m_nAtlas;
    const int32_t nTile = sSizes.m_nTile;
    SVisibilityFramebuffer sFramebuffer;
    if (!sFramebuffer.Create(nAtlas))
    {
        sFramebuffer.Release();
        return;
    }
    AoSetPixelStore(nAtlas);
    glViewport(0, 0, nAtlas, nAtlas);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glPushAttrib(GL_ENABLE_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);

    const uint32_t uiDrawMask = m_uiDrawMask;
    const int32_t nCurrentLod = m_nCurrentLod;
    m_bOffscreenRender = true;
    AdvanceWind(true);
    m_uiDrawMask = 0x21F;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (nMode == 0)
        m_bForceLod0 = true;
    m_bVisibilityRender = true;
    // The tree buffers' draws are recorded as the views go and made afterwards, on several contexts when the
    // tree is large enough to share: on the software rasterizer each draw runs its vertices on the thread that
    // makes it. Draws the recorder cannot make again alike are made here as they come. Only a batch run has
    // contexts to share (a window's contexts are the toolkit's), and one thread has nothing to share: there every
    // draw is made at once, as recording and making it again on the same context would only cost time.
    CVisibilityDrawRecorder recorder;
    if (g_pSysApp->IsBatchMode() && omp_get_max_threads() > 1)
        recorder.Start(sFramebuffer.m_uiFramebuffer);
    for (int32_t i = 0; i < c_nVisibilityViews; ++i)
    {
        const SVisibilityView& sVisibilityView = vecViews[static_cast<size_t>(i)];
        g_pSysApp->MakeOpenGLCurrent();
        glBindFramebuffer(GL_FRAMEBUFFER, sFramebuffer.m_uiFramebuffer);
        glViewport((i % 8) * nTile, (i / 8) * nTile, nTile, nTile);
        recorder.SetView(i, (i % 8) * nTile, (i / 8) * nTile, nTile);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(sVisibilityView.m_afProjection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(sVisibilityView.m_afModelView);
        glDepthFunc(GL_LESS);
        glEnable(GL_ALPHA_TEST);
        m_nCurrentLod = 0;
        SViewportCamera sView;
        sView.m_vecCameraPosition = OxaVec3(0.0f, 0.0f, 0.0f);
        sView.m_vecViewDirection = OxaVec3(sVisibilityView.m_afDirection[0], sVisibilityView.m_afDirection[1],
                                           sVisibilityView.m_afDirection[2]);
        for (int k = 0; k < 16; ++k)
        {
            sView.m_adModelView[k] = sVisibilityView.m_afModelView[k];
            sView.m_adProjection[k] = sVisibilityView.m_afProjection[k];
        }
        sView.m_bOrthographic = true;
        sView.m_fOrthographicPullBack = 100.0f;
        sView.m_nBoundsMode = -1;
        sView.m_bPicking = false;
        UpdateBeforeDraw(&sView);
        Draw(0, 0, &sView, false);
        for (CForceObject* pForce : m_vecForces)
        {
            if (pForce == nullptr || pForce->GetKind() != CForceObject::eForceGeometry)
                continue;
            const bool bInclude = pForce->m_pIncludeInModel != nullptr && pForce->m_pIncludeInModel->GetClampedBool();
            const bool bOccluder =
                pForce->m_pAmbientOccluder != nullptr && pForce->m_pAmbientOccluder->GetClampedBool();
            if (!bInclude && !bOccluder)
                continue;
            OxaMatrix4 matLocal;
            if (pForce->GetMatrix(matLocal) == nullptr)
                matLocal.SetIdentity();
            glPushMatrix();
            glMultMatrixf(matLocal.m);
            pForce->Draw(0, 0, &sView, false);
            glPopMatrix();
        }
        glFlush();
    }
    recorder.Stop();
    g_pSysApp->MakeOpenGLCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, sFramebuffer.m_uiFramebuffer);
    glFinish();
    AoSetPixelStore(nAtlas);
    glViewport(0, 0, nAtlas, nAtlas);
    std::vector<float> vecDepths(static_cast<size_t>(nAtlas) * static_cast<size_t>(nAtlas), 1.0f);
    glReadPixels(0, 0, nAtlas, nAtlas, GL_DEPTH_COMPONENT, GL_FLOAT, vecDepths.data());
    glFinish();
    ReplayVisibilityDraws(recorder.GetDraws(), nAtlas, nTile, sFramebuffer.m_uiFramebuffer,
                          GetVisibilityContextCount(recorder.GetIndexCount(), omp_get_max_threads()), vecDepths);
    g_pSysApp->MakeOpenGLCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, sFramebuffer.m_uiFramebuffer);
    // Back to OpenGL's own pixel store: a later read of a narrower picture would otherwise step over its rows by
    // the atlas width and write past its buffer.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    ConvertVisibilityDepths(vecDepths, nAtlas, nTile, vecViews);
    DilateVisibilityDepths(vecDepths, nAtlas);
    DilateVisibilityDepths(vecDepths, nAtlas);
    SVisibilityGrid& grid = AoGridOfType(*this, nMode);
    FillVisibilityGrid(grid, sSizes.m_nResolution, vecMin, vecExtent, vecViews, vecDepths, nAtlas, nTile);
    for (int32_t nPass = 0; nPass < sSizes.m_nSmoothing; ++nPass)
        SmoothVisibilityGrid(grid);

    sFramebuffer.Release();
    m_uiDrawMask = uiDrawMask;
    m_nCurrentLod = nCurrentLod;
    glDepthFunc(GL_LESS);
    glPopAttrib();
    g_pSysApp->RequestRedrawAll();
    m_bVisibilityRender = false;
    m_bOffscreenRender = false;
    m_bForceLod0 = false;
}
