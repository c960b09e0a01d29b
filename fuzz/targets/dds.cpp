// Fuzz target: DDS files, through ReadDdsHeaderSize and ParseDdsFile, then every level flipped in place as the
// texture loader does before it uploads them (the upload itself needs an OpenGL context and reads nothing more).
#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzHost.h"
#include "oxacommon/OxaDdsFile.h"

#include <span>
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
        std::vector<uint8_t> vecFile(pData, pData + nSize);
        uint32_t nWidth = 0;
        uint32_t nHeight = 0;
        const bool bHeader = ReadDdsHeaderSize(vecFile, nWidth, nHeight);
        std::string strResult = "header " + std::to_string(bHeader) + " " + std::to_string(nWidth) + "x" +
                                std::to_string(nHeight);
        SDdsInfo info;
        const bool bParsed = ParseDdsFile(vecFile, info);
        strResult += " parsed " + std::to_string(bParsed);
        if (!bParsed)
            return strResult;
        if (!bHeader)
            grovanith_fuzz::FailCheck("DDS header", "parsed a file whose header size was refused");
        for (const SDdsLevel& level : info.m_vecLevels)
        {
            if (level.m_nOffset > vecFile.size() || level.m_nSize > vecFile.size() - level.m_nOffset)
                grovanith_fuzz::FailCheck("DDS level", "a level reaches past the end of the file");
            FlipDdsLevel(vecFile.data() + level.m_nOffset, level.m_nWidth, level.m_nHeight, info);
            strResult += " " + std::to_string(level.m_nWidth) + "x" + std::to_string(level.m_nHeight);
        }
        return strResult + " hash " + std::to_string(grovanith_fuzz::HashBytes(vecFile.data(), vecFile.size()));
    });
}
