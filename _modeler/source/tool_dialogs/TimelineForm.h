#pragma once
// The widgets of the timeline pane's form, as its object names call them. Built on the pane by Setup; the
// widgets are the pane's children.
class CClickSlider;
class CDoubleSpinBox;
class CNoWheelComboBox;
class CSplineButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct STimelineForm
{
        // Lays the form out on the widget (object name "Timeline", designed size 1238 x 86).
        void Setup(QWidget* pTimeline);

        QPushButton* m_pwStop = nullptr;
        QPushButton* m_pwPlay = nullptr;
        CClickSlider* m_pwTimeSlider = nullptr;
        QLabel* m_pwEndLabel = nullptr;
        CDoubleSpinBox* m_pwEndFrame = nullptr;
        QPushButton* m_pwLoop = nullptr;
        QGroupBox* groupBox_2 = nullptr; // "Current"
        QPushButton* m_pwRewind = nullptr;
        QPushButton* m_pwStepBack = nullptr;
        QLineEdit* m_pwFrameBox = nullptr;
        QPushButton* m_pwStepForward = nullptr;
        QPushButton* m_pwFastForward = nullptr;
        QGroupBox* groupBox = nullptr; // "Playback"
        QLabel* label_3 = nullptr;
        CNoWheelComboBox* m_pPlaybackFPS = nullptr;
        QGroupBox* m_pwWind = nullptr;
        QLabel* label_2 = nullptr;
        CSplineButton* m_pwWindCurve = nullptr;
        QGroupBox* m_pwGrowth = nullptr;
        QLabel* m_pwBranchRateLabel = nullptr;
        CDoubleSpinBox* m_pwBranchRate = nullptr;
        CSplineButton* m_pwGrowthCurve = nullptr;
        QPushButton* m_pwGrowthWizard = nullptr;
        QGroupBox* m_pwAnimateForces = nullptr;
        QLabel* label = nullptr;
        QComboBox* m_pwForceSmoothing = nullptr;
};
