// Diagnostic drawing of skins into a framebuffer.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "Skin.h"

#include <QOpenGLFramebufferObject>

namespace
{
class SkinDrawing : public CGlContextFixture
{
    protected:
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

void FillPoint(CSkin& skin)
{
    skin.SetVertexCount(1);
    skin.m_pVertices[0] = SSkinVertex();
    skin.m_pVertices[0].in_vPosition = OxaVec4(0.03f, 0.03f, 0.0f, 1.0f); // inside pixel (8, 8), off its edges
    skin.SetTriangleIndexCount(3);
    skin.m_pIndices[0] = skin.m_pIndices[1] = skin.m_pIndices[2] = 0;
}

} // namespace

TEST_F(SkinDrawing, FramesDrawTangentRedAndBinormalGreen)
{
    CSkin skin;
    FillPoint(skin);
    QOpenGLFramebufferObject fbo(16, 16);
    ASSERT_TRUE(fbo.bind());
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    skin.DrawVertexFrames(false, nullptr, false, 0.9f);
    unsigned char aRight[4] = {};
    unsigned char aUp[4] = {};
    glReadPixels(13, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aRight);
    glReadPixels(8, 13, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, aUp);
    skin.DrawVertexPoints();
    fbo.release();
    EXPECT_EQ(aRight[0], 255);
    EXPECT_EQ(aRight[1], 0);
    EXPECT_EQ(aUp[0], 0);
    EXPECT_EQ(aUp[1], 255);
}
