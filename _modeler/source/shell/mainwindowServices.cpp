// MainWindow: the services the model asks of the window while it edits and computes: the question before hand
// edits of nodes are lost, whether a value is being typed or dragged, the delayed property-pane redraw, and the
// autosave with its flag.
#include "shell/mainwindow.h"

#include "property_pane/Sliders.h"
#include "tree_window/TreeWindow.h"
#include "widgets/MessageBoxFlags.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QScrollBar>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>

bool MainWindow::ConfirmNodeEditLoss(int nCount)
{
    if (m_bBatchMode || !m_bWarnAboutNodeEditLosses)
        return true;
    const QString strLoss = nCount == 1 ? QString("This action will result in the loss of 1 node/freehand edit\n"
                                                  "and cannot be undone.")
                                        : QString("This action will result in the loss of %1 node/freehand edits\n"
                                                  "and cannot be undone.")
                                              .arg(nCount);
    using namespace MessageBoxFlags;
    // "Always Yes" is the Yes-to-all button under its own name; Escape and closing the box answer No.
    const int nAnswer = ShowMessageBox(1, strLoss + "\n\nContinue?", c_nYes | c_nYesToAll | c_nNo, c_nYes, nullptr,
                                       c_nYesToAll, QStringLiteral("Always Yes"));
    if (nAnswer == c_nYesToAll)
    {
        m_bWarnAboutNodeEditLosses = false;
        QSettings settings;
        WritePreferences(settings);
        return true;
    }
    return nAnswer == c_nYes;
}

bool MainWindow::IsTextEntryFocused()
{
    // A spin box's line edit has the focus on its behalf. (A batch run has no focus.)
    for (const QWidget* pWidget = QApplication::focusWidget(); pWidget != nullptr && !pWidget->isWindow();
         pWidget = pWidget->parentWidget())
    {
        if (qobject_cast<const QAbstractSpinBox*>(pWidget) != nullptr ||
            qobject_cast<const CThumbWheel*>(pWidget) != nullptr)
            return true;
        if (qobject_cast<const QAbstractSlider*>(pWidget) != nullptr)
            return qobject_cast<const QScrollBar*>(pWidget) == nullptr;
    }
    return false;
}

void MainWindow::SchedulePropertyBarRedraw(float fMilliseconds)
{
    if (m_bBatchMode)
        return;
    if (m_pPropertyBarRedrawTimer == nullptr)
    {
        m_pPropertyBarRedrawTimer = new QTimer(this);
        m_pPropertyBarRedrawTimer->setSingleShot(true);
        connect(m_pPropertyBarRedrawTimer, &QTimer::timeout, this, [this]() { RefreshPropertyBar(false, true); });
    }
    if (m_pPropertyBarRedrawTimer->isActive())
        return;
    const float fDelay = std::isfinite(fMilliseconds) ? std::clamp(fMilliseconds, 0.0f, 3600000.0f) : 0.0f;
    m_pPropertyBarRedrawTimer->start(static_cast<int>(std::lround(fDelay)));
}

void MainWindow::SlotAutoSave()
{
    m_bAutoSaving = true;
    for (CTreeWindow* pWindow : OpenTreeWindows())
    {
        const std::string& strPath = pWindow->GetFilePath();
        // A tree without a file has no place for a backup, and a backup is not backed up again.
        if (!pWindow->IsModified() || !IsProperModelPath(strPath))
            continue;
        const QString strBackup = AutosaveBackupPath(strPath);
        if (!pWindow->WriteBackupFile(strBackup.toUtf8().toStdString()))
            Print("<warning>The automatic backup [%s] could not be written\n", strBackup.toUtf8().constData());
    }
    m_bAutoSaving = false;
    RestartAutosaveTimer();
}
