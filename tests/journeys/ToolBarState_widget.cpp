// A user opens the sample tree, the tool bar follows the model's draw flags, and the switch to node editing
// shows on the edit buttons. With levels of detail on, dragging the LOD slider's knob in the view lowers the
// tree's detail; in node editing a click on the trunk gives it its anchor handle and a click on empty space
// takes it away.
#include "JourneyFixture.h"
#include "forces/Anchor.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/Node.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaProperty.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using ToolBarStateJourney = CJourneyTest;


TEST_F(ToolBarStateJourney, TheToolBarFollowsTheDrawFlagsAndTheEditMode)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(nullptr, pWindow);
    SaveStep("1-opened", GrabWindow());

    // A model shows its leaves, and the action says so after a refresh.
    CTreeModel& model = ActiveModel();
    QAction* pLeaves = nullptr;
    for (QAction* pAction : pWindow->m_vecDrawFlagActions)
        if (pAction->text() == "Leaves\t1")
            pLeaves = pAction;
    ASSERT_NE(pLeaves, nullptr);
    pLeaves->setChecked(false);
    g_pSysApp->RequestToolbarRefresh();
    EXPECT_TRUE(QTest::qWaitFor([pLeaves]() { return pLeaves->isChecked(); }, 5000));

    // The leaves are switched off in the model (a geometry category): after a refresh their action shows
    // unchecked.
    model.m_uiDrawMask &= ~0x3u;
    g_pSysApp->RequestToolbarRefresh();
    pLeaves->setChecked(true);
    EXPECT_TRUE(QTest::qWaitFor([pLeaves]() { return !pLeaves->isChecked(); }, 5000));
    SaveStep("2-leaves-off", GrabWindow());

    // Node editing through the switch checks the middle edit button and no other.
    ASSERT_EQ(pWindow->m_DisplaySystem.m_nodeManipulator.m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    pWindow->SlotAllowNodeEditing();
    EXPECT_EQ(pWindow->m_DisplaySystem.m_nodeManipulator.m_eEditMode, CNodeManipulator::c_nNodeEdit);
    ASSERT_NE(pWindow->m_pNodeButton, nullptr);
    EXPECT_EQ(pWindow->m_pNodeButton->objectName(), "MiddleRibbon");
    EXPECT_TRUE(pWindow->m_pNodeButton->isChecked());
    EXPECT_FALSE(pWindow->m_pGeneratorButton->isChecked());
    EXPECT_FALSE(pWindow->m_pFreehandButton->isChecked());
    SaveStep("3-node-edit", GrabWindow());

    // Levels of detail on (three levels): the overlay shows the slider with its knob at full detail.
    CGenerator* pRoot = model.FindRootGenerator();
    ASSERT_NE(pRoot, nullptr);
    OxaProperty* pLodOn = pRoot->FindProperty("Dynamic LOD:Enabled");
    OxaProperty* pLodNumber = pRoot->FindProperty("Dynamic LOD:Number");
    ASSERT_TRUE(pLodOn != nullptr && pLodNumber != nullptr);
    pLodOn->SetClampedInt(1);
    pLodNumber->SetClampedInt(3);
    pRoot->RunChangePass();
    model.UpdateLodSettings();
    model.m_eLodPreviewMode = 0;
    model.m_fManualLod = 0.0f;
    model.m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_TRUE(model.m_bLodEnabled);
    const QImage fullDetail = GrabView();
    SaveStep("4-lod-slider", fullDetail);
    const SOverlayBox knob = pWindow->m_boxLodKnob;
    ASSERT_GT(knob.m_fMaxY, knob.m_fMinY) << "the knob was drawn";
    // Overlay pixels count y up from the bottom edge; the widget's points y down from the top.
    const qreal dRatio = View()->devicePixelRatioF();
    const int nViewHeight = View()->height();
    const QPoint ptKnob(static_cast<int>(0.5f * (knob.m_fMinX + knob.m_fMaxX) / dRatio),
                        nViewHeight - static_cast<int>(0.5f * (knob.m_fMinY + knob.m_fMaxY) / dRatio));
    const float fTrack = pWindow->m_fLodSliderEnd - pWindow->m_fLodSliderStart;
    ASSERT_GT(fTrack, 40.0f);
    // The mouse comes over the knob with no button held (it lights up), takes it and moves it down the track.
    QTest::mouseMove(View(), ptKnob + QPoint(4, 20));
    QTest::qWait(20);
    QTest::mouseMove(View(), ptKnob);
    EXPECT_TRUE(QTest::qWaitFor([pWindow]() { return pWindow->m_bLodKnobHovered; }, 2000))
        << "the knob lit up; the view saw the pointer at " << View()->GetMouseState().vecPosition.x << ","
        << View()->GetMouseState().vecPosition.y;
    QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, ptKnob);
    EXPECT_TRUE(QTest::qWaitFor([pWindow]() { return pWindow->m_bLodKnobDragged; }, 2000)) << "the knob taken";
    const QPoint ptDown = ptKnob + QPoint(0, static_cast<int>(0.6f * fTrack / dRatio));
    for (int i = 1; i <= 8; ++i)
    {
        QTest::mouseMove(View(), ptKnob + (ptDown - ptKnob) * i / 8);
        QTest::qWait(20);
    }
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, ptDown);
    QTest::qWait(20);
    EXPECT_GT(model.m_fManualLod, 0.4f) << "the knob went down the track";
    EXPECT_FALSE(pWindow->m_bLodKnobDragged);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage lowered = GrabView();
    SaveStep("5-lod-lowered", lowered);
    EXPECT_GT(CountChangedPixels(fullDetail, lowered), 500) << "the tree shows its lower detail";
    pLodOn->SetClampedInt(0);
    pRoot->RunChangePass();
    model.UpdateLodSettings();
    model.m_bRecomputePending = true;
    g_pSysApp->RequestRedrawAll();
    ASSERT_TRUE(WaitUntilSettled());

    // Node editing: a click on the trunk selects its node and gives it its anchor in the view.
    CGenerator* pTrunk = FindTrunkGenerator(model);
    ASSERT_NE(pTrunk, nullptr);
    CNode* pTrunkNode = nullptr;
    for (CNode* pNode : pTrunk->m_vecNodes)
        if (pNode != nullptr && pTrunkNode == nullptr)
            pTrunkNode = pNode;
    ASSERT_NE(pTrunkNode, nullptr);
    g_pSysApp->SelectAll(false);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage before = GrabView();
    const OxaBox box = pWindow->m_DisplaySystem.ComputeSceneExtents();
    const OxaVec3 vecBase = pTrunkNode->GetPosition();
    const OxaVec3 vecOnTrunk(vecBase.x, vecBase.y, vecBase.z + 0.15f * (box.m_vecMax.z - box.m_vecMin.z));
    const std::optional<QPoint> ptTrunk = ProjectToView(pWindow->m_DisplaySystem, before, vecOnTrunk);
    ASSERT_TRUE(ptTrunk.has_value());
    const QPoint ptClick(static_cast<int>(ptTrunk->x() / dRatio), static_cast<int>(ptTrunk->y() / dRatio));
    QTest::mouseMove(View(), ptClick);
    Pause(100);
    Click(View(), ptClick);
    EXPECT_TRUE(QTest::qWaitFor([pTrunkNode]() { return pTrunkNode->IsSelected(); }, 5000)) << "the trunk node";
    ASSERT_EQ(pWindow->m_vecAnchors.size(), 1u);
    CAnchor* pAnchor = pWindow->m_vecAnchors.front();
    EXPECT_EQ(pAnchor->m_pTarget, pTrunkNode);
    std::vector<OxaDisplayObject*> vecShown;
    pWindow->GetDisplayObjects(vecShown);
    EXPECT_EQ(std::count(vecShown.begin(), vecShown.end(), static_cast<OxaDisplayObject*>(pAnchor)), 1);
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("6-trunk-anchor", GrabView());

    // A click on empty space (above the tree, clear of the hot spots) deselects it, and the anchor goes.
    const QPoint ptEmpty(View()->width() / 2, 20);
    QTest::mouseMove(View(), ptEmpty);
    Pause(100);
    Click(View(), ptEmpty);
    EXPECT_TRUE(QTest::qWaitFor([pTrunkNode]() { return !pTrunkNode->IsSelected(); }, 5000));
    EXPECT_TRUE(pWindow->m_vecAnchors.empty());
    vecShown.clear();
    pWindow->GetDisplayObjects(vecShown);
    EXPECT_TRUE(std::none_of(vecShown.begin(), vecShown.end(),
                             [](OxaDisplayObject* pObject) { return dynamic_cast<CAnchor*>(pObject) != nullptr; }));
    ASSERT_TRUE(WaitUntilSettled());
    SaveStep("7-anchor-gone", GrabView());
    EXPECT_TRUE(m_vecBoxTexts.empty());
}
