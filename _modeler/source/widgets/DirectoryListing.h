#pragma once
// What the thumbnail browser decides about its items without any widget: which file names a filter lists,
// which items a search keeps, and the six sort orders. The scanner thread and the browser share the entry record.
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <vector>

class CSearchExpression;

// One file or folder found by a scan.
struct SDirectoryEntry
{
        QString m_strPath; // absolute
        QString m_strName; // the file name with its extension
        bool m_bFolder = false;
        qint64 m_nSize = 0;
        QDateTime m_dateModified;
};

// The search fields in the order of the browser's flags.
enum EDirectorySearchField : int
{
    eSearchFilename = 0,
    eSearchNames,
    eSearchScientificNames,
    eSearchSpeciesCategories,
    eSearchModelCategories,
    eSearchBiome,
    eSearchHeight,
    eSearchTags,
    eSearchAuthor,
    eSearchDescription,
    eSearchFieldCount,
};

// The key of the model information a search field reads; null for the file name.
const char* DirectorySearchFieldKey(int eField);

// The patterns of a file-dialog filter as wildcard matchers of whole file names, any case. An empty filter, or
// one without patterns, gives none: every file is listed.
std::vector<QRegularExpression> CompileNameFilter(const QString& strFilter);
// Whether a file of that name is listed.
bool NameFilterAccepts(const std::vector<QRegularExpression>& vecPatterns, const QString& strFileName);

// Whether an item stays visible under a compiled search: the expression matches at least one enabled field. The
// file name field reads the name without its last extension, with every "_" read as a blank and outer blanks
// trimmed; the other fields read the model information (null or without the key: no match on that field).
bool DirectoryItemMatchesSearch(const CSearchExpression& expression, const bool abFields[eSearchFieldCount],
                                const QString& strFileName, const std::map<std::string, std::string>* pInfo);

// The sort orders by index: 0 "Name Desc", 1 "Name Asc", 2 "Size Desc", 3 "Size Asc", 4 "Modified Desc",
// 5 "Modified Asc". Folders come before files in every order; ties fall back to the name, then the path, so
// the order is total.
bool IsDirectoryEntryBefore(const SDirectoryEntry& a, const SDirectoryEntry& b, int nSort);
