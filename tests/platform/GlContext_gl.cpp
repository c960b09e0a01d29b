// The GL fixture itself: the context is a compatibility profile where immediate mode draws.
#include <GL/glew.h>

#include "GlContextFixture.h"

#include <QOpenGLFramebufferObject>

class GlContext : public CGlContextFixture
{
};

TEST_F(GlContext, ImmediateModeDrawsIntoAFramebuffer)
{
    QOpenGLFramebufferObject fbo(8, 8);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 8, 8);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    unsigned char aPixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aPixel);
    fbo.release();
    EXPECT_EQ(aPixel[0], 255);
    EXPECT_EQ(aPixel[1], 0);
}
