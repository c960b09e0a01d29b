// A user opens the bundled sample tree, selects the trunk generator, presses the ribbon's "Freehand" and the
// freehand pane's click-placement tool, and with the space bar held clicks on the trunk in the view: the trunk
// keeps one click placement, a child generator grown from the click-place template appears in the "Generation"
// dock, and the view shows the new branch. Edit > Undo takes both back. With the trim tool and the space bar held
// a stroke across the trunk shortens it in the picture. Last, the view looks through a 16:9 scene camera: grey
// bars lie above and below the camera's picture.
#include "JourneyFixture.h"
#include "forces/SceneCamera.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/BranchNode/BranchSkinRecord.h"
#include "nodes/core/NodeEditData.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "property_pane/FreehandWidget.h"
#include "property_pane/PropertyBar.h"
#include "shell/mainwindow.h"
#include "tree_window/3d_display_system/3dDisplaySystem.h"
#include "tree_window/3d_display_system/SceneCameraProjection.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <vector>

using ClickPlaceAndTrimJourney = CJourneyTest;

namespace
{
// The trunk's spine point at the fraction of its rings.
OxaVec3 AlongTrunk(const CBranchNode& trunk, float f)
{
    const std::vector<SFrameVertex>& vecRings = trunk.m_sSkin.m_vecRings;
    const float fIndex = f * static_cast<float>(vecRings.size() - 1);
    const size_t i = std::min(static_cast<size_t>(fIndex), vecRings.size() - 2);
    const float w = fIndex - static_cast<float>(i);
    return vecRings[i].m_vecPosition + (vecRings[i + 1].m_vecPosition - vecRings[i].m_vecPosition) * w;
}

size_t ChildCount(CTreeModel& model, CGenerator* pGenerator)
{
    std::vector<CGenerator*> vecChildren;
    model.GetChildGenerators(pGenerator, vecChildren);
    return vecChildren.size();
}
} // namespace

TEST_F(ClickPlaceAndTrimJourney, AClickPlacesABranchUndoTakesItBackAndAStrokeTrimsTheTrunk)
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
    Click(pWindow->m_pFreehandButton, pWindow->m_pFreehandButton->rect().center());
    C3dDisplaySystem& display = pWindow->m_DisplaySystem;
    CNodeManipulator& manipulator = display.m_nodeManipulator;
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eEditMode == CNodeManipulator::c_nFreehandEdit; }, 5000));
    CPropertyBar* pPane = PropertyPane();
    ASSERT_NE(pPane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    QToolButton* pClickPlace = pPane->m_pFreehandPane->m_pClickPlacement;
    ASSERT_NE(pClickPlace, nullptr);
    Click(pClickPlace, pClickPlace->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eFreehandTool == CNodeManipulator::c_nClickPlaceTool; }, 5000));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    SaveStep("1-click-place-tool", before);

    // Space held, the left button pressed on the trunk a third of the way up: the next frame places the click
    // while the button is down, then it is released.
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const double dRatio = pView->devicePixelRatioF();
    const auto widgetPoint = [dRatio](const QPoint& pt) {
        return QPoint(static_cast<int>(pt.x() / dRatio), static_cast<int>(pt.y() / dRatio));
    };
    const std::optional<QPoint> ptClick = ProjectToView(display, before, AlongTrunk(*pTrunk, 0.35f));
    ASSERT_TRUE(ptClick.has_value());
    const size_t nGeneratorsBefore = model.m_vecGenerators.size();
    const size_t nChildrenBefore = ChildCount(model, pTrunks);
    QTest::keyPress(pView, Qt::Key_Space);
    ASSERT_TRUE(g_pSysApp->IsSpaceDown());
    QTest::mousePress(pView, Qt::LeftButton, Qt::NoModifier, widgetPoint(*ptClick));
    pView->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTrunk->m_pEditData != nullptr && !pTrunk->m_pEditData->m_vecClicks.empty(); },
                                10000))
        << "no click placement on the trunk";
    QTest::mouseRelease(pView, Qt::LeftButton, Qt::NoModifier, widgetPoint(*ptClick));
    QTest::keyRelease(pView, Qt::Key_Space);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage placed = GrabView();
    SaveStep("2-click-placed", placed);
    EXPECT_EQ(pTrunk->m_pEditData->m_vecClicks.size(), 1u);
    ASSERT_EQ(model.m_vecGenerators.size(), nGeneratorsBefore + 1) << "no generator from the template";
    EXPECT_EQ(ChildCount(model, pTrunks), nChildrenBefore + 1);
    CGenerator* pNew = model.m_vecGenerators.back();
    EXPECT_EQ(pNew->GetLevel(), pTrunks->GetLevel() + 1);
    EXPECT_TRUE(PointAtGenerator(pNew, false).has_value()) << "the new generator is not in the Generation dock";
    SaveStep("2b-generation-dock", GrabWindow());
    EXPECT_GT(CountChangedPixels(before, placed, 16), 50) << "the view does not show the new branch";

    // Edit > Undo takes the placement and its generator back.
    Main().actionUndo->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.m_vecGenerators.size() == nGeneratorsBefore; }, 10000));
    ASSERT_TRUE(WaitUntilSettled());
    CGenerator* pTrunksAfterUndo = FindTrunkGenerator(model);
    ASSERT_NE(pTrunksAfterUndo, nullptr);
    pTrunk = dynamic_cast<CBranchNode*>(pTrunksAfterUndo->m_vecNodes.front());
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_TRUE(pTrunk->m_pEditData == nullptr || pTrunk->m_pEditData->m_vecClicks.empty());
    const QImage undone = GrabView();
    SaveStep("3-undone", undone);
    EXPECT_LT(CountChangedPixels(before, undone, 16), CountChangedPixels(before, placed, 16));

    // The pane's trim tool, and a stroke with the space bar held across the trunk at half its height.
    pPane = PropertyPane();
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->m_pFreehandPane->isVisible(); }, 5000));
    QToolButton* pTrim = pPane->m_pFreehandPane->m_pTrimMode;
    ASSERT_NE(pTrim, nullptr);
    Click(pTrim, pTrim->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return manipulator.m_eFreehandTool == CNodeManipulator::c_nTrimTool; }, 5000));
    manipulator.m_nTrimMinLevel = 0;
    manipulator.m_nTrimMaxLevel = 99;
    ASSERT_TRUE(WaitUntilSettled());
    const QImage untrimmed = GrabView();
    const float fLengthBefore = pTrunk->m_sSkin.m_vecRings.back().m_fDistance;
    const std::optional<QPoint> ptMiddle = ProjectToView(display, untrimmed, AlongTrunk(*pTrunk, 0.5f));
    const std::optional<QPoint> ptTop = ProjectToView(display, untrimmed, AlongTrunk(*pTrunk, 0.95f));
    ASSERT_TRUE(ptMiddle.has_value() && ptTop.has_value());
    QTest::keyPress(pView, Qt::Key_Space);
    Drag(pView, Qt::LeftButton, widgetPoint(*ptMiddle - QPoint(60, 0)), widgetPoint(*ptMiddle + QPoint(60, 0)), 8);
    QTest::keyRelease(pView, Qt::Key_Space);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage trimmed = GrabView();
    SaveStep("4-trimmed", trimmed);
    CBranchNode* pTrimmed = dynamic_cast<CBranchNode*>(FindTrunkGenerator(model)->m_vecNodes.front());
    ASSERT_NE(pTrimmed, nullptr);
    EXPECT_LT(pTrimmed->m_sSkin.m_vecRings.back().m_fDistance, 0.7f * fLengthBefore) << "the trunk was not shortened";
    EXPECT_GT(CountChangedPixels(untrimmed, trimmed, 16), 200) << "the picture did not change";
    // Above the cut the trunk is gone: its upper spine point now shows what lies behind it.
    EXPECT_NE(untrimmed.pixel(*ptTop), trimmed.pixel(*ptTop));

    // The view looks through a 16:9 scene camera: grey bars above and below the picture.
    CSceneCamera* pCamera = CreateSceneCamera(&model);
    pCamera->m_pType->SetInt(CSceneCamera::eKindPerspective);
    pCamera->m_pRenderResolution->SetInt(2); // 1920 x 1080
    pCamera->SetTranslation(OxaVec3(0.0f, -20.0f, 5.0f));
    pCamera->GetKind();
    const int nViewport = display.m_nCurrentViewport;
    delete display.m_apProjections[nViewport];
    display.m_apProjections[nViewport] =
        new CSceneCameraProjection(display.m_apGrids[nViewport], display.m_apCameras[nViewport], pCamera, -1);
    display.m_apProjections[nViewport]->SetViewportSize(static_cast<uint32_t>(display.m_nWidth),
                                                        static_cast<uint32_t>(display.m_nHeight));
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    const QImage letterboxed = GrabView();
    SaveStep("5-scene-camera", letterboxed);
    const int W = letterboxed.width();
    const int H = letterboxed.height();
    const int nPicture = static_cast<int>(static_cast<float>(W) / (16.0f / 9.0f));
    ASSERT_LT(nPicture, H) << "the view is wider than 16:9";
    const int nBar = (H - nPicture) / 2;
    const auto grey = [](QRgb c) {
        return std::abs(qRed(c) - 128) <= 2 && std::abs(qGreen(c) - 128) <= 2 && std::abs(qBlue(c) - 128) <= 2;
    };
    // The right half of the rows just inside the bars: the label lies in the upper left corner and the frame
    // times along the bottom edge.
    const QRect rectTop(W / 2, 2, W / 2, nBar - 4);
    const QRect rectBottom(W / 2, H - nBar + 2, W / 2, nBar / 2);
    EXPECT_EQ(CountPixelsWhere(letterboxed, grey, rectTop), rectTop.width() * rectTop.height());
    EXPECT_EQ(CountPixelsWhere(letterboxed, grey, rectBottom), rectBottom.width() * rectBottom.height());
    const QRect rectPicture(W / 2, nBar + 4, W / 2, nPicture - 8);
    EXPECT_LT(CountPixelsWhere(letterboxed, grey, rectPicture), rectPicture.width() * rectPicture.height() / 2);
    EXPECT_TRUE(m_vecBoxTexts.empty()) << m_vecBoxTexts.front().toStdString();
}
