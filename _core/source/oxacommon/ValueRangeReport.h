#pragma once
// CValueRangeReport: the values a file held outside the ranges their properties declare. Every reader keeps such
// a value within its property's range as it reads it (a number beyond the range becomes the nearer end, a NaN the
// property's default), so that no count, segment number or scale the editor could never give reaches a compute.
// One report is open per file being read (a scope on the reading thread): when the file is done it prints one
// warning per property name, so that a template of thousands of generators with the same slip says so once.
// Without an open report each value kept in range warns at once.
#include <cstdint>
#include <map>
#include <string>

class CValueRangeReport
{
    public:
        // strWhere begins each warning: "File [<path>]", "Rule script".
        explicit CValueRangeReport(std::string strWhere);
        ~CValueRangeReport(); // prints the warnings and closes the report
        CValueRangeReport(const CValueRangeReport&) = delete;
        CValueRangeReport& operator=(const CValueRangeReport&) = delete;

        // A value of the property (with szAspect, when given, the part of it: "variance") that was read as dRead
        // (NaN for no number) and is kept as dKept.
        static void Note(const std::string& strProperty, const char* szAspect, double dRead, double dKept);

    private:
        struct SEntry
        {
                double dRead = 0.0; // the first value met
                double dKept = 0.0;
                int64_t nCount = 0;
        };
        static std::string FormatLine(const std::string& strWhere, const std::string& strProperty,
                                      const SEntry& sEntry);

        std::string m_strWhere;
        std::map<std::string, SEntry> m_mapEntries;
        CValueRangeReport* m_pOuter = nullptr;
};

// A float read for a property that declares [fMinimum, fMaximum]: a NaN gives fDefault (itself held within the
// range), any other value the nearest value of the range; fDefault itself (the value the property holds) stays as
// it is. A value that changed is noted under strProperty and szAspect (see Note). Limits that cross read as the
// lower one, as the property's own clamp does.
float KeepFloatInRange(const std::string& strProperty, const char* szAspect, float fRead, float fMinimum,
                       float fMaximum, float fDefault);
// A value that has to be a finite number but declares no range: NaN and the infinities give fDefault, noted.
float KeepFloatFinite(const std::string& strProperty, const char* szAspect, float fRead, float fDefault);
// An integer read for a property that declares [nMinimum, nMaximum]; a changed value is noted.
int KeepIntInRange(const std::string& strProperty, int64_t nRead, int nMinimum, int nMaximum);
