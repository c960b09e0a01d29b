#include "oxacommon/OxaAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
OxaWriteBlockHook g_pfnWriteBlockHook = nullptr;

// The permissions a newly created file gets under the process's file-creation mask.
mode_t NewFileMode()
{
    const mode_t uiMask = umask(0);
    umask(uiMask);
    return 0666 & ~uiMask;
}

// Writes all bytes, resuming after partial writes and interruptions.
bool WriteAll(int nFile, const unsigned char* pBytes, size_t nSize)
{
    while (nSize > 0)
    {
        const ssize_t nWritten = write(nFile, pBytes, nSize);
        if (nWritten < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (nWritten == 0)
            return false;
        pBytes += nWritten;
        nSize -= size_t(nWritten);
    }
    return true;
}

// The written bytes are handed to the disk in pieces of this size while the file is written, so that the flush
// of Commit waits for the last piece only instead of the whole file.
constexpr size_t c_nWritebackBytes = size_t(2) << 20;
} // namespace

OxaWriteBlockHook OxaSetWriteBlockHook(OxaWriteBlockHook pfnHook)
{
    const OxaWriteBlockHook pfnPrevious = g_pfnWriteBlockHook;
    g_pfnWriteBlockHook = pfnHook;
    return pfnPrevious;
}

bool OxaMayWriteBlock(size_t nBytesWritten)
{
    return g_pfnWriteBlockHook == nullptr || g_pfnWriteBlockHook(nBytesWritten);
}

OxaAtomicFileWriter::~OxaAtomicFileWriter()
{
    Abandon();
}

bool OxaAtomicFileWriter::Open(const std::string& strPath)
{
    Abandon();
    m_strPath = strPath;
    m_strTemporary = strPath + ".XXXXXX";
    m_nFile = mkstemp(m_strTemporary.data());
    if (m_nFile < 0)
        return false;
    m_nWritten = 0;
    m_nWritebackStart = 0;
    m_bFailed = fchmod(m_nFile, NewFileMode()) != 0;
    return true;
}

bool OxaAtomicFileWriter::Write(const void* pData, size_t nSize)
{
    if (m_nFile < 0 || m_bFailed)
        return false;
    if (nSize == 0)
        return true;
    if (!OxaMayWriteBlock(m_nWritten) || !WriteAll(m_nFile, static_cast<const unsigned char*>(pData), nSize))
        m_bFailed = true;
    else
        m_nWritten += nSize;
    if (!m_bFailed && m_nWritten - m_nWritebackStart >= c_nWritebackBytes)
    {
        // Starts the writing without waiting for it; Commit's flush still answers for every byte.
        sync_file_range(m_nFile, off64_t(m_nWritebackStart), off64_t(m_nWritten - m_nWritebackStart),
                        SYNC_FILE_RANGE_WRITE);
        m_nWritebackStart = m_nWritten;
    }
    return !m_bFailed;
}

bool OxaAtomicFileWriter::Commit()
{
    if (m_nFile < 0)
        return false;
    bool bWritten = !m_bFailed && fsync(m_nFile) == 0;
    bWritten = close(m_nFile) == 0 && bWritten;
    m_nFile = -1;
    if (bWritten && std::rename(m_strTemporary.c_str(), m_strPath.c_str()) == 0)
        return true;
    std::remove(m_strTemporary.c_str());
    return false;
}

void OxaAtomicFileWriter::Abandon()
{
    if (m_nFile < 0)
        return;
    close(m_nFile);
    m_nFile = -1;
    std::remove(m_strTemporary.c_str());
}

bool WriteFileAtomically(const std::string& strPath, const std::function<bool(int nFile)>& fnWrite)
{
    OxaAtomicFileWriter file;
    if (!file.Open(strPath))
        return false;
    if (!fnWrite(file.GetDescriptor()))
    {
        file.Abandon();
        return false;
    }
    return file.Commit();
}

bool WriteBlocksAtomically(const std::string& strPath, const std::vector<OxaFileBlock>& vecBlocks)
{
    OxaAtomicFileWriter file;
    if (!file.Open(strPath))
        return false;
    for (const OxaFileBlock& sBlock : vecBlocks)
        if (!file.Write(sBlock.pData, sBlock.nSize))
            return false;
    return file.Commit();
}
