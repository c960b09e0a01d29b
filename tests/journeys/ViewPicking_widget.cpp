// A user opens the sample tree and clicks in its view: in node edit a click on the trunk selects a trunk node (the
// property pane shows it) and a click on the sky deselects it; in generator edit a click on a leaf selects the leaf
// generator (its box in the "Generation" dock is drawn selected); a left drag turns the camera. With the force sample
// a click on the force selects and highlights it, a drag on it moves it along the view plane in one undo step, and
// Edit > Undo puts it back.
#include "JourneyFixture.h"
#include "document/TreeDocument.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "oxacommon/OxaProperty.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>

using ViewPickingJourney = CJourneyTest;

namespace
{
bool PaneShows(CPropertyBar* pPane, const OxaPropertyContainer* pObject)
{
    return pPane != nullptr &&
           std::find(pPane->m_vecSelection.begin(), pPane->m_vecSelection.end(), pObject) != pPane->m_vecSelection.end();
}
} // namespace

TEST_F(ViewPickingJourney, ClicksSelectTheTrunkNodeTheLeafGeneratorAndNothingOnTheSky)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    QWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // Node edit, then a click low on the trunk, where no branch covers it.
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    Click(pWindow->m_pNodeButton, pWindow->m_pNodeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.m_nodeManipulator.m_eEditMode == 1; }, 5000));
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_NE(pTrunk, nullptr);
    ASSERT_FALSE(pTrunk->m_vecNodes.empty());
    CNode* pTrunkNode = pTrunk->m_vecNodes.front();
    std::vector<OxaVec3> vecSpine;
    pTrunkNode->GetSpinePoints(vecSpine);
    ASSERT_GE(vecSpine.size(), 4u);
    const std::optional<QPoint> ptTrunk = ProjectToView(display, opened, vecSpine[vecSpine.size() / 8]);
    ASSERT_TRUE(ptTrunk.has_value());
    Click(pView, *ptTrunk);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_pEditNode != nullptr; }, 10000)) << "the click picked no node";
    EXPECT_EQ(model.m_pEditNode->GetGenerator(), pTrunk);
    EXPECT_TRUE(model.m_pEditNode->IsSelected());
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneShows(PropertyPane(), model.m_pEditNode); }, 5000))
        << "the property pane does not show the clicked node";
    ASSERT_TRUE(WaitUntilSettled());
    const QImage nodePicked = GrabView();
    SaveStep("2-trunk-node-picked", nodePicked);
    EXPECT_GT(CountChangedPixels(opened, nodePicked, 24), 50) << "the picked node is not shown as edited";

    // A click on the sky ends it.
    CNode* pPicked = model.m_pEditNode;
    Click(pView, QPoint(8, pView->height() / 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_pEditNode == nullptr; }, 10000)) << "the sky click kept the node";
    EXPECT_FALSE(pPicked->IsSelected());
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("3-sky-clicked", GrabView());

    // Generator edit, then a click on the leaf nearest the viewer.
    ASSERT_NE(pWindow->m_pGeneratorButton, nullptr);
    Click(pWindow->m_pGeneratorButton, pWindow->m_pGeneratorButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return display.m_nodeManipulator.m_eEditMode == 0; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    CGenerator* pLeaves = nullptr;
    for (CGenerator* pGenerator : model.m_vecGenerators)
        if (pGenerator != nullptr && pGenerator->m_pTemplateNode != nullptr &&
            pGenerator->m_pTemplateNode->GetClassName() == "Leaf Mesh")
            pLeaves = pGenerator;
    ASSERT_NE(pLeaves, nullptr);
    // Where the user sees a leaf: a pixel whose whole 7 x 7 neighbourhood is leaf green.
    const QImage before = GrabView();
    const auto isLeafGreen = [&before](int x, int y) {
        const QColor c = before.pixelColor(x, y);
        return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
    };
    std::optional<QPoint> ptLeaf;
    for (int y = 3; y < before.height() - 3 && !ptLeaf; ++y)
        for (int x = 3; x < before.width() - 3 && !ptLeaf; ++x)
        {
            bool bAll = true;
            for (int dy = -3; dy <= 3 && bAll; ++dy)
                for (int dx = -3; dx <= 3 && bAll; ++dx)
                    bAll = isLeafGreen(x + dx, y + dy);
            if (bAll)
                ptLeaf = QPoint(x, y);
        }
    ASSERT_TRUE(ptLeaf.has_value());
    Click(pView, *ptLeaf);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pLeaves->IsSelected(); }, 10000))
        << "the leaf click selected " << (display.m_pPickedObject != nullptr ? display.m_pPickedObject->GetName() : "nothing");
    EXPECT_EQ(display.m_pPickedObject, pLeaves);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PaneShows(PropertyPane(), pLeaves); }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("4-leaf-generator-picked", GrabView());

    // A left drag in the perspective view turns the camera: the picture changes.
    const QImage unturned = GrabView();
    Drag(pView, Qt::LeftButton, QPoint(pView->width() / 2, pView->height() / 2),
         QPoint(pView->width() / 2 + 120, pView->height() / 2), 12);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage turned = GrabView();
    SaveStep("5-camera-turned", turned);
    EXPECT_GT(CountChangedPixels(unturned, turned, 24), 2000) << "the drag did not turn the view";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}

TEST_F(ViewPickingJourney, AClickSelectsTheForceAndADragMovesItAlongTheViewPlaneUntilUndone)
{
    CTreeWindow* pWindow = OpenSample("sample_tree_force.gvm");
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(WaitUntilSettled());
    CTreeModel& model = ActiveModel();
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    QWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    ASSERT_FALSE(model.m_vecForces.empty());
    CForceObject* pForce = model.m_vecForces.front();
    ASSERT_NE(pForce->m_pType->GetClampedInt(), static_cast<int>(CForceObject::eForceGeometry))
        << "a force of the geometry kind is never dragged on the screen";
    SaveStep("1-opened", GrabView());

    // The sample's force sits inside the trunk: it goes a third of the way towards the camera, where nothing of
    // the tree covers it.
    const SViewportCamera& camera = *display.m_apCameras[display.m_nCurrentViewport];
    const OxaVec3 vecInside = pForce->GetTranslation();
    const OxaVec3 vecStart = vecInside + (camera.m_vecCameraPosition - vecInside) * 0.33f;
    pForce->SetTranslation(vecStart);
    pForce->SetSelected(false);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage unselected = GrabView();
    SaveStep("2-force-moved-out", unselected);
    const std::optional<QPoint> ptForce = ProjectToView(display, unselected, vecStart);
    ASSERT_TRUE(ptForce.has_value());
    ASSERT_TRUE(unselected.rect().adjusted(80, 80, -80, -80).contains(*ptForce)) << "the force left the picture";

    // A click on it selects it, and the view shows it highlighted.
    Click(pView, *ptForce);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForce->IsSelected(); }, 10000))
        << "the click picked " << (display.m_pPickedObject != nullptr ? display.m_pPickedObject->GetName() : "nothing");
    EXPECT_EQ(display.m_pPickedObject, pForce);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage selected = GrabView();
    SaveStep("3-force-selected", selected);
    const QRect rectAround(ptForce->x() - 40, ptForce->y() - 40, 81, 81);
    EXPECT_GT(CountChangedPixels(unselected.copy(rectAround), selected.copy(rectAround), 24), 30)
        << "the selected force looks as before";

    // A drag on it: 60 pixels right and 30 up move it along the view plane, to where the mouse went.
    CTreeDocument* pDocument = Main().GetActiveTreeDocument();
    ASSERT_NE(pDocument, nullptr);
    const size_t nStepsBefore = pDocument->GetUndoStack().size();
    const QPoint ptTo = *ptForce + QPoint(60, -30);
    Drag(pView, Qt::LeftButton, *ptForce, ptTo, 8);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage dragged = GrabView();
    SaveStep("4-force-dragged", dragged);
    const OxaVec3 vecMoved = pForce->GetTranslation();
    const OxaVec3 vecShift = vecMoved - vecStart;
    ASSERT_GT(vecShift.Length(), 1e-3f) << "the drag did not move the force";
    OxaVec3 vecNormal = Cross(camera.m_vecCameraRight, camera.m_vecCameraUp);
    vecNormal = vecNormal * (1.0f / vecNormal.Length());
    EXPECT_LT(std::fabs(Dot(vecShift, vecNormal)), 0.01f * vecShift.Length()) << "the force left the view plane";
    const std::optional<QPoint> ptMoved = ProjectToView(display, dragged, vecMoved);
    ASSERT_TRUE(ptMoved.has_value());
    EXPECT_NEAR(ptMoved->x(), ptTo.x(), 3);
    EXPECT_NEAR(ptMoved->y(), ptTo.y(), 3);
    EXPECT_GT(CountChangedPixels(selected.copy(rectAround), dragged.copy(rectAround), 24), 30)
        << "the picture still shows the force where it was";
    EXPECT_EQ(pDocument->GetUndoStack().size(), nStepsBefore + 1) << "the drag is not one undo step";

    // Edit > Undo puts it back where the drag began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Main().actionUndo->isEnabled(); }, 5000));
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDocument->GetUndoStack().size() == nStepsBefore; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("5-drag-undone", GrabView());
    ASSERT_FALSE(model.m_vecForces.empty());
    EXPECT_LT((model.m_vecForces.front()->GetTranslation() - vecStart).Length(), 1e-4f)
        << "Edit > Undo did not put the force back";
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
