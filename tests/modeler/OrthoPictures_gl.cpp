// Whole frames of the 3D view through its plane views, 256 x 256, each kept with SaveTestArtifact: a solid
// 4 x 1 x 10 box standing off the origin where the XZ and YZ views' axes put it, and the selection rectangle being
// dragged over it.
#include <GL/glew.h>

#include "DisplaySystemTestKit.h"
#include "GlContextFixture.h"
#include "TestDisplayObject.h"
#include "WhiteBoxObject.h"
#include "oxacommon/OxaGrid.h"
#include "tree_window/3d_display_system/OrthoProjection.h"
#include "tree_window/3d_display_system/ProjectionMatrices.h"
#include "widgets/DisplaySystemWidget.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int c_nPlaneViewSize = 256;
const OxaVec3 c_vecPlaneBoxMin(1.0f, 1.5f, 0.0f);
const OxaVec3 c_vecPlaneBoxMax(5.0f, 2.5f, 10.0f);


// Pixels from the lower left whose colour passes the test: their bounding rectangle, right and top inclusive.
struct SPlanePixelRect
{
        int m_nLeft = c_nPlaneViewSize;
        int m_nBottom = c_nPlaneViewSize;
        int m_nRight = -1;
        int m_nTop = -1;
};

class OrthoPicturesGl : public CGlSizedFramebufferFixture
{
    protected:
        OrthoPicturesGl() : CGlSizedFramebufferFixture(c_nPlaneViewSize, c_nPlaneViewSize) {}
        void SetUp() override
        {
            CGlSizedFramebufferFixture::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            CDisplaySystemWidget::ms_nDrawableWidth = c_nPlaneViewSize;
            CDisplaySystemWidget::ms_nDrawableHeight = c_nPlaneViewSize;
            m_view.Resize(c_nPlaneViewSize, c_nPlaneViewSize);
            m_view.m_eLayout = C3dDisplaySystem::LO_SINGLE;
            m_view.m_eShowLabels = 2; // no viewport label over the picture
            m_view.m_bShowGround = false;
            for (OxaGrid* pGrid : m_view.m_apGrids)
                pGrid->GetDef()->m_bEnableRendering = false;
            m_view.AddObject(&m_box);
            m_sysApp.Clear();
        }
        void TearDown() override
        {
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
            m_view.RemoveObject(&m_box);
            m_view.ReleaseGraphics();
            CGlSizedFramebufferFixture::TearDown();
        }
        // The single viewport shows the plane view of the type on 16 pixels a unit, (-2, -2) at the lower left.
        COrthoProjection* ShowPlane(int nType)
        {
            const int nPosition = m_view.m_nSingleViewport;
            m_view.ChangeProjection(nPosition, nType);
            auto* pPlane = dynamic_cast<COrthoProjection*>(m_view.m_apProjections[nPosition]);
            EXPECT_NE(pPlane, nullptr);
            m_view.m_apGrids[nPosition]->GetDef()->m_cView = {-2, -2, 14, 14};
            return pPlane;
        }
        template <typename Fn> SPlanePixelRect DrawAndFind(const char* szSuffix, Fn fnTest)
        {
            m_view.Draw();
            SaveFrame(szSuffix);
            std::vector<std::array<unsigned char, 4>> vecPixels(size_t(c_nPlaneViewSize) * c_nPlaneViewSize);
            glReadPixels(0, 0, c_nPlaneViewSize, c_nPlaneViewSize, GL_RGBA, GL_UNSIGNED_BYTE, vecPixels.data());
            SPlanePixelRect rect;
            for (int y = 0; y < c_nPlaneViewSize; ++y)
                for (int x = 0; x < c_nPlaneViewSize; ++x)
                    if (fnTest(vecPixels[size_t(y) * c_nPlaneViewSize + x]))
                    {
                        rect.m_nLeft = std::min(rect.m_nLeft, x);
                        rect.m_nRight = std::max(rect.m_nRight, x);
                        rect.m_nBottom = std::min(rect.m_nBottom, y);
                        rect.m_nTop = std::max(rect.m_nTop, y);
                    }
            return rect;
        }
        static bool IsWhite(const std::array<unsigned char, 4>& aucPixel)
        {
            return aucPixel[0] > 250 && aucPixel[1] > 250 && aucPixel[2] > 250;
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
        CViewTestOwner m_owner;
        C3dDisplaySystem m_view{&m_owner, &m_owner.GetModel()};
        CWhiteBoxObject m_box{c_vecPlaneBoxMin, c_vecPlaneBoxMax};
};

// The world rectangle (u0, v0) - (u1, v1) in pixels of the view above: the first lit pixel at 16 (u + 2), the last
// one before 16 (u1 + 2).
#define EXPECT_PIXEL_RECT(actual, u0, v0, u1, v1)                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        const SPlanePixelRect sFound = (actual);                                                                       \
        EXPECT_NEAR(sFound.m_nLeft, 16.0f * ((u0) + 2.0f), 1.0f);                                                      \
        EXPECT_NEAR(sFound.m_nRight + 1, 16.0f * ((u1) + 2.0f), 1.0f);                                                 \
        EXPECT_NEAR(sFound.m_nBottom, 16.0f * ((v0) + 2.0f), 1.0f);                                                    \
        EXPECT_NEAR(sFound.m_nTop + 1, 16.0f * ((v1) + 2.0f), 1.0f);                                                   \
    } while (false)
} // namespace

TEST_F(OrthoPicturesGl, TheBoxLiesWhereEachPlaneViewPutsItsAxes)
{
    // Seen along +y: x to the right, z up.
    ShowPlane(CProjection::eXZPlane);
    EXPECT_PIXEL_RECT(DrawAndFind(".XZ", IsWhite), 1.0f, 0.0f, 5.0f, 10.0f);
    EXPECT_TRUE(m_view.m_apCameras[m_view.m_nSingleViewport]->m_bOrthographic);

    // Seen along -x: y to the right, z up.
    ShowPlane(CProjection::eYZPlane);
    EXPECT_PIXEL_RECT(DrawAndFind(".YZ", IsWhite), 1.5f, 0.0f, 2.5f, 10.0f);

    // Seen from above: x to the right, y up.
    ShowPlane(CProjection::eXYPlane);
    EXPECT_PIXEL_RECT(DrawAndFind(".XY", IsWhite), 1.0f, 1.5f, 5.0f, 2.5f);
    EXPECT_TRUE(m_sysApp.GetPrints().empty()) << m_sysApp.GetPrintedText();
}

TEST_F(OrthoPicturesGl, TheSelectionRectangleIsDrawnWhileTheMouseDragsIt)
{
    COrthoProjection* pPlane = ShowPlane(CProjection::eXZPlane);
    ASSERT_NE(pPlane, nullptr);
    m_view.Draw(); // the view learns its size
    m_sysApp.Hold(true, false, false);
    bool bRebase = false;
    pPlane->LeftButtonDown(20, 30, nullptr, true);
    pPlane->MouseMove(200, 220, 180, 190, nullptr, true, &bRebase);
    // A one-pixel line on pixel boundaries may come out at half strength over the black halo under it.
    auto isYellow = [](const std::array<unsigned char, 4>& aucPixel) {
        return aucPixel[0] > 90 && aucPixel[1] > 90 && aucPixel[2] < 40 && std::abs(aucPixel[0] - aucPixel[1]) < 30;
    };
    const SPlanePixelRect sOutline = DrawAndFind(".Dragging", isYellow);
    EXPECT_NEAR(sOutline.m_nLeft, 20, 1);
    EXPECT_NEAR(sOutline.m_nRight, 200, 1);
    EXPECT_NEAR(sOutline.m_nBottom, 30, 1);
    EXPECT_NEAR(sOutline.m_nTop, 220, 1);

    // Released, the rectangle is gone and the box stays where it was.
    m_sysApp.Hold(false, false, false);
    pPlane->LeftButtonUp(200, 220, nullptr, true);
    EXPECT_EQ(DrawAndFind(".Released", isYellow).m_nRight, -1);
    EXPECT_PIXEL_RECT(DrawAndFind(".Box", IsWhite), 1.0f, 0.0f, 5.0f, 10.0f);
}

TEST_F(OrthoPicturesGl, APickProjectionNarrowsTheViewToSixPixelsAroundTheMouse)
{
    COrthoProjection* pPlane = ShowPlane(CProjection::eYZPlane);
    ASSERT_NE(pPlane, nullptr);
    pPlane->SetViewportSize(c_nPlaneViewSize, c_nPlaneViewSize);
    pPlane->SetExtents(OxaBox(OxaVec3(-3, -1, -1), OxaVec3(2, 1, 1)));
    ASSERT_FLOAT_EQ(pPlane->m_fDepth, 12.0f);
    pPlane->SetMousePosition(64, 192);
    const int anViewport[4] = {16, 8, 200, 240};
    glViewport(anViewport[0], anViewport[1], anViewport[2], anViewport[3]);
    pPlane->Apply(true);
    const SViewportCamera& view = *m_view.m_apCameras[m_view.m_nSingleViewport];

    // The grid's view between -12 and 12 in the drawing projection.
    const double adOrtho[16] = {2.0 / 16, 0, 0, 0, 0, 2.0 / 16, 0, 0, 0, 0, -2.0 / 24, 0, -12.0 / 16, -12.0 / 16, 0, 1};
    double adPick[16];
    PickMatrix(64 + 16, 192 + 8, 6, 6, anViewport, adPick);
    double adExpected[16];
    MultiplyMatrices(adPick, adOrtho, adExpected);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(view.m_adProjection[i], adOrtho[i], 1e-6) << i;
        EXPECT_NEAR(view.m_adPickProjection[i], adExpected[i], 1e-5) << i;
    }
    // The model-view turns y to the right, z up and x toward the viewer.
    const double adRotation[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view.m_adModelView[i], adRotation[i], 1e-6) << i;
    EXPECT_TRUE(view.m_bOrthographic);

    // Drawing without picking takes the drawing projection for picks too.
    pPlane->Apply(false);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(view.m_adPickProjection[i], adOrtho[i], 1e-6) << i;

    // A view that has no extents yet picks through the grid's clip (100 by default) rather than no depth at all.
    OxaGrid grid;
    SViewportCamera record;
    CXYPlane fresh(&grid, &record);
    ASSERT_EQ(fresh.m_fDepth, 0.0f);
    while (glGetError() != GL_NO_ERROR)
    {
    }
    fresh.Apply(true);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_NEAR(record.m_adPickProjection[10], -2.0 / 200, 1e-9);
}
