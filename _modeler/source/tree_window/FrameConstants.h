#pragma once
// The arithmetic of a tree window's frame that needs no OpenGL: the colour decoding of the shader constants,
// the shadow-map sizes, the region the depth map covers, the alpha switches of the transparency modes and the
// manipulator mode a gizmo mode stands for.
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaVector.h"

#include <cstdint>

// The photo render's floats of the shader constant block. While the focus distance is above 0 a photo sample is
// being drawn: the standard vertex shader spreads the scene around the focus plane by the aperture offset times
// the maximum-blur factor, and the frame turns the light by the light-jitter angle times the aperture offset.
// The linear-output flag makes the render modes write linear colour; the second output flag is reserved.
constexpr int c_nPhotoLinearOutputFloat = 415;
constexpr int c_nPhotoSecondOutputFloat = 416;
constexpr int c_nPhotoFocusDistanceFloat = 420;
constexpr int c_nPhotoFocusRangeFloat = 421;
constexpr int c_nPhotoMaxBlurFloat = 422;
constexpr int c_nPhotoApertureXFloat = 423;
constexpr int c_nPhotoApertureYFloat = 424;
constexpr int c_nPhotoLightJitterFloat = 425;

// One sRGB channel in 0..1 decoded to linear light.
float DecodeSrgbChannel(float fChannel);
// A packed colour (r | g << 8 | b << 16 | a << 24) as four channels in 0..1, without decoding.
OxaVec4 UnpackColor(uint32_t uiPacked);
// The same with r, g and b decoded to linear light; alpha is never decoded.
OxaVec4 UnpackLinearColor(uint32_t uiPacked);

// The depth-map size in texels of a "Shadows:Quality" value: 0 and values outside 1 to 5 give 32.
int GetShadowMapSize(int nQuality);

// The sphere the depth pass frames: 0.75 x the largest extent of a valid box (plus 0.00001) around its centre;
// radius 0.00001 around the origin for a box that is invalid or reaches the float limits.
struct SShadowSphere
{
        float m_fRadius = 0.00001f;
        OxaVec3 m_vecCenter;
};
SShadowSphere ComputeShadowSphere(const OxaBox& box);

// The alpha-to-coverage, alpha-test and blending switches of a "General Rendering:Transparency" value
// (0 best available, 1 alpha test only, 2 blending only, 3 both, 4 neither); values outside act as 4.
struct STransparencySwitches
{
        bool m_bAlphaToCoverage = false;
        bool m_bAlphaTest = false;
        bool m_bBlending = false;
};
STransparencySwitches GetTransparencySwitches(int nMode);

// The "Manipulator:Mode" a transform gizmo's mode bits stand for: bits 0-2 translate (1), 3-5 rotate (2), 6, 7 or
// 9 scale (3), none 0.
int GetManipulatorModeOfGizmo(uint32_t uiGizmoBits);
