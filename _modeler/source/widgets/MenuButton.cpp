#include "widgets/MenuButton.h"

#include <QPainter>

void CMenuButtonPaint::PaintIndicator(QWidget* pButton)
{
    QPainter painter(pButton);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(pButton->isEnabled() ? QColor(0x7b, 0x7b, 0x7b) : QColor(0x6b, 0x6b, 0x6b), 1));
    const int w = pButton->width();
    const int h = pButton->height();
    const int s = h / 6;
    painter.drawLine(w - 2, h - 2, w - 2, h - 2 - s);
    painter.drawLine(w - 2, h - 2, w - 2 - s, h - 2);
}

CMenuButton::CMenuButton(QWidget* pParent) : QPushButton(pParent)
{
}

void CMenuButton::paintEvent(QPaintEvent* pEvent)
{
    QPushButton::paintEvent(pEvent);
    PaintIndicator(this);
}

CMenuToolButton::CMenuToolButton(QWidget* pParent) : QToolButton(pParent)
{
}

void CMenuToolButton::paintEvent(QPaintEvent* pEvent)
{
    QToolButton::paintEvent(pEvent);
    PaintIndicator(this);
}
