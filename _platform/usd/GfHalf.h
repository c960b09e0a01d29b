#pragma once
// IEEE 754 half precision (1 sign, 5 exponent, 10 mantissa bits). A float becomes the nearest half, ties to the even
// mantissa; beyond the largest half (65504) it becomes infinity from 65520 on, NaN stays NaN (quiet), subnormals are
// kept. Every half converts back to float exactly.
#include <cstdint>

class GfHalf
{
    public:
        GfHalf() = default;
        GfHalf(float fValue) : m_uiBits(FloatToBits(fValue)) {}
        operator float() const { return BitsToFloat(m_uiBits); }

        uint16_t bits() const { return m_uiBits; }
        void setBits(uint16_t uiBits) { m_uiBits = uiBits; }

        static uint16_t FloatToBits(float fValue);
        static float BitsToFloat(uint16_t uiBits);

    private:
        uint16_t m_uiBits = 0;
};
