#include "oxacommon/OxaGlContext.h"

#include <QOpenGLContext>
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
