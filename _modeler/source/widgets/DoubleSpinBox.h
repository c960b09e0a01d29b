#pragma once
// CDoubleSpinBox: a QDoubleSpinBox whose value can also be dragged. A press on the box or its text emits
// StartSpin; moving the mouse up or down while it is held changes the value by one single step for every
// c_nPixelsPerStep pixels (up increases), with valueChanged for each step, never leaving the range nor the soft
// limits; the end of the drag emits EndSpin. Callers bracket undo steps with the pair, so every StartSpin gets
// exactly one EndSpin: also when the drag ends without a release (the box hides, is disabled, loses the focus
// or is destroyed).
#include <QDoubleSpinBox>

class CDoubleSpinBox : public QDoubleSpinBox
{
        Q_OBJECT

    public:
        // Vertical mouse travel for one single step.
        static constexpr int c_nPixelsPerStep = 4;

        explicit CDoubleSpinBox(QWidget* pParent = nullptr);
        ~CDoubleSpinBox() override;

        // Limits of dragging inside the range; until set they are the range itself.
        void SetSoftLimits(double dMinimum, double dMaximum);
        double GetSoftMinimum() const;
        double GetSoftMaximum() const;
        bool IsSpinning() const { return m_bSpinning; }

    signals:
        void StartSpin();
        void EndSpin();

    protected:
        bool eventFilter(QObject* pObject, QEvent* pEvent) override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;
        void hideEvent(QHideEvent* pEvent) override;
        void focusOutEvent(QFocusEvent* pEvent) override;
        void changeEvent(QEvent* pEvent) override;

    private:
        void BeginDrag(const QPointF& ptGlobal);
        void DragTo(const QPointF& ptGlobal);
        // Emits EndSpin once for a drag in progress.
        void FinishDrag();

        bool m_bSpinning = false;
        double m_dPressY = 0.0;
        int m_nStepsApplied = 0;
        bool m_bSoftLimitsSet = false;
        double m_dSoftMinimum = 0.0;
        double m_dSoftMaximum = 0.0;
};
