// The UV area view's transform and drags without OpenGL: the fit of the map, the zoom about the centre and the
// pan limits, hovering, the whole-area drag with clamping, the corner drags under Vertical, Free and Box, presses
// on empty space and the wheel.
#include "mesh_tools/UVMeshTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr float c_fSide = 100.0f; // a square view: texture (u, v) lies at (100 u, 100 v) at zoom 1
constexpr float c_fRadius = 7.0f;

class UVMeshTransform : public ::testing::Test
{
    protected:
        void SetUp() override { UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide); }

        SUVMeshMoveResult Move(float x, float y, bool bLeft = false, bool bMiddle = false)
        {
            return UVMeshMove(m_s, OxaVec3(x, y, 0.0f), bLeft, bMiddle, c_fSide, c_fSide, c_fRadius, false, false);
        }
        // Hover over the point, press the left button there and drag through the given points.
        void Drag(float x, float y, std::initializer_list<std::pair<float, float>> path)
        {
            Move(x, y);
            UVMeshPress(m_s, OxaVec3(x, y, 0.0f), true, false);
            for (const auto& [px, py] : path)
                Move(px, py, true);
            UVMeshRelease(m_s);
        }
        void ExpectCorners(const std::vector<std::pair<float, float>>& expected, float fTolerance = 1e-4f)
        {
            size_t i = 0;
            for (const auto& [x, y] : expected)
            {
                EXPECT_NEAR(m_s.m_aCorners[i].x, x, fTolerance) << "corner " << i;
                EXPECT_NEAR(m_s.m_aCorners[i].y, y, fTolerance) << "corner " << i;
                EXPECT_EQ(m_s.m_aCorners[i].z, 0.0f) << "corner " << i;
                ++i;
            }
        }

        SUVMeshViewState m_s;
};
} // namespace

TEST_F(UVMeshTransform, AtZoomOneThePanIsForcedToZeroAndAMiddleDragKeepsTheMapCentred)
{
    m_s.m_vecPan = OxaVec2(0.3f, -0.2f);
    UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_EQ(m_s.m_vecPan, OxaVec2(0.0f, 0.0f));
    Move(50, 50, false, true);
    Move(80, 70, false, true);
    EXPECT_NE(m_s.m_vecPan, OxaVec2(0.0f, 0.0f)); // the drag pans ...
    UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_EQ(m_s.m_vecPan, OxaVec2(0.0f, 0.0f)); // ... and the paint puts the map back
}

TEST_F(UVMeshTransform, AMapTwiceAsWideAsHighFillsTheWidthAndHalfTheHeightCentred)
{
    const OxaVec2 vecFit = UVMeshFit(256.0f, 128.0f, c_fSide, c_fSide);
    EXPECT_FLOAT_EQ(vecFit.x, 1.0f);
    EXPECT_FLOAT_EQ(vecFit.y, 0.5f);
    UpdateUVMeshTransform(m_s, 256.0f, 128.0f, c_fSide, c_fSide);
    const OxaVec3 vecLow = UVMeshToScreen(m_s, OxaVec3(0, 0, 0));
    const OxaVec3 vecHigh = UVMeshToScreen(m_s, OxaVec3(1, 1, 0));
    EXPECT_FLOAT_EQ(vecLow.x, 0.0f);
    EXPECT_FLOAT_EQ(vecHigh.x, 100.0f);
    EXPECT_FLOAT_EQ(vecLow.y, 25.0f);
    EXPECT_FLOAT_EQ(vecHigh.y, 75.0f);
    // Degenerate maps and views count as square; the inverse reads the mouse back.
    EXPECT_EQ(UVMeshFit(0.0f, 0.0f, c_fSide, c_fSide), OxaVec2(1.0f, 1.0f));
    EXPECT_EQ(UVMeshFit(1.0f, 1.0f, 0.0f, 0.0f), OxaVec2(1.0f, 1.0f));
    const OxaVec3 vecBack = UVMeshToTexture(m_s, OxaVec3(50.0f, 50.0f, 0.0f));
    EXPECT_NEAR(vecBack.x, 0.5f, 1e-6f);
    EXPECT_NEAR(vecBack.y, 0.5f, 1e-6f);
}

TEST_F(UVMeshTransform, AZoomKeepsTheCentreAndThePanStaysWithinItsLimits)
{
    // The wheel: +120 lowers the zoom by 0.12, never below 1.
    m_s.m_fZoom = 2.0f;
    UVMeshWheel(m_s, 120);
    EXPECT_FLOAT_EQ(m_s.m_fZoomChange, -0.12f);
    UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_FLOAT_EQ(m_s.m_fZoom, 1.88f);
    EXPECT_EQ(m_s.m_fZoomChange, 0.0f);
    for (int i = 0; i < 20; ++i)
        UVMeshWheel(m_s, 120);
    UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_EQ(m_s.m_fZoom, 1.0f);

    // Zooming in to 3 about the centre keeps the centre's texture point under it.
    m_s.m_fZoomChange = 2.0f;
    UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_FLOAT_EQ(m_s.m_fZoom, 3.0f);
    const OxaVec3 vecCentre = UVMeshToTexture(m_s, OxaVec3(50.0f, 50.0f, 0.0f));
    EXPECT_NEAR(vecCentre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(vecCentre.y, 0.5f, 1e-5f);
    // A filled axis pans between showing the map's left edge and its right edge, no further.
    m_s.m_vecPan = OxaVec2(5.0f, -5.0f);
    UpdateUVMeshTransform(m_s, 1.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_FLOAT_EQ(m_s.m_vecPan.x, 0.0f);
    EXPECT_FLOAT_EQ(m_s.m_vecPan.y, -2.0f);
    // A map filling half the height at zoom 1.5: t = 0.5, the pan in [(0.5 * -0.5 - 0.25) * 0.5, 0.25 * 0.5].
    SUVMeshViewState s;
    s.m_fZoom = 1.5f;
    s.m_vecPan = OxaVec2(0.0f, 1.0f);
    UpdateUVMeshTransform(s, 2.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_FLOAT_EQ(s.m_vecPan.y, 0.125f);
    s.m_vecPan = OxaVec2(0.0f, -1.0f);
    UpdateUVMeshTransform(s, 2.0f, 1.0f, c_fSide, c_fSide);
    EXPECT_FLOAT_EQ(s.m_vecPan.y, -0.25f);
}

TEST_F(UVMeshTransform, HoverPicksCornersFirstThenTheAreaThenNothing)
{
    m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.6f, 0.2f, 0), OxaVec3(0.6f, 0.6f, 0), OxaVec3(0.2f, 0.6f, 0)};
    const struct
    {
            float x, y;
            int nExpected;
    } aCases[] = {{21, 21, 0},  {66, 20, 1},  {60, 52, -2}, {61, 60, 2}, {20, 59, 3},
                  {40, 40, -2}, {10, 10, -1}, {90, 40, -1}, {13, 20, -1}};
    for (const auto& c : aCases)
    {
        Move(c.x, c.y);
        EXPECT_EQ(m_s.m_nActiveElement, c.nExpected) << c.x << ", " << c.y;
    }
    // A point on an edge is inside; two equal corners make a triangle empty.
    EXPECT_FALSE(IsInUVTriangle(OxaVec3(0.1f, 0.1f, 0), OxaVec3(0, 0, 0), OxaVec3(0, 0, 0), OxaVec3(1, 1, 0)));
    EXPECT_TRUE(IsInUVTriangle(OxaVec3(0.5f, 0.0f, 0), OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(1, 1, 0)));
}

TEST_F(UVMeshTransform, AClampedFreeCornerStaysOnTheEdgeAndComesBackAtOnce)
{
    m_s.m_nEditMode = c_nUVEditFree;
    m_s.m_bClamp = true;
    Move(100, 100);
    ASSERT_EQ(m_s.m_nActiveElement, 2);
    UVMeshPress(m_s, OxaVec3(100, 100, 0), true, false);
    EXPECT_TRUE(Move(130, 120, true).m_bTransformed);
    ExpectCorners({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_NEAR(m_s.m_vecLastMouse.x, 100.0f, 1e-4f); // the next step starts from the corner
    EXPECT_NEAR(m_s.m_vecLastMouse.y, 100.0f, 1e-4f);
    Move(90, 95, true);
    ExpectCorners({{0, 0}, {1, 0}, {0.9f, 0.95f}, {0, 1}});
    UVMeshRelease(m_s);
    EXPECT_FALSE(m_s.m_bDragging);
    EXPECT_EQ(m_s.m_nActiveElement, 2);
}

TEST_F(UVMeshTransform, AClampedAreaDragStopsWhenItsRightmostCornerReachesOne)
{
    m_s.m_bClamp = true;
    m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.6f, 0.2f, 0), OxaVec3(0.6f, 0.6f, 0), OxaVec3(0.2f, 0.6f, 0)};
    Drag(40, 40, {{60, 45}, {90, 50}, {95, 50}});
    ExpectCorners({{0.6f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.7f}, {0.6f, 0.7f}});
    // Down and left it stops at 0; unclamped it leaves the map.
    Drag(80, 50, {{-50, -60}});
    ExpectCorners({{0, 0}, {0.4f, 0}, {0.4f, 0.4f}, {0, 0.4f}});
    m_s.m_bClamp = false;
    Drag(20, 20, {{0, 20}});
    EXPECT_NEAR(m_s.m_aCorners[0].x, -0.2f, 1e-4f);
    // An area wider than the map: the upper limit wins.
    m_s.m_bClamp = true;
    m_s.m_aCorners = {OxaVec3(-0.1f, 0.2f, 0), OxaVec3(1.2f, 0.2f, 0), OxaVec3(1.2f, 0.6f, 0), OxaVec3(-0.1f, 0.6f, 0)};
    Drag(50, 40, {{51, 40}});
    EXPECT_NEAR(m_s.m_aCorners[1].x, 1.0f, 1e-4f);
}

TEST_F(UVMeshTransform, VerticalCornerDragsKeepAnAxisAlignedRectangle)
{
    Drag(100, 100, {{80, 90}});
    ExpectCorners({{0, 0}, {0.8f, 0}, {0.8f, 0.9f}, {0, 0.9f}});
    // Each corner sets its two neighbours' shared coordinates.
    const struct
    {
            int nCorner;
            float x, y;
            std::vector<std::pair<float, float>> expected;
    } aCases[] = {{0, 0.1f, 0.2f, {{0.1f, 0.2f}, {1, 0.2f}, {1, 1}, {0.1f, 1}}},
                  {1, 0.7f, 0.1f, {{0, 0.1f}, {0.7f, 0.1f}, {0.7f, 1}, {0, 1}}},
                  {3, 0.3f, 0.6f, {{0.3f, 0}, {1, 0}, {1, 0.6f}, {0.3f, 0.6f}}}};
    for (const auto& c : aCases)
    {
        m_s.m_aCorners = {OxaVec3(0, 0, 0), OxaVec3(1, 0, 0), OxaVec3(1, 1, 0), OxaVec3(0, 1, 0)};
        const OxaVec3 vecFrom = UVMeshToScreen(m_s, m_s.m_aCorners[static_cast<size_t>(c.nCorner)]);
        Drag(vecFrom.x, vecFrom.y, {{c.x * c_fSide, c.y * c_fSide}});
        ExpectCorners(c.expected);
    }
}

TEST_F(UVMeshTransform, BoxCornerZeroMovesTheBoxUndeformed)
{
    m_s.m_nEditMode = c_nUVEditBox;
    m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.6f, 0.3f, 0), OxaVec3(0.5f, 0.7f, 0), OxaVec3(0.1f, 0.6f, 0)};
    Move(20, 20);
    UVMeshPress(m_s, OxaVec3(20, 20, 0), true, false);
    EXPECT_TRUE(Move(21, 20, true).m_bTransformed); // the pivot turns into a move of the whole box
    EXPECT_EQ(m_s.m_nActiveElement, -2);
    ExpectCorners({{0.2f, 0.2f}, {0.6f, 0.3f}, {0.5f, 0.7f}, {0.1f, 0.6f}});
    Move(31, 15, true);
    ExpectCorners({{0.3f, 0.15f}, {0.7f, 0.25f}, {0.6f, 0.65f}, {0.2f, 0.55f}});
}

TEST_F(UVMeshTransform, BoxCornersOneThreeAndTwoKeepARectangle)
{
    m_s.m_nEditMode = c_nUVEditBox;
    m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.6f, 0.2f, 0), OxaVec3(0.6f, 0.4f, 0), OxaVec3(0.2f, 0.4f, 0)};
    // Corner 1 straight up from corner 0 at length 0.3: the box turns by 90 degrees, its height 0.2 kept.
    Drag(60, 20, {{20, 50}});
    ExpectCorners({{0.2f, 0.2f}, {0.2f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.2f}});
    // Corner 3 straight up at length 0.5: the width 0.4 is kept, to the right of corner 3's direction.
    m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.6f, 0.2f, 0), OxaVec3(0.6f, 0.4f, 0), OxaVec3(0.2f, 0.4f, 0)};
    Drag(20, 40, {{20, 70}});
    ExpectCorners({{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.7f}, {0.2f, 0.7f}});
    // Corner 2 of a unit box turned a quarter turn about corner 0 and doubled.
    m_s.m_aCorners = {OxaVec3(0.5f, 0.5f, 0), OxaVec3(0.7f, 0.5f, 0), OxaVec3(0.7f, 0.6f, 0), OxaVec3(0.5f, 0.6f, 0)};
    Drag(70, 60, {{30, 90}});
    ExpectCorners({{0.5f, 0.5f}, {0.5f, 0.9f}, {0.3f, 0.9f}, {0.3f, 0.5f}}, 1e-3f);
}

TEST_F(UVMeshTransform, ABoxCornerDraggedOntoCornerZeroLeavesTheCorners)
{
    m_s.m_nEditMode = c_nUVEditBox;
    for (int nCorner : {1, 3, 2})
    {
        m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.6f, 0.2f, 0), OxaVec3(0.6f, 0.4f, 0),
                          OxaVec3(0.2f, 0.4f, 0)};
        const OxaVec3 vecFrom = UVMeshToScreen(m_s, m_s.m_aCorners[static_cast<size_t>(nCorner)]);
        Move(vecFrom.x, vecFrom.y);
        ASSERT_EQ(m_s.m_nActiveElement, nCorner);
        UVMeshPress(m_s, vecFrom, true, false);
        EXPECT_FALSE(Move(20, 20, true).m_bTransformed) << "corner " << nCorner;
        EXPECT_FALSE(Move(20, 20, true).m_bTransformed) << "corner " << nCorner;
        UVMeshRelease(m_s);
        for (const OxaVec3& v : m_s.m_aCorners)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << "corner " << nCorner;
        ExpectCorners({{0.2f, 0.2f}, {0.6f, 0.2f}, {0.6f, 0.4f}, {0.2f, 0.4f}});
    }
}

TEST_F(UVMeshTransform, APressOnEmptySpaceAndADragChangeNothingInEveryMode)
{
    for (int nMode : {c_nUVEditVertical, c_nUVEditBox, c_nUVEditFree})
    {
        m_s.m_nEditMode = nMode;
        m_s.m_aCorners = {OxaVec3(0.2f, 0.2f, 0), OxaVec3(0.4f, 0.2f, 0), OxaVec3(0.4f, 0.4f, 0),
                          OxaVec3(0.2f, 0.4f, 0)};
        Move(80, 80);
        ASSERT_EQ(m_s.m_nActiveElement, -1);
        UVMeshPress(m_s, OxaVec3(80, 80, 0), true, false);
        EXPECT_FALSE(Move(30, 30, true).m_bTransformed);
        EXPECT_FALSE(Move(20, 20, true).m_bTransformed);
        ExpectCorners({{0.2f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.4f}, {0.2f, 0.4f}});
        UVMeshRelease(m_s);
    }
}

TEST_F(UVMeshTransform, MiddleButtonPansAndZoomsWithTheReversePreferences)
{
    // A middle press does not start a drag; middle and left zoom by 0.01 per pixel, reversed on request.
    UVMeshPress(m_s, OxaVec3(50, 50, 0), true, true);
    EXPECT_FALSE(m_s.m_bDragging);
    EXPECT_EQ(Move(50, 60, true, true).m_eCursor, EUVMeshCursor::VerticalResize);
    EXPECT_FLOAT_EQ(m_s.m_fZoomChange, -0.1f);
    UVMeshMove(m_s, OxaVec3(50, 70, 0), true, true, c_fSide, c_fSide, c_fRadius, false, true);
    EXPECT_FLOAT_EQ(m_s.m_fZoomChange, 0.0f);
    EXPECT_EQ(Move(60, 70, false, true).m_eCursor, EUVMeshCursor::SizeAll);
    EXPECT_FLOAT_EQ(m_s.m_vecPan.x, 0.1f);
    UVMeshMove(m_s, OxaVec3(80, 70, 0), false, true, c_fSide, c_fSide, c_fRadius, true, false);
    EXPECT_FLOAT_EQ(m_s.m_vecPan.x, -0.1f);
    EXPECT_EQ(Move(80, 70).m_eCursor, EUVMeshCursor::Arrow);
}
