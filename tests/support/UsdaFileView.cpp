#include "UsdaFileView.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace
{
struct SUsdaToken
{
        enum EType
        {
            eEnd,
            eWord,
            eNumber,
            eString,
            eAsset,
            ePath,
            ePunct
        };
        EType eType = eEnd;
        std::string strText;
        size_t nLine = 1;
        size_t nColumn = 1;
};

bool IsUsdaWordByte(unsigned char c, bool bFirst)
{
    if (std::isalpha(c) || c == '_' || c >= 0x80)
        return true;
    return !bFirst && (std::isdigit(c) || c == ':' || c == '.');
}

// Splits the text into tokens; on a malformed token it stops with a message.
class CUsdaTokenizer
{
    public:
        explicit CUsdaTokenizer(const std::string& strText) : m_strText(strText) {}

        bool Run(std::vector<SUsdaToken>& vecTokens, std::string& strError)
        {
            while (true)
            {
                SkipBlanksAndComments();
                SUsdaToken sToken;
                sToken.nLine = m_nLine;
                sToken.nColumn = m_nPos - m_nLineStart + 1;
                if (m_nPos >= m_strText.size())
                {
                    vecTokens.push_back(sToken);
                    return true;
                }
                if (!Next(sToken))
                {
                    strError = "line " + std::to_string(sToken.nLine) + ", column " + std::to_string(sToken.nColumn) +
                               ": " + m_strError;
                    return false;
                }
                vecTokens.push_back(std::move(sToken));
            }
        }

    private:
        char At(size_t i) const { return i < m_strText.size() ? m_strText[i] : '\0'; }

        void Advance(size_t n = 1)
        {
            for (size_t i = 0; i < n && m_nPos < m_strText.size(); ++i, ++m_nPos)
                if (m_strText[m_nPos] == '\n')
                {
                    ++m_nLine;
                    m_nLineStart = m_nPos + 1;
                }
        }

        void SkipBlanksAndComments()
        {
            while (m_nPos < m_strText.size())
            {
                const char c = m_strText[m_nPos];
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                    Advance();
                else if (c == '#')
                    while (m_nPos < m_strText.size() && m_strText[m_nPos] != '\n')
                        Advance();
                else
                    return;
            }
        }

        bool Fail(const std::string& strWhat)
        {
            m_strError = strWhat;
            return false;
        }

        bool Next(SUsdaToken& sToken)
        {
            const char c = At(m_nPos);
            const auto uc = static_cast<unsigned char>(c);
            if (c == '"' || c == '\'')
                return ReadString(sToken);
            if (c == '@')
                return ReadAsset(sToken);
            if (c == '<')
            {
                const size_t nEnd = m_strText.find('>', m_nPos);
                if (nEnd == std::string::npos)
                    return Fail("a path without its closing \">\"");
                sToken.eType = SUsdaToken::ePath;
                sToken.strText = m_strText.substr(m_nPos + 1, nEnd - m_nPos - 1);
                Advance(nEnd + 1 - m_nPos);
                return true;
            }
            const bool bSigned = c == '-' || c == '+';
            if (std::isdigit(uc) || (c == '.' && std::isdigit(static_cast<unsigned char>(At(m_nPos + 1)))) ||
                (bSigned && (std::isdigit(static_cast<unsigned char>(At(m_nPos + 1))) || At(m_nPos + 1) == '.' ||
                             m_strText.compare(m_nPos + 1, 3, "inf") == 0)))
                return ReadNumber(sToken);
            if (IsUsdaWordByte(uc, true))
            {
                const size_t nBegin = m_nPos;
                while (m_nPos < m_strText.size() &&
                       IsUsdaWordByte(static_cast<unsigned char>(m_strText[m_nPos]), false))
                    Advance();
                sToken.eType = SUsdaToken::eWord;
                sToken.strText = m_strText.substr(nBegin, m_nPos - nBegin);
                return true;
            }
            if (std::strchr("()[]{}=,:;", c) != nullptr)
            {
                sToken.eType = SUsdaToken::ePunct;
                sToken.strText = std::string(1, c);
                Advance();
                return true;
            }
            return Fail(std::string("an unexpected character '") + c + "'");
        }

        bool ReadNumber(SUsdaToken& sToken)
        {
            const size_t nBegin = m_nPos;
            if (At(m_nPos) == '-' || At(m_nPos) == '+')
                Advance();
            if (m_strText.compare(m_nPos, 3, "inf") == 0)
                Advance(3);
            else
            {
                while (std::isdigit(static_cast<unsigned char>(At(m_nPos))))
                    Advance();
                if (At(m_nPos) == '.')
                {
                    Advance();
                    while (std::isdigit(static_cast<unsigned char>(At(m_nPos))))
                        Advance();
                }
                if (At(m_nPos) == 'e' || At(m_nPos) == 'E')
                {
                    Advance();
                    if (At(m_nPos) == '-' || At(m_nPos) == '+')
                        Advance();
                    if (!std::isdigit(static_cast<unsigned char>(At(m_nPos))))
                        return Fail("a number without its exponent");
                    while (std::isdigit(static_cast<unsigned char>(At(m_nPos))))
                        Advance();
                }
            }
            sToken.eType = SUsdaToken::eNumber;
            sToken.strText = m_strText.substr(nBegin, m_nPos - nBegin);
            return true;
        }

        // Quoted text with its escapes resolved: \\ \" \' \n \r \t \a \b \f \v, \x with one or two hex digits and
        // up to three octal digits; any other escaped character stands for itself.
        bool ReadString(SUsdaToken& sToken)
        {
            const char cQuote = At(m_nPos);
            const bool bTriple = At(m_nPos + 1) == cQuote && At(m_nPos + 2) == cQuote;
            Advance(bTriple ? 3 : 1);
            std::string strValue;
            while (true)
            {
                if (m_nPos >= m_strText.size())
                    return Fail("a text without its closing quote");
                const char c = m_strText[m_nPos];
                if (c == cQuote && (!bTriple || (At(m_nPos + 1) == cQuote && At(m_nPos + 2) == cQuote)))
                {
                    Advance(bTriple ? 3 : 1);
                    break;
                }
                if (c == '\n' && !bTriple)
                    return Fail("a line break inside a single-quoted text");
                if (c != '\\')
                {
                    strValue += c;
                    Advance();
                    continue;
                }
                Advance();
                const char e = At(m_nPos);
                Advance();
                switch (e)
                {
                case 'n':
                    strValue += '\n';
                    break;
                case 'r':
                    strValue += '\r';
                    break;
                case 't':
                    strValue += '\t';
                    break;
                case 'a':
                    strValue += '\a';
                    break;
                case 'b':
                    strValue += '\b';
                    break;
                case 'f':
                    strValue += '\f';
                    break;
                case 'v':
                    strValue += '\v';
                    break;
                case 'x': {
                    int nValue = 0, nDigits = 0;
                    while (nDigits < 2 && std::isxdigit(static_cast<unsigned char>(At(m_nPos))))
                    {
                        const char h = At(m_nPos);
                        nValue = nValue * 16 +
                                 (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::tolower(h) - 'a' + 10));
                        ++nDigits;
                        Advance();
                    }
                    if (nDigits == 0)
                        return Fail("\\x without hex digits");
                    strValue += static_cast<char>(nValue);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7')
                    {
                        int nValue = e - '0', nDigits = 1;
                        while (nDigits < 3 && At(m_nPos) >= '0' && At(m_nPos) <= '7')
                        {
                            nValue = nValue * 8 + (At(m_nPos) - '0');
                            ++nDigits;
                            Advance();
                        }
                        strValue += static_cast<char>(nValue);
                    }
                    else
                        strValue += e;
                }
            }
            sToken.eType = SUsdaToken::eString;
            sToken.strText = std::move(strValue);
            return true;
        }

        // @path@ holds its text as it stands; @@@path@@@ may hold "@" (and "\@@@" for "@@@"), and up to two "@"
        // right before its closing "@@@" belong to the path.
        bool ReadAsset(SUsdaToken& sToken)
        {
            sToken.eType = SUsdaToken::eAsset;
            if (m_strText.compare(m_nPos, 3, "@@@") != 0)
            {
                const size_t nEnd = m_strText.find('@', m_nPos + 1);
                if (nEnd == std::string::npos)
                    return Fail("an asset path without its closing \"@\"");
                sToken.strText = m_strText.substr(m_nPos + 1, nEnd - m_nPos - 1);
                Advance(nEnd + 1 - m_nPos);
                return true;
            }
            Advance(3);
            while (true)
            {
                if (m_nPos >= m_strText.size())
                    return Fail("an asset path without its closing \"@@@\"");
                if (m_strText.compare(m_nPos, 4, "\\@@@") == 0)
                {
                    sToken.strText += "@@@";
                    Advance(4);
                    continue;
                }
                if (m_strText[m_nPos] == '@')
                {
                    size_t nRun = 0;
                    while (At(m_nPos + nRun) == '@')
                        ++nRun;
                    if (nRun >= 3)
                    {
                        sToken.strText.append(nRun - 3, '@');
                        Advance(nRun);
                        return true;
                    }
                    sToken.strText.append(nRun, '@');
                    Advance(nRun);
                    continue;
                }
                sToken.strText += m_strText[m_nPos];
                Advance();
            }
        }

        const std::string& m_strText;
        size_t m_nPos = 0;
        size_t m_nLine = 1;
        size_t m_nLineStart = 0;
        std::string m_strError;
};

class CUsdaParser
{
    public:
        explicit CUsdaParser(std::vector<SUsdaToken> vecTokens) : m_vecTokens(std::move(vecTokens)) {}

        bool ParseLayer(SUsdaMetadata& mapLayer, std::vector<std::unique_ptr<SUsdaPrim>>& vecRoots)
        {
            if (IsPunct("(") && !ParseMetadataBlock(mapLayer))
                return false;
            while (!IsEnd())
            {
                auto pPrim = std::make_unique<SUsdaPrim>();
                if (!ParsePrim(*pPrim, ""))
                    return false;
                vecRoots.push_back(std::move(pPrim));
            }
            return true;
        }

        const std::string& GetError() const { return m_strError; }

    private:
        const SUsdaToken& Peek(size_t nAhead = 0) const
        {
            return m_vecTokens[std::min(m_nNext + nAhead, m_vecTokens.size() - 1)];
        }
        SUsdaToken Take()
        {
            SUsdaToken sToken = Peek();
            if (m_nNext < m_vecTokens.size() - 1)
                ++m_nNext;
            return sToken;
        }
        bool IsEnd() const { return Peek().eType == SUsdaToken::eEnd; }
        bool IsPunct(const char* sz, size_t nAhead = 0) const
        {
            return Peek(nAhead).eType == SUsdaToken::ePunct && Peek(nAhead).strText == sz;
        }
        bool IsWord(const char* sz, size_t nAhead = 0) const
        {
            return Peek(nAhead).eType == SUsdaToken::eWord && Peek(nAhead).strText == sz;
        }
        bool Fail(const std::string& strWhat)
        {
            if (m_strError.empty())
                m_strError = "line " + std::to_string(Peek().nLine) + ", column " + std::to_string(Peek().nColumn) +
                             ": " + strWhat + (IsEnd() ? " (at the end)" : " (at \"" + Peek().strText + "\")");
            return false;
        }
        bool Expect(const char* szPunct)
        {
            if (!IsPunct(szPunct))
                return Fail(std::string("expected \"") + szPunct + "\"");
            Take();
            return true;
        }
        bool TakeWord(std::string& strWord)
        {
            if (Peek().eType != SUsdaToken::eWord)
                return Fail("expected a name");
            strWord = Take().strText;
            return true;
        }
        void SkipSeparator()
        {
            while (IsPunct(";"))
                Take();
        }

        // Items separated by commas up to the closing punctuation; a comma may follow the last one.
        bool ParseSequence(const char* szClose, SUsdaValue& value)
        {
            while (!IsPunct(szClose))
            {
                SUsdaValue item;
                if (!ParseValue(item))
                    return false;
                value.vecItems.push_back(std::move(item));
                if (IsPunct(","))
                    Take();
                else if (!IsPunct(szClose))
                    return Fail(std::string("expected \",\" or \"") + szClose + "\"");
            }
            Take();
            return true;
        }

        bool ParseTypeName(std::string& strType)
        {
            if (!TakeWord(strType))
                return false;
            if (IsPunct("[") && IsPunct("]", 1))
            {
                Take();
                Take();
                strType += "[]";
            }
            return true;
        }

        bool ParseDictionary(SUsdaValue& value)
        {
            value.eKind = SUsdaValue::eDictionary;
            while (!IsPunct("}"))
            {
                SUsdaDictionaryEntry sEntry;
                if (!ParseTypeName(sEntry.strType))
                    return false;
                if (Peek().eType != SUsdaToken::eWord && Peek().eType != SUsdaToken::eString)
                    return Fail("expected a dictionary key");
                sEntry.strKey = Take().strText;
                if (!Expect("=") || !ParseValue(sEntry.value))
                    return false;
                value.vecEntries.push_back(std::move(sEntry));
                SkipSeparator();
                if (IsPunct(","))
                    Take();
            }
            Take();
            return true;
        }

        bool ParseValue(SUsdaValue& value)
        {
            const SUsdaToken sToken = Take();
            value.strText = sToken.strText;
            switch (sToken.eType)
            {
            case SUsdaToken::eNumber:
                value.eKind = SUsdaValue::eNumber;
                return true;
            case SUsdaToken::eString:
                value.eKind = SUsdaValue::eString;
                return true;
            case SUsdaToken::eAsset:
                value.eKind = SUsdaValue::eAsset;
                if (Peek().eType == SUsdaToken::ePath) // a reference: the asset and the prim in it
                {
                    SUsdaValue path;
                    path.eKind = SUsdaValue::ePath;
                    path.strText = Take().strText;
                    value.vecItems.push_back(std::move(path));
                }
                return true;
            case SUsdaToken::ePath:
                value.eKind = SUsdaValue::ePath;
                return true;
            case SUsdaToken::eWord:
                if (sToken.strText == "None")
                    value.eKind = SUsdaValue::eNone;
                else if (sToken.strText == "inf" || sToken.strText == "nan")
                    value.eKind = SUsdaValue::eNumber;
                else
                    value.eKind = SUsdaValue::eIdentifier;
                return true;
            case SUsdaToken::ePunct:
                value.strText.clear();
                if (sToken.strText == "(")
                {
                    value.eKind = SUsdaValue::eTuple;
                    return ParseSequence(")", value);
                }
                if (sToken.strText == "[")
                {
                    value.eKind = SUsdaValue::eList;
                    return ParseSequence("]", value);
                }
                if (sToken.strText == "{")
                    return ParseDictionary(value);
                break;
            case SUsdaToken::eEnd:
                break;
            }
            --m_nNext;
            return Fail("expected a value");
        }

        // "( key = value ... )": a bare text is the comment; a list operation before the key is kept in it
        // ("prepend apiSchemas").
        bool ParseMetadataBlock(SUsdaMetadata& mapMetadata)
        {
            if (!Expect("("))
                return false;
            while (!IsPunct(")"))
            {
                if (Peek().eType == SUsdaToken::eString)
                {
                    mapMetadata["comment"].eKind = SUsdaValue::eString;
                    mapMetadata["comment"].strText = Take().strText;
                    continue;
                }
                std::string strKey;
                if (!TakeWord(strKey))
                    return false;
                if ((strKey == "prepend" || strKey == "append" || strKey == "delete" || strKey == "add" ||
                     strKey == "reorder") &&
                    Peek().eType == SUsdaToken::eWord)
                    strKey += " " + Take().strText;
                SUsdaValue value;
                if (!Expect("=") || !ParseValue(value))
                    return false;
                mapMetadata[strKey] = std::move(value);
                SkipSeparator();
            }
            Take();
            return true;
        }

        bool ParsePrim(SUsdaPrim& sPrim, const std::string& strParentPath)
        {
            if (!IsWord("def") && !IsWord("over") && !IsWord("class"))
                return Fail("expected a prim (def, over or class)");
            sPrim.strSpecifier = Take().strText;
            if (Peek().eType == SUsdaToken::eWord)
                sPrim.strTypeName = Take().strText;
            if (Peek().eType != SUsdaToken::eString)
                return Fail("expected the prim's name");
            sPrim.strName = Take().strText;
            sPrim.strPath = strParentPath + "/" + sPrim.strName;
            if (IsPunct("(") && !ParseMetadataBlock(sPrim.mapMetadata))
                return false;
            if (!Expect("{"))
                return false;
            while (!IsPunct("}"))
            {
                if (IsEnd())
                    return Fail("a prim without its closing \"}\"");
                if (IsWord("def") || IsWord("over") || IsWord("class"))
                {
                    auto pChild = std::make_unique<SUsdaPrim>();
                    if (!ParsePrim(*pChild, sPrim.strPath))
                        return false;
                    sPrim.vecChildren.push_back(std::move(pChild));
                }
                else if (IsWord("reorder"))
                {
                    Take();
                    std::string strWhat;
                    SUsdaValue ignored;
                    if (!TakeWord(strWhat) || !Expect("=") || !ParseValue(ignored))
                        return false;
                }
                else if (IsWord("variantSet"))
                    return Fail("variant sets are not read");
                else if (!ParseProperty(sPrim))
                    return false;
                SkipSeparator();
            }
            Take();
            return true;
        }

        bool ParseProperty(SUsdaPrim& sPrim)
        {
            bool bCustom = false;
            std::string strListOp, strVariability;
            while (Peek().eType == SUsdaToken::eWord)
            {
                const std::string& strWord = Peek().strText;
                if (strWord == "custom")
                    bCustom = true;
                else if (strWord == "prepend" || strWord == "append" || strWord == "delete" || strWord == "add")
                    strListOp = strWord;
                else if (strWord == "uniform" || strWord == "varying" || strWord == "config")
                    strVariability = strWord;
                else
                    break;
                Take();
            }
            if (IsWord("rel"))
            {
                Take();
                return ParseRelationship(sPrim, bCustom, strListOp);
            }
            std::string strType, strName;
            if (!ParseTypeName(strType) || !TakeWord(strName))
                return false;
            std::string strSuffix;
            for (const char* szSuffix : {".connect", ".timeSamples", ".spline"})
            {
                const size_t nLength = std::strlen(szSuffix);
                if (strName.size() > nLength && strName.compare(strName.size() - nLength, nLength, szSuffix) == 0)
                {
                    strSuffix = szSuffix;
                    strName.resize(strName.size() - nLength);
                }
            }
            if (strName.find('.') != std::string::npos)
                return Fail("a property name with a full stop");
            SUsdaAttribute* pAttribute = const_cast<SUsdaAttribute*>(sPrim.Attribute(strName));
            if (pAttribute == nullptr)
            {
                pAttribute = &sPrim.vecAttributes.emplace_back();
                pAttribute->strName = strName;
                sPrim.vecPropertyOrder.push_back(strName);
            }
            pAttribute->strTypeName = strType;
            pAttribute->strVariability = strVariability;
            pAttribute->bCustom = pAttribute->bCustom || bCustom;
            if (strSuffix == ".connect")
            {
                pAttribute->bHasConnections = true;
                SUsdaValue targets;
                if (!Expect("=") || !ParseValue(targets))
                    return false;
                pAttribute->vecConnections = targets.Paths();
            }
            else if (strSuffix == ".timeSamples")
            {
                pAttribute->bHasSamples = true;
                if (!Expect("=") || !Expect("{"))
                    return false;
                while (!IsPunct("}"))
                {
                    SUsdaValue time, sample;
                    if (!ParseValue(time) || time.eKind != SUsdaValue::eNumber)
                        return Fail("expected a time code");
                    if (!Expect(":") || !ParseValue(sample))
                        return false;
                    pAttribute->vecSamples.emplace_back(time.Doubles().front(), std::move(sample));
                    if (IsPunct(","))
                        Take();
                }
                Take();
            }
            else if (strSuffix == ".spline")
                return Fail("splines are not read");
            else if (IsPunct("="))
            {
                Take();
                pAttribute->bHasDefault = true;
                if (!ParseValue(pAttribute->defaultValue))
                    return false;
            }
            if (IsPunct("("))
                return ParseMetadataBlock(pAttribute->mapMetadata);
            return true;
        }

        bool ParseRelationship(SUsdaPrim& sPrim, bool bCustom, const std::string& strListOp)
        {
            std::string strName;
            if (!TakeWord(strName))
                return false;
            SUsdaRelationship* pRelationship = const_cast<SUsdaRelationship*>(sPrim.Relationship(strName));
            if (pRelationship == nullptr)
            {
                pRelationship = &sPrim.vecRelationships.emplace_back();
                pRelationship->strName = strName;
                sPrim.vecPropertyOrder.push_back(strName);
            }
            pRelationship->bCustom = bCustom;
            pRelationship->strListOp = strListOp;
            if (IsPunct("="))
            {
                Take();
                SUsdaValue targets;
                if (!ParseValue(targets))
                    return false;
                if (targets.eKind != SUsdaValue::eNone && targets.eKind != SUsdaValue::ePath &&
                    targets.eKind != SUsdaValue::eList)
                    return Fail("expected relationship targets");
                pRelationship->bHasTargets = true;
                pRelationship->vecTargets = targets.Paths();
            }
            if (IsPunct("("))
                return ParseMetadataBlock(pRelationship->mapMetadata);
            return true;
        }

        std::vector<SUsdaToken> m_vecTokens;
        size_t m_nNext = 0;
        std::string m_strError;
};

template <class T> T ParseUsdaNumber(const std::string& strText)
{
    const char* pBegin = strText.data();
    const char* pEnd = pBegin + strText.size();
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    T value{};
    const std::from_chars_result result = std::from_chars(pBegin, pEnd, value);
    if (result.ec == std::errc::result_out_of_range)
    {
        // from_chars refuses subnormal and overflowing texts; strtod rounds them as a reader should.
        const double d = std::strtod(std::string(pBegin, pEnd).c_str(), nullptr);
        return static_cast<T>(d);
    }
    return result.ec == std::errc() ? value : std::numeric_limits<T>::quiet_NaN();
}

template <class T, class F> void CollectUsdaNumbers(const SUsdaValue& value, std::vector<T>& vec, F parse)
{
    if (value.eKind == SUsdaValue::eNumber)
        vec.push_back(parse(value.strText));
    for (const SUsdaValue& item : value.vecItems)
        CollectUsdaNumbers(item, vec, parse);
}
} // namespace

std::vector<float> SUsdaValue::Floats() const
{
    std::vector<float> vec;
    CollectUsdaNumbers(*this, vec, ParseUsdaNumber<float>);
    return vec;
}

std::vector<double> SUsdaValue::Doubles() const
{
    std::vector<double> vec;
    CollectUsdaNumbers(*this, vec, ParseUsdaNumber<double>);
    return vec;
}

std::vector<int> SUsdaValue::Ints() const
{
    std::vector<int> vec;
    CollectUsdaNumbers(*this, vec, [](const std::string& str) {
        int n = 0;
        std::from_chars(str.data(), str.data() + str.size(), n);
        return n;
    });
    return vec;
}

std::vector<std::string> SUsdaValue::Strings() const
{
    std::vector<std::string> vec;
    if (eKind == eString || eKind == eIdentifier)
        vec.push_back(strText);
    else if (eKind == eList)
        for (const SUsdaValue& item : vecItems)
            if (item.eKind == eString || item.eKind == eIdentifier)
                vec.push_back(item.strText);
    return vec;
}

std::vector<std::string> SUsdaValue::Paths() const
{
    std::vector<std::string> vec;
    if (eKind == ePath)
        vec.push_back(strText);
    else if (eKind == eList)
        for (const SUsdaValue& item : vecItems)
            if (item.eKind == ePath)
                vec.push_back(item.strText);
    return vec;
}

const SUsdaValue* SUsdaValue::Find(const std::string& strKey) const
{
    for (const SUsdaDictionaryEntry& sEntry : vecEntries)
        if (sEntry.strKey == strKey)
            return &sEntry.value;
    return nullptr;
}

const SUsdaValue* SUsdaAttribute::Sample(double dTime) const
{
    for (const auto& [dSampleTime, value] : vecSamples)
        if (dSampleTime == dTime)
            return &value;
    return nullptr;
}

const SUsdaAttribute* SUsdaPrim::Attribute(const std::string& strAttribute) const
{
    for (const SUsdaAttribute& sAttribute : vecAttributes)
        if (sAttribute.strName == strAttribute)
            return &sAttribute;
    return nullptr;
}

const SUsdaRelationship* SUsdaPrim::Relationship(const std::string& strRelationship) const
{
    for (const SUsdaRelationship& sRelationship : vecRelationships)
        if (sRelationship.strName == strRelationship)
            return &sRelationship;
    return nullptr;
}

std::vector<std::string> SUsdaPrim::ChildNames() const
{
    std::vector<std::string> vecNames;
    for (const auto& pChild : vecChildren)
        vecNames.push_back(pChild->strName);
    return vecNames;
}

bool CUsdaFileView::ReadFile(const std::string& strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    if (!file)
    {
        m_strError = "cannot open " + strPath;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

bool CUsdaFileView::Parse(const std::string& strText)
{
    m_strError.clear();
    m_mapLayerMetadata.clear();
    m_vecRootPrims.clear();
    m_mapPrims.clear();
    const size_t nHeaderEnd = strText.find('\n');
    const std::string strHeader = strText.substr(0, nHeaderEnd);
    if (strHeader.rfind("#usda 1.0", 0) != 0)
    {
        m_strError = "the first line is not \"#usda 1.0\"";
        return false;
    }
    std::vector<SUsdaToken> vecTokens;
    CUsdaTokenizer tokenizer(strText);
    if (!tokenizer.Run(vecTokens, m_strError))
        return false;
    CUsdaParser parser(std::move(vecTokens));
    if (!parser.ParseLayer(m_mapLayerMetadata, m_vecRootPrims))
    {
        m_strError = parser.GetError();
        return false;
    }
    for (const SUsdaPrim* pPrim : AllPrims())
        m_mapPrims.emplace(pPrim->strPath, pPrim);
    return true;
}

const SUsdaValue* CUsdaFileView::LayerMetadatum(const std::string& strKey) const
{
    const auto it = m_mapLayerMetadata.find(strKey);
    return it == m_mapLayerMetadata.end() ? nullptr : &it->second;
}

const SUsdaPrim* CUsdaFileView::FindPrim(const std::string& strPath) const
{
    const auto it = m_mapPrims.find(strPath);
    return it == m_mapPrims.end() ? nullptr : it->second;
}

std::vector<const SUsdaPrim*> CUsdaFileView::AllPrims() const
{
    std::vector<const SUsdaPrim*> vecPrims;
    std::vector<const SUsdaPrim*> vecStack;
    for (auto it = m_vecRootPrims.rbegin(); it != m_vecRootPrims.rend(); ++it)
        vecStack.push_back(it->get());
    while (!vecStack.empty())
    {
        const SUsdaPrim* pPrim = vecStack.back();
        vecStack.pop_back();
        vecPrims.push_back(pPrim);
        for (auto it = pPrim->vecChildren.rbegin(); it != pPrim->vecChildren.rend(); ++it)
            vecStack.push_back(it->get());
    }
    return vecPrims;
}
