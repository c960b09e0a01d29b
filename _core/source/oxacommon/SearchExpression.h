#pragma once
// Name searches typed by users: every character is literal except the wildcards * and ? (never matching
// "/"), quotes, leading "=" (whole name, any case) or "==" (whole name, exact case), and the operators
// ! & | with parentheses. The expression compiles into one regular expression that a name matches
// anywhere; an empty expression matches every name.
class QRegularExpression;
class QString;

QRegularExpression CompileSearchExpression(const QString& strExpression, bool bCaseSensitive);
