// The stitch's pictures drawn into a framebuffer: the 40-pixel state icon at the stitch point (its four pictures,
// the selection's yellow, its size at two distances and without a projected length, over a model in front of
// it) and the texture-blend preview panel (its size, border and passes); the GL state, the depth range and the
// shared constant block are put back.
#include <GL/glew.h>

#include "GlContextFixture.h"
#include "GlDrawing.h"
#include "RecordingSysApp.h"
#include "StitchTestNode.h"
#include "TestArtifacts.h"
#include "TestDisplaySystem.h"
#include "TestData.h"
#include "nodes/StitchNode/StitchNode.h"
#include "nodes/StitchNode/StitchPropertyIndex.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "tables/CoreTables.h"

#include <GL/glu.h>
#include <QImage>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <array>
#include <string>

namespace
{
constexpr int c_nIconViewSide = 200;

// The repository's application data as the application folder's "/../app_data".
class CStitchIconSysApp : public CRecordingSysApp
{
    public:
        std::string GetApplicationDir() override { return TestDataPath(".."); }
};

struct SIconDrawState
{
        GLboolean bBlend, bTexture, bDepthTest, bScissor, bLineSmooth;
        std::array<GLdouble, 2> adDepthRange;
        std::array<GLfloat, 4> afColor;
        GLint nMatrixMode;

        static SIconDrawState Take()
        {
            SIconDrawState s{};
            s.bBlend = glIsEnabled(GL_BLEND);
            s.bTexture = glIsEnabled(GL_TEXTURE_2D);
            s.bDepthTest = glIsEnabled(GL_DEPTH_TEST);
            s.bScissor = glIsEnabled(GL_SCISSOR_TEST);
            s.bLineSmooth = glIsEnabled(GL_LINE_SMOOTH);
            glGetDoublev(GL_DEPTH_RANGE, s.adDepthRange.data());
            glGetFloatv(GL_CURRENT_COLOR, s.afColor.data());
            glGetIntegerv(GL_MATRIX_MODE, &s.nMatrixMode);
            return s;
        }
        bool operator==(const SIconDrawState& o) const
        {
            return bBlend == o.bBlend && bTexture == o.bTexture && bDepthTest == o.bDepthTest &&
                   bScissor == o.bScissor && bLineSmooth == o.bLineSmooth && adDepthRange == o.adDepthRange &&
                   afColor == o.afColor && nMatrixMode == o.nMatrixMode;
        }
};

// The bounds of the pixels that are not black.
QRect LitBounds(const QImage& image)
{
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) + qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y)) > 60)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

int CountWhere(const QImage& image, const std::function<bool(QColor)>& fnTest)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += fnTest(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

class StitchIconDrawing : public CGlContextFixture
{
    protected:
        StitchIconDrawing()
        {
            SetDefaultStitchValues(m_stitch, &m_generator);
            m_stitch.SetStitchValid(true);
        }

        // The view from (0, -fDistance, 0) towards the origin, Z up, 45 degrees, the camera record as the view
        // keeps it.
        void LoadView(float fDistance)
        {
            glViewport(0, 0, c_nIconViewSide, c_nIconViewSide);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            gluPerspective(45.0, 1.0, 0.1, 100.0);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            gluLookAt(0.0, -fDistance, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
            glGetDoublev(GL_MODELVIEW_MATRIX, m_view.m_adModelView);
            glGetDoublev(GL_PROJECTION_MATRIX, m_view.m_adProjection);
            m_view.m_nViewportWidth = m_view.m_nViewportHeight = c_nIconViewSide;
            m_view.m_vecCameraRight = OxaVec3(1.0f, 0.0f, 0.0f);
            m_view.m_vecCameraUp = OxaVec3(0.0f, 0.0f, 1.0f);
        }

        QImage DrawIcon(const QString& strArtifact, bool bOccluder = false)
        {
            QOpenGLFramebufferObject fbo(c_nIconViewSide, c_nIconViewSide, QOpenGLFramebufferObject::Depth);
            EXPECT_TRUE(BeginFramebufferDrawing(fbo));
            LoadView(m_fDistance);
            glEnable(GL_DEPTH_TEST);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (bOccluder)
            {
                // A blue wall between the eye and the stitch point.
                glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
                glBegin(GL_QUADS);
                glVertex3f(-5.0f, -1.0f, -5.0f);
                glVertex3f(5.0f, -1.0f, -5.0f);
                glVertex3f(5.0f, -1.0f, 5.0f);
                glVertex3f(-5.0f, -1.0f, 5.0f);
                glEnd();
            }
            glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
            const SIconDrawState sBefore = SIconDrawState::Take();
            m_stitch.DrawIcon(m_view);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            EXPECT_TRUE(SIconDrawState::Take() == sBefore) << strArtifact.toStdString();
            glDisable(GL_DEPTH_TEST);
            const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
            fbo.release();
            SaveTestArtifact(image, "stitch-icon-" + strArtifact);
            return image;
        }

        CStitchIconSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CGenerator m_generator{nullptr, nullptr};
        CStitchNode m_stitch;
        SViewportCamera m_view;
        float m_fDistance = 10.0f;
};

bool IsGreen(QColor c)
{
    return c.green() > 150 && c.red() < 120 && c.blue() < 140;
}
bool IsRed(QColor c)
{
    return c.red() > 150 && c.green() < 100 && c.blue() < 100;
}
} // namespace

TEST_F(StitchIconDrawing, IconPicturesSizeAndSelection)
{
    ASSERT_TRUE(HasContext());
    InitialiseGlew();
    // The four pictures: good or bad by the valid flag, a rim of rounded square corners while editing nodes.
    struct SCase
    {
            bool bValid;
            int nEditMode;
    };
    for (const SCase& sCase : {SCase{true, 0}, SCase{false, 0}, SCase{true, 1}, SCase{false, 1}})
    {
        const QString strCase = QString("%1-%2").arg(sCase.bValid ? "good" : "bad").arg(sCase.nEditMode);
        SCOPED_TRACE(strCase.toStdString());
        m_stitch.SetStitchValid(sCase.bValid);
        m_sysApp.SetEditMode(sCase.nEditMode, 0.0f);
        const QImage image = DrawIcon(strCase);
        const QRect bounds = LitBounds(image);
        EXPECT_NEAR(bounds.width(), 40, 1);
        EXPECT_NEAR(bounds.height(), 40, 1);
        EXPECT_EQ(CountWhere(image, IsGreen) > 20, sCase.bValid);
        EXPECT_EQ(CountWhere(image, IsRed) > 20, !sCase.bValid);
        // Near the quad's corner only the rounded square has its rim.
        const QPoint ptCorner = bounds.center() + QPoint(17, 17);
        EXPECT_EQ(qRed(image.pixel(ptCorner)) > 150, sCase.nEditMode > 0);
    }
    m_sysApp.SetEditMode(0, 0.0f);
    m_stitch.SetStitchValid(true);

    // 40 pixels at twice the distance too.
    m_fDistance = 20.0f;
    EXPECT_NEAR(LitBounds(DrawIcon("far")).width(), 40, 1);
    m_fDistance = 10.0f;

    // Selected (nodes are selected while editing nodes): the white rim turns yellow, drawn over a model in front of
    // the stitch.
    m_sysApp.SetEditMode(1, 0.0f);
    m_stitch.SetSelected(true);
    const QImage selected = DrawIcon("selected-behind-a-wall", true);
    const QRect bounds = LitBounds(selected);
    EXPECT_NEAR(bounds.width(), c_nIconViewSide, 1) << "the wall fills the view";
    const QPoint ptRim = QPoint(c_nIconViewSide / 2 + 18, c_nIconViewSide / 2);
    const QColor rimSelected = selected.pixelColor(ptRim);
    EXPECT_TRUE(rimSelected.red() > 200 && rimSelected.green() > 200 && rimSelected.blue() < 60) << ptRim.x();
    m_stitch.SetSelected(false);
    const QColor rim = DrawIcon("unselected").pixelColor(ptRim);
    EXPECT_TRUE(rim.red() > 200 && rim.green() > 200 && rim.blue() > 200);
    m_sysApp.SetEditMode(0, 0.0f);

    // Without a projected length the view's own pixel size holds: at 0.025 world units a pixel the icon is one
    // world unit wide, 20 pixels of a projection of 0.05 world units a pixel.
    m_view.m_nViewportWidth = 0;
    m_view.m_fWorldPerPixel = 0.025f;
    m_fDistance = 10.0f;
    QOpenGLFramebufferObject fbo(c_nIconViewSide, c_nIconViewSide);
    ASSERT_TRUE(BeginFramebufferDrawing(fbo));
    glViewport(0, 0, c_nIconViewSide, c_nIconViewSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5.0, 5.0, -5.0, 5.0, -10.0, 10.0); // 0.05 world units a pixel
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f); // Z up, looking along +Y
    glClear(GL_COLOR_BUFFER_BIT);
    m_stitch.DrawIcon(m_view);
    const QImage defaultSize = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    fbo.release();
    SaveTestArtifact(defaultSize, "stitch-icon-default-pixel-size");
    EXPECT_NEAR(LitBounds(defaultSize).width(), 20, 1);
}

TEST_F(StitchIconDrawing, PreviewPanelAndPasses)
{
    ASSERT_TRUE(HasContext());
    InitialiseGlew();
    // A band of radii 1 whose axis is as long as its circumference: a square panel.
    m_stitch.m_fMaxRadius = m_stitch.m_fMinRadius = 1.0f;
    m_stitch.m_vAxisStart = OxaVec3(0.0f, 0.0f, 0.0f);
    m_stitch.m_vAxisEnd = OxaVec3(0.0f, 0.0f, 2.0f * 3.14159265f);
    m_stitch.m_fUvRangeU = m_stitch.m_fUvRangeV = 1.0f;
    // The child region: the panel's left half; the blend shell: its top half, opaque.
    const auto quad = [](CSkin& skin, float u0, float v0, float u1, float v1) {
        LoadStitchTestSkin(skin, {OxaVec3(), OxaVec3(), OxaVec3(), OxaVec3()}, {0, 1, 2, 0, 2, 3});
        const OxaVec2 aUv[4] = {OxaVec2(u0, v0), OxaVec2(u1, v0), OxaVec2(u1, v1), OxaVec2(u0, v1)};
        for (int i = 0; i < 4; ++i)
        {
            skin.m_pVertexData[i].vecAux0 = aUv[i];
            skin.m_pVertices[i].in_vLodData.w = 1.0f;
        }
    };
    quad(m_stitch.m_skinChildRegion, 0.0f, 0.0f, 0.5f, 1.0f);
    quad(m_stitch.m_skinBlendProjection, 0.0f, 0.5f, 1.0f, 1.0f);
    CTestDisplaySystem display;
    display.Resize(c_nIconViewSide, c_nIconViewSide + 100);
    m_sysApp.SetActiveDisplaySystem(&display);

    struct SCase
    {
            int nShow;
            bool bChild;
            bool bShell;
    };
    for (const SCase& sCase : {SCase{0, true, true}, SCase{1, false, true}, SCase{2, true, false},
                               SCase{3, false, false}})
    {
        SCOPED_TRACE(sCase.nShow);
        m_stitch.m_pPropertyValues[StitchProperty::eBandShowTextureBlend].nValue = sCase.nShow;
        QOpenGLFramebufferObject fbo(c_nIconViewSide, c_nIconViewSide + 100);
        ASSERT_TRUE(BeginFramebufferDrawing(fbo));
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        const std::array<OxaVec4, c_nShaderConstantRegisters> aBlock = g_aShaderConstantBlock;
        const SIconDrawState sBefore = SIconDrawState::Take();
        m_stitch.DrawTexturePreview();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_TRUE(SIconDrawState::Take() == sBefore);
        EXPECT_TRUE(aBlock == g_aShaderConstantBlock) << "the constant block is put back";
        const QImage image = fbo.toImage().convertToFormat(QImage::Format_RGB32);
        fbo.release();
        SaveTestArtifact(image, QString("stitch-preview-show-%1").arg(sCase.nShow));
        // The panel: from (50, 50) (bottom left in GL, so y counts from the image's bottom), 100 x 100, on a
        // black 5-pixel border; grey outside.
        const int H = image.height();
        const auto at = [&](int x, int y) { return image.pixelColor(x, H - 1 - y); };
        EXPECT_EQ(at(47, 100), QColor(0, 0, 0));
        EXPECT_EQ(at(152, 100), QColor(0, 0, 0));
        EXPECT_EQ(at(100, 47), QColor(0, 0, 0));
        EXPECT_EQ(at(100, 152), QColor(0, 0, 0));
        EXPECT_EQ(at(42, 100), QColor(128, 128, 128));
        EXPECT_EQ(at(100, 157), QColor(128, 128, 128));
        // The child region at the lower left, the shell over the top half.
        const bool bLowerLeftLit = at(70, 70) != QColor(0, 0, 0);
        const bool bUpperRightLit = at(130, 130) != QColor(0, 0, 0);
        const bool bLowerRightLit = at(130, 70) != QColor(0, 0, 0);
        EXPECT_EQ(bLowerLeftLit, sCase.bChild);
        EXPECT_EQ(bUpperRightLit, sCase.bShell);
        EXPECT_FALSE(bLowerRightLit);
    }

    // A zero texture range, an invalid stitch or no active view draw nothing.
    for (int nCase = 0; nCase < 3; ++nCase)
    {
        SCOPED_TRACE(nCase);
        m_stitch.m_pPropertyValues[StitchProperty::eBandShowTextureBlend].nValue = 0;
        m_stitch.m_fUvRangeU = nCase == 0 ? 0.0f : 1.0f;
        m_stitch.SetStitchValid(nCase != 1);
        m_sysApp.SetActiveDisplaySystem(nCase == 2 ? nullptr : &display);
        QOpenGLFramebufferObject fbo(c_nIconViewSide, c_nIconViewSide + 100);
        ASSERT_TRUE(BeginFramebufferDrawing(fbo));
        glClear(GL_COLOR_BUFFER_BIT);
        m_stitch.DrawTexturePreview();
        EXPECT_TRUE(LitBounds(fbo.toImage().convertToFormat(QImage::Format_RGB32)).isEmpty());
        fbo.release();
    }
    m_sysApp.SetActiveDisplaySystem(nullptr);
}
