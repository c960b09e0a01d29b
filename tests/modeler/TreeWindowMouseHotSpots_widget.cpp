// The tree window's own hot spots under the mouse, away from a drawn frame: the viewport label's edges, the LOD
// knob's drag, the light corner, the message bar's redraw, the pointing-hand cursor, the layout property that
// follows the view and the Shift-doubled turn of the light.
#include "RecordingSysApp.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaMatrix.h"
#include "oxacommon/OxaProperty.h"
#include "render/Light.h"
#include "tree_window/3d_display_system/Projection.h"
#include "tree_window/TreeWindow.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Feeds hand-made mouse records to a tree window and checks which hot spot takes a press or a
// move. The fixture writes position and button into one shared mouse state, raises the matching
// action flag in the test application and calls the window's own handler. The outcome is read back
// from fields of the window, its display system and its model. Overlay boxes and the label width
// are set by hand beforehand, since no frame is drawn to produce them. The light test builds
// windows of its own so that its two turns start alike.
class CHotSpotSysApp : public CRecordingSysApp
{
    public:
        // Menus are not opened in batch mode: a hot spot that would open one only takes the press.
        bool IsBatchMode() override { return true; }
        bool IsShiftDown() override { return m_bShift; }
        // A kind outside 0 to 2 answers false before the array is indexed, so the window may ask
        // about other actions without reading past the end.
        bool MouseAction(int nKind) override { return nKind >= 0 && nKind < 3 && m_abActions[nKind]; }
        bool m_abActions[3] = {};
        bool m_bShift = false;
};

SOverlayBox Box(float fMinX, float fMinY, float fMaxX, float fMaxY)
{
    SOverlayBox box;
    box.m_fMinX = fMinX;
    box.m_fMinY = fMinY;
    box.m_fMaxX = fMaxX;
    box.m_fMaxY = fMaxY;
    return box;
}

class TreeWindowMouseHotSpotsTest : public ::testing::Test
{
    protected:
        // The fixed size is what the light corner's numbers rest on: they are measured from the
        // point 800, 600.
        void SetUp() override { m_window.Resize(800, 600); }

        // The button number doubles as the index of the action flag, so it must be 0, 1 or 2.
        // Clearing the flags first leaves exactly one action active, even after an earlier press
        // with another button.
        void Press(float x, float y, int nButton)
        {
            m_mouse.GetRecord().vecPosition = OxaVec2(x, y);
            m_mouse.GetRecord().nButton = nButton;
            std::fill(std::begin(m_sysApp.m_abActions), std::end(m_sysApp.m_abActions), false);
            m_sysApp.m_abActions[nButton] = true;
            m_window.MouseDown(m_mouse);
        }

        // Hands back what the window's handler returns, which the tests read as whether the move
        // calls for a redraw. The rebase answer is dropped.
        bool Move(float x, float y)
        {
            m_mouse.GetRecord().vecPosition = OxaVec2(x, y);
            bool bRebase = false;
            return m_window.MouseMove(m_mouse, bRebase, 0.0f, 1.0f);
        }

        CHotSpotSysApp m_sysApp;
        // Members are built in this order and destroyed in reverse, so the scope is in place
        // before the window is constructed and outlasts it.
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
        OxaMouseState m_mouse;
};
} // namespace

TEST_F(TreeWindowMouseHotSpotsTest, APrimaryPressOnTheLabelTakesItUpToItsEdgesAndOnlyWhileItHasAWidth)
{
    CTreeModel& model = m_window.GetModel();
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    CProjection* pProjection = view.m_apProjections[view.m_nCurrentViewport];
    ASSERT_NE(pProjection, nullptr);
    const SViewportRect rect = view.GetViewportRect(view.m_nCurrentViewport);
    const float fLeft = static_cast<float>(rect.m_nX);
    // Y grows upwards here, so the viewport's top is its origin plus its height, and the label
    // hangs down from there: 14 below the top is still on it, 15 is not.
    const float fTop = static_cast<float>(rect.m_nY + rect.m_nHeight);
    // A press the label takes goes no further: the dragged-handle start that a view press forgets stays.
    const struct
    {
            const char* m_szCase;
            int m_nLabelWidth;
            float m_fX;
            float m_fY;
            bool m_bTaken;
    } aCases[] = {
        {"left and top edge", 60, fLeft, fTop, true},
        {"right and bottom edge", 60, fLeft + 60.0f, fTop - 14.0f, true},
        {"beyond the right edge", 60, fLeft + 61.0f, fTop - 7.0f, false},
        {"below the bottom edge", 60, fLeft + 30.0f, fTop - 15.0f, false},
        {"no label drawn", 0, fLeft, fTop, false},
    };
    int nStart = 0;
    for (const auto& c : aCases)
    {
        pProjection->m_nLabelWidth = c.m_nLabelWidth;
        // The address of a local int serves as a non-null marker. The test only compares the
        // pointer with null and never looks at a node through it.
        model.m_pHandDrawnStart = reinterpret_cast<CNode*>(&nStart);
        Press(c.m_fX, c.m_fY, 0);
        EXPECT_EQ(model.m_pHandDrawnStart != nullptr, c.m_bTaken) << c.m_szCase;
        EXPECT_EQ(m_window.IsOnViewportLabel(c.m_fX, c.m_fY), c.m_bTaken) << c.m_szCase;
    }
    // The marker points into this function's stack frame, while the model lives on in the fixture,
    // so it has to be cleared before the test returns.
    model.m_pHandDrawnStart = nullptr;
}

TEST_F(TreeWindowMouseHotSpotsTest, TheLodKnobIsGrabbedWhereItWasPressedAndFollowsTheMouseAlongTheSlider)
{
    CTreeModel& model = m_window.GetModel();
    model.m_bLodEnabled = true;
    model.m_eLodPreviewMode = 0;
    // The knob spans 140 to 160 around its position of 150, on a slider running from 100 to 300.
    // These values must agree with each other, as the expected levels below are worked out from
    // them.
    m_window.m_boxLodSlider = Box(700.0f, 100.0f, 720.0f, 300.0f);
    m_window.m_boxLodKnob = Box(700.0f, 140.0f, 720.0f, 160.0f);
    m_window.m_fLodSliderStart = 100.0f;
    m_window.m_fLodSliderEnd = 300.0f;
    m_window.m_fLodKnobPosition = 150.0f;

    EXPECT_FALSE(Move(710.0f, 200.0f));
    EXPECT_TRUE(Move(710.0f, 155.0f)) << "the knob lights up";
    EXPECT_TRUE(m_window.m_bLodKnobHovered);
    Press(710.0f, 155.0f, 0);
    EXPECT_TRUE(m_window.m_bLodKnobDragged);
    // The offset is the press less the knob's position: 155 - 150 = 5. Keeping it stops the knob
    // from jumping to the mouse when the drag begins.
    EXPECT_FLOAT_EQ(m_window.m_fLodGrabOffset, 5.0f);

    // The knob's centre follows the mouse less the grab offset: the slider's start is the full detail.
    const struct
    {
            float m_fY;
            float m_fLod;
    } aCases[] = {{155.0f, 0.75f}, {255.0f, 0.25f}, {105.0f, 1.0f}, {305.0f, 0.0f}, {50.0f, 1.0f}, {500.0f, 0.0f}};
    // The level is 1 - (y - 5 - 100) / 200, held within 0 and 1. For y = 255 the centre is 250,
    // which gives 0.25; y = 50 puts the centre at 45, before the start, and gives 1.
    for (const auto& c : aCases)
    {
        EXPECT_TRUE(Move(710.0f, c.m_fY));
        EXPECT_NEAR(model.m_fManualLod, c.m_fLod, 1e-6f) << c.m_fY;
    }
    // The release ends the drag; the next move over the view leaves the value.
    m_window.MouseUp(m_mouse);
    EXPECT_FALSE(m_window.m_bLodKnobDragged);
    // If the drag were still live, y = 300 would put the centre at 295 and the level at 0.025, so
    // the unchanged 0 shows that it ended.
    Move(400.0f, 300.0f);
    EXPECT_NEAR(model.m_fManualLod, 0.0f, 1e-6f);
    EXPECT_FALSE(m_window.m_bLodKnobHovered);
}

TEST_F(TreeWindowMouseHotSpotsTest, TheLightCornerTakesTheNonPrimaryPressesInsideItsSquare)
{
    // The square reaches 64 in from the window's upper right: 800 - 64 = 736 and 600 - 64 = 536
    // are still inside, while 735 and 535 fall outside. A primary press goes to the view even
    // there.
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    // A press that reaches the view leaves its position with the view, and a secondary one drops the object
    // being placed; a press the corner takes does neither.
    const struct
    {
            const char* m_szCase;
            float m_fX;
            float m_fY;
            int m_nButton;
            bool m_bTaken;
    } aCases[] = {
        {"secondary, inside", 780.0f, 580.0f, 2, true},
        {"navigation, inside", 780.0f, 580.0f, 1, true},
        {"secondary, inside at the corner's inner edges", 736.0f, 536.0f, 2, true},
        {"secondary, left of the corner", 735.0f, 580.0f, 2, false},
        {"secondary, below the corner", 780.0f, 535.0f, 2, false},
        {"secondary, in the view", 400.0f, 300.0f, 2, false},
        {"primary, inside", 780.0f, 580.0f, 0, false},
    };
    for (const auto& c : aCases)
    {
        // No case presses at -1, so finding the case's x in the view's record afterwards proves
        // that this very press got there.
        view.m_mouseState.GetRecord().vecPosition = OxaVec2(-1.0f, -1.0f);
        view.m_pPlacingObject = m_window.GetModel().m_pLight;
        view.m_nPlacingMode = 1;
        Press(c.m_fX, c.m_fY, c.m_nButton);
        EXPECT_EQ(view.m_mouseState.GetRecord().vecPosition.x == c.m_fX, !c.m_bTaken) << c.m_szCase;
        // Only the secondary button drops the object being placed, so for the navigation press the
        // recorded position is the sole evidence.
        if (c.m_nButton == 2)
        {
            EXPECT_EQ(view.m_pPlacingObject != nullptr, c.m_bTaken) << c.m_szCase;
        }
        // The button is released after each case so that no press or drag carries over into the
        // next one.
        m_window.MouseUp(m_mouse);
    }
    view.m_pPlacingObject = nullptr;
    view.m_nPlacingMode = 0;
}

TEST_F(TreeWindowMouseHotSpotsTest, EnteringAndLeavingTheMessageBarRedrawsAndStayingOnItDoesNot)
{
    m_window.m_boxMessageBar = Box(300.0f, 10.0f, 500.0f, 30.0f);
    EXPECT_TRUE(Move(400.0f, 20.0f));
    EXPECT_TRUE(m_window.m_bMessageBarHovered);
    EXPECT_FALSE(Move(401.0f, 20.0f));
    EXPECT_TRUE(m_window.m_bMessageBarHovered);
    // The bar's right edge, 500, already counts as outside, unlike the label's edges, which belong
    // to the label.
    EXPECT_TRUE(Move(500.0f, 20.0f)) << "the edge is outside";
    EXPECT_FALSE(m_window.m_bMessageBarHovered);
}

TEST_F(TreeWindowMouseHotSpotsTest, AHotSpotUnderTheMouseShowsThePointingHandUnlessAFocusPickIsArmed)
{
    auto pView = std::make_unique<QWidget>();
    m_window.m_pViewWidget = pView.get();
    const struct
    {
            const char* m_szCase;
            bool m_bKnob;
            bool m_bBar;
            int m_nDragNavigation;
            bool m_bHand;
    } aCases[] = {
        {"nothing hot", false, false, 0, false},
        {"LOD knob", true, false, 0, true},
        {"wind bar", false, true, 0, true},
        {"wind bar, focus pick armed", false, true, 1, false},
    };
    for (const auto& c : aCases)
    {
        // Starting from the arrow keeps a hand set by the previous case from passing as this one's
        // result.
        pView->setCursor(Qt::ArrowCursor);
        m_window.m_bLodKnobHovered = c.m_bKnob;
        m_window.m_abWindBarHovered[2] = c.m_bBar;
        m_window.m_nDragNavigation = c.m_nDragNavigation;
        m_window.UpdateHoverCursor();
        EXPECT_EQ(pView->cursor().shape(), c.m_bHand ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.m_szCase;
    }
    m_window.m_nDragNavigation = 0;
    // The window belongs to the fixture and outlives the local widget, so its pointer is cleared
    // before the widget is deleted.
    m_window.m_pViewWidget = nullptr;
}

TEST_F(TreeWindowMouseHotSpotsTest, TheLayoutPropertyFollowsTheLayoutAMiddleDoubleClickChooses)
{
    OxaProperty* pLayout = m_window.GetWindowProperty(CTreeWindow::WP_LAYOUT);
    ASSERT_NE(pLayout, nullptr);
    C3dDisplaySystem& view = m_window.m_DisplaySystem;
    // The expected sequence below holds only from a single view, so the test stops here if the
    // window starts in another layout.
    ASSERT_EQ(view.m_eLayout, C3dDisplaySystem::LO_SINGLE);
    ASSERT_EQ(pLayout->GetClampedInt(), C3dDisplaySystem::LO_SINGLE);
    m_mouse.GetRecord().vecPosition = OxaVec2(400.0f, 300.0f);
    m_mouse.GetRecord().nButton = SMouseState::eButtonMiddle;
    // Single to the layout before it (four views at first), and back.
    for (int nExpected : {static_cast<int>(C3dDisplaySystem::LO_FOUR), static_cast<int>(C3dDisplaySystem::LO_SINGLE)})
    {
        m_window.MouseDoubleClick(m_mouse);
        EXPECT_EQ(view.m_eLayout, nExpected);
        EXPECT_EQ(pLayout->GetClampedInt(), nExpected);
    }
}

TEST_F(TreeWindowMouseHotSpotsTest, ShiftDoublesTheLightsTurnAboutTheVertical)
{
    // The light's direction is its matrix's first column; from the X axis a turn about Z shows as its angle.
    auto turn = [](bool bShift) {
        CHotSpotSysApp sysApp;
        CSysAppScope scope{sysApp};
        CTreeWindow window;
        // Each call gets a fresh window and sets the light to identity, so the plain and the
        // shifted turn start from the same direction and differ only in the Shift state.
        OxaLight* pLight = window.GetModel().m_pLight;
        OxaMatrix4 mat;
        mat.SetIdentity();
        pLight->SetMatrix(mat);
        sysApp.m_bShift = bShift;
        window.RotateLightByDrag(10.0f, 2.0f);
        pLight->GetMatrix(mat);
        // A turn by an angle takes the X axis to its cosine and sine, held in elements 0 and 1, so
        // atan2 gives the signed angle back.
        return std::atan2(mat[1], mat[0]);
    };
    const float fPlain = turn(false);
    // Without this check a light that does not turn at all would pass the next line, since twice
    // zero is zero.
    EXPECT_GT(std::fabs(fPlain), 1e-4f);
    EXPECT_NEAR(turn(true), 2.0f * fPlain, 0.05f * std::fabs(fPlain));
}
