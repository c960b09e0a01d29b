#pragma once
// CPointGrid: the search for stored points near a probe, per axis within a tolerance (the stitch builders'
// weld representatives, cut points and cut-edge ends, the skin's welded normals, the cage's weld). Points are
// filed in cubic cells twice the tolerance wide, so every point within the tolerance of a probe on each axis
// lies in the probe's cell or one of its 26 neighbours; the search hands every item filed there to the
// caller, who applies the exact test. Expected time per search is constant for evenly spread points, memory
// linear in the points filed. Points that are not finite are never filed.
#include "oxacommon/OxaVector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CPointGrid
{
    public:
        // fTolerance: the largest per-axis distance at which callers will accept a point. 0 finds equal points;
        // an infinite tolerance files everything in one cell.
        explicit CPointGrid(float fTolerance, size_t nExpected = 0)
        {
            m_bOneCell = !(fTolerance < INFINITY); // also a NaN tolerance: the callers then match nothing
            m_dCell = fTolerance > 0.0f ? 2.0 * static_cast<double>(fTolerance) : 1.0;
            m_mapCells.reserve(nExpected);
            m_vecEntries.reserve(nExpected);
        }

        // Files the point under nItem; returns false (filing nothing) for a point that is not finite.
        bool Insert(const OxaVec3& vecPoint, int32_t nItem)
        {
            if (!IsFinitePoint(vecPoint))
                return false;
            const SCell sCell = CellOf(vecPoint);
            auto [it, bNew] = m_mapCells.try_emplace(sCell, -1);
            m_vecEntries.push_back({nItem, it->second});
            it->second = static_cast<int32_t>(m_vecEntries.size() - 1);
            return true;
        }

        // Calls visit(nItem) for every item filed in the probe's cell and its neighbours (an item filed twice
        // is visited twice); nothing for a probe that is not finite.
        template <typename TVisit> void ForEachNear(const OxaVec3& vecProbe, TVisit&& visit) const
        {
            if (!IsFinitePoint(vecProbe))
                return;
            const SCell sCentre = CellOf(vecProbe);
            const int nReach = m_bOneCell ? 0 : 1;
            for (int dx = -nReach; dx <= nReach; ++dx)
                for (int dy = -nReach; dy <= nReach; ++dy)
                    for (int dz = -nReach; dz <= nReach; ++dz)
                    {
                        const auto it = m_mapCells.find({sCentre.x + dx, sCentre.y + dy, sCentre.z + dz});
                        if (it == m_mapCells.end())
                            continue;
                        for (int32_t e = it->second; e >= 0; e = m_vecEntries[static_cast<size_t>(e)].m_nNext)
                            visit(m_vecEntries[static_cast<size_t>(e)].m_nItem);
                    }
        }

        static bool IsFinitePoint(const OxaVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    private:
        struct SCell
        {
                int64_t x, y, z;
                bool operator==(const SCell& o) const { return x == o.x && y == o.y && z == o.z; }
        };
        struct SCellHash
        {
                size_t operator()(const SCell& s) const
                {
                    uint64_t h = static_cast<uint64_t>(s.x) * 0x9E3779B97F4A7C15ull;
                    h ^= static_cast<uint64_t>(s.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
                    h ^= static_cast<uint64_t>(s.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
                    return static_cast<size_t>(h ^ (h >> 29));
                }
        };
        struct SEntry
        {
                int32_t m_nItem;
                int32_t m_nNext; // the entry filed before it in the same cell; -1 none
        };

        // Cell coordinates stay far inside the 64-bit range: a tolerance far below the coordinates' own
        // precision puts distant points into one clamped cell, which is slow but still exact.
        int64_t Coordinate(float f) const
        {
            if (m_bOneCell)
                return 0;
            constexpr double c_dLimit = 1152921504606846976.0; // 2^60
            const double q = std::floor(static_cast<double>(f) / m_dCell);
            return static_cast<int64_t>(q < -c_dLimit ? -c_dLimit : (q > c_dLimit ? c_dLimit : q));
        }
        SCell CellOf(const OxaVec3& v) const { return {Coordinate(v.x), Coordinate(v.y), Coordinate(v.z)}; }

        double m_dCell = 1.0;
        bool m_bOneCell = false;
        std::unordered_map<SCell, int32_t, SCellHash> m_mapCells; // the last entry filed in each cell
        std::vector<SEntry> m_vecEntries;
};
