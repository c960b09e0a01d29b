#pragma once
// Work on OpenGL contexts of their own, one per thread, that share the objects (programs, textures, buffers) of
// the context current on the calling thread. Only an EGL context can be shared this way from any thread: the
// batch context is one.
#include <functional>

// Makes nContexts contexts sharing the current EGL context's objects and runs fnWork(k) for k = 0 to
// nContexts - 1, each on a thread of its own with context k current; returns once every call has returned and
// every context is gone. False when no EGL context is current on the calling thread or a context cannot be made
// (nothing run) or made current on its thread (the calls of the other threads ran).
bool RunOnSharedEglContexts(int nContexts, const std::function<void(int)>& fnWork);
