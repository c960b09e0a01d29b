#pragma once
// The text of a value list, as the raw XML document and the formats that follow its conventions write them:
// every value followed by exactly one blank, the last one too; reals with seven significant digits ("%.7g"),
// integers in plain decimal. Always in the "C" conventions, whatever the process locale is.
#include <cstdint>
#include <string>

class CExportValueList
{
    public:
        void AddReal(double fValue);
        void AddInt(int64_t nValue);
        const std::string& Text() const { return m_strText; }
        void Clear() { m_strText.clear(); }

    private:
        std::string m_strText;
};
