#pragma once
// The rotation of a leaf reference (axis and angle in degrees) as the exporters combine it with the export
// matrix: the matrix for row vectors (v' = v * R), the axis used as given.
#include "oxacommon/OxaMatrix.h"

// R(axis, angle): with a = degrees * 0.017453292 (in float), c = cos a, s = sin a, t = 1 - c,
// R = [t x x + c, t x y + s z, t x z - s y; t x y - s z, t y y + c, t y z + s x; t x z + s y, t y z - s x, t z z + c].
void MakeRowVectorRotation(const float* pAxis, float fDegrees, float (&afOut)[3][3]);

// The product of two row-vector matrices, A * B (row-vector order: first A, then B).
void MultiplyRowVectorMatrices(const float (&afA)[3][3], const float (&afB)[3][3], float (&afOut)[3][3]);

// The axis and angle (degrees, in w) of a row-vector rotation matrix, through OxaMatrix3::GetAxisAngle of the
// same rotation for column vectors; MakeRowVectorRotation of the answer gives the matrix back.
OxaVec4 GetRowVectorAxisAngle(const float (&afMatrix)[3][3]);
