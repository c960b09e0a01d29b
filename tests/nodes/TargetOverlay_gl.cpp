// The target node's overlay drawn into a framebuffer: the translucent red sphere at the node and the red line to
// its target (twice as wide to the end of a laser that missed), only while the node is highlighted.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "PlacementNodeRig.h"
#include "TestArtifacts.h"
#include "nodes/TargetNode/TargetNode.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

namespace
{
// A side view of the target's column: 100 x 100 pixels over x in [-4, 6] and z in [-3, 7], a tenth of a unit
// each. The target stands at (1.1, 0, 0), pixel column 51, row 30 from the bottom.
constexpr int c_nSide = 100;

class TargetOverlay : public TPlacementNodeFixture<CTargetNode, CGlContextFixture>
{
    protected:
        TargetOverlay() : TPlacementNodeFixture<CTargetNode, CGlContextFixture>("Target")
        {
            m_pParent->m_fnLodGeometry = [this](CScriptedNode&, int, int) { return m_plane.Get(); };
            m_pTarget = AddNode();
            m_pTarget->m_pPropertyValues[CTargetNode::eRecordSize].fValue = 2.0f; // a sphere of radius 0.5
        }
        // A plane of side 20 at height z facing +Z, and the target placed on it with the style.
        void Place(float fPlane, int nStyle)
        {
            m_plane.SetVertices({OxaVec3(-10.0f, -10.0f, fPlane), OxaVec3(10.0f, -10.0f, fPlane),
                                 OxaVec3(10.0f, 10.0f, fPlane), OxaVec3(-10.0f, 10.0f, fPlane)});
            m_plane.SetIndices({0, 1, 2, 0, 2, 3});
            m_pTarget->m_pPropertyValues[CTargetNode::eRecordStyle].nValue = nStyle;
            m_pParent->m_cRayCast.End();
            ASSERT_TRUE(m_pTarget->ComputePlacement());
        }
        QImage Draw(const char* szArtifact)
        {
            QOpenGLFramebufferObject fbo(c_nSide, c_nSide);
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            glMatrixMode(GL_PROJECTION);
            glOrtho(-4.0, 6.0, -3.0, 7.0, -100.0, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glRotatef(-90.0f, 1.0f, 0.0f, 0.0f); // model Z up the picture
            m_pTarget->DrawOverlay(false, 0, 0, nullptr);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the blending is put back";
            const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
            SaveTestArtifact(image, szArtifact);
            return image;
        }
        // The colour at the pixel (x, y), y counted from the bottom as in GL.
        static QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, c_nSide - 1 - y); }
        // The number of opaque red pixels in the row (the line's width there).
        static int RedInRow(const QImage& image, int y)
        {
            int n = 0;
            for (int x = 0; x < c_nSide; ++x)
                n += At(image, x, y) == QColor(255, 0, 0) ? 1 : 0;
            return n;
        }
        static int Lit(const QImage& image)
        {
            int n = 0;
            for (int y = 0; y < c_nSide; ++y)
                for (int x = 0; x < c_nSide; ++x)
                    n += image.pixelColor(x, y) != QColor(0, 0, 0) ? 1 : 0;
            return n;
        }

        CTestSkin m_plane;
        CTargetNode* m_pTarget = nullptr;
};
} // namespace

TEST_F(TargetOverlay, SphereAndLineWhileHighlighted)
{
    ASSERT_TRUE(HasContext());
    m_pTarget->SetSelected(true);

    // A laser hit on the plane at height 5: the line up to row 80, and the sphere, drawn without depth test, lays
    // its front and its back at 60 % red each over the black: 255 x (1 - 0.4 x 0.4).
    Place(5.0f, CTargetNode::eStyleLaser);
    ASSERT_TRUE(m_pTarget->m_bTargetFound);
    QImage image = Draw("target_overlay_hit");
    const QColor sphere = At(image, 51, 30);
    EXPECT_NEAR(sphere.red(), 214, 2);
    EXPECT_EQ(sphere.green(), 0);
    EXPECT_NEAR(At(image, 55, 30).red(), 214, 2) << "the sphere's radius is a quarter of the size";
    EXPECT_EQ(At(image, 58, 30).red(), 0);
    EXPECT_EQ(RedInRow(image, 60), 1);
    EXPECT_EQ(RedInRow(image, 78), 1);
    EXPECT_EQ(RedInRow(image, 85), 0) << "the line ends at the target";

    // A laser that missed (the plane below): the line runs out of the picture towards the miss point, 2 wide.
    Place(-5.0f, CTargetNode::eStyleLaser);
    ASSERT_FALSE(m_pTarget->m_bTargetFound);
    image = Draw("target_overlay_miss");
    EXPECT_EQ(RedInRow(image, 60), 2);
    EXPECT_EQ(RedInRow(image, 95), 2);

    // Closest point: the line down to the plane at height -2.
    Place(-2.0f, CTargetNode::eStyleClosestPoint);
    image = Draw("target_overlay_closest");
    EXPECT_EQ(RedInRow(image, 15), 1);
    EXPECT_EQ(RedInRow(image, 5), 0);

    // Manual: the sphere only.
    Place(5.0f, CTargetNode::eStyleManual);
    image = Draw("target_overlay_manual");
    EXPECT_NEAR(At(image, 51, 30).red(), 214, 2);
    EXPECT_EQ(RedInRow(image, 60), 0);
}

TEST_F(TargetOverlay, NothingUnlessHighlightedAndShown)
{
    ASSERT_TRUE(HasContext());
    Place(5.0f, CTargetNode::eStyleLaser);
    EXPECT_EQ(Lit(Draw("target_overlay_unselected")), 0);
    // Highlighted through its generator.
    m_pGenerator->SetSelected(true);
    EXPECT_GT(Lit(Draw("target_overlay_generator_selected")), 0);
    // Not while the overlays are hidden (an image being rendered) or the node is hidden.
    m_sysApp.m_bOverlayHidden = true;
    EXPECT_EQ(Lit(Draw("target_overlay_rendering")), 0);
    m_sysApp.m_bOverlayHidden = false;
    m_pTarget->SetHidden(true);
    EXPECT_EQ(Lit(Draw("target_overlay_hidden")), 0);
    m_pGenerator->SetSelected(false);
}
