// The timeline pane over a real tree window of the interactive main window: playback steps timed by a clock the
// test ticks, the frame, rate and end-frame entries, the drags of the speed field as undo steps, the switches and
// the pane without a tree window. The pane under test is one of its own, so that the main window's idle ticks,
// which step the window's pane, leave its frames alone.
#include "MainWindowTestKit.h"
#include "fbx/FbxSceneContext.h"
#include "RecordingSysApp.h"

#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "property_pane/PropertyBar.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "tool_dialogs/TimelineDockWidget.h"
#include "tool_dialogs/TimelineForm.h"
#include "widgets/DoubleSpinBox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSurfaceFormat>
#include <memory>

namespace
{
class TimelinePaneTest : public MainWindowShellTest
{
    protected:
        void SetUp() override
        {
            MainWindowShellTest::SetUp();
            Build();
            m_pWindow = Open(SaveModel("timeline.gvm"));
            ASSERT_NE(m_pWindow, nullptr);
            QTest::qWait(30);
            m_pPane = std::make_unique<CTimelineDockWidget>(nullptr);
            m_pPane->SetPlaybackClock([this]() { return m_nNow; });
            m_pPane->UpdateGUI();
        }
        void TearDown() override
        {
            m_pPane.reset();
            MainWindowShellTest::TearDown();
        }
        STimelineForm& Form() { return *m_pPane->m_pForm; }
        STimelineData& Record() { return m_pWindow->GetTreeModel().m_sTimelineData; }
        void SetEndFrame(double dEnd)
        {
            Form().m_pwEndFrame->setValue(dEnd);
            emit Form().m_pwEndFrame->editingFinished();
        }
        void TypeFrame(const QString& strText)
        {
            Form().m_pwFrameBox->setText(strText);
            emit Form().m_pwFrameBox->editingFinished();
        }
        void TypeRate(const QString& strText)
        {
            Form().m_pPlaybackFPS->setEditText(strText);
            emit Form().m_pPlaybackFPS->lineEdit()->editingFinished();
        }
        // Frame f, stopped, with the clock at 0.
        void StartAt(uint32_t uiFrame)
        {
            TypeFrame(QString::number(uiFrame));
            m_nNow = 0;
            m_pPane->SlotPlay();
        }
        // A click on a checkable group's box: the box turns and the group says it was clicked.
        static void ClickGroup(QGroupBox* pGroup)
        {
            pGroup->setChecked(!pGroup->isChecked());
            emit pGroup->clicked(pGroup->isChecked());
        }
        size_t UndoCount() { return m_pWindow->GetUndoStack().size(); }

        CTreeWindow* m_pWindow = nullptr;
        std::unique_ptr<CTimelineDockWidget> m_pPane;
        int64_t m_nNow = 0;
};

TEST_F(TimelinePaneTest, TheFirstRefreshShowsTheTreesTimeline)
{
    EXPECT_TRUE(m_pPane->isEnabled());
    // The main window's own pane refreshed when the tree window became active.
    EXPECT_TRUE(m_pMain->GetTimelinePane()->isEnabled());
    EXPECT_EQ(m_pPane->m_uiEndFrame, 300u);
    EXPECT_EQ(Form().m_pwTimeSlider->maximum(), 300);
    EXPECT_EQ(Form().m_pwFrameBox->text(), "0");
    EXPECT_EQ(Form().m_pPlaybackFPS->currentText(), "all frames");
    EXPECT_FALSE(Form().m_pwGrowthWizard->isEnabled());
    EXPECT_FALSE(Form().m_pwAnimateForces->isVisibleTo(m_pPane.get()));
    ASSERT_EQ(Form().m_pwGrowthCurve->m_vecProperties.size(), 1u);
    EXPECT_EQ(Form().m_pwGrowthCurve->m_vecProperties[0], Record().m_pGrowthCurveRef);
    EXPECT_EQ(Form().m_pwWindCurve->m_vecProperties[0], Record().m_pWindCurveRef);
}

TEST_F(TimelinePaneTest, AllFramesAdvancesOneFramePerStepWhateverTheTime)
{
    StartAt(10);
    for (int64_t nNow : {0, 5000, 5001})
    {
        m_nNow = nNow;
        EXPECT_TRUE(m_pPane->AdvancePlayback());
    }
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 13u);
    EXPECT_EQ(Form().m_pwTimeSlider->value(), 13);
    EXPECT_EQ(Form().m_pwFrameBox->text(), "13");
    EXPECT_EQ(Record().m_uiCurrentFrame, 13u);
}

TEST_F(TimelinePaneTest, ATimedRateStepsWholeFramesAndCarriesTheRest)
{
    TypeRate("24");
    StartAt(0);
    std::vector<uint32_t> vecFrames;
    for (int nTick = 1; nTick <= 9; ++nTick)
    {
        m_nNow = 10 * nTick;
        m_pPane->AdvancePlayback();
        vecFrames.push_back(m_pPane->m_uiCurrentFrame);
        if (nTick == 5)
        {
            EXPECT_NEAR(m_pPane->m_fFrameCarry, 0.2f, 1e-4f);
        }
    }
    // 0.24 frame per tick: the fifth tick makes the first frame, the fourth after it the second.
    EXPECT_EQ(vecFrames, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1, 2}));
}

TEST_F(TimelinePaneTest, TheRateBoxShowsAndStoresTheRateItReads)
{
    struct SCase
    {
            const char* m_szTyped;
            const char* m_szShown;
            const char* m_szStored;
    };
    for (const SCase& c : {SCase{"23.9760001", "23.976", "23.976"}, SCase{"abc", "all frames", ""},
                           SCase{"0", "all frames", ""}, SCase{"120", "120", "120"}})
    {
        TypeRate(c.m_szTyped);
        EXPECT_EQ(Form().m_pPlaybackFPS->currentText(), c.m_szShown) << c.m_szTyped;
        EXPECT_EQ(Record().m_strPlaybackFPS, c.m_szStored) << c.m_szTyped;
    }
}

TEST_F(TimelinePaneTest, WithoutLoopPlaybackStopsOnTheEndFrame)
{
    SetEndFrame(20);
    StartAt(19);
    EXPECT_TRUE(m_pPane->AdvancePlayback());
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 20u);
    EXPECT_FALSE(m_pPane->AdvancePlayback());
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 20u);
    EXPECT_FALSE(m_pPane->m_bPlaying);
    EXPECT_EQ(Record().m_uiCurrentFrame, 20u);
}

TEST_F(TimelinePaneTest, WithLoopPlaybackWrapsBelowTheEndFrame)
{
    SetEndFrame(100);
    Form().m_pwLoop->setChecked(true);
    TypeRate("24");
    StartAt(98);
    m_nNow = 125; // three frames at 24 per second
    EXPECT_TRUE(m_pPane->AdvancePlayback());
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 1u);
    EXPECT_EQ(Record().m_uiCurrentFrame, 1u);
}

TEST_F(TimelinePaneTest, WithLoopAnEmptySpanShowsTheStartFrameAndKeepsPlaying)
{
    SetEndFrame(0);
    Form().m_pwLoop->setChecked(true);
    StartAt(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_pPane->AdvancePlayback());
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 0u);
    EXPECT_EQ(Form().m_pwFrameBox->text(), "0");
}

TEST_F(TimelinePaneTest, ClickingLoopOrAStepStopsPlayback)
{
    for (QPushButton* pButton : {Form().m_pwLoop, Form().m_pwStepBack, Form().m_pwStepForward, Form().m_pwRewind,
                                 Form().m_pwFastForward, Form().m_pwStop})
    {
        m_pPane->SlotPlay();
        pButton->click();
        EXPECT_FALSE(m_pPane->m_bPlaying) << pButton->objectName().toStdString();
        // A stopped pane asks for no more quick ticks and keeps its frame.
        const uint32_t uiFrame = m_pPane->m_uiCurrentFrame;
        EXPECT_FALSE(m_pPane->AdvancePlayback());
        EXPECT_EQ(m_pPane->m_uiCurrentFrame, uiFrame);
    }
}

TEST_F(TimelinePaneTest, TheFrameBoxClampsWhatItReads)
{
    SetEndFrame(50);
    struct SCase
    {
            const char* m_szTyped;
            uint32_t m_uiFrame;
    };
    for (const SCase& c : {SCase{"-5", 50}, SCase{"12abc", 12}, SCase{"99999999999", 50}, SCase{"abc", 0},
                           SCase{"  7", 7}, SCase{"51", 50}})
    {
        TypeFrame(c.m_szTyped);
        EXPECT_EQ(m_pPane->m_uiCurrentFrame, c.m_uiFrame) << c.m_szTyped;
        EXPECT_EQ(Form().m_pwFrameBox->text(), QString::number(c.m_uiFrame)) << c.m_szTyped;
        EXPECT_EQ(Form().m_pwTimeSlider->value(), int(c.m_uiFrame)) << c.m_szTyped;
        EXPECT_EQ(Record().m_uiCurrentFrame, c.m_uiFrame) << c.m_szTyped;
    }
}

TEST_F(TimelinePaneTest, StepsStopAtBothEndsAndLoweringTheEndMovesTheFrame)
{
    SetEndFrame(5);
    m_pPane->SlotStepBack();
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 0u);
    m_pPane->SlotFastForward();
    m_pPane->SlotStepForward();
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 5u);
    SetEndFrame(3.9);
    EXPECT_EQ(Record().m_uiEndFrame, 3u);
    EXPECT_EQ(m_pPane->m_uiCurrentFrame, 3u);
    EXPECT_EQ(Record().m_uiCurrentFrame, 3u);
    EXPECT_EQ(Form().m_pwTimeSlider->maximum(), 3);
}

// The same pane over a tree window of a host that records what the pane asks of the application: the undo steps of
// its drags and the refreshes of the property pane.
class CTimelineHost : public CRecordingSysApp
{
    public:
        OxaDisplaySystem* GetActiveDisplaySystem() override { return m_pWindow; }
        CTreeWindow* m_pWindow = nullptr;
};

class TimelinePaneHostTest : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            m_sysApp.m_pWindow = &m_window;
            m_pane.UpdateGUI();
        }
        STimelineForm& Form() { return *m_pane.m_pForm; }
        STimelineData& Record() { return m_window.GetTreeModel().m_sTimelineData; }
        static void ClickGroup(QGroupBox* pGroup)
        {
            pGroup->setChecked(!pGroup->isChecked());
            emit pGroup->clicked(pGroup->isChecked());
        }
        size_t UndoCount() const { return m_sysApp.GetUndoSteps().size(); }

        CTimelineHost m_sysApp;
        CSysAppScope m_scope{m_sysApp};
        CTreeWindow m_window;
        CTimelineDockWidget m_pane{nullptr};
};

TEST_F(TimelinePaneHostTest, ADragOfTheSpeedIsOneUndoStepAndTypingIsNone)
{
    ClickGroup(Form().m_pwGrowth);
    CDoubleSpinBox* pSpeed = Form().m_pwBranchRate;
    emit pSpeed->StartSpin();
    for (double dValue : {1.1, 1.2, 1.3})
    {
        pSpeed->setValue(dValue);
        EXPECT_FLOAT_EQ(Record().m_fBranchRateGUI, float(dValue));
    }
    emit pSpeed->EndSpin();
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_strDescription, "BranchRate change");
    EXPECT_EQ(vecSteps[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_window.GetTreeModel()));
    EXPECT_FALSE(vecSteps[0].m_bFlag);

    pSpeed->setValue(2.5);
    EXPECT_FLOAT_EQ(Record().m_fBranchRateGUI, 1.3f);
    emit pSpeed->editingFinished();
    EXPECT_FLOAT_EQ(Record().m_fBranchRateGUI, 2.5f);
    EXPECT_EQ(UndoCount(), 1u);
    // The derived rates follow the shown one.
    EXPECT_FLOAT_EQ(Record().m_fBranchRate, 0.25f);
}

TEST_F(TimelinePaneHostTest, ADragOfTheEndFrameIsOneUndoStepAndMovesTheEnd)
{
    CDoubleSpinBox* pEnd = Form().m_pwEndFrame;
    emit pEnd->StartSpin();
    for (double dValue : {310.0, 320.0})
        pEnd->setValue(dValue);
    emit pEnd->EndSpin();
    const auto vecSteps = m_sysApp.GetUndoSteps();
    ASSERT_EQ(vecSteps.size(), 1u);
    EXPECT_EQ(vecSteps[0].m_strDescription, "EndFrame change");
    EXPECT_EQ(vecSteps[0].m_pObject, static_cast<OxaSandboxIcon*>(&m_window.GetTreeModel()));
    EXPECT_FALSE(vecSteps[0].m_bFlag);
    EXPECT_EQ(Record().m_uiEndFrame, 320u);
    EXPECT_EQ(m_pane.m_uiEndFrame, 320u);
}

TEST_F(TimelinePaneHostTest, EachCurveButtonOpensItsOwnCurveOverTheTimeline)
{
    std::unique_ptr<CSplineEditorDialog> pEditor(CSplineEditorDialog::Create(nullptr, QSurfaceFormat::defaultFormat()));
    ASSERT_NE(pEditor, nullptr);
    CSplineEditorDialog& editor = *pEditor;
    SetSharedSplineEditorDialog(&editor);
    auto fnRestore = qScopeGuard([] { SetSharedSplineEditorDialog(nullptr); });
    for (bool bGrowth : {false, true})
    {
        QPushButton* pButton = bGrowth ? static_cast<QPushButton*>(Form().m_pwGrowthCurve) : Form().m_pwWindCurve;
        emit pButton->clicked();
        const CSplineProperty* pExpected = bGrowth ? Record().m_pGrowthCurveRef : Record().m_pWindCurveRef;
        ASSERT_EQ(editor.m_setProperties.size(), 1u) << bGrowth;
        EXPECT_EQ(editor.m_setProperties[0], pExpected) << bGrowth;
        EXPECT_EQ(editor.m_fRangeEnd, 300.0f);
        editor.hide();
    }
}

TEST_F(TimelinePaneHostTest, GrowthRebuildsThePropertyPaneAndWindDoesNot)
{
    // The rebuilds of the property pane asked since the mark.
    const auto fnRebuildsSince = [this](size_t nMark) {
        const auto vecRefreshes = m_sysApp.GetPropertyBarRefreshes();
        return std::count(vecRefreshes.begin() + std::ptrdiff_t(nMark), vecRefreshes.end(), std::make_pair(true, false));
    };
    size_t nMark = m_sysApp.GetPropertyBarRefreshes().size();
    ClickGroup(Form().m_pwWind);
    EXPECT_TRUE(Record().m_bWind);
    EXPECT_TRUE(Form().m_pwWindCurve->isEnabled());
    EXPECT_EQ(fnRebuildsSince(nMark), 0);

    m_window.GetTreeModel().m_bFullRecompute = false;
    nMark = m_sysApp.GetPropertyBarRefreshes().size();
    ClickGroup(Form().m_pwGrowth);
    EXPECT_TRUE(Record().m_bGrowth);
    EXPECT_TRUE(m_window.GetTreeModel().m_bFullRecompute);
    EXPECT_TRUE(Form().m_pwBranchRate->isEnabled());
    EXPECT_TRUE(Form().m_pwGrowthCurve->isEnabled());
    EXPECT_FALSE(Form().m_pwGrowthWizard->isEnabled());
    EXPECT_EQ(fnRebuildsSince(nMark), 1);
}

TEST_F(TimelinePaneHostTest, AFrameOfAGrowingTreeAsksForItsGrowthAgainUnlessGrowthIsBlocked)
{
    CTreeModel& model = m_window.GetTreeModel();
    struct SCase
    {
            bool m_bGrowth;
            bool m_bBlocked;
    };
    for (const SCase& c : {SCase{true, false}, SCase{true, true}, SCase{false, false}})
    {
        SCOPED_TRACE(testing::Message() << "growth " << c.m_bGrowth << ", blocked " << c.m_bBlocked);
        Record().m_bGrowth = c.m_bGrowth;
        model.m_bGrowthDisabled = c.m_bBlocked;
        model.m_bRecomputePending = false;
        model.m_bRebuildBuffers = false;
        const uint32_t uiFrame = m_pane.m_uiCurrentFrame + 1;
        m_pane.SlotStepForward();
        EXPECT_EQ(Record().m_uiCurrentFrame, uiFrame);
        EXPECT_EQ(model.m_bRecomputePending, c.m_bGrowth && !c.m_bBlocked);
        EXPECT_EQ(model.m_bRebuildBuffers, c.m_bGrowth && !c.m_bBlocked);
    }
}

TEST_F(TimelinePaneHostTest, WithoutATreeWindowThePaneIsDisabledAndItsCurvesEmpty)
{
    ASSERT_TRUE(m_pane.isEnabled());
    ASSERT_EQ(Form().m_pwGrowthCurve->m_vecProperties.size(), 1u);
    m_sysApp.m_pWindow = nullptr;
    m_pane.UpdateGUI();
    EXPECT_FALSE(m_pane.isEnabled());
    EXPECT_TRUE(Form().m_pwGrowthCurve->m_vecProperties.empty());
    EXPECT_TRUE(Form().m_pwWindCurve->m_vecProperties.empty());
    // Switches without a model do nothing; playback still moves the pane's frame.
    ClickGroup(Form().m_pwWind);
    EXPECT_FALSE(Record().m_bWind);
    m_pane.SlotPlay();
    EXPECT_TRUE(m_pane.AdvancePlayback());
    EXPECT_EQ(Form().m_pwFrameBox->text(), "1");
    EXPECT_EQ(Record().m_uiCurrentFrame, 0u);
    // Nor does a new end frame: neither the model's nor the pane's moves.
    Form().m_pwEndFrame->setValue(50.0);
    m_pane.EndFrameDone();
    EXPECT_EQ(m_pane.m_uiEndFrame, 300u);
    EXPECT_EQ(Record().m_uiEndFrame, 300u);
}
TEST_F(TimelinePaneHostTest, AnImportedCameraSceneFollowsTheFrame)
{
    std::unique_ptr<FbxSceneContext> pScene = FbxSceneContext::Create("no-such-camera-file.fbx");
    ASSERT_NE(pScene, nullptr);
    ASSERT_NE(pScene->GetStatus(), FbxSceneContext::STATUS_IMPORTED);
    // The window owns its camera set.
    m_window.m_pFbxCameraScene = std::move(pScene);
    Form().m_pwTimeSlider->setValue(12);
    const FbxSceneContext* pOwned = m_window.m_pFbxCameraScene.get();
    EXPECT_EQ(pOwned->GetStatus(), FbxSceneContext::STATUS_IMPORTED);
    // A scene without a span holds its time at its start.
    EXPECT_EQ(pOwned->GetCurrentTime().Get(), pOwned->GetStartTime().Get());
    EXPECT_EQ(m_pane.m_uiCurrentFrame, 12u);
}
} // namespace
