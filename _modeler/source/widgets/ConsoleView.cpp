#include "widgets/ConsoleView.h"

#include "widgets/MessageBoxFlags.h"

#include "oxacommon/OxaSysApp.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSettings>
#include <QTextCursor>
#include <cstdlib>

namespace
{
const char* const c_szWordWrapKey = "Console/WordWrap";
constexpr int c_nConsoleMinimumWidth = 275;
constexpr int c_nConsoleMinimumHeight = 100;
constexpr int c_nConsoleLeftMargin = 8;

void EndConsoleProcess(int nCode)
{
    std::exit(nCode);
}

QString ChooseConsoleFile(QWidget* pParent)
{
    return QFileDialog::getSaveFileName(pParent, "Save", QString(), "Text files (*.txt);;All files (*)");
}
} // namespace

CConsoleView::ExitFunction CConsoleView::ms_pfnExit = &EndConsoleProcess;

CConsoleView::CConsoleView(QWidget* pParent) : QTextEdit(pParent), m_saveChooser(&ChooseConsoleFile)
{
    setObjectName("Console");
    setReadOnly(true);
    setMinimumSize(c_nConsoleMinimumWidth, c_nConsoleMinimumHeight);
    setViewportMargins(c_nConsoleLeftMargin, 0, 0, 0);
    const int nWrap = QSettings().value(c_szWordWrapKey, 0).toInt();
    setLineWrapMode(nWrap != 0 ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    m_state.m_lastRefreshClock = std::clock();
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CConsoleView::UpdateConsole);
}

CConsoleView::ExitFunction CConsoleView::SetExitFunction(ExitFunction pfnExit)
{
    const ExitFunction pfnPrevious = ms_pfnExit;
    ms_pfnExit = pfnExit != nullptr ? pfnExit : &EndConsoleProcess;
    return pfnPrevious;
}

void CConsoleView::UpdateConsole()
{
    // Any thread may be printing into the buffer meanwhile: it is read under the printing code's lock.
    QString strHtml;
    bool bFatal = false;
#pragma omp critical(GrovanithConsolePrint)
    {
        strHtml = QString::fromUtf8(m_state.m_strHtml.data(), static_cast<qsizetype>(m_state.m_strHtml.size()));
        bFatal = m_state.m_bFatal;
        m_state.m_lastRefreshClock = std::clock();
    }
    moveCursor(QTextCursor::End);
    setHtml(strHtml);
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    // The last line has no break after it yet, so making its end visible scrolls a long line sideways and cuts
    // the start of every line off; the newest text stays in view vertically, the lines start at the left edge.
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    if (bFatal)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->MessageBoxError("A fatal error has occured", MessageBoxFlags::c_nOk, MessageBoxFlags::c_nOk);
        ms_pfnExit(1);
    }
}

QMenu* CConsoleView::CreateContextMenu()
{
    QMenu* pMenu = createStandardContextMenu();
    pMenu->addSeparator();
    connect(pMenu->addAction("Save..."), &QAction::triggered, this, &CConsoleView::SlotSave);
    connect(pMenu->addAction("Clear"), &QAction::triggered, this, &CConsoleView::SlotClear);
    QAction* pWrap = pMenu->addAction("Word wrap");
    pWrap->setCheckable(true);
    pWrap->setChecked(lineWrapMode() != QTextEdit::NoWrap);
    connect(pWrap, &QAction::toggled, this, &CConsoleView::SlotWordWrap);
    return pMenu;
}

void CConsoleView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    QMenu* pMenu = CreateContextMenu();
    pMenu->exec(pEvent->globalPos());
    delete pMenu;
}

void CConsoleView::SlotSave()
{
    const QString strFile = m_saveChooser ? m_saveChooser(this) : QString();
    if (strFile.isEmpty())
        return;
    QFile file(strFile);
    const QByteArray text = toPlainText().toUtf8();
    const bool bWritten = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    file.close();
    if ((!bWritten || file.error() != QFileDevice::NoError) && g_pSysApp != nullptr)
        g_pSysApp->Print("<error>Could not save the console to '%s'\n", strFile.toUtf8().constData());
}

void CConsoleView::SlotClear()
{
    m_state.m_strHtml.clear();
    clear();
}

void CConsoleView::SlotWordWrap(bool bWrap)
{
    QSettings().setValue(c_szWordWrapKey, bWrap ? 1 : 0);
    setLineWrapMode(bWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}
