// Control points in a 128 x 128 view: screen-facing sprites of a fixed size in pixels, green main points, yellow
// selected ones, light green handles joined to their main point by a white line; while drawing by hand only the
// owner's last point, white and twice the size; nothing in beauty render; the GL state as it was.
#include <GL/glew.h>

#include "ControlPointSequence.h"
#include "GlContextFixture.h"
#include "SceneObjectDrawingSysApp.h"
#include "forces/ControlPoint.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/HandDrawnData.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaDisplaySystem.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int c_nPointViewSize = 128;

class CPointDisplaySystem : public OxaDisplaySystem
{
    public:
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "PointDisplaySystem"; }
        bool IsHandDrawingActive() override { return m_bHandDrawing; }
        bool m_bHandDrawing = false;
};

// The pixels of one sprite colour and their extent.
struct SSpritePixels
{
        int m_nCount = 0;
        int m_nMinX = c_nPointViewSize, m_nMaxX = -1, m_nMinY = c_nPointViewSize, m_nMaxY = -1;
        int Width() const { return m_nMaxX - m_nMinX + 1; }
};

class ControlPointDrawing : public CGlSizedFramebufferFixture
{
    protected:
        ControlPointDrawing() : CGlSizedFramebufferFixture(c_nPointViewSize, c_nPointViewSize, true) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            m_sysApp.SetActiveDisplaySystem(&m_display);
        }

        // Draws the points over black, seen along -Z in an orthographic view fHalf units to each side.
        void DrawPoints(CControlPointSequence& points, float fHalf, const char* szStep)
        {
            glViewport(0, 0, c_nPointViewSize, c_nPointViewSize);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-fHalf, fHalf, -fHalf, fHalf, -100.0, 100.0);
            glGetDoublev(GL_PROJECTION_MATRIX, m_sView.m_adProjection);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glGetDoublev(GL_MODELVIEW_MATRIX, m_sView.m_adModelView);
            m_sView.m_nViewportWidth = m_sView.m_nViewportHeight = c_nPointViewSize;
            m_sView.m_vecCameraRight = OxaVec3(1, 0, 0);
            m_sView.m_vecCameraUp = OxaVec3(0, 1, 0);
            for (size_t i = 0; i < points.size(); ++i)
                points[i].Draw(0, 0, &m_sView, false);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << szStep;
            SaveFrame(szStep);
            m_vecPixels.resize(c_nPointViewSize * c_nPointViewSize * 4);
            glReadPixels(0, 0, c_nPointViewSize, c_nPointViewSize, GL_RGBA, GL_UNSIGNED_BYTE, m_vecPixels.data());
        }
        // The pixels within 40 of the colour in every channel, inside the column band [nX0, nX1).
        SSpritePixels Pixels(int r, int g, int b, int nX0 = 0, int nX1 = c_nPointViewSize) const
        {
            SSpritePixels s;
            for (int y = 0; y < c_nPointViewSize; ++y)
                for (int x = nX0; x < nX1; ++x)
                {
                    const unsigned char* p = &m_vecPixels[static_cast<size_t>(y * c_nPointViewSize + x) * 4];
                    if (std::abs(p[0] - r) > 40 || std::abs(p[1] - g) > 40 || std::abs(p[2] - b) > 40)
                        continue;
                    ++s.m_nCount;
                    s.m_nMinX = std::min(s.m_nMinX, x);
                    s.m_nMaxX = std::max(s.m_nMaxX, x);
                    s.m_nMinY = std::min(s.m_nMinY, y);
                    s.m_nMaxY = std::max(s.m_nMaxY, y);
                }
            return s;
        }
        // Any pixel that is not black.
        int Lit() const
        {
            int n = 0;
            for (size_t i = 0; i < m_vecPixels.size(); i += 4)
                n += m_vecPixels[i] > 30 || m_vecPixels[i + 1] > 30 || m_vecPixels[i + 2] > 30 ? 1 : 0;
            return n;
        }

        CSceneObjectDrawingSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CPointDisplaySystem m_display;
        SViewportCamera m_sView;
        CBranchNode m_owner;
        std::vector<unsigned char> m_vecPixels;
};

// A main point on the left, its outgoing handle to the right of it (the first four points of a spine; the last
// three far outside the view).
std::vector<OxaVec3> DrawingSpine(float fUnit)
{
    return {OxaVec3(-0.5f * fUnit, 0, 0), OxaVec3(0.4f * fUnit, 0, 0), OxaVec3(50 * fUnit, 0, 0),
            OxaVec3(60 * fUnit, 0, 0)};
}
} // namespace

TEST_F(ControlPointDrawing, SpritesKeepTheirPixelSizeAndShowTheirState)
{
    for (float fHalf : {2.0f, 40.0f})
    {
        CControlPointSequence points(&m_owner, nullptr, DrawingSpine(fHalf / 2.0f));
        DrawPoints(points, fHalf, fHalf < 10.0f ? ".near" : ".far");
        // The main point, left of the middle: a green disc about 20 pixels across.
        const SSpritePixels green = Pixels(0, 255, 0, 0, c_nPointViewSize / 2);
        EXPECT_GE(green.Width(), 12) << fHalf;
        EXPECT_LE(green.Width(), 21) << fHalf;
        EXPECT_NEAR((green.m_nMinX + green.m_nMaxX) / 2.0, c_nPointViewSize * 0.375, 1.5) << fHalf;
        // The handle, right of the middle: light green, three quarters of that.
        const SSpritePixels handle = Pixels(191, 255, 191, c_nPointViewSize / 2, c_nPointViewSize);
        EXPECT_GE(handle.Width(), 9) << fHalf;
        EXPECT_LE(handle.Width(), 16) << fHalf;
        EXPECT_LT(handle.Width(), green.Width()) << fHalf;
        // The white line between them, in the middle of the picture.
        EXPECT_GT(Pixels(255, 255, 255, c_nPointViewSize / 2 - 4, c_nPointViewSize / 2 + 4).m_nCount, 4) << fHalf;
    }

    CControlPointSequence points(&m_owner, nullptr, DrawingSpine(1.0f));
    points[0].SetSelected(true);
    DrawPoints(points, 2.0f, ".selected");
    EXPECT_GT(Pixels(255, 255, 0, 0, c_nPointViewSize / 2).m_nCount, 60) << "the main point in yellow";
    EXPECT_GT(Pixels(255, 255, 0, c_nPointViewSize / 2, c_nPointViewSize).m_nCount, 30) << "its handle in yellow";
    EXPECT_EQ(Pixels(0, 255, 0).m_nCount, 0);

    // Beauty render: nothing.
    m_sysApp.m_bBeautyRender = true;
    DrawPoints(points, 2.0f, ".beauty");
    EXPECT_EQ(Lit(), 0);
}

TEST_F(ControlPointDrawing, WhileDrawingByHandOnlyTheLastPointShows)
{
    m_owner.m_pHandDrawn = new SHandDrawnData();
    m_owner.m_pHandDrawn->TransformedControlPoints.assign(4, OxaVec3());
    CControlPointSequence points(&m_owner, nullptr,
                                 {OxaVec3(-1.5f, 0, 0), OxaVec3(-1, 0, 0), OxaVec3(-0.5f, 0, 0), OxaVec3(1.0f, 0, 0)});
    m_display.m_bHandDrawing = true;
    DrawPoints(points, 2.0f, ".hand-drawing");
    const SSpritePixels white = Pixels(255, 255, 255);
    EXPECT_GE(white.Width(), 30);
    EXPECT_LE(white.Width(), 41);
    EXPECT_GT(white.m_nMinX, c_nPointViewSize / 2) << "only the last point, right of the middle";
    // No main point or handle colour anywhere: every lit pixel is grey to white.
    int nTinted = 0;
    for (size_t i = 0; i < m_vecPixels.size(); i += 4)
        nTinted += m_vecPixels[i + 1] - m_vecPixels[i] > 30 || m_vecPixels[i + 1] - m_vecPixels[i + 2] > 30 ? 1 : 0;
    EXPECT_EQ(nTinted, 0);
}

TEST_F(ControlPointDrawing, LeavesTheGlStateAsItWas)
{
    CControlPointSequence points(&m_owner, nullptr, DrawingSpine(1.0f));
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glLineWidth(1.0f);
    DrawPoints(points, 2.0f, ".state");
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLboolean bDepthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthMask);
    EXPECT_EQ(bDepthMask, GL_TRUE);
    GLdouble adRange[2] = {-1, -1};
    glGetDoublev(GL_DEPTH_RANGE, adRange);
    EXPECT_EQ(adRange[0], 0.0);
    EXPECT_EQ(adRange[1], 1.0);
    GLint nTexture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &nTexture);
    EXPECT_EQ(nTexture, 0);
    GLfloat fLine = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &fLine);
    EXPECT_EQ(fLine, 1.0f);
    glDisable(GL_LIGHTING);
}
