/*
 * Maps the digest, size and text flag of a block to where it was written, as a linear-probing hash
 * table kept in a scratch file. Find remembers the empty slot its search ended on, and the next
 * Insert writes there without searching again, so that Insert must be for the key just looked up.
 * Insert doubles the table first when it would pass half full, which moves the slots and drops the
 * remembered one. Failures keep their text in the index, which tells a failed Find from a miss.
 */
#include "alembic/BlockIndex.h"

#include <algorithm>
#include <cstring>

namespace BlockIndexDetail
{
constexpr uint64_t c_uiInitialSlots = uint64_t(1) << 12;
constexpr uint64_t c_uiMemorySlots = uint64_t(1) << 20;
uint64_t g_uiInitialSlots = c_uiInitialSlots;
uint64_t g_uiMemorySlots = c_uiMemorySlots;
constexpr uint64_t TEXT_BIT = uint64_t(1) << 63;

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
} // namespace BlockIndexDetail
using namespace BlockIndexDetail;

namespace Alembic
{
namespace Detail
{
// Zero restores a default. The initial count must be a power of two, since Probe wraps slot
// numbers with a mask. The memory limit is also read when an open table grows.
void CBlockIndex::SetSlotsForTests(uint64_t uiInitial, uint64_t uiInMemory)
{
    g_uiInitialSlots = uiInitial ? uiInitial : c_uiInitialSlots;
    g_uiMemorySlots = uiInMemory ? uiInMemory : c_uiMemorySlots;
}

bool CBlockIndex::Open(const std::string& strBeside)
{
    m_strBeside = strBeside;
    m_uiSlots = g_uiInitialSlots;
    m_uiCount = 0;
    m_uiFreeSlot = UINT64_MAX;
    if (m_uiSlots <= g_uiMemorySlots)
        m_file.OpenInMemory();
    else if (!m_file.Open(strBeside))
        return Fail(m_file);
    // A slot with position 0 counts as empty, so the new bytes must read as zeros.
    if (!m_file.Resize(m_uiSlots * SLOT_BYTES))
        return Fail(m_file);
    return true;
}

bool CBlockIndex::Fail(const CScratchFile& file)
{
    // The first failure's text stays, so callers further up may report the same failure again.
    if (m_strError.empty())
        m_strError = file.GetError();
    return false;
}

void CBlockIndex::Encode(const SKey& key, const SBlock& block, uint8_t* p)
{
    // Text and numbers with equal bytes get different keys: 12 bytes of text are stored as 2^63 +
    // 12.
    const uint64_t uiSize = key.uiBytes | (key.bString ? TEXT_BIT : 0);
    std::memcpy(p, key.aDigest.data(), 16);
    std::memcpy(p + 16, &uiSize, 8);
    std::memcpy(p + 24, &block.uiPosition, 8);
    std::memcpy(p + 32, &block.uiValues, 8);
}

bool CBlockIndex::Probe(CScratchFile& file, uint64_t uiSlots, const uint8_t* pWanted, uint64_t& uiSlot, bool& bFound,
                        SBlock& block)
{
    uiSlot = (Load64(pWanted) ^ Load64(pWanted + 16) * 0x9e3779b97f4a7c15ull) & (uiSlots - 1);
    bFound = false;
    m_aWindow.resize(WINDOW_SLOTS * SLOT_BYTES);
    // The table is never more than half full: the run ends at an empty slot well before it comes round.
    for (;;)
    {
        // The window stops at the table's end: from slot 4090 of 4096 it reads 6 slots, and the
        // mask below then continues at slot 0.
        const uint64_t uiRead = std::min(WINDOW_SLOTS, uiSlots - uiSlot);
        if (!file.ReadAt(uiSlot * SLOT_BYTES, m_aWindow.data(), size_t(uiRead * SLOT_BYTES)))
            return Fail(file);
        for (uint64_t i = 0; i < uiRead; ++i, ++uiSlot)
        {
            const uint8_t* p = m_aWindow.data() + i * SLOT_BYTES;
            block.uiPosition = Load64(p + 24);
            if (block.uiPosition == 0)
                return true;
            if (std::memcmp(p, pWanted, KEY_BYTES) == 0)
            {
                block.uiValues = Load64(p + 32);
                bFound = true;
                return true;
            }
        }
        uiSlot &= uiSlots - 1;
    }
}

bool CBlockIndex::Find(const SKey& key, SBlock& block)
{
    uint64_t uiSlot;
    bool bFound;
    m_uiFreeSlot = UINT64_MAX;
    uint8_t aWanted[SLOT_BYTES];
    Encode(key, SBlock{}, aWanted);
    if (!Probe(m_file, m_uiSlots, aWanted, uiSlot, bFound, block))
        return false;
    if (!bFound)
        m_uiFreeSlot = uiSlot;
    return bFound;
}

bool CBlockIndex::Insert(const SKey& key, const SBlock& block)
{
    // With 4096 slots the 2048th block still fits (4096 > 4096 is false); the 2049th doubles the
    // table to 8192.
    if ((m_uiCount + 1) * 2 > m_uiSlots && !Grow())
        return false;
    uint8_t aSlot[SLOT_BYTES];
    Encode(key, block, aSlot);
    uint64_t uiSlot = m_uiFreeSlot;
    if (uiSlot == UINT64_MAX)
    {
        bool bFound;
        SBlock found;
        if (!Probe(m_file, m_uiSlots, aSlot, uiSlot, bFound, found))
            return false;
        // A key already present keeps its first block and is not counted again.
        if (bFound)
            return true;
    }
    m_uiFreeSlot = UINT64_MAX;
    if (!m_file.WriteAt(uiSlot * SLOT_BYTES, aSlot, SLOT_BYTES))
        return Fail(m_file);
    ++m_uiCount;
    return true;
}

bool CBlockIndex::Grow()
{
    m_uiFreeSlot = UINT64_MAX;
    const uint64_t uiSlots = m_uiSlots * 2;
    CScratchFile grown;
    if (uiSlots <= g_uiMemorySlots)
        grown.OpenInMemory();
    else if (!grown.Open(m_strBeside))
        return Fail(grown);
    if (!grown.Resize(uiSlots * SLOT_BYTES))
        return Fail(grown);
    constexpr uint64_t c_nChunk = 1024;
    // Separate from m_aWindow, which Probe overwrites while these slots are still being copied.
    std::vector<uint8_t> aChunk(c_nChunk * SLOT_BYTES);
    for (uint64_t uiFirst = 0; uiFirst < m_uiSlots; uiFirst += c_nChunk)
    {
        const uint64_t uiRead = std::min(c_nChunk, m_uiSlots - uiFirst);
        if (!m_file.ReadAt(uiFirst * SLOT_BYTES, aChunk.data(), size_t(uiRead * SLOT_BYTES)))
            return Fail(m_file);
        const uint8_t* const pEnd = aChunk.data() + uiRead * SLOT_BYTES;
        for (const uint8_t* p = aChunk.data(); p != pEnd; p += SLOT_BYTES)
        {
            if (Load64(p + 24) == 0)
                continue;
            // The keys are unique: the probe ends at an empty slot.
            uint64_t uiSlot;
            bool bFound;
            SBlock block;
            // Each slot is placed anew, because the larger mask can change where its run starts.
            // Until the swap the old table is untouched.
            if (!Probe(grown, uiSlots, p, uiSlot, bFound, block) || !grown.WriteAt(uiSlot * SLOT_BYTES, p, SLOT_BYTES))
                return Fail(grown);
        }
    }
    m_file.Swap(grown); // the old table's file is closed, and so gone, with grown
    m_uiSlots = uiSlots;
    return true;
}
} // namespace Detail
} // namespace Alembic
