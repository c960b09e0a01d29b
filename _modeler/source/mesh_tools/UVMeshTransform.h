#pragma once
// The state of the UV area view and what its mouse and paint steps do to it, without OpenGL: the fit of the map
// into the view, the zoom about the centre with its pan limits, the two matrices between texture space and the
// view's device pixels, and the drags of the whole area and of its corners under the three edit modes. The view
// (CUVMeshWidget) holds this state and only adds the drawing and the Qt events.
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaVector.h"

#include <array>

// Edit modes, the editor's combo indices.
constexpr int c_nUVEditVertical = 0;
constexpr int c_nUVEditBox = 1;
constexpr int c_nUVEditFree = 2;
// Active elements besides the corners 0 to 3.
constexpr int c_nUVActiveNone = -1;
constexpr int c_nUVActiveArea = -2;

struct SUVMeshViewState
{
        // Device pixels, y upwards from the bottom edge; the third value is the depth of a snapped point, else 0.
        OxaVec3 m_vecLastMouse;
        bool m_bDragging = false;
        int m_nActiveElement = c_nUVActiveNone;
        int m_nEditMode = c_nUVEditVertical;
        // Dragged positions stay inside [0, 1].
        bool m_bClamp = false;
        // The edited area's index among the material's areas when all of them are shown; -1 shows no others.
        int m_nHighlightArea = -1;
        // Texture space; the third components stay 0.
        std::array<OxaVec3, 4> m_aCorners = {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(1, 1, 0), OxaVec3(0, 1, 0)};
        bool m_bShowOpacity = false;
        OxaMatrix4 m_matScreenToTexture;
        OxaMatrix4 m_matTextureToScreen;
        float m_fZoom = 1.0f; // never below 1
        // Collected from wheel and drag input, applied at the next paint.
        float m_fZoomChange = 0.0f;
        // The map's offset in fractions of the view's width and height.
        OxaVec2 m_vecPan;
};

// The fractions of the view's width and height that a w x h map fills at zoom 1 in a Wd x Hd view; a degenerate
// map or view counts as square.
OxaVec2 UVMeshFit(float fMapWidth, float fMapHeight, float fViewWidth, float fViewHeight);

// The transform at the start of a paint: applies a pending zoom about the view's centre, limits the pan and builds
// both matrices. Without a material the map size is (1, 1).
void UpdateUVMeshTransform(SUVMeshViewState& s, float fMapWidth, float fMapHeight, float fViewWidth, float fViewHeight);

OxaVec3 UVMeshToScreen(const SUVMeshViewState& s, const OxaVec3& vecTexture);
OxaVec3 UVMeshToTexture(const SUVMeshViewState& s, const OxaVec3& vecScreen);

// Inside the triangle or on its edge; a triangle with two equal corners holds nothing.
bool IsInUVTriangle(const OxaVec3& p, const OxaVec3& a, const OxaVec3& b, const OxaVec3& c);

void UVMeshPress(SUVMeshViewState& s, const OxaVec3& vecMouse, bool bLeft, bool bMiddle);
void UVMeshRelease(SUVMeshViewState& s);
void UVMeshWheel(SUVMeshViewState& s, int nAngleDeltaY);

enum class EUVMeshCursor
{
    Arrow,
    VerticalResize,
    SizeAll
};

struct SUVMeshMoveResult
{
        EUVMeshCursor m_eCursor = EUVMeshCursor::Arrow;
        bool m_bTransformed = false; // the corners changed: the view announces AreaTransformed
};

// One mouse move to vecMouse (device pixels, y up) in a view of Wd x Hd device pixels, with the buttons held and
// the handle radius in device pixels (7 times the pixel ratio).
SUVMeshMoveResult UVMeshMove(SUVMeshViewState& s, const OxaVec3& vecMouse, bool bLeft, bool bMiddle, float fViewWidth,
                             float fViewHeight, float fHandleRadius, bool bReversePanning, bool bReverseZooming);
