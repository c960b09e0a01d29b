// The branch's view overlays drawn into a small framebuffer: a selected spine-only branch draws its spine, an
// unselected one nothing, and the fade band gives up on a branch without a radius.
#include <GL/glew.h>
#include "BranchNodeFixture.h"
#include "GlContextFixture.h"
#include "TestArtifacts.h"
#include "nodes/BranchNode/BranchNodeTemplate.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

namespace
{
class BranchOverlays : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            m_parent.SetGenerator(&m_parentGenerator);
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_trunk.SetGenerator(&m_trunkGenerator);
            m_trunk.LinkTo(&m_parent, true);
            m_branch.SetGenerator(&m_branchGenerator);
            m_branch.LinkTo(&m_trunk, true);
            for (CBranchNode* pNode : {&m_trunk, &m_branch})
            {
                pNode->SetState(CNode::c_uiStateValidPosition, true);
                pNode->SetState(CNode::c_uiStatePlacementDirty | CNode::c_uiStateGeometryDirty, false);
                pNode->m_pPropertyValues[eBranchRecordSkinType].nValue = 3;
                pNode->m_sSkin.m_vecRings.resize(2);
            }
            // The branch's spine across the framebuffer, the trunk's off to the side.
            m_branch.m_sSkin.m_vecRings[0].m_vecPosition = OxaVec3(-0.8f, 0.0f, 0.0f);
            m_branch.m_sSkin.m_vecRings[1].m_vecPosition = OxaVec3(0.8f, 0.0f, 0.0f);
            m_branch.m_sSkin.m_vecRings[1].m_fT = 1.0f;
            m_trunk.m_sSkin.m_vecRings[0].m_vecPosition = OxaVec3(-0.8f, 0.6f, 0.0f);
            m_trunk.m_sSkin.m_vecRings[1].m_vecPosition = OxaVec3(0.8f, 0.6f, 0.0f);
            m_branchGenerator.SetSelected(true);
        }
        void TearDown() override
        {
            m_branch.LinkTo(&m_parent, true);
            CGlFramebufferFixture::TearDown();
        }
        // The trunk's overlays and its children's, saved as a picture.
        QImage Draw(const char* pszCase)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            m_trunk.DrawOverlay(true, 0, 0, nullptr);
            glFinish();
            const QImage image = m_pFbo->toImage();
            SaveTestArtifact(image, pszCase);
            return image;
        }
        // Yellow within two rows of (x, y): a one-pixel line falls on either side of a pixel boundary.
        static bool IsYellow(const QImage& image, int x, int y)
        {
            for (int r = y - 2; r <= y + 2; ++r)
            {
                const QColor c = image.pixelColor(x, r);
                if (c.red() > 200 && c.green() > 200 && c.blue() < 50)
                    return true;
            }
            return false;
        }

        CBranchTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CGenerator m_parentGenerator{&m_model};
        CGenerator m_trunkGenerator{&m_model};
        CGenerator m_branchGenerator{&m_model};
        CScriptedNode m_parent{"parent"};
        CBranchNode m_trunk;
        CBranchNode m_branch;
};
} // namespace

TEST_F(BranchOverlays, TheSelectedChildDrawsItsSpineBelowTheDrawLevel)
{
    if (!HasContext())
        GTEST_SKIP();
    m_model.m_nOverlayDrawLevel = 1;
    const QImage image = Draw("selected child below the draw level");
    // The branch's spine crosses the middle row; the unselected trunk's row stays dark.
    EXPECT_TRUE(IsYellow(image, 32, 32));
    EXPECT_FALSE(IsYellow(image, 32, 13));

    m_model.m_nOverlayDrawLevel = 0;
    EXPECT_FALSE(IsYellow(Draw("draw level reached"), 32, 32));
    m_model.m_nOverlayDrawLevel = 1;
    m_branchGenerator.SetSelected(false);
    EXPECT_FALSE(IsYellow(Draw("nothing selected"), 32, 32));
    m_trunkGenerator.SetSelected(true);
    EXPECT_TRUE(IsYellow(Draw("trunk selected"), 32, 13));
}

TEST_F(BranchOverlays, TheFadeBandGivesUpWithoutARadius)
{
    if (!HasContext())
        GTEST_SKIP();
    const GLuint uiList = glGenLists(1);
    glNewList(uiList, GL_COMPILE);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    glEndList();
    m_branch.m_fSpineLength = 1.6f;
    m_branch.m_fStartRadius = 0.0f;
    // A zero step would never leave the centre: the call returns having drawn nothing.
    m_branch.DrawFadeOverlay(0, true, uiList, false, 0.0f, 1.0f, 0.5f, 0.0f, 1.0f);
    m_branch.m_fStartRadius = 0.2f;
    m_branch.DrawFadeOverlay(0, true, uiList, true, 0.0f, 1.0f, 0.5f, 0.25f, 1.0f);
    GLboolean bDepthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthMask);
    EXPECT_EQ(bDepthMask, GL_TRUE);
    glDeleteLists(uiList, 1);
}

// The bend tool's range marks every spine point it covers with a point of the range's size, not only its first.
TEST_F(BranchOverlays, ABendRangeMarksEachSpinePointItCovers)
{
    if (!HasContext())
        GTEST_SKIP();
    const float afX[5] = {-0.75f, -0.375f, 0.0f, 0.375f, 0.75f};
    m_branch.m_vecSpine.assign(5, SFrameVertex());
    for (size_t k = 0; k < 5; ++k)
        m_branch.m_vecSpine[k].m_vecPosition = OxaVec3(afX[k], 0.0f, 0.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_branch.DrawBendRange(false, 0.0f, 1.0f, 0.0f, 3, 3);
    glFinish();
    const QImage image = m_pFbo->toImage();
    SaveTestArtifact(image, "bend range points");
    const auto lit = [&](int x, int y) {
        for (int r = y - 2; r <= y + 2; ++r)
            for (int c = x - 2; c <= x + 2; ++c)
                if (image.pixelColor(c, r).red() > 200)
                    return true;
        return false;
    };
    for (const float x : afX)
        EXPECT_TRUE(lit(static_cast<int>((x + 1.0f) * 32.0f), 32)) << x;
    EXPECT_FALSE(lit(32 + 6, 32)) << "points only: no line between them";
}
