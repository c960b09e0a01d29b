#include "widgets/KeepWidgetOnScreen.h"

#include "widgets/Application.h"

#include <QMainWindow>
#include <QScreen>
#include <QWidget>

namespace
{
constexpr int c_nScreenMargin = 20;

// How far a span [nStart, nEnd) must move to keep the margin to both borders of [nAreaStart, nAreaEnd).
int GetOnScreenCorrection(int nStart, int nEnd, int nAreaStart, int nAreaEnd)
{
    int nCorrection = 0;
    if (nStart - nAreaStart < c_nScreenMargin)
        nCorrection += c_nScreenMargin - (nStart - nAreaStart);
    if (nAreaEnd - nEnd < c_nScreenMargin)
        nCorrection -= c_nScreenMargin - (nAreaEnd - nEnd);
    return nCorrection;
}
} // namespace

void KeepWidgetOnScreen(QWidget* pWidget)
{
    if (pWidget == nullptr)
        return;
    const QMainWindow* pMainWindow = CApplication::GetMainWindow();
    const QScreen* pScreen = pMainWindow != nullptr ? pMainWindow->screen() : pWidget->screen();
    if (pScreen == nullptr)
        return;
    const QRect area = pScreen->availableGeometry();
    const QRect frame = pWidget->frameGeometry();
    const int nDeltaX = GetOnScreenCorrection(frame.x(), frame.x() + frame.width(), area.x(), area.x() + area.width());
    const int nDeltaY =
        GetOnScreenCorrection(frame.y(), frame.y() + frame.height(), area.y(), area.y() + area.height());
    if (nDeltaX != 0 || nDeltaY != 0)
        pWidget->move(pWidget->pos() + QPoint(nDeltaX, nDeltaY));
}
