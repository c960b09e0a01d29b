#include "oxacommon/OxaStagedFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// Removes the folder with everything in it; its entries shared out in even runs between the threads.
void RemoveFolder(const std::string& strPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> vecEntries;
    for (fs::directory_iterator it(strPath, error), end; !error && it != end; it.increment(error))
        vecEntries.push_back(it->path());
    const size_t nThreads = OxaStagedFolder::RemovalThreads(vecEntries.size());
    const auto fnRemoveShare = [&](size_t nShare) {
        const size_t nBegin = vecEntries.size() * nShare / nThreads;
        const size_t nEnd = vecEntries.size() * (nShare + 1) / nThreads;
        std::error_code entryError;
        for (size_t i = nBegin; i < nEnd; ++i)
            fs::remove_all(vecEntries.at(i), entryError);
    };
    std::vector<std::thread> vecThreads(nThreads - 1);
    size_t nShare = 0;
    for (std::thread& thread : vecThreads)
        thread = std::thread(fnRemoveShare, nShare++);
    fnRemoveShare(nShare);
    for (std::thread& thread : vecThreads)
        thread.join();
    // Empty now, unless an entry could not be removed: then the folder stays, and says so by being there.
    fs::remove(strPath, error);
}

std::string ParentOf(const std::string& strPath)
{
    const std::filesystem::path parent = std::filesystem::path(strPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// One flush of the file system that holds the folder: every file written into it reaches the disk in one pass,
// where a flush per file would wait for the disk once per file. A folder that cannot be opened gives -1, which
// syncfs and close refuse.
bool FlushFileSystemOf(const std::string& strFolder)
{
    const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool bFlushed = syncfs(nFolder) == 0;
    close(nFolder);
    return bFlushed;
}

// The rename itself reaches the disk with the folder that holds it (as above, -1 is refused harmlessly).
void FlushFolderEntry(const std::string& strFolder)
{
    const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(nFolder);
    close(nFolder);
}
} // namespace

OxaStagedFolder::~OxaStagedFolder()
{
    Abandon();
}

bool OxaStagedFolder::Create(const std::string& strTarget)
{
    Abandon();
    // Without its trailing separators; the root alone keeps its own.
    const size_t nLast = strTarget.find_last_not_of("/\\");
    m_strTarget = nLast == std::string::npos ? strTarget : strTarget.substr(0, nLast + 1);
    std::string strTemplate = m_strTarget + ".XXXXXX";
    if (mkdtemp(strTemplate.data()) == nullptr)
        return false;
    m_strStaging = strTemplate;
    return true;
}

bool OxaStagedFolder::Commit()
{
    if (!IsStaged())
        return false;
    if (!FlushFileSystemOf(m_strStaging))
    {
        Abandon();
        return false;
    }
    struct stat sTarget = {};
    bool bPlaced = false;
    if (lstat(m_strTarget.c_str(), &sTarget) != 0)
        bPlaced = errno == ENOENT && std::rename(m_strStaging.c_str(), m_strTarget.c_str()) == 0;
    else if (S_ISDIR(sTarget.st_mode))
    {
        // Swapped in one step, so that no moment sees the target missing; the old set is then under the
        // temporary name and goes with it.
        bPlaced = renameat2(AT_FDCWD, m_strStaging.c_str(), AT_FDCWD, m_strTarget.c_str(), RENAME_EXCHANGE) == 0;
        if (bPlaced)
            RemoveFolder(m_strStaging);
    }
    if (!bPlaced)
    {
        Abandon();
        return false;
    }
    m_strStaging.clear();
    FlushFolderEntry(ParentOf(m_strTarget));
    return true;
}

size_t OxaStagedFolder::RemovalThreads(size_t nEntries)
{
    return std::clamp<size_t>(nEntries / 16, 1, 8);
}

void OxaStagedFolder::Abandon()
{
    if (!IsStaged())
        return;
    RemoveFolder(m_strStaging);
    m_strStaging.clear();
}
