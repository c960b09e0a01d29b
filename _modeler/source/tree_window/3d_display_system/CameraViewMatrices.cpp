#include "tree_window/3d_display_system/CameraViewMatrices.h"

#include "tree_window/3d_display_system/ProjectionMatrices.h"

#include <algorithm>
#include <cmath>

namespace
{
void SetBar(SViewportBar& bar, float fMinX, float fMinY, float fMaxX, float fMaxY)
{
    bar.m_vecMin = OxaVec2(fMinX, fMinY);
    bar.m_vecMax = OxaVec2(fMaxX, fMaxY);
}

void ToDoubles(const OxaMatrix4& mat, double adOut[16])
{
    for (int i = 0; i < 16; ++i)
        adOut[i] = mat.m[i];
}
} // namespace

void OrthographicMatrix(double dLeft, double dRight, double dBottom, double dTop, double dNear, double dFar,
                        double adOut[16])
{
    std::fill(adOut, adOut + 16, 0.0);
    adOut[0] = adOut[5] = adOut[10] = adOut[15] = 1.0;
    if (dLeft == dRight || dBottom == dTop || dNear == dFar)
        return;
    adOut[0] = 2.0 / (dRight - dLeft);
    adOut[5] = 2.0 / (dTop - dBottom);
    adOut[10] = -2.0 / (dFar - dNear);
    adOut[12] = -(dRight + dLeft) / (dRight - dLeft);
    adOut[13] = -(dTop + dBottom) / (dTop - dBottom);
    adOut[14] = -(dFar + dNear) / (dFar - dNear);
}

void CameraObjectProjection(int nKind, double dFieldOfView, double dAspect, double dNear, double dFar,
                            double adOut[16])
{
    if (nKind == 1)
    {
        const double dHalfHeight = 0.02 * dFieldOfView;
        OrthographicMatrix(-dHalfHeight * dAspect, dHalfHeight * dAspect, -dHalfHeight, dHalfHeight, dNear, dFar,
                           adOut);
    }
    else
        PerspectiveMatrix(dFieldOfView, dAspect, dNear, dFar, adOut);
}

OxaMatrix4 CameraObjectModelView(const OxaMatrix4& matCamera)
{
    OxaMatrix3 matAxes;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            matAxes.m[r + 3 * c] = matCamera.m[r + 4 * c];
    matAxes.Orthonormalize();
    OxaMatrix4 matView = matCamera;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            matView.m[r + 4 * c] = matAxes.m[r + 3 * c];
    matView.Invert();
    return matView;
}

OxaMatrix4 QuarterTurnAboutX()
{
    OxaMatrix4 mat;
    // Columns: x stays, y turns into z, z into -y.
    mat.m[5] = 0.0f;
    mat.m[6] = 1.0f;
    mat.m[9] = -1.0f;
    mat.m[10] = 0.0f;
    return mat;
}

SSceneCameraFit FitSceneCamera(const SSceneCameraLens& sLens, const int anViewport[4], uint32_t uiWidth,
                               uint32_t uiHeight, float fViewAspect, bool bKeepViewport)
{
    SSceneCameraFit sFit;
    if (sLens.m_nType < 0)
    {
        OrthographicMatrix(0.0, 1.0, 0.0, 1.0, -10.0, 10.0, sFit.m_adProjection);
        return sFit;
    }
    const float W = static_cast<float>(uiWidth);
    const float H = static_cast<float>(uiHeight);
    const double A = fViewAspect;
    // An aspect that is no positive finite number would turn W / c into an undefined integer: such a picture
    // takes the viewport's own shape and leaves no bars.
    const bool bAspectValid = std::isfinite(sLens.m_dAspect) && sLens.m_dAspect > 0.0;
    const double c = bAspectValid ? sLens.m_dAspect : A;
    double adProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    OxaMatrix4 matWorld = sLens.m_matWorld;
    if (sLens.m_nType == 1)
    {
        const double w = sLens.m_dWidth;
        const double h = sLens.m_dHeight;
        const double d = sLens.m_dDepth;
        if (c > A)
        {
            const double T = w / A;
            const double e = (T - h) / 2.0;
            OrthographicMatrix(-w / 2.0, w / 2.0, -e, T - e, -d / 2.0, d / 2.0, adProjection);
            const float b = static_cast<float>((1.0 - h / T) * H / 2.0);
            if (bAspectValid)
            {
                SetBar(sFit.m_rectBarA, 0.0f, H - b, W, H);
                SetBar(sFit.m_rectBarB, 0.0f, 0.0f, W, b);
            }
        }
        else
        {
            const double T = A * h;
            OrthographicMatrix(-T / 2.0, T / 2.0, 0.0, h, -d / 2.0, d / 2.0, adProjection);
            const float b = static_cast<float>((1.0 - w / T) * W / 2.0);
            if (bAspectValid)
            {
                SetBar(sFit.m_rectBarA, 0.0f, 0.0f, b, H);
                SetBar(sFit.m_rectBarB, W - b, 0.0f, W, H);
            }
        }
    }
    else if (sLens.m_nType == 0 || sLens.m_nType == 2)
    {
        sFit.m_bSetViewport = true;
        std::copy(anViewport, anViewport + 4, sFit.m_anViewport);
        const float fAspect = static_cast<float>(c);
        if (bAspectValid && c > A)
        {
            const uint32_t uiPictureHeight = static_cast<uint32_t>(W / fAspect);
            const uint32_t g = (uiHeight - uiPictureHeight) / 2;
            if (!bKeepViewport)
            {
                sFit.m_anViewport[1] = anViewport[1] + static_cast<int>(g);
                sFit.m_anViewport[3] = static_cast<int>(uiPictureHeight);
                sFit.m_anViewport[2] = static_cast<int>(uiWidth);
            }
            SetBar(sFit.m_rectBarA, 0.0f, 0.0f, W, static_cast<float>(g));
            SetBar(sFit.m_rectBarB, 0.0f, H - static_cast<float>(g), W, H);
        }
        else if (bAspectValid)
        {
            const uint32_t uiPictureWidth = static_cast<uint32_t>(H * fAspect);
            const uint32_t g = (uiWidth - uiPictureWidth) / 2;
            if (!bKeepViewport)
            {
                sFit.m_anViewport[0] = anViewport[0] + static_cast<int>(g);
                sFit.m_anViewport[2] = static_cast<int>(uiPictureWidth);
                sFit.m_anViewport[3] = static_cast<int>(uiHeight);
            }
            SetBar(sFit.m_rectBarA, W - static_cast<float>(g), 0.0f, W, H);
            SetBar(sFit.m_rectBarB, 0.0f, 0.0f, static_cast<float>(g), H);
        }
        if (sLens.m_nType == 0)
        {
            PerspectiveMatrix(sLens.m_dFieldOfView, c, sLens.m_dNear, sLens.m_dFar, adProjection);
            matWorld = MultiplyMatrix4x4(matWorld, QuarterTurnAboutX());
        }
        else
            std::copy(sLens.m_adFbxProjection, sLens.m_adFbxProjection + 16, adProjection);
    }
    // The view transform lives in the projection matrix: the inverse of the camera's place goes on top of it.
    OxaMatrix4 matInverse = matWorld;
    matInverse.Invert();
    double adInverse[16];
    ToDoubles(matInverse, adInverse);
    MultiplyMatrices(adProjection, adInverse, sFit.m_adProjection);
    return sFit;
}
