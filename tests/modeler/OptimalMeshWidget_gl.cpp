// The cut-out editor's view driven with the mouse, wheel and keys as a user drives it: the add tool refuses presses
// outside the square and next to anchors, the remove brushes keep the pivot and take one point or one whole anchor
// at a time, the zoom stays above its floor, Z and a plain click reset as they should, colour painting keeps the
// alpha byte, the first section stroke creates the missing sections, and a bent band shows the texture's stripe
// along its centre curve as a straight vertical line. Runs at the display's ratio, so QT_SCALE_FACTOR=2 runs the
// same cases at ratio 2.
#include <GL/glew.h>

#include "OptimalMeshViewHost.h"
#include "TestArtifacts.h"
#include "assets/Assets.h"
#include "assets/MaterialRecords.h"
#include "mesh_tools/OptimalMeshWidget.h"
#include "model/TreeModel.h"
#include "render/ShaderProgram.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
class OptimalMeshWidgetGl : public COptimalMeshViewTest<>
{
    protected:
        // A paint rebuilds the view transform, as the view does before it takes input.
        QImage Paint() { return m_view.grabFramebuffer(); }

        void Press(const QPoint& pt) { QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, pt); }
        void Release(const QPoint& pt) { QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, pt); }
        void Click(const QPoint& pt)
        {
            Move(pt);
            Press(pt);
            Release(pt);
        }

        void Wheel(int nDelta)
        {
            const QPointF pt(150, 150);
            QWheelEvent event(pt, m_view.mapToGlobal(pt), QPoint(), QPoint(0, nDelta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&m_view, &event);
        }
};

TEST_F(OptimalMeshWidgetGl, StartsAsTheEditorLeavesItAndAddsPointsOnlyInsideAwayFromAnchors)
{
    // The construction state: pivot and the four-corner outline (the first outline point on the pivot).
    ASSERT_EQ(State().m_vecPoints.size(), 6u);
    EXPECT_EQ(State().m_vecPoints[0], OxaVec3(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(State().m_vecPoints[3], OxaVec3(0.9f, 0.1f, 0.0f));
    EXPECT_EQ(State().m_uiPaintColor, 0xffffffffu);
    EXPECT_EQ(State().m_nUVWarnings, 1);
    EXPECT_TRUE(State().m_vecMask.empty());
    EXPECT_EQ(State().m_eMode, 6);
    EXPECT_EQ(m_view.focusPolicy(), Qt::StrongFocus);
    EXPECT_TRUE(m_view.hasMouseTracking());

    State().m_eMode = 2;
    State().m_vecAnchors = {OxaVec3(0.3f, 0.6f, 0.0f), OxaVec3(0.3f, 0.7f, 0.0f)};
    State().m_vecAnchorIds = {1};
    State().m_vecAnchorSides = {0};
    int nPivotMoved = 0;
    QObject::connect(&m_view, &COptimalMeshWidget::PivotMoved, [&] { ++nPivotMoved; });
    struct SCase
    {
            const char* m_szWhat;
            QPoint m_pt;
            size_t m_nAdded;
    };
    const QPoint ptAnchor = At(0.3f, 0.6f);
    const SCase aCases[] = {{"outside the square", At(1.1f, 0.5f), 0},
                            {"below the square", At(0.5f, -0.05f), 0},
                            {"5 px from an anchor", ptAnchor + QPoint(3, 4), 0},
                            {"inside, away from everything", At(0.7f, 0.6f), 1}};
    for (const SCase& c : aCases)
    {
        const size_t nBefore = State().m_vecPoints.size();
        Click(c.m_pt);
        EXPECT_EQ(State().m_vecPoints.size(), nBefore + c.m_nAdded) << c.m_szWhat;
    }
    EXPECT_EQ(nPivotMoved, 1);
    EXPECT_NEAR(State().m_vecPoints.back().x, 0.7f, 0.01f);
    EXPECT_NEAR(State().m_vecPoints.back().y, 0.6f, 0.01f);
    EXPECT_EQ(State().m_nActivePoint, int(State().m_vecPoints.size()) - 1);
}

TEST_F(OptimalMeshWidgetGl, RemoveBrushesKeepThePivotAndTakeOneAtATime)
{
    State().m_eMode = 3;
    State().m_fBrushSize = 15.0f;
    State().m_fBrushScreenSize = 1.0f;
    State().m_vecPoints = {OxaVec3(0.5f, 0.5f, 0.0f), OxaVec3(0.52f, 0.5f, 0.0f), OxaVec3(0.2f, 0.2f, 0.0f),
                           OxaVec3(0.21f, 0.2f, 0.0f)};
    // The pivot under the brush with another point: the pivot is found first and nothing goes.
    Move(At(0.51f, 0.5f));
    Press(At(0.51f, 0.5f));
    Move(At(0.51f, 0.5f) + QPoint(1, 0), Qt::LeftButton);
    Move(At(0.51f, 0.5f), Qt::LeftButton);
    EXPECT_EQ(State().m_vecPoints.size(), 4u);
    // Two points under the brush: one per move.
    Move(At(0.205f, 0.2f), Qt::LeftButton);
    EXPECT_EQ(State().m_vecPoints.size(), 3u);
    Move(At(0.205f, 0.2f) + QPoint(1, 0), Qt::LeftButton);
    EXPECT_EQ(State().m_vecPoints.size(), 2u);
    Release(At(0.205f, 0.2f));
    EXPECT_EQ(State().m_vecPoints[0], OxaVec3(0.5f, 0.5f, 0.0f));

    // Anchors go whole, and only when the brush finds a first entry.
    State().m_eMode = 7;
    State().m_fBrushSize = 5.0f;
    State().m_vecAnchors = {OxaVec3(0.3f, 0.7f, 0.0f), OxaVec3(0.3f, 0.8f, 0.0f)};
    State().m_vecAnchorIds = {3};
    State().m_vecAnchorSides = {2};
    Move(At(0.3f, 0.8f));
    Press(At(0.3f, 0.8f));
    Move(At(0.3f, 0.8f) + QPoint(1, 0), Qt::LeftButton);
    EXPECT_EQ(State().m_vecAnchors.size(), 2u) << "a second entry under the brush deletes nothing";
    Move(At(0.3f, 0.7f), Qt::LeftButton);
    Release(At(0.3f, 0.7f));
    EXPECT_TRUE(State().m_vecAnchors.empty());
    EXPECT_TRUE(State().m_vecAnchorIds.empty());
    EXPECT_TRUE(State().m_vecAnchorSides.empty());
}

TEST_F(OptimalMeshWidgetGl, WheelZoomsWithAFloorAndKeysReset)
{
    State().m_eMode = 2;
    Wheel(120);
    EXPECT_FLOAT_EQ(State().m_fZoomDelta, -0.12f);
    Paint();
    EXPECT_FLOAT_EQ(State().m_fZoom, 0.88f);
    EXPECT_EQ(State().m_fZoomDelta, 0.0f);
    for (int i = 0; i < 10; ++i)
        Wheel(120);
    Paint();
    EXPECT_FLOAT_EQ(State().m_fZoom, 0.5f);

    // Zoomed in and panned far away, the view centre still lies on the square.
    for (int i = 0; i < 30; ++i)
        Wheel(-120);
    State().m_vecPan[0] = 5.0f;
    State().m_vecPan[1] = -5.0f;
    Paint();
    EXPECT_GT(State().m_fZoom, 3.0f);
    const double dRatio = m_view.devicePixelRatioF();
    OxaVec3 vecCentre(float(m_view.width() * dRatio / 2.0), float(m_view.height() * dRatio / 2.0), 0.0f);
    vecCentre = TransformPointByMatrix4(vecCentre, m_view.m_mScreenToView);
    EXPECT_GE(vecCentre.x, -1e-4f);
    EXPECT_LE(vecCentre.x, 1.0001f);
    EXPECT_GE(vecCentre.y, -1e-4f);
    EXPECT_LE(vecCentre.y, 1.0001f);

    // The middle button pans by the mouse's way over the view's size.
    QTest::keyClick(&m_view, Qt::Key_A);
    Paint();
    const QPoint ptPan(150, 150);
    Move(ptPan);
    Move(ptPan + QPoint(30, 0), Qt::MiddleButton);
    EXPECT_NEAR(State().m_vecPan[0], 30.0f / float(m_view.width()), 1e-4f);
    EXPECT_EQ(State().m_vecPan[1], 0.0f);

    // Z with one selected point has no extent to frame: the view resets.
    State().m_vecSelectedPoints.assign(State().m_vecPoints.size(), false);
    State().m_vecSelectedPoints[2] = true;
    QTest::keyClick(&m_view, Qt::Key_Z);
    EXPECT_EQ(State().m_fZoom, 1.0f);
    EXPECT_EQ(State().m_fZoomDelta, 0.0f);
    EXPECT_EQ(State().m_vecPan[0], 0.0f);
    // Two selected corners near each other are framed: 90 % of the view.
    State().m_vecPoints = {OxaVec3(0.5f, 0.5f, 0.0f), OxaVec3(0.1f, 0.1f, 0.0f), OxaVec3(0.3f, 0.3f, 0.0f)};
    State().m_vecSelectedPoints = {false, true, true};
    QTest::keyClick(&m_view, Qt::Key_Z);
    EXPECT_NEAR(State().m_fZoomDelta, 0.9f / 0.2f - 1.0f, 1e-4f);
    EXPECT_NEAR(State().m_vecPan[0], 0.3f, 1e-5f);
    Paint();
    EXPECT_NEAR(State().m_fZoom, 4.5f, 1e-4f);
    // The zoom keeps the box's centre at the view's centre.
    vecCentre = TransformPointByMatrix4(
        OxaVec3(float(m_view.width() * dRatio / 2.0), float(m_view.height() * dRatio / 2.0), 0.0f),
        m_view.m_mScreenToView);
    EXPECT_NEAR(vecCentre.x, 0.2f, 1e-3f);
    EXPECT_NEAR(vecCentre.y, 0.2f, 1e-3f);
    QTest::keyClick(&m_view, Qt::Key_A);
    EXPECT_EQ(State().m_fZoom, 1.0f);
    EXPECT_EQ(State().m_vecPan[1], 0.0f);
}

TEST_F(OptimalMeshWidgetGl, SelectionRectangleSelectsAndAPlainClickClears)
{
    State().m_eMode = 1;
    Move(At(0.05f, 0.05f));
    Press(At(0.05f, 0.05f));
    Move(At(0.3f, 0.3f), Qt::LeftButton);
    Release(At(0.3f, 0.3f));
    ASSERT_EQ(State().m_vecSelectedPoints.size(), State().m_vecPoints.size());
    EXPECT_EQ(State().m_vecSelectedPoints, (std::vector<bool>{false, false, true, false, false, false}));

    // Dragging from an unselected point moves the selection, not that point.
    const OxaVec3 vecUnselected = State().m_vecPoints[3];
    const QPoint ptFrom = At(0.9f, 0.1f);
    Move(ptFrom);
    Press(ptFrom);
    Move(ptFrom + QPoint(10, 0), Qt::LeftButton);
    Release(ptFrom + QPoint(10, 0));
    EXPECT_EQ(State().m_vecPoints[3], vecUnselected);
    EXPECT_GT(State().m_vecPoints[2].x, 0.1f);

    Click(At(0.6f, 0.6f));
    EXPECT_EQ(State().m_vecSelectedPoints, std::vector<bool>(6, false));
}

TEST_F(OptimalMeshWidgetGl, SelectedAnchorsMoveWithTheirSecondPoints)
{
    State().m_eMode = 1;
    State().m_vecPoints = {OxaVec3(0.5f, 0.5f, 0.0f)};
    State().m_vecAnchors = {OxaVec3(0.2f, 0.2f, 0.0f),  OxaVec3(0.2f, 0.3f, 0.0f), OxaVec3(0.45f, 0.2f, 0.0f),
                            OxaVec3(0.45f, 0.3f, 0.0f), OxaVec3(0.7f, 0.2f, 0.0f), OxaVec3(0.7f, 0.3f, 0.0f)};
    State().m_vecAnchorIds = {1, 2, 3};
    State().m_vecAnchorSides = {0, 0, 0};
    // The first two anchors whole by their first points, the third by its second point only.
    State().m_vecSelectedPoints = {false};
    State().m_vecSelectedAnchors = {true, false, true, false, false, true};
    const QPoint ptFrom = At(0.2f, 0.2f);
    Move(ptFrom);
    Press(ptFrom);
    Move(ptFrom + QPoint(30, 0), Qt::LeftButton);
    Release(ptFrom + QPoint(30, 0));
    const float fStep = 30.0f / float(m_view.width());
    const float afExpected[6] = {0.2f + fStep, 0.2f + fStep, 0.45f + fStep, 0.45f + fStep, 0.7f, 0.7f + fStep};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(State().m_vecAnchors[i].x, afExpected[i], 1e-3f) << "entry " << i;
        EXPECT_FLOAT_EQ(State().m_vecAnchors[i].y, i % 2 == 0 ? 0.2f : 0.3f) << "entry " << i;
    }
    EXPECT_EQ(State().m_vecPoints[0], OxaVec3(0.5f, 0.5f, 0.0f));
}

TEST_F(OptimalMeshWidgetGl, StraightenHandlesMoveTurnAndScaleTheCurve)
{
    State().m_eMode = 0;
    int nCenterMoved = 0;
    QObject::connect(&m_view, &COptimalMeshWidget::CenterMoved, [&] { ++nCenterMoved; });
    Paint();
    // The start handle carries the curve and the width handle along.
    Move(At(0.5f, 0.0f));
    EXPECT_EQ(State().m_nActivePoint, 0);
    Press(At(0.5f, 0.0f));
    Move(At(0.6f, 0.1f), Qt::LeftButton);
    Release(At(0.6f, 0.1f));
    EXPECT_NEAR(State().m_avStraighten[0].x, 0.6f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[0].y, 0.1f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[1].x, 0.6f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[1].y, 0.35f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[3].y, 1.1f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[4].x, 1.1f, 0.01f);
    EXPECT_EQ(nCenterMoved, 1);

    // The end handle turns and scales the curve about its start: a quarter turn to the left at half length.
    const OxaVec3 avDefault[5] = {
        {0.5f, 0.0f, 0.0f}, {0.5f, 0.25f, 0.0f}, {0.5f, 0.75f, 0.0f}, {0.5f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    std::copy(avDefault, avDefault + 5, State().m_avStraighten);
    Paint();
    Move(At(0.5f, 1.0f));
    EXPECT_EQ(State().m_nActivePoint, 3);
    Press(At(0.5f, 1.0f));
    Move(At(0.0f, 0.5f), Qt::LeftButton);
    Release(At(0.0f, 0.5f));
    // An eighth of a turn to the left at 0.707 of the length: handle 1, (0, 0.25) from the start, goes to
    // (-0.125, 0.125); the width handle, (0.5, 0) from the start, to (0.25, 0.25).
    EXPECT_NEAR(State().m_avStraighten[1].x, 0.375f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[1].y, 0.125f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[3].x, 0.0f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[3].y, 0.5f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[4].x, 0.75f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[4].y, 0.25f, 0.01f);
    EXPECT_NEAR(State().m_avStraighten[0].x, 0.5f, 1e-6f);
    // Dragging the end handle back undoes the turn and the scale.
    Paint();
    Move(At(0.0f, 0.5f));
    Press(At(0.0f, 0.5f));
    Move(At(0.5f, 1.0f), Qt::LeftButton);
    Release(At(0.5f, 1.0f));
    for (int i = 1; i < 5; ++i)
    {
        EXPECT_NEAR(State().m_avStraighten[i].x, avDefault[i].x, 0.01f) << "handle " << i;
        EXPECT_NEAR(State().m_avStraighten[i].y, avDefault[i].y, 0.01f) << "handle " << i;
    }
}

TEST_F(OptimalMeshWidgetGl, AnchorMenuSetsTheSideOfTheAnchorUnderTheMouse)
{
    State().m_eMode = 6;
    State().m_vecAnchors = {OxaVec3(0.2f, 0.2f, 0.0f), OxaVec3(0.2f, 0.3f, 0.0f), OxaVec3(0.7f, 0.7f, 0.0f),
                            OxaVec3(0.7f, 0.8f, 0.0f)};
    // Lists shorter than the anchors (as a model file may hold them) grow to take the choice.
    State().m_vecAnchorIds = {4};
    State().m_vecAnchorSides = {};
    int nPivotMoved = 0;
    QObject::connect(&m_view, &COptimalMeshWidget::PivotMoved, [&] { ++nPivotMoved; });
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pMenu == nullptr)
            return;
        answer.stop();
        // As a user picks it: "Side" is the second entry, "Right" the third of its submenu.
        pMenu->setActiveAction(pMenu->actions().value(1));
        QTest::keyClick(pMenu, Qt::Key_Right);
        auto* pSides = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (pSides == nullptr || pSides == pMenu)
        {
            pMenu->close();
            return;
        }
        pSides->setActiveAction(pSides->actions().value(2));
        QTest::keyClick(pSides, Qt::Key_Return);
    });
    answer.start();
    Move(At(0.7f, 0.8f));
    EXPECT_EQ(State().m_nActiveAnchor, 3);
    QTest::mousePress(&m_view, Qt::RightButton, Qt::NoModifier, At(0.7f, 0.8f));
    QTest::mouseRelease(&m_view, Qt::RightButton, Qt::NoModifier, At(0.7f, 0.8f));
    EXPECT_EQ(State().m_vecAnchorSides, (std::vector<int>{0, 2}));
    EXPECT_EQ(State().m_vecAnchorIds, (std::vector<int>{4, 1}));
    EXPECT_EQ(nPivotMoved, 1);
}

TEST_F(OptimalMeshWidgetGl, MaskBrushClearsAndRestoresAlongTheWholeStroke)
{
    State().m_vecMask.assign(65536, true);
    State().m_fBrushSize = 4.0f;
    State().m_fBrushScreenSize = 1.0f;
    State().m_bMaskChanged = false;
    int nPivotMoved = 0;
    QObject::connect(&m_view, &COptimalMeshWidget::PivotMoved, [&] { ++nPivotMoved; });
    auto bit = [&](int nColumn, int nRow) { return bool(State().m_vecMask[size_t(nRow * 256 + nColumn)]); };

    // "Mark" masks texels out along one fast stroke, with no gap between its ends.
    State().m_eMode = 4;
    Move(At(0.2f, 0.5f));
    Press(At(0.2f, 0.5f));
    Move(At(0.8f, 0.5f), Qt::LeftButton);
    Release(At(0.8f, 0.5f));
    EXPECT_TRUE(State().m_bMaskChanged);
    EXPECT_EQ(nPivotMoved, 2);
    for (int c = 52; c <= 204; ++c)
        EXPECT_FALSE(bit(c, 127)) << "column " << c;
    EXPECT_TRUE(bit(128, 140));
    EXPECT_TRUE(bit(20, 127));
    EXPECT_TRUE(bit(230, 127));
    // The stroke's end takes a whole stamp as its start does: the cleared run reaches as far past u = 0.8 as
    // it reaches before u = 0.2.
    int nFirst = -1, nLast = -1;
    for (int c = 0; c < 256; ++c)
        if (!bit(c, 127))
        {
            nLast = c;
            if (nFirst < 0)
                nFirst = c;
        }
    EXPECT_NEAR(0.2f * 256.0f - float(nFirst), float(nLast + 1) - 0.8f * 256.0f, 1.5f);
    // A stamp at the top edge reaches the last row.
    Move(At(0.5f, 0.998f));
    Press(At(0.5f, 0.998f));
    Release(At(0.5f, 0.998f));
    EXPECT_FALSE(bit(128, 255));
    EXPECT_FALSE(bit(128, 254));

    // "Erase" gives them back where it passes.
    State().m_eMode = 5;
    Move(At(0.5f, 0.3f));
    Press(At(0.5f, 0.3f));
    Move(At(0.5f, 0.7f), Qt::LeftButton);
    Release(At(0.5f, 0.7f));
    EXPECT_TRUE(bit(127, 127));
    EXPECT_TRUE(bit(128, 127));
    EXPECT_FALSE(bit(100, 127));
    // The next paint uploads the overlay once.
    Paint();
    EXPECT_NE(m_view.m_uiMaskTexture, 0u);
    EXPECT_FALSE(State().m_bMaskChanged);
}

TEST_F(OptimalMeshWidgetGl, ColourPaintingKeepsAlphaAndSectionStrokesCreateSections)
{
    State().m_vecColors.assign(65536, 0x80102030u);
    State().m_uiPaintColor = 0xff0000c8u; // red 200, opaque
    State().m_fBrushSize = 10.0f;
    State().m_fBrushScreenSize = 1.0f;
    State().m_eMode = 8;
    Move(At(0.5f, 0.5f));
    Press(At(0.5f, 0.5f));
    EXPECT_FALSE(State().m_vecStrokeWeights.empty());
    Release(At(0.5f, 0.5f));
    EXPECT_TRUE(State().m_vecStrokeWeights.empty());
    const uint32_t uiCentre = State().m_vecColors[128 * 256 + 128];
    EXPECT_EQ(uiCentre, 0x800000c8u);
    size_t nChanged = 0;
    for (uint32_t uiTexel : State().m_vecColors)
    {
        EXPECT_EQ(uiTexel >> 24, 0x80u);
        nChanged += uiTexel != 0x80102030u;
    }
    EXPECT_GT(nChanged, 10u);
    EXPECT_LT(nChanged, 2000u);
    Paint();
    EXPECT_NE(m_view.m_uiColorTexture, 0u);
    EXPECT_FALSE(State().m_bColorChanged);

    State().m_eMode = 9;
    State().m_nLayer = 2;
    State().m_fBrushFalloff = 0.5f;
    Move(At(0.25f, 0.25f));
    Press(At(0.25f, 0.25f));
    Release(At(0.25f, 0.25f));
    ASSERT_EQ(State().m_vecLayers.size(), 3u);
    for (int i : {0, 1})
        EXPECT_EQ(std::count(State().m_vecLayers[size_t(i)].begin(), State().m_vecLayers[size_t(i)].end(), 0), 65536);
    EXPECT_EQ(State().m_vecLayers[2][64 * 256 + 64], 200);
    EXPECT_EQ(State().m_vecLayers[2][192 * 256 + 192], 0);
    // The brush's soft rim blends towards the paint value and never past it.
    size_t nPartial = 0;
    for (uint8_t uValue : State().m_vecLayers[2])
    {
        EXPECT_LE(uValue, 200);
        nPartial += uValue > 0 && uValue < 200;
    }
    EXPECT_GT(nPartial, 0u);
    SaveTestArtifact(Paint(), "cutout-view-section-stroke");

    // A stroke at the top edge reaches the image's last row.
    State().m_eMode = 8;
    Move(At(0.5f, 0.998f));
    Press(At(0.5f, 0.998f));
    Release(At(0.5f, 0.998f));
    EXPECT_EQ(State().m_vecColors[255 * 256 + 128], 0x800000c8u);
}

// Needs the straightening and the preview shader's contract: the texture holds a dark stripe along the bent
// centre curve; straightened, the stripe runs down the middle of the square.
TEST_F(OptimalMeshWidgetGl, BentBandShowsItsCentreStripeAsAStraightLine)
{
    CAssets& assets = m_model.GetAssets();
    assets.m_asMaterials.clear();
    std::string strName = "Leaf";
    CAssets::SMaterial& sLeaf = assets.m_asMaterials[size_t(assets.AddMaterial(strName, -1))];
    for (int nMap : {0, 1})
    {
        sLeaf.Maps[nMap].ColorX = 1.0f;
        sLeaf.Maps[nMap].ColorY = 1.0f;
        sLeaf.Maps[nMap].ColorZ = 1.0f;
    }
    State().m_eMode = 2;
    State().m_bShowOpacity = false;
    State().m_avStraighten[0] = OxaVec3(0.3f, 0.0f, 0.0f);
    State().m_avStraighten[1] = OxaVec3(0.55f, 0.25f, 0.0f);
    State().m_avStraighten[2] = OxaVec3(0.55f, 0.75f, 0.0f);
    State().m_avStraighten[3] = OxaVec3(0.3f, 1.0f, 0.0f);
    State().m_avStraighten[4] = OxaVec3(0.5f, 0.0f, 0.0f);
    m_view.UpdateStraighten();
    // The background goes through the tree window's preview program, as in the program.
    m_view.makeCurrent();
    DeleteShaderPrograms();
    ASSERT_TRUE(m_model.LoadShaders()) << m_sysApp.GetPrintedText();
    ASSERT_NE(m_model.m_aMeshPrograms[3].m_uiProgram, 0u);
    m_view.doneCurrent();

    // 128 x 128 texels, white, dark within 2 texels of the centre table's polyline.
    constexpr int c_nSide = 128;
    std::vector<uint8_t> vecTexels(size_t(c_nSide * c_nSide * 4), 255);
    const std::vector<OxaVec3>& vecCentre = State().m_vecStraightenCentre;
    for (int y = 0; y < c_nSide; ++y)
        for (int x = 0; x < c_nSide; ++x)
        {
            const float u = (float(x) + 0.5f) / c_nSide;
            const float v = (float(y) + 0.5f) / c_nSide;
            float fBest = 1e9f;
            for (size_t i = 0; i + 1 < vecCentre.size(); ++i)
            {
                const OxaVec3 a = vecCentre[i];
                const OxaVec3 d = vecCentre[i + 1] - a;
                const float fLength2 = d.x * d.x + d.y * d.y;
                const float t =
                    fLength2 > 0 ? std::clamp(((u - a.x) * d.x + (v - a.y) * d.y) / fLength2, 0.f, 1.f) : 0.0f;
                fBest = std::min(fBest, std::hypot(u - a.x - t * d.x, v - a.y - t * d.y));
            }
            if (fBest * c_nSide < 2.0f)
                for (int c = 0; c < 3; ++c)
                    vecTexels[size_t((y * c_nSide + x) * 4 + c)] = 0;
        }
    m_view.makeCurrent();
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c_nSide, c_nSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, vecTexels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_view.doneCurrent();
    sLeaf.PackedTextures[0] = uiTexture;
    State().m_pMaterial = &sLeaf;
    State().m_vecPoints.assign(1, OxaVec3(0.5f, 0.05f, 0.0f));

    const QImage image = Paint();
    SaveTestArtifact(image, "cutout-view-bent-band");
    const double dRatio = m_view.devicePixelRatioF();
    // In every row across the middle of the square the dark stripe is centred on u = 0.5 and stays narrow (the
    // pivot's angle line runs up its middle, so the stripe is measured by its dark pixels, not its darkest one).
    for (float v : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f})
    {
        const QPoint ptLeft = At(0.05f, v) * dRatio;
        const QPoint ptRight = At(0.95f, v) * dRatio;
        const double dCentre = At(0.5f, v).x() * dRatio;
        int nDark = 0;
        double dSum = 0.0;
        double dFarthest = 0.0;
        for (int x = ptLeft.x(); x <= ptRight.x(); ++x)
            if (qGray(image.pixel(x, ptLeft.y())) < 80)
            {
                ++nDark;
                dSum += x;
                dFarthest = std::max(dFarthest, std::abs(x - dCentre));
            }
        ASSERT_GT(nDark, 0) << "v " << v;
        EXPECT_NEAR(dSum / nDark, dCentre, 2.0 * dRatio) << "v " << v;
        EXPECT_LE(dFarthest, 6.0 * dRatio) << "v " << v;
    }
    ReleaseMaterial(uiTexture);
}
} // namespace

namespace
{
TEST_F(OptimalMeshWidgetGl, DrawsTheMeshInCyanAndPointsInTheirMarkerColours)
{
    State().m_eMode = 2;
    State().m_vecPoints = {OxaVec3(0.5f, 0.25f, 0.0f), OxaVec3(0.2f, 0.8f, 0.0f), OxaVec3(0.8f, 0.8f, 0.0f)};
    State().m_vecSelectedPoints.assign(3, false);
    State().m_nActivePoint = 2;
    State().m_vecMeshVertices = {OxaVec3(0.1f, 0.1f, 0.0f), OxaVec3(0.9f, 0.1f, 0.0f), OxaVec3(0.5f, 0.6f, 0.0f)};
    State().m_vecMeshIndices = {0, 1, 2};
    const QImage image = Paint();
    SaveTestArtifact(image, "cutout-view-mesh-and-markers");
    const double dRatio = m_view.devicePixelRatioF();
    auto at = [&](float u, float v) { return At(u, v) * dRatio; };
    auto cyan = [](QRgb c) { return qRed(c) < 60 && qGreen(c) > 200 && qBlue(c) > 200; };
    auto red = [](QRgb c) { return qRed(c) > 180 && qGreen(c) < 70 && qBlue(c) < 70; };
    auto white = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; };
    auto yellow = [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 100; };
    auto grey = [](QRgb c) { return std::abs(qRed(c) - qBlue(c)) < 10 && std::abs(qGreen(c) - qBlue(c)) < 10; };
    struct SCase
    {
            const char* m_szWhat;
            float m_fU, m_fV;
            std::function<bool(QRgb)> m_fnIs;
    };
    const SCase aCases[] = {{"base edge", 0.5f, 0.1f, cyan},
                            {"slanted edge", 0.3f, 0.35f, cyan},
                            {"pivot", 0.5f, 0.25f, white},
                            {"point", 0.2f, 0.8f, red},
                            {"point under the mouse", 0.8f, 0.8f, yellow},
                            {"inside the triangle", 0.4f, 0.3f, grey}};
    for (const SCase& c : aCases)
    {
        const QPoint pt = at(c.m_fU, c.m_fV);
        EXPECT_TRUE(AnyPixelNear(image, pt, 1, c.m_fnIs))
            << c.m_szWhat << ": " << std::hex << image.pixel(pt.x(), pt.y());
    }

    // "Always" flags the triangle: it is filled in yellow over its own corners only.
    State().m_nUVWarnings = 3;
    const QImage warned = Paint();
    SaveTestArtifact(warned, "cutout-view-uv-warning");
    const QRgb rgbInside = warned.pixel(at(0.4f, 0.3f));
    const QRgb rgbOutside = warned.pixel(at(0.05f, 0.03f));
    EXPECT_GT(qRed(rgbInside) - qBlue(rgbInside), 20) << std::hex << rgbInside;
    EXPECT_TRUE(grey(rgbOutside)) << std::hex << rgbOutside;
}
} // namespace

namespace
{
// Colour and opacity of the main texture: the opacity is multiplied onto the colour, so transparent texels show black
// and opaque ones their colour.
TEST_F(OptimalMeshWidgetGl, OpacityIsMultipliedOntoTheColour)
{
    CAssets::SMaterial& sLeaf = AddWhiteLeaf();
    // 2 x 2 texels of one green; the left column opaque, the right one transparent.
    const uint8_t auTexels[16] = {40, 200, 40, 255, 40, 200, 40, 0, 40, 200, 40, 255, 40, 200, 40, 0};
    GLuint uiTexture = 0;
    ASSERT_NO_FATAL_FAILURE(LoadShadersAndTexels(sLeaf, auTexels, uiTexture));
    State().m_pMaterial = &sLeaf;
    State().m_eMode = 2;
    State().m_vecPoints.assign(1, OxaVec3(0.5f, 0.05f, 0.0f));
    State().m_vecMask.clear();

    struct SCase
    {
            bool m_bColor, m_bOpacity;
            QRgb m_rgbOpaque, m_rgbTransparent;
    };
    const SCase aCases[] = {{true, true, qRgb(40, 200, 40), qRgb(0, 0, 0)},
                            {true, false, qRgb(40, 200, 40), qRgb(40, 200, 40)},
                            {false, true, qRgb(255, 255, 255), qRgb(0, 0, 0)}};
    const double dRatio = m_view.devicePixelRatioF();
    for (const SCase& c : aCases)
    {
        State().m_bShowColor = c.m_bColor;
        State().m_bShowOpacity = c.m_bOpacity;
        const QImage image = Paint();
        const QPoint ptOpaque = At(0.25f, 0.6f) * dRatio;
        const QPoint ptTransparent = At(0.75f, 0.6f) * dRatio;
        const QRgb rgbOpaque = image.pixel(ptOpaque);
        const QRgb rgbTransparent = image.pixel(ptTransparent);
        for (const auto& [rgbSeen, rgbWanted] : {std::pair{rgbOpaque, c.m_rgbOpaque}, {rgbTransparent, c.m_rgbTransparent}})
        {
            // The framebuffer stays opaque: nothing behind the view shows through a transparent texel.
            EXPECT_EQ(qAlpha(rgbSeen), 255) << c.m_bColor << c.m_bOpacity;
            EXPECT_NEAR(qRed(rgbSeen), qRed(rgbWanted), 3) << c.m_bColor << c.m_bOpacity << std::hex << " " << rgbSeen;
            EXPECT_NEAR(qGreen(rgbSeen), qGreen(rgbWanted), 3) << c.m_bColor << c.m_bOpacity << std::hex << " " << rgbSeen;
            EXPECT_NEAR(qBlue(rgbSeen), qBlue(rgbWanted), 3) << c.m_bColor << c.m_bOpacity << std::hex << " " << rgbSeen;
        }
    }
    SaveTestArtifact(Paint(), "cutout-view-opacity");
    ReleaseMaterial(uiTexture);
}
} // namespace

namespace
{
// Without a material the view shows its clear colour and the checkerboard from the origin (the bottom-left corner):
// 7 x 7 pixel cells, the lighter grey where column + row is odd. In tool 0 the straighten handles are white, the
// active one yellow.
TEST_F(OptimalMeshWidgetGl, CheckerboardFromTheOriginAndStraightenHandleColours)
{
    State().m_pMaterial = nullptr;
    State().m_eMode = 2;
    State().m_vecPoints.clear();
    const QImage image = Paint();
    const int nBottom = image.height() - 1;
    struct SCell
    {
            int m_nColumn, m_nRow, m_nGrey;
    };
    // 0.35 and 0.4 of 255.
    const SCell aCells[] = {{0, 0, 89}, {1, 0, 102}, {0, 1, 102}, {1, 1, 89}, {2, 0, 89}, {3, 2, 102}};
    for (const SCell& c : aCells)
    {
        const QRgb rgb = image.pixel(c.m_nColumn * 7 + 3, nBottom - (c.m_nRow * 7 + 3));
        EXPECT_NEAR(qGray(rgb), c.m_nGrey, 2) << c.m_nColumn << ", " << c.m_nRow;
        // Both greys are opaque: nothing behind the view shows through a grab or the window.
        EXPECT_EQ(qAlpha(rgb), 255) << c.m_nColumn << ", " << c.m_nRow;
    }

    State().m_eMode = 0;
    State().m_nActivePoint = 2;
    m_view.UpdateStraighten();
    const QImage handles = Paint();
    SaveTestArtifact(handles, "cutout-view-straighten-handles");
    const double dRatio = m_view.devicePixelRatioF();
    // Blended at 0.75 over the band: white keeps its blue, yellow loses it.
    for (int k = 0; k < 5; ++k)
    {
        QPoint pt = At(State().m_avStraighten[k].x, State().m_avStraighten[k].y) * dRatio;
        pt = QPoint(std::clamp(pt.x(), 2, handles.width() - 3), std::clamp(pt.y(), 2, handles.height() - 3));
        const QRgb rgb = handles.pixel(pt);
        EXPECT_GT(qRed(rgb), 150) << "handle " << k;
        EXPECT_GT(qGreen(rgb), 180) << "handle " << k;
        if (k == 2)
            EXPECT_LT(qBlue(rgb), 120) << "handle " << k;
        else
            EXPECT_GT(qBlue(rgb), 180) << "handle " << k;
    }
}
} // namespace
