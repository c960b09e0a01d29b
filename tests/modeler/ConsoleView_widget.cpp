// The console pane as a real widget: its looks from an empty settings store, the context menu's word wrap, clear
// and save, the refresh that shows the HTML buffer, and the fatal error that ends the process.
#include "RecordingSysApp.h"
#include "TempFolder.h"
#include "TestArtifacts.h"
#include "widgets/ConsoleView.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QMessageBox>
#include <QPixmap>
#include <QSet>
#include <QSettings>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

namespace
{
// A settings store of its own for each case, in a temporary folder.
class ConsoleViewWidget : public CRecordingSysAppTest
{
    protected:
        // QSettings() takes its format and path at construction, so both are set before the first
        // one is made. From here on a default-constructed QSettings, here or in the view, reads
        // and writes the INI file in m_folder.
        void SetUp() override
        {
            ASSERT_TRUE(m_folder.IsValid());
            QSettings::setDefaultFormat(QSettings::IniFormat);
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.Path());
            QSettings().clear();
        }
        // The clear has to come before the format is put back: after it, QSettings() would address
        // the native store and clear that instead of the temporary one.
        void TearDown() override
        {
            QSettings().clear();
            QSettings::setDefaultFormat(QSettings::NativeFormat);
        }

        // Compares the whole text and returns the first match, or null. The pointer is borrowed,
        // so use it while the menu is alive.
        static QAction* FindConsoleAction(QMenu& menu, const QString& strText)
        {
            for (QAction* pAction : menu.actions())
                if (pAction->text() == strText)
                    return pAction;
            return nullptr;
        }
        // Runs the context menu's entry of that text.
        static void TriggerConsoleAction(CConsoleView& view, const QString& strText)
        {
            // The caller owns the created menu. It stays alive until the action has been triggered
            // and is never shown, so no event loop is involved.
            std::unique_ptr<QMenu> pMenu(view.CreateContextMenu());
            QAction* pAction = FindConsoleAction(*pMenu, strText);
            // A missing entry leaves this helper only; the calling test is marked as failed but
            // runs on.
            ASSERT_NE(pAction, nullptr) << strText.toStdString();
            pAction->trigger();
        }

        // googletest builds a new fixture for each test, and members outlive TearDown, so the
        // folder still exists when the store is cleared.
        CTempFolder m_folder;
};

// Reads the viewport margins, which the text view keeps protected.
class CMarginReadingConsole : public CConsoleView
{
    public:
        using QAbstractScrollArea::viewportMargins;
};

// -1 stands for "not called". The callback has no context argument, so the code is handed over in
// a namespace variable.
int g_nConsoleExitCode = -1;
// Returns instead of ending the process, so UpdateConsole comes back and the test can look at the
// view afterwards.
void RecordConsoleExit(int nCode)
{
    g_nConsoleExitCode = nCode;
}

// Equal pixels collapse in the set: an empty image gives 0, an evenly filled pane 1, and text on a
// background at least 2.
int CountConsoleColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}
} // namespace

TEST_F(ConsoleViewWidget, StartsReadOnlyUnwrappedWithItsNameSizeMarginsAndPrintingState)
{
    CMarginReadingConsole view;
    EXPECT_EQ(view.objectName(), "Console");
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.minimumSize(), QSize(275, 100));
    EXPECT_EQ(view.viewportMargins(), QMargins(8, 0, 0, 0));
    EXPECT_EQ(view.lineWrapMode(), QTextEdit::NoWrap);

    const SConsolePrintState& state = view.GetPrintState();
    EXPECT_TRUE(state.m_bPendingLineBreak);
    EXPECT_TRUE(state.m_strHtml.empty() && state.m_strTag.empty() && state.m_strAlertLine.empty());
    EXPECT_FALSE(state.m_bInAlert || state.m_bBold || state.m_bUnderline || state.m_bItalic || state.m_bInTag ||
                 state.m_bFatal);
    EXPECT_EQ(state.m_nIndent + state.m_nWarningCount + state.m_nErrorCount, 0);
    // A new view has no refresh queued: the timer is set to fire once per start and has not been
    // started.
    EXPECT_TRUE(view.GetRefreshTimer().isSingleShot());
    EXPECT_FALSE(view.GetRefreshTimer().isActive());
}

TEST_F(ConsoleViewWidget, WordWrapIsStoredAndTakenByTheNextView)
{
    {
        // This view is gone before the second one is made, so the second can learn of the wrap
        // only from the store.
        CConsoleView view;
        TriggerConsoleAction(view, "Word wrap");
        EXPECT_EQ(view.lineWrapMode(), QTextEdit::WidgetWidth);
    }
    EXPECT_EQ(QSettings().value("Console/WordWrap").toInt(), 1);
    CConsoleView wrapped;
    EXPECT_EQ(wrapped.lineWrapMode(), QTextEdit::WidgetWidth);
    std::unique_ptr<QMenu> pMenu(wrapped.CreateContextMenu());
    QAction* pWrap = FindConsoleAction(*pMenu, "Word wrap");
    ASSERT_NE(pWrap, nullptr);
    EXPECT_TRUE(pWrap->isCheckable() && pWrap->isChecked());
    pWrap->trigger(); // off again
    EXPECT_EQ(QSettings().value("Console/WordWrap").toInt(), 0);
    EXPECT_EQ(wrapped.lineWrapMode(), QTextEdit::NoWrap);
}

TEST_F(ConsoleViewWidget, UpdateShowsTheHtmlBufferWithTheCursorAtTheEnd)
{
    CConsoleView view;
    view.resize(300, 120);
    // Fills the buffer directly and refreshes by hand, so neither printing nor the timer plays a
    // part.
    view.GetPrintState().m_strHtml = "<b>Hi</b>";
    view.UpdateConsole();

    EXPECT_EQ(view.toPlainText(), "Hi");
    QTextCursor cursor(view.document());
    // charFormat() describes the character before the cursor, so position 1 reads the format of
    // the "H".
    cursor.setPosition(1);
    EXPECT_GE(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(view.textCursor().atEnd());

    view.show();
    const QImage image = view.grab().toImage();
    EXPECT_FALSE(SaveTestArtifact(image).isEmpty());
    EXPECT_GT(CountConsoleColours(image), 1) << "the text is drawn";
    EXPECT_TRUE(m_sysApp.GetMessageBoxes().empty());
}

TEST_F(ConsoleViewWidget, LongLastLineKeepsTheLinesStartingAtTheLeftWithTheNewestInView)
{
    CConsoleView view;
    view.resize(300, 120);
    view.show();
    std::string strHtml;
    // Twenty short lines and a long one are too much for a pane 120 pixels high, so it has to
    // scroll both ways.
    for (int i = 0; i < 20; ++i)
        strHtml += "line " + std::to_string(i) + "<br/>";
    strHtml += "[WARNING] Texture [/a/very/long/folder/name/that/does/not/fit/into/the/pane/leaf.png] failed to load";
    view.GetPrintState().m_strHtml = strHtml;
    view.UpdateConsole();

    // With a maximum of 0 the next check would hold for any view, so the test stops here if the
    // line happens to fit.
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0) << "the last line is wider than the view";
    // The text cursor stands at the far end of the wide line, and yet the view must not have
    // scrolled sideways to it.
    EXPECT_EQ(view.horizontalScrollBar()->value(), view.horizontalScrollBar()->minimum());
    const QRect cursorRect = view.cursorRect();
    EXPECT_GT(view.verticalScrollBar()->value(), 0);
    // cursorRect() is in viewport coordinates, so lying between 0 and the viewport's height means
    // visible.
    EXPECT_TRUE(cursorRect.top() >= 0 && cursorRect.bottom() <= view.viewport()->height())
        << "the newest line is in view";
    EXPECT_TRUE(view.textCursor().atEnd());
}

TEST_F(ConsoleViewWidget, ClearEmptiesTheBufferAndTheView)
{
    CConsoleView view;
    view.GetPrintState().m_strHtml = "one<br/>two";
    view.UpdateConsole();
    ASSERT_FALSE(view.toPlainText().isEmpty());
    TriggerConsoleAction(view, "Clear");
    // The buffer has to go along with the text, or the next UpdateConsole would bring the old
    // lines back.
    EXPECT_TRUE(view.GetPrintState().m_strHtml.empty());
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST_F(ConsoleViewWidget, SaveWritesThePlainTextAsUtf8OrPrintsAnError)
{
    CConsoleView view;
    // The literal is split after \x9F because a hex escape takes in all hex digits that follow,
    // and "e" is one. The bytes are the UTF-8 form of "Grüße".
    view.GetPrintState().m_strHtml = "<b>Gr\xC3\xBC\xC3\x9F" "e</b><br/>line two";
    view.UpdateConsole();
    const QString strFile = m_folder.FilePath("console.txt");
    view.SetSaveChooser([&](QWidget*) { return strFile; });
    TriggerConsoleAction(view, "Save...");
    // The bold tags are gone, the <br/> is a single line feed and nothing is added at the end.
    EXPECT_EQ(CTempFolder::ReadFile(strFile), QByteArray("Gr\xC3\xBC\xC3\x9F" "e\nline two"));
    EXPECT_TRUE(m_sysApp.GetPrints().empty());

    // Cancelled: nothing written, nothing printed.
    view.SetSaveChooser([](QWidget*) { return QString(); });
    view.SlotSave();
    EXPECT_TRUE(m_sysApp.GetPrints().empty());

    // The folder "missing" is never created, so the file cannot be opened for writing.
    view.SetSaveChooser([&](QWidget*) { return m_folder.FilePath("missing/console.txt"); });
    view.SlotSave();
    ASSERT_EQ(m_sysApp.GetPrints().size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this asks whether the print
    // starts with the tag.
    EXPECT_EQ(m_sysApp.GetPrints()[0].rfind("<error>", 0), 0u) << m_sysApp.GetPrints()[0];
}

TEST_F(ConsoleViewWidget, FatalFlagTellsTheUserAndEndsWithCodeOne)
{
    CConsoleView view;
    const CConsoleView::ExitFunction pfnPrevious = CConsoleView::SetExitFunction(&RecordConsoleExit);
    g_nConsoleExitCode = -1;
    view.GetPrintState().m_strHtml = "<b>last words</b>";
    view.GetPrintState().m_bFatal = true;
    view.UpdateConsole();
    // Put back before the ASSERT below, which may leave the test, so that a failure does not carry
    // the recorder into other tests.
    CConsoleView::SetExitFunction(pfnPrevious);

    EXPECT_EQ(view.toPlainText(), "last words") << "the text is shown before the box";
    EXPECT_EQ(g_nConsoleExitCode, 1);
    const std::vector<CRecordingSysApp::SMessageBox> vecBoxes = m_sysApp.GetMessageBoxes();
    ASSERT_EQ(vecBoxes.size(), 1u);
    EXPECT_EQ(vecBoxes[0].m_strKind, "error");
    EXPECT_EQ(vecBoxes[0].m_strText, "A fatal error has occured");
    EXPECT_EQ(vecBoxes[0].m_nButtons, 1); // Ok
}

TEST_F(ConsoleViewWidget, FatalFlagEndsTheProcess)
{
    // In this style the child process starts the test program anew and runs this test up to the
    // statement, instead of going on from a forked copy of a process that may have Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No exit function is set here, so the view's own one must end the child process with code 1.
    EXPECT_EXIT(
        {
            CConsoleView view;
            view.GetPrintState().m_bFatal = true;
            view.UpdateConsole();
        },
        ::testing::ExitedWithCode(1), "");
}
