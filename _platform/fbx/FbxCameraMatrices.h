#pragma once
// The two matrices of an evaluated FBX camera, built in software with the formulas of glOrtho, gluPerspective,
// glTranslated and gluLookAt, so that a camera can be sampled with no GL context (a batch run, a test). Both are
// column-major, as GL loads and returns them. Where those calls would leave the matrix as it was (glOrtho with
// an empty span, gluPerspective with a zero depth range, a zero sine or a zero aspect) these do too, and
// normalising a zero vector leaves it zero as GLU does, so every entry stays finite for finite input.
struct SFbxCameraMatrices
{
        double m_adProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        double m_adModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

namespace FbxCameraMatrix
{
void Identity(double* m);
// m <- m x the matrix of the call.
void MultiplyOrtho(double* m, double dLeft, double dRight, double dBottom, double dTop, double dNear, double dFar);
void MultiplyPerspective(double* m, double dFieldOfViewY, double dAspect, double dNear, double dFar);
void MultiplyTranslation(double* m, double x, double y, double z);
void MultiplyLookAt(double* m, const double* pEye, const double* pCentre, const double* pUp);
bool IsFinite(const double* m);
} // namespace FbxCameraMatrix

// Loads the projection and then the model-view matrix into GL, leaving the model-view mode current; false, with
// no GL call, when no GL context is current.
bool LoadFbxCameraMatrices(const SFbxCameraMatrices& sMatrices);
