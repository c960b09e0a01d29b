#pragma once
// Name searches typed by users: every character is literal except the wildcards * and ? (never matching
// "/"), quotes, leading "=" (whole name, any case) or "==" (whole name, exact case), and the operators
// ! & | with parentheses. The expression compiles into one regular expression that a name matches
// anywhere; an empty expression matches every name.
// An expression that cannot be used (longer than 4096 characters, or nested past what the regular-expression
// engine accepts) gives an invalid regular expression, which the caller must not match with, and the reason,
// starting "Invalid expression", in *pstrError; on success *pstrError is cleared.
class QRegularExpression;
class QString;

QRegularExpression CompileSearchExpression(const QString& strExpression, bool bCaseSensitive,
                                           QString* pstrError = nullptr);
