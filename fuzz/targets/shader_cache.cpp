// Fuzz target: shader program cache files, through ReadShaderCacheImage, the reading step the first shader load
// of a run takes (without a GL context: the binaries are only kept, never handed to a driver here).
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "render/ShaderCache.h"

#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        // An entry with a program of this run must keep it whatever the file holds, and a refused file must
        // leave the table as it was.
        std::map<std::string, SCachedShaderProgram> mapTable;
        SCachedShaderProgram& kept = mapTable["Kept.fx"];
        kept.m_uiProgram = 7;
        kept.m_vecBinary = {1};
        const bool bTaken = ReadShaderCacheImage(pData, nSize, mapTable);
        std::string strResult = bTaken ? "taken" : "ignored";
        if (!bTaken && (mapTable.size() != 1 || mapTable.begin()->second.m_vecBinary.size() != 1))
            grovanith_fuzz::FailCheck("shader cache", "an ignored file changed the table");
        if (mapTable.at("Kept.fx").m_uiProgram != 7)
            grovanith_fuzz::FailCheck("shader cache", "an entry lost its program");
        for (const auto& [strKey, entry] : mapTable)
        {
            const bool bFromFile = strKey != "Kept.fx" || entry.m_vecBinary != std::vector<unsigned char>{1};
            if (entry.m_vecBinary.empty() || (bFromFile && entry.m_vecBinary.size() > nSize))
                grovanith_fuzz::FailCheck("shader cache", "an entry without a binary, or one larger than the file");
            strResult += "\n" + std::to_string(strKey.size()) + " " + std::to_string(entry.m_nTimeStamp) + " " +
                         std::to_string(entry.m_uiFormat) + " " + std::to_string(entry.m_vecBinary.size()) + " " +
                         std::to_string(grovanith_fuzz::HashBytes(
                             strKey.data(), strKey.size(),
                             grovanith_fuzz::HashBytes(entry.m_vecBinary.data(), entry.m_vecBinary.size())));
        }
        return strResult;
    });
}
