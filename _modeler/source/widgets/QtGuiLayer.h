#pragma once
// CQtGuiLayer: the mix-in through which a view widget hands the Qt events that the display-system interface has
// no operation for (keys, drops, drag moves, leaving and focus) to what it hosts. The view finds it on its
// display system by a cross cast; a display system without it simply gets none of these events. Every operation
// does nothing unless overridden.
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QKeyEvent;

class CQtGuiLayer
{
    public:
        virtual ~CQtGuiLayer() = default;

        virtual void KeyPress(QKeyEvent* pEvent) {}
        virtual void KeyRelease(QKeyEvent* pEvent) {}
        virtual void Drop(QDropEvent* pEvent) {}
        virtual void DragMove(QDragMoveEvent* pEvent) {}
        virtual void Leave(QEvent* pEvent) {}
        virtual void FocusOut(QFocusEvent* pEvent) {}
        virtual void FocusIn(QFocusEvent* pEvent) {}
};
