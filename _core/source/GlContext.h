#pragma once
// Whether an OpenGL context is current on this thread: GL work is skipped without one (batch runs, core tests).
bool IsGlContextCurrent();
