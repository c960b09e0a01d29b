#pragma once

#include <cstdint>

// Whole numbers from floats that came from a file or a computation. A cast of NaN or of a value outside the
// target's range is undefined behaviour, so every count, index or frame number taken from a float goes through
// here: NaN gives the fallback, values beyond a limit give that limit, the rest truncate toward zero. The fallback
// itself is held inside the limits.

constexpr int64_t CheckedFloatToInt64(double dValue, int64_t nLow, int64_t nHigh, int64_t nNaN)
{
    const int64_t nFallback = nNaN < nLow ? nLow : (nNaN > nHigh ? nHigh : nNaN);
    if (!(dValue == dValue))
        return nFallback;
    // Compared as doubles: int64 limits round up to 2^63 at most, and anything at or beyond takes the limit.
    if (dValue <= static_cast<double>(nLow))
        return nLow;
    if (dValue >= static_cast<double>(nHigh))
        return nHigh;
    return static_cast<int64_t>(dValue);
}

constexpr int CheckedFloatToInt(double dValue, int nLow, int nHigh, int nNaN = 0)
{
    return static_cast<int>(CheckedFloatToInt64(dValue, nLow, nHigh, nNaN));
}
