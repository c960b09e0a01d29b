// A user turns the bundled sample tree with a left drag in the view: while the drag moves the view the model knows
// it is being navigated, the frame after the move and the release end that. In freehand editing with the
// hand-drawing tool the user then draws a branch from the trunk with Space held and drags the branch's end control
// point further out: during that drag the branch shows no control points, after the release it has its control
// points again at its new end and the view's stroke is over. With a force selected, hovering a shaft of its move
// gizmo ghosts the tree (it fades towards the background so the gizmo shows through); moving off the gizmo brings
// the tree back.
#include "JourneyFixture.h"
#include "forces/ControlPoint.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/TransformManipulatorMath.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <vector>

using HandleDragReleaseJourney = CJourneyTest;

namespace
{
// A move of the held mouse delivered to the view as the window system delivers it, without letting the event
// loop run afterwards: the next frame (which ends the navigating state) has not come yet when this returns.
void MoveHeld(QWidget* pWidget, const QPoint& ptAt, Qt::MouseButtons eButtons)
{
    QWindow* pWindow = pWidget->window()->windowHandle();
    const QPoint ptLocal = pWindow->mapFromGlobal(pWidget->mapToGlobal(ptAt));
    QTest::lastMouseTimestamp += 20;
    qt_handleMouseEvent(pWindow, ptLocal, pWindow->mapToGlobal(ptLocal), eButtons, Qt::NoButton, QEvent::MouseMove,
                        Qt::NoModifier, static_cast<int>(QTest::lastMouseTimestamp));
}

// The trunk's spine point at the fraction of its rings.
OxaVec3 AlongTrunk(const CBranchNode& trunk, float f)
{
    const std::vector<SFrameVertex>& vecRings = trunk.m_sSkin.m_vecRings;
    const float fIndex = f * static_cast<float>(vecRings.size() - 1);
    const size_t i = std::min(static_cast<size_t>(fIndex), vecRings.size() - 2);
    const float w = fIndex - static_cast<float>(i);
    return vecRings[i].m_vecPosition + (vecRings[i + 1].m_vecPosition - vecRings[i].m_vecPosition) * w;
}

std::vector<CControlPoint*> ControlPointsOf(const CTreeModel& model, const CNode* pNode)
{
    std::vector<CControlPoint*> vecPoints;
    for (CControlPoint* pPoint : model.m_vecControlPoints)
        if (pPoint != nullptr && pPoint->GetOwner(0) == pNode)
            vecPoints.push_back(pPoint);
    std::sort(vecPoints.begin(), vecPoints.end(),
              [](const CControlPoint* a, const CControlPoint* b) { return a->GetIndex() < b->GetIndex(); });
    return vecPoints;
}

// The mouse moved over the view in short steps, as a hand moves it: the view takes a jump of the cursor for a
// re-entry and updates nothing else at that move.
void SlideTo(QWidget* pWidget, const QPoint& ptFrom, const QPoint& ptTo)
{
    const int nSteps = std::max(1, (ptTo - ptFrom).manhattanLength() / 30);
    for (int i = 1; i <= nSteps; ++i)
    {
        QTest::mouseMove(pWidget, ptFrom + (ptTo - ptFrom) * i / nSteps);
        QTest::qWait(10);
    }
}

int Distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}
} // namespace

TEST_F(HandleDragReleaseJourney, ADragOfTheViewNavigatesAndADraggedEndPointFinishesItsBranch)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);
    EXPECT_FALSE(model.m_bNavigating);

    // A left drag over empty space, right of the tree and below the light corner, turns the view.
    const OxaVec3 vecLookBefore = display.m_apCameras[display.m_nCurrentViewport]->m_vecViewDirection;
    const QPoint ptFrom(pView->width() * 3 / 4, pView->height() / 2);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, ptFrom);
    bool bNavigatingEveryMove = true;
    for (int i = 1; i <= 6; ++i)
    {
        MoveHeld(pView, ptFrom + QPoint(-10 * i, 0), Qt::LeftButton);
        bNavigatingEveryMove = bNavigatingEveryMove && model.m_bNavigating;
        Pause(30);
    }
    EXPECT_TRUE(bNavigatingEveryMove) << "a move of the drag did not mark the view as navigated";
    // The frames after the last move end it while the button is still held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.m_bNavigating; }, 5000)) << "no frame ended the navigation";
    const QImage turned = GrabView();
    SaveStep("2-view-turned", turned);
    EXPECT_NE(display.m_apCameras[display.m_nCurrentViewport]->m_vecViewDirection, vecLookBefore)
        << "the drag did not turn the view";
    EXPECT_GT(CountChangedPixels(opened, turned, 16), 500) << "the view looks as before the drag";
    MoveHeld(pView, ptFrom + QPoint(-70, 0), Qt::LeftButton);
    EXPECT_TRUE(model.m_bNavigating);
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, ptFrom + QPoint(-70, 0));
    EXPECT_FALSE(model.m_bNavigating) << "the release left the view navigated";

    // Freehand editing with the hand-drawing tool, the trunk's generator selected.
    CGenerator* pTrunks = FindTrunkGenerator(model);
    ASSERT_NE(pTrunks, nullptr);
    auto* pTrunk = dynamic_cast<CBranchNode*>(pTrunks->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    CNodeManipulator& manipulator = display.m_nodeManipulator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit; }, 5000));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    QToolButton* pHandDraw = pPane->m_pFreehandPane->m_pHandDraw;
    ASSERT_NE(pHandDraw, nullptr);
    Click(pHandDraw, pHandDraw->rect().center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manipulator.m_eFreehandTool == CNodeManipulator::c_nHandDrawTool; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage tool = GrabView();
    SaveStep("3-hand-draw-tool", tool);

    // Space held, a stroke from the trunk at 40 % of its height out to the side.
    const double dRatio = pView->devicePixelRatioF();
    const auto widgetPoint = [dRatio](const QPoint& pt) {
        return QPoint(static_cast<int>(pt.x() / dRatio), static_cast<int>(pt.y() / dRatio));
    };
    const std::optional<QPoint> ptStart = ProjectToView(display, tool, AlongTrunk(*pTrunk, 0.4f));
    ASSERT_TRUE(ptStart.has_value());
    const size_t nGeneratorsBefore = model.m_vecGenerators.size();
    QTest::keyPress(pView, Qt::Key_Space);
    ASSERT_TRUE(g_pSysApp->IsSpaceDown());
    const QPoint ptPress = widgetPoint(*ptStart);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, ptPress);
    pView->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGenerators.size() == nGeneratorsBefore + 1; }, 10000))
        << "no generator from the hand-drawing template";
    for (int i = 1; i <= 8; ++i)
    {
        QTest::mouseMove(pView, ptPress + QPoint(i * 10, -i * 6));
        QTest::qWait(20);
    }
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, ptPress + QPoint(80, -48));
    CGenerator* pBranches = model.m_vecGenerators.back();
    ASSERT_EQ(pBranches->m_vecNodes.size(), 1u);
    CNode* pBranch = pBranches->m_vecNodes.front();
    ASSERT_NE(pBranch, nullptr);
    // The stroke is over: nothing of it is left in the view or in the model's dragged-handle record.
    EXPECT_FALSE(display.m_bStrokeActive);
    EXPECT_TRUE(display.m_vecStrokePoints.empty());
    EXPECT_EQ(display.m_pStrokeParent, nullptr);
    EXPECT_EQ(model.m_pHandDrawnNode, nullptr);
    EXPECT_FLOAT_EQ(model.m_fHandDrawnStrokeValue, -1.0f);
    EXPECT_FALSE(model.m_bNavigating);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage drawn = GrabView();
    SaveStep("4-branch-drawn", drawn);
    std::vector<CControlPoint*> vecPoints = ControlPointsOf(model, pBranch);
    ASSERT_GE(vecPoints.size(), 2u) << "the drawn branch has no control points";
    const int nPointsDrawn = static_cast<int>(vecPoints.size());

    // The branch's end control point dragged further out, Space still held.
    const OxaVec3 vecEndBefore = vecPoints.back()->GetTranslation();
    const std::optional<QPoint> ptEnd = ProjectToView(display, drawn, vecEndBefore);
    ASSERT_TRUE(ptEnd.has_value()) << "the branch's end is not in the view";
    const QPoint ptGrab = widgetPoint(*ptEnd);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, ptGrab);
    pView->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.m_pMouseUpReceiver == pBranch; }, 10000))
        << "the press on the end control point did not take the branch's stroke";
    // While it is dragged the branch shows no control points.
    EXPECT_TRUE(ControlPointsOf(model, pBranch).empty());
    for (int i = 1; i <= 8; ++i)
    {
        QTest::mouseMove(pView, ptGrab + QPoint(i * 8, -i * 5));
        QTest::qWait(20);
    }
    const QImage dragging = GrabView();
    SaveStep("5-end-point-dragged", dragging);
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, ptGrab + QPoint(64, -40));
    QTest::keyRelease(pView, Qt::Key_Space);

    // The release finished the stroke: the branch has its control points again, the last one farther out.
    vecPoints = ControlPointsOf(model, pBranch);
    ASSERT_GE(static_cast<int>(vecPoints.size()), nPointsDrawn) << "the release built no control points";
    EXPECT_GT((vecPoints.back()->GetTranslation() - vecEndBefore).Length(), 1e-3f)
        << "the branch's end stayed where it was";
    EXPECT_EQ(display.m_pMouseUpReceiver, nullptr);
    EXPECT_FALSE(display.m_bStrokeActive);
    EXPECT_TRUE(display.m_vecStrokePoints.empty());
    EXPECT_EQ(model.m_pHandDrawnNode, nullptr);
    EXPECT_FALSE(model.m_bNavigating);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage finished = GrabView();
    SaveStep("6-branch-extended", finished);
    EXPECT_GT(CountChangedPixels(drawn, finished, 16), 50) << "the view does not show the longer branch";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(HandleDragReleaseJourney, HoveringTheGizmoGhostsTheTreeAndLeavingItBringsTheTreeBack)
{
    CTreeWindow* pWindow = OpenSample("sample_tree_force.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    CTransformManipulator& gizmo = display.m_transformManipulator;
    QWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_FALSE(model.m_vecForces.empty());
    CForceObject* pForce = model.m_vecForces.front();
    // The force stands beside the tree, in the open, so that its gizmo covers no branch.
    const OxaBox& boxTree = model.GetBoundingBox();
    ASSERT_TRUE(boxTree.IsValid());
    const float h = boxTree.m_vecMax.z - boxTree.m_vecMin.z;
    const OxaVec3 vecRight = display.m_apCameras[display.m_nCurrentViewport]->m_vecCameraRight;
    pForce->SetTranslation(OxaVec3(0, 0, 0.35f * h) + vecRight * (0.45f * h));
    pForce->SetSelected(false);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // The force clicked: its move gizmo stands beside the tree; the tree is drawn as before.
    const std::optional<QPoint> ptForce = ProjectToView(display, opened, Origin(pForce->GetWorldMatrix()));
    ASSERT_TRUE(ptForce.has_value()) << "the force is not in the view";
    Click(pView, *ptForce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForce->IsSelected() && !gizmo.m_vecTargets.empty(); }, 10000));
    // Off the gizmo, so that no handle is hovered.
    SlideTo(pView, *ptForce, QPoint(pView->width() / 10, pView->height() * 9 / 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gizmo.m_nHoverHandle == 0; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("2-force-selected", selected);
    const std::optional<QPoint> ptCentre = ProjectToView(display, selected, gizmo.m_vecPosition);
    ASSERT_TRUE(ptCentre.has_value());

    // A shaft hovered (the mouse slid along the X shaft until one lights up): the tree fades towards the
    // background by about a third.
    std::optional<QPoint> ptShaft;
    QPoint ptMouse(pView->width() / 10, pView->height() * 9 / 10);
    for (float f : {0.6f, 0.5f, 0.7f, 0.4f, 0.8f, 0.3f, 0.9f})
    {
        const std::optional<QPoint> pt =
            ProjectToView(display, selected, gizmo.m_vecPosition + AxisOf(gizmo.m_matDraw, 0) * (f * gizmo.m_fSize));
        if (!pt.has_value())
            continue;
        SlideTo(pView, ptMouse, *pt);
        ptMouse = *pt;
        if (QTest::qWaitFor([&] { return gizmo.m_nHoverHandle != 0; }, 1000))
        {
            ptShaft = pt;
            break;
        }
    }
    ASSERT_TRUE(ptShaft.has_value()) << "no shaft lit up under the mouse";
    // The fade runs for a quarter of a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pWindow->GetManipulatorBlend() == 0.0f; }, 5000))
        << "the blend stayed at " << pWindow->GetManipulatorBlend();
    g_pSysApp->RequestRedrawAll();
    const QImage ghosted = GrabView();
    SaveStep("3-gizmo-hovered-tree-ghosted", ghosted);

    // The tree's pixels left of the gizmo, against the background of their own row far left of the tree.
    const int nRight = std::max(1, std::min(ptCentre->x(), ptShaft->x()) - 60);
    std::vector<float> vecRatios;
    for (int y = 80; y < selected.height() - 40; y += 2)
    {
        const QRgb background = selected.pixel(4, y);
        for (int x = 8; x < nRight; x += 2)
        {
            const int nBefore = Distance(selected.pixel(x, y), background);
            if (nBefore > 60)
                vecRatios.push_back(static_cast<float>(Distance(ghosted.pixel(x, y), background)) / nBefore);
        }
    }
    ASSERT_GT(vecRatios.size(), 200u) << "too little of the tree stands out from the background";
    std::nth_element(vecRatios.begin(), vecRatios.begin() + vecRatios.size() / 2, vecRatios.end());
    const float fMedian = vecRatios[vecRatios.size() / 2];
    // Ghosted by 0.35: each tree pixel keeps about 0.65 of its difference from what lies behind it.
    EXPECT_GT(fMedian, 0.5f) << "the tree faded more than a ghost";
    EXPECT_LT(fMedian, 0.8f) << "the tree was not ghosted";

    // Off the gizmo again: the tree is drawn whole, as before the hover.
    SlideTo(pView, *ptShaft, QPoint(pView->width() / 10, pView->height() * 9 / 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gizmo.m_nHoverHandle == 0; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage back = GrabView();
    SaveStep("4-gizmo-left-tree-whole", back);
    const QRect rectTree(0, 80, nRight, selected.height() - 120);
    EXPECT_LE(CountChangedPixels(selected.copy(rectTree), back.copy(rectTree), 16), 20)
        << "the tree did not come back whole";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
