// The mouse actions and the navigation gestures of the three control schemes, from held buttons and modifiers.
#include "DisplaySystemTestKit.h"

#include <string>

namespace
{
// Held: any of "L" left, "M" middle, "R" right, "A" Alt, "S" Shift, "C" Control.
struct SGestureCase
{
        const char* m_szHeld;
        bool m_bRotate;
        bool m_bPan;
        bool m_bZoom;
};

class NavigationGestures : public ::testing::Test
{
    protected:
        void Hold(const std::string& strHeld)
        {
            auto held = [&strHeld](char c) { return strHeld.find(c) != std::string::npos; };
            m_sysApp.Hold(held('L'), held('M'), held('R'), held('A'), held('S'), held('C'));
        }
        void ExpectGestures(int nScheme, const std::vector<SGestureCase>& vecCases)
        {
            m_sysApp.m_nControlScheme = nScheme;
            for (const SGestureCase& c : vecCases)
            {
                Hold(c.m_szHeld);
                EXPECT_EQ(m_sysApp.IsRotateGesture(), c.m_bRotate) << "scheme " << nScheme << " " << c.m_szHeld;
                EXPECT_EQ(m_sysApp.IsPanGesture(false), c.m_bPan) << "scheme " << nScheme << " " << c.m_szHeld;
                EXPECT_EQ(m_sysApp.IsZoomGesture(false), c.m_bZoom) << "scheme " << nScheme << " " << c.m_szHeld;
            }
        }

        CViewTestSysApp m_sysApp;
        CSysAppScope m_sysAppScope{m_sysApp};
};
} // namespace

TEST(MouseActions, TheLeftAndMiddleActionsShareAltAndTheLeftButtonInSchemeZero)
{
    struct SCase
    {
            int m_nKind;
            int m_nScheme;
            bool m_abHeld[5]; // left, middle, right, Alt, Shift
            bool m_bAction;
    };
    const SCase aCases[] = {
        {0, 0, {true, false, false, false, false}, true},  {0, 0, {true, false, false, true, false}, false},
        {0, 0, {true, false, false, true, true}, true},    {0, 1, {true, false, false, true, false}, true},
        {0, 0, {false, true, false, false, false}, false}, {1, 0, {false, true, false, false, false}, true},
        {1, 0, {true, false, false, true, false}, true},   {1, 2, {true, false, false, true, false}, false},
        {1, 0, {true, false, false, false, false}, false}, {2, 0, {false, false, true, false, false}, true},
        {2, 1, {true, true, false, true, true}, false},    {3, 0, {true, true, true, true, true}, false},
    };
    for (const SCase& c : aCases)
        EXPECT_EQ(MouseActionFromButtons(c.m_nKind, c.m_nScheme, c.m_abHeld[0], c.m_abHeld[1], c.m_abHeld[2],
                                         c.m_abHeld[3], c.m_abHeld[4]),
                  c.m_bAction)
            << "kind " << c.m_nKind << " scheme " << c.m_nScheme << " " << c.m_abHeld[0] << c.m_abHeld[1]
            << c.m_abHeld[2] << c.m_abHeld[3] << c.m_abHeld[4];
}

TEST_F(NavigationGestures, SchemeZeroRotatesWithTheLeftButtonPansWithTheMiddleAndZoomsWithBoth)
{
    ExpectGestures(0, {{"L", true, false, false},
                       {"M", false, true, false},
                       {"AL", false, true, false},
                       {"LM", false, false, true},
                       {"ASL", false, false, true},
                       {"R", false, false, false},
                       {"LR", false, false, false},
                       {"", false, false, false}});
}

TEST_F(NavigationGestures, SchemeOneNavigatesOnlyWithAlt)
{
    ExpectGestures(1, {{"AL", true, false, false},
                       {"AM", false, true, false},
                       {"AR", false, false, true},
                       {"ALM", false, false, true},
                       {"L", false, false, false},
                       {"M", false, false, false},
                       {"R", false, false, false}});
}

TEST_F(NavigationGestures, SchemeTwoRotatesWithAltAndTheMiddleButtonAndPansWithoutAlt)
{
    ExpectGestures(2, {{"AM", true, false, false},
                       {"M", false, true, false},
                       {"ACM", false, false, true},
                       {"CM", false, true, false},
                       {"L", false, false, false},
                       {"AL", false, false, false}});
}

TEST_F(NavigationGestures, TheExtraFormsPanAndZoomWithoutAltInEveryScheme)
{
    for (int nScheme = 0; nScheme < 3; ++nScheme)
    {
        m_sysApp.m_nControlScheme = nScheme;
        Hold("M");
        EXPECT_TRUE(m_sysApp.IsPanGesture(true)) << nScheme;
        Hold("LM");
        EXPECT_TRUE(m_sysApp.IsZoomGesture(true)) << nScheme;
        Hold("ALM");
        // With Alt the extra form does not count: only scheme 1 zooms (in scheme 0 Alt makes the left button a
        // middle action).
        EXPECT_EQ(m_sysApp.IsZoomGesture(true), nScheme == 1) << nScheme;
    }
    m_sysApp.m_nControlScheme = 1;
    Hold("M");
    EXPECT_FALSE(m_sysApp.IsPanGesture(false));
    Hold("LM");
    EXPECT_FALSE(m_sysApp.IsZoomGesture(false));
}

TEST_F(NavigationGestures, TheSchemeQueriesFollowTheControlScheme)
{
    const bool abAlternate[] = {false, true, true};
    for (int nScheme = 0; nScheme < 3; ++nScheme)
    {
        m_sysApp.m_nControlScheme = nScheme;
        EXPECT_EQ(m_sysApp.IsAlternateControlScheme(), abAlternate[nScheme]) << nScheme;
        EXPECT_EQ(m_sysApp.IsControlSchemeTwo(), nScheme == 2) << nScheme;
        Hold("A");
        EXPECT_EQ(m_sysApp.IsAltNavigation(), nScheme == 1) << nScheme;
        Hold("");
        EXPECT_FALSE(m_sysApp.IsAltNavigation()) << nScheme;
    }
}
