#include "SearchExpression.h"

#include <QRegularExpression>
#include <QString>
#include <vector>

namespace
{
// Matches any name, empty or not: the operand of an empty group.
const QString c_strMatchAnything = QStringLiteral("[^/]*");

// The compiler works like a shunting yard without precedence: terms become operands, operators wait on
// their stack until a ")" or the end of the expression reduces them, most recent first.
class CSearchCompiler
{
    public:
        void Read(const QString& strExpression);
        QString Pattern();

    private:
        void PushSearchTerm();
        void ApplySearchNegations();
        // Combines the operands of the innermost group and removes its "(", when a group is open.
        void ReduceSearchOperators();
        qsizetype GroupBase() const { return m_vecGroupBases.empty() ? 0 : m_vecGroupBases.back(); }

        QString m_strTerm;
        std::vector<QString> m_vecOperands;
        std::vector<QChar> m_vecOperators;
        // For every "(" on the operator stack, the number of operands below its group: a group only combines
        // operands of its own, and one that produced none matches anything.
        std::vector<qsizetype> m_vecGroupBases;
        bool m_bQuoting = false;
};

// A pattern that a name matches when it matches both operands.
QString AllOf(const QString& strA, const QString& strB)
{
    return QStringLiteral("(?=.*") + strA + QStringLiteral(")(?=.*") + strB + QStringLiteral(")");
}

bool IsQuote(QChar c)
{
    return c == QLatin1Char('"') || c.category() == QChar::Punctuation_InitialQuote ||
           c.category() == QChar::Punctuation_FinalQuote;
}

void CSearchCompiler::Read(const QString& strExpression)
{
    static const QString c_strQuotedSpecials = QStringLiteral("$()*+.?[\\^{|");
    static const QString c_strPlainSpecials = QStringLiteral("$+.[\\^{");
    for (QChar c : strExpression)
    {
        if (IsQuote(c))
        {
            m_bQuoting = !m_bQuoting;
            continue;
        }
        if (m_bQuoting)
        {
            if (c_strQuotedSpecials.contains(c))
                m_strTerm += QLatin1Char('\\');
            m_strTerm += c;
            continue;
        }
        switch (c.unicode())
        {
        case '!':
        case '&':
        case '|':
        case '(':
            PushSearchTerm();
            m_vecOperators.push_back(c);
            if (c == QLatin1Char('('))
                m_vecGroupBases.push_back(static_cast<qsizetype>(m_vecOperands.size()));
            break;
        case ')':
            PushSearchTerm();
            ReduceSearchOperators();
            break;
        case '*':
            m_strTerm += QStringLiteral("[^/]*");
            break;
        case '?':
            m_strTerm += QStringLiteral("[^/]");
            break;
        default:
            if (c_strPlainSpecials.contains(c))
                m_strTerm += QLatin1Char('\\');
            m_strTerm += c;
            break;
        }
    }
    PushSearchTerm();
    // Groups left open end with the expression.
    do
        ReduceSearchOperators();
    while (!m_vecOperators.empty());
}

QString CSearchCompiler::Pattern()
{
    return m_vecOperands.empty() ? QString() : m_vecOperands.front();
}

void CSearchCompiler::PushSearchTerm()
{
    QString strTerm = m_strTerm.trimmed();
    m_strTerm.clear();
    int nEquals = 0;
    while (strTerm.startsWith(QLatin1Char('=')))
    {
        strTerm.remove(0, 1);
        ++nEquals;
    }
    strTerm = strTerm.trimmed();
    if (strTerm.isEmpty())
        return;
    if (nEquals == 0)
        m_vecOperands.push_back(QStringLiteral("(?i:") + strTerm + QStringLiteral(")"));
    else if (nEquals == 1)
        m_vecOperands.push_back(QStringLiteral("^(?i:") + strTerm + QStringLiteral(")$"));
    else
        m_vecOperands.push_back(QStringLiteral("^(?-i:") + strTerm + QStringLiteral(")$"));
    ApplySearchNegations();
}

void CSearchCompiler::ApplySearchNegations()
{
    int nCount = 0;
    while (!m_vecOperators.empty() && m_vecOperators.back() == QLatin1Char('!'))
    {
        m_vecOperators.pop_back();
        ++nCount;
    }
    if (nCount % 2 == 1 && !m_vecOperands.empty())
        m_vecOperands.back() = QStringLiteral("^(?!.*") + m_vecOperands.back() + QStringLiteral(").");
}

void CSearchCompiler::ReduceSearchOperators()
{
    const qsizetype nBase = GroupBase();
    auto nGroupOperands = [&]() { return static_cast<qsizetype>(m_vecOperands.size()) - nBase; };
    auto popOperand = [&]() {
        QString strOperand = m_vecOperands.back();
        m_vecOperands.pop_back();
        return strOperand;
    };
    while (!m_vecOperators.empty() && m_vecOperators.back() != QLatin1Char('('))
    {
        QChar cOperator = m_vecOperators.back();
        m_vecOperators.pop_back();
        // A binary operator short of operands, and a "!" with nothing after it, are dropped.
        if (nGroupOperands() < 2 || cOperator == QLatin1Char('!'))
            continue;
        QString strA = popOperand();
        QString strB = popOperand();
        if (cOperator == QLatin1Char('&'))
            m_vecOperands.push_back(AllOf(strA, strB));
        else
            m_vecOperands.push_back(QStringLiteral("(") + strA + QStringLiteral("|") + strB + QStringLiteral(")"));
    }
    // Terms side by side without an operator between them must all occur, so that none is lost.
    while (nGroupOperands() >= 2)
    {
        QString strA = popOperand();
        QString strB = popOperand();
        m_vecOperands.push_back(AllOf(strA, strB));
    }
    if (!m_vecOperators.empty())
    {
        m_vecOperators.pop_back();
        m_vecGroupBases.pop_back();
        if (nGroupOperands() == 0)
            m_vecOperands.push_back(c_strMatchAnything);
    }
    ApplySearchNegations();
}
} // namespace

QRegularExpression CompileSearchExpression(const QString& strExpression, bool bCaseSensitive)
{
    CSearchCompiler compiler;
    compiler.Read(strExpression);
    QRegularExpression expression(compiler.Pattern(), bCaseSensitive ? QRegularExpression::NoPatternOption
                                                                     : QRegularExpression::CaseInsensitiveOption);
    expression.optimize();
    return expression;
}
