// A user opens the sample tree with a force and clicks the force: the move gizmo shows over it with its red, green
// and blue shafts. Hovering the X shaft turns it yellow and shows its label; dragging it moves the force along X
// only and the tree bends anew, and Edit > Undo puts it back. The height ruler stands beside the tree.
#include "JourneyFixture.h"
#include "forces/ForceObject.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaGrid.h"
#include "oxacommon/OxaProperty.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/HeightRuler.h"
#include "tree_window/3d_display_system/TransformManipulatorMath.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using TransformGizmoJourney = CJourneyTest;

namespace
{
bool IsGizmoAxisColour(QRgb c, int nChannel)
{
    const int a[3] = {qRed(c), qGreen(c), qBlue(c)};
    for (int i = 0; i < 3; ++i)
        if ((i == nChannel) ? a[i] < 200 : a[i] > 60)
            return false;
    return true;
}
bool IsGizmoYellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 60;
}
} // namespace

TEST_F(TransformGizmoJourney, DraggingTheForcesXShaftMovesItAlongXAndUndoPutsItBack)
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
    // The sample's force stands at the foot of the trunk, inside it: it is set beside the tree, in the open.
    const OxaBox& boxTree = model.GetBoundingBox();
    ASSERT_TRUE(boxTree.IsValid());
    const float h = boxTree.m_vecMax.z - boxTree.m_vecMin.z;
    const OxaVec3 vecRight = display.m_apCameras[display.m_nCurrentViewport]->m_vecCameraRight;
    pForce->SetTranslation(OxaVec3(0, 0, 0.35f * h) + vecRight * (0.3f * h));
    pForce->SetSelected(false);
    // Its pull fades with the distance, so that where it stands shapes the tree.
    pForce->m_pAttenuationType->SetClampedInt(1);
    pForce->m_pAttenuationDistance->SetAsFloat(0.6 * h);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // A click on the force selects it and the move gizmo stands over it.
    const OxaVec3 vecForce = Origin(pForce->GetWorldMatrix());
    const std::optional<QPoint> ptForce = ProjectToView(display, opened, vecForce);
    ASSERT_TRUE(ptForce.has_value()) << "the force is not in the view";
    Click(pView, *ptForce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForce->IsSelected() && !gizmo.m_vecTargets.empty(); }, 10000))
        << "the click on " << ptForce->x() << ", " << ptForce->y() << " (the force at " << vecForce.x << ", "
        << vecForce.y << ", " << vecForce.z << ", named " << pForce->GetName() << ") picked "
        << (display.m_pPickedObject != nullptr ? display.m_pPickedObject->GetName() : "nothing");
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("2-force-selected", selected);
    const std::optional<QPoint> ptCentre = ProjectToView(display, selected, gizmo.m_vecPosition);
    ASSERT_TRUE(ptCentre.has_value());
    const QRect around(ptCentre->x() - 140, ptCentre->y() - 140, 280, 280);
    for (int nChannel = 0; nChannel < 3; ++nChannel)
        EXPECT_GT(CountPixelsWhere(
                      selected, [&](QRgb c) { return IsGizmoAxisColour(c, nChannel); }, around),
                  20)
            << "no shaft of axis " << nChannel;

    // Hovering the X shaft turns it yellow and labels it.
    const auto shaftPoint = [&](const QImage& image) {
        return ProjectToView(display, image, gizmo.m_vecPosition + AxisOf(gizmo.m_matDraw, 0) * (0.6f * gizmo.m_fSize));
    };
    const std::optional<QPoint> ptShaft = shaftPoint(selected);
    ASSERT_TRUE(ptShaft.has_value());
    const int nYellowBefore = CountPixelsWhere(selected, IsGizmoYellow, around);
    QTest::mouseMove(pView, *ptShaft);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gizmo.m_nHoverHandle == CTransformManipulator::eTranslateX; }, 5000))
        << "hover handle " << gizmo.m_nHoverHandle;
    EXPECT_EQ(gizmo.HoverLabel(), "global: translate [x]");
    const QImage hovered = GrabView();
    SaveStep("3-x-shaft-hovered", hovered);
    EXPECT_GT(CountPixelsWhere(hovered, IsGizmoYellow, around), nYellowBefore + 40) << "the shaft did not turn yellow";

    // A drag of 40 pixels along the shaft's direction on screen moves the force along X only.
    const OxaVec3 vecBefore = pForce->GetTranslation();
    const int32_t nComputesBefore = model.m_nComputeCounter;
    const std::optional<QPoint> ptTip =
        ProjectToView(display, hovered, gizmo.m_vecPosition + AxisOf(gizmo.m_matDraw, 0) * gizmo.m_fSize);
    ASSERT_TRUE(ptTip.has_value());
    const QPointF vecDir =
        QPointF(*ptTip - *ptShaft) / std::hypot(double(ptTip->x() - ptShaft->x()), double(ptTip->y() - ptShaft->y()));
    const QPoint ptTo = *ptShaft + (vecDir * 40.0).toPoint();
    Drag(pView, Qt::LeftButton, *ptShaft, ptTo, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForce->GetTranslation().x != vecBefore.x; }, 5000))
        << "the drag did not move the force";
    const OxaVec3 vecAfter = pForce->GetTranslation();
    EXPECT_GT(std::fabs(vecAfter.x - vecBefore.x), 1e-3f);
    EXPECT_FLOAT_EQ(vecAfter.y, vecBefore.y);
    EXPECT_FLOAT_EQ(vecAfter.z, vecBefore.z);
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.m_nComputeCounter > nComputesBefore; }, 20000))
        << "the move did not recompute the tree";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage moved = GrabView();
    SaveStep("4-force-moved", moved);
    // Below the overlay box, above the status line, away from the gizmo: the tree bent anew.
    const QRect rectTree(0, 80, std::max(1, ptCentre->x() - 160), selected.height() - 120);
    EXPECT_GT(CountChangedPixels(selected.copy(rectTree), moved.copy(rectTree), 24), 100)
        << "the tree did not bend anew";
    // Edit > Undo puts the force back, and the picture with it.
    ASSERT_TRUE(Main().actionUndo->isEnabled());
    const int32_t nComputesMoved = model.m_nComputeCounter;
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForce->GetTranslation() == vecBefore; }, 10000))
        << "undo left x at " << pForce->GetTranslation().x;
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.m_nComputeCounter > nComputesMoved; }, 20000))
        << "the undo did not recompute the tree";
    ASSERT_TRUE(WaitUntilSettled());
    QTest::mouseMove(pView, QPoint(pView->width() - 30, pView->height() / 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gizmo.m_nHoverHandle == 0; }, 5000))
        << "targets " << gizmo.m_vecTargets.size() << ", force selected " << pForce->IsSelected();
    const QImage undone = GrabView();
    // The gizmo stands where it stood before the drag.
    const std::optional<QPoint> ptBack = ProjectToView(display, undone, gizmo.m_vecPosition);
    ASSERT_TRUE(ptBack.has_value());
    EXPECT_LE((*ptBack - *ptCentre).manhattanLength(), 2);
    SaveStep("5-undone", undone);
    // The tree bends as it did before the drag.
    EXPECT_GT(CountChangedPixels(moved.copy(rectTree), undone.copy(rectTree), 24), 100)
        << "the undo left the tree as the drag bent it";
    EXPECT_LE(CountChangedPixels(selected.copy(rectTree), undone.copy(rectTree), 24), 20)
        << "the tree did not return to the shape it had before the drag";

    // The height ruler beside the tree: its line halfway up appears where there was none.
    const OxaBox& box = model.GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    // The ruler is on in a new view: the picture without it first.
    display.m_bShowHeight = false;
    g_pSysApp->RequestRedrawAll();
    const QImage noRuler = GrabView();
    display.m_bShowHeight = true;
    g_pSysApp->RequestRedrawAll();
    const QImage ruler = GrabView();
    SaveStep("6-height-ruler", ruler);
    const SHeightRuler layout = LayOutHeightRuler(box.m_vecMax.x, box.m_vecMax.z,
                                                  display.m_apGrids[display.m_nCurrentViewport]->GetDef()->m_nSpacing,
                                                  Main().GetSizeIndicator());
    const std::optional<QPoint> ptRuler =
        ProjectToView(display, ruler, OxaVec3(layout.m_fRulerX, 0, 0.5f * box.m_vecMax.z));
    ASSERT_TRUE(ptRuler.has_value());
    const QRect rectRuler(ptRuler->x() - 4, ptRuler->y() - 4, 9, 9);
    EXPECT_GT(CountChangedPixels(noRuler.copy(rectRuler), ruler.copy(rectRuler), 16), 3) << "no ruler line";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
