#pragma once
// Drawing helpers of GL tests: a framebuffer made ready to draw into, and reading back what landed in it.
#include <array>

class QOpenGLFramebufferObject;

// Binds the framebuffer and, when that worked, sets the viewport over it, clears it to opaque black (and its
// depth and stencil, when it has them) and loads identity projection and model-view matrices, so drawing
// coordinates are normalised device coordinates. False when the framebuffer could not be bound.
bool BeginFramebufferDrawing(QOpenGLFramebufferObject& fbo);
// Loads an orthographic projection of a square of side fSize around the centre, seen from fDistance along
// -(dx, dy, dz) with the up vector (ux, uy, uz), and the matching look-at model-view; depths from 0 to twice the
// distance are kept.
void LoadOrthographicView(const float afCenter[3], const float afDirection[3], const float afUp[3], float fSize,
                          float fDistance);
// The RGBA bytes of one pixel of the bound framebuffer.
std::array<unsigned char, 4> ReadPixel(int x, int y);

// GLEW's entry points for the current context, with any error that its set-up left drained.
void InitialiseGlew();
// Saves the matrix stacks and the attributes before a case; RestoreGlState puts them back, unbinds buffers,
// textures, framebuffers and programs, and drains the error flag. It returns the error the case left
// (0 for none).
void SaveGlState();
unsigned int RestoreGlState();
