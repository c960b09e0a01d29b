#pragma once
// Export space: a position or direction of the geometry, as a row vector, times the geometry's AxisMatrix,
// which carries the axis swap, the flips and the export scale.
#include <cmath>

// (x, y, z) becomes x * row 0 + y * row 1 + z * row 2.
inline void TransformExportPoint(const float (&afMatrix)[3][3], const float* pIn, float (&afOut)[3])
{
    for (int i = 0; i < 3; ++i)
        afOut[i] = pIn[0] * afMatrix[0][i] + pIn[1] * afMatrix[1][i] + pIn[2] * afMatrix[2][i];
}

// As a point, then made unit length again (the scale and flips must not change a normal's length); a zero
// vector stays zero.
inline void TransformExportDirection(const float (&afMatrix)[3][3], const float* pIn, float (&afOut)[3])
{
    TransformExportPoint(afMatrix, pIn, afOut);
    const float fLengthSquared = afOut[0] * afOut[0] + afOut[1] * afOut[1] + afOut[2] * afOut[2];
    if (fLengthSquared != 0.0f)
    {
        const float fLength = std::sqrt(fLengthSquared);
        for (float& f : afOut)
            f /= fLength;
    }
}
