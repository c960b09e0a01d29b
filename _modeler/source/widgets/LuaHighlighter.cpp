#include "widgets/LuaHighlighter.h"

#include <QSet>

namespace
{
bool IsLuaKeyword(const QString& strWord)
{
    static const QSet<QString> s_setKeywords = {
        "and",  "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "goto", "if",
        "in",   "local", "nil", "not",  "or",     "repeat", "return", "then", "true",    "until", "while",
    };
    return s_setKeywords.contains(strWord);
}

bool IsLuaIdentifierStart(QChar c)
{
    return c.isLetter() || c == '_';
}

bool IsLuaIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}
} // namespace

CLuaHighlighter::CLuaHighlighter(QTextDocument* pDocument) : QSyntaxHighlighter(pDocument)
{
    m_keywordFormat.setForeground(QColor("#569cd6"));
    m_keywordFormat.setFontWeight(QFont::Bold);
    m_stringFormat.setForeground(QColor("#ce9178"));
    m_numberFormat.setForeground(QColor("#b5cea8"));
    m_commentFormat.setForeground(QColor("#6a9955"));
    m_commentFormat.setFontItalic(true);
}

int CLuaHighlighter::LongBracketLevel(const QString& strText, int nAt)
{
    if (nAt >= strText.size() || strText[nAt] != '[')
        return -1;
    int i = nAt + 1;
    while (i < strText.size() && strText[i] == '=')
        ++i;
    return i < strText.size() && strText[i] == '[' ? i - nAt - 1 : -1;
}

int CLuaHighlighter::FindLongBracketEnd(const QString& strText, int nFrom, int nLevel)
{
    const QString strClose = QStringLiteral("]") + QString(nLevel, '=') + QStringLiteral("]");
    const int nAt = static_cast<int>(strText.indexOf(strClose, nFrom));
    return nAt < 0 ? -1 : nAt + static_cast<int>(strClose.size());
}

void CLuaHighlighter::highlightBlock(const QString& strText)
{
    const int nLength = static_cast<int>(strText.size());
    setCurrentBlockState(c_nStateNone);
    int i = 0;

    // A long comment or string left open by the line before.
    const int nPrevious = previousBlockState();
    if (nPrevious >= c_nStateLongComment)
    {
        const bool bComment = nPrevious < c_nStateLongString;
        const int nLevel = nPrevious - (bComment ? c_nStateLongComment : c_nStateLongString);
        const QTextCharFormat& format = bComment ? m_commentFormat : m_stringFormat;
        const int nEnd = FindLongBracketEnd(strText, 0, nLevel);
        if (nEnd < 0)
        {
            setFormat(0, nLength, format);
            setCurrentBlockState(nPrevious);
            return;
        }
        setFormat(0, nEnd, format);
        i = nEnd;
    }

    while (i < nLength)
    {
        const QChar c = strText[i];
        if (c == '-' && i + 1 < nLength && strText[i + 1] == '-')
        {
            const int nLevel = LongBracketLevel(strText, i + 2);
            if (nLevel < 0) // to the end of the line
            {
                setFormat(i, nLength - i, m_commentFormat);
                return;
            }
            const int nEnd = FindLongBracketEnd(strText, i + 4 + nLevel, nLevel);
            if (nEnd < 0)
            {
                setFormat(i, nLength - i, m_commentFormat);
                setCurrentBlockState(c_nStateLongComment + nLevel);
                return;
            }
            setFormat(i, nEnd - i, m_commentFormat);
            i = nEnd;
        }
        else if (c == '"' || c == '\'')
        {
            int j = i + 1;
            while (j < nLength && strText[j] != c)
                j += strText[j] == '\\' ? 2 : 1;
            const int nEnd = std::min(j + 1, nLength);
            setFormat(i, nEnd - i, m_stringFormat);
            i = nEnd;
        }
        else if (c == '[' && LongBracketLevel(strText, i) >= 0)
        {
            const int nLevel = LongBracketLevel(strText, i);
            const int nEnd = FindLongBracketEnd(strText, i + 2 + nLevel, nLevel);
            if (nEnd < 0)
            {
                setFormat(i, nLength - i, m_stringFormat);
                setCurrentBlockState(c_nStateLongString + nLevel);
                return;
            }
            setFormat(i, nEnd - i, m_stringFormat);
            i = nEnd;
        }
        else if (c.isDigit() || (c == '.' && i + 1 < nLength && strText[i + 1].isDigit()))
        {
            int j = i + 1;
            const bool bHex = c == '0' && j < nLength && (strText[j] == 'x' || strText[j] == 'X');
            if (bHex)
                ++j;
            while (j < nLength)
            {
                const QChar d = strText[j];
                const bool bExponent = bHex ? (d == 'p' || d == 'P') : (d == 'e' || d == 'E');
                if (bExponent && j + 1 < nLength && (strText[j + 1] == '+' || strText[j + 1] == '-'))
                    j += 2;
                else if (d.isDigit() || d == '.' || bExponent || (bHex && QString("abcdefABCDEF").contains(d)))
                    ++j;
                else
                    break;
            }
            setFormat(i, j - i, m_numberFormat);
            i = j;
        }
        else if (IsLuaIdentifierStart(c))
        {
            int j = i + 1;
            while (j < nLength && IsLuaIdentifierPart(strText[j]))
                ++j;
            if (IsLuaKeyword(strText.mid(i, j - i)))
                setFormat(i, j - i, m_keywordFormat);
            i = j;
        }
        else
        {
            ++i;
        }
    }
}
