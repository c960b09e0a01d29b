// Fuzz target: model files as the file browser reads their tree information, through ReadModelFileInfo (quiet:
// a broken file gives an empty map).
#include "document/ModelFileInfo.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"

#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CFuzzHost::Install();
    grovanith_fuzz::SilenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const std::string strPath = grovanith_fuzz::WriteScratchFile("tree.gvm", pData, nSize);
    return grovanith_fuzz::CheckReader(pData, nSize, [&] {
        std::string strResult;
        for (const auto& [strKey, strValue] : ReadModelFileInfo(strPath))
            strResult += strKey + "=" + strValue + "\n";
        return strResult;
    });
}
