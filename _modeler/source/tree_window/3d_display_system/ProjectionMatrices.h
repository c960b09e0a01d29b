#pragma once
// The projection matrices of the perspective views as pure functions, column-major doubles as OpenGL takes them:
// the formulas of gluPerspective and gluPickMatrix, so that a projection can load (and a test check) the exact
// matrix without a GL context.

struct OxaBox;

// The perspective of the vertical field of view (degrees), the aspect ratio and the near and far distances; the
// identity (as gluPerspective leaves the matrix) when near equals far, the field of view has no sine or the aspect
// is 0.
void PerspectiveMatrix(double dFieldOfView, double dAspect, double dNear, double dFar, double adOut[16]);
// The matrix that maps the pick region (centre x, y and size in window pixels) of the viewport onto the whole clip
// space; the identity for a region without area.
void PickMatrix(double dX, double dY, double dWidth, double dHeight, const int anViewport[4], double adOut[16]);
// C = A * B (B applied first).
void MultiplyMatrices(const double adA[16], const double adB[16], double adOut[16]);
// Whether some part of the box may lie inside the clip volume of the matrix (projection times model-view): false
// only when all eight corners lie outside one and the same of its six planes, which also holds for a box wholly
// behind the eye. An invalid box is never seen.
bool ClipVolumeMayHoldBox(const double adClip[16], const OxaBox& box);
