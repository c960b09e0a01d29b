#include "fuzz/FuzzChecks.h"

#include "tests/support/AllocationMeter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace grovanith_fuzz
{
namespace
{
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
} // namespace

size_t AllowedPeakBytes(size_t nSize)
{
    return 64 * nSize + (size_t(64) << 20);
}

[[noreturn]] void FailCheck(const char* szWhat, const std::string& strDetail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", szWhat, strDetail.c_str());
    std::fflush(stderr);
    std::abort();
}

int CheckReader(const uint8_t* pData, size_t nSize, const std::function<std::string()>& fnRead, size_t nBudgetBytes)
{
    return CheckReader(pData, nSize, fnRead, [nBudgetBytes] { return nBudgetBytes; });
}

int CheckReader(const uint8_t* pData, size_t nSize, const std::function<std::string()>& fnRead,
                const std::function<size_t()>& fnGranted)
{
    std::string strFirst;
    std::string strSecond;
    size_t nPeak = 0;
    const auto tStart = std::chrono::steady_clock::now();
    {
        const CAllocationMeter meter;
        strFirst = fnRead();
        nPeak = meter.GetPeakBytes();
    }
    const size_t nAllowed = AllowedPeakBytes(nSize) + fnGranted();
    if (nPeak > nAllowed)
        FailCheck("peak allocation", std::to_string(nPeak) + " bytes held for an input of " + std::to_string(nSize) +
                                         " bytes (allowed " + std::to_string(nAllowed) + ")");
    // A read that took a third of the time bound is not repeated, so that the two reads stay within it (a
    // template of a thousand generators takes seconds under the fuzz instrumentation); shorter inputs still
    // compare their two reads.
    if (std::chrono::steady_clock::now() - tStart > std::chrono::seconds(3))
        return 0;
    strSecond = fnRead();
    if (strFirst != strSecond)
        FailCheck("same result twice", "first read:\n" + strFirst + "\nsecond read:\n" + strSecond);
    return 0;
}

const std::string& ScratchFolder()
{
    // Made once; QTemporaryDir removes it when the process ends normally.
    static const std::unique_ptr<QTemporaryDir> s_pDir = [] {
        auto pDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/grovanith-fuzz-XXXXXX"));
        if (!pDir->isValid())
            FailCheck("scratch folder", "cannot make a temporary folder under " + QDir::tempPath().toStdString());
        return pDir;
    }();
    static const std::string s_strPath = s_pDir->path().toStdString();
    return s_strPath;
}

std::string WriteScratchFile(const std::string& strName, const uint8_t* pData, size_t nSize)
{
    const std::string strPath = ScratchFolder() + "/" + strName;
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
    file.close();
    if (!file)
        FailCheck("scratch file", "cannot write " + strPath);
    return strPath;
}

uint64_t HashBytes(const void* pBytes, size_t nSize, uint64_t uiHash)
{
    const auto* p = static_cast<const unsigned char*>(pBytes);
    for (size_t n = 0; n < nSize; ++n)
        uiHash = (uiHash ^ p[n]) * 1099511628211ull;
    return uiHash;
}

void SilenceQtMessages()
{
    qInstallMessageHandler(&DropQtMessage);
}
} // namespace grovanith_fuzz
