#include <GL/glew.h>

#include "mesh_tools/RenderbufferLimit.h"

#include "oxacommon/OxaGlContext.h"
#include "oxacommon/OxaSysApp.h"

int QueryRenderbufferLimit()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeOpenGLCurrent();
    // Qt's context or the batch work's own: either answers the query.
    if (!IsGlContextCurrent())
        return 0;
    GLint nLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    return nLimit > 0 ? static_cast<int>(nLimit) : 0;
}
