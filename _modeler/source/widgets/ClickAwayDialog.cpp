#include "widgets/ClickAwayDialog.h"

#include "oxacommon/OxaSysApp.h"
#include "widgets/Application.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace
{
constexpr int c_nDialogMargin = 2;
constexpr int c_nTitleBandPadding = 4;

bool HasClickAwayAncestor(const QWidget* pParent)
{
    for (const QWidget* pWidget = pParent; pWidget != nullptr; pWidget = pWidget->parentWidget())
        if (qobject_cast<const CClickAwayDialog*>(pWidget) != nullptr)
            return true;
    return false;
}
} // namespace

CClickAwayDialog::CClickAwayDialog(QWidget* pParent) : QDialog(pParent)
{
    if (HasClickAwayAncestor(pParent))
        setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    else
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    resize(0, 0);
}

int CClickAwayDialog::exec()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setModal(true);
    m_bRunsExec = true;
    return QDialog::exec();
}

int CClickAwayDialog::GetScaledPixels(int nPixels) const
{
    return g_pSysApp != nullptr ? g_pSysApp->ScalePixels(nPixels) : nPixels;
}

int CClickAwayDialog::GetTitleBandHeight() const
{
    if (windowTitle().isEmpty())
        return 0;
    return fontMetrics().height() + GetScaledPixels(c_nTitleBandPadding);
}

bool CClickAwayDialog::ForwardUndoKey(const QKeyEvent* pEvent)
{
    const Qt::KeyboardModifiers modifiers = pEvent->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const char* szSlot = nullptr;
    if (pEvent->key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        szSlot = "SlotUndo";
    else if ((pEvent->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
             (pEvent->key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        szSlot = "SlotRedo";
    if (szSlot == nullptr)
        return false;
    if (QMainWindow* pMainWindow = CApplication::GetMainWindow())
        QMetaObject::invokeMethod(pMainWindow, szSlot, Qt::DirectConnection);
    return true;
}

bool CClickAwayDialog::event(QEvent* pEvent)
{
    if (!m_bRunsExec)
    {
        switch (pEvent->type())
        {
            case QEvent::WindowDeactivate:
                if (m_bCloseOnDeactivate)
                    close();
                return true;
            case QEvent::Close:
                if (!m_bCloseOnDeactivate)
                {
                    pEvent->ignore();
                    return true;
                }
                break;
            case QEvent::KeyPress:
                if (ForwardUndoKey(static_cast<QKeyEvent*>(pEvent)))
                    return true;
                break;
            default:
                break;
        }
    }
    else if (pEvent->type() == QEvent::KeyPress && ForwardUndoKey(static_cast<QKeyEvent*>(pEvent)))
        return true;
    return QDialog::event(pEvent);
}

void CClickAwayDialog::keyPressEvent(QKeyEvent* pEvent)
{
    const int nKey = pEvent->key();
    const bool bKeypadEnter = nKey == Qt::Key_Enter;
    if (m_bRunsExec)
    {
        if (nKey == Qt::Key_Return && !m_bCloseOnReturn)
        {
            pEvent->accept();
            return;
        }
        QDialog::keyPressEvent(pEvent);
        return;
    }
    if (nKey == Qt::Key_Return)
    {
        if (m_bCloseOnReturn)
            close();
        pEvent->accept();
        return;
    }
    if (nKey == Qt::Key_Escape || nKey == Qt::Key_Space || bKeypadEnter)
    {
        if (m_nSwallowKeys > 0)
            --m_nSwallowKeys;
        else
            close();
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CClickAwayDialog::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    const int nMargin = GetScaledPixels(c_nDialogMargin);
    const int nBand = GetTitleBandHeight();
    setContentsMargins(nMargin, nMargin + nBand, nMargin, nMargin);
    if (!m_sizeFirstShown.isValid())
        m_sizeFirstShown = size();
    if (nBand > 0)
    {
        if (m_pCloseButton == nullptr)
        {
            m_pCloseButton = new QToolButton(this);
            m_pCloseButton->setObjectName("ClickAwayCloseButton");
            m_pCloseButton->setText(QString(QChar(0x00D7)));
            m_pCloseButton->setAutoRaise(true);
            m_pCloseButton->setFocusPolicy(Qt::NoFocus);
            connect(m_pCloseButton, &QToolButton::clicked, this, &QDialog::reject);
        }
        const int nButton = nBand - 2;
        m_pCloseButton->setGeometry(width() - nMargin - nButton, nMargin + 1, nButton, nButton);
        m_pCloseButton->show();
        m_pCloseButton->raise();
    }
    else if (m_pCloseButton != nullptr)
        m_pCloseButton->hide();
    setFocus();
}

void CClickAwayDialog::paintEvent(QPaintEvent* pEvent)
{
    QDialog::paintEvent(pEvent);
    const int nBand = GetTitleBandHeight();
    if (nBand == 0)
        return;
    const int nMargin = GetScaledPixels(c_nDialogMargin);
    QPainter painter(this);
    const QRect band(nMargin, nMargin, width() - 2 * nMargin, nBand);
    painter.fillRect(band, palette().color(QPalette::Mid));
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(band.adjusted(GetScaledPixels(c_nTitleBandPadding), 0, -nBand, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
}

void CClickAwayDialog::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
    {
        m_bDragging = true;
        m_ptPressGlobal = pEvent->globalPosition().toPoint();
        m_ptPressPosition = pos();
    }
    QDialog::mousePressEvent(pEvent);
}

void CClickAwayDialog::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (m_bDragging)
        move(m_ptPressPosition + (pEvent->globalPosition().toPoint() - m_ptPressGlobal));
    QDialog::mouseMoveEvent(pEvent);
}

void CClickAwayDialog::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
        m_bDragging = false;
    QDialog::mouseReleaseEvent(pEvent);
}
