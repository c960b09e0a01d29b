// The spine node's bone glyphs drawn into a small framebuffer: a selected node draws them, an unselected node of
// an unselected generator nothing, and the overlay leaves the GL state as it found it.
#include <GL/glew.h>
#include "GlContextFixture.h"
#include "ScriptedNode.h"
#include "TestArtifacts.h"
#include "WindTypeSysApp.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/SpineNode/SpineNode.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <array>

namespace
{
class SpineOverlays : public CGlFramebufferFixture
{
    protected:
        void SetUp() override
        {
            CGlFramebufferFixture::SetUp();
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
            m_parent.SetState(CNode::c_uiStateValidPosition, true);
            m_node.LinkTo(&m_parent, true);
            m_node.m_uiState = CNode::c_uiStateHierarchyValid | CNode::c_uiStateValidPosition;
            m_node.m_vecLods.emplace_back();
            auto& pPart = m_node.m_vecLods.front().m_apParts[0];
            pPart = std::make_unique<SSpinePart>();
            pPart->m_vecPoints.resize(2);
            // One bone across the framebuffer, and one of no length that must draw nothing but a point.
            SBone sBone;
            sBone.m_nID = 1;
            sBone.m_vecStart = OxaVec3(-0.8f, 0.0f, 0.0f);
            sBone.m_vecEnd = OxaVec3(0.8f, 0.0f, 0.0f);
            sBone.m_fRadius = 0.3f;
            pPart->m_vecBones.push_back(sBone);
            sBone.m_nID = 2;
            sBone.m_vecStart = sBone.m_vecEnd = OxaVec3(0.0f, 0.7f, 0.0f);
            pPart->m_vecBones.push_back(sBone);
            m_model.m_uiDrawFlags = 0x20u;
        }
        void TearDown() override
        {
            m_node.LinkTo(nullptr, true);
            m_node.m_vecLods.clear();
            CGlFramebufferFixture::TearDown();
        }
        QImage Draw(const char* pszCase)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            m_node.DrawOverlay(true, 0, 0, nullptr);
            glFinish();
            const QImage image = m_pFbo->toImage();
            SaveTestArtifact(image, pszCase);
            return image;
        }
        static bool IsLit(const QImage& image, int x, int y) { return image.pixelColor(x, y).red() > 60; }
        // The state the overlay touches.
        static std::array<GLint, 9> State()
        {
            std::array<GLint, 9> a{};
            a[0] = glIsEnabled(GL_CULL_FACE);
            a[1] = glIsEnabled(GL_BLEND);
            a[2] = glIsEnabled(GL_DEPTH_TEST);
            a[3] = glIsEnabled(GL_ALPHA_TEST);
            glGetIntegerv(GL_POLYGON_MODE, &a[4]); // front and back
            glGetIntegerv(GL_BLEND_SRC_ALPHA, &a[6]);
            glGetIntegerv(GL_SHADE_MODEL, &a[7]);
            GLfloat afColor[4] = {};
            glGetFloatv(GL_CURRENT_COLOR, afColor);
            a[8] = static_cast<GLint>(afColor[0] * 1000.0f);
            return a;
        }

        CWindTypeSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CSpineNode m_template;
        CScriptedNode m_parent{"parent"};
        CSpineNode m_node;
};
} // namespace

TEST_F(SpineOverlays, BoneGlyphsOfASelectedNodeOnly)
{
    if (!HasContext())
        GTEST_SKIP();
    EXPECT_FALSE(IsLit(Draw("spine_bones_nothing_selected"), 32, 32));
    m_pGenerator->SetSelected(true);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_ALPHA_TEST);
    const std::array<GLint, 9> aBefore = State();
    const QImage image = Draw("spine_bones_generator_selected");
    EXPECT_EQ(State(), aBefore) << "the overlay leaves the GL state as found";
    glDisable(GL_ALPHA_TEST);
    // The double pyramid fills the middle, and nothing lies beyond its radius.
    EXPECT_TRUE(IsLit(image, 32, 32));
    EXPECT_FALSE(IsLit(image, 32, 56));
    EXPECT_FALSE(IsLit(image, 32, 10)) << "a bone of no length collapses onto its start";
    // Without the bones flag nothing is drawn.
    m_model.m_uiDrawFlags = 0;
    EXPECT_FALSE(IsLit(Draw("spine_bones_flag_off"), 32, 32));
}

TEST_F(SpineOverlays, HighlightAlongTheSpineUpToAChild)
{
    if (!HasContext())
        GTEST_SKIP();
    // The spine across the middle row; a child above its right half.
    SSpinePart& sPart = *m_node.m_vecLods.front().m_apParts[0];
    sPart.m_vecPoints.resize(3);
    for (int i = 0; i < 3; ++i)
    {
        sPart.m_vecPoints[static_cast<size_t>(i)].m_vecPosition = OxaVec3(-0.8f + 0.8f * static_cast<float>(i), 0.0f, 0.0f);
        sPart.m_vecPoints[static_cast<size_t>(i)].m_fT = 0.5f * static_cast<float>(i);
    }
    m_node.m_vecPos = sPart.m_vecPoints.front().m_vecPosition;
    CScriptedNode child("child");
    child.m_vecPos = OxaVec3(0.4f, 0.6f, 0.0f);
    const auto draw = [&](const char* pszCase, bool bSphere, unsigned int uiList) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_node.DrawFadeOverlay(0, bSphere, &child, uiList, false, 0.0f, 1.0f, 0.75f, 0.5f, 0.5f);
        glFinish();
        const QImage image = m_pFbo->toImage();
        SaveTestArtifact(image, pszCase);
        return image;
    };
    const auto isGreen = [](const QImage& image, int x, int y) {
        for (int r = y - 2; r <= y + 2; ++r)
            if (image.pixelColor(x, r).green() > 150)
                return true;
        return false;
    };
    // Line: from the base through the points before 0.75, then to the child; not on to the tip.
    const QImage line = draw("spine_highlight_line", false, 0);
    EXPECT_TRUE(isGreen(line, 16, 32));
    EXPECT_FALSE(isGreen(line, 60, 32));

    // Spheres (a small square here) along the spine round the centre; none without a radius.
    const GLuint uiList = glGenLists(1);
    glNewList(uiList, GL_COMPILE);
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    glEndList();
    m_node.m_fLength = 1.6f;
    m_node.m_fStartRadius = 0.2f;
    EXPECT_TRUE(isGreen(draw("spine_highlight_spheres", true, uiList), 45, 32)) << "the sphere at the centre, 0.75 along";
    m_node.m_fStartRadius = 0.0f;
    const QImage none = draw("spine_highlight_no_radius", true, uiList);
    EXPECT_FALSE(isGreen(none, 45, 32));
    glDeleteLists(uiList, 1);
    // Vertex points of a level the node does not keep: nothing, and no fault.
    m_node.DrawSkinPoints(3);
}
