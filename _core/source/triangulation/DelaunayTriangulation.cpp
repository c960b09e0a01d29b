#include "triangulation/DelaunayTriangulation.h"
#include "oxacommon/OxaGeometry.h"
#include "triangulation/SweepHullTriangulation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace
{
// Truncates toward zero; a value outside the int range (or not a number) counts as 0.
int DelaunayTruncateToInt(float f)
{
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return 0;
    return int(f);
}

bool PixelTouchesTriangle(const OxaVec3& a, const OxaVec3& b, const OxaVec3& c, const OxaVec3& p)
{
    const OxaVec3 closest = ClosestPointOnTriangle(a, b, c, p);
    const OxaVec3 d = p - closest;
    if (Dot(d, d) < 0.25f)
        return true;
    if (a == b || b == c || a == c)
        return false;
    // Inside or on: for each edge, the opposite corner and p lie on the same side.
    const OxaVec3 corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i)
    {
        const OxaVec3& start = corners[i];
        const OxaVec3 edge = corners[(i + 1) % 3] - start;
        const OxaVec3 toOpposite = Cross(edge, corners[(i + 2) % 3] - start);
        const OxaVec3 toPoint = Cross(edge, p - start);
        if (Dot(toOpposite, toPoint) < 0.0f)
            return false;
    }
    return true;
}
} // namespace

std::vector<double> CDelaunayTriangulation::MakeCoordinates() const
{
    const int64_t n = int64_t(m_vecVertices.size());
    std::vector<double> coordinates(size_t(2 * n));
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i)
    {
        coordinates[size_t(2 * i)] = double(m_vecVertices[size_t(i)].x);
        coordinates[size_t(2 * i + 1)] = double(m_vecVertices[size_t(i)].y);
    }
    return coordinates;
}

void CDelaunayTriangulation::AddVertices(const std::vector<OxaVec3>& vecPoints)
{
    const int64_t n = int64_t(vecPoints.size());
    m_vecVertices.resize(size_t(n));
    const OxaVec2 scale = m_vecScale;
#pragma omp parallel for schedule(static)
    for (int64_t i = 0; i < n; ++i)
        m_vecVertices[size_t(i)] = OxaVec2(vecPoints[size_t(i)].x * scale.x, vecPoints[size_t(i)].y * scale.y);
}

void CDelaunayTriangulation::DoTriangulate()
{
    if (m_vecVertices.size() < 3)
        return;
    m_lstTriangles.clear();
    // Indices are stored as int32: a larger set has no representable triangulation.
    if (m_vecVertices.size() > size_t(std::numeric_limits<int32_t>::max()))
        return;
    try
    {
        const std::vector<double> coordinates = MakeCoordinates();
        const CSweepHullTriangulation triangulation(coordinates);
        const std::vector<uint64_t>& indices = triangulation.m_vecTriangles;
        m_lstTriangles.reserve(qsizetype(indices.size() / 3));
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            m_lstTriangles.append({int32_t(indices[i]), int32_t(indices[i + 1]), int32_t(indices[i + 2])});
    }
    catch (...)
    {
        // A point set without a triangulation leaves the list empty; the editor shows no mesh.
    }
}

void CDelaunayTriangulation::RemoveTrianglesByMask(const std::vector<bool>& vecMask, int64_t nMaskBits, int nWidth,
                                                   int nHeight, bool bRequireAll)
{
    if (nWidth <= 0 || nHeight <= 0)
        return;
    const int64_t nBits = std::min<int64_t>(std::max<int64_t>(nMaskBits, 0), int64_t(vecMask.size()));
    const int64_t nVertices = int64_t(m_vecVertices.size());
    auto corner = [&](int32_t index) {
        const OxaVec2& v = m_vecVertices[size_t(index)];
        return OxaVec3(v.x / m_vecScale.x * float(nWidth), v.y / m_vecScale.y * float(nHeight), 0.0f);
    };
    auto keep = [&](const SDelaunayTriangle& t) {
        // A triangle that names no vertex has no pixels: the mask cannot speak for it.
        if (t.a < 0 || t.b < 0 || t.c < 0 || t.a >= nVertices || t.b >= nVertices || t.c >= nVertices)
            return true;
        const OxaVec3 a = corner(t.a), b = corner(t.b), c = corner(t.c);
        const int x0 = std::clamp(DelaunayTruncateToInt(std::min({a.x, b.x, c.x})), 0, nWidth - 1);
        const int x1 = std::clamp(DelaunayTruncateToInt(std::max({a.x, b.x, c.x})), 0, nWidth - 1);
        const int y0 = std::clamp(DelaunayTruncateToInt(std::min({a.y, b.y, c.y})), 0, nHeight - 1);
        const int y1 = std::clamp(DelaunayTruncateToInt(std::max({a.y, b.y, c.y})), 0, nHeight - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
            {
                if (!PixelTouchesTriangle(a, b, c, OxaVec3(float(x) + 0.5f, float(y) + 0.5f, 0.0f)))
                    continue;
                const int64_t bit = int64_t(y) * nWidth + x;
                const bool bSet = bit < nBits && vecMask[size_t(bit)];
                if (bRequireAll && !bSet)
                    return false;
                if (!bRequireAll && bSet)
                    return true;
            }
        return bRequireAll;
    };
    QList<SDelaunayTriangle> kept;
    kept.reserve(m_lstTriangles.size());
    for (const SDelaunayTriangle& t : std::as_const(m_lstTriangles))
        if (keep(t))
            kept.append(t);
    if (kept.size() != m_lstTriangles.size())
        m_lstTriangles = kept;
}

void CDelaunayTriangulation::GetTriangleIndices(std::vector<int>& vecOut) const
{
    vecOut.clear();
    vecOut.reserve(size_t(m_lstTriangles.size()) * 3);
    for (const SDelaunayTriangle& t : m_lstTriangles)
    {
        if (t.a < 0 || t.b < 0 || t.c < 0)
            continue;
        vecOut.push_back(t.a);
        vecOut.push_back(t.c);
        vecOut.push_back(t.b);
    }
}

void CDelaunayTriangulation::GetBorder(std::vector<OxaVec3>& vecOut) const
{
    std::vector<char> vecFlags(m_vecVertices.size(), 0);
    try
    {
        const std::vector<double> coordinates = MakeCoordinates();
        const CSweepHullTriangulation triangulation(coordinates);
        const std::vector<uint64_t>& indices = triangulation.m_vecTriangles;
        const std::vector<uint64_t>& halfEdges = triangulation.m_vecHalfEdges;
        for (size_t j = 0; j < halfEdges.size(); ++j)
        {
            if (halfEdges[j] != CSweepHullTriangulation::InvalidIndex)
                continue;
            vecFlags[indices[j]] = 1;
            vecFlags[indices[j - j % 3 + (j + 1) % 3]] = 1;
        }
    }
    catch (...)
    {
        vecOut.clear();
        return;
    }
    vecOut.clear();
    for (size_t i = 0; i < vecFlags.size(); ++i)
        if (vecFlags[i])
            vecOut.emplace_back(m_vecVertices[i].x, m_vecVertices[i].y, 0.0f);
}

std::vector<uint64_t> DelaunayTriangulate(const std::vector<double>& vecCoordinates)
{
    if (vecCoordinates.size() / 2 > size_t(std::numeric_limits<int32_t>::max()))
        throw std::runtime_error("not triangulation");
    CSweepHullTriangulation triangulation(vecCoordinates);
    return std::move(triangulation.m_vecTriangles);
}
