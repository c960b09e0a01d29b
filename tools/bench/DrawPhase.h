#pragma once
// The benchmark's draw phase: the large sample tree drawn through the 3D view's display system into a 1280 x 720
// framebuffer, frame after frame (glFinish after each), once from buffer objects and once from client arrays.
// Needs a display for its GL context (xvfb-run) and a GUI application.

// Prints one line per way of drawing (triangles per frame, frames and triangles per second) and one JSON line
// each; false when there is no GL context or the tree could not be built.
bool RunDrawPhase(int nFrames, bool bJsonOnly);
