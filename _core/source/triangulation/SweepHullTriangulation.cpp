#include "triangulation/SweepHullTriangulation.h"
#include "triangulation/DelaunayPredicates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>



namespace
{
[[noreturn]] void ThrowSweepNotTriangulation() { throw std::runtime_error("not triangulation"); }

inline bool IsSweepFinitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

inline double SweepSquaredDistance(double ax, double ay, double bx, double by)
{
    const double dx = ax - bx;
    const double dy = ay - by;
    return dx * dx + dy * dy;
}
} // namespace

uint64_t CSweepHullTriangulation::HashKey(double x, double y) const
{
    const double dx = x - m_fCentreX;
    const double dy = y - m_fCentreY;
    const double t = dx / (std::fabs(dx) + std::fabs(dy));
    const double angle = (dy > 0.0 ? 3.0 - t : 1.0 + t) * 0.25;
    const double key = std::floor(double(m_nHashSize) * angle);
    // A point on the centre has no angle; any key works, the hull walk reaches a visible edge from any start.
    if (!(key >= 0.0 && key < double(m_nHashSize)))
        return key >= double(m_nHashSize) ? uint64_t(key) % m_nHashSize : 0;
    return uint64_t(key);
}

CSweepHullTriangulation::CSweepHullTriangulation(const std::vector<double>& coordinates)
    : m_vecCoordinates(coordinates), m_pPoints(coordinates.data())
{
    const uint64_t n = coordinates.size() / 2;

    // Points with a non-finite coordinate take no part: not in the box, not seeds, not sorted.
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    uint64_t finiteCount = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        const double x = X(i), y = Y(i);
        if (!IsSweepFinitePoint(x, y))
            continue;
        ++finiteCount;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    if (finiteCount == 0)
        ThrowSweepNotTriangulation();
    const double cx = (minX + maxX) * 0.5;
    const double cy = (minY + maxY) * 0.5;
    const double diag2 = (maxX - minX) * (maxX - minX) + (maxY - minY) * (maxY - minY);

    // Seeds: the point nearest the box centre, its nearest distinct point, and the third point with the
    // smallest circumcircle. Lowest index wins ties.
    uint64_t i0 = InvalidIndex, i1 = InvalidIndex, i2 = InvalidIndex;
    double minDist = DBL_MAX;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (!IsSweepFinitePoint(X(i), Y(i)))
            continue;
        const double d = SweepSquaredDistance(cx, cy, X(i), Y(i));
        if (i0 == InvalidIndex || d < minDist)
        {
            i0 = i;
            minDist = d;
        }
    }
    const double i0x = X(i0), i0y = Y(i0);
    minDist = DBL_MAX;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (i == i0 || !IsSweepFinitePoint(X(i), Y(i)))
            continue;
        const double d = SweepSquaredDistance(i0x, i0y, X(i), Y(i));
        if (d < minDist && d > 0.0)
        {
            i1 = i;
            minDist = d;
        }
    }
    if (i1 == InvalidIndex)
        ThrowSweepNotTriangulation();
    double i1x = X(i1), i1y = Y(i1);
    double minRadius = DBL_MAX;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (i == i0 || i == i1 || !IsSweepFinitePoint(X(i), Y(i)))
            continue;
        const double r = DelaunayPredicates::CircumradiusSquared(i0x, i0y, i1x, i1y, X(i), Y(i));
        if (r < minRadius)
        {
            i2 = i;
            minRadius = r;
        }
    }
    if (!(minRadius < DBL_MAX))
        ThrowSweepNotTriangulation();
    double i2x = X(i2), i2y = Y(i2);

    // Clockwise seed. The sign is taken exactly: a seed too flat for the ratio-limited test must still be
    // turned the right way, or every later hull test would be inverted; an exactly flat one has no triangle.
    const int seedSign = DelaunayPredicates::OrientSign(i0x, i0y, i1x, i1y, i2x, i2y);
    if (seedSign == 0)
        ThrowSweepNotTriangulation();
    if (seedSign > 0)
    {
        std::swap(i1, i2);
        std::swap(i1x, i2x);
        std::swap(i1y, i2y);
    }
    DelaunayPredicates::Circumcentre(i0x, i0y, i1x, i1y, i2x, i2y, m_fCentreX, m_fCentreY);
    if (!std::isfinite(m_fCentreX) || !std::isfinite(m_fCentreY))
        ThrowSweepNotTriangulation();

    // Points by increasing distance from the centre; the index breaks ties so the order never depends on
    // the sort's internals.
    std::vector<std::pair<double, uint64_t>> order;
    order.reserve(finiteCount);
    for (uint64_t i = 0; i < n; ++i)
        if (IsSweepFinitePoint(X(i), Y(i)))
            order.emplace_back(SweepSquaredDistance(X(i), Y(i), m_fCentreX, m_fCentreY), i);
    std::sort(order.begin(), order.end());

    // From here on points are named by their place in the sorted order; the results are renamed at the end.
    const uint64_t m = order.size();
    std::vector<uint64_t> toInput(m);
    std::vector<double> sortedPoints(2 * m);
    const uint64_t inputI0 = i0, inputI1 = i1, inputI2 = i2;
    for (uint64_t k = 0; k < m; ++k)
    {
        const uint64_t i = order[k].second;
        toInput[k] = i;
        sortedPoints[2 * k] = X(i);
        sortedPoints[2 * k + 1] = Y(i);
        if (i == inputI0)
            i0 = k;
        else if (i == inputI1)
            i1 = k;
        else if (i == inputI2)
            i2 = k;
    }
    std::vector<std::pair<double, uint64_t>>().swap(order);
    m_pPoints = sortedPoints.data();

    m_nHashSize = uint64_t(std::ceil(std::sqrt(double(n))));
    m_vecHash.assign(m_nHashSize, InvalidIndex);
    m_vecHullPrev.assign(m, 0);
    m_vecHullNext.assign(m, 0);
    m_vecHullTriangle.assign(m, 0);
    m_nHullStart = i0;
    m_vecHullNext[i0] = i1;
    m_vecHullNext[i1] = i2;
    m_vecHullNext[i2] = i0;
    m_vecHullPrev[i2] = i1;
    m_vecHullPrev[i0] = i2;
    m_vecHullPrev[i1] = i0;
    m_vecHullTriangle[i0] = 0;
    m_vecHullTriangle[i1] = 1;
    m_vecHullTriangle[i2] = 2;
    m_vecHash[HashKey(i0x, i0y)] = i0;
    m_vecHash[HashKey(i1x, i1y)] = i1;
    m_vecHash[HashKey(i2x, i2y)] = i2;

    const uint64_t maxTriangles = n < 3 ? 1 : std::max<uint64_t>(2 * n - 5, 1);
    m_vecTriangles.reserve(3 * maxTriangles);
    m_vecHalfEdges.reserve(3 * maxTriangles);
    AddTriangle(i0, i1, i2, InvalidIndex, InvalidIndex, InvalidIndex);

    double xp = std::nan(""), yp = std::nan("");
    for (uint64_t k = 0; k < m; ++k)
    {
        const uint64_t i = k;
        const double x = X(i), y = Y(i);
        if (k > 0 && DelaunayPredicates::SamePoint(x, y, xp, yp))
            continue;
        xp = x;
        yp = y;
        if (DelaunayPredicates::SamePoint(x, y, i0x, i0y) || DelaunayPredicates::SamePoint(x, y, i1x, i1y) || DelaunayPredicates::SamePoint(x, y, i2x, i2y))
            continue;

        // A hull point near p's angle to start the walk from.
        uint64_t start = m_nHullStart;
        const uint64_t key = HashKey(x, y);
        for (uint64_t j = 0; j < m_nHashSize; ++j)
        {
            const uint64_t s = m_vecHash[(key + j) % m_nHashSize];
            if (s != InvalidIndex && m_vecHullNext[s] != s)
            {
                start = m_vecHullPrev[s];
                break;
            }
        }

        // The first hull edge that p sees.
        uint64_t e = start;
        bool bSkip = false;
        while (true)
        {
            if (SweepSquaredDistance(X(e), Y(e), x, y) / diag2 < 1e-20)
            {
                bSkip = true;
                break;
            }
            const uint64_t q = m_vecHullNext[e];
            if (SweepSquaredDistance(X(q), Y(q), x, y) / diag2 < 1e-20)
            {
                bSkip = true;
                break;
            }
            if (DelaunayPredicates::Orient(x, y, X(e), Y(e), X(q), Y(q)))
                break;
            e = q;
            if (e == start)
            {
                bSkip = true;
                break;
            }
        }
        if (bSkip)
            continue;

        uint64_t t = AddTriangle(e, i, m_vecHullNext[e], InvalidIndex, InvalidIndex, m_vecHullTriangle[e]);
        m_vecHullTriangle[i] = Legalize(t + 2);
        m_vecHullTriangle[e] = t;

        uint64_t m = m_vecHullNext[e];
        while (true)
        {
            const uint64_t q = m_vecHullNext[m];
            if (!DelaunayPredicates::Orient(x, y, X(m), Y(m), X(q), Y(q)))
                break;
            t = AddTriangle(m, i, q, m_vecHullTriangle[i], InvalidIndex, m_vecHullTriangle[m]);
            m_vecHullTriangle[i] = Legalize(t + 2);
            m_vecHullNext[m] = m;
            m = q;
        }

        if (e == start)
        {
            while (true)
            {
                const uint64_t q = m_vecHullPrev[e];
                if (!DelaunayPredicates::Orient(x, y, X(q), Y(q), X(e), Y(e)))
                    break;
                t = AddTriangle(q, i, e, InvalidIndex, m_vecHullTriangle[e], m_vecHullTriangle[q]);
                Legalize(t + 2);
                m_vecHullTriangle[q] = t;
                m_vecHullNext[e] = e;
                e = q;
            }
        }

        m_vecHullPrev[i] = e;
        m_nHullStart = e;
        m_vecHullPrev[m] = i;
        m_vecHullNext[e] = i;
        m_vecHullNext[i] = m;
        m_vecHash[key] = i;
        m_vecHash[HashKey(X(e), Y(e))] = e;
    }

    // Back to the caller's point indices.
    for (uint64_t& v : m_vecTriangles)
        v = toInput[v];
    std::vector<uint64_t> hullPrev(n, 0), hullNext(n, 0), hullTriangle(n, 0);
    for (uint64_t k = 0; k < m; ++k)
    {
        hullPrev[toInput[k]] = toInput[m_vecHullPrev[k]];
        hullNext[toInput[k]] = toInput[m_vecHullNext[k]];
        hullTriangle[toInput[k]] = m_vecHullTriangle[k];
    }
    m_vecHullPrev.swap(hullPrev);
    m_vecHullNext.swap(hullNext);
    m_vecHullTriangle.swap(hullTriangle);
    for (uint64_t& v : m_vecHash)
        if (v != InvalidIndex)
            v = toInput[v];
    m_nHullStart = toInput[m_nHullStart];
    m_pPoints = coordinates.data();
}

uint64_t CSweepHullTriangulation::AddTriangle(uint64_t a, uint64_t b, uint64_t c, uint64_t ha, uint64_t hb,
                                              uint64_t hc)
{
    const uint64_t t = m_vecTriangles.size();
    m_vecTriangles.push_back(a);
    m_vecTriangles.push_back(b);
    m_vecTriangles.push_back(c);
    Link(t, ha);
    Link(t + 1, hb);
    Link(t + 2, hc);
    return t;
}

void CSweepHullTriangulation::Link(uint64_t a, uint64_t b)
{
    uint64_t s = m_vecHalfEdges.size();
    if (a == s)
        m_vecHalfEdges.push_back(b);
    else if (a < s)
        m_vecHalfEdges[a] = b;
    else
        throw std::runtime_error("Cannot link edge");
    if (b != InvalidIndex)
    {
        s = m_vecHalfEdges.size();
        if (b == s)
            m_vecHalfEdges.push_back(a);
        else if (b < s)
            m_vecHalfEdges[b] = a;
        else
            throw std::runtime_error("Cannot link edge");
    }
}

uint64_t CSweepHullTriangulation::Legalize(uint64_t a)
{
    // With exact in-circle signs every flip removes an illegal edge for good, so the flips end; the budget
    // only guards against a fault that would otherwise loop forever.
    const uint64_t flipBudget = m_vecTriangles.size() + 1024;
    uint64_t flips = 0;
    size_t i = 0;
    uint64_t ar = 0;
    while (true)
    {
        const uint64_t a0 = a - a % 3;
        ar = a0 + (a + 2) % 3;
        const uint64_t b = m_vecHalfEdges[a];
        bool bFlipped = false;
        if (b != InvalidIndex)
        {
            const uint64_t b0 = b - b % 3;
            const uint64_t al = a0 + (a + 1) % 3;
            const uint64_t bl = b0 + (b + 2) % 3;
            const uint64_t p0 = m_vecTriangles[ar];
            const uint64_t pr = m_vecTriangles[a];
            const uint64_t pl = m_vecTriangles[al];
            const uint64_t p1 = m_vecTriangles[bl];
            if (DelaunayPredicates::InCircle(X(p0), Y(p0), X(pr), Y(pr), X(pl), Y(pl), X(p1), Y(p1)))
            {
                if (++flips > flipBudget)
                    ThrowSweepNotTriangulation();
                m_vecTriangles[a] = p1;
                m_vecTriangles[b] = p0;
                const uint64_t hbl = m_vecHalfEdges[bl];
                if (hbl == InvalidIndex)
                {
                    uint64_t e = m_nHullStart;
                    do
                    {
                        if (m_vecHullTriangle[e] == bl)
                        {
                            m_vecHullTriangle[e] = a;
                            break;
                        }
                        e = m_vecHullPrev[e];
                    } while (e != m_nHullStart);
                }
                Link(a, hbl);
                Link(b, m_vecHalfEdges[ar]);
                Link(ar, bl);
                const uint64_t br = b0 + (b + 1) % 3;
                if (i < m_vecEdgeStack.size())
                    m_vecEdgeStack[i] = br;
                else
                    m_vecEdgeStack.push_back(br);
                ++i;
                bFlipped = true;
            }
        }
        if (!bFlipped)
        {
            if (i == 0)
                return ar;
            a = m_vecEdgeStack[--i];
        }
    }
}
