#pragma once
// The marker the leaf overlays draw around an anchor point.
struct OxaVec3;

// Draws three world-axis lines of half-length h through the point, in the current colour and line width of the
// current (compatibility-profile) GL context.
void DrawAnchorCross(const OxaVec3& vecPoint, float h);
