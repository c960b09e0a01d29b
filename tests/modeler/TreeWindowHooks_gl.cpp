// The tree window's view hooks with an OpenGL context: graphics set-up, the release of the view's display list,
// the fixed states of a resize, and the shadow objects freed with the window.
#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "tree_window/TreeWindow.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

namespace
{
class TreeWindowHooksTest : public CGlContextFixture
{
    protected:
        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
};

TEST_F(TreeWindowHooksTest, GraphicsReadyResizeAndReleaseWithAContext)
{
    ASSERT_TRUE(HasContext());
    auto pWindow = std::make_unique<CTreeWindow>();
    EXPECT_FALSE(pWindow->m_bGraphicsReadyRequest);
    pWindow->OnGraphicsReady();
    EXPECT_TRUE(pWindow->m_bGraphicsReadyRequest);

    glDisable(GL_NORMALIZE);
    glDisable(GL_LINE_SMOOTH);
    pWindow->Resize(320, 240);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
    glDisable(GL_NORMALIZE);
    glDisable(GL_LINE_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);

    const GLuint uiList = glGenLists(1);
    glNewList(uiList, GL_COMPILE);
    glEndList();
    pWindow->m_DisplaySystem.m_uiDisplayList = uiList;
    pWindow->ReleaseViewGraphics();
    EXPECT_EQ(pWindow->m_DisplaySystem.m_uiDisplayList, 0u);
    EXPECT_FALSE(glIsList(uiList));

    // A window that drew its shadows frees them with it.
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLuint uiFramebuffer = 0;
    glGenFramebuffers(1, &uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, uiFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    pWindow->m_nShadowTexture = uiTexture;
    pWindow->m_nShadowFramebuffer = uiFramebuffer;
    pWindow->m_DisplaySystem.ReleaseGraphics();
    pWindow->GetModel().ReleaseGraphics();
    pWindow.reset();
    EXPECT_FALSE(glIsTexture(uiTexture));
    EXPECT_FALSE(glIsFramebuffer(uiFramebuffer));
}
} // namespace
