#include <GL/glew.h>

#include "GlDrawing.h"

#include <QOpenGLFramebufferObject>

bool BeginFramebufferDrawing(QOpenGLFramebufferObject& fbo)
{
    if (!fbo.bind())
        return false;
    glViewport(0, 0, fbo.width(), fbo.height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

std::array<unsigned char, 4> ReadPixel(int x, int y)
{
    std::array<unsigned char, 4> aPixel = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aPixel.data());
    return aPixel;
}
