// The sketch canvas's stroke logic without a display: where a press lands in sketch space, which stroke it
// snaps to, how a drag grows a stroke and a release finishes it, and how panning and the wheel move the view.
#include "sketch/SketchStrokes.h"

#include <QSize>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A canvas of 1000 x 1000 pixels on the view (-50, -50) to (50, 50): a tenth of a unit per pixel.
class SketchStrokes : public ::testing::Test
{
    protected:
        SketchStrokes()
        {
            m_cStrokes.Resize(1000, 1000);
            m_cStrokes.m_cGrid.GetDef()->m_cView = {-50.0f, -50.0f, 50.0f, 50.0f};
        }

        float PixelX(float x) const { return (x + 50.0f) * 10.0f; }
        float PixelY(float y) const { return 1000.0f - (y + 50.0f) * 10.0f; }
        // As with a real mouse, the pointer arrives (hover) before it presses.
        void Press(float x, float y)
        {
            Hover(x, y);
            m_cStrokes.Press(PixelX(x), PixelY(y), 1000, true);
        }
        bool Drag(float x, float y) { return m_cStrokes.Move(PixelX(x), PixelY(y), 1000, true, false, false); }
        void Hover(float x, float y) { m_cStrokes.Move(PixelX(x), PixelY(y), 1000, false, false, false); }
        // A stroke through the points in sketch space, finished by a release.
        SSketchStroke* Draw(const std::vector<OxaVec2>& vecPoints)
        {
            Press(vecPoints.front().x, vecPoints.front().y);
            SSketchStroke* pStroke = m_cStrokes.m_pCurrentStroke;
            for (size_t i = 1; i < vecPoints.size(); ++i)
                Drag(vecPoints[i].x, vecPoints[i].y);
            m_cStrokes.Release();
            return pStroke;
        }

        CSketchStrokes m_cStrokes;
};
} // namespace

TEST_F(SketchStrokes, TheGroundLineAndPixelMapping)
{
    const SSketchStroke& ground = m_cStrokes.m_cGround;
    ASSERT_EQ(ground.m_vecPoints.size(), 2u);
    EXPECT_EQ(ground.m_vecPoints[0].m_vecPosition.x, -10.0f);
    EXPECT_EQ(ground.m_vecPoints[1].m_vecPosition.x, 10.0f);
    EXPECT_EQ(ground.m_fLength, 20.0f);
    EXPECT_EQ(ground.m_nAttachSegment, -1);
    // y grows upwards: the bottom-left pixel is the view's minimum corner.
    const OxaVec2 corner = m_cStrokes.WindowToSketch(0.0f, 1000.0f, 1000);
    EXPECT_FLOAT_EQ(corner.x, -50.0f);
    EXPECT_FLOAT_EQ(corner.y, -50.0f);
    // A viewport of no size maps everything onto the minimum corner instead of dividing by nothing.
    CSketchStrokes empty;
    empty.Resize(0, 0);
    const OxaVec2 mapped = empty.WindowToSketch(30.0f, 40.0f, 0);
    EXPECT_TRUE(std::isfinite(mapped.x) && std::isfinite(mapped.y));
}

TEST_F(SketchStrokes, TrunkAttachValueIsTheDistanceFromTheMiddleOfTheGround)
{
    const struct
    {
            float x;
            float fAttach;
    } aCases[] = {{5.0f, 0.5f}, {-10.0f, 1.0f}, {10.0f, 1.0f}, {0.0f, 0.0f}, {-5.0f, 0.5f}};
    for (const auto& c : aCases)
    {
        SSketchStroke* pStroke = Draw({{c.x, 0.0f}, {c.x, 5.0f}});
        ASSERT_NE(pStroke, nullptr) << c.x;
        EXPECT_NEAR(pStroke->m_fAttachValue, c.fAttach, 1e-5f) << c.x;
        EXPECT_EQ(pStroke->m_nLevel, 1);
        EXPECT_EQ(pStroke->m_pParent, &m_cStrokes.m_cGround);
    }
    // A press farther than one unit from every stroke starts nothing.
    Press(0.0f, 3.0f + 10.0f);
    EXPECT_EQ(m_cStrokes.m_pCurrentStroke, nullptr);
}

TEST_F(SketchStrokes, AClickMakesAOneSampleStrokeThatLaterStrokesStartOnAtParameterZero)
{
    SSketchStroke* pDot = Draw({{2.0f, 0.5f}});
    ASSERT_NE(pDot, nullptr);
    ASSERT_EQ(pDot->m_vecPoints.size(), 1u);
    EXPECT_EQ(pDot->m_fLength, 0.0f);
    EXPECT_EQ(pDot->m_vecPoints[0].m_fParameter, 0.0f);
    // The dot sits on the ground where it was snapped, not where the mouse was.
    EXPECT_FLOAT_EQ(pDot->m_vecPoints[0].m_vecPosition.y, 0.0f);

    // Straight above the dot the ground is as near as the dot: the dot, met later, wins.
    SSketchStroke* pChild = Draw({{2.0f, 0.9f}, {2.0f, 5.0f}});
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(pChild->m_pParent, pDot);
    EXPECT_EQ(pChild->m_fAttachValue, 0.0f);
    EXPECT_EQ(pChild->m_nLevel, 2);
}

TEST_F(SketchStrokes, SamplesAreMoreThanOneUnitApartAndAQuickMoveAddsOne)
{
    Press(0.0f, 0.0f);
    SSketchStroke* pStroke = m_cStrokes.m_pCurrentStroke;
    ASSERT_NE(pStroke, nullptr);
    Drag(0.0f, 0.9f);
    Drag(0.0f, 1.0f);
    EXPECT_EQ(pStroke->m_vecPoints.size(), 1u) << "a move of one unit or less adds nothing";
    Drag(0.0f, 25.0f);
    ASSERT_EQ(pStroke->m_vecPoints.size(), 2u) << "a long move adds one sample, at the mouse";
    EXPECT_NEAR(m_cStrokes.m_cGrid.GetDef()->m_vecMouse.y, 25.0f, 1e-4f) << "the grid knows the mouse";
    EXPECT_NEAR(pStroke->m_vecPoints[1].m_vecPosition.y, 25.0f, 1e-4f);
    // The new sample's normal is to the right of the drawing direction.
    EXPECT_NEAR(pStroke->m_vecPoints[1].m_vecNormal.x, 1.0f, 1e-5f);
    EXPECT_NEAR(pStroke->m_vecPoints[1].m_vecNormal.y, 0.0f, 1e-5f);
    // Arc lengths and parameters appear at the release: the parameter runs from 0 to 1.
    m_cStrokes.Release();
    EXPECT_EQ(m_cStrokes.m_pCurrentStroke, nullptr);
    EXPECT_NEAR(pStroke->m_fLength, 25.0f, 1e-3f);
    EXPECT_FLOAT_EQ(pStroke->m_vecPoints.back().m_fParameter, 1.0f);
    EXPECT_EQ(pStroke->m_vecSmooth.size(), 2u);
    EXPECT_EQ(pStroke->m_vecHalfSmooth.size(), 2u);
}

TEST_F(SketchStrokes, SmoothingKeepsShortStrokesAndEndsAndAveragesTheMiddle)
{
    const std::vector<OxaVec2> vecFour = {{0, 0}, {1, 3}, {2, -3}, {3, 0}};
    const std::vector<OxaVec2> vecSmoothFour = CSketchStrokes::SmoothStroke(vecFour);
    for (size_t i = 0; i < vecFour.size(); ++i)
    {
        EXPECT_EQ(vecSmoothFour[i].x, vecFour[i].x);
        EXPECT_EQ(vecSmoothFour[i].y, vecFour[i].y);
    }
    // Ten samples: window of two either side, weights falling over the first and last three.
    std::vector<OxaVec2> vecZigzag;
    for (int i = 0; i < 10; ++i)
        vecZigzag.push_back({static_cast<float>(i), i % 2 == 0 ? 1.0f : -1.0f});
    const std::vector<OxaVec2> vecSmooth = CSketchStrokes::SmoothStroke(vecZigzag);
    EXPECT_EQ(vecSmooth.front().y, vecZigzag.front().y);
    EXPECT_EQ(vecSmooth.back().y, vecZigzag.back().y);
    // Index 4 lies in the unweighted middle: the mean of indices 2 to 6.
    EXPECT_NEAR(vecSmooth[4].y, (1 - 1 + 1 - 1 + 1) / 5.0f, 1e-6f);
    EXPECT_NEAR(vecSmooth[4].x, 4.0f, 1e-6f);
}

TEST_F(SketchStrokes, EqualSnapDistancesGoToTheLaterStrokeInDepthFirstOrder)
{
    SSketchStroke* pFirst = Draw({{-0.5f, 0.0f}, {-0.5f, 5.0f}, {-0.5f, 10.0f}});
    SSketchStroke* pSecond = Draw({{0.5f, 0.0f}, {0.5f, 5.0f}, {0.5f, 10.0f}});
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(m_cStrokes.m_cGround.m_vecChildren.size(), 2u);
    Hover(0.0f, 7.0f);
    EXPECT_EQ(m_cStrokes.m_pSnapStroke, pSecond);
    EXPECT_NEAR(m_cStrokes.m_fSnapParameter, 0.7f, 1e-3f);
    // A child of the first stroke comes after its parent in depth-first order.
    SSketchStroke* pChild = Draw({{-0.5f, 6.0f}, {-3.0f, 6.0f}, {-6.0f, 6.0f}});
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(pChild->m_pParent, pFirst);
    EXPECT_EQ(pChild->m_nAttachSegment, 1);
    EXPECT_NEAR(pChild->m_fAttachFraction, 0.2f, 1e-3f);
    Hover(-1.0f, 6.5f);
    EXPECT_EQ(m_cStrokes.m_pSnapStroke, pChild);
}

TEST_F(SketchStrokes, ReversePreferencesFlipPanAndWheel)
{
    const SGridRect start = m_cStrokes.m_cGrid.GetDef()->m_cView;
    const auto pan = [&](bool bReverse) {
        m_cStrokes.m_cGrid.GetDef()->m_cView = start;
        m_cStrokes.Press(500.0f, 500.0f, 1000, false); // a middle press: the pan starts here
        m_cStrokes.Move(600.0f, 500.0f, 1000, false, true, bReverse);
        return m_cStrokes.m_cGrid.GetDef()->m_cView.x0 - start.x0;
    };
    // The drawing follows the mouse: a move right shows what lay to the left.
    EXPECT_NEAR(pan(false), -10.0f, 1e-4f);
    EXPECT_NEAR(pan(true), 10.0f, 1e-4f);

    const auto wheel = [&](bool bReverse) {
        m_cStrokes.m_cGrid.GetDef()->m_cView = start;
        m_cStrokes.Wheel(120, bReverse);
        const SGridRect& v = m_cStrokes.m_cGrid.GetDef()->m_cView;
        return (v.x1 - v.x0) - (start.x1 - start.x0);
    };
    const float fNormal = wheel(false);
    const float fReversed = wheel(true);
    EXPECT_NE(fNormal, 0.0f);
    EXPECT_LT(fNormal * fReversed, 0.0f) << "the same turn zooms the other way";
}

TEST_F(SketchStrokes, TheGridShowsTheGroundAndATreeUpTo100Units)
{
    m_cStrokes.ConfigureGrid();
    const OxaGridDef& grid = *m_cStrokes.m_cGrid.GetDef();
    EXPECT_EQ(grid.m_fDensity, 1.0f);
    EXPECT_EQ(grid.m_nSpacing, 10);
    EXPECT_EQ(grid.m_fZoomThreshhold, 2.0f);
    EXPECT_EQ(grid.m_fScaleUnits, 0.1f);
    EXPECT_EQ(grid.m_fGridDensity, 10.0f);
    EXPECT_EQ(grid.m_vecGridColor.w, 0.05f);
    EXPECT_LE(grid.m_cView.x0, -10.0f);
    EXPECT_GE(grid.m_cView.x1, 10.0f);
    EXPECT_LE(grid.m_cView.y0, -1.0f);
    EXPECT_GE(grid.m_cView.y1, 100.0f);
    // A canvas without width has no aspect yet: the view stays as it was.
    for (const QSize& size : {QSize(0, 100), QSize(100, 0)})
    {
        CSketchStrokes other;
        other.Resize(size.width(), size.height());
        other.ConfigureGrid();
        EXPECT_TRUE(other.m_cGrid.GetDef()->m_cView.IsValid()) << size.width() << "x" << size.height();
    }
}

TEST_F(SketchStrokes, APanOfATooNarrowViewWidensItByTheMissingAmountAndABit)
{
    m_cStrokes.ConfigureGrid();
    OxaGridDef& grid = *m_cStrokes.m_cGrid.GetDef();
    grid.m_cView = {0.0f, 0.0f, 1.0f, 1.0f};
    m_cStrokes.Press(500.0f, 500.0f, 1000, false);
    m_cStrokes.Move(500.0f, 500.0f, 1000, false, true, false);
    EXPECT_NEAR(grid.m_cView.x0, -0.5f - 0.002f, 1e-5f);
    EXPECT_NEAR(grid.m_cView.x1, 1.5f + 0.002f, 1e-5f);
    EXPECT_NEAR(grid.m_cView.y0, -0.5f - 0.002f, 1e-5f);
    EXPECT_NEAR(grid.m_cView.y1, 1.5f + 0.002f, 1e-5f);
    // Only the narrow axis widens (a view below the ground: negative y).
    grid.m_cView = {0.0f, -20.0f, 1.0f, -10.0f};
    m_cStrokes.Move(500.0f, 500.0f, 1000, false, true, false);
    EXPECT_NEAR(grid.m_cView.y1 - grid.m_cView.y0, 10.0f, 1e-4f);
    EXPECT_NEAR(grid.m_cView.x1 - grid.m_cView.x0, 10.0f, 1e-4f) << "widened to 2, then fitted to the square window";
}

// A pan moves the view by the drag over the canvas's size: a canvas without width or height leaves the view
// where it was, and a canvas one pixel high still pans.
TEST_F(SketchStrokes, APanNeedsACanvasWithBothSides)
{
    const SGridRect start = {-50.0f, -50.0f, 50.0f, 50.0f};
    const auto pan = [&](int nWidth, int nHeight, float fDx, float fDy) {
        m_cStrokes.Resize(nWidth, nHeight);
        m_cStrokes.m_cGrid.GetDef()->m_cView = start;
        m_cStrokes.Press(0.0f, 0.0f, nHeight, false);
        m_cStrokes.Move(fDx, fDy, nHeight, false, true, false);
        return m_cStrokes.m_cGrid.GetDef()->m_cView;
    };
    for (const QSize& size : {QSize(1000, 0), QSize(0, 1000), QSize(0, 0)})
    {
        const SGridRect v = pan(size.width(), size.height(), 100.0f, 100.0f);
        EXPECT_EQ(v, start) << size.width() << "x" << size.height();
    }
    const SGridRect v = pan(1000, 1, 100.0f, 0.0f);
    EXPECT_NEAR(v.x0, -60.0f, 1e-3f);
    EXPECT_NEAR(v.x1, 40.0f, 1e-3f);
    EXPECT_EQ(v.y0, start.y0);
}

TEST_F(SketchStrokes, AResizeKeepsTheHeightAndCentreAndTakesTheAspect)
{
    m_cStrokes.m_cGrid.GetDef()->m_cView = {-10.0f, 0.0f, 10.0f, 20.0f};
    m_cStrokes.Resize(2000, 1000);
    const SGridRect& v = m_cStrokes.m_cGrid.GetDef()->m_cView;
    EXPECT_FLOAT_EQ(v.y0, 0.0f);
    EXPECT_FLOAT_EQ(v.y1, 20.0f);
    EXPECT_FLOAT_EQ(v.x0, -20.0f);
    EXPECT_FLOAT_EQ(v.x1, 20.0f);
    m_cStrokes.Resize(0, 0); // no width: taken as square, never a division by zero
    EXPECT_TRUE(m_cStrokes.m_cGrid.GetDef()->m_cView.IsValid());
}
