/*
 * Builds, multiplies and reads back 3 x 3 rotation matrices for row vectors, using plain float
 * arrays without state.
 */
#include "geoexport/ExportRotation.h"

#include <cmath>

// The axis must have unit length, as it is not normalised here. About z by 90 degrees, row 0
// becomes about (0, 1, 0), so x turns into y.
void MakeRowVectorRotation(const float* pAxis, float fDegrees, float (&afOut)[3][3])
{
    const float fAngle = fDegrees * 0.017453292f;
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const float t = 1.0f - c;
    const float x = pAxis[0];
    const float y = pAxis[1];
    const float z = pAxis[2];
    afOut[0][0] = t * x * x + c;
    afOut[0][1] = t * x * y + s * z;
    afOut[0][2] = t * x * z - s * y;
    afOut[1][0] = t * x * y - s * z;
    afOut[1][1] = t * y * y + c;
    afOut[1][2] = t * y * z + s * x;
    afOut[2][0] = t * x * z + s * y;
    afOut[2][1] = t * y * z - s * x;
    afOut[2][2] = t * z * z + c;
}

void MultiplyRowVectorMatrices(const float (&afA)[3][3], const float (&afB)[3][3], float (&afOut)[3][3])
{
    // afOut is written while both inputs are still being read, so it must be neither afA nor afB.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            afOut[r][c] = afA[r][0] * afB[0][c] + afA[r][1] * afB[1][c] + afA[r][2] * afB[2][c];
}

OxaVec4 GetRowVectorAxisAngle(const float (&afMatrix)[3][3])
{
    // Row r of the row-vector matrix is column r of the column-vector one, which OxaMatrix3 stores at m[3r..].
    OxaMatrix3 mat;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            mat.m[3 * r + c] = afMatrix[r][c];
    return mat.GetAxisAngle();
}
