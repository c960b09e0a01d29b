#include "VisibilityGrid.h"

#include "TreeModel.h"

#include <algorithm>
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
