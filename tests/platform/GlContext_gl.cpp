// The GL fixture itself: the context is a compatibility profile where immediate mode draws.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"

#include <QOpenGLFramebufferObject>

class GlContext : public CGlContextFixture
{
};

TEST_F(GlContext, ImmediateModeDrawsIntoAFramebuffer)
{
    QOpenGLFramebufferObject fbo(8, 8);
    ASSERT_TRUE(BeginFramebufferDrawing(fbo));
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    const std::array<unsigned char, 4> aPixel = ReadPixel(4, 4);
    fbo.release();
    EXPECT_EQ(aPixel[0], 255);
    EXPECT_EQ(aPixel[1], 0);
}
