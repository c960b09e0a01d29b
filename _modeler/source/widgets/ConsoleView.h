#pragma once
// CConsoleView: the console pane, a read-only text view of the HTML that the printing code builds. It keeps that
// code's state between printed texts (a tag may be split across two texts) and a single-shot refresh timer, and
// shows the whole HTML buffer on UpdateConsole. Its context menu saves the text, clears it and switches word wrap
// (kept in the settings store as "Console/WordWrap").
#include <QTextEdit>
#include <QTimer>
#include <ctime>
#include <functional>
#include <string>

class QMenu;

// The state of the console printing, kept from one printed text to the next.
struct SConsolePrintState
{
        std::string m_strHtml;      // the whole console content as HTML
        std::string m_strTag;       // characters of the tag being read
        std::string m_strAlertLine; // plain characters of the current alert line
        bool m_bInAlert = false;
        int m_nIndent = 0;
        bool m_bBold = false;
        bool m_bUnderline = false;
        bool m_bItalic = false;
        bool m_bPendingLineBreak = true; // the first output is preceded by a line break
        bool m_bInTag = false;
        std::clock_t m_lastRefreshClock = 0;
        bool m_bFatal = false;
        int m_nWarningCount = 0;
        int m_nErrorCount = 0;
};

class CConsoleView : public QTextEdit
{
        Q_OBJECT

    public:
        // Answers the file to save the console text to; empty when cancelled.
        using SaveChooser = std::function<QString(QWidget* pParent)>;
        using ExitFunction = void (*)(int nCode);

        explicit CConsoleView(QWidget* pParent = nullptr);

        SConsolePrintState& GetPrintState() { return m_state; }
        QTimer& GetRefreshTimer() { return m_refreshTimer; }

        // The context menu: the text view's own entries, then "Save...", "Clear" and "Word wrap". The caller
        // owns the menu.
        QMenu* CreateContextMenu();
        // Replaces the file dialog that asks where to save.
        void SetSaveChooser(SaveChooser chooser) { m_saveChooser = std::move(chooser); }
        // Replaces how the process ends after a fatal error (std::exit); answers the previous function.
        static ExitFunction SetExitFunction(ExitFunction pfnExit);
        // Ends the process through the exit function.
        static void ExitProcess(int nCode) { ms_pfnExit(nCode); }

    public slots:
        // Shows the whole HTML buffer with the cursor at its end; after a fatal error tells the user and ends the
        // process with exit code 1.
        void UpdateConsole();
        // Writes the plain text, as UTF-8, to a file the save chooser names; a failure is printed.
        void SlotSave();
        // Empties the HTML buffer and the view.
        void SlotClear();
        void SlotWordWrap(bool bWrap);

    protected:
        void contextMenuEvent(QContextMenuEvent* pEvent) override;

    private:
        SConsolePrintState m_state;
        QTimer m_refreshTimer;
        SaveChooser m_saveChooser;
        static ExitFunction ms_pfnExit;
};
