#include "widgets/ColorButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace
{
// Room kept around the swatch for the button's frame.
constexpr int c_nSwatchInset = 3;

bool HoldsColor(const QMimeData* pData)
{
    return pData != nullptr && pData->hasColor() && qvariant_cast<QColor>(pData->colorData()).isValid();
}
} // namespace

CColorButton::CColorButton(const QColor& color, QWidget* pParent) : QPushButton(pParent), m_color(color)
{
    setAcceptDrops(true);
}

void CColorButton::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void CColorButton::paintEvent(QPaintEvent* pEvent)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    const QRect swatch = rect().adjusted(c_nSwatchInset, c_nSwatchInset, -c_nSwatchInset, -c_nSwatchInset);
    painter.fillRect(swatch, m_color);
}

bool CColorButton::TakeColor(const QMimeData* pData)
{
    if (!HoldsColor(pData))
        return false;
    emit pasteColor(qvariant_cast<QColor>(pData->colorData()));
    return true;
}

void CColorButton::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Paste))
    {
        TakeColor(QApplication::clipboard()->mimeData());
        pEvent->accept();
        return;
    }
    QPushButton::keyPressEvent(pEvent);
}

void CColorButton::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (HoldsColor(pEvent->mimeData()))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CColorButton::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (HoldsColor(pEvent->mimeData()))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void CColorButton::dropEvent(QDropEvent* pEvent)
{
    if (TakeColor(pEvent->mimeData()))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}
