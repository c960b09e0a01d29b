#include "usd/UsdSampleSpill.h"

#include "usd/UsdSpecs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr size_t c_nRecordHead = 24;
} // namespace

CUsdSampleSpill::FnRead CUsdSampleSpill::s_pfnRead = pread;
CUsdSampleSpill::FnWrite CUsdSampleSpill::s_pfnWrite = pwrite;

CUsdSampleSpill::~CUsdSampleSpill()
{
    if (m_nFile >= 0)
        close(m_nFile);
}

bool CUsdSampleSpill::Open(const std::string& strBeside)
{
    if (m_nFile >= 0)
        return true;
    std::string strTemplate = strBeside + ".samples.XXXXXX";
    m_nFile = mkostemp(strTemplate.data(), O_CLOEXEC);
    if (m_nFile < 0)
        return false;
    unlink(strTemplate.c_str());
    return true;
}

bool CUsdSampleSpill::WriteAt(uint64_t uiPosition, const void* pData, size_t nSize)
{
    const auto* pBytes = static_cast<const char*>(pData);
    while (nSize > 0)
    {
        const ssize_t nWritten = s_pfnWrite(m_nFile, pBytes, nSize, off_t(uiPosition));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        pBytes += nWritten;
        uiPosition += uint64_t(nWritten);
        nSize -= size_t(nWritten);
    }
    return true;
}

bool CUsdSampleSpill::ReadAt(uint64_t uiPosition, void* pData, size_t nSize) const
{
    auto* pBytes = static_cast<char*>(pData);
    while (nSize > 0)
    {
        const ssize_t nRead = s_pfnRead(m_nFile, pBytes, nSize, off_t(uiPosition));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            return false;
        pBytes += nRead;
        uiPosition += uint64_t(nRead);
        nSize -= size_t(nRead);
    }
    return true;
}

bool CUsdSampleSpill::Append(SUsdPropertySpec& sProperty, double dTime, const std::string& strText)
{
    if (m_nFile < 0 || m_bFailed)
        return false;
    char acHead[c_nRecordHead];
    const uint64_t uiPrevious = sProperty.uiSpilledLast;
    const uint64_t uiLength = strText.size();
    std::memcpy(acHead, &uiPrevious, 8);
    std::memcpy(acHead + 8, &dTime, 8);
    std::memcpy(acHead + 16, &uiLength, 8);
    std::string strRecord(acHead, c_nRecordHead);
    strRecord += strText;
    if (!WriteAt(m_uiEnd, strRecord.data(), strRecord.size()))
    {
        m_bFailed = true;
        return false;
    }
    sProperty.uiSpilledLast = m_uiEnd;
    ++sProperty.uiSpilledCount;
    m_uiEnd += strRecord.size();
    return true;
}

bool CUsdSampleSpill::Collect(const SUsdPropertySpec& sProperty, std::vector<SSample>& vecSamples) const
{
    vecSamples.clear();
    if (sProperty.uiSpilledCount == 0)
        return true;
    if (m_nFile < 0 || m_bFailed)
        return false;
    vecSamples.reserve(sProperty.uiSpilledCount);
    uint64_t uiRecord = sProperty.uiSpilledLast;
    // The count ends the walk at the property's first record; a chain cut short would go on at NO_RECORD, a
    // position no read reaches, and so fail.
    for (uint64_t n = 0; n < sProperty.uiSpilledCount; ++n)
    {
        char acHead[c_nRecordHead];
        if (!ReadAt(uiRecord, acHead, sizeof(acHead)))
            return false;
        SSample sSample;
        uint64_t uiPrevious = 0;
        std::memcpy(&uiPrevious, acHead, 8);
        std::memcpy(&sSample.dTime, acHead + 8, 8);
        std::memcpy(&sSample.uiLength, acHead + 16, 8);
        sSample.uiText = uiRecord + c_nRecordHead;
        vecSamples.push_back(sSample);
        uiRecord = uiPrevious;
    }
    // Read newest first: the stable sort keeps the newest of a time first, and the others of that time go.
    std::stable_sort(vecSamples.begin(), vecSamples.end(),
                     [](const SSample& a, const SSample& b) { return a.dTime < b.dTime; });
    vecSamples.erase(std::unique(vecSamples.begin(), vecSamples.end(),
                                 [](const SSample& a, const SSample& b) { return a.dTime == b.dTime; }),
                     vecSamples.end());
    return true;
}

bool CUsdSampleSpill::ReadText(const SSample& sSample, std::string& strOut) const
{
    const size_t nStart = strOut.size();
    strOut.resize(nStart + size_t(sSample.uiLength));
    if (sSample.uiLength == 0 || ReadAt(sSample.uiText, strOut.data() + nStart, size_t(sSample.uiLength)))
        return true;
    strOut.resize(nStart);
    return false;
}
