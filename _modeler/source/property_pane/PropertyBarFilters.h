#pragma once
// The rules of the property pane's filters and favourites: which display names a filter text lets through, and
// how a favourites filter (the favourite display names joined by '|') grows and shrinks.
#include <QRegularExpression>
#include <string>

// A filter text applied to display names. A name passes when the text is empty, when the name is empty, when the
// text contains the whole name, or when the text as a case-insensitive regular expression matches somewhere in
// the name. A text that is no valid expression lets only the names through that it contains.
class CPropertyFilter
{
    public:
        explicit CPropertyFilter(const std::string& strFilter);
        bool Passes(const std::string& strDisplayName) const;

    private:
        std::string m_strFilter;
        QRegularExpression m_expression;
};

// The favourites filter with one more name: unchanged when the name is empty or already contained in the filter
// (a listed name, or part of one); otherwise "|" and the name are appended and trailing '|' removed.
std::string AddFavoriteToFilter(const std::string& strFilter, const std::string& strName);
// The favourites filter without the first entry equal to the name (entries split at '|' and joined again);
// unchanged when the name is not listed.
std::string RemoveFavoriteFromFilter(const std::string& strFilter, const std::string& strName);
