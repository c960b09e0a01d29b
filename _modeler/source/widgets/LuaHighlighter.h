#pragma once
// CLuaHighlighter: colours Lua source in a text document: keywords, strings (quoted, and long brackets
// "[[ ... ]]", "[==[ ... ]==]" that may span lines), numbers, and comments ("--" to the end of the line, and
// long comments "--[[ ... ]]" across lines). What a line ends inside of is kept in the block state, so the next
// line continues it.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class CLuaHighlighter : public QSyntaxHighlighter
{
    public:
        explicit CLuaHighlighter(QTextDocument* pDocument);

        const QTextCharFormat& KeywordFormat() const { return m_keywordFormat; }
        const QTextCharFormat& StringFormat() const { return m_stringFormat; }
        const QTextCharFormat& NumberFormat() const { return m_numberFormat; }
        const QTextCharFormat& CommentFormat() const { return m_commentFormat; }

        // Block states: -1 (Qt's default) or c_nStateNone after a line that ends outside any long bracket;
        // c_nStateLongComment + level or c_nStateLongString + level inside one, level being the number of "="
        // of its brackets.
        static constexpr int c_nStateNone = 0;
        static constexpr int c_nStateLongComment = 1000;
        static constexpr int c_nStateLongString = 2000;

    protected:
        void highlightBlock(const QString& strText) override;

    private:
        // The end (one past the closing bracket) of the long bracket of that level that closes at or after
        // nFrom, or -1 when the line does not close it.
        static int FindLongBracketEnd(const QString& strText, int nFrom, int nLevel);
        // The level of a long bracket opening at nAt ("[", any number of "=", "["), or -1 when none opens there.
        static int LongBracketLevel(const QString& strText, int nAt);

        QTextCharFormat m_keywordFormat;
        QTextCharFormat m_stringFormat;
        QTextCharFormat m_numberFormat;
        QTextCharFormat m_commentFormat;
};
