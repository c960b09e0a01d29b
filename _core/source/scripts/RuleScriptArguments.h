#pragma once
// Conversions of script values shared by the rule functions. Script numbers can be anything a double holds, NaN
// and the infinities included: every conversion here is defined for all of them.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <lua.hpp>

namespace RuleScriptArguments
{
// A script number in single precision: NaN gives the fallback, values beyond the float range the float extremes.
inline float ToFloat(double dValue, float fFallback = 0.0f)
{
    if (std::isnan(dValue))
        return fFallback;
    if (dValue > FLT_MAX)
        return FLT_MAX;
    if (dValue < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(dValue);
}

// Rounded to the nearest integer, halves away from zero, saturated to 64 bits; NaN gives 0.
inline int64_t RoundHalfAway(double dValue)
{
    if (std::isnan(dValue))
        return 0;
    const double dRounded = std::round(dValue);
    if (dRounded >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (dRounded <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(dRounded);
}

// The same saturated to 32 bits.
inline int32_t RoundHalfAwayToInt(double dValue)
{
    const int64_t nValue = RoundHalfAway(dValue);
    if (nValue > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (nValue < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(nValue);
}

// The lowest 32 bits of an integer as a signed number.
inline int32_t CutTo32Bits(lua_Integer nValue)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(nValue)));
}

// "%g" without the locale: a decimal comma setting still prints 0.5.
inline std::string FormatNumber(double dValue)
{
    char szText[64];
    const auto result = std::to_chars(szText, szText + sizeof(szText), dValue, std::chars_format::general, 6);
    return std::string(szText, result.ptr);
}

// The value at the index as a text when it is a string or a number (converted on a copy, so that a table
// traversal's key is never touched), else empty.
inline std::string ToText(lua_State* pState, int nIndex)
{
    const int nType = lua_type(pState, nIndex);
    if (nType != LUA_TSTRING && nType != LUA_TNUMBER)
        return {};
    lua_pushvalue(pState, nIndex);
    size_t nLength = 0;
    const char* szText = lua_tolstring(pState, -1, &nLength);
    std::string strText(szText, nLength);
    lua_pop(pState, 1);
    return strText;
}

// The value as the property setters take it: Lua's number conversion (numbers and numeric strings), else 1
// for true, else 0; NaN counts 0.
inline double ToValueNumber(lua_State* pState, int nIndex)
{
    int nIsNumber = 0;
    const double dValue = lua_tonumberx(pState, nIndex, &nIsNumber);
    if (nIsNumber != 0)
        return std::isnan(dValue) ? 0.0 : dValue;
    return lua_isboolean(pState, nIndex) && lua_toboolean(pState, nIndex) ? 1.0 : 0.0;
}

// Lua's number conversion only: 0 for anything that is not a number (NaN too).
inline double ToPlainNumber(lua_State* pState, int nIndex)
{
    int nIsNumber = 0;
    const double dValue = lua_tonumberx(pState, nIndex, &nIsNumber);
    return nIsNumber != 0 && !std::isnan(dValue) ? dValue : 0.0;
}

inline bool IsText(lua_State* pState, int nIndex)
{
    return lua_isstring(pState, nIndex) != 0;
}
} // namespace RuleScriptArguments
