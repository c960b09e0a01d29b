#pragma once
// The two progress windows of work that runs on the GUI thread. CProgressDialog: a window-modal text line, bar
// and optional Cancel button for long interactive jobs, which poll IsCancelled. CExportProgressDialog: the
// application-modal "Exporting" window of an interactive export, driven by the export manager; no key and no
// close request closes it, Cancel only raises its flag, and only the export manager closes it.
#include "widgets/ClickAwayDialog.h"

#include <QDialog>

class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDialog : public QDialog
{
        Q_OBJECT

    public:
        // A maximum of 0 or less shows a busy bar.
        explicit CProgressDialog(QWidget* pParent = nullptr, int nMaximum = 0, bool bWithCancel = false);

        // Ignored by a busy bar.
        void SetValue(int nValue);
        void SetText(const QString& strText);
        bool IsCancelled() const { return m_bCancelled; }

        QProgressBar* m_pProgressBar;
        QLabel* m_pText;
        QPushButton* m_pCancelButton = nullptr;

    public slots:
        void Cancel();

    private:
        bool m_bCancelled = false;
        bool m_bIndeterminate;
};

class CExportProgressDialog : public CClickAwayDialog
{
        Q_OBJECT

    public:
        explicit CExportProgressDialog(QWidget* pParent = nullptr);

        // "Exporting mesh" (the window sized to it), bar 0, cancel cleared.
        void Reset();
        bool IsCancelRequested() const { return m_bCancelRequested; }

        QGroupBox* m_pGroupBox;
        QLabel* m_pText;
        QProgressBar* m_pProgressBar;
        QDialogButtonBox* m_pButtonBox;

    public slots:
        // Sets the status text; the window grows at once to hold it.
        void SetCurrentMessage(QString strMessage);
        // The fraction in [0, 1] (not a number counts as 1) as 0 to 10000, truncated.
        void SetCurrent(float fPercentage);
        void Cancel();

    protected:
        void keyPressEvent(QKeyEvent* pEvent) override;

    private:
        // Grows the window to the size its layouts need for the current text, now.
        void FitToText();

        bool m_bCancelRequested = false;
};

// The bar value of an export fraction: clamped to [0, 1], not a number as 1, times 10000 truncated.
int ExportProgressBarValue(float fFraction);
