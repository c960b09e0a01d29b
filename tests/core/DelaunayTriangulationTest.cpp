#include "triangulation/DelaunayTriangulation.h"
#include "triangulation/DelaunayPredicates.h"
#include "triangulation/SweepHullTriangulation.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>

namespace DelaunayTestKit
{
using boost::multiprecision::cpp_int;
constexpr uint64_t Invalid = CSweepHullTriangulation::InvalidIndex;

// Doubles as exact integers: each is m 2^e with an integer m, so all of them times 2^-emin (emin the smallest
// e) are integers, and a homogeneous polynomial of them keeps its sign. Small integers go through __int128.
struct SExactIntegers
{
        std::vector<cpp_int> big;
        std::vector<__int128> small;
        bool bSmall = true;

        explicit SExactIntegers(const std::vector<double>& values)
        {
            std::vector<int64_t> mantissas;
            std::vector<int> exponents;
            int nMin = std::numeric_limits<int>::max();
            for (double v : values)
            {
                int e = 0;
                int64_t m = v == 0.0 ? 0 : int64_t(std::ldexp(std::frexp(v, &e), 53));
                e -= 53;
                while (m != 0 && m % 2 == 0)
                    m /= 2, ++e;
                mantissas.push_back(m);
                exponents.push_back(e);
                if (m != 0)
                    nMin = std::min(nMin, e);
            }
            for (size_t i = 0; i < values.size(); ++i)
            {
                const int nShift = mantissas[i] == 0 ? 0 : exponents[i] - nMin;
                big.push_back(cpp_int(mantissas[i]) << nShift);
                bSmall = bSmall && abs(big.back()) < (cpp_int(1) << 28);
                small.push_back(bSmall ? __int128(int64_t(big.back())) : 0);
            }
        }
};

template <typename T>
int SignOf(const T& v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

template <typename T>
int OrientOf(const std::vector<T>& v) // p, q, r as x, y pairs
{
    const T ax = v[2] - v[0], ay = v[3] - v[1], bx = v[4] - v[0], by = v[5] - v[1];
    return SignOf(T(ax * by - bx * ay));
}

template <typename T>
int InCircleOf(const std::vector<T>& v) // a, b, c, p as x, y pairs
{
    const T dx = v[0] - v[6], dy = v[1] - v[7], ex = v[2] - v[6], ey = v[3] - v[7], fx = v[4] - v[6], fy = v[5] - v[7];
    const T a2 = dx * dx + dy * dy, b2 = ex * ex + ey * ey, c2 = fx * fx + fy * fy;
    return SignOf(T(a2 * (ex * fy - ey * fx) - b2 * (dx * fy - dy * fx) + c2 * (dx * ey - dy * ex)));
}

// Exact sign of (q - p) x (r - p).
int ExactOrient(double px, double py, double qx, double qy, double rx, double ry)
{
    // Long double decides the clear cases: its differences and products of doubles carry 11 more bits.
    const long double left = ((long double)qx - px) * ((long double)ry - py);
    const long double right = ((long double)rx - px) * ((long double)qy - py);
    const long double bound = 1e-15L * (std::fabs(left) + std::fabs(right));
    if (left - right > bound && bound > 1e-200L)
        return 1;
    if (left - right < -bound && bound > 1e-200L)
        return -1;
    const SExactIntegers v({px, py, qx, qy, rx, ry});
    return v.bSmall ? OrientOf(v.small) : OrientOf(v.big);
}

// Exact sign of the lifted determinant of (a - p, b - p, c - p): positive when p lies inside the circle of a
// counter-clockwise triangle, negative inside a clockwise one.
int ExactInCircle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    const SExactIntegers v({ax, ay, bx, by, cx, cy, px, py});
    return v.bSmall ? InCircleOf(v.small) : InCircleOf(v.big);
}

// The circumcircle of a triangle in long double, to rule out the clear cases before the exact test.
struct SCircle
{
        long double x = 0, y = 0, r2 = -1; // r2 < 0: no usable circle, always decide exactly

        SCircle(double ax, double ay, double bx, double by, double cx, double cy)
        {
            const long double dx = (long double)bx - ax, dy = (long double)by - ay;
            const long double ex = (long double)cx - ax, ey = (long double)cy - ay;
            const long double bl = dx * dx + dy * dy, cl = ex * ex + ey * ey, d = dx * ey - dy * ex;
            if (d == 0)
                return;
            x = ax + (ey * bl - dy * cl) * 0.5L / d;
            y = ay + (dx * cl - ex * bl) * 0.5L / d;
            const long double r = (ax - x) * (ax - x) + (ay - y) * (ay - y);
            if (std::isfinite((double)r))
                r2 = r;
        }
        bool ClearlyOutside(double px, double py) const
        {
            return r2 >= 0 && (px - x) * (px - x) + (py - y) * (py - y) > r2 * (1 + 1e-9L) + 1e-300L;
        }
};

// p strictly inside the circumcircle of the clockwise triangle (a, b, c), decided exactly.
bool StrictlyInside(const SCircle& circle, double ax, double ay, double bx, double by, double cx, double cy,
                    double px, double py)
{
    if (circle.ClearlyOutside(px, py))
        return false;
    return ExactInCircle(ax, ay, bx, by, cx, cy, px, py) < 0;
}

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double l2 = vx * vx + vy * vy;
    double t = l2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

struct SCheckResult
{
        uint64_t nUsed = 0;
        uint64_t nHull = 0;
        uint64_t nTriangles = 0;
};

// Checks a finished triangulation against facts that do not depend on how it was built.
SCheckResult CheckTriangulation(const std::vector<double>& coords, const CSweepHullTriangulation& t,
                                const std::string& strName)
{
    SCheckResult result;
    const std::vector<uint64_t>& tri = t.m_vecTriangles;
    const std::vector<uint64_t>& half = t.m_vecHalfEdges;
    const uint64_t n = coords.size() / 2;
    auto X = [&](uint64_t i) { return coords[2 * i]; };
    auto Y = [&](uint64_t i) { return coords[2 * i + 1]; };
    EXPECT_EQ(tri.size() % 3, 0u) << strName;
    EXPECT_EQ(half.size(), tri.size()) << strName;
    result.nTriangles = tri.size() / 3;

    std::vector<char> used(n, 0), hull(n, 0);
    int nBadWinding = 0, nBadTwins = 0;
    for (uint64_t k = 0; k < result.nTriangles; ++k)
    {
        const uint64_t a = tri[3 * k], b = tri[3 * k + 1], c = tri[3 * k + 2];
        used[a] = used[b] = used[c] = 1;
        if (ExactOrient(X(a), Y(a), X(b), Y(b), X(c), Y(c)) >= 0)
            ++nBadWinding;
    }
    for (uint64_t e = 0; e < half.size(); ++e)
    {
        const uint64_t next = e - e % 3 + (e + 1) % 3;
        if (half[e] == Invalid)
        {
            hull[tri[e]] = hull[tri[next]] = 1;
            continue;
        }
        const uint64_t h = half[e];
        const uint64_t hNext = h - h % 3 + (h + 1) % 3;
        if (h >= half.size() || half[h] != e || tri[e] != tri[hNext] || tri[next] != tri[h])
            ++nBadTwins;
    }
    EXPECT_EQ(nBadWinding, 0) << strName << ": triangles not clockwise";
    EXPECT_EQ(nBadTwins, 0) << strName << ": half-edges not paired";

    std::vector<uint64_t> usedList;
    for (uint64_t i = 0; i < n; ++i)
    {
        result.nUsed += used[i];
        result.nHull += hull[i];
        if (used[i])
            usedList.push_back(i);
    }
    // Euler: a triangulation of n' points with h on its convex boundary has 2n' - h - 2 triangles.
    EXPECT_EQ(result.nTriangles, 2 * result.nUsed - result.nHull - 2) << strName;

    // Empty circles: against every used point for small sets, else across every inner edge (locally
    // Delaunay everywhere is Delaunay).
    int nViolations = 0;
    if (usedList.size() <= 2000)
    {
        for (uint64_t k = 0; k < result.nTriangles && nViolations < 5; ++k)
        {
            const uint64_t a = tri[3 * k], b = tri[3 * k + 1], c = tri[3 * k + 2];
            const SCircle circle(X(a), Y(a), X(b), Y(b), X(c), Y(c));
            for (uint64_t p : usedList)
                if (p != a && p != b && p != c && !circle.ClearlyOutside(X(p), Y(p)) &&
                    StrictlyInside(circle, X(a), Y(a), X(b), Y(b), X(c), Y(c), X(p), Y(p)))
                    ++nViolations;
        }
    }
    else
    {
        for (uint64_t e = 0; e < half.size(); ++e)
        {
            if (half[e] == Invalid)
                continue;
            const uint64_t k = e / 3, h = half[e];
            const uint64_t p = tri[h - h % 3 + (h + 2) % 3];
            const uint64_t a = tri[3 * k], b = tri[3 * k + 1], c = tri[3 * k + 2];
            if (StrictlyInside(SCircle(X(a), Y(a), X(b), Y(b), X(c), Y(c)), X(a), Y(a), X(b), Y(b), X(c), Y(c), X(p), Y(p)))
                ++nViolations;
        }
    }
    EXPECT_EQ(nViolations, 0) << strName << ": a used point lies inside a circumcircle";

    // Every finite point is used, or repeats a used point within the skip tolerances, or lay on the hull's
    // line when it came (the orientation test's ratio limit).
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (uint64_t i = 0; i < n; ++i)
        if (std::isfinite(X(i)) && std::isfinite(Y(i)))
        {
            minX = std::min(minX, X(i)), maxX = std::max(maxX, X(i));
            minY = std::min(minY, Y(i)), maxY = std::max(maxY, Y(i));
        }
    const double diag = std::hypot(maxX - minX, maxY - minY);
    int nLost = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (used[i] || !std::isfinite(X(i)) || !std::isfinite(Y(i)))
        {
            if (!std::isfinite(X(i)) || !std::isfinite(Y(i)))
            {
                EXPECT_FALSE(used[i]) << strName;
            }
            continue;
        }
        double nearest = 1e300;
        for (uint64_t q : usedList)
            nearest = std::min(nearest, std::hypot(X(i) - X(q), Y(i) - Y(q)));
        if (nearest <= 2e-10 * diag + 1e-15)
            continue;
        double edge = 1e300;
        for (uint64_t e = 0; e < tri.size(); ++e)
        {
            const uint64_t a = tri[e], b = tri[e - e % 3 + (e + 1) % 3];
            edge = std::min(edge, SegmentDistance(X(i), Y(i), X(a), Y(a), X(b), Y(b)));
        }
        if (edge > 1e-12 * diag)
            ++nLost;
    }
    EXPECT_EQ(nLost, 0) << strName << ": points left out without a reason";
    return result;
}

std::vector<double> Widen(const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); }

std::vector<OxaVec3> ToPoints(const std::vector<double>& coords)
{
    std::vector<OxaVec3> points;
    for (size_t i = 0; i + 1 < coords.size(); i += 2)
        points.emplace_back(float(coords[i]), float(coords[i + 1]), 0.0f);
    return points;
}

// The integer points of the circle of radius 1105 (many Pythagorean triples), by angle.
std::vector<std::pair<int, int>> LatticeCircle()
{
    const int64_t r = 1105;
    std::vector<std::pair<int, int>> points;
    for (int64_t x = -r; x <= r; ++x)
    {
        const int64_t y2 = r * r - x * x;
        const int64_t y = int64_t(std::llround(std::sqrt(double(y2))));
        if (y * y != y2)
            continue;
        points.emplace_back(int(x), int(y));
        if (y != 0)
            points.emplace_back(int(x), int(-y));
    }
    std::sort(points.begin(), points.end(), [](auto a, auto b) {
        return std::atan2(a.second, a.first) < std::atan2(b.second, b.first);
    });
    return points;
}

float Ulp(float f, int nSteps)
{
    for (; nSteps > 0; --nSteps)
        f = std::nextafter(f, std::numeric_limits<float>::infinity());
    for (; nSteps < 0; ++nSteps)
        f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

double SignedArea(const std::vector<OxaVec2>& v, int a, int b, int c)
{
    return (double(v[b].x) - v[a].x) * (double(v[c].y) - v[a].y) - (double(v[c].x) - v[a].x) * (double(v[b].y) - v[a].y);
}

bool ThrowsNotTriangulation(const std::vector<double>& coords)
{
    try
    {
        CSweepHullTriangulation t(coords);
    }
    catch (const std::runtime_error& e)
    {
        return std::string(e.what()) == "not triangulation";
    }
    return false;
}
} // namespace DelaunayTestKit

using namespace DelaunayTestKit;

TEST(DelaunayTriangulationTest, SmallCases)
{
    // One triangle, clockwise in the list, counter-clockwise from GetTriangleIndices.
    {
        CDelaunayTriangulation d;
        d.AddVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        d.DoTriangulate();
        ASSERT_EQ(d.m_lstTriangles.size(), 1);
        const SDelaunayTriangle t = d.m_lstTriangles[0];
        EXPECT_LT(SignedArea(d.m_vecVertices, t.a, t.b, t.c), 0.0);
        std::vector<int> indices;
        d.GetTriangleIndices(indices);
        ASSERT_EQ(indices.size(), 3u);
        EXPECT_GT(SignedArea(d.m_vecVertices, indices[0], indices[1], indices[2]), 0.0);
    }
    // No triangle: collinear points, one point, two distinct points, none at all, two equal points.
    const std::vector<std::vector<double>> aFlat = {
        {0, 0, 1, 1, 2, 2, 3, 3, 0.5, 0.5}, {1, 2}, {0, 0, 1, 0}, {}, {1, 1, 1, 1, 1, 1}};
    for (const std::vector<double>& coords : aFlat)
    {
        EXPECT_TRUE(ThrowsNotTriangulation(coords)) << coords.size();
        EXPECT_THROW(DelaunayTriangulate(coords), std::runtime_error);
        CDelaunayTriangulation d;
        d.AddVertices(ToPoints(coords));
        d.m_lstTriangles.append({7, 8, 9});
        d.DoTriangulate();
        // Fewer than three vertices leave the list; a failed triangulation empties it.
        EXPECT_EQ(d.m_lstTriangles.size(), coords.size() < 6 ? 1 : 0) << coords.size();
        std::vector<OxaVec3> border{{9, 9, 9}};
        d.GetBorder(border);
        EXPECT_TRUE(border.empty()) << coords.size();
    }
    // The square's corners are co-circular: two triangles, whichever diagonal.
    {
        CDelaunayTriangulation d;
        d.AddVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        d.DoTriangulate();
        ASSERT_EQ(d.m_lstTriangles.size(), 2);
        // Seeds 0, 1 and 2 (lowest indices win the ties) form the first triangle; point 3 joins across the
        // diagonal 0-2 and the co-circular pair is not flipped to 1-3.
        for (const SDelaunayTriangle& t : d.m_lstTriangles)
        {
            const std::set<int> corners{t.a, t.b, t.c};
            EXPECT_TRUE(corners.count(0) && corners.count(2)) << t.a << t.b << t.c;
        }
    }
    // Square plus centre: the border is the four corners in index order, not the centre.
    {
        CDelaunayTriangulation d;
        d.AddVertices({{0, 0, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}});
        d.DoTriangulate();
        EXPECT_EQ(d.m_lstTriangles.size(), 4);
        std::vector<OxaVec3> border;
        d.GetBorder(border);
        const std::vector<OxaVec3> expected = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        EXPECT_EQ(border.size(), expected.size());
        for (size_t i = 0; i < std::min(border.size(), expected.size()); ++i)
            EXPECT_TRUE(border[i] == expected[i]) << i;
    }
}

TEST(DelaunayTriangulationTest, RepeatedAndUnusablePointsAreLeftOut)
{
    const double fInf = std::numeric_limits<double>::infinity();
    const double fNan = std::numeric_limits<double>::quiet_NaN();
    struct
    {
            const char* szName;
            std::vector<double> coords;
            std::vector<int> expectedUnused;
    } aCases[] = {
        // A repeated hull corner: one copy is used and on the border, the other is in nothing.
        {"duplicate corner", {0, 0, 2, 0, 0, 2, 2, 0, 2, 2}, {}},
        // Within 1e-10 of the box diagonal of a hull vertex: skipped (the far point makes the diagonal long).
        {"near duplicate", {0, 0, 1, 0, 0, 1, -1e9, -1e9, 1 + 1e-2, 0}, {4}},
        {"not finite", {0, 0, 1, 0, fNan, 0.5, 0, 1, fInf, 3, 0.25, -fInf, 1, 1}, {2, 4, 5}},
    };
    for (const auto& c : aCases)
    {
        const CSweepHullTriangulation t(c.coords);
        CheckTriangulation(c.coords, t, c.szName);
        std::set<uint64_t> used(t.m_vecTriangles.begin(), t.m_vecTriangles.end());
        for (int i : c.expectedUnused)
            EXPECT_EQ(used.count(uint64_t(i)), 0u) << c.szName << " " << i;
    }
    // Exactly one of the two copies of (2, 0) is used, and only that one is on the border.
    std::vector<double> coords = aCases[0].coords;
    CDelaunayTriangulation d;
    d.AddVertices(ToPoints(coords));
    d.DoTriangulate();
    std::set<int> used;
    for (const SDelaunayTriangle& t : d.m_lstTriangles)
        used.insert({t.a, t.b, t.c});
    EXPECT_NE(used.count(1), used.count(3));
    std::vector<OxaVec3> border;
    d.GetBorder(border);
    EXPECT_EQ(border.size(), 4u);
    // Not-finite vertices are never on the border.
    CDelaunayTriangulation e;
    e.AddVertices(ToPoints(aCases[2].coords));
    e.GetBorder(border);
    EXPECT_EQ(border.size(), 4u);
    for (const OxaVec3& v : border)
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(DelaunayTriangulationTest, PropertiesOnSeededSets)
{
    std::mt19937 random(90);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<std::pair<std::string, std::vector<float>>> sets;
    for (int n : {100, 10000})
    {
        std::vector<float> v;
        for (int i = 0; i < 2 * n; ++i)
            v.push_back(unit(random));
        sets.emplace_back("uniform " + std::to_string(n), v);
    }
    {
        std::vector<float> grid, jittered;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
            {
                grid.insert(grid.end(), {float(x), float(y)});
                jittered.insert(jittered.end(), {float(x) + 1e-3f * (unit(random) - 0.5f),
                                                 float(y) + 1e-3f * (unit(random) - 0.5f)});
            }
        sets.emplace_back("grid", grid);
        sets.emplace_back("jittered grid", jittered);
    }
    {
        const std::vector<std::pair<int, int>> circle = LatticeCircle();
        std::vector<float> exact, jitter;
        const size_t nStep = circle.size() / 64;
        for (size_t i = 0; i < 64; ++i)
        {
            const auto [x, y] = circle[i * nStep];
            exact.insert(exact.end(), {float(x), float(y)});
            jitter.insert(jitter.end(), {Ulp(float(x), int(random() % 3) - 1), Ulp(float(y), int(random() % 3) - 1)});
        }
        sets.emplace_back("64 co-circular", exact);
        sets.emplace_back("co-circular with 1-ulp jitter", jitter);
        exact.insert(exact.end(), {0.0f, 0.0f});
        sets.emplace_back("co-circular with centre", exact);
    }
    {
        std::vector<float> distinct, repeated;
        for (int i = 0; i < 300; ++i)
            distinct.insert(distinct.end(), {float(random() % 20), float(random() % 20) * 0.5f});
        for (int k = 0; k < 2000; ++k)
        {
            const size_t i = random() % 300;
            repeated.insert(repeated.end(), {distinct[2 * i], distinct[2 * i + 1]});
        }
        sets.emplace_back("heavy duplicates", repeated);
    }
    {
        std::vector<float> line, offLine;
        for (int i = 0; i < 200; ++i)
        {
            const float x = float(i) * 0.137f;
            line.insert(line.end(), {x, x * 0.713f});
        }
        offLine = line;
        offLine.insert(offLine.end(), {10.0f, 10.0f * 0.713f + 0.5f});
        sets.emplace_back("nearly collinear, one point off", offLine);
        std::vector<float> below = line;
        below.insert(below.end(), {3.0f, 3.0f * 0.713f - 1e-4f});
        sets.emplace_back("nearly collinear, one point just off", below);
        sets.emplace_back("nearly collinear", line);
    }
    for (const auto& [strName, values] : sets)
    {
        const std::vector<double> coords = Widen(values);
        std::unique_ptr<CSweepHullTriangulation> t;
        try
        {
            t = std::make_unique<CSweepHullTriangulation>(coords);
        }
        catch (const std::runtime_error& e)
        {
            // Only a set that is flat for the orientation test may fail.
            EXPECT_EQ(strName, "nearly collinear") << e.what();
            continue;
        }
        const SCheckResult result = CheckTriangulation(coords, *t, strName);
        EXPECT_GT(result.nTriangles, 0u) << strName;
        // The object's border is the same hull.
        CDelaunayTriangulation d;
        d.AddVertices(ToPoints(coords));
        std::vector<OxaVec3> border;
        d.GetBorder(border);
        EXPECT_EQ(border.size(), result.nHull) << strName;
        if (strName.rfind("uniform", 0) == 0 || strName == "jittered grid")
        {
            EXPECT_EQ(result.nUsed, coords.size() / 2) << strName;
        }
    }
}

TEST(DelaunayTriangulationTest, ExactSigns)
{
    using namespace DelaunayPredicates;
    // Co-circular integer points: sign 0, so not inside.
    const struct
    {
            double a[2], b[2], c[2], p[2];
    } aCocircular[] = {{{5, 0}, {0, 5}, {-5, 0}, {3, 4}},
                       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                       {{1105, 0}, {-1105, 0}, {0, 1105}, {744, -817}},
                       {{1e8, 0}, {0, 1e8}, {-1e8, 0}, {0, -1e8}}};
    for (const auto& c : aCocircular)
    {
        EXPECT_EQ(InCircleSign(c.a[0], c.a[1], c.b[0], c.b[1], c.c[0], c.c[1], c.p[0], c.p[1]), 0);
        EXPECT_FALSE(InCircle(c.a[0], c.a[1], c.b[0], c.b[1], c.c[0], c.c[1], c.p[0], c.p[1]));
    }
    // Nearly co-circular doubles nudged by one ulp: the sign is the exact one, also where the plain double
    // determinant has the wrong sign.
    std::mt19937 random(17);
    int nPlainWrong = 0;
    for (int k = 0; k < 400; ++k)
    {
        const double cx = 0.3 + 1e-3 * k, cy = 0.7, r = 0.25 + 1e-4 * k;
        double pts[4][2];
        for (int i = 0; i < 4; ++i)
        {
            const double angle = -2.0 * i - 0.1 * k; // clockwise
            pts[i][0] = cx + r * std::cos(angle);
            pts[i][1] = cy + r * std::sin(angle);
        }
        pts[3][0] = std::nextafter(pts[3][0], random() % 2 ? 10.0 : -10.0);
        const int nExact = ExactInCircle(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1],
                                         pts[3][0], pts[3][1]);
        const int nSign = InCircleSign(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1], pts[3][0],
                                       pts[3][1]);
        const double fPlain = InCircleDeterminant(pts[0][0], pts[0][1], pts[1][0], pts[1][1], pts[2][0], pts[2][1],
                                                  pts[3][0], pts[3][1]);
        EXPECT_EQ(nSign, nExact) << k;
        if ((fPlain > 0) - (fPlain < 0) != nExact)
            ++nPlainWrong;
    }
    EXPECT_GT(nPlainWrong, 0) << "no case where rounding misleads the plain determinant";
    // The exact orientation sign of nearly flat triples.
    EXPECT_EQ(OrientSign(0, 0, 1, 1e-300, 2, 2e-300), 0);
    EXPECT_EQ(OrientSign(0.1, 0.1, 0.2, 0.2, 0.3, std::nextafter(0.3, 1.0)), ExactOrient(0.1, 0.1, 0.2, 0.2, 0.3, std::nextafter(0.3, 1.0)));
    EXPECT_EQ(OrientSign(0.1, 0.1, 0.2, 0.2, 0.3, 0.3), ExactOrient(0.1, 0.1, 0.2, 0.2, 0.3, 0.3));
    // The orientation test refuses a triple whose side ratio is just above 1e14 and takes one just below.
    const double fAbove = 2.0 / 1e14 * (1.0 - 1e-6), fBelow = 2.0 / 1e14 * (1.0 + 1e-6);
    EXPECT_FALSE(Orient(0, 0, 1, 0, 1, fAbove));
    EXPECT_TRUE(Orient(0, 0, 1, 0, 1, fBelow));
    EXPECT_FALSE(Orient(0, 0, 1, 0, 1, -fBelow));
    EXPECT_FALSE(Orient(0, 0, 1, 0, std::nan(""), 1));
}

TEST(DelaunayTriangulationTest, RemoveTrianglesByMask)
{
    // Square plus centre: four triangles, one on each side.
    const std::vector<OxaVec3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
    const int nSide = 8;
    auto mask = [&](auto isSet) {
        std::vector<bool> bits(nSide * nSide);
        for (int y = 0; y < nSide; ++y)
            for (int x = 0; x < nSide; ++x)
                bits[size_t(y * nSide + x)] = isSet(x, y);
        return bits;
    };
    const std::vector<bool> all = mask([](int, int) { return true; });
    const std::vector<bool> none = mask([](int, int) { return false; });
    const std::vector<bool> rightEdge = mask([](int x, int y) { return x == 7 && y == 4; });
    const struct
    {
            const char* szName;
            OxaVec2 scale;
            const std::vector<bool>& bits;
            int64_t nBits;
            int nWidth;
            bool bRequireAll;
            int nKept;
    } aCases[] = {
        {"width 0", {1, 1}, none, 64, 0, false, 4},
        {"all set, require all", {1, 1}, all, 64, nSide, true, 4},
        {"all clear, require any", {1, 1}, none, 64, nSide, false, 0},
        {"one pixel on the right, require any", {1, 1}, rightEdge, 64, nSide, false, 1},
        {"the same with scale (0.5, 1)", {0.5f, 1}, rightEdge, 64, nSide, false, 1},
        // Bits 40 and up count as clear: the three triangles that reach rows 5 to 7 go.
        {"short mask, require all", {1, 1}, all, 40, nSide, true, 1},
        {"bit count below the mask's length", {1, 1}, all, -40, nSide, true, 1},
    };
    for (const auto& c : aCases)
    {
        CDelaunayTriangulation d;
        d.m_vecScale = c.scale;
        d.AddVertices(points);
        EXPECT_FLOAT_EQ(d.m_vecVertices[1].x, c.scale.x) << c.szName;
        d.DoTriangulate();
        ASSERT_EQ(d.m_lstTriangles.size(), 4) << c.szName;
        // A negative count in the table: the whole mask is passed, with fewer bits counted than it holds.
        const int64_t nBits = std::abs(c.nBits);
        const std::vector<bool> bits(c.bits.begin(), c.bits.begin() + (c.nBits < 0 ? 64 : nBits));
        d.RemoveTrianglesByMask(bits, nBits, c.nWidth, nSide, c.bRequireAll);
        EXPECT_EQ(d.m_lstTriangles.size(), c.nKept) << c.szName;
        if (std::string(c.szName).find("right") != std::string::npos && d.m_lstTriangles.size() == 1)
        {
            const SDelaunayTriangle t = d.m_lstTriangles[0];
            EXPECT_EQ(std::set<int>({t.a, t.b, t.c}), std::set<int>({1, 2, 4})) << c.szName;
        }
    }
    // A triangle reaching outside the picture is tested on the clamped border pixels only: left of the
    // picture, its box shrinks to column 0, whose pixel centres lie more than half a pixel away.
    CDelaunayTriangulation outside;
    outside.AddVertices({{-0.5f, 0, 0}, {-0.25f, 0.5f, 0}, {-0.5f, 1, 0}});
    outside.DoTriangulate();
    ASSERT_EQ(outside.m_lstTriangles.size(), 1);
    outside.RemoveTrianglesByMask(none, 64, nSide, nSide, true);
    EXPECT_EQ(outside.m_lstTriangles.size(), 1);
    outside.RemoveTrianglesByMask(all, 64, nSide, nSide, false);
    EXPECT_EQ(outside.m_lstTriangles.size(), 0);
    // Reaching in from the left: column 0 decides.
    CDelaunayTriangulation across;
    across.AddVertices({{-2, -1, 0}, {0.1f, 0.5f, 0}, {-2, 2, 0}});
    across.DoTriangulate();
    const std::vector<bool> column0 = mask([](int x, int) { return x == 0; });
    across.RemoveTrianglesByMask(column0, 64, nSide, nSide, true);
    EXPECT_EQ(across.m_lstTriangles.size(), 1);
}

TEST(DelaunayTriangulationTest, SameResultOnOneAndEightThreads)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<OxaVec3> points;
    for (int i = 0; i < 5000; ++i)
        points.emplace_back(unit(random), unit(random), 0.0f);
    const int nPrevious = omp_get_max_threads();
    std::vector<std::vector<int>> runs;
    for (int nThreads : {1, 8})
    {
        omp_set_num_threads(nThreads);
        CDelaunayTriangulation d;
        d.m_vecScale = {2.0f, 1.0f};
        d.AddVertices(points);
        d.DoTriangulate();
        runs.emplace_back();
        d.GetTriangleIndices(runs.back());
    }
    omp_set_num_threads(nPrevious);
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}
