#include "fbx/FbxAsciiReader.h"

#include <charconv>
#include <cstring>

namespace FbxAsciiReaderDetail
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '|' ||
           c == '-' || c == '.';
}

bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// "Class::Name" -> "Name\0\x01Class"; other texts unchanged.
void ToBinaryObjectName(SFbxValue& value)
{
    const size_t nSplit = value.strBytes.find("::");
    if (value.cType != 'S' || nSplit == std::string::npos)
        return;
    value.strBytes = value.strBytes.substr(nSplit + 2) + std::string("\0\x01", 2) + value.strBytes.substr(0, nSplit);
}

// "7.4.0" -> 7400 (the last figure as the tens: 7.4.1 -> 7410).
bool ParseDottedVersion(const char* p, const char* pEnd, uint32_t& uiVersion)
{
    uint32_t aParts[3] = {0, 0, 0};
    int nPart = 0;
    bool bDigit = false;
    for (; p < pEnd && nPart < 3; ++p)
    {
        if (*p >= '0' && *p <= '9')
        {
            aParts[nPart] = aParts[nPart] * 10 + uint32_t(*p - '0');
            bDigit = true;
            if (aParts[nPart] > 99)
                return false;
        }
        else if (*p == '.' && bDigit)
            ++nPart, bDigit = false;
        else
            break;
    }
    if (nPart < 1 || aParts[0] > 9)
        return false;
    uiVersion = aParts[0] * 1000 + aParts[1] * 100 + aParts[2] * 10;
    return true;
}
} // namespace FbxAsciiReaderDetail
using namespace FbxAsciiReaderDetail;

bool CFbxAsciiReader::DetectVersion(const std::string& aHead, uint32_t& uiVersion)
{
    size_t n = aHead.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const auto skipBlank = [&] {
        while (n < aHead.size() && (IsBlank(aHead[n]) || aHead[n] == '\n'))
            ++n;
    };
    skipBlank();
    const char* szHeader = "; FBX ";
    if (aHead.compare(n, std::strlen(szHeader), szHeader) == 0)
        return ParseDottedVersion(aHead.data() + n + std::strlen(szHeader), aHead.data() + aHead.size(), uiVersion);
    // No header comment: the first record must be the header extension, and its FBXVersion gives the version.
    while (n < aHead.size() && aHead[n] == ';')
    {
        const size_t nEnd = aHead.find('\n', n);
        n = nEnd == std::string::npos ? aHead.size() : nEnd;
        skipBlank();
    }
    if (aHead.compare(n, 19, "FBXHeaderExtension:") != 0)
        return false;
    const size_t nVersion = aHead.find("FBXVersion:", n);
    if (nVersion == std::string::npos)
        return false;
    size_t k = nVersion + 11;
    while (k < aHead.size() && IsBlank(aHead[k]))
        ++k;
    uint32_t ui = 0;
    const auto result = std::from_chars(aHead.data() + k, aHead.data() + aHead.size(), ui);
    if (result.ec != std::errc() || result.ptr == aHead.data() + k)
        return false;
    uiVersion = ui;
    return true;
}

bool CFbxAsciiReader::Fail(const std::string& strError)
{
    if (m_strError.empty())
        m_strError = "damaged FBX file at line " + std::to_string(m_nLine) + " (byte " + std::to_string(m_nPos) +
                     "): " + strError;
    return false;
}

bool CFbxAsciiReader::NewLine()
{
    ++m_nPos;
    ++m_nLine;
    m_nLineStart = m_nPos;
    return true;
}

bool CFbxAsciiReader::Skip(bool bLines)
{
    while (m_nPos < m_nSize)
    {
        const char c = m_pText[m_nPos];
        if (IsBlank(c))
            ++m_nPos;
        else if (bLines && c == '\n')
            NewLine();
        else if (bLines && c == ';')
        {
            const void* pEnd = std::memchr(m_pText + m_nPos, '\n', m_nSize - m_nPos);
            m_nPos = pEnd ? size_t(static_cast<const char*>(pEnd) - m_pText) : m_nSize;
        }
        else
            break;
        if (m_nPos - m_nLineStart > MAX_LINE_BYTES)
            return Fail("a line is longer than 64 MiB");
    }
    if (m_nPos - m_nLineStart > MAX_LINE_BYTES)
        return Fail("a line is longer than 64 MiB");
    return true;
}

bool CFbxAsciiReader::Read(const std::string& aText, std::vector<SFbxRecord>& aRecords)
{
    m_pText = aText.data();
    m_nSize = aText.size();
    m_nPos = aText.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    m_nLineStart = 0;
    m_nLine = 1;
    m_nValues = 0;
    m_nArrayValues = 0;
    m_nRecords = 0;
    m_uiVersion = 0;
    m_strError.clear();
    aRecords.clear();
    DetectVersion(aText.substr(0, 4096), m_uiVersion);
    if (!ReadList(0, aRecords, true, nullptr))
    {
        aRecords.clear();
        return false;
    }
    for (const SFbxRecord& record : aRecords)
        if (record.strName == "FBXHeaderExtension")
            if (const SFbxRecord* pVersion = record.Find("FBXVersion"); pVersion && !pVersion->aProperties.empty())
            {
                const int64_t nVersion = pVersion->aProperties[0].nInt;
                m_uiVersion = nVersion > 0 && nVersion < 100000 ? uint32_t(nVersion) : 0;
            }
    return true;
}

bool CFbxAsciiReader::ReadList(int nDepth, std::vector<SFbxRecord>& aOut, bool bTopLevel, const std::string* pParent)
{
    for (;;)
    {
        if (!Skip(true))
            return false;
        if (AtEnd())
            return bTopLevel ? true : Fail("the file ends inside a record's braces");
        if (Peek() == '}')
        {
            if (bTopLevel)
                return Fail("a closing brace without its record");
            ++m_nPos;
            return true;
        }
        const size_t nNameStart = m_nPos;
        while (m_nPos < m_nSize && IsNameChar(m_pText[m_nPos]) && m_nPos - nNameStart < 256)
            ++m_nPos;
        if (m_nPos == nNameStart || Peek() != ':')
            return Fail(m_nPos == nNameStart ? std::string("a record name was expected")
                                             : "a record name must end in ':'");
        if (++m_nRecords > MAX_RECORDS)
            return Fail("more than " + std::to_string(MAX_RECORDS) + " records");
        SFbxRecord& record = aOut.emplace_back();
        record.strName.assign(m_pText + nNameStart, m_nPos - nNameStart);
        record.uiOffset = nNameStart;
        ++m_nPos;
        if (!ReadValues(record))
            return false;
        if (pParent && *pParent == "Objects" && record.aProperties.size() > 1)
            ToBinaryObjectName(record.aProperties[1]);
        if (Peek() == '{')
        {
            if (nDepth + 1 >= CFbxRecordReader::MAX_DEPTH)
                return Fail("records are nested deeper than " + std::to_string(CFbxRecordReader::MAX_DEPTH) +
                            " levels");
            ++m_nPos;
            if (!ReadList(nDepth + 1, record.aChildren, false, &record.strName))
                return false;
            record.bNullTerminated = true;
        }
        record.uiEnd = m_nPos;
    }
}

bool CFbxAsciiReader::ReadValues(SFbxRecord& record)
{
    if (!Skip(false))
        return false;
    bool bExpectValue = false;
    for (;;)
    {
        const char c = Peek();
        if (bExpectValue)
        {
            if (!Skip(true))
                return false;
            if (AtEnd() || Peek() == '{' || Peek() == '}')
                return Fail("a value was expected after ','");
        }
        else if (AtEnd() || c == '\n' || c == ';')
        {
            // The values end with the line; the record's braces may still follow on a later line.
            const size_t nPos = m_nPos, nLineStart = m_nLineStart;
            const uint64_t nLine = m_nLine;
            if (!Skip(true))
                return false;
            if (Peek() != '{')
            {
                m_nPos = nPos;
                m_nLineStart = nLineStart;
                m_nLine = nLine;
            }
            return true;
        }
        else if (c == '{' || c == '}')
            return true;
        if (++m_nValues > MAX_VALUES)
            return Fail("more than " + std::to_string(MAX_VALUES) + " values");
        if (!ReadValue(record.aProperties.emplace_back()))
            return false;
        if (!Skip(false))
            return false;
        bExpectValue = Peek() == ',';
        if (bExpectValue)
            ++m_nPos;
        else if (!AtEnd() && Peek() != '\n' && Peek() != ';' && Peek() != '{' && Peek() != '}')
            return Fail("values must be separated by ','");
    }
}

bool CFbxAsciiReader::ReadNumber(SFbxValue&, bool& bInteger, int64_t& nInt, double& dValue)
{
    const size_t nStart = m_nPos;
    bInteger = true;
    while (m_nPos < m_nSize && IsNumberChar(m_pText[m_nPos]) && m_nPos - nStart < 64)
    {
        const char c = m_pText[m_nPos];
        bInteger = bInteger && c != '.' && c != 'e' && c != 'E';
        ++m_nPos;
    }
    const char* pBegin = m_pText + nStart + (m_pText[nStart] == '+' ? 1 : 0);
    const char* pEnd = m_pText + m_nPos;
    if (bInteger)
    {
        const auto result = std::from_chars(pBegin, pEnd, nInt);
        if (result.ec == std::errc() && result.ptr == pEnd)
            return true;
        bInteger = false; // too large for 64 bits: kept as a double
    }
    const auto result = std::from_chars(pBegin, pEnd, dValue);
    if (result.ec != std::errc() || result.ptr != pEnd)
        return Fail("\"" + std::string(m_pText + nStart, m_pText + m_nPos) + "\" is not a number");
    return true;
}

bool CFbxAsciiReader::ReadValue(SFbxValue& value)
{
    const char c = Peek();
    if (c == '"')
    {
        // The closing quote must come before the line (counted from its start) reaches its limit.
        const size_t nRoom = size_t(MAX_LINE_BYTES) - std::min<size_t>(m_nPos - m_nLineStart, size_t(MAX_LINE_BYTES));
        const size_t nMax = std::min<size_t>(m_nSize - m_nPos - 1, nRoom);
        const void* pQuote = std::memchr(m_pText + m_nPos + 1, '"', nMax);
        if (!pQuote)
            return Fail(nMax < m_nSize - m_nPos - 1 ? "a line is longer than 64 MiB" : "a string has no closing quote");
        const size_t nEnd = size_t(static_cast<const char*>(pQuote) - m_pText);
        value.cType = 'S';
        value.strBytes.assign(m_pText + m_nPos + 1, nEnd - m_nPos - 1);
        for (size_t n = m_nPos; n < nEnd; ++n)
            if (m_pText[n] == '\n')
            {
                ++m_nLine;
                m_nLineStart = n + 1;
            }
        m_nPos = nEnd + 1;
        return m_nPos - m_nLineStart <= MAX_LINE_BYTES || Fail("a line is longer than 64 MiB");
    }
    if (c == '*')
        return ReadArray(value);
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')
    {
        bool bInteger = false;
        int64_t nInt = 0;
        double dValue = 0.0;
        if (!ReadNumber(value, bInteger, nInt, dValue))
            return false;
        value.cType = bInteger ? 'L' : 'D';
        value.nInt = nInt;
        value.dValue = dValue;
        return true;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
    {
        const size_t nStart = m_nPos;
        while (m_nPos < m_nSize && IsNameChar(m_pText[m_nPos]) && m_nPos - nStart < 256)
            ++m_nPos;
        const std::string strWord(m_pText + nStart, m_nPos - nStart);
        if (strWord == "T" || strWord == "Y" || strWord == "F" || strWord == "N")
        {
            value.cType = 'C';
            value.nInt = strWord == "T" || strWord == "Y" ? 1 : 0;
        }
        else
        {
            value.cType = 'S';
            value.strBytes = strWord;
        }
        return true;
    }
    return Fail(std::string("unexpected character '") + c + "'");
}

bool CFbxAsciiReader::ReadArray(SFbxValue& value)
{
    ++m_nPos; // '*'
    uint64_t uiCount = 0;
    const size_t nDigits = m_nPos;
    while (m_nPos < m_nSize && m_pText[m_nPos] >= '0' && m_pText[m_nPos] <= '9' && m_nPos - nDigits < 20)
    {
        if (uiCount > (uint64_t(1) << 40))
            return Fail("an array count is too large");
        uiCount = uiCount * 10 + uint64_t(m_pText[m_nPos++] - '0');
    }
    if (m_nPos == nDigits)
        return Fail("an array needs its count after '*'");
    // Every value takes a figure and a comma but the last: a count beyond that cannot be in the file.
    const uint64_t uiRoom = (m_nSize - m_nPos) / 2 + 1;
    if (uiCount > uiRoom)
        return Fail("an array claims " + std::to_string(uiCount) + " values, more than the rest of the file can hold");
    if (m_nArrayValues + uiCount > MAX_ARRAY_VALUES)
        return Fail("more than " + std::to_string(MAX_ARRAY_VALUES) + " array values");
    m_nArrayValues += uiCount;
    if (!Skip(true) || Peek() != '{')
        return Fail("an array's values must follow in braces");
    ++m_nPos;
    if (!Skip(true))
        return false;
    if (Peek() != 'a' || m_nPos + 1 >= m_nSize || m_pText[m_nPos + 1] != ':')
        return Fail("an array's values must start with \"a:\"");
    m_nPos += 2;
    value.cType = 'l';
    value.aInts.reserve(size_t(uiCount));
    for (uint64_t n = 0; n < uiCount; ++n)
    {
        if (!Skip(true))
            return false;
        if (n > 0)
        {
            if (Peek() != ',')
                return Fail("an array has fewer values than its count " + std::to_string(uiCount));
            ++m_nPos;
            if (!Skip(true))
                return false;
        }
        bool bInteger = false;
        int64_t nInt = 0;
        double dValue = 0.0;
        const char c = Peek();
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'))
            return Fail(n == 0 && c == '}' ? "an array has fewer values than its count " + std::to_string(uiCount)
                                           : "an array value is not a number");
        if (!ReadNumber(value, bInteger, nInt, dValue))
            return false;
        if (value.cType == 'l' && !bInteger)
        {
            // The first value that is not whole: the array holds doubles.
            value.cType = 'd';
            value.aDoubles.reserve(size_t(uiCount));
            for (int64_t nEarlier : value.aInts)
                value.aDoubles.push_back(double(nEarlier));
            value.aInts.clear();
            value.aInts.shrink_to_fit();
        }
        if (value.cType == 'l')
            value.aInts.push_back(nInt);
        else
            value.aDoubles.push_back(bInteger ? double(nInt) : dValue);
    }
    if (!Skip(true))
        return false;
    if (Peek() == ',')
        return Fail("an array has more values than its count " + std::to_string(uiCount));
    if (Peek() != '}')
        return Fail("an array's braces are not closed");
    ++m_nPos;
    return true;
}
