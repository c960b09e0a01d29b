/*
 * Turns resolution choices, aspects and view widths into pixel sizes and frustum rectangles. The
 * functions keep no state, so they can be called in any order. Chosen sizes are clamped as
 * integers, while sides computed from an aspect pass through ClampPictureSide, which limits the
 * double before converting it.
 */
#include "forces/SceneCameraSizes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// A truncated picture side that stays within 1 .. c_nSceneCameraMaxPixels whatever the double holds.
int ClampPictureSide(double dSide)
{
    if (!(dSide >= 1.0)) // also NaN
        return 1;
    // Tested before the cast, because converting a double beyond the range of int is undefined.
    if (dSide >= static_cast<double>(c_nSceneCameraMaxPixels))
        return c_nSceneCameraMaxPixels;
    return static_cast<int>(dSide);
}
} // namespace

int SceneCameraExportSide(int nChoice, int nCustomSide)
{
    switch (nChoice)
    {
    case 1:
        return 2048;
    case 2:
        return 4096;
    case 3:
        return 8192;
    case 4:
        return std::clamp(nCustomSide, 1, c_nSceneCameraMaxPixels);
    default:
        return 1024;
    }
}

SScenePictureSize SceneCameraRenderSize(int nChoice, int nCustomWidth, int nCustomHeight)
{
    static constexpr SScenePictureSize c_asPresets[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
    if (nChoice >= 0 && nChoice < static_cast<int>(std::size(c_asPresets)))
        return c_asPresets[nChoice];
    return {std::clamp(nCustomWidth, 1, c_nSceneCameraMaxPixels), std::clamp(nCustomHeight, 1, c_nSceneCameraMaxPixels)};
}

SScenePictureSize SceneCameraOrthographicSize(int nSide, float fAspect)
{
    nSide = std::clamp(nSide, 1, c_nSceneCameraMaxPixels);
    if (!(fAspect > 0.0f) || !std::isfinite(fAspect) || fAspect == 1.0f)
        return {nSide, nSide};
    // The longer side stays exact and the other is derived: side 1000 gives 1000 x 500 at aspect 2
    // and 500 x 1000 at aspect 0.5.
    if (fAspect > 1.0f)
        return {nSide, ClampPictureSide(static_cast<double>(nSide) / fAspect)};
    return {ClampPictureSide(static_cast<double>(fAspect) * nSide), nSide};
}

float SceneCameraAspect(double dWidth, double dHeight)
{
    if (!(dHeight > 0.0))
        return 1.0f;
    const auto fAspect = static_cast<float>(dWidth / dHeight);
    // Tested after narrowing, since a tiny ratio can become 0 and a huge one infinite as a float.
    return fAspect > 0.0f && std::isfinite(fAspect) ? fAspect : 1.0f;
}

void SceneCameraFrustum(float fAspect, float fNear, float fFar, float fHalfAngle, OxaBox& boxNear, OxaBox& boxFar)
{
    // A half angle of 45 degrees gives t = 1, so aspect 2 at distance 1 spans x from -2 to 2 and z
    // from -1 to 1.
    const float t = std::tan(fHalfAngle);
    const auto rectangle = [&](float d, OxaBox& box) {
        box.m_vecMin = OxaVec3(-fAspect * d * t, d, -d * t);
        box.m_vecMax = OxaVec3(fAspect * d * t, d, d * t);
    };
    rectangle(fNear, boxNear);
    rectangle(fFar, boxFar);
}

SSceneCameraInset SceneCameraInset(int nViewWidth, int /*nViewHeight*/, float fOverlaySize, float fAspect)
{
    if (!(fAspect > 0.0f) || !std::isfinite(fAspect))
        fAspect = 1.0f;
    const double dSize = std::isfinite(fOverlaySize) ? std::clamp(fOverlaySize, 0.0f, 1.0f) : 0.0f;
    SSceneCameraInset sInset;
    // A view 1150 wide at size 0.5 gives 1000 x 0.5 + 50 = 550; at aspect 2 the height is 275,
    // taken from the truncated width.
    sInset.m_nWidth = ClampPictureSide((static_cast<double>(nViewWidth) - 150.0) * dSize + c_nSceneCameraInsetMargin);
    sInset.m_nHeight = ClampPictureSide(static_cast<double>(sInset.m_nWidth) / fAspect);
    return sInset;
}
