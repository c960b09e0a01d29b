#include "geoexport/ExportValueList.h"

#include <charconv>

void CExportValueList::AddReal(double fValue)
{
    // to_chars writes what printf's "%.7g" writes in the "C" locale, without reading the process locale.
    char acNumber[40];
    const std::to_chars_result result =
        std::to_chars(acNumber, acNumber + sizeof(acNumber), fValue, std::chars_format::general, 7);
    m_strText.append(acNumber, result.ptr);
    m_strText.push_back(' ');
}

void CExportValueList::AddInt(int64_t nValue)
{
    char acNumber[24];
    const std::to_chars_result result = std::to_chars(acNumber, acNumber + sizeof(acNumber), nValue);
    m_strText.append(acNumber, result.ptr);
    m_strText.push_back(' ');
}
