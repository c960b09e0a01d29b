// The tree window's mouse handling and the model's drag state: the navigating flag that a view drag sets, the
// dragged-handle record that the release finishes, and how far the tree is ghosted while the manipulator is used.
#include "DisplaySystemTestKit.h"
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "nodes/BranchNode/BranchNode.h"
#include "nodes/core/NodeManipulator.h"
#include "tree_window/TreeWindow.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace
{
class CDragSysApp : public CRecordingSysApp
{
    public:
        bool IsSpaceDown() override { return m_bSpace; }
        bool MouseAction(int nKind) override { return nKind >= 0 && nKind < 3 && m_abActions[nKind]; }
        int GetControlScheme() override { return m_nScheme; }
        bool IsAltDown() override { return m_bAlt; }
        bool m_abActions[3] = {};
        bool m_bSpace = false;
        bool m_bAlt = false;
        int m_nScheme = 0;
};

// A node that notes its two finishing operations in the order they run.
class CFinishingNode : public CBranchNode
{
    public:
        void FinishStroke() override { m_strCalls += "finish;"; }
        void BuildControlPoints() override { m_strCalls += "build;"; }
        std::string m_strCalls;
};

class TreeWindowHandleDragTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_window.Resize(800, 600);
            // Away from every hot spot: the label strip at the top left, the light corner at the top right.
            m_mouse.GetRecord().vecPosition = OxaVec2(400.0f, 300.0f);
            m_mouse.GetRecord().nButton = 0;
        }

        bool Move()
        {
            bool bRebase = false;
            return m_window.MouseMove(m_mouse, bRebase, 4.0f, 2.0f);
        }

        CDragSysApp m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
        OxaMouseState m_mouse;
};
} // namespace

TEST_F(TreeWindowHandleDragTest, TheReleaseThatEndsThePrimaryGestureFinishesTheDraggedNodeOnce)
{
    CTreeModel& model = m_window.GetModel();
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    CFinishingNode start;
    CFinishingNode dragged;
    CFinishingNode extended;
    EXPECT_EQ(model.m_pHandDrawnStart, nullptr);
    EXPECT_EQ(model.m_pHandDrawnNode, nullptr);
    EXPECT_FLOAT_EQ(model.m_fHandDrawnStrokeValue, -1.0f);

    // A press forgets the start that an earlier drag left, and only the start.
    model.m_pHandDrawnStart = &start;
    model.m_pHandDrawnNode = &dragged;
    model.m_fHandDrawnStrokeValue = 0.4f;
    m_sysApp.m_abActions[0] = true;
    m_window.MouseDown(m_mouse);
    EXPECT_EQ(model.m_pHandDrawnStart, nullptr);
    EXPECT_EQ(model.m_pHandDrawnNode, &dragged);

    // A stroke under way in the view.
    view.m_bStrokeActive = true;
    view.m_pStrokeParent = &start;
    view.m_fStrokeParentU = 0.25f;
    view.m_vecStrokePoints.assign(3, OxaVec3(1.0f, 2.0f, 3.0f));
    view.m_pMouseUpReceiver = &extended;

    // Released while the primary gesture still holds (another button let go): the drag goes on. (The view's
    // own release hands its stroke's receiver the control points it drew.)
    m_mouse.GetRecord().nButton = 2;
    m_window.MouseUp(m_mouse);
    EXPECT_EQ(extended.m_strCalls, "build;");
    EXPECT_TRUE(dragged.m_strCalls.empty());
    EXPECT_EQ(model.m_pHandDrawnNode, &dragged);
    EXPECT_FLOAT_EQ(model.m_fHandDrawnStrokeValue, 0.4f);
    EXPECT_FALSE(view.m_vecStrokePoints.empty());

    // The primary release: the node finishes its stroke, then builds its control points; all is reset.
    m_sysApp.m_abActions[0] = false;
    m_mouse.GetRecord().nButton = 0;
    m_window.MouseUp(m_mouse);
    EXPECT_EQ(dragged.m_strCalls, "finish;build;");
    EXPECT_TRUE(start.m_strCalls.empty());
    EXPECT_EQ(model.m_pHandDrawnStart, nullptr);
    EXPECT_EQ(model.m_pHandDrawnNode, nullptr);
    EXPECT_FLOAT_EQ(model.m_fHandDrawnStrokeValue, -1.0f);
    EXPECT_FALSE(view.m_bStrokeActive);
    EXPECT_TRUE(view.m_vecStrokePoints.empty());
    EXPECT_EQ(view.m_pStrokeParent, nullptr);
    EXPECT_FLOAT_EQ(view.m_fStrokeParentU, 0.0f);
    EXPECT_EQ(view.m_pMouseUpReceiver, nullptr);

    // A second release finds nothing left to finish.
    m_window.MouseUp(m_mouse);
    EXPECT_EQ(dragged.m_strCalls, "finish;build;");

    // The release after the node under edit was lost only ends that: the record waits for the next release.
    model.m_pHandDrawnNode = &dragged;
    m_window.m_bEditNodeLost = true;
    m_window.MouseUp(m_mouse);
    EXPECT_EQ(model.m_pHandDrawnNode, &dragged);
    m_window.MouseUp(m_mouse);
    EXPECT_EQ(model.m_pHandDrawnNode, nullptr);
    EXPECT_EQ(dragged.m_strCalls, "finish;build;finish;build;");
}

TEST_F(TreeWindowHandleDragTest, TheNavigatingFlagFollowsTheDragOfTheView)
{
    CTreeModel& model = m_window.GetModel();
    EXPECT_FALSE(model.m_bNavigating);
    const struct
    {
            const char* m_szCase;
            bool m_abActions[3];
            int m_nScheme;
            bool m_bAlt;
            bool m_bHandleDragged;
            bool m_bNavigating;
    } aCases[] = {
        {"hover", {false, false, false}, 0, false, false, false},
        {"primary drag", {true, false, false}, 0, false, false, true},
        {"navigation drag", {false, true, false}, 0, false, false, true},
        {"secondary drag", {false, false, true}, 0, false, false, false},
        {"secondary drag, Alt under scheme 0", {false, false, true}, 0, true, false, false},
        {"secondary drag, Alt under scheme 1", {false, false, true}, 1, true, false, true},
        {"primary drag of a node handle", {true, false, false}, 0, false, true, false},
    };
    for (const auto& c : aCases)
    {
        std::copy(std::begin(c.m_abActions), std::end(c.m_abActions), m_sysApp.m_abActions);
        m_sysApp.m_nScheme = c.m_nScheme;
        m_sysApp.m_bAlt = c.m_bAlt;
        m_window.m_DisplaySystem.m_nodeManipulator.m_bDragging = c.m_bHandleDragged;
        model.m_bNavigating = !c.m_bNavigating;
        Move();
        EXPECT_EQ(model.m_bNavigating, c.m_bNavigating) << c.m_szCase;
    }
    m_window.m_DisplaySystem.m_nodeManipulator.m_bDragging = false;
    m_sysApp.m_nScheme = 0;
    m_sysApp.m_bAlt = false;

    // A move that a hot spot takes (here the focus pick) is no view drag.
    std::fill(std::begin(m_sysApp.m_abActions), std::end(m_sysApp.m_abActions), false);
    m_sysApp.m_abActions[1] = true;
    m_window.m_nDragNavigation = 1;
    model.m_bNavigating = true;
    Move();
    EXPECT_FALSE(model.m_bNavigating);
    m_window.m_nDragNavigation = 0;

    // The release keeps the flag while a primary or navigation gesture is still held, else clears it.
    for (int nHeld : {0, 1})
    {
        std::fill(std::begin(m_sysApp.m_abActions), std::end(m_sysApp.m_abActions), false);
        m_sysApp.m_abActions[nHeld] = true;
        model.m_bNavigating = true;
        m_window.MouseUp(m_mouse);
        EXPECT_TRUE(model.m_bNavigating) << nHeld;
    }
    std::fill(std::begin(m_sysApp.m_abActions), std::end(m_sysApp.m_abActions), false);
    m_sysApp.m_abActions[2] = true;
    m_window.MouseUp(m_mouse);
    EXPECT_FALSE(model.m_bNavigating);

    // The model's per-frame update ends it too.
    model.m_bNavigating = true;
    model.UpdateBeforeDraw(nullptr);
    EXPECT_FALSE(model.m_bNavigating);
}

TEST_F(TreeWindowHandleDragTest, TheTreeIsGhostedWhileTheManipulatorIsInUse)
{
    EXPECT_FLOAT_EQ(CTreeModel::ManipulatorGhostAmount(nullptr), 0.0f);
    CTransformManipulator& gizmo = m_window.m_DisplaySystem.m_transformManipulator;
    const struct
    {
            int m_nHover;
            int m_nActive;
            bool m_bSpace;
            float m_fBlend;
            float m_fGhost;
    } aCases[] = {
        {0, 0, false, 0.0f, 0.0f},   // no handle in use
        {2, 0, false, 1.0f, 0.0f},   // hovered, the fade not begun
        {2, 0, false, 0.5f, 0.175f}, // half way
        {2, 0, false, 0.0f, 0.35f},  // faded in
        {2, 0, true, 0.0f, 0.0f},    // Space held hides a hovered handle
        {0, 1, false, 0.0f, 0.0f},   // dragged: the fade starts over at 1
        {2, 0, false, -0.5f, 0.35f}, // a blend outside [0, 1] ghosts no more than faded in
    };
    for (const auto& c : aCases)
    {
        gizmo.m_nHoverHandle = c.m_nHover;
        gizmo.m_nActiveHandle = c.m_nActive;
        m_sysApp.m_bSpace = c.m_bSpace;
        m_window.m_fFadeValue = c.m_fBlend;
        EXPECT_NEAR(CTreeModel::ManipulatorGhostAmount(&m_window), c.m_fGhost, 1e-6f)
            << c.m_nHover << " " << c.m_nActive << " " << c.m_bSpace << " " << c.m_fBlend;
    }
    gizmo.m_nHoverHandle = 0;
    gizmo.m_nActiveHandle = 0;
}
