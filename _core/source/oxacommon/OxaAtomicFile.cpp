#include "oxacommon/OxaAtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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
// From this size on, what was handed to the disk is also flushed while the file is written: the flush of a
// virtual disk waits for everything written since the last one, tens of milliseconds for a large file, and
// Commit's flush then has only the last part left.
constexpr size_t c_nFlushWhileWritingBytes = size_t(8) << 20;
} // namespace

// The thread that flushes the temporary while it is written: it sleeps until the writer hands it more bytes,
// flushes them, and sleeps again.
struct OxaAtomicFileWriter::SFlusher
{
        explicit SFlusher(int nFile) : m_nFile(nFile), m_thread([this] { Run(); }) {}

        // More bytes were handed to the disk: flush them when the flush under way is done.
        void Hand()
        {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_nHanded;
            }
            m_wake.notify_one();
        }
        // Waits for the flush under way and ends the thread; false when a flush failed (a failed flush reports
        // its error once, so Commit's own flush could not see it).
        bool Stop()
        {
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_bStop = true;
            }
            m_wake.notify_one();
            m_thread.join();
            return !m_bFailed;
        }

    private:
        void Run()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;)
            {
                m_wake.wait(lock, [this] { return m_bStop || m_nHanded != m_nFlushed; });
                if (m_bStop)
                    return;
                const size_t nHanded = m_nHanded;
                lock.unlock();
                const bool bFlushed = fdatasync(m_nFile) == 0;
                lock.lock();
                m_bFailed = m_bFailed || !bFlushed;
                m_nFlushed = nHanded;
            }
        }

        const int m_nFile;
        std::mutex m_mutex;
        std::condition_variable m_wake;
        size_t m_nHanded = 0; // how many times bytes were handed over, and how many of those were flushed
        size_t m_nFlushed = 0;
        bool m_bStop = false;
        bool m_bFailed = false;
        std::thread m_thread; // last: it starts once the members above are made
};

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

OxaAtomicFileWriter::OxaAtomicFileWriter() = default;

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
    return WriteAllowed(pData, nSize, OxaMayWriteBlock(m_nWritten) ? nSize : 0);
}

bool OxaAtomicFileWriter::WriteBlocks(const void* pData, size_t nSize, size_t nBlockSize)
{
    if (m_nFile < 0 || m_bFailed)
        return false;
    const size_t nBlock = std::max<size_t>(nBlockSize, 1);
    size_t nAllowed = 0;
    while (nAllowed < nSize && OxaMayWriteBlock(m_nWritten + nAllowed))
        nAllowed += std::min(nBlock, nSize - nAllowed);
    return WriteAllowed(pData, nSize, nAllowed);
}

bool OxaAtomicFileWriter::WriteAllowed(const void* pData, size_t nSize, size_t nAllowed)
{
    if (!WriteAll(m_nFile, static_cast<const unsigned char*>(pData), nAllowed))
        m_bFailed = true;
    else
        m_nWritten += nAllowed;
    if (nAllowed < nSize)
        m_bFailed = true;
    if (!m_bFailed && m_nWritten - m_nWritebackStart >= c_nWritebackBytes)
    {
        // Starts the writing without waiting for it; Commit's flush still answers for every byte.
        sync_file_range(m_nFile, off64_t(m_nWritebackStart), off64_t(m_nWritten - m_nWritebackStart),
                        SYNC_FILE_RANGE_WRITE);
        m_nWritebackStart = m_nWritten;
        if (m_pFlusher == nullptr && m_nWritten >= c_nFlushWhileWritingBytes)
            m_pFlusher = std::make_unique<SFlusher>(m_nFile);
        if (m_pFlusher != nullptr)
            m_pFlusher->Hand();
    }
    return !m_bFailed;
}

bool OxaAtomicFileWriter::StopFlusher()
{
    if (m_pFlusher == nullptr)
        return true;
    const bool bFlushed = m_pFlusher->Stop();
    m_pFlusher.reset();
    return bFlushed;
}

bool OxaAtomicFileWriter::Commit()
{
    if (m_nFile < 0)
        return false;
    const bool bFlushed = StopFlusher();
    bool bWritten = !m_bFailed && bFlushed && fsync(m_nFile) == 0;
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
    StopFlusher();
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
