#pragma once
// Whether this thread has a current OpenGL context. Batch runs and headless tests have none, so every
// upload, draw or read-back asks first and skips the GL part without one.
bool IsGlContextCurrent();
