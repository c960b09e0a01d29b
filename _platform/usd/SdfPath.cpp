#include "usd/SdfPath.h"

#include "usd/TfDiagnostics.h"

#include <QChar>

#include <algorithm>

namespace
{
// The next code point of UTF-8 text at nPos, which moves past it; false for a malformed or overlong sequence.
bool NextCodePoint(const std::string& strText, size_t& nPos, char32_t& cPoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(strText[i]); };
    const unsigned char c = byte(nPos);
    size_t nLength = 0;
    char32_t cMinimum = 0;
    if (c < 0x80)
    {
        cPoint = c;
        ++nPos;
        return true;
    }
    if ((c & 0xe0) == 0xc0)
        nLength = 2, cPoint = c & 0x1f, cMinimum = 0x80;
    else if ((c & 0xf0) == 0xe0)
        nLength = 3, cPoint = c & 0x0f, cMinimum = 0x800;
    else if ((c & 0xf8) == 0xf0)
        nLength = 4, cPoint = c & 0x07, cMinimum = 0x10000;
    else
        return false;
    if (nPos + nLength > strText.size())
        return false;
    for (size_t i = 1; i < nLength; ++i)
    {
        if ((byte(nPos + i) & 0xc0) != 0x80)
            return false;
        cPoint = (cPoint << 6) | (byte(nPos + i) & 0x3f);
    }
    if (cPoint < cMinimum || cPoint > 0x10ffff || (cPoint >= 0xd800 && cPoint <= 0xdfff))
        return false;
    nPos += nLength;
    return true;
}

// Unicode's identifier classes, taken from the general category: a start is a letter or a letter number; a
// continuation adds marks, decimal digits and connector punctuation.
bool IsIdentifierStart(char32_t c)
{
    if (c < 0x80)
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    switch (QChar::category(c))
    {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_Letter:
        return true;
    default:
        return false;
    }
}

bool IsIdentifierContinue(char32_t c)
{
    if (c < 0x80)
        return IsIdentifierStart(c) || (c >= '0' && c <= '9');
    if (IsIdentifierStart(c))
        return true;
    switch (QChar::category(c))
    {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

bool IsIdentifierText(const std::string& strText, size_t nBegin, size_t nEnd)
{
    if (nBegin >= nEnd)
        return false;
    const std::string strName = strText.substr(nBegin, nEnd - nBegin);
    size_t nPos = 0;
    bool bFirst = true;
    while (nPos < strName.size())
    {
        char32_t c = 0;
        if (!NextCodePoint(strName, nPos, c) || !(bFirst ? IsIdentifierStart(c) : IsIdentifierContinue(c)))
            return false;
        bFirst = false;
    }
    return true;
}
} // namespace

SdfPath::SdfPath(const std::string& strPath)
{
    std::string strError;
    if (IsValidPathString(strPath, &strError))
        m_strPath = strPath;
    else
        TfWarn(strError);
}

bool SdfPath::IsValidPathString(const std::string& strPath, std::string* pErrorMessage)
{
    const auto Fail = [&](const char* szReason) {
        if (pErrorMessage)
            *pErrorMessage = "Ill-formed path \"" + strPath + "\": " + szReason;
        return false;
    };
    if (strPath.empty())
        return Fail("empty");
    if (strPath[0] != '/')
        return Fail("not absolute");
    if (strPath.size() == 1)
        return true;
    size_t nBegin = 1;
    while (true)
    {
        const size_t nEnd = std::min(strPath.find('/', nBegin), strPath.size());
        if (!IsIdentifierText(strPath, nBegin, nEnd))
            return Fail(nBegin == nEnd ? "an empty prim name" : "a prim name that is not an identifier");
        if (nEnd == strPath.size())
            return true;
        nBegin = nEnd + 1;
    }
}

bool SdfPath::IsValidIdentifier(const std::string& strName)
{
    return IsIdentifierText(strName, 0, strName.size());
}

bool SdfPath::IsValidNamespacedIdentifier(const std::string& strName)
{
    size_t nBegin = 0;
    while (true)
    {
        const size_t nEnd = std::min(strName.find(':', nBegin), strName.size());
        if (!IsIdentifierText(strName, nBegin, nEnd))
            return false;
        if (nEnd == strName.size())
            return true;
        nBegin = nEnd + 1;
    }
}

const SdfPath& SdfPath::AbsoluteRootPath()
{
    static const SdfPath s_root(std::string("/"), SUnchecked());
    return s_root;
}

bool SdfPath::IsPropertyPath() const
{
    return m_strPath.find('.') != std::string::npos;
}

std::string SdfPath::GetName() const
{
    const size_t nDot = m_strPath.find('.');
    if (nDot != std::string::npos)
        return m_strPath.substr(nDot + 1);
    if (m_strPath.size() <= 1)
        return {};
    return m_strPath.substr(m_strPath.rfind('/') + 1);
}

SdfPath SdfPath::GetParentPath() const
{
    const size_t nDot = m_strPath.find('.');
    if (nDot != std::string::npos)
        return SdfPath(m_strPath.substr(0, nDot), SUnchecked());
    if (m_strPath.size() <= 1)
        return {};
    const size_t nSlash = m_strPath.rfind('/');
    return SdfPath(nSlash == 0 ? std::string("/") : m_strPath.substr(0, nSlash), SUnchecked());
}

SdfPath SdfPath::AppendProperty(const TfToken& name) const
{
    if (m_strPath.size() <= 1 || IsPropertyPath() || !IsValidNamespacedIdentifier(name.GetString()))
        return {};
    return SdfPath(m_strPath + "." + name.GetString(), SUnchecked());
}
