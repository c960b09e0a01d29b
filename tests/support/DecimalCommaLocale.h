#pragma once
// Switches the C and C++ locales of the process to one with a decimal comma for one scope. A machine without
// such a locale gets one generated into a temporary folder (LOCPATH) when localedef is there.
#include "TempFolder.h"

#include <locale>
#include <string>

class CDecimalCommaLocale
{
    public:
        CDecimalCommaLocale();
        ~CDecimalCommaLocale();
        CDecimalCommaLocale(const CDecimalCommaLocale&) = delete;
        CDecimalCommaLocale& operator=(const CDecimalCommaLocale&) = delete;
        bool IsActive() const { return m_bActive; }

    private:
        bool TrySet();

        std::string m_strOldC;
        std::locale m_oldCpp;
        CTempFolder m_folder;
        bool m_bLocPath = false;
        bool m_bActive = false;
};
