// A stitch's overlay drawn into a framebuffer: the diagnostic rays of its outline (every ray missed: three red
// rays; some missed: rays as long as the farthest hit), the stitch region's wall with its dark band (none for
// Cut) for a valid selected stitch, the Bake preview only while the parent mesh wants the bake, the band's
// pending-preview notice; the GL state it touches is put back.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "GlStateProbe.h"
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "TestArtifacts.h"
#include "model/TreeModel.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"

#include <QImage>
#include <QOpenGLFramebufferObject>

#include <cmath>
#include <vector>

namespace
{
constexpr int c_nStitchSide = 120;
constexpr float c_fStitchTurn = 6.2831855f;

// A mesh parent of size figure 100 (ray size e = 0.5, ray length 2.5) that can say whether it wants the bake.
class CBakeParent : public CScriptedNode
{
    public:
        CBakeParent() : CScriptedNode("mesh parent")
        {
            m_fnLength = [](const CScriptedNode&) { return 100.0f; };
        }
        bool IsStitchTargetValid() const override { return m_bWantsBake; }
        bool m_bWantsBake = true;
};

class StitchDrawing : public CGlContextFixture
{
    protected:
        StitchDrawing()
        {
            m_model.m_nOverlayDrawLevel = 10;
            m_generator.SetTreeModel(&m_model);
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_parent.AddChild(&m_stitch);
            m_sysApp.SetEditMode(1, 0.0f);
            m_stitch.m_fMaxRadius = 1.0f;
        }
        ~StitchDrawing() override { m_generator.SetTreeModel(nullptr); }
        // The outline: 32 points on the unit circle about the origin in the XY plane; bHit(i) says which hit.
        template <typename F> void Outline(F bHit)
        {
            m_stitch.m_vecProbes.clear();
            m_stitch.m_nProbeMisses = 0;
            for (int i = 0; i < CStitchNode::c_nOutlineRays; ++i)
            {
                const float a = c_fStitchTurn * static_cast<float>(i) / CStitchNode::c_nOutlineRays;
                SStitchOutlinePoint p;
                p.m_vecPosition = OxaVec3(std::cos(a), std::sin(a), 0.0f);
                p.m_ucHit = bHit(i) ? 1 : 0;
                m_stitch.m_nProbeMisses += p.m_ucHit != 0 ? 0 : 1;
                m_stitch.m_vecProbes.push_back(p);
            }
        }
        // Draws the overlay seen from above (bTop: x, y in [-3, 3]) or from the side (x in [-3, 3], z in
        // [fLow, fHigh], looking along +y) on a grey-blue background.
        QImage Draw(const char* szArtifact, bool bTop, float fLow = -3.0f, float fHigh = 3.0f)
        {
            QOpenGLFramebufferObject fbo(c_nStitchSide, c_nStitchSide, QOpenGLFramebufferObject::Depth);
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            glClearColor(0.5f, 0.5f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            if (bTop)
                glOrtho(-3.0, 3.0, -3.0, 3.0, -10.0, 10.0);
            else
            {
                glOrtho(-3.0, 3.0, fLow, fHigh, -10.0, 10.0);
                glMatrixMode(GL_MODELVIEW);
                glRotatef(-90.0f, 1.0f, 0.0f, 0.0f); // z up on the screen, looking along +y
            }
            glMatrixMode(GL_MODELVIEW);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthRange(0.1, 0.9);
            glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
            const SGlStateProbe sBefore = SGlStateProbe::Take();
            m_stitch.DrawOverlay(false, 0, 0, nullptr);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_TRUE(SGlStateProbe::Take() == sBefore) << szArtifact << ": the GL state is put back";
            glDisable(GL_DEPTH_TEST);
            glDepthRange(0.0, 1.0);
            const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
            SaveTestArtifact(image, QString("stitch-overlay-") + szArtifact);
            return image;
        }
        // The pixel of a top view at model point (x, y).
        static QColor TopPixel(const QImage& image, float x, float y)
        {
            const int px = static_cast<int>((x + 3.0f) / 6.0f * c_nStitchSide);
            const int py = static_cast<int>((3.0f - y) / 6.0f * c_nStitchSide);
            return image.pixelColor(px, py);
        }
        // Whether a pixel near (x, y) of a top view is pure red (the rays are two pixels wide).
        static bool RedNear(const QImage& image, float x, float y)
        {
            const int px = static_cast<int>((x + 3.0f) / 6.0f * c_nStitchSide);
            const int py = static_cast<int>((3.0f - y) / 6.0f * c_nStitchSide);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (image.pixelColor(px + dx, py + dy) == QColor(255, 0, 0))
                        return true;
            return false;
        }
        static OxaVec3 RayPoint(int i, float fRadius)
        {
            const float a = c_fStitchTurn * static_cast<float>(i) / CStitchNode::c_nOutlineRays;
            return OxaVec3(std::cos(a) * fRadius, std::sin(a) * fRadius, 0.0f);
        }
        static int CountRows(const QImage& image, int y0, int y1, bool (*fnTest)(const QColor&))
        {
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < c_nStitchSide; ++x)
                    n += fnTest(image.pixelColor(x, y)) ? 1 : 0;
            return n;
        }

        CRecordingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeModel m_model;
        CGenerator m_generator;
        CBakeParent m_parent;
        CStitchNode m_stitch;
};
} // namespace

TEST_F(StitchDrawing, DiagnosticRays)
{
    // Every ray missed: the red rays of the points 10, 20 and 30 only, reaching 1.1 x 2.5 out.
    Outline([](int) { return false; });
    const QImage missed = Draw("all-missed", true);
    for (int i = 0; i < CStitchNode::c_nOutlineRays; ++i)
        EXPECT_EQ(RedNear(missed, RayPoint(i, 2.0f).x, RayPoint(i, 2.0f).y), i == 10 || i == 20 || i == 30) << i;

    // Some missed: the rays reach 1.1 x the farthest hit (1.0), the hits are green.
    Outline([](int i) { return i % 2 == 0; });
    const QImage some = Draw("some-missed", true);
    for (int i : {1, 9, 17})
    {
        EXPECT_TRUE(RedNear(some, RayPoint(i, 0.8f).x, RayPoint(i, 0.8f).y)) << i;
        EXPECT_FALSE(RedNear(some, RayPoint(i, 1.5f).x, RayPoint(i, 1.5f).y)) << i << ": no longer than the hits";
    }
    const QColor hit = TopPixel(some, RayPoint(8, 0.6f).x, RayPoint(8, 0.6f).y);
    EXPECT_GT(hit.green(), 200);
    EXPECT_LT(hit.red(), 60);

    // A valid stitch that is not selected still shows the rays; outside node editing mode, nothing.
    m_stitch.SetStitchValid(true);
    const QImage valid = Draw("valid-unselected", true);
    EXPECT_TRUE(RedNear(valid, RayPoint(1, 0.8f).x, RayPoint(1, 0.8f).y));
    m_sysApp.SetEditMode(0, 0.0f);
    const QImage generatorMode = Draw("generator-mode", true);
    EXPECT_FALSE(RedNear(generatorMode, RayPoint(1, 0.8f).x, RayPoint(1, 0.8f).y));
}

TEST_F(StitchDrawing, RegionWithItsFadingWall)
{
    // Seen from the side with z in [-0.05, 0.25]: the wall stands from 0 to h = 0.05 (r x "Height"), a dark band
    // up to h + 0.02, then fades out.
    Outline([](int) { return true; });
    m_stitch.SetStitchValid(true);
    m_stitch.SetSelected(true);
    const auto rowOf = [](float z) { return static_cast<int>((0.25f - z) / 0.30f * c_nStitchSide); };
    const auto dark = [](const QColor& c) { return c.blue() < 200 && c.red() < 100; };
    const auto light = [](const QColor& c) { return c.red() > 150 && c.blue() > 230; };
    const QImage wrap = Draw("region-wrap", false, -0.05f, 0.25f);
    EXPECT_GT(CountRows(wrap, rowOf(0.045f), rowOf(0.005f), light), 100) << "the translucent white wall";
    EXPECT_GT(CountRows(wrap, rowOf(0.068f), rowOf(0.052f), dark), 50) << "the dark band above it";
    EXPECT_EQ(CountRows(wrap, rowOf(-0.01f), rowOf(-0.05f), light), 0) << "nothing below the stitch point";

    m_stitch.m_eStyle = CStitchNode::eStyleCut;
    const QImage cut = Draw("region-cut", false, -0.05f, 0.25f);
    EXPECT_EQ(CountRows(cut, 0, c_nStitchSide, dark), 0) << "no dark band for Cut";
    EXPECT_GT(CountRows(cut, rowOf(0.2f), rowOf(0.01f), light), 1000) << "Cut's wall stands 2 r high";
}

TEST_F(StitchDrawing, BakePreviewWhileTheParentWantsTheBake)
{
    Outline([](int) { return true; });
    m_stitch.m_eStyle = CStitchNode::eStyleBake;
    m_sysApp.SetEditMode(0, 0.0f); // only the preview
    CSkin& skin = m_stitch.m_skinBakeMapped;
    skin.SetVertexCount(3);
    skin.SetTriangleIndexCount(3);
    const OxaVec3 aCorners[] = {{-2.0f, -2.0f, 0.0f}, {2.0f, -2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        skin.m_pVertices[i].in_vPosition = OxaVec4(aCorners[i].x, aCorners[i].y, aCorners[i].z, 1.0f);
        skin.m_pIndices[i] = i;
    }
    const QImage wanted = Draw("bake-preview", true);
    EXPECT_NE(TopPixel(wanted, 0.0f, 0.0f), QColor(127, 127, 255)) << "the preview covers the centre";
    m_parent.m_bWantsBake = false;
    const QImage baked = Draw("bake-baked", true);
    EXPECT_EQ(TopPixel(baked, 0.0f, 0.0f), TopPixel(baked, 2.9f, 2.9f)) << "baked: no preview";
}

TEST_F(StitchDrawing, BandPreviewNotice)
{
    Outline([](int) { return true; });
    m_stitch.m_eStyle = CStitchNode::eStyleBand;
    m_stitch.m_nBandMaterialId = 0;
    Draw("band", true);
    EXPECT_TRUE(m_model.m_bStitchPreviewNotice) << "an unselected band waits for its preview";
    m_model.m_bStitchPreviewNotice = false;
    m_stitch.m_nBandMaterialId = 3;
    Draw("band-material", true);
    EXPECT_FALSE(m_model.m_bStitchPreviewNotice) << "the band has its material";
    m_stitch.m_nBandMaterialId = 0;
    m_stitch.SetSelected(true);
    Draw("band-selected", true);
    EXPECT_FALSE(m_model.m_bStitchPreviewNotice) << "a selected band shows the preview itself";
}
