#pragma once
// The small matrix steps of the transform manipulator on the framework's column-major matrices (a point maps to
// M * p, the translation in m[12..14]).
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <cmath>

// The transform that applies A first, then B.
inline OxaMatrix4 Then(const OxaMatrix4& matA, const OxaMatrix4& matB)
{
    return MultiplyMatrix4x4(matB, matA);
}

inline OxaMatrix4 Inverse(OxaMatrix4 mat)
{
    mat.Invert();
    return mat;
}

// The frame an object's transform properties are expressed in: the world matrix with the local matrix undone.
inline OxaMatrix4 ParentFrame(const OxaMatrix4& matLocal, const OxaMatrix4& matWorld)
{
    return Then(Inverse(matLocal), matWorld);
}

inline OxaVec3 Origin(const OxaMatrix4& mat)
{
    return OxaVec3(mat.m[12], mat.m[13], mat.m[14]);
}

inline void SetOrigin(OxaMatrix4& mat, const OxaVec3& vec)
{
    mat.m[12] = vec.x;
    mat.m[13] = vec.y;
    mat.m[14] = vec.z;
}

inline OxaVec3 AxisOf(const OxaMatrix4& mat, int nAxis)
{
    return OxaVec3(mat.m[4 * nAxis], mat.m[4 * nAxis + 1], mat.m[4 * nAxis + 2]);
}

inline void SetAxis(OxaMatrix4& mat, int nAxis, const OxaVec3& vec)
{
    mat.m[4 * nAxis] = vec.x;
    mat.m[4 * nAxis + 1] = vec.y;
    mat.m[4 * nAxis + 2] = vec.z;
}

// A direction through the matrix (no translation).
inline OxaVec3 TransformDirection(const OxaVec3& vec, const OxaMatrix4& mat)
{
    return AxisOf(mat, 0) * vec.x + AxisOf(mat, 1) * vec.y + AxisOf(mat, 2) * vec.z;
}

inline OxaMatrix4 Translation(const OxaVec3& vec)
{
    OxaMatrix4 mat;
    SetOrigin(mat, vec);
    return mat;
}

// The rotation of angle degrees (w) about the axis (normalised here; a zero axis or angle gives the identity).
inline OxaMatrix4 RotationAbout(const OxaVec4& vecAxisAngle)
{
    OxaMatrix4 mat;
    const OxaVec3 vecAxis = vecAxisAngle.GetXYZ().Normalized();
    if (vecAxisAngle.w == 0.0f || vecAxis.Length() == 0.0f)
        return mat;
    OxaMatrix3 matRotation;
    matRotation.RotateAboutAxis(vecAxis, vecAxisAngle.w);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            mat.m[r + 4 * c] = matRotation.m[r + 3 * c];
    return mat;
}

inline OxaMatrix4 RotationAbout(const OxaVec3& vecAxis, float fDegrees)
{
    return RotationAbout(OxaVec4(vecAxis.x, vecAxis.y, vecAxis.z, fDegrees));
}

// The three axes orthonormalised in order (a zero axis stays zero), the origin kept.
inline OxaMatrix4 Orthonormalised(const OxaMatrix4& mat)
{
    OxaMatrix4 matOut = mat;
    OxaVec3 a = AxisOf(mat, 0).Normalized();
    OxaVec3 b = AxisOf(mat, 1);
    b = (b - a * Dot(a, b)).Normalized();
    OxaVec3 c = AxisOf(mat, 2);
    c = (c - a * Dot(a, c) - b * Dot(b, c)).Normalized();
    SetAxis(matOut, 0, a);
    SetAxis(matOut, 1, b);
    SetAxis(matOut, 2, c);
    return matOut;
}

inline OxaMatrix4 FromDoubles(const double* pd)
{
    OxaMatrix4 mat;
    for (int i = 0; i < 16; ++i)
        mat.m[i] = static_cast<float>(pd[i]);
    return mat;
}

inline void ToDoubles(const OxaMatrix4& mat, double* pd)
{
    for (int i = 0; i < 16; ++i)
        pd[i] = mat.m[i];
}

inline bool IsFinite(const OxaMatrix4& mat)
{
    for (float f : mat.m)
        if (!std::isfinite(f))
            return false;
    return true;
}
