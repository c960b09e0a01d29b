#include "fbx/FbxCameraMatrices.h"

#include <cmath>

namespace FbxCameraMatrix
{
namespace
{
constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

// m <- m x b, both column-major.
void Multiply(double* m, const double* b)
{
    double r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
        {
            double d = 0.0;
            for (int k = 0; k < 4; ++k)
                d += m[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = d;
        }
    for (int i = 0; i < 16; ++i)
        m[i] = r[i];
}

void Normalise(double* v)
{
    const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (d == 0.0)
        return;
    for (int i = 0; i < 3; ++i)
        v[i] /= d;
}

void Cross(const double* a, const double* b, double* r)
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

void Identity(double* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0 : 0.0;
}

void MultiplyOrtho(double* m, double l, double r, double b, double t, double n, double f)
{
    if (l == r || b == t || n == f)
        return;
    double o[16];
    Identity(o);
    o[0] = 2.0 / (r - l);
    o[5] = 2.0 / (t - b);
    o[10] = -2.0 / (f - n);
    o[12] = -(r + l) / (r - l);
    o[13] = -(t + b) / (t - b);
    o[14] = -(f + n) / (f - n);
    Multiply(m, o);
}

void MultiplyPerspective(double* m, double dFieldOfViewY, double dAspect, double dNear, double dFar)
{
    const double dRadians = dFieldOfViewY * 0.5 * DEGREES_TO_RADIANS;
    const double dDepth = dFar - dNear;
    const double dSine = std::sin(dRadians);
    if (dDepth == 0.0 || dSine == 0.0 || dAspect == 0.0)
        return;
    const double dCotangent = std::cos(dRadians) / dSine;
    double p[16];
    Identity(p);
    p[0] = dCotangent / dAspect;
    p[5] = dCotangent;
    p[10] = -(dFar + dNear) / dDepth;
    p[11] = -1.0;
    p[14] = -2.0 * dNear * dFar / dDepth;
    p[15] = 0.0;
    Multiply(m, p);
}

void MultiplyTranslation(double* m, double x, double y, double z)
{
    double t[16];
    Identity(t);
    t[12] = x;
    t[13] = y;
    t[14] = z;
    Multiply(m, t);
}

void MultiplyLookAt(double* m, const double* pEye, const double* pCentre, const double* pUp)
{
    double f[3] = {pCentre[0] - pEye[0], pCentre[1] - pEye[1], pCentre[2] - pEye[2]};
    Normalise(f);
    double s[3];
    Cross(f, pUp, s);
    Normalise(s);
    double u[3];
    Cross(s, f, u);
    double v[16];
    Identity(v);
    for (int i = 0; i < 3; ++i)
    {
        v[i * 4 + 0] = s[i];
        v[i * 4 + 1] = u[i];
        v[i * 4 + 2] = -f[i];
    }
    Multiply(m, v);
    MultiplyTranslation(m, -pEye[0], -pEye[1], -pEye[2]);
}

bool IsFinite(const double* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}
} // namespace FbxCameraMatrix
