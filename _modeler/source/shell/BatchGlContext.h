#pragma once
// CBatchGlContext: the OpenGL context of batch work. A batch run has no display, and Qt's offscreen platform
// makes no GL context without one, so this is a raw EGL context on Mesa's surfaceless platform: the OpenGL API,
// compatibility profile 2.1 or later, no config and no surface (everything renders into framebuffer objects).
// It is made on first use; making it current and releasing it are serialised by a mutex. While it is current,
// IsGlContextCurrent answers true for it.
#include <mutex>

class CBatchGlContext
{
    public:
        CBatchGlContext() = default;
        // Destroy.
        ~CBatchGlContext();
        CBatchGlContext(const CBatchGlContext&) = delete;
        CBatchGlContext& operator=(const CBatchGlContext&) = delete;

        // Makes the context current on this thread; the first call creates it and loads GLEW's entry points.
        // False when there is none: its creation failed, now or at an earlier call (it is not tried again).
        bool MakeCurrent();
        // Releases the context from this thread.
        void DoneCurrent();
        // Releases and destroys the context, then the display; a later MakeCurrent makes no new one.
        void Destroy();

        bool Exists() const;
        // Whether this context is the current one of the calling thread.
        bool IsCurrent() const;
        // Whether a first MakeCurrent tried to make the context and could not.
        bool HasFailed() const;

    private:
        bool Create();

        mutable std::mutex m_mutex;
        void* m_pDisplay = nullptr; // EGLDisplay
        void* m_pContext = nullptr; // EGLContext
        bool m_bTried = false;
        bool m_bFailed = false;
};
