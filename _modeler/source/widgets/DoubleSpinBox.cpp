#include "widgets/DoubleSpinBox.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

CDoubleSpinBox::CDoubleSpinBox(QWidget* pParent) : QDoubleSpinBox(pParent)
{
    // The text field covers most of the box and takes the presses on it.
    lineEdit()->installEventFilter(this);
}

CDoubleSpinBox::~CDoubleSpinBox()
{
    FinishDrag();
}

void CDoubleSpinBox::SetSoftLimits(double dMinimum, double dMaximum)
{
    m_bSoftLimitsSet = true;
    m_dSoftMinimum = std::min(dMinimum, dMaximum);
    m_dSoftMaximum = std::max(dMinimum, dMaximum);
}

double CDoubleSpinBox::GetSoftMinimum() const
{
    return m_bSoftLimitsSet ? m_dSoftMinimum : minimum();
}

double CDoubleSpinBox::GetSoftMaximum() const
{
    return m_bSoftLimitsSet ? m_dSoftMaximum : maximum();
}

void CDoubleSpinBox::BeginDrag(const QPointF& ptGlobal)
{
    FinishDrag();
    m_bSpinning = true;
    m_dPressY = ptGlobal.y();
    m_nStepsApplied = 0;
    emit StartSpin();
}

void CDoubleSpinBox::DragTo(const QPointF& ptGlobal)
{
    if (!m_bSpinning)
        return;
    const int nSteps = static_cast<int>(std::trunc((m_dPressY - ptGlobal.y()) / c_nPixelsPerStep));
    const double dLow = std::max(minimum(), GetSoftMinimum());
    const double dHigh = std::min(maximum(), GetSoftMaximum());
    while (m_nStepsApplied != nSteps)
    {
        const int nDirection = nSteps > m_nStepsApplied ? 1 : -1;
        m_nStepsApplied += nDirection;
        const double dNext = std::clamp(value() + nDirection * singleStep(), dLow, std::max(dLow, dHigh));
        if (dNext != value())
            setValue(dNext); // emits valueChanged when the rounded value changes
    }
}

void CDoubleSpinBox::FinishDrag()
{
    if (!m_bSpinning)
        return;
    m_bSpinning = false;
    emit EndSpin();
}

bool CDoubleSpinBox::eventFilter(QObject* pObject, QEvent* pEvent)
{
    if (pObject == lineEdit() && isEnabled())
    {
        switch (pEvent->type())
        {
            case QEvent::MouseButtonPress:
            {
                const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
                if (pMouse->button() == Qt::LeftButton)
                    BeginDrag(pMouse->globalPosition());
                break;
            }
            case QEvent::MouseMove:
                DragTo(static_cast<QMouseEvent*>(pEvent)->globalPosition());
                break;
            case QEvent::MouseButtonRelease:
                if (static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
                    FinishDrag();
                break;
            default:
                break;
        }
    }
    return QDoubleSpinBox::eventFilter(pObject, pEvent);
}

void CDoubleSpinBox::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        BeginDrag(pEvent->globalPosition());
    QDoubleSpinBox::mousePressEvent(pEvent);
}

void CDoubleSpinBox::mouseMoveEvent(QMouseEvent* pEvent)
{
    DragTo(pEvent->globalPosition());
    QDoubleSpinBox::mouseMoveEvent(pEvent);
}

void CDoubleSpinBox::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QDoubleSpinBox::mouseReleaseEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton)
        FinishDrag();
}

void CDoubleSpinBox::hideEvent(QHideEvent* pEvent)
{
    FinishDrag();
    QDoubleSpinBox::hideEvent(pEvent);
}

void CDoubleSpinBox::focusOutEvent(QFocusEvent* pEvent)
{
    FinishDrag();
    QDoubleSpinBox::focusOutEvent(pEvent);
}

void CDoubleSpinBox::changeEvent(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::EnabledChange && !isEnabled())
        FinishDrag();
    QDoubleSpinBox::changeEvent(pEvent);
}
