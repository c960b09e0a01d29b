#pragma once
// CBlockIndex: the data blocks an archive has written, found by their bytes (text or numbers, size and digest),
// so that equal bytes anywhere in the archive share one block. The table stands in a scratch file, not in memory:
// an archive written frame by frame adds blocks every frame, and memory must not grow with the frame count. It is
// an open-addressing table of fixed-size slots, read a window of slots at a time, doubled when half full. While
// it has at most 2^20 slots it stays in memory (at most 40 MB), so that a still archive, or the first hundred
// or so frames of a large animated tree, need no reads of the file (each block past that costs a read and a
// write of the file).
#include "alembic/ScratchFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Alembic
{
namespace Detail
{
class CBlockIndex
{
    public:
        struct SKey
        {
                bool bString = false;
                uint64_t uiBytes = 0;
                std::array<uint8_t, 16> aDigest{};
        };
        struct SBlock
        {
                uint64_t uiPosition = 0; // never 0 for a block written: data positions carry their flag bit
                uint64_t uiValues = 0;
        };

        // strBeside: the archive, beside which the scratch file is made.
        bool Open(const std::string& strBeside);
        // False when the key has no block yet (or on a failure: see HasFailed).
        bool Find(const SKey& key, SBlock& block);
        // Adds a key that Find did not find.
        bool Insert(const SKey& key, const SBlock& block);
        uint64_t GetCount() const { return m_uiCount; }

        bool HasFailed() const { return !m_strError.empty(); }
        const std::string& GetError() const { return m_strError; }

        // The slots a table starts with, and the most it keeps in memory (2^20 unless set here).
        static void SetSlotsForTests(uint64_t uiInitial, uint64_t uiInMemory);

    private:
        // A slot's bytes: the digest, the size with the text bit on top, the position and the value count.
        static constexpr size_t SLOT_BYTES = 40;
        static constexpr size_t KEY_BYTES = 24;
        static constexpr uint64_t WINDOW_SLOTS = 32;

        // The slot whose key bytes (digest, then size with the text bit) are pWanted's first KEY_BYTES, or else the
        // first empty one of its probe run; false on a failure. It sets uiSlot and bFound whatever it answers. A
        // table being grown hands over the slots' own bytes.
        bool Probe(CScratchFile& file, uint64_t uiSlots, const uint8_t* pWanted, uint64_t& uiSlot, bool& bFound,
                   SBlock& block);
        bool Grow();
        bool Fail(const CScratchFile& file);
        static void Encode(const SKey& key, const SBlock& block, uint8_t* p);

        CScratchFile m_file;
        std::string m_strBeside;
        uint64_t m_uiSlots = 0;
        uint64_t m_uiCount = 0;
        std::vector<uint8_t> m_aWindow;
        std::string m_strError;
        // The empty slot the last Find ended on, for the Insert that follows it.
        uint64_t m_uiFreeSlot = UINT64_MAX;
};
} // namespace Detail
} // namespace Alembic
