#pragma once
// The matrices and letterbox bars of the views that look through a camera, as pure functions of the camera's
// values and the viewport (column-major doubles as OpenGL takes them), so that the projections only load what
// these compute and a test can check the exact view without a GL context.
#include "oxacommon/OxaMatrix.h"
#include "tree_window/3d_display_system/Projection.h"

#include <cstdint>

// glOrtho's matrix; the identity (as GL refuses the call) when a pair of planes coincides.
void OrthographicMatrix(double dLeft, double dRight, double dBottom, double dTop, double dNear, double dFar,
                        double adOut[16]);
// The projection of a camera object's view: kind 1 is orthographic with the field of view as the frame size (half
// height 0.02 x field of view, half width that times the aspect), any other kind the perspective of the field of
// view.
void CameraObjectProjection(int nKind, double dFieldOfView, double dAspect, double dNear, double dFar,
                            double adOut[16]);
// The model-view of a camera matrix (camera to world): its three axes made orthonormal by Gram-Schmidt in the
// order x, y, z (an axis of length 0 becomes zero), then the whole matrix inverted.
OxaMatrix4 CameraObjectModelView(const OxaMatrix4& matCamera);

// What a scene camera view needs of its camera.
struct SSceneCameraLens
{
        int m_nType = -1; // 0 perspective, 1 orthographic, 2 FBX; -1 no camera
        double m_dAspect = 1.0;
        // Orthographic frame.
        double m_dWidth = 1.0;
        double m_dHeight = 1.0;
        double m_dDepth = 1.0;
        // Perspective lens.
        double m_dFieldOfView = 45.0;
        double m_dNear = 0.1;
        double m_dFar = 100.0;
        // The FBX camera's projection times its view, in the scene camera's own frame.
        double m_adFbxProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The scene camera's local matrix (its place in the world).
        OxaMatrix4 m_matWorld;
};

// The view through a scene camera fitted into a viewport.
struct SSceneCameraFit
{
        // The whole projection, the view transform inside it; the model-view stays the identity.
        double m_adProjection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // The GL viewport to set (x, y, width, height) when m_bSetViewport.
        bool m_bSetViewport = false;
        int m_anViewport[4] = {0, 0, 0, 0};
        SViewportBar m_rectBarA;
        SViewportBar m_rectBarB;
};

// The fit of the lens into the viewport of W x H pixels at (anViewport x, y) and aspect A: a wider picture keeps
// the full width with bars above and below, a narrower one the full height with bars at the sides. A picture
// aspect that is not a positive finite number acts as the viewport's own (no bars). With bKeepViewport the
// viewport to set is anViewport unchanged.
SSceneCameraFit FitSceneCamera(const SSceneCameraLens& sLens, const int anViewport[4], uint32_t uiWidth,
                               uint32_t uiHeight, float fViewAspect, bool bKeepViewport);
// The quarter turn about the local X axis that makes a perspective camera's local +Y look into the screen and its
// local +Z point up (M <- M * R).
OxaMatrix4 QuarterTurnAboutX();
