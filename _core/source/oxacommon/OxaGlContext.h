#pragma once
// Whether this thread has a current OpenGL context. Batch runs and headless tests may have none, so every
// upload, draw or read-back asks first and skips the GL part without one.
bool IsGlContextCurrent();

// A second source of current contexts beside Qt's: the batch work's own context, which Qt does not know (the
// core links no context library of its own). Null removes it; answers the previous one.
using GlContextQuery = bool (*)();
GlContextQuery SetGlContextQuery(GlContextQuery pfnQuery);

// Whether OpenGL draws through a software rasteriser here (Mesa's llvmpipe, softpipe or swrast); asked of a small
// offscreen context once per process, on the GUI thread. False when no context can be made.
bool IsSoftwareGlRenderer();
// Whether a GL_RENDERER string names such a software rasteriser.
bool IsSoftwareRendererName(const char* szRenderer);
