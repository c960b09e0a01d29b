#include "RenderbufferLimit.h"

#include "oxacommon/OxaSysApp.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#ifndef GL_MAX_RENDERBUFFER_SIZE
#define GL_MAX_RENDERBUFFER_SIZE 0x84E8
#endif

int QueryRenderbufferLimit()
{
    if (g_pSysApp != nullptr)
        g_pSysApp->MakeOpenGLCurrent();
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (pContext == nullptr)
        return 0;
    GLint nLimit = 0;
    pContext->functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nLimit);
    return nLimit > 0 ? static_cast<int>(nLimit) : 0;
}
