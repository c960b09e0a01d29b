#pragma once
// Small value widgets shared by the property rows and many dialogs: the click slider (the handle jumps to
// the press), the level-of-detail slider (a row of ramps with a marker), the thumb wheel (an endless drag
// wheel reporting pixels and whole steps) and the thumb wheel beside a numeric field with a reset button.
#include <QSlider>
#include <QWidget>

class CDoubleSpinBox;
class QToolButton;

class CClickSlider : public QSlider
{
        Q_OBJECT

    public:
        explicit CClickSlider(QWidget* pParent = nullptr);
        CClickSlider(Qt::Orientation eOrientation, QWidget* pParent = nullptr);

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;

    private:
        // The value at the pointer's place along the slider.
        void JumpTo(QMouseEvent* pEvent);
};

class CLodSlider : public CClickSlider
{
        Q_OBJECT

    public:
        explicit CLodSlider(QWidget* pParent = nullptr);
        void SetLevelCount(int nLevels);
        int GetLevelCount() const { return m_nLevels; }

    protected:
        void paintEvent(QPaintEvent* pEvent) override;

    private:
        int m_nLevels = 3;
};

class CThumbWheel : public QWidget
{
        Q_OBJECT

    public:
        explicit CThumbWheel(QWidget* pParent = nullptr);
        // Back to the state after construction: counters 0, 20 pixels a step, not pressed.
        void PutToRest();
        // Pixels of mouse travel per counted step (at least 1).
        void SetPixelsPerStep(int nPixels) { m_nPixelsPerStep = nPixels > 0 ? nPixels : 1; }
        int GetTotalRotation() const { return m_nTotalRotation; }
        int GetLastDelta() const { return m_nLastDelta; }
        int GetRemainder() const { return m_nRemainder; }
        // Whole steps counted by the last mouse move (negative to the left).
        int GetStepCount() const { return m_nStepCount; }
        int GetPixelsPerStep() const { return m_nPixelsPerStep; }
        bool IsPressed() const { return m_bPressed; }

    signals:
        void SignalStartSpin();
        void SignalEndSpin();
        void SignalValueChanged(int nValue);

    protected:
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void paintEvent(QPaintEvent* pEvent) override;

    private:
        int m_nTotalRotation = 0;
        int m_nLastDelta = 0;
        int m_nCurrentX = 0;
        int m_nPreviousX = 0;
        int m_nRemainder = 0;
        int m_nStepCount = 0;
        int m_nPixelsPerStep = 20;
        bool m_bPressed = false;
};

class CThumbWheelNumber : public QWidget
{
        Q_OBJECT

    public:
        explicit CThumbWheelNumber(QWidget* pParent = nullptr);

        CThumbWheel* m_pWheel = nullptr;
        CDoubleSpinBox* m_pNumber = nullptr;
        QToolButton* m_pReset = nullptr; // "ThumbwheelReset", hidden until a user shows it
        float m_fResetValue;             // FLT_MAX: none

    signals:
        void ValueChanged();

    public slots:
        void ThumbWheelChanged(int iSteps);
        void SpinBoxChanged(double dValue);
        void Reset();
};
