// The frond's overlay drawn into a framebuffer: the puffiness anchor's orange cross and lines, the cyan rib
// points, and the GL state left as it was found.
#include <GL/glew.h>

#include "FrondRig.h"
#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "TestArtifacts.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

namespace
{
class CFrondGlHost : public CGlContextFixture
{
    protected:
        CLeafMeshSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
};

class FrondOverlay : public TFrondFixture<CFrondGlHost>
{
    protected:
        FrondOverlay()
        {
            m_model.m_sTimelineData.m_fSeason = 0.0f;
            SetInt(eFrondRecordSegmentsAccuracy, 4);
            SetInt(eFrondRecordLightingStyle, 1); // no normals overlay: it is orange too
            SetInt(eFrondRecordMaterialFlip, 0);
        }

        // Draws the overlay of the selected frond into the framebuffer, the spine's stretch in view; the
        // number of orange and of cyan pixels.
        std::pair<int, int> DrawAndCount(QOpenGLFramebufferObject& fbo, const char* szArtifact)
        {
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            // A view from above over the ribs and the anchor, with a margin.
            OxaBox box;
            for (const SFrondSection& sSection : m_pFrond->m_vecSections)
                for (const auto* pRib : {&sSection.m_vecLeftRib, &sSection.m_vecRightRib})
                    for (const SFrameVertex& sPoint : *pRib)
                        box.ExpandToInclude(sPoint.m_vecPosition);
            OxaVec3 vecAnchor;
            if (m_pFrond->FindParentAnchorPoint(0, vecAnchor, false, false, 0.0f, 0.0f))
                box.ExpandToInclude(vecAnchor);
            const OxaVec3 vecMargin = (box.m_vecMax - box.m_vecMin) * 0.25f + OxaVec3(0.5f, 0.5f, 0.5f);
            glMatrixMode(GL_PROJECTION);
            glOrtho(box.m_vecMin.x - vecMargin.x, box.m_vecMax.x + vecMargin.x, box.m_vecMin.y - vecMargin.y,
                    box.m_vecMax.y + vecMargin.y, -100.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            m_pFrond->DrawOverlay(false, 0, 0, nullptr);
            const QImage image = fbo.toImage();
            fbo.release();
            SaveTestArtifact(image, szArtifact);
            int nOrange = 0, nCyan = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                {
                    const QColor c = image.pixelColor(x, y);
                    nOrange += c.red() == 255 && std::abs(c.green() - 128) <= 1 && c.blue() == 0 ? 1 : 0;
                    nCyan += std::abs(c.red() - 128) <= 1 && c.green() == 255 && c.blue() == 255 ? 1 : 0;
                }
            return {nOrange, nCyan};
        }
};

struct SGlSnapshot
{
        float afColour[4] = {};
        float fLineWidth = 0.0f, fPointSize = 0.0f;
        float afDepthRange[2] = {};
        GLboolean bDepthTest = GL_FALSE, bBlend = GL_FALSE;

        static SGlSnapshot Take()
        {
            SGlSnapshot s;
            glGetFloatv(GL_CURRENT_COLOR, s.afColour);
            glGetFloatv(GL_LINE_WIDTH, &s.fLineWidth);
            glGetFloatv(GL_POINT_SIZE, &s.fPointSize);
            glGetFloatv(GL_DEPTH_RANGE, s.afDepthRange);
            s.bDepthTest = glIsEnabled(GL_DEPTH_TEST);
            s.bBlend = glIsEnabled(GL_BLEND);
            return s;
        }
        bool operator==(const SGlSnapshot& o) const
        {
            return std::equal(std::begin(afColour), std::end(afColour), std::begin(o.afColour)) &&
                   fLineWidth == o.fLineWidth && fPointSize == o.fPointSize && afDepthRange[0] == o.afDepthRange[0] &&
                   afDepthRange[1] == o.afDepthRange[1] && bDepthTest == o.bDepthTest && bBlend == o.bBlend;
        }
};
} // namespace

TEST_F(FrondOverlay, AnchorCrossOnlyWithPuffinessAndTheStateIsKept)
{
    ASSERT_TRUE(HasContext());
    ASSERT_TRUE(m_pFrond->ComputePlacement());
    m_pFrond->ComputeGeometry();
    ASSERT_GT(m_pFrond->m_sLod0.m_cFront.m_uiNumVertices, 0u);
    // The frond's generator is selected and the frond is the node under edit.
    m_pGenerator->SetSelected(true);
    m_model.m_pEditNode = m_pFrond;
    m_model.m_uiDrawFlags = 0x80u;
    QOpenGLFramebufferObject fbo(256, 256);

    // Without puffiness: the ribs only, whatever the anchor style.
    SetFloat(eFrondRecordLightingParentPuffinessAmount, 0.0f);
    for (int nStyle : {0, 5})
    {
        SetInt(eFrondRecordLightingParentPuffinessAnchor, nStyle);
        const auto [nOrange, nCyan] = DrawAndCount(fbo, "frond_overlay_no_puffiness");
        EXPECT_EQ(nOrange, 0) << nStyle;
        EXPECT_GT(nCyan, 0) << "the rib points";
    }

    // With puffiness: the cross and the lines to the vertices are orange. The state is the one set before.
    SetFloat(eFrondRecordLightingParentPuffinessAmount, 0.5f);
    SetInt(eFrondRecordLightingParentPuffinessAnchor, 0);
    ASSERT_TRUE(BeginFramebufferDrawing(fbo));
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glLineWidth(3.0f);
    glPointSize(5.0f);
    glDepthRange(0.1, 0.9);
    glEnable(GL_DEPTH_TEST);
    const SGlSnapshot sBefore = SGlSnapshot::Take();
    m_pFrond->DrawOverlay(false, 0, 0, nullptr);
    const SGlSnapshot sAfter = SGlSnapshot::Take();
    glDisable(GL_DEPTH_TEST);
    glDepthRange(0.0, 1.0);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    fbo.release();
    EXPECT_TRUE(sBefore == sAfter);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const auto [nOrange, nCyan] = DrawAndCount(fbo, "frond_overlay_puffiness");
    EXPECT_GT(nOrange, 0);
    EXPECT_GT(nCyan, 0);

    // Not selected: nothing of its own.
    m_pGenerator->SetSelected(false);
    m_model.m_pEditNode = nullptr;
    const auto [nOrangeUnselected, nCyanUnselected] = DrawAndCount(fbo, "frond_overlay_unselected");
    EXPECT_EQ(nOrangeUnselected + nCyanUnselected, 0);
}
