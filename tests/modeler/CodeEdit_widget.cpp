// The code editor: Lua colouring across lines, Apply on Control+Return, Tab kept in the editor and the gutter of
// line numbers.
#include "TestArtifacts.h"
#include "widgets/CodeEdit.h"
#include "widgets/LuaHighlighter.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace
{
// The format the highlighter gave the character at a column of a line (an empty format when none).
QTextCharFormat FormatAt(const CCodeEdit& edit, int nLine, int nColumn)
{
    const QTextBlock block = edit.document()->findBlockByNumber(nLine);
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (nColumn >= range.start && nColumn < range.start + range.length)
            return range.format;
    return QTextCharFormat();
}

TEST(CodeEditWidget, LuaColouringFollowsCommentsAndStringsAcrossLines)
{
    CCodeEdit edit;
    const CLuaHighlighter& lua = *edit.GetHighlighter();
    edit.setPlainText("local x = 0x1F + 2.5e-3 -- note\n"
                      "--[[ first\n"
                      "second local\n"
                      "third ]] y = 1\n"
                      "s = \"-- not a comment\" .. 'it''s' -- real\n"
                      "t = [==[ long ]] still\n"
                      "end ]==] return t\n"
                      "localize = nil");
    const struct
    {
            int nLine;
            int nColumn;
            const QTextCharFormat* pFormat; // null: no format
    } aCases[] = {
        {0, 0, &lua.KeywordFormat()}, {0, 6, nullptr},               {0, 10, &lua.NumberFormat()},
        {0, 17, &lua.NumberFormat()}, {0, 25, &lua.CommentFormat()}, {1, 0, &lua.CommentFormat()},
        {2, 7, &lua.CommentFormat()}, {3, 0, &lua.CommentFormat()},  {3, 7, &lua.CommentFormat()},
        {3, 9, nullptr},              {3, 13, &lua.NumberFormat()},  {4, 8, &lua.StringFormat()},
        {4, 27, &lua.StringFormat()}, {4, 36, &lua.CommentFormat()}, {5, 4, &lua.StringFormat()},
        {5, 17, &lua.StringFormat()}, {6, 0, &lua.StringFormat()},   {6, 9, &lua.KeywordFormat()},
        {7, 0, nullptr},              {7, 11, &lua.KeywordFormat()},
    };
    for (const auto& test : aCases)
    {
        const QTextCharFormat format = FormatAt(edit, test.nLine, test.nColumn);
        if (test.pFormat == nullptr)
            EXPECT_FALSE(format.hasProperty(QTextFormat::ForegroundBrush)) << test.nLine << ":" << test.nColumn;
        else
            EXPECT_EQ(format, *test.pFormat) << test.nLine << ":" << test.nColumn;
    }
    // The line after the long comment ends outside it.
    EXPECT_EQ(edit.document()->findBlockByNumber(3).userState(), CLuaHighlighter::c_nStateNone);
    EXPECT_EQ(edit.document()->findBlockByNumber(1).userState(), CLuaHighlighter::c_nStateLongComment);
    EXPECT_EQ(edit.document()->findBlockByNumber(5).userState(), CLuaHighlighter::c_nStateLongString + 2);
}

TEST(CodeEditWidget, KeysApplyAndTabStayInTheEditor)
{
    // A second field that Tab would move the focus to.
    QWidget window;
    auto* pLayout = new QVBoxLayout(&window);
    auto* pEdit = new CCodeEdit(&window);
    auto* pOther = new QLineEdit(&window);
    pLayout->addWidget(pEdit);
    pLayout->addWidget(pOther);
    window.resize(300, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    CCodeEdit& edit = *pEdit;
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.lineWrapMode(), QPlainTextEdit::NoWrap);
    edit.setPlainText("x = 1");
    edit.moveCursor(QTextCursor::End);
    QSignalSpy spy(&edit, SIGNAL(Apply()));
    QTest::keyClick(&edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 1);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(edit.toPlainText(), "x = 1");
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(edit.blockCount(), 2);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(edit.toPlainText(), "x = 1\n\t");
    EXPECT_TRUE(edit.hasFocus());

    // Read-only, it still shows and takes no text.
    edit.setReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_EQ(edit.toPlainText(), "x = 1\n\t");
}

TEST(CodeEditWidget, GutterWidensWithTheLineNumbers)
{
    CCodeEdit edit;
    QStringList astrLines;
    for (int i = 0; i < 99; ++i)
        astrLines << QString("x%1 = %1").arg(i);
    edit.setPlainText(astrLines.join('\n'));
    edit.resize(320, 240);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit, 30000));
    const int nWidth99 = edit.LineNumberAreaWidth();
    EXPECT_EQ(edit.GetLineNumberArea()->width(), nWidth99);
    edit.appendPlainText("last = 100");
    ASSERT_EQ(edit.blockCount(), 100);
    const int nWidth100 = edit.LineNumberAreaWidth();
    EXPECT_EQ(nWidth100 - nWidth99, edit.fontMetrics().horizontalAdvance('9'));
    EXPECT_EQ(edit.GetLineNumberArea()->width(), nWidth100);

    // The gutter lies left of the text.
    EXPECT_LE(edit.GetLineNumberArea()->geometry().right(), edit.viewport()->geometry().left());
    QTest::qWait(30);
    const QImage grab = edit.grab().toImage();
    SaveTestArtifact(grab);
    // The gutter's background differs from the text area's.
    const QPoint ptGutter = edit.GetLineNumberArea()->geometry().topLeft() + QPoint(1, grab.height() - 10);
    const QPoint ptText = edit.viewport()->geometry().topRight() + QPoint(-3, grab.height() - 10);
    EXPECT_NE(grab.pixelColor(ptGutter), grab.pixelColor(ptText));
}
} // namespace
