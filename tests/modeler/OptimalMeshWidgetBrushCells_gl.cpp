// Which cells a brush stamp reaches, exactly: a colour stroke weighs each cell corner 1 within (1 - falloff) of the
// radius and (1 - (d - inner) / (outer - inner))^2 out to (1 + falloff) of it, keeping the largest weight; a mask
// stroke sets each cell whose centre lies within the radius. Stamps at the image's corners reach its first and
// last rows and columns, and a stroke with a brush under a pixel across still leaves no gap.
#include <GL/glew.h>

#include "OptimalMeshViewHost.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr size_t c_nSide = 16;

class OptimalMeshWidgetBrushCellsGl : public COptimalMeshViewTest<>
{
    protected:
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE(COptimalMeshViewTest::SetUp());
            SCutoutEditorState& s = m_view.m_sState;
            s.m_fBrushScreenSize = 1.0f;
            s.m_vecColors.assign(c_nSide * c_nSide, 0xffffffffu);
        }
};

const float c_afCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
} // namespace

TEST_F(OptimalMeshWidgetBrushCellsGl, ColourStampWeighsEveryCellItReachesUpToTheEdges)
{
    SCutoutEditorState& s = m_view.m_sState;
    s.m_fBrushSize = 30.0f;
    s.m_fBrushFalloff = 0.5f;
    const float r = m_view.BrushRadius();
    const float ri = 0.5f * r;
    const float ro = 1.5f * r;
    for (const auto& afCorner : c_afCorners)
    {
        SCOPED_TRACE(testing::Message() << afCorner[0] << ", " << afCorner[1]);
        s.m_vecStrokeWeights.clear();
        const OxaVec3 c = ViewToScreen(afCorner[0], afCorner[1]);
        m_view.PaintStroke(c, c);
        ASSERT_EQ(s.m_vecStrokeWeights.size(), c_nSide * c_nSide);
        int nRamp = 0;
        int nEdge = 0;
        for (size_t row = 0; row < c_nSide; ++row)
            for (size_t col = 0; col < c_nSide; ++col)
            {
                const OxaVec3 t = ViewToScreen(float(col) / float(c_nSide), float(row) / float(c_nSide));
                const float d = std::hypot(t.x - c.x, t.y - c.y);
                const float fRamp = 1.0f - (d - ri) / (ro - ri);
                const float fExpected = d < ri ? 1.0f : (d < ro ? fRamp * fRamp : 0.0f);
                nRamp += d >= ri && d < ro;
                nEdge += fExpected > 0.0f && (row == c_nSide - 1 || col == c_nSide - 1);
                EXPECT_NEAR(s.m_vecStrokeWeights[row * c_nSide + col], fExpected, 1e-5f) << row << " " << col;
            }
        // The fixture shows what it claims: cells on the falloff ramp, and the last row or column reached from a
        // far corner.
        EXPECT_GE(nRamp, 2);
        if (afCorner[0] == 1.0f || afCorner[1] == 1.0f)
        {
            EXPECT_GT(nEdge, 0);
        }
    }
}

TEST_F(OptimalMeshWidgetBrushCellsGl, MaskStampSetsTheCellsWhoseCentresItCoversUpToTheEdges)
{
    SCutoutEditorState& s = m_view.m_sState;
    s.m_fBrushSize = 30.0f;
    const float r = m_view.BrushRadius();
    for (const auto& afCorner : c_afCorners)
    {
        SCOPED_TRACE(testing::Message() << afCorner[0] << ", " << afCorner[1]);
        s.m_vecMask.assign(c_nSide * c_nSide, true);
        const OxaVec3 c = ViewToScreen(afCorner[0], afCorner[1]);
        m_view.PaintMask(false, c, c);
        int nCleared = 0;
        for (size_t row = 0; row < c_nSide; ++row)
            for (size_t col = 0; col < c_nSide; ++col)
            {
                const OxaVec3 t =
                    ViewToScreen((float(col) + 0.5f) / float(c_nSide), (float(row) + 0.5f) / float(c_nSide));
                const bool bCovered = std::hypot(t.x - c.x, t.y - c.y) < r;
                nCleared += bCovered;
                EXPECT_EQ(s.m_vecMask[row * c_nSide + col], !bCovered) << row << " " << col;
            }
        EXPECT_GE(nCleared, 3);
    }
}

// A brush well under a pixel across, drawn along the row of cell corners at v = 1/2: every corner on that row is
// weighed fully, nothing off it.
TEST_F(OptimalMeshWidgetBrushCellsGl, ThinBrushStrokeLeavesNoGapAlongItsPath)
{
    SCutoutEditorState& s = m_view.m_sState;
    s.m_fBrushSize = 0.6f / float(m_view.devicePixelRatioF());
    s.m_fBrushFalloff = 0.0f;
    s.m_vecStrokeWeights.clear();
    m_view.PaintStroke(ViewToScreen(0.0f, 0.5f), ViewToScreen(1.0f, 0.5f));
    ASSERT_EQ(s.m_vecStrokeWeights.size(), c_nSide * c_nSide);
    for (size_t row = 0; row < c_nSide; ++row)
        for (size_t col = 0; col < c_nSide; ++col)
            EXPECT_EQ(s.m_vecStrokeWeights[row * c_nSide + col], row == c_nSide / 2 ? 1.0f : 0.0f)
                << row << " " << col;
}

// A mask stroke shorter than the radius takes one step (k = 1): its two stamps sit at its ends. The middle cell lies
// 0.93 of the radius beside the stroke's middle, within the radius of the segment but 1.05 of it from either end,
// and keeps its bit.
TEST_F(OptimalMeshWidgetBrushCellsGl, ShortMaskStrokeStampsAtItsTwoEndsOnly)
{
    SCutoutEditorState& s = m_view.m_sState;
    s.m_fBrushSize = 30.0f;
    const float r = m_view.BrushRadius();
    const size_t nMiddle = c_nSide / 2;
    const OxaVec3 c = ViewToScreen((float(nMiddle) + 0.5f) / float(c_nSide), (float(nMiddle) + 0.5f) / float(c_nSide));
    const OxaVec3 a(c.x - 0.495f * r, c.y - 0.93f * r, 0.0f);
    const OxaVec3 b(c.x + 0.495f * r, c.y - 0.93f * r, 0.0f);
    s.m_vecMask.assign(c_nSide * c_nSide, true);
    m_view.PaintMask(false, a, b);
    int nOnlyFromStart = 0;
    for (size_t row = 0; row < c_nSide; ++row)
        for (size_t col = 0; col < c_nSide; ++col)
        {
            const OxaVec3 t = ViewToScreen((float(col) + 0.5f) / float(c_nSide), (float(row) + 0.5f) / float(c_nSide));
            const bool bFromStart = std::hypot(t.x - a.x, t.y - a.y) < r;
            const bool bFromEnd = std::hypot(t.x - b.x, t.y - b.y) < r;
            nOnlyFromStart += bFromStart && !bFromEnd;
            EXPECT_EQ(s.m_vecMask[row * c_nSide + col], !(bFromStart || bFromEnd)) << row << " " << col;
        }
    EXPECT_TRUE(s.m_vecMask[nMiddle * c_nSide + nMiddle]);
    EXPECT_GE(nOnlyFromStart, 1);
}

// A colour stroke shorter than the brush takes one step as well: with no falloff every cell corner within the
// radius of either end weighs 1, the end's own included.
TEST_F(OptimalMeshWidgetBrushCellsGl, ShortColourStrokeStampsAtBothEnds)
{
    SCutoutEditorState& s = m_view.m_sState;
    s.m_fBrushSize = 30.0f;
    s.m_fBrushFalloff = 0.0f;
    s.m_vecStrokeWeights.clear();
    const float r = m_view.BrushRadius();
    const OxaVec3 a = ViewToScreen(0.5f, 0.5f);
    const OxaVec3 b(a.x + 0.9f * r, a.y, 0.0f);
    m_view.PaintStroke(a, b);
    ASSERT_EQ(s.m_vecStrokeWeights.size(), c_nSide * c_nSide);
    int nOnlyFromEnd = 0;
    for (size_t row = 0; row < c_nSide; ++row)
        for (size_t col = 0; col < c_nSide; ++col)
        {
            const OxaVec3 t = ViewToScreen(float(col) / float(c_nSide), float(row) / float(c_nSide));
            const bool bFromStart = std::hypot(t.x - a.x, t.y - a.y) < r;
            const bool bFromEnd = std::hypot(t.x - b.x, t.y - b.y) < r;
            nOnlyFromEnd += bFromEnd && !bFromStart;
            EXPECT_EQ(s.m_vecStrokeWeights[row * c_nSide + col], bFromStart || bFromEnd ? 1.0f : 0.0f)
                << row << " " << col;
        }
    EXPECT_GE(nOnlyFromEnd, 1);
}
