#include "imaging/HalfFloat.h"

#include <cstring>

float HalfToFloat(uint16_t uiHalf)
{
    const uint32_t uiSign = uint32_t(uiHalf & 0x8000u) << 16;
    const uint32_t uiExponent = (uiHalf >> 10) & 0x1fu;
    uint32_t uiMantissa = uiHalf & 0x3ffu;
    uint32_t uiBits;
    if (uiExponent == 0x1fu)
        uiBits = uiSign | 0x7f800000u | (uiMantissa << 13);
    else if (uiExponent != 0)
        uiBits = uiSign | ((uiExponent + 112u) << 23) | (uiMantissa << 13);
    else if (uiMantissa == 0)
        uiBits = uiSign;
    else
    {
        // Subnormal half: normalise into a float.
        uint32_t uiShift = 0;
        while ((uiMantissa & 0x400u) == 0)
        {
            uiMantissa <<= 1;
            ++uiShift;
        }
        uiBits = uiSign | ((113u - uiShift) << 23) | ((uiMantissa & 0x3ffu) << 13);
    }
    float fValue;
    std::memcpy(&fValue, &uiBits, sizeof(fValue));
    return fValue;
}

uint16_t FloatToHalf(float fValue)
{
    uint32_t uiBits;
    std::memcpy(&uiBits, &fValue, sizeof(uiBits));
    const uint16_t uiSign = uint16_t((uiBits >> 16) & 0x8000u);
    const uint32_t uiAbs = uiBits & 0x7fffffffu;
    if (uiAbs > 0x7f800000u) // not a number stays one
        return uint16_t(uiSign | 0x7e00u);
    // From 65520 on (halfway between the largest half 65504 and the next power), rounding leaves the range.
    if (uiAbs >= 0x477ff000u)
        return uint16_t(uiSign | 0x7c00u);
    const int nExponent = int(uiAbs >> 23) - 127;
    const uint32_t uiMantissa = uiAbs & 0x7fffffu;
    if (nExponent >= -14)
    {
        // A carry out of the mantissa moves into the exponent, as it should.
        uint32_t uiHalf = (uint32_t(nExponent + 15) << 10) + (uiMantissa >> 13);
        if (uiMantissa & 0x1000u)
            ++uiHalf;
        return uint16_t(uiSign | uiHalf);
    }
    // Subnormal half: units of 2^-24.
    const int nShift = -(nExponent + 1);
    if (nShift > 24)
        return uiSign;
    const uint32_t uiFull = uiMantissa | 0x800000u;
    uint32_t uiHalf = uiFull >> nShift;
    if ((uiFull >> (nShift - 1)) & 1u)
        ++uiHalf;
    return uint16_t(uiSign | uiHalf);
}
