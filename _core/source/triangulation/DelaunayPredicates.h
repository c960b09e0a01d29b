#pragma once
// The geometric tests of the sweep-hull triangulation, on points given as x, y doubles.

namespace DelaunayPredicates
{
// Double epsilon: two points closer than this on both axes are the same point.
constexpr double SamePointTolerance = 2.220446049250313e-16;

// True when (p, q, r) turns left (positive cross product) and is not nearly flat: the sum of the squared
// sides at p over the cross product may not exceed 1e14, which refuses every triple whose sign rounding
// could have changed. False for collinear triples and for not-a-number.
bool Orient(double px, double py, double qx, double qy, double rx, double ry);

// Exact sign of the cross product (q - p) x (r - p): -1, 0 or +1.
int OrientSign(double px, double py, double qx, double qy, double rx, double ry);

// Squared circumradius of (a, b, c); the largest finite double for a degenerate triangle.
double CircumradiusSquared(double ax, double ay, double bx, double by, double cx, double cy);

void Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y);

// Exact sign of the in-circle determinant of p against (a, b, c), formed from a - p, b - p and c - p:
// negative when p lies inside the circle of a clockwise triangle, zero when the four points are co-circular.
// The double value decides when it lies outside its rounding bound; only then is it recomputed exactly.
int InCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double px, double py);

// The same determinant evaluated in plain double arithmetic, without the exact fallback.
double InCircleDeterminant(double ax, double ay, double bx, double by, double cx, double cy, double px, double py);

// p lies strictly inside the circle of the clockwise triangle (a, b, c): co-circular points are not inside.
inline bool InCircle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    return InCircleSign(ax, ay, bx, by, cx, cy, px, py) < 0;
}

inline bool SamePoint(double x1, double y1, double x2, double y2)
{
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    return (dx <= SamePointTolerance && dx >= -SamePointTolerance) &&
           (dy <= SamePointTolerance && dy >= -SamePointTolerance);
}
} // namespace DelaunayPredicates
