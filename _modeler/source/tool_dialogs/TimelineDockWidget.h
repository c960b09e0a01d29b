#pragma once
// CTimelineDockWidget: the content of the "Timeline" dock: the transport of the active tree's timeline (current
// frame, end frame, loop, playback rate) and the switches of what follows it (wind strength, growth with its speed
// and timing curve; forces, carried but hidden). The pane holds no model: each operation asks for the active tree
// window and changes a copy of its model's timeline record, which the model then takes whole. Only the current
// frame is written straight into the record, since it changes at playback rate. Playback has no timer: the main
// window's idle handlers call AdvancePlayback on their ticks.
#include <QWidget>

#include <cstdint>
#include <functional>

class CSplineButton;
class CTreeWindow;
struct STimelineData;
struct STimelineForm;

class CTimelineDockWidget : public QWidget
{
        Q_OBJECT

    public:
        // Named "Timeline", which titles its dock; disabled until UpdateGUI finds a tree window.
        explicit CTimelineDockWidget(QWidget* pParent);
        ~CTimelineDockWidget() override;

        // Refreshes the pane from the active tree's timeline record; disables it without a tree window.
        void UpdateGUI();
        // One playback step: true while playback goes on.
        bool AdvancePlayback();
        // Writes the current frame into the active model's record and into the frame box.
        void ApplyFrame();
        // The clock playback is timed by, in milliseconds of a monotonic clock (tests tick one of their own).
        void SetPlaybackClock(std::function<int64_t()> fnNowMilliseconds);

        STimelineForm* m_pForm = nullptr;
        bool m_bUpdating = false; // the pane writes its own widgets: the guarded slots return at once
        bool m_bSpinning = false; // a drag of the speed or end-frame field is under way
        bool m_bPlaying = false;
        uint32_t m_uiCurrentFrame = 0;
        uint32_t m_uiStartFrame = 0; // the slider's minimum and the base of the loop arithmetic
        uint32_t m_uiEndFrame = 1;
        float m_fFrameCarry = 0.0f; // the fraction of a frame the timed steps have left over

    public slots:
        void SlotSliderMoved(int nValue);
        void SlotEditingFinished();
        void SlotStop();
        void SlotPlay();
        void SlotStepBack();
        void SlotStepForward();
        void SlotGrowth(bool bState);
        void SlotRewind();
        void SlotFastForward();
        void SlotWizard();
        void SlotForces(bool bState);
        void SlotForceIterations(int nSelection);
        void SlotWind(bool bState);
        void BranchRateStartScroll();
        void BranchRateChanged(double dValue);
        void BranchRateDone();
        void EndFrameStartScroll();
        void EndFrameChanged(double dValue);
        void EndFrameDone();
        void EndScroll();
        void SlotGrowthCurve();
        void SlotWindCurve();
        void PlaybackFPSChanged();
        void PlaybackFPSChanged(int nIndex);

    private:
        static CTreeWindow* ActiveTreeWindow();
        // Hands a copy of the active model's record, changed by fnChange, to the model. False without a tree
        // window.
        bool ChangeRecord(const std::function<void(STimelineData&)>& fnChange);
        // The slider to the current frame (its valueChanged runs SlotSliderMoved when the position changes).
        void MoveSlider();
        void SetSliderRange();
        // A current frame outside [start, end] is brought to the nearer end and applied.
        void ClampCurrentFrame();
        // The active window's imported camera scene follows the frame.
        void CameraTimeStep(uint32_t uiFrame);
        bool HasCameraScene() const;
        void OpenCurveEditor(CSplineButton* pButton, bool bGrowth);

        std::function<int64_t()> m_fnNowMilliseconds;
        int64_t m_nClockStart = 0;
};
