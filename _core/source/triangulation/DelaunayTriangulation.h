#pragma once
// The Delaunay triangulation object of the cut-out mesh editor: scaled 2-D vertices, their triangles (culled
// by pixel masks) and the convex hull. DelaunayTriangulate is the branch skin's throwing entry point.
#include "oxacommon/OxaVector.h"

#include <QList>
#include <cstdint>
#include <vector>

struct SDelaunayTriangle
{
        // A negative index marks a triangle that GetTriangleIndices skips.
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
};

class CDelaunayTriangulation
{
    public:
        // Triangulation space: input x and y times m_vecScale.
        std::vector<OxaVec2> m_vecVertices;
        // Clockwise (y up), in creation order.
        QList<SDelaunayTriangle> m_lstTriangles;
        OxaVec2 m_vecScale{1.0f, 1.0f};

        // Replaces the vertices by the points' x and y times the scale; z is ignored.
        void AddVertices(const std::vector<OxaVec3>& vecPoints);
        // Triangulates the vertices into the triangle list; a failure leaves the list empty and is not
        // reported. Fewer than three vertices leave the list as it is.
        void DoTriangulate();
        // Removes triangles by the pixels of a row-major bit mask that they touch. requireAll: a triangle
        // stays only while every touched pixel is set; otherwise it stays when any touched pixel is set.
        // Bits at or beyond nMaskBits count as clear.
        void RemoveTrianglesByMask(const std::vector<bool>& vecMask, int64_t nMaskBits, int nWidth, int nHeight,
                                   bool bRequireAll);
        // Three indices per triangle, counter-clockwise (a, c, b).
        void GetTriangleIndices(std::vector<int>& vecOut) const;
        // The convex-hull vertices (x, y, 0) in index order, in triangulation space; empty when the vertices
        // do not triangulate.
        void GetBorder(std::vector<OxaVec3>& vecOut) const;

    private:
        std::vector<double> MakeCoordinates() const;
};

// Triangulates x0, y0, x1, y1, ...: three point indices per triangle, clockwise. Throws std::runtime_error
// "not triangulation" when no triangle can be formed.
std::vector<uint64_t> DelaunayTriangulate(const std::vector<double>& vecCoordinates);
