#include "oxacommon/CheckedConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace
{
TEST(CheckedConversionTest, LimitsNaNAndInfinitiesWithoutUndefinedCasts)
{
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    const double dInf = std::numeric_limits<double>::infinity();
    struct SCase
    {
            double m_dValue;
            int m_nLow, m_nHigh, m_nNaN, m_nExpected;
    };
    const SCase aCases[] = {
        {2.9, 0, 10, 0, 2},
        {-2.9, -10, 10, 0, -2},
        {1e30, 0, 100000, 0, 100000},
        {-1e30, 0, 10, 5, 0},
        {dNaN, 0, 10, 5, 5},
        {dNaN, 3, 10, 0, 3},
        {dInf, 0, 7, 0, 7},
        {-dInf, -4, 7, 0, -4},
        {10.0, 0, 10, 0, 10},
        {2147483648.0, 0, std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::max()},
    };
    for (const SCase& sCase : aCases)
        EXPECT_EQ(CheckedFloatToInt(sCase.m_dValue, sCase.m_nLow, sCase.m_nHigh, sCase.m_nNaN), sCase.m_nExpected)
            << sCase.m_dValue;
    const int64_t nMax = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(CheckedFloatToInt64(9.3e18, 0, nMax, 0), nMax);
    EXPECT_EQ(CheckedFloatToInt64(4.5e15, 0, nMax, 0), int64_t(4500000000000000));
}
} // namespace
