#include "oxacommon/OxaStagedFolder.h"

#include <algorithm>
#include <atomic>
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
// Removes the folder with everything in it; its subfolders on several threads, because a file system removes
// thousands of small files far faster when the removals do not wait for each other.
void RemoveFolder(const std::string& strPath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<fs::path> vecEntries;
    for (fs::directory_iterator it(strPath, error), end; !error && it != end; it.increment(error))
        vecEntries.push_back(it->path());
    const size_t nThreads = std::min<size_t>(vecEntries.size() / 16, 8);
    if (nThreads > 1)
    {
        std::atomic<size_t> nNext{0};
        const auto fnRemove = [&] {
            for (size_t i = nNext++; i < vecEntries.size(); i = nNext++)
            {
                std::error_code entryError;
                fs::remove_all(vecEntries[i], entryError);
            }
        };
        std::vector<std::thread> vecThreads;
        for (size_t t = 1; t < nThreads; ++t)
            vecThreads.emplace_back(fnRemove);
        fnRemove();
        for (std::thread& thread : vecThreads)
            thread.join();
    }
    fs::remove_all(strPath, error);
}

std::string ParentOf(const std::string& strPath)
{
    const std::filesystem::path parent = std::filesystem::path(strPath).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// One flush of the file system that holds the folder: every file written into it reaches the disk in one pass,
// where a flush per file would wait for the disk once per file.
bool FlushFileSystemOf(const std::string& strFolder)
{
    const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return false;
    const bool bFlushed = syncfs(nFolder) == 0;
    close(nFolder);
    return bFlushed;
}

// The rename itself reaches the disk with the folder that holds it.
void FlushFolderEntry(const std::string& strFolder)
{
    const int nFolder = open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFolder < 0)
        return;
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
    std::string strTemplate = strTarget;
    while (strTemplate.size() > 1 && (strTemplate.back() == '/' || strTemplate.back() == '\\'))
        strTemplate.pop_back();
    m_strTarget = strTemplate;
    strTemplate += ".XXXXXX";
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

void OxaStagedFolder::Abandon()
{
    if (!IsStaged())
        return;
    RemoveFolder(m_strStaging);
    m_strStaging.clear();
}
