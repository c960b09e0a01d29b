#pragma once
// Sweep-hull Delaunay triangulation of a 2-D point set in double precision. Construction does the whole
// triangulation (or throws std::runtime_error "not triangulation" / "Cannot link edge"); the triangle indices
// and half-edges are the result. Triangles are clockwise with y up. Points with a non-finite coordinate, and
// points that repeat or nearly repeat an accepted one, are in no triangle. One instance per thread.
#include <cstdint>
#include <vector>

class CSweepHullTriangulation
{
    public:
        static constexpr uint64_t InvalidIndex = ~uint64_t(0);

        // coordinates: x0, y0, x1, y1, ...; must outlive the object.
        explicit CSweepHullTriangulation(const std::vector<double>& coordinates);

        const std::vector<double>& m_vecCoordinates;
        // Triangle k is entries 3k, 3k + 1, 3k + 2.
        std::vector<uint64_t> m_vecTriangles;
        // The opposite half-edge of each half-edge, InvalidIndex on the convex hull.
        std::vector<uint64_t> m_vecHalfEdges;
        std::vector<uint64_t> m_vecHullPrev;
        std::vector<uint64_t> m_vecHullNext;
        std::vector<uint64_t> m_vecHullTriangle;
        uint64_t m_nHullStart = InvalidIndex;
        std::vector<uint64_t> m_vecHash;
        double m_fCentreX = 0.0;
        double m_fCentreY = 0.0;
        uint64_t m_nHashSize = 0;
        std::vector<uint64_t> m_vecEdgeStack;

        uint64_t AddTriangle(uint64_t a, uint64_t b, uint64_t c, uint64_t ha, uint64_t hb, uint64_t hc);
        uint64_t Legalize(uint64_t a);
        void Link(uint64_t a, uint64_t b);

    private:
        uint64_t HashKey(double x, double y) const;
        double X(uint64_t i) const { return m_pPoints[2 * i]; }
        double Y(uint64_t i) const { return m_pPoints[2 * i + 1]; }

        // The input until the points are sorted, then a copy in sorted order: the sweep touches the points in
        // that order, and neighbours in it lie near each other in memory.
        const double* m_pPoints = nullptr;
};
