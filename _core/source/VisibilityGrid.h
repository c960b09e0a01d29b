#pragma once
// The visibility grids of a tree model: how open the space is at each cell of a regular grid over the tree's
// box, and the mean direction from which the cell is seen. The model renders them from many directions
// (CTreeModel::RenderVisibilityLookup); ambient occlusion, levels of detail and shade pruning read them with
// one trilinear lookup.
#include "OxaVector.h"

#include <cstdint>
#include <vector>

struct SVisibilityCell
{
        float m_afBent[3] = {};     // unit vector, or 0 when nothing saw the cell
        float m_fVisibility = 1.0f; // 0 closed to 1 open
};

// n x n x n cells, cell (x, y, z) at x + n y + n^2 z; the cell centres run from the box min to the box max.
struct SVisibilityGrid
{
        int32_t m_nResolution = 0; // 0 until the first lookup
        std::vector<SVisibilityCell> m_vecCells;
};

// The box a grid of resolution n spans: the drawn geometry's box (min, max; an empty or inverted box counts as
// extent 0 at the origin) padded by extent / n on both sides of each axis.
void GetVisibilityGridBox(const float afBounds[6], int32_t nResolution, OxaVec3& vecMin, OxaVec3& vecExtent);

// The trilinear blend of the grid's cells at a point, the grid spanning the box (min, extent). Points beyond
// the box extrapolate from the outermost cells; an axis of extent 0 reads its first cells. The grid must hold
// n^3 cells with n >= 1.
SVisibilityCell SampleVisibilityGrid(const SVisibilityGrid& grid, const OxaVec3& vecMin, const OxaVec3& vecExtent,
                                     const OxaVec3& vecPoint);
