#include "usd/GfMatrix.h"

#include <cmath>

GfMatrix3d::GfMatrix3d(double dDiagonal)
{
    for (int i = 0; i < 3; ++i)
        m_a[i][i] = dDiagonal;
}

GfMatrix3d::GfMatrix3d(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                       double m22)
    : m_a{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

GfMatrix3d& GfMatrix3d::SetIdentity()
{
    *this = GfMatrix3d(1.0);
    return *this;
}

GfQuaternion GfMatrix3d::ExtractRotationQuaternion() const
{
    double r[3][3];
    for (int i = 0; i < 3; ++i)
    {
        const double dLength = std::sqrt(m_a[i][0] * m_a[i][0] + m_a[i][1] * m_a[i][1] + m_a[i][2] * m_a[i][2]);
        if (!(dLength > 0.0) || !std::isfinite(dLength))
            return GfQuaternion(1.0, GfVec3d());
        for (int j = 0; j < 3; ++j)
            r[i][j] = m_a[i][j] / dLength;
    }
    const double dDeterminant = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                                r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                                r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    if (dDeterminant < 0.0)
        for (auto& row : r)
            for (double& d : row)
                d = -d;
    // For row vectors the matrix is the transpose of the usual column-vector rotation; the branch on the largest
    // diagonal term keeps the square root away from zero.
    double w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    const double dTrace = r[0][0] + r[1][1] + r[2][2];
    if (dTrace > 0.0)
    {
        const double s = 2.0 * std::sqrt(dTrace + 1.0);
        w = 0.25 * s;
        x = (r[1][2] - r[2][1]) / s;
        y = (r[2][0] - r[0][2]) / s;
        z = (r[0][1] - r[1][0]) / s;
    }
    else if (r[0][0] > r[1][1] && r[0][0] > r[2][2])
    {
        const double s = 2.0 * std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]);
        w = (r[1][2] - r[2][1]) / s;
        x = 0.25 * s;
        y = (r[0][1] + r[1][0]) / s;
        z = (r[0][2] + r[2][0]) / s;
    }
    else if (r[1][1] > r[2][2])
    {
        const double s = 2.0 * std::sqrt(1.0 + r[1][1] - r[0][0] - r[2][2]);
        w = (r[2][0] - r[0][2]) / s;
        x = (r[0][1] + r[1][0]) / s;
        y = 0.25 * s;
        z = (r[1][2] + r[2][1]) / s;
    }
    else
    {
        const double s = 2.0 * std::sqrt(1.0 + r[2][2] - r[0][0] - r[1][1]);
        w = (r[0][1] - r[1][0]) / s;
        x = (r[0][2] + r[2][0]) / s;
        y = (r[1][2] + r[2][1]) / s;
        z = 0.25 * s;
    }
    double dLength = std::sqrt(w * w + x * x + y * y + z * z);
    if (w < 0.0)
        dLength = -dLength;
    return GfQuaternion(w / dLength, GfVec3d(x / dLength, y / dLength, z / dLength));
}

GfMatrix4d::GfMatrix4d(double dDiagonal)
{
    for (int i = 0; i < 4; ++i)
        m_a[i][i] = dDiagonal;
}

GfMatrix4d& GfMatrix4d::SetIdentity()
{
    *this = GfMatrix4d(1.0);
    return *this;
}

bool GfMatrix4d::operator==(const GfMatrix4d& other) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m_a[i][j] != other.m_a[i][j])
                return false;
    return true;
}
