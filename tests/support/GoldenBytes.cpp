#include "GoldenBytes.h"

#include "TestData.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
void AppendGoldenText(std::vector<uint8_t>& vec, const std::string& strText)
{
    for (size_t i = 0; i < strText.size(); ++i)
    {
        if (strText[i] != '\\' || i + 1 == strText.size())
        {
            vec.push_back(uint8_t(strText[i]));
            continue;
        }
        const char c = strText[++i];
        vec.push_back(uint8_t(c == 's' ? ' ' : c == 't' ? '\t' : c == 'n' ? '\n' : c));
    }
}
} // namespace

std::vector<uint8_t> ReadGoldenBytes(const std::string& strTestDataName)
{
    const QByteArray aText = ReadTestData(strTestDataName);
    EXPECT_FALSE(aText.isEmpty()) << strTestDataName;
    std::istringstream stream(aText.toStdString());
    std::vector<uint8_t> vec;
    auto word = [&vec](uint32_t n)
    {
        for (int i = 0; i < 4; ++i)
            vec.push_back(uint8_t(n >> (8 * i)));
    };
    std::string strLine;
    while (std::getline(stream, strLine))
    {
        std::istringstream line(strLine.substr(0, strLine.find('#')));
        std::string strToken;
        while (line >> strToken)
        {
            const std::string strValue = strToken.substr(strToken.find(':') + 1);
            if (strToken.rfind("u32:", 0) == 0)
                word(uint32_t(std::stoul(strValue)));
            else if (strToken.rfind("i32:", 0) == 0)
                word(uint32_t(int32_t(std::stol(strValue))));
            else if (strToken.rfind("f32:", 0) == 0)
            {
                const float f = std::stof(strValue);
                uint32_t n = 0;
                std::memcpy(&n, &f, 4);
                word(n);
            }
            else if (strToken.rfind("zero:", 0) == 0)
                vec.insert(vec.end(), std::stoul(strValue), 0);
            else if (strToken.rfind("ascii:", 0) == 0)
                AppendGoldenText(vec, strValue);
            else
                vec.push_back(uint8_t(std::stoul(strToken, nullptr, 16)));
        }
    }
    return vec;
}
