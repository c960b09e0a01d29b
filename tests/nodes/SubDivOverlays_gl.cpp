// The SubDiv node's overlays drawn into a framebuffer: the control polygons of a failed attachment in orange with
// "Cages" on and the node selected, red with a cage fault, never for an attached node; the frame line of "Hints"
// in orange; and every pass leaves the GL state as it found it.
#include <GL/glew.h>
#include "GlContextFixture.h"
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SubDivNode/SubDivNode.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <array>

namespace
{
// The GL state an overlay pass may touch.
struct SGlState
{
        std::array<GLint, 2> anPolygonMode{};
        GLfloat fLineWidth = 0.0f;
        GLfloat fPointSize = 0.0f;
        std::array<GLfloat, 4> afColor{};
        GLboolean bLighting = GL_FALSE;
        GLboolean bDepthTest = GL_FALSE;
        GLboolean bPolygonOffset = GL_FALSE;
        bool operator==(const SGlState&) const = default;
};

SGlState ReadGlState()
{
    SGlState s;
    glGetIntegerv(GL_POLYGON_MODE, s.anPolygonMode.data());
    glGetFloatv(GL_LINE_WIDTH, &s.fLineWidth);
    glGetFloatv(GL_POINT_SIZE, &s.fPointSize);
    glGetFloatv(GL_CURRENT_COLOR, s.afColor.data());
    s.bLighting = glIsEnabled(GL_LIGHTING);
    s.bDepthTest = glIsEnabled(GL_DEPTH_TEST);
    s.bPolygonOffset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    return s;
}

class SubDivOverlays : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            m_node.SetGenerator(&m_generator);
            m_node.SetState(CNode::c_uiStateValidPosition, true);
            // One control polygon filling the middle of the framebuffer, a frame line across its top.
            SCagePolygon sPolygon;
            const OxaVec3 aCorners[4] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
            for (int i = 0; i < 4; ++i)
                sPolygon.m_aCorners[i].m_vecPosition = aCorners[i];
            m_node.m_vecCagePolygons.assign(1, sPolygon);
            m_node.m_vecFrames.assign(2, SFrameVertex());
            m_node.m_vecFrames[0].m_vecPosition = OxaVec3(-0.9f, 0.8f, 0.0f);
            m_node.m_vecFrames[1].m_vecPosition = OxaVec3(0.9f, 0.8f, 0.0f);
            m_node.m_vecFrames[1].m_fT = 1.0f;
            m_node.SetSelected(true);
        }
        void TearDown() override
        {
            m_node.SetGenerator(nullptr);
            CGlFramebufferFixture::TearDown();
        }
        // One overlay pass, saved as a picture, with the GL state and error flag checked around it.
        QImage Draw(const char* szCase)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor4f(0.2f, 0.3f, 0.4f, 1.0f);
            const SGlState sBefore = ReadGlState();
            m_node.DrawOverlay(true, 0, 0, nullptr);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szCase;
            EXPECT_TRUE(ReadGlState() == sBefore) << szCase;
            glFinish();
            const QImage image = m_pFbo->toImage();
            SaveTestArtifact(image, szCase);
            return image;
        }
        // Whether a pixel within two of (x, y) has this colour (one-pixel lines fall on either side).
        static bool HasColorNear(const QImage& image, int x, int y, int r, int g, int b)
        {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const QColor c = image.pixelColor(std::clamp(x + dx, 0, 63), std::clamp(y + dy, 0, 63));
                    if (std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40)
                        return true;
                }
            return false;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        CGenerator m_generator{&m_model};
        CSubDivNode m_node;
};
} // namespace

TEST_F(SubDivOverlays, FailedCagePolygonsAreOrangeOrRedAndNeverForAnAttachedNode)
{
    m_model.m_uiDrawFlags = 0x100000u;
    // The polygon's left edge at x = -0.5 is pixel 16 of 64; its middle row is 32.
    m_node.m_bAttachFailed = true;
    QImage image = Draw("failed");
    EXPECT_TRUE(HasColorNear(image, 16, 32, 255, 128, 0));
    EXPECT_FALSE(HasColorNear(image, 32, 32, 255, 128, 0)); // drawn as lines

    m_node.m_bCageFault = true;
    image = Draw("fault");
    EXPECT_TRUE(HasColorNear(image, 16, 32, 255, 0, 0));
    EXPECT_FALSE(HasColorNear(image, 16, 32, 255, 128, 0));

    m_node.m_bAttachFailed = false;
    image = Draw("attached");
    EXPECT_FALSE(HasColorNear(image, 16, 32, 255, 0, 0));
    EXPECT_FALSE(HasColorNear(image, 16, 32, 255, 128, 0));

    // "Cages" off, or the node not selected in generator mode: nothing.
    m_node.m_bAttachFailed = true;
    m_node.m_bCageFault = false;
    m_model.m_uiDrawFlags = 0;
    EXPECT_FALSE(HasColorNear(Draw("cages-off"), 16, 32, 255, 128, 0));
    m_model.m_uiDrawFlags = 0x100000u;
    m_node.SetSelected(false);
    m_generator.SetSelected(false);
    ASSERT_FALSE(m_node.IsSelected());
    EXPECT_FALSE(HasColorNear(Draw("unselected"), 16, 32, 255, 128, 0));
}

TEST_F(SubDivOverlays, HintsDrawTheFrameLineInOrange)
{
    // The frame line at y = 0.8 is pixel row 6 from the top.
    m_model.m_uiDrawFlags = 0x80u;
    QImage image = Draw("hints");
    EXPECT_TRUE(HasColorNear(image, 32, 6, 255, 128, 0));
    m_model.m_uiDrawFlags = 0;
    image = Draw("no-hints");
    EXPECT_FALSE(HasColorNear(image, 32, 6, 255, 128, 0));
    // Bones draw with lighting and edges; the state is restored all the same.
    m_model.m_uiDrawFlags = 0x20u | 0x80u;
    SBone sBone;
    sBone.m_vecStart = OxaVec3(-0.5f, 0.0f, 0.0f);
    sBone.m_vecEnd = OxaVec3(0.5f, 0.0f, 0.0f);
    sBone.m_fRadius = 0.2f;
    m_node.m_vecBones.assign(1, sBone);
    image = Draw("bones");
    EXPECT_TRUE(HasColorNear(image, 32, 6, 255, 128, 0));
}
