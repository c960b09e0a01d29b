#include "triangulation/DelaunayPredicates.h"
#include "triangulation/ExpansionArithmetic.h"

#include <cfloat>
#include <cmath>

namespace DelaunayPredicates
{
bool Orient(double px, double py, double qx, double qy, double rx, double ry)
{
    const double qpx = qx - px;
    const double qpy = qy - py;
    const double rpx = rx - px;
    const double rpy = ry - py;
    const double cr = qpx * rpy - rpx * qpy;
    if (!(cr > 0.0))
        return false;
    const double ratio = (qpx * qpx + qpy * qpy + rpx * rpx + rpy * rpy) / cr;
    return std::fabs(ratio) <= 1e14;
}

int OrientSign(double px, double py, double qx, double qy, double rx, double ry)
{
    using namespace ExpansionArithmetic;
    const double left = (qx - px) * (ry - py);
    const double right = (rx - px) * (qy - py);
    const double det = left - right;
    // Rounding of the differences, the products and the difference stay below 4 units in the last place of
    // the sum of the magnitudes; beyond that the double sign is the true one.
    const double bound = 4.0 * DBL_EPSILON * (std::fabs(left) + std::fabs(right));
    if (std::isfinite(bound) && bound > 1e-280)
    {
        if (det > bound)
            return 1;
        if (det < -bound)
            return -1;
    }
    const Expansion exact =
        Subtract(Multiply(FromDifference(qx, px), FromDifference(ry, py)),
                 Multiply(FromDifference(rx, px), FromDifference(qy, py)));
    return Sign(exact);
}

double CircumradiusSquared(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double ex = cx - ax;
    const double ey = cy - ay;
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double d = dx * ey - dy * ex;
    if (bl == 0.0 || cl == 0.0 || d == 0.0 || std::isnan(bl) || std::isnan(cl) || std::isnan(d))
        return DBL_MAX;
    const double x = (ey * bl - dy * cl) * 0.5 / d;
    const double y = (dx * cl - ex * bl) * 0.5 / d;
    return x * x + y * y;
}

void Circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& x, double& y)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double ex = cx - ax;
    const double ey = cy - ay;
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double d = dx * ey - dy * ex;
    x = ax + (ey * bl - dy * cl) * 0.5 / d;
    y = ay + (dx * cl - ex * bl) * 0.5 / d;
}

double InCircleDeterminant(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    const double dx = ax - px;
    const double dy = ay - py;
    const double ex = bx - px;
    const double ey = by - py;
    const double fx = cx - px;
    const double fy = cy - py;
    const double ap = dx * dx + dy * dy;
    const double bp = ex * ex + ey * ey;
    const double cp = fx * fx + fy * fy;
    return dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx);
}

int InCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
{
    using namespace ExpansionArithmetic;
    const double dx = ax - px;
    const double dy = ay - py;
    const double ex = bx - px;
    const double ey = by - py;
    const double fx = cx - px;
    const double fy = cy - py;
    const double ap = dx * dx + dy * dy;
    const double bp = ex * ex + ey * ey;
    const double cp = fx * fx + fy * fy;
    // The same determinant as cp (d x e) + bp (f x d) + ap (e x f). Each term passes through at most eleven
    // roundings (one per difference, three per lifted square, three per cross product, one per product,
    // two for the sum), so the error stays below 11 units of 2^-53 of the sum of the terms' magnitudes,
    // ignoring underflow; 16 units of the computed magnitude covers it with room for the magnitude's own
    // rounding.
    const double de = dx * ey - dy * ex;
    const double fd = fx * dy - fy * dx;
    const double ef = ex * fy - ey * fx;
    const double det = cp * de + bp * fd + ap * ef;
    const double permanent = cp * (std::fabs(dx * ey) + std::fabs(dy * ex)) +
                             bp * (std::fabs(fx * dy) + std::fabs(fy * dx)) +
                             ap * (std::fabs(ex * fy) + std::fabs(ey * fx));
    const double bound = 16.0 * (DBL_EPSILON * 0.5) * permanent;
    if (std::isfinite(bound) && bound > 1e-280)
    {
        if (det > bound)
            return 1;
        if (det < -bound)
            return -1;
    }
    const Expansion edx = FromDifference(ax, px);
    const Expansion edy = FromDifference(ay, py);
    const Expansion eex = FromDifference(bx, px);
    const Expansion eey = FromDifference(by, py);
    const Expansion efx = FromDifference(cx, px);
    const Expansion efy = FromDifference(cy, py);
    const Expansion eap = Add(Multiply(edx, edx), Multiply(edy, edy));
    const Expansion ebp = Add(Multiply(eex, eex), Multiply(eey, eey));
    const Expansion ecp = Add(Multiply(efx, efx), Multiply(efy, efy));
    const Expansion ede = Subtract(Multiply(edx, eey), Multiply(edy, eex));
    const Expansion efd = Subtract(Multiply(efx, edy), Multiply(efy, edx));
    const Expansion eef = Subtract(Multiply(eex, efy), Multiply(eey, efx));
    const Expansion exact = Add(Add(Multiply(ecp, ede), Multiply(ebp, efd)), Multiply(eap, eef));
    return Sign(exact);
}
} // namespace DelaunayPredicates
