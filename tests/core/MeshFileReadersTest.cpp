#include "MeshFileReaders.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace
{
struct SParse
{
    bool bFound;
    float fValue;
    size_t nConsumed;
};

SParse Parse(const char* szText)
{
    const char* p = szText;
    float fValue = -12345.0f;
    const bool bFound = ParseNextFloat(p, szText + std::strlen(szText), fValue);
    return {bFound, fValue, static_cast<size_t>(p - szText)};
}
} // namespace

TEST(ParseNextFloat, ReadsOneNumberAndStopsAfterIt)
{
    const struct
    {
        const char* szText;
        float fValue;
        size_t nConsumed;
    } aCases[] = {
        {"  1.5 ", 1.5f, 5},
        {"\t\r\n-2", -2.0f, 5},
        {"+3", 3.0f, 2},
        {"0.25x", 0.25f, 4},
        {".5", 0.5f, 2},
        {"5.", 5.0f, 2},
        {"1e3", 1000.0f, 3},
        {"1E-2", 0.01f, 4},
        {"2e \t-1", 0.2f, 6},
        {"1.234568e+07", 12345680.0f, 12},
        {"1e", 1.0f, 1},
        {"7e-x", 7.0f, 1},
        {"0.1", 0.1f, 3},
        {"1e-50", 0.0f, 5},
        {"-1e-50", -0.0f, 6},
    };
    for (const auto& c : aCases)
    {
        const SParse s = Parse(c.szText);
        EXPECT_TRUE(s.bFound) << c.szText;
        EXPECT_EQ(s.fValue, c.fValue) << c.szText;
        EXPECT_EQ(s.nConsumed, c.nConsumed) << c.szText;
    }
    const SParse sHuge = Parse("3e40");
    EXPECT_TRUE(sHuge.bFound);
    EXPECT_EQ(sHuge.fValue, std::numeric_limits<float>::infinity());
}

TEST(ParseNextFloat, AnswersFalseWithoutANumber)
{
    const struct
    {
        const char* szText;
        size_t nPosition; // where the position is left
    } aCases[] = {{"", 0}, {"  \t\r\n", 5}, {" abc", 1}, {"-", 0}, {".", 0}, {",5", 0}, {"e5", 0}};
    for (const auto& c : aCases)
    {
        const SParse s = Parse(c.szText);
        EXPECT_FALSE(s.bFound) << c.szText;
        EXPECT_EQ(s.fValue, -12345.0f) << c.szText;
        EXPECT_EQ(s.nConsumed, c.nPosition) << c.szText;
    }
}

TEST(ParseNextFloat, RepeatedCallsReadAListAndEndAtAForeignCharacter)
{
    const char* szText = "1 2.5\n-3e1 4;5 6";
    const char* p = szText;
    const char* pEnd = szText + std::strlen(szText);
    std::vector<float> vecValues;
    float fValue = 0.0f;
    while (ParseNextFloat(p, pEnd, fValue))
        vecValues.push_back(fValue);
    EXPECT_EQ(vecValues, (std::vector<float>{1.0f, 2.5f, -30.0f, 4.0f}));
    EXPECT_EQ(*p, ';');
}

TEST(ParseNextFloat, StopsAtTheEndPointerEvenWithoutTerminator)
{
    const char acText[] = {'1', '2', '3'};
    const char* p = acText;
    float fValue = 0.0f;
    EXPECT_TRUE(ParseNextFloat(p, acText + 2, fValue));
    EXPECT_EQ(fValue, 12.0f);
    EXPECT_EQ(p, acText + 2);
}
