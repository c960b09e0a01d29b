#pragma once
// The benchmark's draw phase: the large sample tree drawn through the 3D view's display system into a 1280 x 720
// framebuffer, frame after frame (glFinish after each), once from buffer objects and once from client arrays.
// Needs a display for its GL context (xvfb-run) and a GUI application.

// Prints one line per way of drawing (triangles per frame, frames and triangles per second) and one JSON line
// each; false when there is no GL context or the tree could not be built.
bool RunDrawPhase(int nFrames, bool bJsonOnly);
// The whole-window mode: the large tree in a tree window, CTreeWindow::Draw per frame with the overlay on and
// depth shadows at "Shadows:Quality" 2, into the same framebuffer. Prints frames per second and the share of a
// frame that its depth pass takes (the depth pass timed alone, over as many passes); false as above.
bool RunWindowDrawPhase(int nFrames, bool bJsonOnly);
