// Mouse input of the 3D view without a GL context: which press, move and release asks the next frame for a
// pick under each control scheme, the freehand tools' wheel and right press, the start of a node-handle drag,
// and the forgetting of an object the view still points at.
#include "DisplaySystemTestKit.h"
#include "ScriptedNode.h"
#include "TestDisplayObject.h"
#include "model/TreeModel.h"
#include "nodes/core/NodeManipulator.h"
#include "oxacommon/OxaGrid.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace
{
// Fixture with a 400 x 300 window whose single viewport runs through a recording projection, so a
// test can see whether an event reached the navigation. The helpers send just the mouse event;
// which buttons and modifier keys count as held is separate state in m_sysApp. A test therefore
// calls Hold before Press, and calls it again with the button up before Release.
class DisplaySystemMouse : public CDisplaySystemTest
{
    protected:
        void SetUp() override
        {
            // The positions in the tests rest on this size: (200, 150) is the middle of the
            // window.
            m_view.Resize(400, 300);
            m_pProjection = InstallRecordingProjection(m_view.m_nSingleViewport);
        }
        // The node under edit is a local of the test body and already destroyed when TearDown
        // runs, while the model lives on in m_owner. Clearing the pointer here covers a body that
        // ended early on a failed ASSERT too.
        void TearDown() override { m_owner.GetModel().m_pEditNode = nullptr; }

        // The button written here is the one that caused the event. It does not make that button
        // count as held; that comes from m_sysApp.Hold.
        static void Place(OxaMouseState& state, float x, float y, int nButton)
        {
            PlaceMouse(state, x, y);
            state.GetRecord().nButton = nButton;
        }
        // The state is a local, so the view has to take what it needs during the call. After
        // Press(10, 150) the view's m_mouseState holds x = 10, which the jump test relies on.
        void Press(float x, float y, int nButton = SMouseState::eButtonLeft)
        {
            OxaMouseState state;
            Place(state, x, y, nButton);
            m_view.MouseDown(state);
        }
        // Whether a release ends a click or a drag depends on what happened since the press, so it
        // belongs after a Press of the same gesture.
        void Release(float x, float y, int nButton = SMouseState::eButtonLeft)
        {
            OxaMouseState state;
            Place(state, x, y, nButton);
            m_view.MouseUp(state);
        }
        // Position and motion are passed independently; nothing here derives dx from x. The view
        // sets bRebase when it drops a move as a jump, and the result tells whether the move was
        // taken.
        bool Move(float x, float y, float dx, float dy, bool& bRebase)
        {
            OxaMouseState state;
            Place(state, x, y, SMouseState::eButtonLeft);
            return m_view.MouseMove(state, bRebase, dx, dy, 1.0f);
        }
        // The view takes the delta as a 16-bit value, so nDelta must stay within -32768..32767 or
        // the cast changes it. The result is true when something took the wheel, be it a brush,
        // the window's tool or the zoom, and false for a locked projection.
        bool Wheel(int nDelta)
        {
            OxaMouseState state;
            Place(state, 200, 150, SMouseState::eButtonMiddle);
            return m_view.MouseWheel(state, static_cast<int16_t>(nDelta));
        }
        // Both fields matter: the tool chooses the brush, but it reacts just in freehand mode, as
        // the wheel test shows when it switches to c_nGeneratorEdit.
        void EnterFreehand(int nTool)
        {
            m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nFreehandEdit;
            m_view.m_nodeManipulator.m_eFreehandTool = nTool;
        }

        // Lets a test lock the single viewport's projection or read what it was told. The double
        // click test installs a set for all positions and works with that list instead.
        CRecordingProjection* m_pProjection = nullptr;
};

// One gesture of the table below: a press and a still release under one set of held keys. Of the
// request values, 0 asks for nothing, 1 for a click pick, 2 for a drag pick and 3 for a stroke
// pick.
struct SClickCase
{
        const char* m_szName;
        int m_nScheme;
        bool m_bAlt;
        bool m_bShift;
        bool m_bSpace;
        bool m_bMiddle; // held through the click
        int m_nPressRequest;   // m_nPendingPick after the press
        int m_nReleaseRequest; // after the release that follows without motion
};
} // namespace

// The view does not pick during the event; it leaves a number in m_nPendingPick for the next
// frame. No frame is drawn here, so the test clears the number by hand between events, and a check
// then sees the request of one event alone.
TEST_F(DisplaySystemMouse, APressAsksForADragOrStrokePickAndAStillReleaseForAClickPick)
{
    const SClickCase aCases[] = {
        {"plain", 0, false, false, false, false, 2, 1},
        {"space tool", 0, false, false, true, false, 3, 1},
        // In the first scheme Alt turns the left button into the navigation action: the press asks for no
        // drag, and a still click picks (Alt toggles the selection).
        {"scheme 0 alt", 0, true, false, false, false, 0, 1},
        {"scheme 0 alt shift", 0, true, true, false, false, 0, 1},
        // With the middle button held the left one navigates: no pick at all.
        {"middle held", 0, false, false, false, true, 0, 0},
        // In the second scheme Alt + left rotates the view, and a still click still picks.
        {"scheme 1 alt", 1, true, false, false, false, 2, 1},
        {"scheme 2 plain", 2, false, false, false, false, 2, 1},
    };
    for (const SClickCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        m_sysApp.m_nControlScheme = c.m_nScheme;
        m_sysApp.m_bSpace = c.m_bSpace;
        m_sysApp.Hold(true, c.m_bMiddle, false, c.m_bAlt, c.m_bShift);
        // The previous row's release may have left a request. "space tool" ends with 1, and the
        // row after it expects 0 after its press.
        m_view.m_nPendingPick = 0;
        Press(200, 150);
        EXPECT_EQ(m_view.m_nPendingPick, c.m_nPressRequest);
        m_view.m_nPendingPick = 0; // the next frame serves the press's request
        // Just the left button comes up. The middle button and the keys stay held, so the release
        // is judged under the same conditions as the press.
        m_sysApp.Hold(false, c.m_bMiddle, false, c.m_bAlt, c.m_bShift);
        Release(200, 150);
        EXPECT_EQ(m_view.m_nPendingPick, c.m_nReleaseRequest);
    }

    // One pixel of motion between press and release makes the click a drag.
    m_sysApp.m_nControlScheme = 0;
    m_sysApp.m_bSpace = false;
    m_sysApp.Hold(true, false, false);
    Press(200, 150);
    m_view.m_nPendingPick = 0;
    bool bRebase = false;
    // The release below comes at the very point where this move ends. What turns the click into a
    // drag is therefore the motion since the press, not a distance between the last move and the
    // release.
    Move(201, 150, 1, 0, bRebase);
    m_sysApp.Hold(false, false, false);
    Release(201, 150);
    EXPECT_EQ(m_view.m_nPendingPick, 0);

    // A hand-drawn stroke's start suppresses the click pick of its release, once.
    m_sysApp.Hold(true, false, false);
    Press(200, 150);
    m_view.m_nPendingPick = 0;
    // Raised by hand between press and release. The release must both skip its pick and lower the
    // flag, or the next still click would be lost as well.
    m_view.m_bSuppressClickPick = true;
    m_sysApp.Hold(false, false, false);
    Release(200, 150);
    EXPECT_EQ(m_view.m_nPendingPick, 0);
    EXPECT_FALSE(m_view.m_bSuppressClickPick);
}

// The press copies the grid's settings into m_gridSnap. The middle button is used to show that the
// copy does not wait for a left press that could start a manipulator drag.
TEST_F(DisplaySystemMouse, EveryPressTakesTheSnappingOfTheCurrentViewportsGrid)
{
    // A reference, so the writes below change the definition that the press reads.
    OxaGridDef& grid = *m_view.m_apGrids[m_view.m_nSingleViewport]->GetDef();
    grid.m_bTransSnap = true;
    grid.m_fUnits = 0.25f;
    grid.m_bRotSnap = true;
    grid.m_fRotUnits = 30.0f;
    grid.m_fScaleUnits = 0.1f;
    m_sysApp.Hold(false, true, false);
    Press(200, 150, SMouseState::eButtonMiddle);
    const SManipulatorSnap& snap = m_view.m_gridSnap;
    EXPECT_TRUE(snap.m_bTranslate);
    EXPECT_FLOAT_EQ(snap.m_fTranslateStep, 0.25f);
    EXPECT_TRUE(snap.m_bRotate);
    EXPECT_FLOAT_EQ(snap.m_fRotateStep, 30.0f);
    // Scale snapping was not switched on, yet its step of 0.1 arrives: switches and steps are
    // carried over independently.
    EXPECT_FALSE(snap.m_bScale);
    EXPECT_FLOAT_EQ(snap.m_fScaleStep, 0.1f);
    EXPECT_EQ(m_view.m_nPendingPick, 0); // the middle button navigates, it never picks
}

// Mode, tool and key together decide who takes a wheel turn. m_bViewChanged is the sign of a zoom,
// so it is checked after the brush steps to show that one turn did not do two things.
TEST_F(DisplaySystemMouse, TheWheelSetsTheFreehandBrushesAndOtherwiseZooms)
{
    CNodeManipulator& manipulator = m_view.m_nodeManipulator;
    // The bend tool with Ctrl: 0.02 % of the range per wheel unit, clamped to 0..1.
    EnterFreehand(CNodeManipulator::c_nBendTool);
    m_sysApp.m_bControl = true;
    manipulator.m_fRangeWidth = 0.25f;
    EXPECT_TRUE(Wheel(120));
    // 120 units times 0.0002 is 0.024, which added to 0.25 gives 0.274.
    EXPECT_NEAR(manipulator.m_fRangeWidth, 0.274f, 1e-6f);
    EXPECT_FALSE(m_view.m_bViewChanged) << "the brush wheel also zoomed";
    // The largest 16-bit delta would add about 6.55, far beyond the upper limit.
    Wheel(32767);
    EXPECT_FLOAT_EQ(manipulator.m_fRangeWidth, 1.0f);
    m_sysApp.m_bControl = false;

    // The vertex tool with Space: its brush by delta / 2000.
    EnterFreehand(CNodeManipulator::c_nVertexEditTool);
    m_sysApp.m_bSpace = true;
    manipulator.m_fSelectionBrushSize = 0.2f;
    Wheel(120);
    // 120 / 2000 = 0.06 on top of 0.2.
    EXPECT_NEAR(manipulator.m_fSelectionBrushSize, 0.26f, 1e-6f);
    // This takes a whole 1.0 off 0.26, so the size must stop at 0 instead of turning negative.
    Wheel(-2000);
    EXPECT_FLOAT_EQ(manipulator.m_fSelectionBrushSize, 0.0f);
    EXPECT_FALSE(m_view.m_bViewChanged);

    // Space outside freehand editing is the window's own tool: it takes the wheel, and no brush changes.
    manipulator.m_eEditMode = CNodeManipulator::c_nGeneratorEdit;
    manipulator.m_fSelectionBrushSize = 0.2f;
    // A true result without a changed view sets this case apart from both the zoom below, which
    // changes the view, and the locked projection, which returns false.
    EXPECT_TRUE(Wheel(120));
    EXPECT_FALSE(m_view.m_bViewChanged);
    EXPECT_FLOAT_EQ(manipulator.m_fSelectionBrushSize, 0.2f);
    m_sysApp.m_bSpace = false;
    EXPECT_TRUE(Wheel(120));
    EXPECT_TRUE(m_view.m_bViewChanged);
    // A locked projection ignores it.
    m_view.m_bViewChanged = false;
    // The zoom above had raised m_bViewChanged. It is lowered before this step, or the last check
    // could not tell an ignored wheel from a zoom.
    m_pProjection->m_bLocked = true;
    EXPECT_FALSE(Wheel(120));
    EXPECT_FALSE(m_view.m_bViewChanged);
}

// A node is under edit and Space is held, but EnterFreehand is not called, so no brush can claim
// the press. The checks look at the places where it could leave a trace: the painting and
// selecting states, the buttons passed to the projection, the pending pick and the undo steps.
TEST_F(DisplaySystemMouse, ARightPressWithSpaceAndNoFreehandToolNeitherPaintsNorNavigatesNorPicks)
{
    CScriptedNode node("edited");
    m_owner.GetModel().m_pEditNode = &node;
    m_sysApp.m_bSpace = true;
    m_sysApp.Hold(false, false, true);
    Press(200, 150, SMouseState::eButtonRight);
    EXPECT_FALSE(m_view.m_nodeManipulator.m_bPainting);
    EXPECT_FALSE(m_view.m_nodeManipulator.m_bSelecting);
    EXPECT_FALSE(m_pProjection->m_bLeftButtonDown);
    EXPECT_FALSE(m_pProjection->m_bMiddleButtonDown);
    EXPECT_EQ(m_view.m_nPendingPick, 0);
    EXPECT_TRUE(m_sysApp.GetUndoSteps().empty());
}

// Setting m_pCurrentHandle by hand stands for the hover, so no pick has to run first. The fixed
// handles, such as m_hRingY, are members of the manipulator, so a pointer to one stays valid when
// the press refreshes the handles.
TEST_F(DisplaySystemMouse, APressOnAHoveredNodeHandleStartsItsDragAndTheReleaseEndsIt)
{
    CScriptedNode node("edited");
    CTreeModel& model = m_owner.GetModel();
    model.m_pEditNode = &node;
    CNodeManipulator& manipulator = m_view.m_nodeManipulator;
    manipulator.m_pModel = &model;
    manipulator.m_eEditMode = CNodeManipulator::c_nNodeEdit;
    SViewportCamera& view = *m_view.m_apCameras[m_view.m_nSingleViewport];
    // The lengths 2 and 3 are not units on purpose of the check below: the cross product is (2 *
    // 3, 0, 0) = (6, 0, 0), so a normal that was not normalised would show.
    view.m_vecCameraRight = OxaVec3(0.0f, 2.0f, 0.0f);
    view.m_vecCameraUp = OxaVec3(0.0f, 0.0f, 3.0f);
    manipulator.m_hRingY.m_vecPosition = OxaVec3(1.0f, 2.0f, 3.0f);

    // The ring about Y (kind 4): the drag plane faces the view through the handle.
    manipulator.m_pCurrentHandle = &manipulator.m_hRingY;
    m_sysApp.Hold(true, false, false);
    Press(200, 150);
    EXPECT_TRUE(manipulator.m_bDragging);
    EXPECT_EQ(manipulator.m_nEnabledFixedHandles, 21);
    EXPECT_FLOAT_EQ(manipulator.m_planeBendDrag[0], 1.0f); // (0, 2, 0) x (0, 0, 3), normalised
    EXPECT_FLOAT_EQ(manipulator.m_planeBendDrag[1], 0.0f);
    EXPECT_FLOAT_EQ(manipulator.m_planeBendDrag[2], 0.0f);
    // The plane's offset is minus the normal times the handle's position: -(1 * 1 + 0 * 2 + 0 * 3)
    // = -1. The plane thus passes through (1, 2, 3).
    EXPECT_FLOAT_EQ(manipulator.m_planeBendDrag[3], -1.0f);
    EXPECT_EQ(manipulator.m_pCurrentHandle, &manipulator.m_hRingY) << "the press's refresh dropped the handle";
    EXPECT_EQ(m_view.m_nPendingPick, 0) << "a handle press also asked for a pick";
    EXPECT_FALSE(m_pProjection->m_bLeftButtonDown) << "a handle press also navigated";

    m_sysApp.Hold(false, false, false);
    Release(200, 150);
    EXPECT_FALSE(manipulator.m_bDragging);
    EXPECT_EQ(manipulator.m_pCurrentHandle, nullptr);
    // The press had set this to 21. The release must bring back 255, or the narrowing would
    // outlast the drag it belongs to.
    EXPECT_EQ(manipulator.m_nEnabledFixedHandles, 255);
    EXPECT_EQ(m_view.m_nPendingPick, 0) << "the end of a handle drag asked for a click pick";

    // The twist (kind 64) records no "node manipulation" step in node edit mode.
    m_sysApp.Clear();
    // The release cleared the current handle, so a second drag needs it set again. The Clear above
    // emptied the recorded undo steps, so the loop below sees just those of this press.
    manipulator.m_pCurrentHandle = &manipulator.m_hTwist;
    m_sysApp.Hold(true, false, false);
    Press(200, 150);
    EXPECT_EQ(manipulator.m_nEnabledFixedHandles, 64);
    // Steps with other descriptions are allowed, and the loop also passes when the press records
    // none.
    for (const auto& step : m_sysApp.GetUndoSteps())
        EXPECT_NE(step.m_strDescription, "node manipulation");
    m_sysApp.Hold(false, false, false);
    Release(200, 150);
}

// A dropped move returns false, sets bRebase and leaves m_mouseState alone, so the position still
// is that of the last accepted event. The limit applies to both directions, and a step of exactly
// 300 is still accepted.
TEST_F(DisplaySystemMouse, AMoveJumpingOverThreeHundredPixelsIsDroppedAndRebased)
{
    m_sysApp.Hold(true, false, false);
    Press(10, 150);
    m_view.m_nPendingPick = 0;
    // From x = 10 the two jumps lead to 311 and -291. The second can start from 10 again because
    // the first did not change the stored position.
    for (const float fDx : {301.0f, -301.0f})
    {
        bool bRebase = false;
        m_pProjection->m_vecNavigations.clear();
        EXPECT_FALSE(Move(10 + fDx, 150, fDx, 5.0f, bRebase));
        EXPECT_TRUE(bRebase);
        EXPECT_EQ(m_view.m_mouseState.GetRecord().vecPosition.x, 10.0f) << "the jump's state was taken";
    }
    bool bRebase = false;
    EXPECT_TRUE(Move(310, 150, 300.0f, 0.0f, bRebase));
    EXPECT_FALSE(bRebase);
    EXPECT_EQ(m_view.m_mouseState.GetRecord().vecPosition.x, 310.0f);
}

// The view, its cameras, both manipulators' helpers and the global overlay pick hold plain
// pointers to objects that belong to someone else, here to the test's stack. An object may be
// destroyed once it is removed, so a pointer left in one of these places would dangle.
TEST_F(DisplaySystemMouse, ForgettingAnObjectClearsEveryReferenceTheViewKeepsToIt)
{
    CTestDisplayObject object("going");
    CTestDisplayObject other("staying");
    CScriptedNode node("node");
    m_view.AddObject(&object);
    m_view.AddObject(&other);
    m_view.m_pPickedObject = &object;
    m_view.m_pPendingMenuObject = &object;
    m_view.m_pHoverObject = &object;
    m_view.m_strHoverText = "tip";
    for (SViewportCamera* pCamera : m_view.m_apCameras)
        pCamera->m_pCursorObject = &object;
    g_sOverlayPick.m_pObject = &object;
    m_view.m_planeDrag.m_bActive = true;
    // Both lists get an entry for each object, so the removal has to filter them and keep the
    // other object's entry instead of just emptying them.
    m_view.m_planeDrag.m_vecEntries = {{&object, OxaVec3()}, {&other, OxaVec3()}};
    SManipulatorTarget going;
    going.m_pObject = &object;
    SManipulatorTarget staying;
    staying.m_pObject = &other;
    m_view.m_transformManipulator.m_vecTargets = {going, staying};
    // A nonzero handle means that a transform drag is under way. Losing one of its targets ends
    // it, even though the other target is still listed.
    m_view.m_transformManipulator.m_nActiveHandle = 3;

    m_view.RemoveObject(&object);
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    EXPECT_EQ(m_view.m_pPendingMenuObject, nullptr);
    EXPECT_EQ(m_view.m_pHoverObject, nullptr);
    EXPECT_TRUE(m_view.m_strHoverText.empty());
    for (SViewportCamera* pCamera : m_view.m_apCameras)
        EXPECT_EQ(pCamera->m_pCursorObject, nullptr);
    EXPECT_EQ(g_sOverlayPick.m_pObject, nullptr);
    ASSERT_EQ(m_view.m_planeDrag.m_vecEntries.size(), 1u);
    EXPECT_EQ(m_view.m_planeDrag.m_vecEntries.front().m_pObject, &other);
    ASSERT_EQ(m_view.m_transformManipulator.m_vecTargets.size(), 1u);
    EXPECT_EQ(m_view.m_transformManipulator.m_vecTargets.front().m_pObject, &other);
    EXPECT_EQ(m_view.m_transformManipulator.m_nActiveHandle, 0) << "a drag went on without its target";

    // Detaching forgets the same way; the node under edit and the release receiver go with their node.
    m_view.m_pEditNode = &node;
    m_view.m_pMouseUpReceiver = &node;
    m_view.m_pPickedObject = &node;
    m_view.DetachObject(&node);
    EXPECT_EQ(m_view.m_pEditNode, nullptr);
    EXPECT_EQ(m_view.m_pMouseUpReceiver, nullptr);
    EXPECT_EQ(m_view.m_pPickedObject, nullptr);
    // The last entry gone closes the drag.
    m_view.ForgetObject(&other);
    // The removal above had left the other object as the single entry; without it an active drag
    // would have nothing to move.
    EXPECT_FALSE(m_view.m_planeDrag.m_bActive);
    EXPECT_TRUE(m_view.m_transformManipulator.m_vecTargets.empty());
    // This object was added to the display list, and the view outlives it, so it has to leave the
    // list before the test ends.
    m_view.DetachObject(&other);
}

// In the four-part layout a middle double click enlarges the quarter under the mouse and stores
// the layout it left; the next one goes back to that layout.
TEST_F(DisplaySystemMouse, MiddleDoubleClicksToggleTheSingleLayoutAndALockedViewIgnoresThem)
{
    std::vector<CRecordingProjection*> vecProjections = InstallRecordingProjections();
    m_view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    const auto doubleClick = [this](float x, float y, int nButton) {
        OxaMouseState state;
        Place(state, x, y, nButton);
        m_view.MouseDoubleClick(state);
    };
    // The lower left quarter is position 1.
    doubleClick(50, 50, SMouseState::eButtonMiddle);
    EXPECT_EQ(m_view.m_eLayout, C3dDisplaySystem::LO_SINGLE);
    EXPECT_EQ(m_view.m_nSingleViewport, 1);
    EXPECT_EQ(m_view.m_ePreviousLayout, C3dDisplaySystem::LO_FOUR);
    doubleClick(50, 50, SMouseState::eButtonMiddle);
    EXPECT_EQ(m_view.m_eLayout, C3dDisplaySystem::LO_FOUR);
    EXPECT_EQ(m_view.m_nCurrentViewport, 2);

    // A locked projection keeps the layout and asks for nothing.
    vecProjections[2]->m_bLocked = true;
    // Sets the redraw count back after the two layout changes, so that the zero below speaks of
    // the locked click alone.
    m_sysApp.Clear();
    doubleClick(300, 250, SMouseState::eButtonMiddle);
    EXPECT_EQ(m_view.m_eLayout, C3dDisplaySystem::LO_FOUR);
    EXPECT_EQ(m_sysApp.GetRedrawAllCount(), 0);
    vecProjections[2]->m_bLocked = false;

    // A left double click with no point under the mouse frames the current viewport alone.
    m_view.m_bPointUnderMouseValid = false;
    doubleClick(300, 250, SMouseState::eButtonLeft);
    // The comparison works both ways: it demands an empty list for the positions other than 2 and
    // a recorded framing for position 2.
    for (int nPosition = 0; nPosition < C3dDisplaySystem::c_nPositions; ++nPosition)
        EXPECT_EQ(vecProjections[nPosition]->m_vecFramings.empty(), nPosition != 2) << "position " << nPosition;
}

TEST_F(DisplaySystemMouse, DraggingTheVerticalBarStopsAtNineTenths)
{
    m_view.m_eLayout = C3dDisplaySystem::LO_FOUR;
    m_sysApp.Hold(true, false, false);
    // The vertical bar at x = 200, away from the horizontal one.
    Press(200, 50);
    // An ASSERT, because without a hit on the bar the rest would test an ordinary drag. The
    // horizontal bar lies at 0.5 * 300 = 150, 100 pixels away from the press.
    ASSERT_EQ(m_view.m_nSeparatorHit, 2);
    bool bRebase = false;
    // A dx of 300 is the largest step the jump check lets through. The mouse ends at 400 / 400 =
    // 1.0 of the width, beyond the limit, so the split stops at 0.9.
    Move(400, 50, 300.0f, 0.0f, bRebase);
    EXPECT_FALSE(bRebase);
    EXPECT_FLOAT_EQ(m_view.m_fSplitX, 0.9f);
    EXPECT_FLOAT_EQ(m_view.m_fSplitY, 0.5f);
    EXPECT_TRUE(m_view.m_bDraggingSeparator);
    m_sysApp.Hold(false, false, false);
    Release(400, 50);
    EXPECT_EQ(m_view.m_nSeparatorHit, 4);
    EXPECT_FALSE(m_view.m_bDraggingSeparator);
}

TEST_F(DisplaySystemMouse, RectangleSelectionTakesOnlyObjectsStrictlyInsideWithAValidBox)
{
    CTestDisplayObject inside("inside");
    inside.SetBoundingBox(OxaBox(OxaVec3(-1, -1, -1), OxaVec3(1, 1, 1)));
    CTestDisplayObject touching("touching");
    // Its maximum x equals the rectangle's 2, and equality counts as outside.
    touching.SetBoundingBox(OxaBox(OxaVec3(-1, -1, -1), OxaVec3(2, 1, 1)));
    // No box is set for this one, so there is no extent to compare and it stays unselected.
    CTestDisplayObject empty("empty");
    // A child moved out of the box by its parent's translation.
    CTestDisplayObject parent("parent");
    CTestDisplayObject child("child");
    parent.AddChild(&child);
    parent.SetTranslation(OxaVec3(5, 0, 0));
    // Without the parent's translation this box would fit into -2..2 and be selected wrongly.
    // Moved by 5 it spans 4.5..5.5 in x, outside the first rectangle and inside the second, which
    // runs from 3 to 7.
    child.SetBoundingBox(OxaBox(OxaVec3(-0.5f, -0.5f, -0.5f), OxaVec3(0.5f, 0.5f, 0.5f)));
    // Just the parent is listed; the child has to be reached through it.
    m_view.m_vecDisplayObjects = {&inside, &touching, &empty, &parent};
    const OxaBox box(OxaVec3(-2, -2, -2), OxaVec3(2, 2, 2));
    m_view.SelectInBox(box);
    EXPECT_TRUE(inside.IsSelected());
    EXPECT_FALSE(touching.IsSelected()) << "a box touching the rectangle's side was taken";
    EXPECT_FALSE(empty.IsSelected());
    EXPECT_FALSE(child.IsSelected()) << "the child's box was not moved by its parent";
    m_view.SelectInBox(OxaBox(OxaVec3(3, -2, -2), OxaVec3(7, 2, 2)));
    EXPECT_TRUE(child.IsSelected());
    EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 2) << "each rectangle starts from an empty selection";

    // With Ctrl the selection grows; ClearSelection ends it all, children included.
    m_sysApp.m_bControl = true;
    m_view.SelectInBox(box);
    // The child lies outside this rectangle, so it can still be selected only because Ctrl kept
    // the earlier selection.
    EXPECT_TRUE(child.IsSelected());
    EXPECT_EQ(m_sysApp.CountServiceCalls("SelectAll(0)"), 2);
    m_view.ClearSelection();
    EXPECT_FALSE(inside.IsSelected());
    EXPECT_FALSE(child.IsSelected());
    // The child is declared after its parent and so destroyed first, and the view outlives both.
    // The link and the list are therefore cleared while the objects still exist.
    parent.DropChildEntry(&child);
    m_view.m_vecDisplayObjects.clear();
}

TEST_F(DisplaySystemMouse, RectangleSelectionLeavesABoxTouchingAnyOfTheSixSides)
{
    // The rectangle -2..2 on every axis; each object lies inside but for one side, which it touches.
    const OxaBox box(OxaVec3(-2, -2, -2), OxaVec3(2, 2, 2));
    for (int nAxis = 0; nAxis < 3; ++nAxis)
        for (const bool bMax : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "axis " << nAxis << (bMax ? " maximum" : " minimum"));
            // Both boxes start as -1..1 and then have one side moved. For axis 0 and the minimum,
            // the touching one spans -2..1 in x and the inside one -1.99..1, with y and z
            // unchanged.
            float afMin[3] = {-1, -1, -1};
            float afMax[3] = {1, 1, 1};
            (bMax ? afMax : afMin)[nAxis] = bMax ? 2.0f : -2.0f;
            CTestDisplayObject touching("touching");
            touching.SetBoundingBox(
                OxaBox(OxaVec3(afMin[0], afMin[1], afMin[2]), OxaVec3(afMax[0], afMax[1], afMax[2])));
            (bMax ? afMax : afMin)[nAxis] = bMax ? 1.99f : -1.99f;
            CTestDisplayObject inside("inside");
            inside.SetBoundingBox(OxaBox(OxaVec3(afMin[0], afMin[1], afMin[2]), OxaVec3(afMax[0], afMax[1], afMax[2])));
            // Both objects live for one pass of the loop. The list is replaced in the next pass
            // and cleared after the last, so no selection runs over dead objects.
            m_view.m_vecDisplayObjects = {&touching, &inside};
            m_view.SelectInBox(box);
            EXPECT_FALSE(touching.IsSelected());
            EXPECT_TRUE(inside.IsSelected());
        }
    m_view.m_vecDisplayObjects.clear();
}

TEST_F(DisplaySystemMouse, WhileTheTimelineGrowsTheTreeTheManipulatorOffersNoHandlesAndNodeEditingEnds)
{
    CTreeModel& model = m_owner.GetModel();
    CScriptedNode node("edited");
    model.m_pEditNode = &node;
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nNodeEdit;
    // Gives the refresh something to remove; with an empty list the last check would prove
    // nothing.
    m_view.m_nodeManipulator.m_vecHandles.resize(2);
    model.m_sTimelineData.m_bGrowth = true;
    // The refresh changes the model too, not just the manipulator: code that calls it must read
    // m_pEditNode again afterwards.
    m_view.RefreshManipulator();
    EXPECT_EQ(model.m_pEditNode, nullptr);
    EXPECT_TRUE(m_view.m_nodeManipulator.m_vecHandles.empty());
    model.m_sTimelineData.m_bGrowth = false;
}

TEST_F(DisplaySystemMouse, ThePlaneDragFollowsTheMouseUnlessTheBendOrPaintToolWorksOnTheNodeUnderEdit)
{
    // An orthographic view of the cube -1..1 seen along +z: window x 300 of 400 is x = 0.5.
    SViewportCamera& view = *m_view.m_apCameras[m_view.m_nSingleViewport];
    std::fill(std::begin(view.m_adModelView), std::end(view.m_adModelView), 0.0);
    std::fill(std::begin(view.m_adProjection), std::end(view.m_adProjection), 0.0);
    for (int i = 0; i < 4; ++i)
        view.m_adModelView[i * 5] = view.m_adProjection[i * 5] = 1.0;
    view.m_nViewportX = 0;
    view.m_nViewportY = 0;
    view.m_nViewportWidth = 400;
    view.m_nViewportHeight = 300;
    CTestDisplayObject object("dragged");
    CScriptedNode node("edited");
    // Starts from a fresh drag and an unmoved object, so the three calls do not affect one
    // another. The mouse maps to 2 * 300 / 400 - 1 = 0.5 in x and 2 * 150 / 300 - 1 = 0 in y. The
    // entry's zero vector adds no offset, so the object follows to x = 0.5.
    const auto dragOnce = [&]() {
        object.SetTranslation(OxaVec3());
        m_view.m_planeDrag = SPlaneDrag();
        m_view.m_planeDrag.m_bActive = true;
        m_view.m_planeDrag.m_afPlane[2] = -1.0f; // facing the viewer, through the origin
        m_view.m_planeDrag.m_vecEntries = {{&object, OxaVec3()}};
        bool bRebase = false;
        Move(300, 150, 5, 0, bRebase);
        return object.GetTranslation();
    };
    // The button is held without a Press, because dragOnce fills in the drag that a press and its
    // pick would otherwise have to start.
    m_sysApp.Hold(true, false, false);
    EnterFreehand(CNodeManipulator::c_nPaintTool);
    EXPECT_NEAR(dragOnce().x, 0.5f, 1e-4f) << "without a node under edit the paint tool keeps nothing still";
    m_owner.GetModel().m_pEditNode = &node;
    EXPECT_EQ(dragOnce().x, 0.0f) << "the drag moved objects under the paint tool's node";
    // The paint tool stays set and the node stays under edit. Leaving freehand mode is enough to
    // let the drag move objects again.
    m_view.m_nodeManipulator.m_eEditMode = CNodeManipulator::c_nNodeEdit;
    EXPECT_NEAR(dragOnce().x, 0.5f, 1e-4f);
    // The drag's entry still points to the local object, and the view lives longer.
    m_view.m_planeDrag = SPlaneDrag();
}

TEST_F(DisplaySystemMouse, HoveringWithoutANodeHandleNeverShowsTheMoveCursor)
{
    m_sysApp.Hold(false, false, false);
    bool bRebase = false;
    m_owner.m_vecCursors.clear();
    Move(200, 150, 3, 0, bRebase);
    // Guards the loop below, which would pass without checking anything if the move had set no
    // cursor.
    EXPECT_FALSE(m_owner.m_vecCursors.empty());
    for (const int nCursor : m_owner.m_vecCursors)
        EXPECT_NE(nCursor, Qt::SizeAllCursor);
}
