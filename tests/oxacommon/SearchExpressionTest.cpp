#include "SearchExpression.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace
{
struct SSearchCase
{
        const char* szExpression;
        const char* szName;
        bool bMatches;
};

void ExpectMatches(const SSearchCase* pCases, size_t nCount, bool bCaseSensitive)
{
    for (size_t i = 0; i < nCount; ++i)
    {
        const SSearchCase& c = pCases[i];
        QRegularExpression expression = CompileSearchExpression(QString::fromUtf8(c.szExpression), bCaseSensitive);
        ASSERT_TRUE(expression.isValid()) << c.szExpression << ": " << expression.errorString().toStdString();
        EXPECT_EQ(expression.match(QString::fromUtf8(c.szName)).hasMatch(), c.bMatches)
            << "expression [" << c.szExpression << "] name [" << c.szName << "] pattern ["
            << expression.pattern().toStdString() << "]";
    }
}
} // namespace

TEST(CompileSearchExpression, MatchesNamesAsDocumented)
{
    const SSearchCase aCases[] = {
        // Terms match anywhere in any letter case.
        {"leaf", "Leaf Mesh", true},
        {"leaf", "big leaf", true},
        {"leaf", "Branch", false},
        // "=" asks for the whole name in any case, "==" for the whole name exactly.
        {"=leaf", "Leaf", true},
        {"=leaf", "Leaf Mesh", false},
        {"==Leaf", "Leaf", true},
        {"==Leaf", "leaf", false},
        {" = leaf ", "LEAF", true},
        // Wildcards never cross a slash.
        {"br*ch", "branch", true},
        {"br*ch", "br/anch", false},
        {"br?nch", "branch", true},
        {"br?nch", "br/nch", false},
        // Negation needs a non-empty name without the term.
        {"!cap", "branch", true},
        {"!cap", "cap", false},
        {"!cap", "", false},
        {"!!cap", "cap", true},
        // Both or either term, in any order.
        {"bark&leaf", "leaf of bark", true},
        {"bark&leaf", "leaf", false},
        {"bark|leaf", "leaf", true},
        {"bark|leaf", "frond", false},
        // Quotes make operators and wildcards literal; typographic quotes count as quotes.
        {"\"a|b\"", "xa|by", true},
        {"\"a|b\"", "a", false},
        {"\"a|b\"", "b", false},
        {"\xE2\x80\x9C"
         "a*b"
         "\xE2\x80\x9D",
         "a*b", true},
        {"\xE2\x80\x9C"
         "a*b"
         "\xE2\x80\x9D",
         "axb", false},
        // Regular-expression characters outside quotes are literal.
        {"v1.2", "v1.2", true},
        {"v1.2", "v1x2", false},
        {"a+b^c$", "a+b^c$", true},
        // A blank belongs to the term.
        {"leaf mesh", "Leaf Mesh 2", true},
        {"leaf mesh", "leafmesh", false},
        {"leaf mesh", "mesh leaf", false},
        // Empty expressions and empty groups match every name.
        {"", "anything", true},
        {"()", "anything", true},
        {"()", "", true},
        // Negated groups, and groups without an operator combined with more terms.
        {"!(cap|fin)", "branch", true},
        {"!(cap|fin)", "fin", false},
        {"(bark)&leaf", "leaf", false},
        {"(bark)&leaf", "bark leaf", true},
        {"leaf&(bark)", "bark", false},
        {"(bark)|leaf", "leaf", true},
        // Operators group from the right: a | b & c is a | (b & c).
        {"a|b&c", "a", true},
        {"a|b&c", "b", false},
        {"a|b&c", "bc", true},
        // Nothing is lost from incomplete input.
        {"(bark|leaf", "leaf", true},
        {"bark&(leaf", "leaf", false},
        {"bark&(leaf", "bark leaf", true},
        {"bark (leaf)", "bark", false},
        {"bark (leaf)", "leaf bark", true},
        {"leaf&", "leaf", true},
        {"leaf)", "leaf", true},
    };
    ExpectMatches(aCases, std::size(aCases), false);
}

TEST(CompileSearchExpression, EachTermKeepsItsOwnCaseMode)
{
    // Even a case-sensitive search matches plain terms in any case; only "==" is exact.
    const SSearchCase aCases[] = {
        {"leaf", "LEAF", true},
        {"==Leaf", "leaf", false},
        {"==Leaf", "Leaf", true},
    };
    ExpectMatches(aCases, std::size(aCases), true);
}
