#pragma once
// COgawaStream: the Ogawa container of an archive being written, streamed to a temporary file beside the target.
//
// Layout: the 16-byte header "Ogawa", the frozen byte, the version bytes 0 1 and the 64-bit position of the root
// group; then data blocks (a 64-bit size and the bytes) and groups (a 64-bit child count and the children's
// 64-bit positions; bit 63 marks a child that is a data block). An empty group is the position 0 and an empty data
// block the position with only bit 63 set: neither writes bytes. The header is written first with the frozen byte
// 0 and root position 0; Finish writes the root position and then, last, the frozen byte 0xFF, and renames the
// temporary onto the target. Drop (and the destructor of a stream not finished) removes the temporary and leaves
// the target as it was. Any failed write makes every later call a no-op; GetError says why.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSaveFile;

namespace Alembic
{
namespace Detail
{
class COgawaStream
{
    public:
        static constexpr uint64_t EMPTY_GROUP = 0;
        static constexpr uint64_t DATA_FLAG = 0x8000000000000000ull;
        static constexpr uint64_t EMPTY_DATA = DATA_FLAG;

        COgawaStream();
        ~COgawaStream();
        COgawaStream(const COgawaStream&) = delete;
        COgawaStream& operator=(const COgawaStream&) = delete;

        bool Open(const std::string& strPath);
        // A data block made of the given pieces one after the other; answers its position with DATA_FLAG set.
        uint64_t AddData(const void* pFirst, size_t nFirst, const void* pSecond = nullptr, size_t nSecond = 0);
        // A group of the given children; answers its position (EMPTY_GROUP for no children).
        uint64_t AddGroup(const std::vector<uint64_t>& aChildren);
        bool Finish(uint64_t uiRootGroup);
        void Drop();

        bool HasFailed() const { return !m_strError.empty(); }
        const std::string& GetError() const { return m_strError; }
        uint64_t Tell() const { return m_uiFlushed + m_aBuffer.size(); }
        // Hands the bytes gathered so far to the file.
        void Flush();
        uint64_t GetFlushedBytes() const { return m_uiFlushed; }

        static void SetWriteLimitForTests(uint64_t uiBytes);

    private:
        void Put(const void* pData, size_t n);
        void Fail(const std::string& strError);

        std::unique_ptr<QSaveFile> m_pFile;
        std::string m_strPath;
        std::vector<char> m_aBuffer; // bytes from m_uiFlushed on, not yet written to the file
        uint64_t m_uiFlushed = 0;
        std::string m_strError;
};
} // namespace Detail
} // namespace Alembic
