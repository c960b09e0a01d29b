#include "property_pane/Sliders.h"

#include "oxacommon/OxaSysApp.h"
#include "widgets/DoubleSpinBox.h"
#include "widgets/SvgIconEngine.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <cfloat>
#include <cmath>

namespace
{
float Scale()
{
    return g_pSysApp->GetDevicePixelRatio(false);
}

// Mouse coordinates to the nearest integer, halves away from zero.
int Nearest(double d)
{
    return static_cast<int>(std::lround(d));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CClickSlider

CClickSlider::CClickSlider(QWidget* pParent) : QSlider(pParent)
{
}

CClickSlider::CClickSlider(Qt::Orientation eOrientation, QWidget* pParent) : QSlider(eOrientation, pParent)
{
}

void CClickSlider::mousePressEvent(QMouseEvent* pEvent)
{
    // Users record their undo steps on sliderPressed, before the value moves, wherever the press lands.
    emit sliderPressed();
    if (!(pEvent->buttons() & Qt::LeftButton))
    {
        QSlider::mousePressEvent(pEvent);
        return;
    }
    // The slider's own press handling moves the value first (a page step, or the style's own absolute set): one
    // click would change the value twice. That move is taken back unseen, and the jump below is the click's one
    // change.
    const int nBefore = value();
    const bool bBlocked = blockSignals(true);
    QSlider::mousePressEvent(pEvent);
    setValue(nBefore);
    blockSignals(bBlocked);
    JumpTo(pEvent);
}

void CClickSlider::mouseMoveEvent(QMouseEvent* pEvent)
{
    QSlider::mouseMoveEvent(pEvent);
    if (pEvent->buttons() & Qt::LeftButton)
        JumpTo(pEvent);
}

void CClickSlider::JumpTo(QMouseEvent* pEvent)
{
    const float fMargin = 2.0f * Scale();
    double t;
    if (orientation() == Qt::Horizontal)
        t = Nearest(pEvent->position().x()) / (width() - 1 + fMargin);
    else
        t = 1.0 - Nearest(pEvent->position().y()) / (height() - 1 + fMargin);
    const int nValue = static_cast<int>(minimum() + (maximum() - minimum()) * t + 0.5);
    setValue(nValue);
    pEvent->accept();
    emit sliderMoved(value());
}

// ---------------------------------------------------------------------------------------------------------------
// CLodSlider

CLodSlider::CLodSlider(QWidget* pParent) : CClickSlider(pParent)
{
}

void CLodSlider::SetLevelCount(int nLevels)
{
    m_nLevels = nLevels;
    update();
}

void CLodSlider::paintEvent(QPaintEvent*)
{
    if (m_nLevels < 2)
        return;
    const int W = width() - 1;
    const int H = height() - 1;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, isEnabled() ? 100 : 50));
    const int s = (W - 3) / (m_nLevels - 1);
    int x = 2;
    for (int i = 0; i < m_nLevels - 1; ++i)
    {
        const int nEnd = i == m_nLevels - 2 ? W - 2 : x + s;
        const QPoint apt[3] = {QPoint(x, 4), QPoint(x, H - 4), QPoint(nEnd, H - 4)};
        painter.drawPolygon(apt, 3);
        x += s;
    }
    QPen pen(QColor(255, 255, 255, isEnabled() ? 200 : 75), 3);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    const int nRange = maximum() - minimum();
    const int nX = nRange > 0 ? static_cast<int>(static_cast<double>(value() - minimum()) / nRange * (W - 3) + 2) : 2;
    painter.drawLine(nX, H - 1, nX, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// CThumbWheel

CThumbWheel::CThumbWheel(QWidget* pParent) : QWidget(pParent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void CThumbWheel::PutToRest()
{
    m_nTotalRotation = 0;
    m_nLastDelta = 0;
    m_nCurrentX = 0;
    m_nPreviousX = 0;
    m_nRemainder = 0;
    m_nStepCount = 0;
    m_nPixelsPerStep = 20;
    m_bPressed = false;
    update();
}

void CThumbWheel::mousePressEvent(QMouseEvent* pEvent)
{
    QWidget::mousePressEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bPressed = true;
    m_nCurrentX = m_nPreviousX = Nearest(pEvent->position().x());
    m_nLastDelta = 0;
    emit SignalStartSpin();
}

void CThumbWheel::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QWidget::mouseReleaseEvent(pEvent);
    if (pEvent->button() != Qt::LeftButton)
        return;
    m_bPressed = false;
    m_nCurrentX = m_nPreviousX = Nearest(pEvent->position().x());
    m_nLastDelta = 0;
    emit SignalEndSpin();
}

void CThumbWheel::mouseMoveEvent(QMouseEvent* pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
    if (!m_bPressed)
        return;
    m_nCurrentX = Nearest(pEvent->position().x());
    int nDelta = m_nCurrentX - m_nPreviousX;
    if (g_pSysApp->IsShiftDown())
        nDelta *= 10;
    m_nLastDelta = nDelta;
    m_nPreviousX = m_nCurrentX;
    m_nTotalRotation += nDelta;
    m_nStepCount = 0;
    m_nRemainder += nDelta;
    while (m_nRemainder > m_nPixelsPerStep)
    {
        m_nRemainder -= m_nPixelsPerStep;
        ++m_nStepCount;
    }
    while (m_nRemainder < -m_nPixelsPerStep)
    {
        m_nRemainder += m_nPixelsPerStep;
        --m_nStepCount;
    }
    emit SignalValueChanged(nDelta);
    pEvent->accept();
    update();
}

void CThumbWheel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const float fScale = Scale();
    const QColor color(255, 255, 255, isEnabled() ? 178 : 128);
    const QRect rcContents = contentsRect();
    const float r = rcContents.width() * 0.5f;
    const int N = 2 * static_cast<int>(std::floor(std::sqrt(r))) + 2;
    const int cx = (rcContents.left() + rcContents.right()) / 2;
    const float A = 1.5f * fScale;
    const int nBottom = static_cast<int>(rcContents.bottom() - fScale);
    const int nTop = static_cast<int>(rcContents.top() + 2.0f * fScale);
    const float rx = std::max(std::ceil(A / 4.0f), 1.0f);
    const float ry = std::max(std::ceil(A / 4.0f) / 2.0f, 1.0f);
    for (int i = 0; i < N; ++i)
    {
        const double dAngle = i * 2.0 * M_PI / N - m_nTotalRotation * 0.01 / fScale;
        const double dSin = std::sin(dAngle);
        if (dSin <= 0.0)
            continue; // the back half of the cylinder
        const double x = std::cos(dAngle) * r + cx + 0.5;
        QColor rib = color;
        rib.setAlphaF(static_cast<float>(color.alphaF() * dSin * dSin));
        painter.setBrush(rib);
        painter.drawRoundedRect(QRectF(x - A / 2.0, nTop, A, nBottom - nTop), rx, ry);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// CThumbWheelNumber

CThumbWheelNumber::CThumbWheelNumber(QWidget* pParent) : QWidget(pParent), m_fResetValue(FLT_MAX)
{
    setContentsMargins(0, 0, 0, 0);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(5);
    m_pWheel = new CThumbWheel(this);
    m_pWheel->setFocusPolicy(Qt::ClickFocus);
    m_pNumber = new CDoubleSpinBox(this);
    m_pNumber->setDecimals(3);
    m_pNumber->setSingleStep(0.001);
    m_pReset = new QToolButton(this);
    m_pReset->setObjectName(QStringLiteral("ThumbwheelReset"));
    m_pReset->setIcon(MakeSvgIcon(QStringLiteral("clock-counter-clockwise")));
    m_pReset->hide();
    pLayout->addWidget(m_pWheel);
    pLayout->addWidget(m_pNumber);
    pLayout->addWidget(m_pReset);
    connect(m_pWheel, &CThumbWheel::SignalValueChanged, this, &CThumbWheelNumber::ThumbWheelChanged);
    connect(m_pNumber, &CDoubleSpinBox::valueChanged, this, &CThumbWheelNumber::SpinBoxChanged);
    connect(m_pReset, &QToolButton::clicked, this, &CThumbWheelNumber::Reset);
}

void CThumbWheelNumber::ThumbWheelChanged(int iSteps)
{
    float v = static_cast<float>(m_pNumber->value()) + iSteps / 100.0f;
    // The field's soft limits; the first use takes its range as those limits and opens the range (taking limits
    // that are already set again changes nothing).
    m_pNumber->SetSoftLimits(m_pNumber->GetSoftMinimum(), m_pNumber->GetSoftMaximum());
    m_pNumber->setRange(-FLT_MAX, FLT_MAX);
    const float fLower = static_cast<float>(m_pNumber->GetSoftMinimum());
    const float fUpper = static_cast<float>(m_pNumber->GetSoftMaximum());
    v = std::min(v, fUpper);
    v = std::max(fLower, v);
    m_pNumber->setValue(v);
}

void CThumbWheelNumber::SpinBoxChanged(double)
{
    emit ValueChanged();
}

void CThumbWheelNumber::Reset()
{
    m_pNumber->setValue(m_fResetValue);
}
