#include "alembic/ScratchFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace Alembic
{
namespace Detail
{
CScratchFile::~CScratchFile()
{
    Close();
}

void CScratchFile::Close()
{
    if (m_nFile >= 0)
        close(m_nFile);
    m_nFile = -1;
    m_bMemory = false;
    m_aMemory = std::vector<char>();
    m_uiEnd = 0;
}

void CScratchFile::Swap(CScratchFile& other)
{
    std::swap(m_nFile, other.m_nFile);
    std::swap(m_bMemory, other.m_bMemory);
    std::swap(m_aMemory, other.m_aMemory);
    std::swap(m_uiEnd, other.m_uiEnd);
    std::swap(m_strBeside, other.m_strBeside);
    std::swap(m_strError, other.m_strError);
}

bool CScratchFile::Open(const std::string& strBeside)
{
    Close();
    m_strBeside = strBeside;
    std::string strTemplate = strBeside + ".scratch.XXXXXX";
    m_nFile = mkostemp(strTemplate.data(), O_CLOEXEC);
    if (m_nFile < 0)
        return Fail("create");
    unlink(strTemplate.c_str());
    return !HasFailed();
}

void CScratchFile::OpenInMemory()
{
    Close();
    m_bMemory = true;
}

bool CScratchFile::Fail(const char* szDoing)
{
    if (m_strError.empty())
        m_strError = "cannot " + std::string(szDoing) + " the working file beside the archive \"" + m_strBeside +
                     "\": " + std::strerror(errno ? errno : EIO);
    return false;
}

bool CScratchFile::WriteAt(uint64_t uiPosition, const void* pData, size_t nSize)
{
    if (!IsOpen() || HasFailed())
        return false;
    const auto* pBytes = static_cast<const char*>(pData);
    if (m_bMemory)
    {
        if (uiPosition + nSize > m_aMemory.size())
            m_aMemory.resize(size_t(uiPosition + nSize));
        std::copy(pBytes, pBytes + nSize, m_aMemory.begin() + ptrdiff_t(uiPosition));
        m_uiEnd = m_aMemory.size();
        return true;
    }
    while (nSize > 0)
    {
        const ssize_t nWritten = pwrite(m_nFile, pBytes, nSize, off_t(uiPosition));
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return Fail("write");
        pBytes += nWritten;
        uiPosition += uint64_t(nWritten);
        nSize -= size_t(nWritten);
        if (uiPosition > m_uiEnd)
            m_uiEnd = uiPosition;
    }
    return true;
}

bool CScratchFile::ReadAt(uint64_t uiPosition, void* pData, size_t nSize)
{
    if (!IsOpen() || HasFailed())
        return false;
    auto* pBytes = static_cast<char*>(pData);
    if (m_bMemory)
    {
        if (uiPosition + nSize > m_aMemory.size())
        {
            errno = EIO;
            return Fail("read");
        }
        std::copy(m_aMemory.begin() + ptrdiff_t(uiPosition), m_aMemory.begin() + ptrdiff_t(uiPosition + nSize), pBytes);
        return true;
    }
    while (nSize > 0)
    {
        const ssize_t nRead = pread(m_nFile, pBytes, nSize, off_t(uiPosition));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead == 0)
            errno = EIO; // the file ends before what was written to it: it was changed under us
        if (nRead <= 0)
            return Fail("read");
        pBytes += nRead;
        uiPosition += uint64_t(nRead);
        nSize -= size_t(nRead);
    }
    return true;
}

bool CScratchFile::Resize(uint64_t uiSize)
{
    if (!IsOpen() || HasFailed())
        return false;
    if (m_bMemory)
    {
        m_aMemory.resize(size_t(uiSize));
        m_uiEnd = uiSize;
        return true;
    }
    if (ftruncate(m_nFile, off_t(uiSize)) != 0)
        return Fail("write");
    m_uiEnd = uiSize;
    return true;
}

uint64_t CScratchFile::Append(const void* pData, size_t nSize)
{
    const uint64_t uiAt = m_uiEnd;
    WriteAt(uiAt, pData, nSize);
    return uiAt;
}
} // namespace Detail
} // namespace Alembic
