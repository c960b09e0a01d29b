/*
 * Scans numbers out of mesh text without regard to the locale. The text is first rewritten into
 * the strict form from_chars accepts, while the decimal order of the value is tracked on the side
 * to settle results a float cannot hold.
 */
#include "MeshFileReaders.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

bool ParseNextFloat(const char*& pPosition, const char* pEnd, float& fValue)
{
    const char* p = pPosition;
    while (p < pEnd && IsBlank(*p))
        ++p;
    // Stored before parsing, so a failure leaves the caller at the first character that is not
    // blank, even if a sign was read after it.
    pPosition = p;
    if (p == pEnd)
        return false;

    // Copy the number without the blanks an exponent may carry, in the form from_chars reads.
    std::string strNumber;
    bool bNegative = false;
    // from_chars takes no leading plus, so the sign is kept apart and applied at the end.
    if (*p == '+' || *p == '-')
    {
        bNegative = *p == '-';
        ++p;
    }
    // Decimal order of the leading digit, to tell an overflow from an underflow below.
    long long nOrder = 0;
    bool bNonZero = false;
    size_t nDigits = 0;
    for (; p < pEnd && IsDigit(*p); ++p, ++nDigits)
    {
        strNumber += *p;
        if (bNonZero || *p != '0')
        {
            bNonZero = true;
            ++nOrder;
        }
    }
    if (p < pEnd && *p == '.')
    {
        strNumber += '.';
        for (++p; p < pEnd && IsDigit(*p); ++p, ++nDigits)
        {
            strNumber += *p;
            // Zeros between the point and the first other digit lower the order: "123" ends at 3,
            // "0.001" at -2.
            if (!bNonZero && *p == '0')
                --nOrder;
            bNonZero = bNonZero || *p != '0';
        }
    }
    if (nDigits == 0)
        return false; // not a number: the caller must not loop on this character
    if (p < pEnd && (*p == 'e' || *p == 'E'))
    {
        const char* q = p + 1;
        while (q < pEnd && IsBlank(*q))
            ++q;
        bool bExponentNegative = false;
        if (q < pEnd && (*q == '-' || *q == '+'))
        {
            bExponentNegative = *q == '-';
            ++q;
        }
        // Without digits the "e" is not consumed: "5em" yields 5 and stops at the "e".
        if (q < pEnd && IsDigit(*q))
        {
            strNumber += bExponentNegative ? "e-" : "e";
            long long nExponent = 0;
            for (; q < pEnd && IsDigit(*q); ++q)
            {
                strNumber += *q;
                // The cap keeps a very long exponent from overflowing the counter.
                nExponent = std::min(nExponent * 10 + (*q - '0'), 1000000LL);
            }
            nOrder += bExponentNegative ? -nExponent : nExponent;
            p = q;
        }
    }

    float fResult = 0.0f;
    const std::from_chars_result sResult =
        std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), fResult);
    // from_chars reports both extremes with the same code. The order separates them: "1e50" has 51
    // and becomes infinity, "1e-50" has -49 and becomes 0.
    if (sResult.ec == std::errc::result_out_of_range)
        fResult = bNonZero && nOrder > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    fValue = bNegative ? -fResult : fResult;
    pPosition = p;
    return true;
}
