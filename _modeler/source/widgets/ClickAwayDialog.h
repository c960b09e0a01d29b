#pragma once
// CClickAwayDialog: the frameless base of the program's dialogs and pop-ups. Shown on its own it closes when it
// loses activation or when Escape, Space, the keypad Enter or Return is pressed, and it can be moved by pressing
// anywhere on it and dragging; run through its exec it behaves as a modal dialog. A dialog with a window title
// draws the title in a band along its top. The undo and redo keys reach the main window while it has the focus.
#include <QDialog>
#include <QPoint>
#include <QSize>

class QToolButton;

class CClickAwayDialog : public QDialog
{
        Q_OBJECT

    public:
        // A frameless window; a frameless pop-up without drop shadow when one of its ancestors is itself a
        // click-away dialog. Starts hidden with strong focus and a zero size.
        explicit CClickAwayDialog(QWidget* pParent);

        // Frameless modal window, marked as running through exec, then QDialog's exec: accepted 1, rejected 0.
        int exec() override;

        // The size the dialog had when it was first shown (empty before).
        QSize GetFirstShownSize() const { return m_sizeFirstShown; }
        // Height of the title band at the top, 0 without a window title.
        int GetTitleBandHeight() const;

        // Close permission: outside exec, losing activation closes the dialog and close requests are honoured;
        // off, both are ignored.
        bool m_bCloseOnDeactivate = true;
        // Return closes the dialog outside exec; off, Return is swallowed (also under exec).
        bool m_bCloseOnReturn = true;
        // While above 0, Escape, Space and the keypad Enter only count it down instead of closing the dialog.
        int m_nSwallowKeys = 0;
        // Set by exec (or by callers that run the dialog modally themselves).
        bool m_bRunsExec = false;

    protected:
        bool event(QEvent* pEvent) override;
        void keyPressEvent(QKeyEvent* pEvent) override;
        void showEvent(QShowEvent* pEvent) override;
        void paintEvent(QPaintEvent* pEvent) override;
        void mousePressEvent(QMouseEvent* pEvent) override;
        void mouseMoveEvent(QMouseEvent* pEvent) override;
        void mouseReleaseEvent(QMouseEvent* pEvent) override;

    private:
        // Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo through the main window; true when the key was one of them.
        bool ForwardUndoKey(const QKeyEvent* pEvent);
        int GetScaledPixels(int nPixels) const;

        QSize m_sizeFirstShown;
        QToolButton* m_pCloseButton = nullptr;
        bool m_bDragging = false;
        QPoint m_ptPressGlobal;
        QPoint m_ptPressPosition;
};
