#pragma once
// File-level values of the tree window and its 3D view: overlay colours, the window and camera icons,
// the camera colour, the manipulator's axis and highlight vectors, the state an image render saves
// and restores, the camera view copied between perspective views and the reversed navigation directions.
#include "oxacommon/OxaMatrix.h"

#include <string>

class OxaTexture;

// Tree window overlay: lines and labels, and filled quads.
constexpr OxaVec4 g_vecOverlayLineColor(0.0f, 0.0f, 0.0f, 0.5f);
constexpr OxaVec4 g_vecOverlayFillColor(112.0f / 255.0f, 138.0f / 255.0f, 165.0f / 255.0f, 0.75f);

// What an image render of the tree window changes and puts back afterwards; one set for all
// windows, so a render is not re-entrant.
struct SImageRenderState
{
        int m_nViewWidth = 0;
        int m_nViewHeight = 0;
        int m_nDrawFlags = 0;               // the window's draw-flag word before the render
        int m_nForcedSetting = 0;           // the model setting the render may force to 1
        OxaVec4 m_vecReplacedValue;         // the four-float window value the render replaces
        bool m_bRestoreDisplayFlag = false; // the render switched the projection's display flag off
        bool m_bWindowFlag = false;
        std::string m_strRenderMode;
};
extern SImageRenderState g_sImageRenderState;

// The icon every tree window hands out; nothing loads an image into it.
extern OxaTexture g_texTreeWindowIcon;

// Camera objects: display colour, their empty icons by navigation type, and the icon index of a "Navigation type" value
// (0 "Standard", 1 "Trackball", 2 "Traveler") after clamping it into the property's range; -1 for no icon.
constexpr OxaVec4 g_vecCameraColor(153.0f / 255.0f, 174.0f / 255.0f, 229.0f / 255.0f, 1.0f);
extern OxaTexture g_atexCameraIcons[3];
int CameraIconIndex(int nNavigationType, int nMinimum, int nMaximum);
// The icon of that index, null for no icon.
OxaTexture* GetCameraIcon(int nNavigationType, int nMinimum, int nMaximum);

// 3D view: the zero point, the axis directions (also the colours of the X, Y and Z handles) and the
// colour of the manipulator's active handle.
constexpr OxaVec3 g_vecViewOrigin(0.0f, 0.0f, 0.0f);
constexpr OxaVec3 g_vecViewAxisX(1.0f, 0.0f, 0.0f);
constexpr OxaVec3 g_vecViewAxisY(0.0f, 1.0f, 0.0f);
constexpr OxaVec3 g_vecViewAxisZ(0.0f, 0.0f, 1.0f);
constexpr OxaVec3 g_vecViewHighlight(1.0f, 1.0f, 0.0f);
// Colour of axis handle nAxis (0 X, 1 Y, 2 Z); the highlight when it is the active handle.
OxaVec3 ManipulatorHandleColor(int nAxis, int nActiveAxis);

// The camera view that "Copy camera" stores and "Paste camera" applies, shared by the perspective
// views of all windows.
struct SCopiedCameraView
{
        OxaMatrix4 m_matCamera;
        OxaVec3 m_vecPivot;
        bool m_bCopied = false;
};
extern SCopiedCameraView g_sCopiedCameraView;
void CopyCameraView(const OxaMatrix4& matCamera, const OxaVec3& vecPivot);
// "Paste camera" is offered for a perspective projection once a view was copied.
bool IsPasteCameraEnabled(bool bPerspective);

// "preferences/m_bReversePanning", "preferences/m_bReverseRotating", "preferences/m_bReverseZooming": the
// navigations read them on every mouse event, the cameras on every field-of-view zoom. The main window sets them
// from the preferences; false until then.
extern bool g_bReversePanning;
extern bool g_bReverseRotating;
extern bool g_bReverseZooming;
