#include "OxaNumberText.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <system_error>

std::string FormatRealC(double fValue, int nSignificantDigits)
{
    // to_chars formats as printf would in the "C" locale, without reading the process locale.
    char aBuffer[64];
    std::to_chars_result result =
        std::to_chars(aBuffer, aBuffer + sizeof(aBuffer), fValue, std::chars_format::general, nSignificantDigits);
    if (result.ec != std::errc())
        return std::string();
    return std::string(aBuffer, result.ptr);
}

namespace
{
// One "C" locale object for the conversions of every thread; created once, kept for the life of the process.
locale_t CLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}
} // namespace

int ParseIntC(const char* szText)
{
    if (szText == nullptr)
        return 0;
    long nValue = strtol_l(szText, nullptr, 10, CLocale());
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

double ParseRealC(const char* szText)
{
    if (szText == nullptr)
        return 0.0;
    return strtod_l(szText, nullptr, CLocale());
}
