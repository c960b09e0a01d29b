#pragma once
// CScratchFile: a file for what an archive being written keeps out of memory. It is made in the folder of the
// archive and unlinked at once, so nothing of it is left when the process ends, however it ends; it is read and
// written at positions. Every call after a failed one fails too; GetError says why. One opened in memory keeps
// its bytes in memory instead, for users that keep small contents there and move to a file as they grow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Alembic
{
namespace Detail
{
class CScratchFile
{
    public:
        CScratchFile() = default;
        ~CScratchFile();
        CScratchFile(const CScratchFile&) = delete;
        CScratchFile& operator=(const CScratchFile&) = delete;

        // Makes the file beside strBeside, replacing one made before.
        bool Open(const std::string& strBeside);
        void OpenInMemory();
        void Close();
        void Swap(CScratchFile& other);
        bool IsOpen() const { return m_nFile >= 0 || m_bMemory; }

        bool WriteAt(uint64_t uiPosition, const void* pData, size_t nSize);
        bool ReadAt(uint64_t uiPosition, void* pData, size_t nSize);
        // Writes at the end; answers where the bytes start.
        uint64_t Append(const void* pData, size_t nSize);
        // Makes the file uiSize bytes long; bytes never written read as 0.
        bool Resize(uint64_t uiSize);
        uint64_t GetSize() const { return m_uiEnd; }

        bool HasFailed() const { return !m_strError.empty(); }
        const std::string& GetError() const { return m_strError; }

    private:
        bool Fail(const char* szDoing);

        int m_nFile = -1;
        bool m_bMemory = false;
        std::vector<char> m_aMemory;
        uint64_t m_uiEnd = 0;
        std::string m_strBeside;
        std::string m_strError;
};
} // namespace Detail
} // namespace Alembic
