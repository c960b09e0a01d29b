// The tree window's keys with scripted modifiers, and the commands behind them: edit-mode cycling, the
// manipulator's tools and space, the show and hide toggles, the degradation button and the extras toggle.
#include "TempFolder.h"
#include "TreeWindowCommandKit.h"
#include "forces/Axis.h"
#include "forces/CollisionObject.h"
#include "forces/ForceObject.h"
#include "generators/Generator.h"
#include "model/SceneFactories.h"
#include "nodes/StartNode/StartNode.h"
#include "nodes/core/NodeManipulator.h"
#include "property_pane/SeasonSelector.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>

namespace
{
// Presses go straight to the window's key handler, and the tests then read the outcome from the
// model, the window's properties and the counts that m_sysApp keeps. Some tests call the slots
// behind the keys directly. What a test sets on the window or m_sysApp by hand stays until the
// test resets it; only the modifiers are reset by the helper.
class TreeWindowKeys : public TreeWindowCommandTest
{
    protected:
        // The event itself carries no modifier: Shift, Ctrl and Alt are scripted on m_sysApp for
        // the length of the call. The handler is called directly, without an event loop, so its
        // effects can be checked on return.
        void Press(int nKey, bool bShift = false, bool bControl = false, bool bAlt = false, bool bRepeat = false)
        {
            m_sysApp.m_bShift = bShift;
            m_sysApp.m_bControl = bControl;
            m_sysApp.m_bAlt = bAlt;
            QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier, QString(), bRepeat);
            m_window.KeyPress(&event);
            // Without this reset the modifiers would still count as held in slots that a test
            // calls directly afterwards.
            m_sysApp.m_bShift = m_sysApp.m_bControl = m_sysApp.m_bAlt = false;
        }
        int EditMode() { return m_window.m_DisplaySystem.m_nodeManipulator.m_eEditMode; }
        // A missing property fails the test but still yields a usable reference, so the test runs
        // on instead of dereferencing null. That fallback is one static object shared by all
        // calls, so a value written to it stays.
        OxaProperty& RootProperty(const char* szName)
        {
            CGenerator* pRoot = Model().FindRootGenerator();
            OxaProperty* pProperty = pRoot != nullptr ? pRoot->FindProperty(szName) : nullptr;
            EXPECT_NE(pProperty, nullptr) << szName;
            static OxaProperty s_missing;
            return pProperty != nullptr ? *pProperty : s_missing;
        }
};
} // namespace

TEST_F(TreeWindowKeys, ModifiersChooseOneMapAndRepeatsDoNothing)
{
    CTreeModel& model = Model();
    // Shift wins over Ctrl: Shift+Ctrl+D is no resolution step (as Shift+Ctrl+C is no copy).
    model.SetResolution(0.333f);
    Press(Qt::Key_D, true, true);
    EXPECT_FLOAT_EQ(model.m_fResolution, 0.333f);
    // The same key with Ctrl alone does change the resolution, which shows that the press above
    // was stopped by Shift and not by a dead key.
    Press(Qt::Key_D, false, true);
    EXPECT_NE(model.m_fResolution, 0.333f);

    // A held key's repeats are ignored.
    const bool bSuspended = model.m_bSuspendCompute;
    Press(Qt::Key_F11, false, false, false, true);
    EXPECT_EQ(model.m_bSuspendCompute, bSuspended);
    // Cleared first, so that the checks below tell the two presses apart: suspending leaves the
    // flag false, and only resuming asks for the full recompute.
    model.m_bFullRecompute = false;
    Press(Qt::Key_F11);
    EXPECT_TRUE(model.m_bSuspendCompute);
    EXPECT_FALSE(model.m_bFullRecompute);
    Press(Qt::Key_F11);
    EXPECT_FALSE(model.m_bSuspendCompute);
    EXPECT_TRUE(model.m_bFullRecompute);

    // Alt keys other than S only redraw.
    m_sysApp.Clear();
    const int nMode = Property("Manipulator:Mode").GetClampedInt();
    Press(Qt::Key_E, false, false, true);
    Press(Qt::Key_K, false, false, true);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 2);
    EXPECT_EQ(Property("Manipulator:Mode").GetClampedInt(), nMode);
    Press(Qt::Key_S, false, false, true);
    EXPECT_FALSE(m_window.m_pSeasonSelector.isNull());
    EXPECT_TRUE(m_window.m_pSeasonSelector->isVisible());
    // The selector is a visible widget of its own, so the test closes it by deleting it.
    delete m_window.m_pSeasonSelector.data();
}

TEST_F(TreeWindowKeys, MinusStopsAtZeroAndQTogglesGlobalAndLocal)
{
    // The level is fetched by its position, and the name check ties position 46 to it: a property
    // inserted before it makes this test fail.
    OxaProperty* pLevel = Model().FindRootGenerator()->GetPropertyByIndex(46);
    ASSERT_NE(pLevel, nullptr);
    EXPECT_EQ(pLevel->GetName(), "Subdivision:Level");
    pLevel->SetClampedInt(1);
    Press(Qt::Key_Minus);
    EXPECT_EQ(pLevel->GetClampedInt(), 0);
    // The level goes 1, 0, 0: the second press finds it at the lower end and must not take it to
    // -1.
    Press(Qt::Key_Minus);
    EXPECT_EQ(pLevel->GetClampedInt(), 0);

    OxaProperty& space = Property("Manipulator:Coordinate system");
    space.SetClampedInt(0);
    Press(Qt::Key_Q);
    EXPECT_EQ(space.GetClampedInt(), 2);
    Press(Qt::Key_Q);
    EXPECT_EQ(space.GetClampedInt(), 0);
    // Q reaches 2 only from 0. From 2, and from 1 as here, it goes to 0, so pressing Q does not
    // lead back to 1.
    space.SetClampedInt(1);
    Press(Qt::Key_Q);
    EXPECT_EQ(space.GetClampedInt(), 0);
}

TEST_F(TreeWindowKeys, WPicksTranslateOrSwitchesItOffAndWaitsForAHeldButton)
{
    OxaProperty& mode = Property("Manipulator:Mode");
    CGenerator* pRoot = Model().FindRootGenerator();
    mode.SetClampedInt(0);
    // The helper does not reset this flag, so it is cleared by hand below before W is expected to
    // work.
    m_sysApp.m_bPrimaryHeld = true;
    Press(Qt::Key_W);
    EXPECT_EQ(mode.GetClampedInt(), 0);
    m_sysApp.m_bPrimaryHeld = false;

    // A selected generator: Translate, and node editing instead of generator editing; W again keeps it.
    pRoot->SetSelected(true);
    Press(Qt::Key_W);
    EXPECT_EQ(mode.GetClampedInt(), 1);
    EXPECT_EQ(EditMode(), CNodeManipulator::c_nNodeEdit);
    // Selected again so that the second W meets a selection, whatever the first press and its
    // change of edit mode did to it.
    pRoot->SetSelected(true);
    Press(Qt::Key_W);
    EXPECT_EQ(mode.GetClampedInt(), 1);

    // Nothing selected: W on the active tool switches it off only while there is something to move; the pane
    // shows the value without being rebuilt.
    Model().SelectAll(false);
    m_sysApp.Clear();
    Press(Qt::Key_W);
    EXPECT_EQ(mode.GetClampedInt(), 1);
    ASSERT_FALSE(m_sysApp.GetPropertyBarRefreshes().empty());
    EXPECT_EQ(m_sysApp.GetPropertyBarRefreshes().front(), std::make_pair(false, false));
    SManipulatorTarget target;
    target.m_pObject = Model().m_pAxis;
    // One target placed directly in the manipulator is enough to count as something to move, so
    // the same W that kept mode 1 above now gives 0.
    m_window.m_DisplaySystem.m_transformManipulator.m_vecTargets.push_back(target);
    Press(Qt::Key_W);
    EXPECT_EQ(mode.GetClampedInt(), 0);
    m_window.m_DisplaySystem.m_transformManipulator.m_vecTargets.clear();

    // F without a node under edit shows what was shown.
    ASSERT_EQ(Model().m_pEditNode, nullptr);
    Press(Qt::Key_F);
    EXPECT_FALSE(Model().m_pRootNode->IsHidden());
}

TEST_F(TreeWindowKeys, CtrlNumbersCountTheFxFilesByName)
{
    CTempFolder folder;
    ASSERT_TRUE(folder.IsValid());
    // The names are created out of order and beside two decoys, a text file and, below, a folder
    // ending in .fx. By name, a_plain.fx is number 1 and b_Lightmap.fx number 2. The files stay
    // empty, so lightmap mode cannot come from their contents.
    for (const char* szName : {"b_Lightmap.fx", "a_plain.fx", "notes.txt"})
    {
        QFile file(folder.FilePath(szName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder.Path()).mkdir("c_folder.fx"));
    m_sysApp.m_strRenderModes = folder.Path().toStdString();
    CTreeModel& model = Model();
    model.m_strRenderMode = "Lit.fx";
    model.m_bLightmapMode = false;

    // Only two files count, so 3 is past the end and the mode stays. Had the folder been counted,
    // it would have been number 3.
    Press(Qt::Key_3, false, true);
    EXPECT_EQ(model.m_strRenderMode, "Lit.fx");
    Press(Qt::Key_1, false, true);
    EXPECT_EQ(model.m_strRenderMode, "a_plain.fx");
    EXPECT_FALSE(model.m_bLightmapMode);
    // Reset so that the check after Ctrl+2 shows that this press marked the shaders stale, not the
    // one before.
    model.m_bShadersStale = false;
    Press(Qt::Key_2, false, true);
    EXPECT_EQ(model.m_strRenderMode, "b_Lightmap.fx");
    EXPECT_TRUE(model.m_bLightmapMode);
    EXPECT_TRUE(model.m_bShadersStale);
}

TEST_F(TreeWindowKeys, ReleasingSpaceRedrawsOnceAndOtherKeysTwice)
{
    for (const auto& [nKey, nRedraws] : {std::pair{Qt::Key_Space, 1}, std::pair{Qt::Key_K, 2}})
    {
        // The count is cleared on each pass, so the 2 expected for K does not include the redraw
        // from Space.
        m_sysApp.Clear();
        QKeyEvent event(QEvent::KeyRelease, nKey, Qt::NoModifier);
        m_window.KeyRelease(&event);
        EXPECT_EQ(m_sysApp.GetRedrawAllCount(), nRedraws) << nKey;
    }
}

TEST_F(TreeWindowKeys, TabCyclesTheEditModesUnlessTheButtonsAreBeingUpdated)
{
    ASSERT_EQ(EditMode(), CNodeManipulator::c_nGeneratorEdit);
    // Three steps end in the mode the test started from, so the Shift round can expect the same
    // list. Shift+Tab therefore cycles in the same direction as Tab, not backwards.
    const int aExpected[] = {CNodeManipulator::c_nNodeEdit, CNodeManipulator::c_nFreehandEdit,
                             CNodeManipulator::c_nGeneratorEdit};
    for (const bool bShift : {false, true})
        for (const int nExpected : aExpected)
        {
            // Qt reports Shift+Tab as a key of its own, Key_Backtab, so the handler has to know
            // both keys.
            Press(bShift ? Qt::Key_Backtab : Qt::Key_Tab, bShift);
            EXPECT_EQ(EditMode(), nExpected) << (bShift ? "Shift+Tab" : "Tab");
        }

    m_sysApp.Clear();
    // Generator editing is already on here, so choosing it again must not cause a redraw.
    m_window.SlotGeneratorEdit();
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    // While this flag is set, the slots and Tab alike leave the mode alone, so setting the buttons
    // from code cannot change it.
    m_window.m_bUpdatingEditButtons = true;
    m_window.SlotNodeEdit();
    m_window.SlotFreehandEdit();
    Press(Qt::Key_Tab);
    EXPECT_EQ(EditMode(), CNodeManipulator::c_nGeneratorEdit);
    m_window.m_bUpdatingEditButtons = false;
}

TEST_F(TreeWindowKeys, CollectSelectionGivesTheWindowAloneOrOnlyTheSelectedForce)
{
    Model().SelectAll(false);
    // The qualified name calls the base's SetSelected even if the window overrides it.
    m_window.OxaDisplaySystem::SetSelected(true);
    std::vector<OxaPropertyContainer*> vecObjects;
    m_window.CollectSelection(vecObjects);
    ASSERT_EQ(vecObjects.size(), 1u);
    EXPECT_EQ(vecObjects[0], static_cast<OxaPropertyContainer*>(static_cast<OxaDisplaySystem*>(&m_window)));

    // The test never selects the force itself: creating it leaves it selected, and the window then
    // drops out of the collection.
    CForceObject* pForce = CreateForceObject(&Model(), CForceObject::eForceMagnet);
    vecObjects.clear();
    m_window.CollectSelection(vecObjects);
    EXPECT_EQ(vecObjects, std::vector<OxaPropertyContainer*>{pForce});
}

TEST_F(TreeWindowKeys, TogglesShowAllWhenOneIsHiddenAndLeaveGeneratorForcesAlone)
{
    CTreeModel& model = Model();
    for (int i = 0; i < 3; ++i)
        CreateCollisionObject(&model);
    // One hidden out of three is the mixed case: the first 7 shows all three, and the second, with
    // none hidden, hides all three.
    model.m_vecCollisionObjects[1]->SetHidden(true);
    Press(Qt::Key_7);
    for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        EXPECT_FALSE(pObject->IsHidden());
    Press(Qt::Key_7);
    for (CCollisionObject* pObject : model.m_vecCollisionObjects)
        EXPECT_TRUE(pObject->IsHidden());

    CForceObject* pMagnet = CreateForceObject(&model, CForceObject::eForceMagnet);
    CForceObject* pFromGenerators = CreateForceObject(&model, CForceObject::eForceGeometry);
    pFromGenerators->FindProperty("Mesh:Source")->SetClampedInt(CForceObject::eMeshSourceGenerators);
    pFromGenerators->GetKind();
    pFromGenerators->SetHidden(true);
    // This force is hidden and left out of the toggle too. If its state counted, the first 6 would
    // show the magnet instead of hiding it, and the second would not leave this force hidden.
    CForceObject* pIncluded = CreateForceObject(&model, CForceObject::eForceGeometry);
    pIncluded->FindProperty("Mesh:Include in model")->SetClampedInt(1);
    pIncluded->SetHidden(true);
    // The hidden generator force decides nothing: the magnet, shown, is hidden; the generator force stays hidden.
    Press(Qt::Key_6);
    EXPECT_TRUE(pMagnet->IsHidden());
    EXPECT_TRUE(pFromGenerators->IsHidden());
    Press(Qt::Key_6);
    EXPECT_FALSE(pMagnet->IsHidden());
    EXPECT_TRUE(pFromGenerators->IsHidden());
    EXPECT_TRUE(pIncluded->IsHidden());

    // While the tool bar is brought in step, a toggle does nothing.
    m_window.m_bUpdatingToolbar = true;
    m_window.SlotToggleForces();
    EXPECT_FALSE(pMagnet->IsHidden());
    m_window.m_bUpdatingToolbar = false;
}

TEST_F(TreeWindowKeys, TheDegradationButtonSwitchesOffAndBringsBackWhatWasInEffect)
{
    CTreeModel& model = Model();
    OxaProperty& enabled = RootProperty("Interactive Degradation:Enabled");
    OxaProperty& lowDetail = RootProperty("Interactive Degradation:Low detail navigation");

    // A new window, nothing in effect: the remembered defaults; the buffers are built again for the next frame.
    model.m_bBuffersDirty = false;
    model.m_bSelectionBuffersDirty = false;
    m_window.SlotDegradationButton();
    EXPECT_TRUE(model.m_bBuffersDirty);
    EXPECT_TRUE(model.m_bSelectionBuffersDirty);
    EXPECT_TRUE(lowDetail.GetClampedBool());
    EXPECT_FALSE(enabled.GetClampedBool());

    // Interactive degradation in effect, low-detail navigation not: off, then back as it was.
    model.m_bDegradedLastTime = true;
    model.m_bLowDetailNavigation = false;
    m_window.SlotDegradationButton();
    EXPECT_FALSE(enabled.GetClampedBool());
    EXPECT_FALSE(lowDetail.GetClampedBool());
    EXPECT_FALSE(model.m_bDegradedLastTime);
    m_window.SlotDegradationButton();
    EXPECT_TRUE(enabled.GetClampedBool());
    EXPECT_FALSE(lowDetail.GetClampedBool());
    EXPECT_GT(m_sysApp.m_nToolbarRefreshes, 0);

    // The extras toggle starts from bones when nothing is remembered.
    model.m_uiDrawFlags &= ~0x1E0u;
    m_window.m_nRestoreExtras = 0;
    m_window.SlotToggleExtras();
    EXPECT_EQ(model.m_uiDrawFlags & 0x1E0u, 0x20u);
    // A second extra joins the first, giving 0x20 + 0x100 = 0x120. The next toggle clears both
    // bits and remembers the whole combination, not just the bit it had set itself.
    model.m_uiDrawFlags |= 0x100u;
    m_window.SlotToggleExtras();
    EXPECT_EQ(model.m_uiDrawFlags & 0x1E0u, 0u);
    EXPECT_EQ(m_window.m_nRestoreExtras, 0x120);
}
