#include "OxaFormat.h"

#include <cstdint>

std::string FormatThousands(int nValue)
{
    // Work on the magnitude in 64 bits so that INT_MIN has a magnitude too.
    int64_t nMagnitude = nValue < 0 ? -static_cast<int64_t>(nValue) : nValue;
    std::string strDigits = std::to_string(nMagnitude);
    std::string strResult;
    strResult.reserve(strDigits.size() + strDigits.size() / 3 + 1);
    if (nValue < 0)
        strResult += '-';
    for (size_t i = 0; i < strDigits.size(); ++i)
    {
        if (i > 0 && (strDigits.size() - i) % 3 == 0)
            strResult += ',';
        strResult += strDigits[i];
    }
    return strResult;
}
