#pragma once
// Double matrices of 3 x 3 and 4 x 4, row-major and for row vectors (a point p becomes p x M), as USD holds them.
// A default matrix holds zeros; GfMatrix3d(1.0) and GfMatrix4d(1.0) are the identity.
#include "usd/GfVec.h"

class GfMatrix3d
{
    public:
        GfMatrix3d() = default;
        explicit GfMatrix3d(double dDiagonal);
        GfMatrix3d(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22);

        double* operator[](size_t nRow) { return m_a[nRow]; }
        const double* operator[](size_t nRow) const { return m_a[nRow]; }
        GfMatrix3d& SetIdentity();

        // The rotation of the matrix as a unit quaternion with a real part of 0 or more: a point p turned by the
        // quaternion lands where p x M lands. The scale of each row is taken out first, and a matrix with a
        // negative determinant (a mirror) gives the rotation of its negation; a matrix with a zero row gives the
        // identity quaternion.
        GfQuaternion ExtractRotationQuaternion() const;

    private:
        double m_a[3][3] = {};
};

class GfMatrix4d
{
    public:
        GfMatrix4d() = default;
        explicit GfMatrix4d(double dDiagonal);

        double* operator[](size_t nRow) { return m_a[nRow]; }
        const double* operator[](size_t nRow) const { return m_a[nRow]; }
        GfMatrix4d& SetIdentity();
        bool operator==(const GfMatrix4d& other) const;
        bool operator!=(const GfMatrix4d& other) const { return !(*this == other); }

    private:
        double m_a[4][4] = {};
};
