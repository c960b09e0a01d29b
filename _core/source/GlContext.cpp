#include "GlContext.h"

// Qt's GL headers do not mix with GLEW's: this file includes no other GL header.
#include <QOpenGLContext>

bool IsGlContextCurrent()
{
    return QOpenGLContext::currentContext() != nullptr;
}
