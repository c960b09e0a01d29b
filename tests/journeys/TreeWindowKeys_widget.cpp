// A user opens the bundled sample tree and adds a "Magnet" force: it shows in the view. The Delete key takes it
// out of the model and the view, and Edit > Undo brings it back with its name and place. Tab cycles the edit
// modes; F11 stops computing (new seeds then change no picture) and F11 again computes them; the first render mode
// of the render-modes folder changes the picture.
#include "JourneyFixture.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaBox.h"
#include "oxacommon/OxaProperty.h"
#include "oxacommon/OxaSysApp.h"
#include "shell/mainwindow.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DisplaySystemWidget.h"

#include <QTest>

#include <algorithm>

namespace TreeWindowKeysJourneyTest
{
using TreeWindowKeysJourney = CJourneyTest;

bool InView(CTreeWindow& window, const OxaDisplayObject* pObject)
{
    std::vector<OxaDisplayObject*> vecObjects;
    window.GetDisplayObjects(vecObjects);
    return std::find(vecObjects.begin(), vecObjects.end(), pObject) != vecObjects.end();
}

TEST_F(TreeWindowKeysJourney, AForceComesAndGoesByKeyAndUndoAndTheKeysSwitchModesComputingAndRenderMode)
{
    CTreeWindow* pWindow = OpenSample("sample_tree.gvm");
    ASSERT_NE(pWindow, nullptr);
    CTreeModel& model = ActiveModel();
    CDisplaySystemWidget* pView = View();
    ASSERT_NE(pView, nullptr);
    const QImage opened = GrabView();
    SaveStep("1-opened", opened);

    // A Magnet force on a ray through the middle of the tree.
    const OxaBox& box = model.GetBoundingBox();
    ASSERT_TRUE(box.IsValid());
    const OxaVec3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    pWindow->m_vecPickNear = vecCentre + OxaVec3(0.0f, -100.0f, 0.0f);
    pWindow->m_vecPickFar = vecCentre + OxaVec3(0.0f, 100.0f, 0.0f);
    const size_t nForcesBefore = model.m_vecForces.size();
    pWindow->AddForce(CForceObject::eForceMagnet);
    g_pSysApp->RequestRedrawAll();
    ASSERT_EQ(model.m_vecForces.size(), nForcesBefore + 1);
    CForceObject* pForce = model.m_vecForces.back();
    EXPECT_EQ(pForce->GetName(), "Magnet");
    EXPECT_TRUE(InView(*pWindow, pForce));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage withForce = GrabView();
    SaveStep("2-magnet-added", withForce);
    EXPECT_GT(CountChangedPixels(opened, withForce), 0);

    // The Delete key in the view.
    pView->setFocus();
    QTest::keyClick(pView, Qt::Key_Delete);
    EXPECT_EQ(model.m_vecForces.size(), nForcesBefore);
    EXPECT_FALSE(InView(*pWindow, pForce));
    ASSERT_TRUE(WaitUntilSettled());
    const QImage deleted = GrabView();
    SaveStep("3-deleted", deleted);
    EXPECT_GT(CountChangedPixels(withForce, deleted), 0);

    // Edit > Undo.
    Main().actionUndo->trigger();
    ASSERT_TRUE(WaitUntilSettled());
    ASSERT_EQ(model.m_vecForces.size(), nForcesBefore + 1);
    CForceObject* pRestored = model.m_vecForces.back();
    EXPECT_EQ(pRestored->GetName(), "Magnet");
    const OxaVec3 vecPlace = pRestored->GetTranslation();
    EXPECT_NEAR(vecPlace.x, vecCentre.x, 1e-3f);
    EXPECT_NEAR(vecPlace.y, vecCentre.y, 1e-3f);
    EXPECT_NEAR(vecPlace.z, vecCentre.z, 1e-3f);
    EXPECT_TRUE(InView(*pWindow, pRestored));
    SaveStep("4-undone", GrabView());

    // Tab: generator, node, freehand and generator editing again.
    CNodeManipulator& manipulator = pWindow->m_DisplaySystem.m_nodeManipulator;
    ASSERT_EQ(manipulator.m_eEditMode, CNodeManipulator::c_nGeneratorEdit);
    for (int nExpected : {1, 2, 0})
    {
        QTest::keyClick(pView, Qt::Key_Tab);
        EXPECT_EQ(manipulator.m_eEditMode, nExpected);
    }
    SaveStep("5-tab-cycled", GrabWindow());

    // F11: computing off; new random seeds below the root then draw no other tree until computing is back on. The
    // status line (compute and draw times) changes with every frame and is left out of the comparisons.
    ASSERT_TRUE(WaitUntilSettled());
    const QImage beforeStep = GrabView();
    const QRect rectTree(0, beforeStep.height() / 6, beforeStep.width(), beforeStep.height() * 2 / 3);
    QTest::keyClick(pView, Qt::Key_F11);
    EXPECT_TRUE(model.m_bSuspendCompute);
    // New spine and placement seeds for every generator below the root, as the pane's seed rows give them.
    int nReseeded = 0;
    for (CGenerator* pGenerator : model.m_vecComputeOrder)
        if (pGenerator != nullptr && !pGenerator->IsRootGenerator())
            for (const char* szSeed : {"Random Seeds:Generation", "Random Seeds:Spine"})
                if (OxaProperty* pSeed = pGenerator->FindProperty(szSeed))
                {
                    pSeed->SetInt(pSeed->GetInt() + 7);
                    ++nReseeded;
                }
    ASSERT_GT(nReseeded, 0);
    g_pSysApp->RequestRedrawAll();
    Pause(1000);
    const QImage suspended = GrabView();
    SaveStep("6-suspended-edit", suspended);
    EXPECT_EQ(CountChangedPixels(beforeStep.copy(rectTree), suspended.copy(rectTree)), 0);
    QTest::keyClick(pView, Qt::Key_F11);
    EXPECT_FALSE(model.m_bSuspendCompute);
    ASSERT_TRUE(WaitUntilSettled());
    const QImage computed = GrabView();
    SaveStep("7-computed", computed);
    EXPECT_GT(CountChangedPixels(suspended.copy(rectTree), computed.copy(rectTree)), 100);

    // Ctrl+1: the first render mode of the folder by name.
    pWindow->SelectRenderModeByNumber(0);
    EXPECT_EQ(model.m_strRenderMode, "AO.fx");
    ASSERT_TRUE(WaitUntilSettled());
    const QImage rendered = GrabView();
    SaveStep("8-first-render-mode", rendered);
    EXPECT_GT(CountChangedPixels(computed, rendered), 0);
}
} // namespace TreeWindowKeysJourneyTest
