#include "nodes/core/ViewUnprojection.h"

#include "oxacommon/Oxa3dCamera.h"

#include <cmath>
#include <utility>

namespace
{
// out = a × b for column-major 4 × 4 matrices.
void Multiply(const double* a, const double* b, double* out)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
        {
            double d = 0.0;
            for (int k = 0; k < 4; ++k)
                d += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = d;
        }
}

// Gauss-Jordan inversion with partial pivoting; false for a singular matrix.
bool Invert(const double* m, double* inv)
{
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c)
    {
        int nPivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[nPivot][c]))
                nPivot = r;
        if (a[nPivot][c] == 0.0 || !std::isfinite(a[nPivot][c]))
            return false;
        if (nPivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[nPivot][k]);
        const double dScale = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= dScale;
        for (int r = 0; r < 4; ++r)
            if (r != c && a[r][c] != 0.0)
            {
                const double f = a[r][c];
                for (int k = 0; k < 8; ++k)
                    a[r][k] -= f * a[c][k];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            inv[c * 4 + r] = a[r][c + 4];
    return true;
}
} // namespace

bool UnprojectWindowPoint(const SViewportCamera& view, double x, double y, double z, OxaVec3& vecWorld)
{
    if (view.m_nViewportWidth <= 0 || view.m_nViewportHeight <= 0)
        return false;
    double adProduct[16];
    double adInverse[16];
    Multiply(view.m_adProjection, view.m_adModelView, adProduct);
    if (!Invert(adProduct, adInverse))
        return false;
    const double in[4] = {(x - view.m_nViewportX) / view.m_nViewportWidth * 2.0 - 1.0,
                          (y - view.m_nViewportY) / view.m_nViewportHeight * 2.0 - 1.0, z * 2.0 - 1.0, 1.0};
    double out[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            out[r] += adInverse[k * 4 + r] * in[k];
    if (out[3] == 0.0 || !std::isfinite(out[3]))
        return false;
    vecWorld = OxaVec3(static_cast<float>(out[0] / out[3]), static_cast<float>(out[1] / out[3]),
                       static_cast<float>(out[2] / out[3]));
    return true;
}

bool ProjectWorldPoint(const SViewportCamera& view, const OxaVec3& vecWorld, OxaVec3& vecWindow)
{
    if (view.m_nViewportWidth <= 0 || view.m_nViewportHeight <= 0)
        return false;
    double adProduct[16];
    Multiply(view.m_adProjection, view.m_adModelView, adProduct);
    const double in[4] = {vecWorld.x, vecWorld.y, vecWorld.z, 1.0};
    double out[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            out[r] += adProduct[k * 4 + r] * in[k];
    if (out[3] == 0.0)
        return false;
    vecWindow = OxaVec3(static_cast<float>(view.m_nViewportX + (out[0] / out[3] + 1.0) * 0.5 * view.m_nViewportWidth),
                        static_cast<float>(view.m_nViewportY + (out[1] / out[3] + 1.0) * 0.5 * view.m_nViewportHeight),
                        static_cast<float>((out[2] / out[3] + 1.0) * 0.5));
    return true;
}

bool GetWindowRay(const SViewportCamera& view, double x, double y, OxaVec3& vecOrigin, OxaVec3& vecDirection)
{
    OxaVec3 vecFar;
    if (!UnprojectWindowPoint(view, x, y, 0.0, vecOrigin) || !UnprojectWindowPoint(view, x, y, 1.0, vecFar))
        return false;
    vecDirection = vecFar - vecOrigin;
    const float fLength = vecDirection.Length();
    if (fLength > 0.0f)
        vecDirection = vecDirection / fLength;
    return true;
}

void GetWorldPerPixel(const OxaVec3& vecPoint, const SViewportCamera& view, float& fPerPixel, float& fPixels)
{
    fPerPixel = 0.0f;
    fPixels = 0.0f;
    OxaVec3 a;
    OxaVec3 b;
    if (!ProjectWorldPoint(view, vecPoint, a) || !ProjectWorldPoint(view, vecPoint + view.m_vecCameraRight, b))
        return;
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    fPixels = std::sqrt(dx * dx + dy * dy);
    if (fPixels > 0.0f && std::isfinite(fPixels))
        fPerPixel = 1.0f / fPixels;
}
