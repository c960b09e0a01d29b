// A user opens the bundled sample tree, selects the trunk generator and presses the ribbon's "Node": the trunk's
// handles appear around its base in node-edit orange where the picture before had none. In freehand edit with the
// pane's "Bend", a drag of the bend point handle bends the trunk sideways, the Edit menu offers "Undo Bend", and
// the undo brings the first picture back.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/ManipulatorHandle.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/Oxa3dCamera.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>

using BranchEditingJourney = CJourneyTest;

namespace
{
// Node-edit orange (255, 182, 31) as the handles are filled.
bool IsTrunkHandleOrange(QRgb c)
{
    return std::abs(qRed(c) - 255) <= 12 && std::abs(qGreen(c) - 182) <= 16 && std::abs(qBlue(c) - 31) <= 20;
}
} // namespace

TEST_F(BranchEditingJourney, TrunkHandlesInNodeEditAndABendDragThatUndoes)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled()) << "the tree was not computed and drawn";
    CTreeModel& model = ActiveModel();
    CGenerator* pTrunks = FindTrunkGenerator(model);
    ASSERT_NE(pTrunks, nullptr);
    auto* pTrunk = dynamic_cast<CBranchNode*>(pTrunks->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_TRUE(SelectGeneratorInEditor(pTrunks));

    // Close on the trunk's lower half, where its handles are.
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    const int nViewport = display.m_nCurrentViewport;
    const OxaVec3 vecBase = pTrunk->m_sSkin.m_vecRings.front().m_vecPosition;
    const float fLength = pTrunk->GetLength();
    OxaBox box;
    box.m_vecMin = vecBase - OxaVec3(0.35f, 0.35f, 0.0f) * fLength;
    box.m_vecMax = vecBase + OxaVec3(0.35f, 0.35f, 0.7f) * fLength;
    if (Oxa3dCamera* pCamera = display.m_apProjections[nViewport]->GetCamera())
        pCamera->FrameBox(box, display.m_apCameras[nViewport]->m_vecViewDirection, OxaVec3(0.0f, 0.0f, 1.0f), 1.0f);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-trunk-generator-selected", before);
    const int nOrangeBefore = CountPixelsWhere(before, IsTrunkHandleOrange);

    CNodeManipulator& manipulator = display.m_nodeManipulator;
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nNodeEdit; }, 5000));
    ASSERT_EQ(model.m_pEditNode, pTrunk);
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    int nTrunkHandles = 0;
    for (const SManipulatorHandle& handle : manipulator.m_vecHandles)
        nTrunkHandles += handle.m_pOwner == pTrunk ? 1 : 0;
    EXPECT_GE(nTrunkHandles, 6);
    const QImage handles = GrabView();
    SaveStep("2-node-edit-handles", handles);
    EXPECT_GT(CountPixelsWhere(handles, IsTrunkHandleOrange), nOrangeBefore + 200) << "no orange handles appeared";

    // Freehand edit with the pane's bend tool.
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit; }, 5000));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    QToolButton* pBend = pPane->m_pFreehandPane->m_pBend;
    ASSERT_NE(pBend, nullptr);
    Click(pBend, pBend->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eFreehandTool == CNodeManipulator::c_nBendTool; }, 5000));
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    // The mouse over the trunk high up: the bend tool's handles come to the trunk.
    QWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const QImage framed = GrabView();
    const OxaVec3 vecHigh = pTrunk->m_vecSpine[pTrunk->m_vecSpine.size() * 3 / 4].m_vecPosition;
    const std::optional<QPoint> ptHigh = ProjectToView(display, framed, vecHigh);
    ASSERT_TRUE(ptHigh.has_value());
    QTest::mouseMove(pView, *ptHigh);
    const SViewportCamera view = *display.m_apCameras[nViewport];
    manipulator.UpdateAtMouse(ptHigh->x(), ptHigh->y(), &view);
    ASSERT_EQ(model.m_pEditNode, pTrunk);
    ASSERT_TRUE(manipulator.m_hBendPoint.m_bShown) << "the bend point is not shown on the trunk";
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage unbent = GrabView();
    SaveStep("3-bend-tool", unbent);

    // The drag of the bend point: a press on it, steps sideways, the release.
    // The press lands inside the bend point's drawn outline (window points, as the manipulator tests them).
    const std::vector<OxaVec3>& vecOutline = manipulator.m_hBendPoint.m_vecOutline;
    ASSERT_FALSE(vecOutline.empty()) << "the draw recorded no outline of the bend point";
    OxaVec3 vecCentre(0.0f, 0.0f, 0.0f);
    for (const OxaVec3& p : vecOutline)
        vecCentre += p;
    vecCentre = vecCentre / static_cast<float>(vecOutline.size());
    int x = static_cast<int>(std::lround(vecCentre.x));
    int y = static_cast<int>(std::lround(vecCentre.y));
    ASSERT_TRUE(manipulator.UpdateAtMouse(x, y, &view));
    ASSERT_EQ(manipulator.m_pCurrentHandle, &manipulator.m_hBendPoint);
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    manipulator.BeginHandleDrag(x, y, &view);
    for (int i = 1; i <= 4; ++i)
    {
        const int nx = x + 20;
        EXPECT_TRUE(manipulator.OnMouseDrag(&view, nx, y, nx - x, 0));
        x = nx;
        Pause(50);
    }
    manipulator.EndHandleDrag();
    display.m_bSuppressClickPick = true;
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_TRUE(WaitUntilSettled());
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage bent = GrabView();
    SaveStep("4-bent", bent);
    ASSERT_EQ(pTrunk->GetBendCount(), 1);
    EXPECT_GT(CountChangedPixels(unbent, bent, 24), 300) << "the trunk looks the same";
    EXPECT_TRUE(Main().actionUndo->text().startsWith(QStringLiteral("Undo Bend")))
        << Main().actionUndo->text().toStdString();

    Main().actionUndo->trigger();
    ASSERT_TRUE(WaitUntilSettled());
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage undone = GrabView();
    SaveStep("5-undone", undone);
    EXPECT_LT(CountChangedPixels(unbent, undone, 24), CountChangedPixels(unbent, bent, 24) / 10)
        << "undo did not bring the straight trunk back";
}
