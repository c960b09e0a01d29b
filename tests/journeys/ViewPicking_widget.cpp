// A user opens the sample tree and clicks in its view: in node edit a click on the trunk selects a trunk node (the
// property pane shows it) and a click on the sky deselects it; in generator edit a click on a leaf selects the leaf
// generator (its box in the "Generation" dock is drawn selected); a left drag turns the camera.
#include "JourneyFixture.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "property_pane/PropertyBar.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>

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
