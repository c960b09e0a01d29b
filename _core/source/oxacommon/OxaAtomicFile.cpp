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

bool WriteFileAtomically(const std::string& strPath, const std::function<bool(int nFile)>& fnWrite)
{
    std::string strTemporary = strPath + ".XXXXXX";
    const int nFile = mkstemp(strTemporary.data());
    if (nFile < 0)
        return false;
    bool bWritten = fchmod(nFile, NewFileMode()) == 0;
    bWritten = bWritten && fnWrite(nFile);
    bWritten = bWritten && fsync(nFile) == 0;
    bWritten = close(nFile) == 0 && bWritten;
    if (bWritten && std::rename(strTemporary.c_str(), strPath.c_str()) == 0)
        return true;
    std::remove(strTemporary.c_str());
    return false;
}

bool WriteBlocksAtomically(const std::string& strPath, const std::vector<OxaFileBlock>& vecBlocks)
{
    return WriteFileAtomically(strPath, [&vecBlocks](int nFile) {
        size_t nWritten = 0;
        for (const OxaFileBlock& sBlock : vecBlocks)
        {
            if (sBlock.nSize == 0)
                continue;
            if (!OxaMayWriteBlock(nWritten) ||
                !WriteAll(nFile, static_cast<const unsigned char*>(sBlock.pData), sBlock.nSize))
                return false;
            nWritten += sBlock.nSize;
        }
        return true;
    });
}
