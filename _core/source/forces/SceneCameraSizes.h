#pragma once
// The scene camera's arithmetic, free of GL so that it can be checked without a view: the picture sizes of the
// export and render choices, the frustum rectangles in the camera's local frame (view along +Y, up +Z) and the
// place of the preview inset in the lower left corner of a view. Every size answered is at least 1 and every
// aspect positive and finite, so that no caller divides by 0 or turns an infinity into an integer.
#include "oxacommon/OxaBox.h"

#include <cstdint>

// The largest width, height or export side a scene camera accepts.
constexpr int c_nSceneCameraMaxPixels = 1073741823;
// The preview inset keeps this distance from the view's left and bottom edges, and is this wide at least.
constexpr int c_nSceneCameraInsetMargin = 50;

struct SScenePictureSize
{
        int m_nWidth = 1;
        int m_nHeight = 1;
};

struct SSceneCameraInset
{
        int m_nX = c_nSceneCameraInsetMargin;
        int m_nY = c_nSceneCameraInsetMargin;
        int m_nWidth = 1;
        int m_nHeight = 1;
};

// The side of a square export picture for "Export:Resolution": 1024, 2048, 4096, 8192, or the custom size
// (clamped to 1 .. c_nSceneCameraMaxPixels) for choice 4; any other choice gives 1024.
int SceneCameraExportSide(int nChoice, int nCustomSide);
// The render picture for "Render:Resolution": 480p, 720p, 1080p, 4K and 8K, any other choice the custom size,
// each side clamped to 1 .. c_nSceneCameraMaxPixels.
SScenePictureSize SceneCameraRenderSize(int nChoice, int nCustomWidth, int nCustomHeight);
// An orthographic picture whose longer side is nSide and whose sides keep the aspect (truncated toward zero, at
// least 1).
SScenePictureSize SceneCameraOrthographicSize(int nSide, float fAspect);
// Width over height, or 1 when that is not a positive finite number.
float SceneCameraAspect(double dWidth, double dHeight);
// The near and far rectangles of a perspective camera with the half angle in radians: in the plane y = near
// spanning x in [-a n t, a n t] and z in [-n t, n t] with t = tan(half angle), and likewise at y = far.
void SceneCameraFrustum(float fAspect, float fNear, float fFar, float fHalfAngle, OxaBox& boxNear, OxaBox& boxFar);
// The preview inset of a view of the pixel size: (width - 150) x size + 50 wide (truncated), as high as the aspect
// gives, both at least 1, at (50, 50).
SSceneCameraInset SceneCameraInset(int nViewWidth, int nViewHeight, float fOverlaySize, float fAspect);
