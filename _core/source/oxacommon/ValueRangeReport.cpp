#include "oxacommon/ValueRangeReport.h"

#include "oxacommon/OxaSysApp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
// Reading runs on the GUI thread, or on a worker that reads a file of its own: each thread has its own reports.
thread_local CValueRangeReport* t_pCurrentReport = nullptr;

std::string FormatNumber(double dValue)
{
    if (std::isnan(dValue))
        return "NaN";
    char szText[64];
    std::snprintf(szText, sizeof(szText), "%.9g", dValue);
    return szText;
}
} // namespace

CValueRangeReport::CValueRangeReport(std::string strWhere) : m_strWhere(std::move(strWhere)), m_pOuter(t_pCurrentReport)
{
    t_pCurrentReport = this;
}

CValueRangeReport::~CValueRangeReport()
{
    t_pCurrentReport = m_pOuter;
    if (g_pSysApp == nullptr)
        return;
    for (const auto& [strProperty, sEntry] : m_mapEntries)
        g_pSysApp->Print("%s", FormatLine(m_strWhere, strProperty, sEntry).c_str());
}

std::string CValueRangeReport::FormatLine(const std::string& strWhere, const std::string& strProperty,
                                          const SEntry& sEntry)
{
    std::string strLine = "<warning>" + strWhere + ": \"" + strProperty + "\" ";
    if (std::isnan(sEntry.dRead))
        strLine += "NaN is no number; " + FormatNumber(sEntry.dKept) + " is used";
    else if (std::isinf(sEntry.dRead))
        strLine += FormatNumber(sEntry.dRead) + " is no finite number; " + FormatNumber(sEntry.dKept) + " is used";
    else
        strLine += FormatNumber(sEntry.dRead) + " is outside its range; " + FormatNumber(sEntry.dKept) + " is used";
    if (sEntry.nCount > 1)
        strLine += " (" + std::to_string(sEntry.nCount) + " values of it were kept within the range)";
    return strLine + ".\n";
}

void CValueRangeReport::Note(const std::string& strProperty, const char* szAspect, double dRead, double dKept)
{
    const std::string strName = szAspect != nullptr ? strProperty + " (" + szAspect + ")" : strProperty;
    if (t_pCurrentReport == nullptr)
    {
        if (g_pSysApp != nullptr)
            g_pSysApp->Print("%s", FormatLine("A value read", strName, SEntry{dRead, dKept, 1}).c_str());
        return;
    }
    auto [it, bNew] = t_pCurrentReport->m_mapEntries.try_emplace(strName, SEntry{dRead, dKept, 0});
    ++it->second.nCount;
}

float KeepFloatInRange(const std::string& strProperty, const char* szAspect, float fRead, float fMinimum,
                       float fMaximum, float fDefault)
{
    // The property's own value is no slip of the file, even where it lies outside the range (a default the
    // getters clamp): it is kept as it is, so that a model saved and read again gives the same file.
    if (fRead == fDefault)
        return fRead;
    const float fUpper = std::max(fMinimum, fMaximum);
    float fKept = fRead;
    if (std::isnan(fRead))
        fKept = std::isnan(fDefault) ? fMinimum : std::clamp(fDefault, fMinimum, fUpper);
    else if (fRead < fMinimum)
        fKept = fMinimum;
    else if (fRead > fUpper)
        fKept = fUpper;
    if (fKept != fRead || std::isnan(fRead))
        CValueRangeReport::Note(strProperty, szAspect, fRead, fKept);
    return fKept;
}

float KeepFloatFinite(const std::string& strProperty, const char* szAspect, float fRead, float fDefault)
{
    if (std::isfinite(fRead))
        return fRead;
    const float fKept = std::isfinite(fDefault) ? fDefault : 0.0f;
    CValueRangeReport::Note(strProperty, szAspect, fRead, fKept);
    return fKept;
}

int KeepIntInRange(const std::string& strProperty, int64_t nRead, int nMinimum, int nMaximum)
{
    const int64_t nKept = std::max<int64_t>(std::min<int64_t>(nRead, std::max(nMinimum, nMaximum)), nMinimum);
    if (nKept != nRead)
        CValueRangeReport::Note(strProperty, nullptr, double(nRead), double(nKept));
    return int(nKept);
}
