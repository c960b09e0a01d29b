// The GL view host in a real window: the order of the GL life cycle it hands its display system, the clear before
// Draw and the drawable size (from the grabbed framebuffer), mouse states with y from the bottom, deltas and
// re-basing, the generation editor's moves, the asset drags, keys, leave and focus through the GUI layer, and the
// container's layout, close refusal and ownership.
#include <GL/glew.h>

#include "RecordingSysApp.h"
#include "TestArtifacts.h"
#include "oxacommon/OxaDisplaySystem.h"
#include "widgets/DisplaySystemGroupWidget.h"
#include "widgets/DisplaySystemWidget.h"
#include "widgets/QtGuiLayer.h"

#include <gtest/gtest.h>
#include <QFrame>
#include <QImage>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// What a display system was asked, in order, kept outside it so that it can be read after its deletion.
struct SViewCallLog
{
        std::vector<std::string> m_vecCalls;
        std::vector<SMouseState> m_vecMouseStates; // one per mouse call
        std::vector<OxaVec2> m_vecMoveDeltas;
        std::vector<int> m_vecWheelDeltas;
        int m_nDestroyed = 0;
        bool m_bMoveAnswer = false;
        bool m_bRebaseOnce = false;

        int Count(const std::string& strCall) const
        {
            return static_cast<int>(std::count(m_vecCalls.begin(), m_vecCalls.end(), strCall));
        }
        int IndexOf(const std::string& strCall) const
        {
            const auto it = std::find(m_vecCalls.begin(), m_vecCalls.end(), strCall);
            return it == m_vecCalls.end() ? -1 : static_cast<int>(it - m_vecCalls.begin());
        }
};

class CRecordingViewSystem : public OxaDisplaySystem, public CQtGuiLayer
{
    public:
        explicit CRecordingViewSystem(SViewCallLog& log) : m_log(log) {}
        ~CRecordingViewSystem() override { ++m_log.m_nDestroyed; }
        SGuid GetClassGuid() const override { return SGuid(); }
        std::string GetClassName() const override { return "Recording View"; }

        void OnGraphicsReady() override { m_log.m_vecCalls.push_back("ready"); }
        void InitGraphics() override { m_log.m_vecCalls.push_back("init"); }
        void ReleaseViewGraphics() override { m_log.m_vecCalls.push_back("release"); }
        void Resize(int nWidth, int nHeight) override
        {
            m_log.m_vecCalls.push_back("resize");
            OxaDisplaySystem::Resize(nWidth, nHeight);
        }
        OxaVec4 GetClearColor() override { return OxaVec4(0.2f, 0.4f, 0.6f, 1.0f); }
        // A red square in the lower left corner, over the clear.
        void Draw() override
        {
            m_log.m_vecCalls.push_back("draw");
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 10, 10);
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
        }
        void MouseDown(OxaMouseState& state) override { RecordMouse("down", state); }
        void MouseUp(OxaMouseState& state) override { RecordMouse("up", state); }
        void MouseDoubleClick(OxaMouseState& state) override { RecordMouse("double", state); }
        void MouseWheel(OxaMouseState& state, int nDelta) override
        {
            RecordMouse("wheel", state);
            m_log.m_vecWheelDeltas.push_back(nDelta);
        }
        bool MouseMove(OxaMouseState& state, bool& bRebase, float fDeltaX, float fDeltaY) override
        {
            RecordMouse("move", state);
            m_log.m_vecMoveDeltas.push_back(OxaVec2(fDeltaX, fDeltaY));
            bRebase = m_log.m_bRebaseOnce;
            m_log.m_bRebaseOnce = false;
            return m_log.m_bMoveAnswer;
        }

        void KeyPress(QKeyEvent*) override { m_log.m_vecCalls.push_back("keypress"); }
        void KeyRelease(QKeyEvent*) override { m_log.m_vecCalls.push_back("keyrelease"); }
        void Drop(QDropEvent*) override { m_log.m_vecCalls.push_back("drop"); }
        void DragMove(QDragMoveEvent*) override { m_log.m_vecCalls.push_back("dragmove"); }
        void Leave(QEvent*) override { m_log.m_vecCalls.push_back("leave"); }
        void FocusIn(QFocusEvent*) override { m_log.m_vecCalls.push_back("focusin"); }
        void FocusOut(QFocusEvent*) override { m_log.m_vecCalls.push_back("focusout"); }

    private:
        void RecordMouse(const char* szCall, OxaMouseState& state)
        {
            m_log.m_vecCalls.push_back(szCall);
            m_log.m_vecMouseStates.push_back(state.GetRecord());
        }

        SViewCallLog& m_log;
};

// Counts the generation invalidations the view asks for.
class CInvalidationCountingSysApp : public CRecordingSysApp
{
    public:
        void InvalidateGeneration(bool bRedrawAll, bool bRefreshEditor) override
        {
            ++m_nInvalidations;
            m_bLastRedrawAll = bRedrawAll;
            m_bLastRefreshEditor = bRefreshEditor;
        }
        int m_nInvalidations = 0;
        bool m_bLastRedrawAll = true;
        bool m_bLastRefreshEditor = true;
};

QSurfaceFormat GetCompatibilityFormat()
{
    QSurfaceFormat format;
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

void SendViewMouse(QWidget& view, QEvent::Type eType, const QPointF& ptLocal, Qt::MouseButton eButton,
                   Qt::MouseButtons buttons)
{
    QMouseEvent event(eType, ptLocal, view.mapToGlobal(ptLocal), eButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

// A view of 200 x 100 in its container, shown.
class DisplaySystemWidgetGl : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_pGroup = std::make_unique<CDisplaySystemGroupWidget>(new CRecordingViewSystem(m_log), nullptr,
                                                                   GetCompatibilityFormat(), nullptr);
            m_pView = m_pGroup->GetView();
            m_pView->setFixedSize(200, 100);
            m_pGroup->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pGroup.get(), 30000));
        }
        void TearDown() override
        {
            m_pGroup.reset();
            CDisplaySystemWidget::ms_nDrawableWidth = 0;
            CDisplaySystemWidget::ms_nDrawableHeight = 0;
        }

        SViewCallLog m_log;
        std::unique_ptr<CDisplaySystemGroupWidget> m_pGroup;
        CDisplaySystemWidget* m_pView = nullptr;
};
} // namespace

TEST_F(DisplaySystemWidgetGl, DrawsAfterTheLifeCycleCallsOnItsClearColour)
{
    const QImage image = m_pView->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());

    const int nReady = m_log.IndexOf("ready");
    const int nInit = m_log.IndexOf("init");
    const int nResize = m_log.IndexOf("resize");
    const int nDraw = m_log.IndexOf("draw");
    ASSERT_EQ(nReady, 0);
    EXPECT_EQ(nInit, 1);
    EXPECT_GT(nResize, nInit);
    EXPECT_GT(nDraw, nResize);
    EXPECT_EQ(m_log.Count("ready"), 1);

    int nWidth = 0;
    int nHeight = 0;
    m_pView->GetDisplaySystem()->GetSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, image.width());
    EXPECT_EQ(nHeight, image.height());
    EXPECT_EQ(CDisplaySystemWidget::ms_nDrawableWidth, image.width());
    EXPECT_EQ(CDisplaySystemWidget::ms_nDrawableHeight, image.height());

    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_LE(std::abs(centre.red() - 51), 1);
    EXPECT_LE(std::abs(centre.green() - 102), 1);
    EXPECT_LE(std::abs(centre.blue() - 153), 1);
    // Draw ran after the clear: its square is in the lower left corner (the image's last rows).
    EXPECT_EQ(image.pixelColor(2, image.height() - 3), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(12, image.height() - 12), QColor(255, 0, 0));
}

TEST_F(DisplaySystemWidgetGl, AViewLoadsTheGlEntryPointsWhenNothingHasYet)
{
    // The interactive program has no other place that loads them: without this every view drew nothing.
    const PFNGLCREATESHADERPROC pfnCreateShader = glCreateShader;
    const PFNGLGENFRAMEBUFFERSPROC pfnGenFramebuffers = glGenFramebuffers;
    __glewCreateShader = nullptr;
    __glewGenFramebuffers = nullptr;
    SViewCallLog log;
    {
        CDisplaySystemGroupWidget group(new CRecordingViewSystem(log), nullptr, GetCompatibilityFormat(), nullptr);
        group.GetView()->setFixedSize(64, 64);
        group.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&group, 30000));
        group.GetView()->grabFramebuffer();
        EXPECT_NE(glCreateShader, nullptr);
        EXPECT_NE(glGenFramebuffers, nullptr);
    }
    __glewCreateShader = pfnCreateShader;
    __glewGenFramebuffers = pfnGenFramebuffers;
    EXPECT_GE(log.Count("ready"), 1);
}

TEST_F(DisplaySystemWidgetGl, MouseStatesCountYFromTheBottomWithButtonsTrackedApart)
{
    SendViewMouse(*m_pView, QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(m_log.m_vecMouseStates.size(), 1u);
    const SMouseState& down = m_log.m_vecMouseStates.back();
    EXPECT_EQ(m_log.m_vecCalls.back(), "down");
    EXPECT_EQ(down.nButton, SMouseState::eButtonLeft);
    EXPECT_FLOAT_EQ(down.vecPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(down.vecPosition.y, 80.0f);
    EXPECT_TRUE(down.bLeftDown);

    SendViewMouse(*m_pView, QEvent::MouseButtonPress, QPointF(10.7, 20.2), Qt::RightButton,
                  Qt::LeftButton | Qt::RightButton);
    const SMouseState right = m_log.m_vecMouseStates.back();
    EXPECT_EQ(right.nButton, SMouseState::eButtonRight);
    EXPECT_TRUE(right.bLeftDown && right.bRightDown && !right.bMiddleDown);
    EXPECT_FLOAT_EQ(right.vecPosition.x, 10.0f) << "whole pixels";

    SendViewMouse(*m_pView, QEvent::MouseButtonRelease, QPointF(10, 20), Qt::LeftButton, Qt::RightButton);
    const SMouseState up = m_log.m_vecMouseStates.back();
    EXPECT_EQ(m_log.m_vecCalls.back(), "up");
    EXPECT_EQ(up.nButton, SMouseState::eButtonLeft);
    EXPECT_TRUE(!up.bLeftDown && up.bRightDown);

    SendViewMouse(*m_pView, QEvent::MouseButtonPress, QPointF(3, 4), Qt::MiddleButton,
                  Qt::MiddleButton | Qt::RightButton);
    EXPECT_EQ(m_log.m_vecMouseStates.back().nButton, SMouseState::eButtonMiddle);
    EXPECT_TRUE(m_log.m_vecMouseStates.back().bMiddleDown);

    QWheelEvent wheel(QPointF(50, 50), m_pView->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_pView, &wheel);
    EXPECT_EQ(m_log.m_vecCalls.back(), "wheel");
    ASSERT_EQ(m_log.m_vecWheelDeltas.size(), 1u);
    EXPECT_EQ(m_log.m_vecWheelDeltas[0], 120);
}

TEST_F(DisplaySystemWidgetGl, MovesGetDeltasToTheLastPositionAndRebaseRestarts)
{
    SendViewMouse(*m_pView, QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton, Qt::LeftButton);
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(15, 18), Qt::NoButton, Qt::LeftButton);
    m_log.m_bRebaseOnce = true;
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(17, 18), Qt::NoButton, Qt::LeftButton);
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(40, 40), Qt::NoButton, Qt::LeftButton);
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(41, 40), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(m_log.m_vecMoveDeltas.size(), 4u);
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas[0].x, 5.0f);
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas[0].y, 2.0f) << "up on screen is up in the view";
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas[1].x, 2.0f);
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas[2].x, 0.0f) << "the position after a re-base is a fresh start";
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas[2].y, 0.0f);
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas[3].x, 1.0f);
    EXPECT_EQ(m_log.m_vecMouseStates.back().nButton, SMouseState::eButtonNone);
    EXPECT_TRUE(m_log.m_vecMouseStates.back().bLeftDown);
}

TEST_F(DisplaySystemWidgetGl, GenerationEditorMovesOnlyOnChangeAndInvalidatesTheGeneration)
{
    CInvalidationCountingSysApp sysApp;
    CSysAppScope scope(sysApp);
    m_pView->m_bGenerationEditorMode = true;
    m_log.m_bMoveAnswer = true;
    SendViewMouse(*m_pView, QEvent::MouseButtonPress, QPointF(10.6, 20.4), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(m_log.m_vecMouseStates.back().vecPosition.x, 11.0f) << "nearest whole pixel";
    EXPECT_FLOAT_EQ(m_log.m_vecMouseStates.back().vecPosition.y, 80.0f);
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(10.8, 19.6), Qt::NoButton, Qt::LeftButton); // same pixel
    EXPECT_EQ(m_log.Count("move"), 0);
    EXPECT_EQ(sysApp.m_nInvalidations, 0);
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(13, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(m_log.Count("move"), 1);
    EXPECT_FLOAT_EQ(m_log.m_vecMoveDeltas.back().x, 2.0f);
    EXPECT_EQ(sysApp.m_nInvalidations, 1);
    EXPECT_FALSE(sysApp.m_bLastRedrawAll || sysApp.m_bLastRefreshEditor);
    m_log.m_bMoveAnswer = false;
    SendViewMouse(*m_pView, QEvent::MouseMove, QPointF(14, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(sysApp.m_nInvalidations, 1) << "no redraw asked";
}

TEST_F(DisplaySystemWidgetGl, AssetDragsAreAcceptedAndDropsReachTheGuiLayer)
{
    for (const char* szFormat : {"GV_ColorSet", "GV_Material", "GV_Mesh", "GV_Roughness", "GV_Mask", "text/plain"})
    {
        QMimeData data;
        data.setData(szFormat, QByteArray(12, '\0'));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pView, &enter);
        EXPECT_EQ(enter.isAccepted(), std::string(szFormat) != "text/plain") << szFormat;
    }

    QMimeData mesh;
    mesh.setData("GV_Mesh", QByteArray(12, '\0'));
    QDragMoveEvent move(QPoint(60, 50), Qt::CopyAction, &mesh, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView, &move);
    EXPECT_EQ(m_log.Count("dragmove"), 1);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(QPointF(60, 50), Qt::CopyAction, &mesh, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_pView, &drop);
    EXPECT_EQ(m_log.Count("drop"), 1);
    EXPECT_TRUE(drop.isAccepted());
}

TEST_F(DisplaySystemWidgetGl, KeysLeaveAndFocusGoThroughTheGuiLayer)
{
    QTest::keyClick(m_pView, Qt::Key_F);
    EXPECT_EQ(m_log.Count("keypress"), 1);
    EXPECT_EQ(m_log.Count("keyrelease"), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_pView, &leave);
    EXPECT_EQ(m_log.Count("leave"), 1);
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(m_pView, &focusIn);
    QFocusEvent focusOut(QEvent::FocusOut);
    QCoreApplication::sendEvent(m_pView, &focusOut);
    EXPECT_GE(m_log.Count("focusin"), 1);
    EXPECT_GE(m_log.Count("focusout"), 1);
}

TEST_F(DisplaySystemWidgetGl, ContainerHoldsToolBarRibbonAndViewRefusesToCloseAndOwnsTheDisplaySystem)
{
    QLayout* pLayout = m_pGroup->layout();
    ASSERT_NE(pLayout, nullptr);
    ASSERT_EQ(pLayout->count(), 3);
    auto* pToolBar = qobject_cast<QToolBar*>(pLayout->itemAt(0)->widget());
    ASSERT_NE(pToolBar, nullptr);
    EXPECT_EQ(pToolBar->iconSize(), QSize(19, 19));
    EXPECT_EQ(pLayout->itemAt(1)->widget()->objectName(), "Ribbon");
    EXPECT_NE(pLayout->itemAt(1)->widget()->layout(), nullptr) << "the ribbon's flow layout";
    EXPECT_EQ(pLayout->itemAt(2)->widget(), m_pGroup->GetViewFrame());
    EXPECT_EQ(m_pView->parentWidget(), m_pGroup->GetViewFrame());
    EXPECT_EQ(m_pView->format().profile(), QSurfaceFormat::CompatibilityProfile);
    EXPECT_FALSE(m_pGroup->m_bClosing);

    EXPECT_FALSE(m_pGroup->close());
    EXPECT_TRUE(m_pGroup->isVisible());

    m_pView->grabFramebuffer(); // the view has GL objects to release
    m_pGroup.reset();
    EXPECT_EQ(m_log.m_nDestroyed, 1);
    EXPECT_EQ(m_log.Count("release"), 1);
}
