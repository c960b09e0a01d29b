// The feature domain's point list of a branch skin, its grid, and the choice of a cut-out mesh's level.
#include "nodes/BranchNode/BranchFeaturePoints.h"

#include "assets/MeshRecords.h"
#include "model/TreeModel.h"

#include <algorithm>
#include <cmath>

// Turns a level of detail into a fraction from 0 to 1 and such a fraction into a mesh level, and
// keeps a growing list of 2D points with a hashed grid for closeness queries. The grid stores only
// indices into the coordinate list passed to it, so each query must get the same list, which may
// only be appended to. Pushing doesn't check the cap; callers ask for room first.
float FeatureLodFraction(const CTreeModel* pModel, int nLod)
{
    if (pModel == nullptr || !pModel->m_bLodEnabled || pModel->m_nLodCount < 2)
        return 0.0f;
    return std::clamp(static_cast<float>(nLod) / static_cast<float>(pModel->m_nLodCount - 1), 0.0f, 1.0f);
}

int ChooseFeatureMeshLod(const SMeshInfo& sInfo, float fFraction, int nOffset)
{
    const int nCount = static_cast<int>(sInfo.Lods.size());
    if (nCount == 0)
        return -1;
    // With 4 levels, fraction 0.5 and offset 1 this gives 1 + 2 = 3; fraction 1 would give 5 and
    // is held at 3.
    int m = std::min(nOffset + static_cast<int>(static_cast<float>(nCount) * fFraction), nCount - 1);
    if (m < 1)
        return 0;
    while (m >= 1 && sInfo.Lods[static_cast<size_t>(m)].Vertices.empty())
        --m;
    return std::max(m, 0);
}

int64_t CFeaturePointGrid::CellOf(double v) const
{
    // Floor keeps cells equally wide across zero: -0.5 cells lands in cell -1, where a bare cast
    // would merge it into cell 0.
    return static_cast<int64_t>(std::floor(v / m_fCellSize));
}

uint64_t CFeaturePointGrid::Key(int64_t nX, int64_t nY)
{
    // The mask stops a negative nY from sign-extending into the half that holds nX.
    return (static_cast<uint64_t>(nX) << 32) ^ (static_cast<uint64_t>(nY) & 0xFFFFFFFFull);
}

void CFeaturePointGrid::Sync(const std::vector<double>& vecPoints)
{
    if (m_fCellSize <= 0.0)
        return;
    const size_t nCount = vecPoints.size() / 2;
    for (; m_nHashed < nCount; ++m_nHashed)
        m_mapCells[Key(CellOf(vecPoints[2 * m_nHashed]), CellOf(vecPoints[2 * m_nHashed + 1]))].push_back(
            static_cast<uint32_t>(m_nHashed));
}

bool CFeaturePointGrid::HasPointWithin(const std::vector<double>& vecPoints, double x, double y, double fTolerance)
{
    if (!(fTolerance > 0.0) || !std::isfinite(fTolerance))
        return false;
    // Cells follow the larger tolerances asked for: a query far wider than the cells hashes the points again.
    if (m_fCellSize <= 0.0 || fTolerance > 8.0 * m_fCellSize)
    {
        m_fCellSize = fTolerance;
        m_mapCells.clear();
        m_nHashed = 0;
    }
    Sync(vecPoints);
    // A tolerance larger than the cells looks into as many cells as it spans.
    const int64_t nReach = static_cast<int64_t>(std::ceil(fTolerance / m_fCellSize));
    // The rehash rule above keeps nReach at 8 or less, so a query visits at most 17 x 17 cells.
    const int64_t nX = CellOf(x);
    const int64_t nY = CellOf(y);
    for (int64_t i = nX - nReach; i <= nX + nReach; ++i)
        for (int64_t j = nY - nReach; j <= nY + nReach; ++j)
        {
            const auto it = m_mapCells.find(Key(i, j));
            if (it == m_mapCells.end())
                continue;
            // Sharing a cell or key proves nothing about distance, so the coordinates decide.
            for (const uint32_t n : it->second)
                if (std::fabs(vecPoints[2 * n] - x) < fTolerance && std::fabs(vecPoints[2 * n + 1] - y) < fTolerance)
                    return true;
        }
    return false;
}

bool SFeaturePoints::HasRoom()
{
    if (Count() < m_nCap)
        return true;
    m_bCapped = true;
    return false;
}

void SFeaturePoints::Push(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
    {
        PushPlaceholder();
        return;
    }
    m_vecXY.push_back(x);
    m_vecXY.push_back(y);
}

void SFeaturePoints::PushPlaceholder()
{
    const double x = m_vecXY.empty() ? 0.0 : m_vecXY[0];
    const double y = m_vecXY.empty() ? 0.0 : m_vecXY[1];
    m_vecXY.push_back(x);
    m_vecXY.push_back(y);
}

void SFeaturePoints::PushTwin(double x, double y)
{
    // The index is taken before the push, while Count() still equals the new point's position.
    m_vecTwins.push_back(static_cast<uint32_t>(Count()));
    Push(x, y);
}
