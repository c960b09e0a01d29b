#pragma once
// The points of a branch skin built around mesh features, in the flat feature domain x = u x W, y = t: the
// list whose index is the vertex index of the rebuilt skin, the seam twins, the cap on their number and a
// grid of the points for the "is any point this close" test of the stitch rings.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class CTreeModel;
struct SMeshInfo;

// The fraction of the model's levels of detail at level nLod (0 when the model's levels are off or fewer
// than two).
float FeatureLodFraction(const CTreeModel* pModel, int nLod);
// The level of a cut-out mesh that a skin level takes: min(offset + int(count x fraction), count - 1), 0 below
// 1, otherwise stepping down past levels without vertices (0 at the bottom); -1 for a mesh without levels.
int ChooseFeatureMeshLod(const SMeshInfo& sInfo, float fFraction, int nOffset);

// Points already in a list, hashed into square cells, so that "is any point within the tolerance in both x
// and y" costs a few cells instead of the whole list.
class CFeaturePointGrid
{
    public:
        // Takes in the points of the list that are not hashed yet (the list only grows).
        void Sync(const std::vector<double>& vecPoints);
        // Whether a hashed point lies closer than fTolerance to (x, y) in both x and y.
        bool HasPointWithin(const std::vector<double>& vecPoints, double x, double y, double fTolerance);

    private:
        int64_t CellOf(double v) const;
        static uint64_t Key(int64_t nX, int64_t nY);

        double m_fCellSize = 0.0; // the widest tolerance asked so far (within a factor 8)
        size_t m_nHashed = 0;     // points taken in
        std::unordered_map<uint64_t, std::vector<uint32_t>> m_mapCells;
};

struct SFeaturePoints
{
        // The largest number of points the list takes; feature points past it are not added.
        static constexpr size_t c_nDefaultCap = 4000000;

        std::vector<double> m_vecXY;       // x0, y0, x1, y1, ...
        std::vector<uint32_t> m_vecTwins;  // points pushed as the seam twin of the point before them
        size_t m_nCap = c_nDefaultCap;
        bool m_bCapped = false;            // a feature point was refused at the cap
        CFeaturePointGrid m_cGrid;

        size_t Count() const { return m_vecXY.size() / 2; }
        double X(size_t n) const { return m_vecXY[2 * n]; }
        double Y(size_t n) const { return m_vecXY[2 * n + 1]; }
        // Room for one more feature point; marks the list capped when there is none.
        bool HasRoom();
        // Appends (x, y); a point with a non-finite coordinate becomes a placeholder, so indices stay aligned.
        void Push(double x, double y);
        // Appends a copy of point 0 ((0, 0) while the list is empty): a point that is to be left out. The
        // triangulation drops it as a repeat of point 0.
        void PushPlaceholder();
        // Records the next point as the seam twin of the point before it and appends it.
        void PushTwin(double x, double y);
};

// The cap every feature skin gets (SFeaturePoints::c_nDefaultCap); tests lower it to reach it cheaply.
inline size_t g_nFeaturePointCap = SFeaturePoints::c_nDefaultCap;
