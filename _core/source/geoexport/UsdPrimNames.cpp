#include "geoexport/UsdPrimNames.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cctype>

std::string SanitizeName(const std::string& strName)
{
    std::string strResult;
    strResult.reserve(strName.size());
    for (size_t i = 0; i < strName.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(strName[i]);
        // Bytes of UTF-8 characters are never white space, whatever the C library's table says of them.
        if (c < 0x80 && std::isspace(c))
        {
            if (i == 0 || strResult.empty() || strResult.back() != '_')
                strResult += '_';
        }
        else if (c == '-')
            strResult += '_';
        else
            strResult += char(c);
    }
    return strResult;
}

SdfPath MakeValidPrimPath(std::string& strPath)
{
    if (SdfPath::IsValidPathString(strPath))
        return SdfPath(strPath);
    // Compiled once, on first use, under the language's thread-safe initialisation of statics.
    static const QRegularExpression s_separators(QStringLiteral("(\\\\|\\/)"));
    QStringList listParts = QString::fromUtf8(strPath.data(), qsizetype(strPath.size())).split(s_separators);
    for (QString& strPart : listParts)
    {
        if (!strPart.isEmpty())
        {
            // A digit outside the basic plane arrives as a surrogate pair: classify the whole code point.
            const char32_t cFirst = strPart.at(0).isHighSurrogate() && strPart.size() > 1
                                        ? QChar::surrogateToUcs4(strPart.at(0), strPart.at(1))
                                        : char32_t(strPart.at(0).unicode());
            if (QChar::category(cFirst) == QChar::Number_DecimalDigit)
                strPart.prepend(QLatin1Char('_'));
        }
        strPart.replace(QLatin1Char(' '), QLatin1Char('_'));
        strPart.replace(QLatin1Char('-'), QLatin1Char('_'));
    }
    strPath = listParts.join(QLatin1Char('/')).toStdString();
    return SdfPath(strPath);
}
