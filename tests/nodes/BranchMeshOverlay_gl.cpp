// The branch mesh node's weld rings drawn into a framebuffer: two 64-point rings of the clearance radius at the
// ring centres with four arrows from the first to the second, red when the weld failed, cyan only with the
// model's weld-ring flag when it held, nothing while the node is hidden or not selected.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchMeshNode/BranchMeshNode.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <cmath>

namespace
{
// Looking down the mesh's length axis (world +Z): 100 x 100 pixels over x and y in [-4, 4].
constexpr int c_nSide = 100;

class BranchMeshOverlay : public CGlContextFixture
{
    protected:
        BranchMeshOverlay()
        {
            CTreeModel::PrepareNodeTemplate(&m_template);
            m_pGenerator = std::make_unique<CGenerator>(&m_model, &m_template);
            m_template.SetGenerator(m_pGenerator.get());
            m_node.SetGenerator(m_pGenerator.get());
            m_node.m_matMeshFrame =
                OxaMatrix3::FromColumns(OxaVec3(1.0f, 0.0f, 0.0f), OxaVec3(0.0f, 0.0f, 1.0f), OxaVec3(0.0f, -1.0f, 0.0f));
            m_node.m_avecRingCentres[0] = OxaVec3(0.0f, 0.0f, 0.0f);
            m_node.m_avecRingCentres[1] = OxaVec3(0.0f, 0.0f, 1.0f);
            m_node.m_fRingRadius = 2.0f;
            // In generator mode selecting the node selects its generator, which draws the overlay too.
            m_node.SetSelected(true);
        }
        ~BranchMeshOverlay() override { m_node.DeleteNodeEditProperties(); }

        QImage Draw(const char* szArtifact)
        {
            QOpenGLFramebufferObject fbo(c_nSide, c_nSide);
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            glMatrixMode(GL_PROJECTION);
            glOrtho(-4.0, 4.0, -4.0, 4.0, -100.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            m_node.DrawOverlay(false, 0, 0, nullptr);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
            SaveTestArtifact(image, szArtifact);
            return image;
        }
        static int Count(const QImage& image, const QColor& color)
        {
            int n = 0;
            for (int y = 0; y < c_nSide; ++y)
                for (int x = 0; x < c_nSide; ++x)
                    n += image.pixelColor(x, y) == color ? 1 : 0;
            return n;
        }
        // The colour at model point (x, y).
        static QColor At(const QImage& image, float x, float y)
        {
            const int px = static_cast<int>((x + 4.0f) / 8.0f * c_nSide);
            const int py = static_cast<int>((y + 4.0f) / 8.0f * c_nSide);
            return image.pixelColor(std::clamp(px, 0, c_nSide - 1), std::clamp(c_nSide - 1 - py, 0, c_nSide - 1));
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        std::unique_ptr<CGenerator> m_pGenerator;
        CBranchMeshNode m_template;
        CBranchMeshNode m_node;
};
} // namespace

TEST_F(BranchMeshOverlay, RingsOfTheClearanceRadiusWithArrowsRedWhenTheWeldFailed)
{
    if (!HasContext())
        GTEST_SKIP() << "no OpenGL context";
    const QColor red(255, 0, 0), cyan(0, 255, 255);
    m_node.m_uiMeshFlags = CBranchMeshNode::c_uiFlagWeldRan | CBranchMeshNode::c_uiFlagWeldFailed;
    const QImage failed = Draw("failed-weld");
    EXPECT_GT(Count(failed, red), 150);
    EXPECT_EQ(Count(failed, cyan), 0);
    // On the ring of radius 2, nothing at its centre or well outside it.
    for (int k = 0; k < 8; ++k)
    {
        const float a = 2.0f * 3.14159265f * static_cast<float>(k) / 8.0f + 0.1f;
        SCOPED_TRACE(k);
        int nRed = 0;
        for (float r : {1.9f, 1.95f, 2.0f, 2.05f, 2.1f})
            nRed += At(failed, r * std::cos(a), r * std::sin(a)) == red ? 1 : 0;
        EXPECT_GT(nRed, 0);
        EXPECT_NE(At(failed, 3.0f * std::cos(a), 3.0f * std::sin(a)), red);
    }
    EXPECT_NE(At(failed, 1.0f, 0.7f), red);

    // The geometry drawn: 64 points a ring, closed, at the clearance radius; four lines with two-stroke heads.
    std::vector<OxaVec3> avecRings[2];
    std::vector<OxaVec3> vecLines;
    m_node.GetWeldRingOverlay(OxaVec3(0.0f, 1.0f, 0.0f), avecRings, vecLines);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(avecRings[i].size(), 64u);
        EXPECT_NEAR((avecRings[i].front() - avecRings[i].back()).Length(), 0.0f, 1e-5f);
        for (const OxaVec3& p : avecRings[i])
        {
            EXPECT_NEAR((p - m_node.m_avecRingCentres[i]).Length(), 2.0f, 1e-5f);
            EXPECT_NEAR(p.z, m_node.m_avecRingCentres[i].z, 1e-6f);
        }
    }
    ASSERT_EQ(vecLines.size(), 24u);
    for (size_t k = 0; k < 4; ++k)
    {
        const OxaVec3& b = vecLines[6 * k + 1];
        EXPECT_NEAR(b.z, 1.0f, 1e-6f); // the arrow ends at the second ring
        for (size_t h : {2u, 4u})
        {
            EXPECT_EQ(vecLines[6 * k + h], b);
            const OxaVec3 d = vecLines[6 * k + h + 1] - b;
            EXPECT_NEAR(d.z, -0.2f, 1e-5f); // 0.1 R back along the line
            EXPECT_NEAR(std::hypot(d.x, d.y), 0.1f, 1e-5f); // 0.05 R aside
        }
    }

    // A weld that held draws its rings only with the model's weld-ring flag, in cyan.
    m_node.m_uiMeshFlags = CBranchMeshNode::c_uiFlagWeldRan;
    EXPECT_EQ(Count(Draw("held-weld"), cyan), 0);
    m_model.m_uiDrawFlags |= 1u << 7;
    const QImage held = Draw("held-weld-rings-shown");
    EXPECT_GT(Count(held, cyan), 150);
    EXPECT_EQ(Count(held, red), 0);
    // Nothing for a node that is not selected, nor for a hidden one.
    m_node.m_uiMeshFlags = CBranchMeshNode::c_uiFlagWeldRan | CBranchMeshNode::c_uiFlagWeldFailed;
    m_pGenerator->SetSelected(false);
    EXPECT_EQ(Count(Draw("not-selected"), red), 0);
    m_pGenerator->SetSelected(true);
    m_node.SetHidden(true);
    EXPECT_EQ(Count(Draw("hidden"), red), 0);
}
