#include "oxacommon/OxaMatrix.h"

#include "oxacommon/OxaMathConstants.h"

#include <algorithm>
#include <cmath>

namespace
{

// M <- M * R for 3x3 matrices given as nine floats each.
void MultiplyOnRight3(float* m, const float* r)
{
    float a[9];
    for (int nCol = 0; nCol < 3; ++nCol)
        for (int nRow = 0; nRow < 3; ++nRow)
            a[nRow + 3 * nCol] = m[nRow] * r[3 * nCol] + m[nRow + 3] * r[1 + 3 * nCol] + m[nRow + 6] * r[2 + 3 * nCol];
    std::copy(a, a + 9, m);
}

// Elements of a rotation R given in row-column form, stored column-major.
void SetRows3(float* r, float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21,
              float a22)
{
    r[0] = a00;
    r[3] = a01;
    r[6] = a02;
    r[1] = a10;
    r[4] = a11;
    r[7] = a12;
    r[2] = a20;
    r[5] = a21;
    r[8] = a22;
}

// Axis-angle of a rotation whose element (row, column) is m[row + nStride * column].
OxaVec4 AxisAngleOf(const float* m, int nStride)
{
    auto R = [m, nStride](int nRow, int nCol) { return m[nRow + nStride * nCol]; };

    float qx, qy, qz, qw;
    const float fTrace = R(0, 0) + R(1, 1) + R(2, 2);
    // Near a half turn the trace nears -1 and the differences of opposite elements are rounding noise: the axis is
    // read from the diagonal then, or a rotation by almost 180 degrees comes back about a wrong axis.
    if (fTrace > 0.0f)
    {
        const float k = 0.5f / std::sqrt(fTrace + 1.0f);
        qx = (R(2, 1) - R(1, 2)) * k;
        qy = (R(0, 2) - R(2, 0)) * k;
        qz = (R(1, 0) - R(0, 1)) * k;
        qw = 0.25f / k;
    }
    else if (R(0, 0) > R(1, 1) && R(0, 0) > R(2, 2))
    {
        const float k = 2.0f * std::sqrt(1.0f + R(0, 0) - R(1, 1) - R(2, 2));
        qx = k / 4.0f;
        qy = (R(0, 1) + R(1, 0)) / k;
        qz = (R(0, 2) + R(2, 0)) / k;
        qw = (R(2, 1) - R(1, 2)) / k;
    }
    else if (R(1, 1) > R(2, 2))
    {
        const float k = 2.0f * std::sqrt(1.0f + R(1, 1) - R(0, 0) - R(2, 2));
        qx = (R(0, 1) + R(1, 0)) / k;
        qy = k / 4.0f;
        qz = (R(1, 2) + R(2, 1)) / k;
        qw = (R(0, 2) - R(2, 0)) / k;
    }
    else
    {
        const float k = 2.0f * std::sqrt(1.0f + R(2, 2) - R(0, 0) - R(1, 1));
        qx = (R(0, 2) + R(2, 0)) / k;
        qy = (R(1, 2) + R(2, 1)) / k;
        qz = k / 4.0f;
        qw = (R(1, 0) - R(0, 1)) / k;
    }

    OxaVec4 q(qx, qy, qz, qw);
    // q and -q are the same rotation; a negative w would read as more than a half turn about the same axis.
    if (q.w < 0.0f)
        q = OxaVec4(-q.x, -q.y, -q.z, -q.w);
    q.Normalize();
    // Rounding may leave |w| a hair above 1, where acos has no value.
    const float fW = std::clamp(q.w, -1.0f, 1.0f);
    float fAngle = 2.0f * std::acos(fW) * c_fRadToDeg;
    float h = std::sqrt(1.0f - fW * fW);
    if (std::fabs(h) < 1e-6f)
        h = 1.0f;
    if (fAngle > 180.0f)
        fAngle = 360.0f - fAngle;
    return OxaVec4(q.x / h, q.y / h, q.z / h, fAngle);
}

// Inverts the n x n matrix m in place (see OxaMatrix3::Invert); work row i is the i-th group of n floats.
void InvertInPlace(float* m, int n)
{
    float a[16];
    std::copy(m, m + n * n, a);
    int anIndex[4];
    float fParity;
    if (LUDecompose(a, n, anIndex, fParity) != 0)
        return;

    float aInverse[16];
    for (int j = 0; j < n; ++j)
    {
        float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        b[j] = 1.0f;
        // Forward substitution through the permutation, skipping the leading zeros of the right-hand side.
        int ii = -1;
        for (int i = 0; i < n; ++i)
        {
            const int ip = anIndex[i];
            float fSum = b[ip];
            b[ip] = b[i];
            if (ii >= 0)
            {
                for (int k = ii; k < i; ++k)
                    fSum -= a[i * n + k] * b[k];
            }
            else if (fSum != 0.0f)
            {
                ii = i;
            }
            b[i] = fSum;
        }
        for (int i = n - 1; i >= 0; --i)
        {
            float fSum = b[i];
            for (int k = i + 1; k < n; ++k)
                fSum -= a[i * n + k] * b[k];
            b[i] = fSum / a[i * n + i];
        }
        for (int i = 0; i < n; ++i)
            aInverse[i * n + j] = b[i];
    }
    std::copy(aInverse, aInverse + n * n, m);
}

} // namespace

void OxaMatrix3::SetIdentity()
{
    SetRows3(m, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
}

void OxaMatrix3::RotateAboutAxis(const OxaVec3& vecAxis, float fDegrees)
{
    const float fRadians = fDegrees * c_fDegToRad;
    const float s = std::sin(fRadians);
    const float c = std::cos(fRadians);
    const float t = 1.0f - c;
    const float x = vecAxis.x;
    const float y = vecAxis.y;
    const float z = vecAxis.z;
    float r[9];
    SetRows3(r, t * x * x + c, t * x * y - s * z, t * x * z + s * y, //
             t * x * y + s * z, t * y * y + c, t * y * z - s * x,    //
             t * x * z - s * y, t * y * z + s * x, t * z * z + c);
    MultiplyOnRight3(m, r);
}

void OxaMatrix3::RotateAxisAngle(const OxaVec4& vecAxisAngle)
{
    if (vecAxisAngle.w == 0.0f)
        return;
    RotateAboutAxis(vecAxisAngle.GetXYZ(), vecAxisAngle.w);
}

void OxaMatrix3::RotateX(float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float s = std::sin(fDegrees * c_fDegToRad);
    const float c = std::cos(fDegrees * c_fDegToRad);
    float r[9];
    SetRows3(r, 1.0f, 0.0f, 0.0f, 0.0f, c, -s, 0.0f, s, c);
    MultiplyOnRight3(m, r);
}

void OxaMatrix3::RotateY(float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float s = std::sin(fDegrees * c_fDegToRad);
    const float c = std::cos(fDegrees * c_fDegToRad);
    float r[9];
    SetRows3(r, c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
    MultiplyOnRight3(m, r);
}

void OxaMatrix3::RotateZ(float fDegrees)
{
    if (fDegrees == 0.0f)
        return;
    const float s = std::sin(fDegrees * c_fDegToRad);
    const float c = std::cos(fDegrees * c_fDegToRad);
    float r[9];
    SetRows3(r, c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f);
    MultiplyOnRight3(m, r);
}

void OxaMatrix3::Orthonormalize()
{
    OxaVec3 vecX(m[0], m[1], m[2]);
    OxaVec3 vecY(m[3], m[4], m[5]);
    OxaVec3 vecZ(m[6], m[7], m[8]);
    vecX.Normalize();
    vecY = vecY - vecX * Dot(vecY, vecX);
    vecY.Normalize();
    vecZ = vecZ - vecX * Dot(vecZ, vecX);
    vecZ = vecZ - vecY * Dot(vecZ, vecY);
    vecZ.Normalize();
    m[0] = vecX.x;
    m[1] = vecX.y;
    m[2] = vecX.z;
    m[3] = vecY.x;
    m[4] = vecY.y;
    m[5] = vecY.z;
    m[6] = vecZ.x;
    m[7] = vecZ.y;
    m[8] = vecZ.z;
}

OxaVec4 OxaMatrix3::GetAxisAngle() const
{
    return AxisAngleOf(m, 3);
}

void OxaMatrix3::Invert()
{
    InvertInPlace(m, 3);
}

void OxaMatrix4::SetIdentity()
{
    std::fill(m, m + 16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

OxaVec4 OxaMatrix4::GetAxisAngle() const
{
    return AxisAngleOf(m, 4);
}

void OxaMatrix4::LookAt(const OxaVec3& vecEye, const OxaVec3& vecTarget, const OxaVec3& vecUp)
{
    const OxaVec3 f = (vecTarget - vecEye).Normalized();
    const OxaVec3 u = vecUp.Normalized();
    const OxaVec3 s = Cross(f, u);
    const OxaVec3 uu = Cross(s, f);

    OxaMatrix4 matL;
    matL.m[0] = s.x;
    matL.m[4] = s.y;
    matL.m[8] = s.z;
    matL.m[12] = -Dot(s, vecEye);
    matL.m[1] = uu.x;
    matL.m[5] = uu.y;
    matL.m[9] = uu.z;
    matL.m[13] = -Dot(uu, vecEye);
    matL.m[2] = -f.x;
    matL.m[6] = -f.y;
    matL.m[10] = -f.z;
    matL.m[14] = Dot(f, vecEye);
    *this = MultiplyMatrix4x4(*this, matL);
}

void OxaMatrix4::Invert()
{
    InvertInPlace(m, 4);
}

OxaMatrix3 MultiplyMatrix3x3(const OxaMatrix3& matA, const OxaMatrix3& matB)
{
    OxaMatrix3 matC = matA;
    MultiplyOnRight3(matC.m, matB.m);
    return matC;
}

OxaMatrix4 MultiplyMatrix4x4(const OxaMatrix4& matA, const OxaMatrix4& matB)
{
    OxaMatrix4 matC;
    for (int nCol = 0; nCol < 4; ++nCol)
        for (int nRow = 0; nRow < 4; ++nRow)
            matC.m[nRow + 4 * nCol] = matA.m[nRow] * matB.m[4 * nCol] + matA.m[nRow + 4] * matB.m[1 + 4 * nCol] +
                                      matA.m[nRow + 8] * matB.m[2 + 4 * nCol] +
                                      matA.m[nRow + 12] * matB.m[3 + 4 * nCol];
    return matC;
}

OxaVec3 TransformByMatrix3x3(const OxaVec3& v, const OxaMatrix3& mat)
{
    const float* m = mat.m;
    return OxaVec3(m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
                   m[2] * v.x + m[5] * v.y + m[8] * v.z);
}

OxaVec3 TransformPointByMatrix4(const OxaVec3& v, const OxaMatrix4& mat)
{
    const float* m = mat.m;
    return OxaVec3(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                   m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]);
}

void AssignMatrix3x3(OxaMatrix3& matDestination, const OxaMatrix3& matSource)
{
    std::copy(matSource.m, matSource.m + 9, matDestination.m);
}

int LUDecompose(float* a, int n, int* pIndex, float& fParity)
{
    float aScale[4];
    fParity = 1.0f;
    for (int i = 0; i < n; ++i)
    {
        float fBig = 0.0f;
        for (int j = 0; j < n; ++j)
            fBig = std::max(fBig, std::fabs(a[i * n + j]));
        if (fBig == 0.0f)
            return 1;
        aScale[i] = 1.0f / fBig;
    }

    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < j; ++i)
        {
            float fSum = a[i * n + j];
            for (int k = 0; k < i; ++k)
                fSum -= a[i * n + k] * a[k * n + j];
            a[i * n + j] = fSum;
        }
        float fBig = 0.0f;
        int nMax = j;
        for (int i = j; i < n; ++i)
        {
            float fSum = a[i * n + j];
            for (int k = 0; k < j; ++k)
                fSum -= a[i * n + k] * a[k * n + j];
            a[i * n + j] = fSum;
            const float fMerit = aScale[i] * std::fabs(fSum);
            if (fMerit >= fBig) // on ties the later row wins
            {
                fBig = fMerit;
                nMax = i;
            }
        }
        if (nMax != j)
        {
            for (int k = 0; k < n; ++k)
                std::swap(a[nMax * n + k], a[j * n + k]);
            fParity = -fParity;
            aScale[nMax] = aScale[j];
        }
        pIndex[j] = nMax;
        if (a[j * n + j] == 0.0f)
            a[j * n + j] = 1e-20f;
        if (j < n - 1)
        {
            const float fInverse = 1.0f / a[j * n + j];
            for (int i = j + 1; i < n; ++i)
                a[i * n + j] *= fInverse;
        }
    }
    return 0;
}
