/*
 * Shows and edits the timeline record of the active tree's model and plays its frames. The frame
 * on show lives in m_uiCurrentFrame; MoveSlider, the slider's signal and ApplyFrame carry it on to
 * the record, the frame box and the redraw. Other settings are changed in a copy of the record
 * that is handed to SetTimelineData, and UpdateGUI reads the record back into the controls.
 * m_bUpdating marks the pane's own writes to its controls, and the slots that check it return at
 * once. After SlotPlay, AdvancePlayback has to be called once per idle tick until it returns
 * false.
 */
#include "tool_dialogs/TimelineDockWidget.h"

#include "fbx/FbxSceneContext.h"
#include "fbx/FbxTime.h"
#include "model/TimelineData.h"
#include "model/TreeModel.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaSysApp.h"
#include "oxacommon/SplineProperty.h"
#include "property_pane/Sliders.h"
#include "property_pane/SmallInputWidgets.h"
#include "property_pane/SplineButton.h"
#include "property_pane/SplineEditorDialog.h"
#include "shell/mainwindow.h"
#include "tool_dialogs/TimelineForm.h"
#include "tree_window/TreeWindow.h"
#include "widgets/DoubleSpinBox.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The smallest playback rate taken as a rate; below it every frame is shown.
constexpr float c_fLeastRate = 0.00001f;
// m_nForceIterations of the smoothing choices "Off" to "Very high".
constexpr int32_t c_anForceIterations[5] = {1, 20, 100, 1000, 10000};

// The timer starts at the first call, so the values mean nothing by themselves; playback uses only
// the difference between two readings. QElapsedTimer does not follow changes of the system time
// where a monotonic clock is available.
int64_t SteadyMilliseconds()
{
    static QElapsedTimer s_timer = []() {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return s_timer.elapsed();
}

// The frame a text names: leading blanks, a sign and digits (anything else is 0). A negative entry lands on the
// end frame, as an unsigned comparison puts it above every frame; entries beyond 32 bits do the same.
uint32_t FrameFromText(const QString& strText, uint32_t uiStart, uint32_t uiEnd)
{
    // With frames 0 to 300, "12abc" gives 12, "abc" gives 0 and "-5" gives 300. The range is
    // checked on the 64-bit value, before the cast could cut it down; strtoll itself saturates on
    // longer numbers, which then also land on the end frame.
    const QByteArray utf8 = strText.toUtf8();
    const long long nValue = std::strtoll(utf8.constData(), nullptr, 10);
    if (nValue < 0 || nValue > static_cast<long long>(uiEnd))
        return uiEnd;
    return nValue < static_cast<long long>(uiStart) ? uiStart : static_cast<uint32_t>(nValue);
}

// A missing curve becomes an empty list, the same value UpdateGUI gives the buttons when no tree
// window is active.
std::vector<OxaProperty*> CurveList(CSplineProperty* pCurve)
{
    return pCurve != nullptr ? std::vector<OxaProperty*>{pCurve} : std::vector<OxaProperty*>{};
}
} // namespace

CTimelineDockWidget::CTimelineDockWidget(QWidget* pParent)
    : QWidget(pParent), m_pForm(new STimelineForm), m_fnNowMilliseconds(SteadyMilliseconds)
{
    m_pForm->Setup(this);
    setObjectName("Timeline");
    setMinimumSize(625, 75);
    m_pForm->m_pwTimeSlider->setRange(0, 10000);
    m_pForm->m_pwTimeSlider->setPageStep(30);
    m_pForm->m_pwTimeSlider->setTracking(true);
    // A child disabled explicitly stays disabled when UpdateGUI enables the whole pane again.
    m_pForm->m_pwAnimateForces->setEnabled(false);
    m_pForm->m_pwAnimateForces->hide();
    setEnabled(false);

    STimelineForm& f = *m_pForm;
    connect(f.m_pwTimeSlider, &QSlider::valueChanged, this, &CTimelineDockWidget::SlotSliderMoved);
    connect(f.m_pwFrameBox, &QLineEdit::editingFinished, this, &CTimelineDockWidget::SlotEditingFinished);
    connect(f.m_pwRewind, &QPushButton::clicked, this, &CTimelineDockWidget::SlotRewind);
    connect(f.m_pwStepBack, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStepBack);
    connect(f.m_pwStop, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStop);
    connect(f.m_pwPlay, &QPushButton::clicked, this, &CTimelineDockWidget::SlotPlay);
    connect(f.m_pwStepForward, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStepForward);
    connect(f.m_pwFastForward, &QPushButton::clicked, this, &CTimelineDockWidget::SlotFastForward);
    // Toggling the loop also stops playback.
    connect(f.m_pwLoop, &QPushButton::clicked, this, &CTimelineDockWidget::SlotStop);
    // Return emits both returnPressed and editingFinished, so the slot can run twice for one
    // entry. The second run reads the text the first one tidied and stores the same rate.
    const auto fnRateTyped = qOverload<>(&CTimelineDockWidget::PlaybackFPSChanged);
    connect(f.m_pPlaybackFPS->lineEdit(), &QLineEdit::editingFinished, this, fnRateTyped);
    connect(f.m_pPlaybackFPS->lineEdit(), &QLineEdit::returnPressed, this, fnRateTyped);
    connect(f.m_pPlaybackFPS, qOverload<int>(&QComboBox::currentIndexChanged), this,
            qOverload<int>(&CTimelineDockWidget::PlaybackFPSChanged));
    // The group boxes are connected by clicked, which Qt emits for the user's click but not for
    // setChecked, unlike the valueChanged signals of the spin boxes.
    connect(f.m_pwGrowth, &QGroupBox::clicked, this, &CTimelineDockWidget::SlotGrowth);
    connect(f.m_pwGrowthCurve, &QPushButton::clicked, this, &CTimelineDockWidget::SlotGrowthCurve);
    connect(f.m_pwGrowthWizard, &QPushButton::clicked, this, &CTimelineDockWidget::SlotWizard);
    connect(f.m_pwBranchRate, &QDoubleSpinBox::valueChanged, this, &CTimelineDockWidget::BranchRateChanged);
    connect(f.m_pwBranchRate, &QDoubleSpinBox::editingFinished, this, &CTimelineDockWidget::BranchRateDone);
    connect(f.m_pwBranchRate, &CDoubleSpinBox::StartSpin, this, &CTimelineDockWidget::BranchRateStartScroll);
    connect(f.m_pwBranchRate, &CDoubleSpinBox::EndSpin, this, &CTimelineDockWidget::EndScroll);
    connect(f.m_pwEndFrame, &QDoubleSpinBox::valueChanged, this, &CTimelineDockWidget::EndFrameChanged);
    connect(f.m_pwEndFrame, &QDoubleSpinBox::editingFinished, this, &CTimelineDockWidget::EndFrameDone);
    connect(f.m_pwEndFrame, &CDoubleSpinBox::StartSpin, this, &CTimelineDockWidget::EndFrameStartScroll);
    connect(f.m_pwEndFrame, &CDoubleSpinBox::EndSpin, this, &CTimelineDockWidget::EndScroll);
    connect(f.m_pwWind, &QGroupBox::clicked, this, &CTimelineDockWidget::SlotWind);
    connect(f.m_pwWindCurve, &QPushButton::clicked, this, &CTimelineDockWidget::SlotWindCurve);
    connect(f.m_pwAnimateForces, &QGroupBox::clicked, this, &CTimelineDockWidget::SlotForces);
    connect(f.m_pwForceSmoothing, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CTimelineDockWidget::SlotForceIterations);
}

CTimelineDockWidget::~CTimelineDockWidget()
{
    delete m_pForm;
}

// An empty function brings back the steady clock. Change the clock while playback is stopped:
// m_nClockStart holds a reading of the clock in use at the last tick, and a difference between two
// clocks would make the frame jump.
void CTimelineDockWidget::SetPlaybackClock(std::function<int64_t()> fnNowMilliseconds)
{
    m_fnNowMilliseconds = fnNowMilliseconds ? std::move(fnNowMilliseconds) : std::function<int64_t()>(SteadyMilliseconds);
}

// Null without an application and also when the active display system is not a tree window, so
// callers have to check the result.
CTreeWindow* CTimelineDockWidget::ActiveTreeWindow()
{
    return g_pSysApp != nullptr ? dynamic_cast<CTreeWindow*>(g_pSysApp->GetActiveDisplaySystem()) : nullptr;
}

// Without a tree window fnChange is not called and the result is false. After true a caller may
// use ActiveTreeWindow() unchecked, as SlotGrowth does.
bool CTimelineDockWidget::ChangeRecord(const std::function<void(STimelineData&)>& fnChange)
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return false;
    CTreeModel& model = pWindow->GetTreeModel();
    // The copy keeps the model's curve references without owning them: destroying it leaves the curves alone.
    STimelineData sCopy(model.m_sTimelineData);
    fnChange(sCopy);
    model.SetTimelineData(sCopy);
    return true;
}

// Setting a new position emits valueChanged, and SlotSliderMoved then applies the frame. An
// unchanged position emits nothing, so callers that need the frame applied in any case also call
// ApplyFrame.
void CTimelineDockWidget::MoveSlider()
{
    m_pForm->m_pwTimeSlider->setValue(static_cast<int>(m_uiCurrentFrame - m_uiStartFrame));
}

void CTimelineDockWidget::SetSliderRange()
{
    // Positions count from the start frame (which is 0 in the program, where they are the frame numbers).
    const uint32_t uiSpan = m_uiEndFrame >= m_uiStartFrame ? m_uiEndFrame - m_uiStartFrame : 0;
    m_pForm->m_pwTimeSlider->setRange(0, static_cast<int>(std::min<uint32_t>(uiSpan, std::numeric_limits<int>::max())));
}

// A frame already in range returns early and costs no recompute or redraw. UpdateGUI needs this
// call because the guard hides the slider's own signal when the shorter range moves it.
void CTimelineDockWidget::ClampCurrentFrame()
{
    if (m_uiCurrentFrame > m_uiEndFrame)
        m_uiCurrentFrame = m_uiEndFrame;
    else if (m_uiCurrentFrame < m_uiStartFrame)
        m_uiCurrentFrame = m_uiStartFrame;
    else
        return;
    ApplyFrame();
}

bool CTimelineDockWidget::HasCameraScene() const
{
    const CTreeWindow* pWindow = ActiveTreeWindow();
    return pWindow != nullptr && pWindow->m_pFbxCameraScene != nullptr;
}

// Moves the imported camera scene to the frame and does nothing when the window has none. Frames
// before the scene's start or after its stop hold its first or last time, so the tree's timeline
// may be longer than the camera's.
void CTimelineDockWidget::CameraTimeStep(uint32_t uiFrame)
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr || pWindow->m_pFbxCameraScene == nullptr)
        return;
    FbxSceneContext* pScene = pWindow->m_pFbxCameraScene.get();
    // Hours, minutes and seconds stay zero, so the whole frame count is turned into time at the
    // rate of the default time mode.
    FbxTime time;
    time.SetTime(0, 0, 0, static_cast<int>(std::min<uint32_t>(uiFrame, std::numeric_limits<int>::max())), 0,
                 FbxTime::eDefaultMode);
    if (time < pScene->GetStartTime())
        time = pScene->GetStartTime();
    else if (pScene->GetStopTime() < time)
        time = pScene->GetStopTime();
    pScene->SetCurrentTime(time);
    pScene->SetStatus(FbxSceneContext::STATUS_IMPORTED);
}

// Writes the frame straight into the model's record, without the copy and SetTimelineData that the
// settings go through. The guard is off on return even if the caller had set it.
void CTimelineDockWidget::ApplyFrame()
{
    if (CTreeWindow* pWindow = ActiveTreeWindow())
    {
        CTreeModel& model = pWindow->GetTreeModel();
        model.m_sTimelineData.m_uiCurrentFrame = m_uiCurrentFrame;
        // The tree's shape depends on the frame only while it grows, so otherwise a redraw is
        // enough. The recompute is requested as pending, not as the full one SlotGrowth asks for.
        if (model.m_sTimelineData.m_bGrowth && !model.m_bGrowthDisabled)
        {
            model.m_bRecomputePending = true;
            model.m_bRebuildBuffers = true;
        }
        g_pSysApp->RequestRedrawAll();
    }
    m_bUpdating = true;
    m_pForm->m_pwFrameBox->setText(QString::fromStdString(FormatString("%d", static_cast<int>(m_uiCurrentFrame))));
    m_bUpdating = false;
}

void CTimelineDockWidget::UpdateGUI()
{
    STimelineForm& f = *m_pForm;
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
    {
        // Empty lists take the previous tree's curves off the buttons before the pane is disabled.
        f.m_pwGrowthCurve->SetProperties({}, 1, false);
        f.m_pwWindCurve->SetProperties({}, 0, false);
        setEnabled(false);
        return;
    }
    const STimelineData& sRecord = pWindow->GetTreeModel().m_sTimelineData;
    // From here setValue, setChecked and setCurrentIndex may emit change signals. Without the
    // guard their slots would write half-updated controls back into the record being read.
    m_bUpdating = true;
    f.m_pwGrowthCurve->SetProperties(CurveList(sRecord.m_pGrowthCurveRef), 1, false);
    f.m_pwWindCurve->SetProperties(CurveList(sRecord.m_pWindCurveRef), 0, false);

    setEnabled(true);
    f.m_pwEndLabel->setEnabled(true);
    f.m_pwEndFrame->setEnabled(true);
    f.m_pwBranchRate->setValue(sRecord.m_fBranchRateGUI);
    f.m_pwEndFrame->setValue(sRecord.m_uiEndFrame);

    f.m_pwGrowth->setChecked(sRecord.m_bGrowth);
    f.m_pwBranchRate->setEnabled(sRecord.m_bGrowth);
    f.m_pwBranchRateLabel->setEnabled(sRecord.m_bGrowth);
    f.m_pwGrowthCurve->setEnabled(sRecord.m_bGrowth);
    f.m_pwWindCurve->setEnabled(sRecord.m_bWind);

    f.m_pwFrameBox->setText(QString::fromStdString(FormatString("%d", static_cast<int>(m_uiCurrentFrame))));
    f.m_pwAnimateForces->setChecked(sRecord.m_bForces);
    f.m_pwWind->setChecked(sRecord.m_bWind);

    // An empty rate stands for the first entry of the list; PlaybackFPSChanged stores it that way.
    if (sRecord.m_strPlaybackFPS.empty())
    {
        f.m_pPlaybackFPS->setCurrentIndex(0);
        f.m_pPlaybackFPS->setEditText(f.m_pPlaybackFPS->itemText(0));
    }
    else
        f.m_pPlaybackFPS->setEditText(QString::fromStdString(sRecord.m_strPlaybackFPS));

    // A count of 100 selects entry 2. A count that is not in the table, such as 50, shows as entry
    // 0 but stays in the record, since the guard stops SlotForceIterations from storing the entry.
    int nSmoothing = 0;
    for (int i = 1; i < 5; ++i)
        if (sRecord.m_nForceIterations == c_anForceIterations[i])
            nSmoothing = i;
    f.m_pwForceSmoothing->setCurrentIndex(nSmoothing);

    // The end frame comes before the current frame. If the pane ends at 100 and the record holds
    // frame 150 of 200, clamping against the old end would cut the frame to 100.
    if (sRecord.m_uiEndFrame != m_uiEndFrame)
    {
        m_uiEndFrame = sRecord.m_uiEndFrame;
        SetSliderRange();
        ClampCurrentFrame();
    }
    // The record may have changed under the pane (a loaded model, an undo): the pane follows it. ApplyFrame left
    // the guard off, so the frame box's steps move the slider as a typed frame would.
    if (sRecord.m_uiCurrentFrame != m_uiCurrentFrame)
    {
        m_uiCurrentFrame = std::clamp(sRecord.m_uiCurrentFrame, m_uiStartFrame, m_uiEndFrame);
        ApplyFrame();
        SlotEditingFinished();
    }
    CameraTimeStep(m_uiCurrentFrame);
    m_bUpdating = false;
}

// Dragging, playback, the step buttons and typed frames all arrive here through the slider's
// signal. Only a camera scene needs the extra steps, because the camera has to move along with the
// frame.
void CTimelineDockWidget::SlotSliderMoved(int nValue)
{
    if (m_bUpdating)
        return;
    m_uiCurrentFrame = m_uiStartFrame + static_cast<uint32_t>(std::max(0, nValue));
    ApplyFrame();
    if (HasCameraScene())
    {
        CameraTimeStep(m_uiCurrentFrame);
        UpdateGUI();
        g_pSysApp->RequestRedrawAll();
    }
}

// The text is written back after parsing, so an entry that was cut to the range or was not a
// number is replaced by the frame really shown.
void CTimelineDockWidget::SlotEditingFinished()
{
    if (m_bUpdating)
        return;
    QLineEdit* pBox = m_pForm->m_pwFrameBox;
    m_uiCurrentFrame = FrameFromText(pBox->text(), m_uiStartFrame, m_uiEndFrame);
    MoveSlider();
    pBox->setText(QString::fromStdString(FormatString("%d", static_cast<int>(m_uiCurrentFrame))));
    pBox->selectAll();
    if (HasCameraScene())
    {
        CameraTimeStep(FrameFromText(pBox->text(), m_uiStartFrame, m_uiEndFrame));
        UpdateGUI();
        g_pSysApp->RequestRedrawAll();
    }
}

void CTimelineDockWidget::SlotStop()
{
    m_bPlaying = false;
}

// The clock and the carried fraction start afresh, so time spent stopped does not count as elapsed
// playback.
void CTimelineDockWidget::SlotPlay()
{
    m_bPlaying = true;
    m_nClockStart = m_fnNowMilliseconds();
    m_fFrameCarry = 0.0f;
    // The idle handler runs on request: the first tick is asked for here, the later ones by the ticks.
    if (g_pSysApp != nullptr)
        g_pSysApp->RequestIdle(1.0f);
}

void CTimelineDockWidget::SlotStepBack()
{
    m_bPlaying = false;
    if (m_uiCurrentFrame > 0)
        --m_uiCurrentFrame;
    // ApplyFrame is called as well because the slider stays silent when the frame was already at
    // its limit.
    MoveSlider();
    ApplyFrame();
}

void CTimelineDockWidget::SlotStepForward()
{
    m_bPlaying = false;
    if (m_uiCurrentFrame < m_uiEndFrame)
        ++m_uiCurrentFrame;
    MoveSlider();
    ApplyFrame();
}

void CTimelineDockWidget::SlotGrowth(bool bState)
{
    if (m_bUpdating)
        return;
    if (!ChangeRecord([bState](STimelineData& sData) { sData.m_bGrowth = bState; }))
        return;
    CTreeModel& model = ActiveTreeWindow()->GetTreeModel();
    model.m_bFullRecompute = true;
    model.m_bRebuildBuffers = true;
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
    // The generators show or hide their growth properties.
    g_pSysApp->RefreshPropertyBar(true, false);
}

void CTimelineDockWidget::SlotRewind()
{
    m_bPlaying = false;
    m_uiCurrentFrame = m_uiStartFrame;
    // Position 0 is the start frame, whatever its number, because positions count from there.
    m_pForm->m_pwTimeSlider->setValue(0);
    ApplyFrame();
    UpdateGUI();
}

void CTimelineDockWidget::SlotFastForward()
{
    m_bPlaying = false;
    m_uiCurrentFrame = m_uiEndFrame;
    MoveSlider();
    ApplyFrame();
    UpdateGUI();
}

void CTimelineDockWidget::SlotWizard()
{
    // The cast gives null for a missing application as well as for one that is not the main
    // window; the button then does nothing.
    if (auto* pMainWindow = dynamic_cast<MainWindow*>(g_pSysApp))
        pMainWindow->SlotGrowthWizard();
}

void CTimelineDockWidget::SlotForces(bool bState)
{
    if (m_bUpdating)
        return;
    CTreeWindow* pWindow = ActiveTreeWindow();
    if (pWindow == nullptr)
        return;
    CTreeModel& model = pWindow->GetTreeModel();
    model.m_bFullRecompute = true;
    model.m_bRebuildBuffers = true;
    ChangeRecord([bState](STimelineData& sData) { sData.m_bForces = bState; });
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
}

void CTimelineDockWidget::SlotForceIterations(int nSelection)
{
    if (m_bUpdating)
        return;
    if (!ChangeRecord([nSelection](STimelineData& sData) {
            // A combo box reports -1 when nothing is selected; such an index leaves the stored
            // count as it was.
            if (nSelection >= 0 && nSelection < 5)
                sData.m_nForceIterations = c_anForceIterations[nSelection];
        }))
        return;
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
}

// Unlike growth, wind sets no recompute or rebuild flags: only the record changes and the views
// are redrawn.
void CTimelineDockWidget::SlotWind(bool bState)
{
    if (m_bUpdating)
        return;
    if (!ChangeRecord([bState](STimelineData& sData) { sData.m_bWind = bState; }))
        return;
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
}

void CTimelineDockWidget::BranchRateStartScroll()
{
    if (m_bUpdating)
        return;
    // The whole drag is one undo step, recorded before its first value.
    if (CTreeWindow* pWindow = ActiveTreeWindow())
        g_pSysApp->SaveUndoState(&pWindow->GetTreeModel(), "BranchRate change", false);
    m_bSpinning = true;
}

// During a drag each value goes into the record at once, so the tree follows the mouse. Typed
// values wait for editingFinished, because m_bSpinning is off then.
void CTimelineDockWidget::BranchRateChanged(double /*dValue*/)
{
    if (m_bSpinning)
        BranchRateDone();
}

// Reached from editingFinished and, while spinning, from each new value. It saves no undo state
// itself; for a drag BranchRateStartScroll has done that.
void CTimelineDockWidget::BranchRateDone()
{
    if (m_bUpdating)
        return;
    const float fRate = static_cast<float>(m_pForm->m_pwBranchRate->value());
    if (!ChangeRecord([fRate](STimelineData& sData) { sData.m_fBranchRateGUI = fRate; }))
        return;
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
}

void CTimelineDockWidget::EndFrameStartScroll()
{
    if (m_bUpdating)
        return;
    if (CTreeWindow* pWindow = ActiveTreeWindow())
        g_pSysApp->SaveUndoState(&pWindow->GetTreeModel(), "EndFrame change", false);
    m_bSpinning = true;
}

void CTimelineDockWidget::EndFrameChanged(double /*dValue*/)
{
    if (m_bSpinning)
        EndFrameDone();
}

// Lowering the end from 300 to 200 while frame 250 shows shortens the slider and moves the current
// frame to 200. m_uiEndFrame is set before UpdateGUI, which then finds it equal to the record and
// skips its own range update.
void CTimelineDockWidget::EndFrameDone()
{
    if (m_bUpdating)
        return;
    // The field's range keeps the value within 32 bits.
    const auto uiEnd = static_cast<uint32_t>(std::trunc(m_pForm->m_pwEndFrame->value()));
    if (!ChangeRecord([uiEnd](STimelineData& sData) { sData.m_uiEndFrame = uiEnd; }))
        return;
    m_uiEndFrame = uiEnd;
    SetSliderRange();
    ClampCurrentFrame();
    UpdateGUI();
    g_pSysApp->RequestRedrawAll();
}

// Shared by both spin boxes, which use the one m_bSpinning flag.
void CTimelineDockWidget::EndScroll()
{
    m_bSpinning = false;
}

void CTimelineDockWidget::OpenCurveEditor(CSplineButton* pButton, bool bGrowth)
{
    CTreeWindow* pWindow = ActiveTreeWindow();
    CSplineEditorDialog* pDialog = GetSharedSplineEditorDialog();
    if (pWindow == nullptr || pDialog == nullptr)
        return;
    const STimelineData& sRecord = pWindow->GetTreeModel().m_sTimelineData;
    CSplineProperty* pCurve = bGrowth ? sRecord.m_pGrowthCurveRef : sRecord.m_pWindCurveRef;
    if (pCurve == nullptr)
        return;
    // The editor is given the button's top right corner in screen coordinates, and the record's
    // end frame as a float.
    pDialog->Open({pCurve}, 2, pButton->mapToGlobal(QPoint(pButton->width() - 1, 0)),
                  static_cast<float>(sRecord.m_uiEndFrame));
}

void CTimelineDockWidget::SlotGrowthCurve()
{
    if (!m_bUpdating)
        OpenCurveEditor(m_pForm->m_pwGrowthCurve, true);
}

void CTimelineDockWidget::SlotWindCurve()
{
    if (!m_bUpdating)
        OpenCurveEditor(m_pForm->m_pwWindCurve, false);
}

void CTimelineDockWidget::PlaybackFPSChanged()
{
    if (m_bUpdating)
        return;
    CTreeWindow* pWindow = ActiveTreeWindow();
    // Setting the index below emits currentIndexChanged, which would enter this method again
    // without the guard.
    m_bUpdating = true;
    CNoWheelComboBox* pRate = m_pForm->m_pPlaybackFPS;
    const double dRate = pRate->currentText().toDouble();
    std::string strRate;
    if (static_cast<float>(dRate) < c_fLeastRate)
    {
        pRate->setCurrentIndex(0);
        pRate->setEditText(pRate->itemText(0));
    }
    else
    {
        // Box and record get the same six significant digits: "0.1234567" becomes "0.123457" in
        // both.
        const QString strShown = QString::number(dRate, 'g', 6);
        pRate->setEditText(strShown);
        strRate = strShown.toStdString();
    }
    // Without a tree window the box is still tidied, but the rate is stored nowhere.
    if (pWindow != nullptr)
    {
        STimelineData sCopy(pWindow->GetTreeModel().m_sTimelineData);
        sCopy.m_strPlaybackFPS = strRate;
        pWindow->GetTreeModel().SetTimelineData(sCopy);
    }
    m_bUpdating = false;
}

void CTimelineDockWidget::PlaybackFPSChanged(int /*nIndex*/)
{
    PlaybackFPSChanged();
}

// One tick of playback; the result tells the caller whether to ask for another. The frame reaches
// the tree through MoveSlider, so a tick that completes no whole frame leaves the slider still and
// causes no recompute.
bool CTimelineDockWidget::AdvancePlayback()
{
    if (!m_bPlaying)
        return false;
    const auto fRate = static_cast<float>(m_pForm->m_pPlaybackFPS->currentText().toDouble());
    if (fRate < c_fLeastRate)
        ++m_uiCurrentFrame; // every frame, however long the tick took
    else
    {
        const float fFramesPerMillisecond = fRate / 1000.0f;
        const int64_t nNow = m_fnNowMilliseconds();
        const int64_t nElapsed = nNow - m_nClockStart;
        m_nClockStart = nNow;
        // At 30 frames per second a tick of 50 ms is worth 1.5 frames: the frame advances by 1 and
        // 0.5 is carried. The next 50 ms make 2.0 and advance it by 2. Without the carry, ticks
        // shorter than a frame would never move playback.
        m_fFrameCarry = static_cast<float>(nElapsed) * fFramesPerMillisecond + m_fFrameCarry;
        const auto nWhole = static_cast<int64_t>(m_fFrameCarry);
        if (nWhole != 0)
        {
            m_uiCurrentFrame += static_cast<uint32_t>(nWhole);
            m_fFrameCarry -= static_cast<float>(nWhole);
        }
    }
    if (m_pForm->m_pwLoop->isChecked())
    {
        // With frames 0 to 100 the span is 100, so frame 100 wraps to 0 and 103 to 3. Keeping the
        // remainder holds the pace when a slow tick jumps past the end.
        const uint32_t uiSpan = m_uiEndFrame - m_uiStartFrame;
        // An empty span has only the start frame to show; playback goes on there.
        m_uiCurrentFrame = uiSpan == 0 ? m_uiStartFrame : m_uiStartFrame + (m_uiCurrentFrame - m_uiStartFrame) % uiSpan;
    }
    else if (m_uiCurrentFrame > m_uiEndFrame)
    {
        m_uiCurrentFrame = m_uiEndFrame;
        m_bPlaying = false;
    }
    MoveSlider();
    return m_bPlaying;
}
