#pragma once
// CStoredSpill: the block positions of every property's samples, moved out of memory as they accumulate. A
// property keeps at most CHUNK positions in memory; each full chunk goes to a scratch file as a record
// [u64 position of the property's record before, or none][u64 count][the positions], and the property keeps only
// the position of its last record, so that the memory per property stays the same whatever the frame count.
#include "alembic/ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Alembic
{
namespace Detail
{
struct SStoredList
{
        std::vector<uint64_t> aTail; // the positions after the last spilled record
        uint64_t uiLastRecord = UINT64_MAX;
        uint64_t uiCount = 0; // all positions, spilled or not
};

class CStoredSpill
{
    public:
        static constexpr size_t CHUNK = 64;

        explicit CStoredSpill(std::string strBeside) : m_strBeside(std::move(strBeside)) {}

        // False once the scratch file failed (see GetError).
        bool Append(SStoredList& list, uint64_t uiPosition);
        // Hands every position of the list to fnVisit in order, a run at a time.
        bool Visit(const SStoredList& list, const std::function<void(const uint64_t*, size_t)>& fnVisit);
        // The positions held in memory over all lists.
        size_t GetHeldCount() const { return m_nHeld; }

        bool HasFailed() const { return m_file.HasFailed(); }
        const std::string& GetError() const { return m_file.GetError(); }

    private:
        std::string m_strBeside;
        CScratchFile m_file; // made at the first full chunk: archives of one frame never need it
        size_t m_nHeld = 0;
        std::vector<uint64_t> m_aRecords;
        std::vector<uint64_t> m_aRun;
};
} // namespace Detail
} // namespace Alembic
