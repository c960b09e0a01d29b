#include <GL/glew.h>

#include "GlDrawing.h"

#include <GL/glu.h>
#include <QOpenGLFramebufferObject>

bool BeginFramebufferDrawing(QOpenGLFramebufferObject& fbo)
{
    if (!fbo.bind())
        return false;
    glViewport(0, 0, fbo.width(), fbo.height());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

void LoadOrthographicView(const float afCenter[3], const float afDirection[3], const float afUp[3], float fSize,
                          float fDistance)
{
    const double dHalf = 0.5 * fSize;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-dHalf, dHalf, -dHalf, dHalf, 0.0, 2.0 * fDistance);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(afCenter[0] - fDistance * afDirection[0], afCenter[1] - fDistance * afDirection[1],
              afCenter[2] - fDistance * afDirection[2], afCenter[0], afCenter[1], afCenter[2], afUp[0], afUp[1],
              afUp[2]);
}

std::array<unsigned char, 4> ReadPixel(int x, int y)
{
    std::array<unsigned char, 4> aPixel = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aPixel.data());
    return aPixel;
}

void InitialiseGlew()
{
    glewExperimental = GL_TRUE;
    glewInit();
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

void SaveGlState()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
}

unsigned int RestoreGlState()
{
    const GLenum eError = glGetError();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glUseProgram(0);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return eError;
}
