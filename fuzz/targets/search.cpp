// Fuzz target: name search expressions as a user types them (UTF-8), through CompileSearchExpression, then
// matched against a few names. The matcher's counted steps stay within its bound of about the expression's
// length times the name's, whatever the expression.
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "oxacommon/SearchExpression.h"

#include <QString>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QString strExpression = QString::fromUtf8(reinterpret_cast<const char*>(pData), static_cast<qsizetype>(nSize));
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        QString strError;
        const CSearchExpression expression = CompileSearchExpression(strExpression, false, &strError);
        std::string strResult = "valid " + std::to_string(expression.IsValid()) + " error " + strError.toStdString();
        const QString aNames[] = {QString(), QStringLiteral("Leaf Mesh/Branch 07 (copy) xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
                                  QStringLiteral("a"), QStringLiteral("Trunk"), strExpression.left(64)};
        for (const QString& strName : aNames)
        {
            size_t nSteps = 0;
            strResult += expression.Matches(strName, &nSteps) ? " match" : " no";
            const size_t nBound = 3 * static_cast<size_t>(strExpression.size() + 1) * static_cast<size_t>(strName.size() + 1);
            if (nSteps > nBound)
                grovanith_fuzz::FailCheck("search steps", std::to_string(nSteps) + " steps for a name of " +
                                                              std::to_string(strName.size()) + " characters (bound " +
                                                              std::to_string(nBound) + ")");
        }
        return strResult;
    });
}
