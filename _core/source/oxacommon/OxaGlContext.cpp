#include "oxacommon/OxaGlContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <atomic>

namespace
{
// Read by any thread that asks; set on the GUI thread.
std::atomic<GlContextQuery> g_pfnGlContextQuery{nullptr};
} // namespace

bool IsGlContextCurrent()
{
    if (QOpenGLContext::currentContext() != nullptr)
        return true;
    const GlContextQuery pfnQuery = g_pfnGlContextQuery.load();
    return pfnQuery != nullptr && pfnQuery();
}

GlContextQuery SetGlContextQuery(GlContextQuery pfnQuery)
{
    return g_pfnGlContextQuery.exchange(pfnQuery);
}

bool IsSoftwareGlRenderer()
{
    static const bool s_bSoftware = [] {
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        const auto* szRenderer = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
        const bool bSoftware = IsSoftwareRendererName(szRenderer);
        context.doneCurrent();
        return bSoftware;
    }();
    return s_bSoftware;
}

bool IsSoftwareRendererName(const char* szRenderer)
{
    const QString strRenderer = szRenderer != nullptr ? QString::fromLatin1(szRenderer) : QString();
    return strRenderer.contains(QLatin1String("llvmpipe")) || strRenderer.contains(QLatin1String("softpipe")) ||
           strRenderer.contains(QLatin1String("swrast")) ||
           strRenderer.contains(QLatin1String("software"), Qt::CaseInsensitive);
}
