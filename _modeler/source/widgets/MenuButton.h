#pragma once
// Buttons that open a menu show a small right angle in their bottom-right corner. CMenuButtonPaint draws it;
// CMenuButton is the push button with that mark (its owner pops the menu up itself).
#include <QPushButton>
#include <QToolButton>

class CMenuButtonPaint
{
    public:
        // The two-line mark at the button's bottom-right corner, "#7b7b7b" ("#6b6b6b" when disabled).
        static void PaintIndicator(QWidget* pButton);
};

// No signals or slots of its own, so no meta-object: moc wants the QObject base first, and the mark's mix-in
// comes first here.
class CMenuButton : public CMenuButtonPaint, public QPushButton
{
    public:
        explicit CMenuButton(QWidget* pParent = nullptr);

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
};

// The tool button twin (the asset panes' copy/paste button, whose menu is its own pop-up).
class CMenuToolButton : public CMenuButtonPaint, public QToolButton
{
    public:
        explicit CMenuToolButton(QWidget* pParent = nullptr);

    protected:
        void paintEvent(QPaintEvent* pEvent) override;
};
