// The checks every fuzz target makes on each input: a reader within its bounds passes, and one that holds more
// memory than the input allows or answers differently the second time stops the process, naming the check.
#include "AllocationMeter.h"
#include "fuzz/FuzzChecks.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace FuzzChecksTests
{
const uint8_t c_aInput[16] = {};

// Holds nBytes (touched, so that the allocation is real) for the length of the read.
std::string HoldWhileReading(size_t nBytes)
{
    std::vector<char> vec(nBytes, 1);
    return std::to_string(vec.size());
}
} // namespace FuzzChecksTests

TEST(FuzzChecksDeathTest, EachCheckStopsTheProcessNamingItself)
{
    using namespace FuzzChecksTests;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Within the bound, the same answer twice: nothing happens.
    EXPECT_EQ(grovanith_fuzz::CheckReader(c_aInput, sizeof(c_aInput), [] { return HoldWhileReading(1 << 20); }), 0);
    int nRead = 0;
    EXPECT_DEATH(grovanith_fuzz::CheckReader(c_aInput, sizeof(c_aInput), [&] { return std::to_string(++nRead); }),
                 "fuzz check failed: same result twice");
    if (!CAllocationMeter::IsMeasuring())
        GTEST_SKIP() << "memory is only measured in sanitized builds";
    const size_t nOver = grovanith_fuzz::AllowedPeakBytes(sizeof(c_aInput)) + (size_t(8) << 20);
    EXPECT_DEATH(grovanith_fuzz::CheckReader(c_aInput, sizeof(c_aInput), [&] { return HoldWhileReading(nOver); }),
                 "fuzz check failed: peak allocation");
    // A sandbox's own cap, granted on top, lets the same read pass.
    EXPECT_EQ(grovanith_fuzz::CheckReader(
                  c_aInput, sizeof(c_aInput), [&] { return HoldWhileReading(nOver); }, size_t(16) << 20),
              0);
}
