// The generation editor in a real GL view on the display: Qt mouse, wheel and key events on the view drive box
// drags (zone moves, re-parenting, fly-backs), click and rubber-band selection, zooming, collapsing and the key
// table, on a tree window's model.
#include <GL/glew.h>

#include "GenerationEditorTestKit.h"
#include "GlContextFixture.h"
#include "TempFolder.h"
#include "tree_window/TreeViewStatics.h"
#include "widgets/DisplaySystemWidget.h"

#include "oxacommon/OxaXMLInterface.h"
#include "tables/CoreTables.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <tuple>

namespace
{
    // Takes the held buttons and modifiers from every input event the view gets, before the view handles it, so
    // that the host answers the editor's questions as the application would.
    class CInputRecorder : public QObject
    {
        public:
            explicit CInputRecorder(CEditorHostSysApp& host) : m_host(host) {}
            bool eventFilter(QObject* pObject, QEvent* pEvent) override
            {
                switch (pEvent->type())
                {
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonRelease:
                case QEvent::MouseButtonDblClick:
                case QEvent::MouseMove: {
                    const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
                    m_host.m_bLeft = pMouse->buttons().testFlag(Qt::LeftButton);
                    m_host.m_bMiddle = pMouse->buttons().testFlag(Qt::MiddleButton);
                    m_host.m_bRight = pMouse->buttons().testFlag(Qt::RightButton);
                    Take(pMouse->modifiers());
                    break;
                }
                case QEvent::Wheel:
                case QEvent::KeyPress:
                    Take(static_cast<QInputEvent*>(pEvent)->modifiers());
                    break;
                default:
                    break;
                }
                return QObject::eventFilter(pObject, pEvent);
            }

        private:
            void Take(Qt::KeyboardModifiers modifiers)
            {
                m_host.m_bControl = modifiers.testFlag(Qt::ControlModifier);
                m_host.m_bShift = modifiers.testFlag(Qt::ShiftModifier);
                m_host.m_bAlt = modifiers.testFlag(Qt::AltModifier);
            }
            CEditorHostSysApp& m_host;
    };

    class GenerationEditorMouseTest : public ::testing::Test
    {
        protected:
            void SetUp() override
            {
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.Path());
                QSettings().clear();
                m_pEditor = new CGenerationEditor();
                CGenerationEditor::s_bLandscape = false;
                CGenerationEditor::s_bCompact = false;
                m_pView = std::make_unique<CDisplaySystemWidget>(m_pEditor);
                m_pView->m_bGenerationEditorMode = true;
                m_pEditor->m_pwGL = m_pView.get();
                m_pView->installEventFilter(&m_recorder);
                m_pView->resize(640, 480);
                m_pView->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pView.get(), 30000));
                QApplication::processEvents();
                ASSERT_EQ(m_pEditor->m_cGrid.GetDef()->m_nMapWidth, 640);
                // The editor's view follows the pointer without a button, for hover.
                ASSERT_TRUE(m_pView->hasMouseTracking());
                Reset();
            }
            void TearDown() override
            {
                KeepGlDriverLoaded();
                m_pView.reset();
                m_pGraph.reset();
                m_host.SetWindow(nullptr);
                g_xmlGeneratorClipboard.NewDocument("Empty", "");
                g_bReverseZooming = false;
                CGenerationEditor::s_bAutoOrient = true;
                QSettings().clear();
                QSettings::setDefaultFormat(QSettings::NativeFormat);
            }

            // A fresh graph, arranged and fitted; nothing recorded yet.
            void Reset()
            {
                m_pEditor->SetModel(nullptr);
                m_pGraph.reset();
                m_pGraph = std::make_unique<CEditorGraph>(m_host);
                m_pGraph->Arrange(*m_pEditor);
                m_host.Clear();
            }
            CEditorGraph& Graph() { return *m_pGraph; }
            CGenerator& Box(const char* szName) { return Graph()[szName]; }

            // The view point of a layout position (whole pixels, y down as Qt counts it).
            QPoint At(const OxaVec2& vecLayout) const
            {
                const OxaGridDef& grid = *m_pEditor->m_cGrid.GetDef();
                const float px = (vecLayout.x - grid.m_cView.x0) / (grid.m_cView.x1 - grid.m_cView.x0) *
                                 static_cast<float>(grid.m_nMapWidth);
                const float py = (vecLayout.y - grid.m_cView.y0) / (grid.m_cView.y1 - grid.m_cView.y0) *
                                 static_cast<float>(grid.m_nMapHeight);
                return QPoint(static_cast<int>(std::lround(px)), m_pView->height() - static_cast<int>(std::lround(py)));
            }
            QPoint AtBox(const char* szName, OxaVec2 vecOffset = OxaVec2(0.0f, 0.0f))
            {
                return At(Box(szName).m_vecBoxPosition + vecOffset);
            }

            void Press(const QPoint& pt, Qt::MouseButton eButton = Qt::LeftButton,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier)
            {
                m_ptLast = pt;
                m_held |= eButton;
                QTest::mousePress(m_pView.get(), eButton, modifiers, pt);
            }
            void Release(const QPoint& pt, Qt::MouseButton eButton = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
            {
                MoveTo(pt, modifiers);
                m_held &= ~Qt::MouseButtons(eButton);
                QTest::mouseRelease(m_pView.get(), eButton, modifiers, pt);
            }
            // Moves in steps of at most 40 pixels, as a hand does, with the held buttons.
            void MoveTo(const QPoint& pt, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
            {
                const QPoint ptFrom = m_ptLast;
                const int nSteps = std::max(1, (std::max(std::abs(pt.x() - ptFrom.x()), std::abs(pt.y() - ptFrom.y())) + 39) / 40);
                for (int i = 1; i <= nSteps; ++i)
                    Send(ptFrom + (pt - ptFrom) * i / nSteps, modifiers);
            }
            void Send(const QPoint& pt, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
            {
                m_ptLast = pt;
                QMouseEvent event(QEvent::MouseMove, QPointF(pt), QPointF(m_pView->mapToGlobal(pt)), Qt::NoButton, m_held,
                                  modifiers);
                QApplication::sendEvent(m_pView.get(), &event);
            }
            void Wheel(const QPoint& pt, int nDelta)
            {
                QWheelEvent event(QPointF(pt), QPointF(m_pView->mapToGlobal(pt)), QPoint(), QPoint(0, nDelta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(m_pView.get(), &event);
            }
            void DoubleClick(const QPoint& pt)
            {
                MoveTo(pt);
                QTest::mouseDClick(m_pView.get(), Qt::LeftButton, Qt::NoModifier, pt);
                QTest::mouseRelease(m_pView.get(), Qt::LeftButton, Qt::NoModifier, pt);
            }
            // Drags the box from its centre to the layout point and releases it there.
            void DragBox(const char* szName, const OxaVec2& vecTo)
            {
                MoveTo(AtBox(szName));
                Press(AtBox(szName));
                MoveTo(At(vecTo));
                Release(At(vecTo));
            }
            size_t ListIndex(const char* szName)
            {
                const std::vector<CGenerator*>& vecList = Graph().m_model.m_vecGenerators;
                return static_cast<size_t>(std::find(vecList.begin(), vecList.end(), &Box(szName)) - vecList.begin());
            }

            CTempFolder m_folder;
            CEditorHostSysApp m_host;
            CSysAppScope m_scope{m_host};
            CInputRecorder m_recorder{m_host};
            CGenerationEditor* m_pEditor = nullptr; // owned by the view
            std::unique_ptr<CDisplaySystemWidget> m_pView;
            std::unique_ptr<CEditorGraph> m_pGraph;
            QPoint m_ptLast;
            Qt::MouseButtons m_held;
    };
}

TEST_F(GenerationEditorMouseTest, DragStartsAtFourPixelsNeverFromTheRootAndMovesTheSubtreeIntoAZone)
{
    ASSERT_EQ(Box("A").GetLevel(), 2);
    const QPoint ptA = AtBox("A");
    MoveTo(ptA);
    Press(ptA);
    EXPECT_EQ(m_pEditor->m_pDragCandidate, &Box("A"));
    MoveTo(ptA + QPoint(3, 0));
    EXPECT_TRUE(m_pEditor->m_mapDragged.empty());
    MoveTo(ptA + QPoint(4, 0));
    ASSERT_EQ(m_pEditor->m_mapDragged.size(), 3u);
    for (const char* szName : {"A", "A1", "A2"})
        EXPECT_TRUE(Box(szName).m_bBeingDragged) << szName;
    EXPECT_EQ(m_pEditor->m_nDragLevel, 2);
    // The zones of level 2 without A: before B, between B and C, between C and L, after L.
    ASSERT_EQ(m_pEditor->m_vecDropZones.size(), 4u);
    EXPECT_EQ(m_pEditor->m_vecDropZones[0].m_nKind, 2);
    EXPECT_EQ(m_pEditor->m_vecDropZones[1].m_nKind, 1);
    EXPECT_EQ(m_pEditor->m_vecDropZones[1].m_nInsertIndex, 1);
    EXPECT_EQ(m_pEditor->m_vecDropZones[3].m_nKind, 0);
    EXPECT_EQ(m_pEditor->m_vecDropZones[3].m_nInsertIndex, 3);
    EXPECT_NEAR(m_pEditor->m_vecDropZones[3].x1 - m_pEditor->m_vecDropZones[3].x0,
                2.0f * (m_pEditor->m_cGrid.GetDef()->m_cView.x1 - m_pEditor->m_cGrid.GetDef()->m_cView.x0) - 1.0f,
                1e-3f);

    const OxaVec2 vecGap((Box("B").m_vecCollapseTarget.x + Box("C").m_vecCollapseTarget.x) * 0.5f, 8.0f);
    Release(At(vecGap));
    EXPECT_LT(ListIndex("B"), ListIndex("A"));
    EXPECT_LT(ListIndex("A"), ListIndex("C"));
    EXPECT_EQ(Graph().Parents("A"), std::vector<std::string>{"Trunk"});
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
    EXPECT_TRUE(m_pEditor->m_mapDragged.empty());
    EXPECT_FALSE(Box("A1").m_bBeingDragged);
    // The new order lays A out between B and C.
    EXPECT_LT(Box("B").m_vecCollapseTarget.x, Box("A").m_vecCollapseTarget.x);
    EXPECT_LT(Box("A").m_vecCollapseTarget.x, Box("C").m_vecCollapseTarget.x);

    // The root is never dragged: the press starts a rubber band instead.
    Graph().Settle(*m_pEditor);
    const QPoint ptRoot = AtBox("Tree");
    MoveTo(ptRoot);
    Press(ptRoot);
    EXPECT_EQ(m_pEditor->m_pDragCandidate, nullptr);
    EXPECT_EQ(m_pEditor->m_cGrid.GetDef()->m_nDragMode, 2);
    MoveTo(ptRoot + QPoint(10, 0));
    EXPECT_TRUE(m_pEditor->m_mapDragged.empty());
    Release(ptRoot + QPoint(10, 0));

    // A pointer jump of more than 300 pixels is ignored.
    Graph().Settle(*m_pEditor);
    const QPoint ptC = AtBox("C");
    MoveTo(ptC);
    Press(ptC);
    Send(ptC + QPoint(301, 0));
    EXPECT_TRUE(m_pEditor->m_mapDragged.empty());
    Release(ptC);

    // Two levels down, onto the empty level 4 (A2 is dragged along): every descendant moves two levels.
    Graph().Settle(*m_pEditor);
    DragBox("A", OxaVec2(Box("A").m_vecBoxPosition.x + 2.0f, 16.0f));
    EXPECT_EQ(Box("A").GetLevel(), 4);
    EXPECT_EQ(Box("A1").GetLevel(), 5);
    EXPECT_EQ(Box("A2").GetLevel(), 6);
    EXPECT_EQ(Graph().Parents("A"), std::vector<std::string>{"Trunk"});
    EXPECT_TRUE(m_host.GetUndoSteps().empty());
}

TEST_F(GenerationEditorMouseTest, ReparentingLinksWithOneStepAndRefusedDropsFlyBack)
{
    // Hover cursors: a pointing hand over a box, the arrow elsewhere.
    MoveTo(AtBox("B"));
    EXPECT_EQ(m_pEditor->m_pHoverGenerator, &Box("B"));
    EXPECT_EQ(m_pView->cursor().shape(), Qt::PointingHandCursor);
    MoveTo(AtBox("B", OxaVec2(0.0f, -2.0f)));
    EXPECT_EQ(m_pEditor->m_pHoverGenerator, nullptr);
    EXPECT_EQ(m_pView->cursor().shape(), Qt::ArrowCursor);

    // C onto B: linked under B, one level further down, with one added "link creation" record.
    MoveTo(AtBox("C"));
    Press(AtBox("C"));
    MoveTo(AtBox("B"));
    EXPECT_EQ(m_pEditor->m_pHoverGenerator, &Box("B"));
    EXPECT_TRUE(m_pEditor->m_bHoverAcceptsDrop);
    EXPECT_EQ(m_pView->cursor().shape(), Qt::ClosedHandCursor);
    Release(AtBox("B"));
    EXPECT_EQ(Graph().Parents("C"), std::vector<std::string>{"B"});
    EXPECT_EQ(Box("C").GetLevel(), 3);
    EXPECT_EQ(m_host.CountUndo("link creation", true), 1);
    EXPECT_TRUE(Box("B").m_bHasDescendants);

    // Refused drops fly back: onto a leaf, onto the current parent, onto empty space.
    const auto flyBack = [this](const char* szName, const OxaVec2& vecTo, Qt::CursorShape eCursor) {
        Graph().Settle(*m_pEditor);
        m_host.Clear();
        CGenerator& box = Box(szName);
        const OxaVec2 vecBefore = box.m_vecBoxPosition;
        const int nLevel = box.GetLevel();
        const std::vector<std::string> vecParents = Graph().Parents(szName);
        MoveTo(AtBox(szName));
        Press(AtBox(szName));
        MoveTo(At(vecTo));
        EXPECT_EQ(m_pView->cursor().shape(), eCursor) << szName;
        Release(At(vecTo));
        EXPECT_EQ(Graph().Parents(szName), vecParents) << szName;
        EXPECT_EQ(box.GetLevel(), nLevel) << szName;
        EXPECT_TRUE(m_host.GetUndoSteps().empty()) << szName;
        EXPECT_EQ(box.m_vecCollapseTarget, vecBefore) << szName;
        EXPECT_EQ(m_pEditor->m_fAnimFraction, 0.0f);
        EXPECT_EQ(m_host.CountServiceCalls("InvalidateGeneration(1,0)"), 1);
    };
    flyBack("A", Box("L").m_vecBoxPosition, Qt::ForbiddenCursor);
    flyBack("A", Box("Trunk").m_vecBoxPosition, Qt::ForbiddenCursor);
    flyBack("L", OxaVec2(Box("Tree").m_vecBoxPosition.x + 3.0f, 0.0f), Qt::ForbiddenCursor);

    // Onto a collapsed generator: linked there, and it stays collapsed with the new subtree hidden in it.
    Graph().Settle(*m_pEditor);
    DoubleClick(AtBox("B"));
    ASSERT_TRUE(Box("B").m_bCollapsed);
    ASSERT_TRUE(Box("C").m_bHiddenByCollapse);
    Graph().Settle(*m_pEditor);
    m_host.Clear();
    DragBox("A", Box("B").m_vecBoxPosition);
    EXPECT_EQ(Graph().Parents("A"), std::vector<std::string>{"B"});
    EXPECT_TRUE(Box("B").m_bCollapsed);
    for (const char* szName : {"A", "A1", "A2", "B1", "C"})
        EXPECT_TRUE(Box(szName).m_bHiddenByCollapse) << szName;
    EXPECT_EQ(Box("A").GetLevel(), 3);
    EXPECT_EQ(Box("A2").GetLevel(), 5);
    EXPECT_EQ(m_host.CountUndo("link creation", true), 1);
}

TEST_F(GenerationEditorMouseTest, ClicksRubberBandsWheelAndDoubleClicks)
{
    // Two boxes within 0.75 of the press: the later in list order is armed, the click selects the earlier.
    ASSERT_LT(ListIndex("B"), ListIndex("C"));
    const OxaVec2 vecNear = Box("B").m_vecBoxPosition + OxaVec2(0.6f, 0.0f);
    Box("C").m_vecCollapseTarget = Box("C").m_vecAnimationStart = Box("C").m_vecBoxPosition = vecNear;
    const QPoint ptBetween = At(Box("B").m_vecBoxPosition + OxaVec2(0.3f, 0.0f));
    MoveTo(ptBetween);
    Press(ptBetween);
    EXPECT_EQ(m_pEditor->m_pDragCandidate, &Box("C"));
    Release(ptBetween);
    EXPECT_EQ(Graph().SelectedNames(), std::vector<std::string>{"B"});

    // A press between 0.75 and 1.0 from a box arms nothing; a band under 4 pixels is a click on the box.
    Reset();
    const QPoint ptEdge = AtBox("A", OxaVec2(0.0f, -0.9f));
    MoveTo(ptEdge);
    Press(ptEdge);
    EXPECT_EQ(m_pEditor->m_pDragCandidate, nullptr);
    MoveTo(ptEdge + QPoint(3, 0));
    Release(ptEdge + QPoint(3, 0));
    EXPECT_EQ(Graph().SelectedNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(m_pEditor->m_cGrid.GetDef()->m_nDragMode, 0);

    // A larger band selects the boxes inside it grown by 0.7 (A and C stand just outside the band itself).
    const QPoint ptFrom = At(Box("A").m_vecBoxPosition + OxaVec2(0.4f, -1.3f));
    const QPoint ptTo = At(Box("C").m_vecBoxPosition + OxaVec2(-0.4f, 1.3f));
    MoveTo(ptFrom);
    Press(ptFrom);
    MoveTo(ptTo);
    Release(ptTo);
    const std::vector<std::string> vecSelected = Graph().SelectedNames();
    EXPECT_EQ(std::set<std::string>(vecSelected.begin(), vecSelected.end()), (std::set<std::string>{"A", "B", "C"}));

    // A click on a link, away from its boxes and its midpoint, selects the link alone.
    CLink* pLink = nullptr;
    for (CLink* pCandidate : Graph().m_model.m_vecLinks)
        if (pCandidate->GetTarget() == &Box("L"))
            pLink = pCandidate;
    ASSERT_NE(pLink, nullptr);
    const OxaVec2 vecOnLink = Box("Trunk").m_vecBoxPosition + (Box("L").m_vecBoxPosition - Box("Trunk").m_vecBoxPosition) * 0.35f;
    MoveTo(At(vecOnLink));
    Press(At(vecOnLink));
    Release(At(vecOnLink));
    EXPECT_TRUE(pLink->IsSelected());
    EXPECT_TRUE(Graph().SelectedNames().empty());
    pLink->SetSelected(false);

    // A wheel notch of -120 zooms by -30 pixels, by +30 with reversed zooming.
    const auto zoomedHeight = [this](int nDelta) {
        const OxaGridDef& grid = *m_pEditor->m_cGrid.GetDef();
        const float fBefore = grid.m_cView.y1 - grid.m_cView.y0;
        Wheel(QPoint(320, 240), nDelta);
        return std::pair<float, float>(fBefore, grid.m_cView.y1 - grid.m_cView.y0);
    };
    const float fHeight = static_cast<float>(m_pEditor->m_cGrid.GetDef()->m_nMapHeight);
    auto [fBefore, fAfter] = zoomedHeight(-120);
    EXPECT_NEAR(fAfter, fBefore * (1.0f - 60.0f / fHeight), 1e-3f);
    g_bReverseZooming = true;
    std::tie(fBefore, fAfter) = zoomedHeight(-120);
    EXPECT_NEAR(fAfter, fBefore * (1.0f + 60.0f / fHeight), 1e-3f);
    g_bReverseZooming = false;

    // A double-click on empty space zooms to all; on a parent it collapses it, then expands it.
    OxaGridDef& grid = *m_pEditor->m_cGrid.GetDef();
    m_pEditor->ZoomAll();
    const SGridRect fitted = grid.m_cView;
    Wheel(QPoint(320, 240), 240);
    ASSERT_NE(grid.m_cView, fitted);
    DoubleClick(At(Box("Trunk").m_vecBoxPosition + OxaVec2(2.0f, -2.0f)));
    EXPECT_EQ(grid.m_cView, fitted);
    Graph().Settle(*m_pEditor);
    DoubleClick(AtBox("Trunk"));
    EXPECT_TRUE(Box("Trunk").m_bCollapsed);
    for (const char* szName : {"A", "B", "C", "L", "A2"})
        EXPECT_TRUE(Box(szName).m_bHiddenByCollapse) << szName;
    DoubleClick(AtBox("Trunk"));
    EXPECT_FALSE(Box("Trunk").m_bCollapsed);
    for (const char* szName : {"A", "B", "C", "L", "A2"})
        EXPECT_FALSE(Box(szName).m_bHiddenByCollapse) << szName;
}

// Each case selects generators, maybe copies them first, presses one key and checks what changed.
struct SKeyCase
{
        const char* m_szName;
        int m_nKey;
        Qt::KeyboardModifiers m_modifiers;
        std::vector<std::string> m_vecSelect;
        bool m_bCopyFirst;
        std::function<void(CEditorGraph&, CEditorHostSysApp&, size_t nBefore, const std::string& strClipboard)> m_fnCheck;
};

TEST_F(GenerationEditorMouseTest, KeyTable)
{
    const auto deleted = [](CEditorGraph& graph, CEditorHostSysApp&, size_t nBefore, const std::string&) {
        EXPECT_FALSE(graph.Has("C"));
        EXPECT_EQ(graph.m_model.m_vecGenerators.size(), nBefore - 1);
    };
    const auto unchanged = [](CEditorGraph& graph, CEditorHostSysApp& host, size_t nBefore,
                              const std::string& strClipboard) {
        EXPECT_EQ(graph.m_model.m_vecGenerators.size(), nBefore);
        EXPECT_EQ(graph.SelectedNames(), std::vector<std::string>{"C"});
        EXPECT_FALSE(graph["C"].IsHidden());
        EXPECT_TRUE(host.GetUndoSteps().empty());
        EXPECT_EQ(ClipboardText(), strClipboard);
    };
    const auto selects = [](std::vector<std::string> vecNames) {
        return [vecNames](CEditorGraph& graph, CEditorHostSysApp&, size_t, const std::string&) {
            const std::vector<std::string> vecSelected = graph.SelectedNames();
            EXPECT_EQ(std::set<std::string>(vecSelected.begin(), vecSelected.end()),
                      std::set<std::string>(vecNames.begin(), vecNames.end()));
        };
    };
    const std::vector<SKeyCase> vecCases = {
        {"Ctrl+C copies", Qt::Key_C, Qt::ControlModifier, {"C"}, false,
         [](CEditorGraph& graph, CEditorHostSysApp&, size_t nBefore, const std::string&) {
             EXPECT_NE(ClipboardText().find("<Name>C</Name>"), std::string::npos);
             EXPECT_EQ(graph.m_model.m_vecGenerators.size(), nBefore);
         }},
        {"Ctrl+X cuts", Qt::Key_X, Qt::ControlModifier, {"C"}, false,
         [deleted](CEditorGraph& graph, CEditorHostSysApp& host, size_t nBefore, const std::string& strClipboard) {
             deleted(graph, host, nBefore, strClipboard);
             EXPECT_NE(ClipboardText().find("<Name>C</Name>"), std::string::npos);
         }},
        {"Ctrl+V pastes", Qt::Key_V, Qt::ControlModifier, {"C"}, true,
         [](CEditorGraph& graph, CEditorHostSysApp&, size_t nBefore, const std::string&) {
             EXPECT_EQ(graph.m_model.m_vecGenerators.size(), nBefore + 1);
         }},
        {"Ctrl+Shift+V pastes into", Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, {"C"}, true,
         [](CEditorGraph& graph, CEditorHostSysApp& host, size_t nBefore, const std::string&) {
             EXPECT_EQ(host.CountUndo("Paste into", false), 1);
             EXPECT_EQ(graph.m_model.m_vecGenerators.size(), nBefore);
         }},
        {"Ctrl+D duplicates", Qt::Key_D, Qt::ControlModifier, {"C"}, false,
         [](CEditorGraph& graph, CEditorHostSysApp&, size_t nBefore, const std::string& strClipboard) {
             EXPECT_EQ(graph.m_model.m_vecGenerators.size(), nBefore + 1);
             EXPECT_EQ(ClipboardText(), strClipboard);
         }},
        {"Shift+D selects the descendants", Qt::Key_D, Qt::ShiftModifier, {"A"}, false, selects({"A", "A1", "A2"})},
        {"Shift+L selects all like", Qt::Key_L, Qt::ShiftModifier, {"B"}, false,
         selects({"Trunk", "A", "A1", "B", "C"})},
        {"H hides", Qt::Key_H, Qt::NoModifier, {"C"}, false,
         [](CEditorGraph& graph, CEditorHostSysApp&, size_t, const std::string&) { EXPECT_TRUE(graph["C"].IsHidden()); }},
        {"Delete deletes", Qt::Key_Delete, Qt::NoModifier, {"C"}, false, deleted},
        {"Backspace deletes", Qt::Key_Backspace, Qt::NoModifier, {"C"}, false, deleted},
        {"V alone does nothing", Qt::Key_V, Qt::NoModifier, {"C"}, true, unchanged},
        {"Shift+V does nothing", Qt::Key_V, Qt::ShiftModifier, {"C"}, true, unchanged},
        {"D alone does nothing", Qt::Key_D, Qt::NoModifier, {"C"}, true, unchanged},
        {"Left selects the previous sibling", Qt::Key_Left, Qt::NoModifier, {"B"}, false, selects({"A"})},
        {"Up selects the child", Qt::Key_Up, Qt::NoModifier, {"A"}, false, selects({"A1"})},
        {"Right selects the next sibling", Qt::Key_Right, Qt::NoModifier, {"B"}, false, selects({"C"})},
        {"Down selects the parent", Qt::Key_Down, Qt::NoModifier, {"A"}, false, selects({"Trunk"})},
    };
    for (const SKeyCase& keyCase : vecCases)
    {
        SCOPED_TRACE(keyCase.m_szName);
        Reset();
        g_xmlGeneratorClipboard.NewDocument("Empty", "");
        Graph().Select(keyCase.m_vecSelect);
        if (keyCase.m_bCopyFirst)
            m_pEditor->SlotCopy();
        m_host.Clear();
        const std::string strClipboard = ClipboardText();
        const size_t nBefore = Graph().m_model.m_vecGenerators.size();
        QTest::keyClick(m_pView.get(), static_cast<Qt::Key>(keyCase.m_nKey), keyCase.m_modifiers);
        keyCase.m_fnCheck(Graph(), m_host, nBefore, strClipboard);
        // Every key ends with a redraw of the editor.
        EXPECT_GE(m_host.CountServiceCalls("InvalidateGeneration(0,0)"), 1);
    }
}
