#pragma once
// CBatchGlContext: the OpenGL context of batch work. A batch run has no display, and Qt's offscreen platform
// makes no GL context without one, so this is a raw EGL context on Mesa's surfaceless platform: the OpenGL API,
// compatibility profile 2.1 or later, no config and no surface (everything renders into framebuffer objects).
// It is made on first use, or begun ahead of it on a thread of its own (StartCreating); making it current and
// releasing it are serialised by a mutex. While it is current, IsGlContextCurrent answers true for it.
#include <cstdint>
#include <mutex>
#include <thread>

// The EGL attribute list (EGL_NONE-terminated) of the batch context: immediate mode, display lists and
// "#version 120" programs need the compatibility profile 2.1. A context that shares the batch context's objects
// must be made with the same list.
const int32_t* BatchGlContextAttributes();

class CBatchGlContext
{
    public:
        CBatchGlContext() = default;
        // Destroy.
        ~CBatchGlContext();
        CBatchGlContext(const CBatchGlContext&) = delete;
        CBatchGlContext& operator=(const CBatchGlContext&) = delete;

        // Begins making the context on a thread of its own: the driver's start (loading its libraries, opening
        // its display) then overlaps what the caller does before the first MakeCurrent, which takes the context
        // over. Until then the context does not exist for anyone (Exists is false). Once only, before any
        // MakeCurrent; a later call does nothing.
        void StartCreating();
        // Makes the context current on this thread; the first call creates it (or takes over the one begun by
        // StartCreating) and loads GLEW's entry points. False when there is none: its creation failed, now or at
        // an earlier call (it is not tried again).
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
        // Takes over the display and context the thread of StartCreating made (both null when it failed).
        bool AdoptCreated();
        // Takes a display and context over as this object's, the one the process's context query names.
        void Adopt(void* pDisplay, void* pContext);

        mutable std::mutex m_mutex;
        std::thread m_creating;
        void* m_pCreatedDisplay = nullptr;
        void* m_pCreatedContext = nullptr;
        void* m_pDisplay = nullptr; // EGLDisplay
        void* m_pContext = nullptr; // EGLContext
        bool m_bTried = false;
        bool m_bFailed = false;
};
