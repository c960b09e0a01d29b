#include "usd/GfHalf.h"

#include <cstring>

uint16_t GfHalf::FloatToBits(float fValue)
{
    uint32_t uiFloat = 0;
    std::memcpy(&uiFloat, &fValue, sizeof(uiFloat));
    const uint16_t uiSign = uint16_t((uiFloat >> 16) & 0x8000u);
    const uint32_t uiAbs = uiFloat & 0x7fffffffu;
    if (uiAbs >= 0x7f800000u) // infinity, or NaN kept quiet with the top of its payload
        return uint16_t(uiSign | 0x7c00u | (uiAbs > 0x7f800000u ? 0x0200u | ((uiAbs >> 13) & 0x03ffu) : 0u));
    if (uiAbs >= 0x477ff000u) // 65520 and above: halfway past 65504 rounds to infinity
        return uint16_t(uiSign | 0x7c00u);
    if (uiAbs < 0x38800000u) // below the smallest normal half (2^-14): a subnormal half or zero
    {
        if (uiAbs <= 0x33000000u) // at most 2^-25, half the smallest subnormal: the tie goes to even zero
            return uiSign;
        const uint32_t uiExponent = uiAbs >> 23;
        const uint32_t uiMantissa = (uiAbs & 0x007fffffu) | 0x00800000u;
        const uint32_t uiShift = 126u - uiExponent; // 14 to 24
        uint32_t uiHalf = uiMantissa >> uiShift;
        const uint32_t uiRest = uiMantissa & ((1u << uiShift) - 1u);
        const uint32_t uiMiddle = 1u << (uiShift - 1u);
        if (uiRest > uiMiddle || (uiRest == uiMiddle && (uiHalf & 1u)))
            ++uiHalf; // may carry into the smallest normal, whose bits follow on
        return uint16_t(uiSign | uiHalf);
    }
    // Normal: rebias the exponent (127 - 15) and round the 13 dropped mantissa bits to nearest, ties to even; a
    // carry out of the mantissa raises the exponent as it should.
    const uint32_t uiRounded = uiAbs - 0x38000000u + 0x0fffu + ((uiAbs >> 13) & 1u);
    return uint16_t(uiSign | (uiRounded >> 13));
}

float GfHalf::BitsToFloat(uint16_t uiBits)
{
    const uint32_t uiSign = uint32_t(uiBits & 0x8000u) << 16;
    const uint32_t uiExponent = (uiBits >> 10) & 0x1fu;
    const uint32_t uiMantissa = uiBits & 0x03ffu;
    uint32_t uiFloat = 0;
    if (uiExponent == 0)
    {
        const float fMagnitude = float(uiMantissa) * 5.9604644775390625e-8f; // exact: mantissa x 2^-24
        std::memcpy(&uiFloat, &fMagnitude, sizeof(uiFloat));
        uiFloat |= uiSign;
    }
    else if (uiExponent == 31)
        uiFloat = uiSign | 0x7f800000u | (uiMantissa << 13);
    else
        uiFloat = uiSign | ((uiExponent + 112u) << 23) | (uiMantissa << 13);
    float fValue = 0.0f;
    std::memcpy(&fValue, &uiFloat, sizeof(fValue));
    return fValue;
}
