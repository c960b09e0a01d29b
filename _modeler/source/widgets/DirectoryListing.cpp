#include "widgets/DirectoryListing.h"

#include "oxacommon/SearchExpression.h"
#include "widgets/InterfaceTexts.h"

namespace
{
constexpr const char* c_aszDirectorySearchKeys[eSearchFieldCount] = {
    nullptr,       "Names", "ScientificNames", "SpeciesCategories", "ModelCategories", "Biome", "Height", "Tags",
    "Author",      "Description",
};

int CompareDirectoryEntryNames(const SDirectoryEntry& a, const SDirectoryEntry& b)
{
    const int nCompare = a.m_strName.compare(b.m_strName, Qt::CaseInsensitive);
    return nCompare != 0 ? nCompare : a.m_strPath.compare(b.m_strPath);
}
} // namespace

const char* DirectorySearchFieldKey(int eField)
{
    return eField >= 0 && eField < eSearchFieldCount ? c_aszDirectorySearchKeys[eField] : nullptr;
}

std::vector<QRegularExpression> CompileNameFilter(const QString& strFilter)
{
    std::vector<QRegularExpression> vecPatterns;
    for (const QString& strPattern : FileFilterPatterns(strFilter))
    {
        // Wildcards only: the rest of a pattern is literal, and a "/" can never be part of a file name.
        QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(strPattern),
                                   QRegularExpression::CaseInsensitiveOption);
        if (pattern.isValid())
            vecPatterns.push_back(std::move(pattern));
    }
    return vecPatterns;
}

bool NameFilterAccepts(const std::vector<QRegularExpression>& vecPatterns, const QString& strFileName)
{
    if (vecPatterns.empty())
        return true;
    for (const QRegularExpression& pattern : vecPatterns)
        if (pattern.match(strFileName).hasMatch())
            return true;
    return false;
}

bool DirectoryItemMatchesSearch(const CSearchExpression& expression, const bool abFields[eSearchFieldCount],
                                const QString& strFileName, const std::map<std::string, std::string>* pInfo)
{
    if (abFields[eSearchFilename])
    {
        const qsizetype nDot = strFileName.lastIndexOf('.');
        QString strBase = nDot > 0 ? strFileName.left(nDot) : strFileName;
        strBase.replace('_', ' ');
        if (expression.Matches(strBase.trimmed()))
            return true;
    }
    if (pInfo == nullptr)
        return false;
    for (int eField = eSearchNames; eField < eSearchFieldCount; ++eField)
    {
        if (!abFields[eField])
            continue;
        const auto it = pInfo->find(c_aszDirectorySearchKeys[eField]);
        if (it != pInfo->end() && expression.Matches(QString::fromStdString(it->second)))
            return true;
    }
    return false;
}

bool IsDirectoryEntryBefore(const SDirectoryEntry& a, const SDirectoryEntry& b, int nSort)
{
    if (a.m_bFolder != b.m_bFolder)
        return a.m_bFolder;
    int nCompare = 0;
    switch (nSort)
    {
        case 0:
            return CompareDirectoryEntryNames(a, b) > 0;
        case 2:
        case 3:
            nCompare = a.m_nSize < b.m_nSize ? -1 : (a.m_nSize > b.m_nSize ? 1 : 0);
            break;
        case 4:
        case 5:
            nCompare = a.m_dateModified < b.m_dateModified ? -1 : (b.m_dateModified < a.m_dateModified ? 1 : 0);
            break;
        default:
            return CompareDirectoryEntryNames(a, b) < 0;
    }
    if (nCompare == 0)
        return CompareDirectoryEntryNames(a, b) < 0;
    // Even indices are the descending orders.
    return nSort % 2 == 0 ? nCompare > 0 : nCompare < 0;
}
