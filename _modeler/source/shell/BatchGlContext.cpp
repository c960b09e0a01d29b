#include <GL/glew.h>

#include "shell/BatchGlContext.h"

#include "oxacommon/OxaGlContext.h"

// The batch context needs no X11 types, and X11's macros would clash with names of Qt and of our own.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#undef EGL_NO_X11

#include <atomic>
#include <dlfcn.h>

static_assert(sizeof(EGLint) == sizeof(int32_t), "EGL attributes are 32-bit integers");

const int32_t* BatchGlContextAttributes()
{
    static const EGLint c_aAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                           2,
                                           EGL_CONTEXT_MINOR_VERSION,
                                           1,
                                           EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                           EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                           EGL_NONE};
    return c_aAttributes;
}

namespace
{
// The live batch context, for the question any thread may ask through IsGlContextCurrent.
std::atomic<void*> g_pLiveBatchGlContext{nullptr};

bool IsBatchGlContextCurrent()
{
    void* pContext = g_pLiveBatchGlContext.load();
    return pContext != nullptr && eglGetCurrentContext() == static_cast<EGLContext>(pContext);
}

// Makes a display and a context, current on the calling thread, with GLEW's entry points loaded; false, with
// nothing left behind, when any step fails.
bool MakeDisplayAndContext(EGLDisplay& display, EGLContext& context)
{
    display = EGL_NO_DISPLAY;
    context = EGL_NO_CONTEXT;
    const auto pfnGetPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (pfnGetPlatformDisplay == nullptr)
        return false;
    display = pfnGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLint nMajor = 0;
    EGLint nMinor = 0;
    if (eglInitialize(display, &nMajor, &nMinor) != EGL_TRUE)
        return false;
    if (eglBindAPI(EGL_OPENGL_API) == EGL_TRUE)
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, BatchGlContextAttributes());
    bool bUsable = context != EGL_NO_CONTEXT &&
                   eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
    if (bUsable)
    {
        // GLEW's own set-up asks for a GLX display and fails without one (GLEW_ERROR_NO_GLX_DISPLAY), but only
        // after it has loaded the OpenGL entry points: those are what the program calls.
        glewInit();
        bUsable = glGenFramebuffers != nullptr && glCreateShader != nullptr;
    }
    if (!bUsable)
    {
        if (context != EGL_NO_CONTEXT)
        {
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        eglTerminate(display);
        display = EGL_NO_DISPLAY;
        context = EGL_NO_CONTEXT;
        return false;
    }
    // The driver's libraries stay loaded until the process ends, so that what they keep for the process's life
    // can still be named (and told apart from our own) when the process ends.
    for (const char* szLibrary : {"libEGL_mesa.so.0", "swrast_dri.so", "libgallium_dri.so"})
        dlopen(szLibrary, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return true;
}
} // namespace

CBatchGlContext::~CBatchGlContext()
{
    Destroy();
}

bool CBatchGlContext::Create()
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    if (!MakeDisplayAndContext(display, context))
        return false;
    Adopt(display, context);
    return true;
}

void CBatchGlContext::Adopt(void* pDisplay, void* pContext)
{
    m_pDisplay = pDisplay;
    m_pContext = pContext;
    g_pLiveBatchGlContext = pContext;
    SetGlContextQuery(&IsBatchGlContextCurrent);
}

void CBatchGlContext::StartCreating()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bTried || m_creating.joinable())
        return;
    m_creating = std::thread([this] {
        EGLDisplay display = EGL_NO_DISPLAY;
        EGLContext context = EGL_NO_CONTEXT;
        if (MakeDisplayAndContext(display, context))
        {
            // Released here so that the thread that takes it over can make it current.
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            m_pCreatedDisplay = display;
            m_pCreatedContext = context;
        }
        eglReleaseThread();
    });
}

bool CBatchGlContext::AdoptCreated()
{
    m_creating.join();
    if (m_pCreatedContext == nullptr)
        return false;
    Adopt(m_pCreatedDisplay, m_pCreatedContext);
    m_pCreatedDisplay = nullptr;
    m_pCreatedContext = nullptr;
    return true;
}

bool CBatchGlContext::MakeCurrent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bTried)
    {
        m_bTried = true;
        m_bFailed = m_creating.joinable() ? !AdoptCreated() : !Create();
    }
    if (m_pContext == nullptr)
        return false;
    if (eglGetCurrentContext() == static_cast<EGLContext>(m_pContext))
        return true;
    return eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, m_pContext) == EGL_TRUE;
}

void CBatchGlContext::DoneCurrent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pContext != nullptr && eglGetCurrentContext() == static_cast<EGLContext>(m_pContext))
        eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void CBatchGlContext::Destroy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bTried = true;
    // A context begun ahead and never taken over goes as it came.
    if (m_creating.joinable())
    {
        m_creating.join();
        if (m_pCreatedContext != nullptr)
        {
            eglDestroyContext(m_pCreatedDisplay, m_pCreatedContext);
            eglTerminate(m_pCreatedDisplay);
        }
        m_pCreatedDisplay = nullptr;
        m_pCreatedContext = nullptr;
    }
    if (m_pContext == nullptr)
        return;
    if (g_pLiveBatchGlContext.load() == m_pContext)
    {
        SetGlContextQuery(nullptr);
        g_pLiveBatchGlContext = nullptr;
    }
    eglMakeCurrent(m_pDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_pDisplay, m_pContext);
    eglTerminate(m_pDisplay);
    eglReleaseThread();
    m_pContext = nullptr;
    m_pDisplay = nullptr;
}

bool CBatchGlContext::Exists() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pContext != nullptr;
}

bool CBatchGlContext::IsCurrent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pContext != nullptr && eglGetCurrentContext() == static_cast<EGLContext>(m_pContext);
}

bool CBatchGlContext::HasFailed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFailed;
}
