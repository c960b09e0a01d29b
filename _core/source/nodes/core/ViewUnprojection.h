#pragma once
// Window points and world points of one viewport, through the view's own matrices and viewport (the column-major
// modelview and projection that OpenGL kept for it), without a GL context: what the manipulator's mouse rays,
// brushes and handle placement use.
#include "oxacommon/OxaVector.h"

struct SViewportCamera;

// The world point under the window point (x, y) at window depth z (0 near, 1 far). False when the view's matrices
// cannot be inverted, the viewport is empty or the point lies at infinity.
bool UnprojectWindowPoint(const SViewportCamera& view, double x, double y, double z, OxaVec3& vecWorld);
// The window point (x, y, depth) of a world point. False for a point in the eye's plane or an empty viewport.
bool ProjectWorldPoint(const SViewportCamera& view, const OxaVec3& vecWorld, OxaVec3& vecWindow);
// The mouse ray through (x, y): its near point and unit direction toward the far point (the direction as it is
// when its length is 0). False when either unprojection fails.
bool GetWindowRay(const SViewportCamera& view, double x, double y, OxaVec3& vecOrigin, OxaVec3& vecDirection);
// The world length of one pixel at p: p and p plus the view's right vector are projected, d being the window
// distance of the two; fPerPixel = 1/d (0 when d is 0 or a projection fails), fPixels = d.
void GetWorldPerPixel(const OxaVec3& vecPoint, const SViewportCamera& view, float& fPerPixel, float& fPixels);
