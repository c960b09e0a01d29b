// The shader error dialog: the line a compiler message names, selected in the shown source; no source box
// without a source; the answers of Retry and of closing. Each form is kept as a screenshot.
#include "TestArtifacts.h"
#include "tool_dialogs/ShaderErrorDialog.h"
#include "widgets/CodeEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
// Joined without a trailing break, the text has exactly nLines blocks, and each names its own
// number counted from 1.
QString NumberedLines(int nLines)
{
    QStringList listLines;
    for (int i = 1; i <= nLines; ++i)
        listLines << QString("line %1;").arg(i);
    return listLines.join('\n');
}

TEST(ShaderErrorDialogWidget, TheLineOfACompilerMessage)
{
    // In the first two messages the line is the second number: 17 after the 0, and 12 between the
    // 0 and the 3. A single number counts when it ends the message, not when it begins it. -1
    // stands for no line found.
    const struct
    {
            const char* szMessage;
            int nLine;
    } aCases[] = {
        {"0(17) : error C0000: syntax error", 17},
        {"Failed to compile fragment shader: 0:12(3): error: `x' undeclared", 12},
        {"only one number 5", 5},
        {"5 is not at the end", -1},
        {"Failed to read [/tmp/x/vs.fx]\n", -1},
        {"Could not find uniform location \"CB\" in linked program.", -1},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CShaderErrorDialog::FindLineNumber(c.szMessage), c.nLine) << c.szMessage;
}

TEST(ShaderErrorDialogWidget, TheNamedLineIsSelectedInTheSource)
{
    CShaderErrorDialog dialog("0(17) : error C0000: syntax error", NumberedLines(30));
    EXPECT_EQ(dialog.objectName(), "CShaderErrorDialog");
    EXPECT_EQ(dialog.windowTitle(), "Shader Error");
    EXPECT_EQ(dialog.m_pError->text(), "0(17) : error C0000: syntax error");
    EXPECT_TRUE(dialog.m_pDetails->isReadOnly());
    EXPECT_EQ(dialog.m_pDetails->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(dialog.m_pDetails->textCursor().blockNumber(), 16);
    // The selection stops before the line break; a selected break would show up in the text as a
    // paragraph separator.
    EXPECT_EQ(dialog.m_pDetails->textCursor().selectedText(), "line 17;");
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.m_pDetailsBox->isHidden());
    EXPECT_FALSE(SaveTestArtifact(dialog.grab().toImage()).isEmpty());
    dialog.hide();

    // A line beyond the source selects its last line, a line 0 its first.
    CShaderErrorDialog beyond("0(99) : error", NumberedLines(30));
    EXPECT_EQ(beyond.m_pDetails->textCursor().selectedText(), "line 30;");
    CShaderErrorDialog before("0(0) : error", NumberedLines(30));
    EXPECT_EQ(before.m_pDetails->textCursor().selectedText(), "line 1;");
}

TEST(ShaderErrorDialogWidget, ShownTheSelectedLineIsCentredAndTheSourceScrolledLeft)
{
    // Long lines, so that a cursor at a line's end would scroll the view to the right.
    QStringList listLines;
    for (int i = 1; i <= 300; ++i)
        listLines << QString("line %1; ").arg(i) + QString(200, 'x');
    for (int nLine : {250, 3, 150})
    {
        SCOPED_TRACE(nLine);
        CShaderErrorDialog dialog(QString("0(%1) : error C0000: syntax error").arg(nLine), listLines.join('\n'));
        dialog.show();
        // Before the window is exposed its layout and view size may not be final, so scroll
        // positions are checked only after this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.m_pDetails->textCursor().blockNumber(), nLine - 1);
        // cursorRect() is in viewport coordinates, so it can be compared directly with the
        // viewport's rectangle.
        const QRect rectCursor = dialog.m_pDetails->cursorRect();
        const QRect rectView = dialog.m_pDetails->viewport()->rect();
        EXPECT_GE(rectCursor.top(), rectView.top());
        EXPECT_LE(rectCursor.bottom(), rectView.bottom());
        // Away from the source's ends the line sits in the middle of the view, not at an edge.
        if (nLine != 3)
        {
            // The view height need not be a whole number of lines, so being off by up to one line
            // height still counts as centred.
            EXPECT_LE(std::abs(rectCursor.center().y() - rectView.center().y()), rectCursor.height());
        }
        // A range above 0 shows the lines are wider than the view; without it the scroll value
        // would be 0 anyway.
        EXPECT_GT(dialog.m_pDetails->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(dialog.m_pDetails->horizontalScrollBar()->value(), 0);
        if (nLine == 250)
        {
            EXPECT_FALSE(SaveTestArtifact(dialog.grab().toImage(), "line250").isEmpty());
        }
    }
}

TEST(ShaderErrorDialogWidget, WithoutASourceTheSourceBoxIsHidden)
{
    CShaderErrorDialog dialog("Could not find uniform location \"CB\" in linked program.", QString());
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.m_pDetailsBox->isHidden());
    EXPECT_TRUE(dialog.m_pError->isVisible());
    EXPECT_FALSE(SaveTestArtifact(dialog.grab().toImage()).isEmpty());
}

TEST(ShaderErrorDialogWidget, RetryAnswersOneAndClosingTwo)
{
    CShaderErrorDialog retry("0(3) : error", NumberedLines(5));
    // Run() blocks until the dialog is answered, so the click is queued first and happens once
    // Run() handles events.
    QTimer::singleShot(0, &retry, [&] { retry.buttonBox->button(QDialogButtonBox::Retry)->click(); });
    EXPECT_EQ(retry.Run(), 1);

    CShaderErrorDialog abort("0(3) : error", NumberedLines(5));
    QTimer::singleShot(0, &abort, [&] { abort.buttonBox->button(QDialogButtonBox::Abort)->click(); });
    EXPECT_EQ(abort.Run(), 2);

    CShaderErrorDialog closed("0(3) : error", QString());
    QTimer::singleShot(0, &closed, [&] { closed.close(); });
    // Closing the window gives the same answer as Abort, here also with no source shown.
    EXPECT_EQ(closed.Run(), 2);
}
} // namespace
