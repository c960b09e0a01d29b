#pragma once

// A folder of many files saved as one: the files are written into a temporary folder beside the target, with no
// flush per file; Commit flushes the file system once and puts the folder in the target's place in one rename, so
// that the target holds either the whole new set or whatever it held before. Abandon, a failed commit or a stager
// destroyed before Commit removes the temporary folder with everything in it.

#include <cstddef>
#include <string>

class OxaStagedFolder
{
    public:
        OxaStagedFolder() = default;
        ~OxaStagedFolder();
        OxaStagedFolder(const OxaStagedFolder&) = delete;
        OxaStagedFolder& operator=(const OxaStagedFolder&) = delete;

        // Abandons a folder still staged, then makes the temporary folder of this target (its parent must exist);
        // false when it cannot be made.
        bool Create(const std::string& strTarget);
        bool IsStaged() const { return !m_strStaging.empty(); }
        // The temporary folder the files go to (empty while nothing is staged).
        const std::string& GetStagingPath() const { return m_strStaging; }
        const std::string& GetTargetPath() const { return m_strTarget; }

        // Flushes what was written, then replaces the target (an existing folder of that name is swapped out and
        // removed); true when the flush and the rename succeeded. The temporary folder is gone either way.
        bool Commit();
        void Abandon();

        // The threads that remove a folder of nEntries entries (the calling one among them): one per 16 entries, at
        // least one, at most 8, because a file system removes thousands of small files far faster when the removals
        // do not wait for each other.
        static size_t RemovalThreads(size_t nEntries);

    private:
        std::string m_strTarget;
        std::string m_strStaging;
};
