#include "shell/SharedGlWorkers.h"

#include "shell/BatchGlContext.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#undef EGL_NO_X11

#include <thread>
#include <vector>

bool RunOnSharedEglContexts(int nContexts, const std::function<void(int)>& fnWork)
{
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLContext share = eglGetCurrentContext();
    if (nContexts <= 0 || display == EGL_NO_DISPLAY || share == EGL_NO_CONTEXT)
        return false;
    // The API is chosen per thread: the batch context may have been made on another one.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
        return false;
    std::vector<EGLContext> vecContexts;
    for (int k = 0; k < nContexts; ++k)
    {
        const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, BatchGlContextAttributes());
        if (context == EGL_NO_CONTEXT)
            break;
        vecContexts.push_back(context);
    }
    bool bRan = static_cast<int>(vecContexts.size()) == nContexts;
    if (bRan)
    {
        std::vector<char> vecCurrent(vecContexts.size(), 0);
        std::vector<std::thread> vecThreads;
        for (int k = 0; k < nContexts; ++k)
            vecThreads.emplace_back([&, k] {
                if (eglBindAPI(EGL_OPENGL_API) == EGL_TRUE &&
                    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, vecContexts[static_cast<size_t>(k)]) ==
                    EGL_TRUE)
                {
                    vecCurrent[static_cast<size_t>(k)] = 1;
                    fnWork(k);
                    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                }
                eglReleaseThread();
            });
        for (std::thread& thread : vecThreads)
            thread.join();
        for (char c : vecCurrent)
            bRan = bRan && c != 0;
    }
    for (EGLContext context : vecContexts)
        eglDestroyContext(display, context);
    return bRan;
}
