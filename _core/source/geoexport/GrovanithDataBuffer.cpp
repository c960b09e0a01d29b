/*
 * Builds nested tables of counts and offsets in memory, saves them behind a magic text and reads
 * them back with bounds checks. A growing table keeps its offsets in one vector, with word 0 as a
 * placeholder for the count, and its padded bytes in another. Finish makes the offsets relative to
 * the table's own start, so a child can be copied whole into its parent. On the reading side
 * CReader checks the magic and sets the CTable view, whose typed reads go through EntryWithRoom.
 * Views point into the image and must not outlive it.
 */
#include "geoexport/GrovanithDataBuffer.h"

#include "oxacommon/OxaAtomicFile.h"

#include <algorithm>
#include <stdexcept>

namespace GrovanithDataBuffer
{
namespace
{
constexpr uint64_t c_nLimit = uint64_t(1) << 32; // offsets and sizes are 32-bit

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. The 64-bit type keeps sizes near 4 GiB
// from wrapping.
uint64_t Padded(uint64_t nSize)
{
    return (nSize + 3) & ~uint64_t(3);
}

// Copies the bytes because the magic text before the table can leave its words unaligned in
// memory.
uint32_t ReadWord(const uint8_t* pBytes)
{
    uint32_t nWord = 0;
    std::memcpy(&nWord, pBytes, sizeof(nWord));
    return nWord;
}

// Resets the writer when the scope ends, whether it is left normally or by an exception.
struct SResetOnExit
{
        CTableWriter& m_cWriter;
        ~SResetOnExit() { m_cWriter.Reset(); }
};
} // namespace

uint32_t CTableWriter::Reserve(uint64_t nSize)
{
    const uint64_t nOldSize = m_vecData.size();
    // The table with this entry's word and its padded bytes must stay below 4 GiB, offsets included.
    const uint64_t nWords = std::max<uint64_t>(m_vecOffsets.size(), 1) + 1;
    // The first test keeps the sum in the second from wrapping. For a first entry of 5 bytes the
    // sum is 8 for two words plus 8 padded bytes, 16 in all.
    if (nSize >= c_nLimit || 4 * nWords + Padded(nOldSize + nSize) >= c_nLimit)
        throw std::length_error("data-buffer table would reach 4 GiB");
    const size_t nNewSize = size_t(nOldSize + nSize);
    if (nNewSize > m_vecData.capacity())
    {
        // Empty data takes just the size asked for; otherwise the capacity doubles until it fits,
        // so 8 with 20 needed goes to 16, then 32.
        size_t nCapacity = m_vecData.empty() ? nNewSize : std::max<size_t>(m_vecData.capacity(), 1);
        while (nCapacity < nNewSize)
            nCapacity *= 2;
        m_vecData.reserve(nCapacity);
    }
    // The zero fill matters: AddEmptyEntry writes nothing further and relies on it.
    m_vecData.resize(nNewSize, 0);
    return uint32_t(nOldSize);
}

uint32_t CTableWriter::AddEntry(uint64_t nSize)
{
    if (m_vecOffsets.empty())
        m_vecOffsets.push_back(0);
    // Room for the word first, so that a failure leaves neither the word nor the bytes behind.
    // (growing by twice: a reserve of one more would move the words at every entry)
    if (m_vecOffsets.size() == m_vecOffsets.capacity())
        m_vecOffsets.reserve(2 * m_vecOffsets.capacity());
    // The offset counts from the start of the data until Finish shifts it. Callers add it to
    // data() after this call, because Reserve may move the buffer, and then call Align so that the
    // next entry starts on a multiple of 4.
    const uint32_t nOffset = Reserve(nSize);
    m_vecOffsets.push_back(nOffset);
    return nOffset;
}

void CTableWriter::AddBytes(const void* pData, size_t nSize)
{
    const uint32_t nOffset = AddEntry(nSize);
    if (nSize > 0)
        std::memcpy(m_vecData.data() + nOffset, pData, nSize);
    Align();
}

void CTableWriter::AddEmptyEntry()
{
    AddEntry(4);
    Align();
}

void CTableWriter::AddCounted(const void* pData, uint64_t nCount, uint64_t nElementSize)
{
    // Both factors are below 2^32, so the product cannot wrap in 64 bits.
    if (nCount >= c_nLimit || nElementSize >= c_nLimit)
        throw std::length_error("data-buffer vector would reach 4 GiB");
    const uint64_t nBytes = nCount * nElementSize;
    if (nBytes >= c_nLimit)
        throw std::length_error("data-buffer vector would reach 4 GiB");
    // The element size is not stored, so the reader must ask for the same type. Three floats take
    // 4 + 12 = 16 bytes.
    const uint32_t nOffset = AddEntry(4 + nBytes);
    const uint32_t nCountWord = uint32_t(nCount);
    std::memcpy(m_vecData.data() + nOffset, &nCountWord, 4);
    // An empty vector may hand over a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (nBytes > 0)
        std::memcpy(m_vecData.data() + nOffset + 4, pData, size_t(nBytes));
    Align();
}

void CTableWriter::AddString(const std::string& str)
{
    // The count includes the closing NUL: "oak" is stored with count 4, and an empty text with
    // count 1.
    std::vector<char> vecText(str.begin(), str.end());
    vecText.push_back('\0');
    AddVector(vecText);
}

void CTableWriter::AddArray(const void* pData, uint32_t nCount, uint32_t nElementSize)
{
    // Widened before multiplying, since 65536 elements of 65536 bytes would wrap to 0 in 32 bits.
    const uint64_t nBytes = uint64_t(nCount) * nElementSize;
    if (nBytes >= c_nLimit)
        throw std::length_error("data-buffer array would reach 4 GiB");
    const uint32_t nOffset = AddEntry(8 + nBytes);
    std::memcpy(m_vecData.data() + nOffset, &nCount, 4);
    std::memcpy(m_vecData.data() + nOffset + 4, &nElementSize, 4);
    if (nBytes > 0)
        std::memcpy(m_vecData.data() + nOffset + 8, pData, size_t(nBytes));
    Align();
}

// Requires that Finish has run on the source: its offsets then count from its own first byte and
// stay valid wherever the block is copied.
void CTableWriter::AddFinishedTable(const CTableWriter& cFinished)
{
    const size_t nWordBytes = cFinished.m_vecOffsets.size() * 4;
    const uint32_t nOffset = AddEntry(uint64_t(nWordBytes) + cFinished.m_vecData.size());
    std::memcpy(m_vecData.data() + nOffset, cFinished.m_vecOffsets.data(), nWordBytes);
    if (!cFinished.m_vecData.empty())
        std::memcpy(m_vecData.data() + nOffset + nWordBytes, cFinished.m_vecData.data(), cFinished.m_vecData.size());
    Align();
}

void CTableWriter::AddTable(CTableWriter& cSubWriter)
{
    SResetOnExit sReset{cSubWriter};
    // Drops bytes left from earlier use. Reset clears the two vectors but not the fields of the
    // derived record, so the same writer can be added again. It must not be this table itself.
    cSubWriter.Reset();
    cSubWriter.WriteTable();
    cSubWriter.Finish();
    AddFinishedTable(cSubWriter);
}

void CTableWriter::Reset()
{
    m_vecData.clear();
    m_vecOffsets.clear();
    m_vecOffsets.push_back(0);
}

void CTableWriter::Finish()
{
    if (m_vecOffsets.empty())
        m_vecOffsets.push_back(0);
    const uint32_t nCount = uint32_t(m_vecOffsets.size() - 1);
    m_vecOffsets[0] = nCount;
    // Two entries of 4 and 8 bytes have the words 0, 0, 4; the shift is 12 and they become 2, 12,
    // 16. Run this once per Reset, as a second call would shift the offsets again.
    const uint32_t nShift = 4 * (nCount + 1);
    for (size_t i = 1; i < m_vecOffsets.size(); ++i)
        m_vecOffsets[i] += nShift;
}

void CTableWriter::Align()
{
    // Adds at most 3 bytes, which the size check in Reserve has already counted.
    m_vecData.resize(size_t(Padded(m_vecData.size())), 0);
}

bool CWriter::Save(const char* szPath)
{
    // Being a local, it resets the writer after the return expression has used both vectors.
    SResetOnExit sReset{*this};
    Reset();
    WriteTable();
    Finish();
    const char* szHeader = GetHeader();
    return WriteBlocksAtomically(szPath, {{szHeader, std::strlen(szHeader)},
                                          {m_vecOffsets.data(), m_vecOffsets.size() * 4},
                                          {m_vecData.data(), m_vecData.size()}});
}

CTable::CTable(const uint8_t* pTable, size_t nExtent)
{
    if (pTable == nullptr || nExtent < 4)
        return;
    const uint64_t nCount = ReadWord(pTable);
    // Checks just that the offset words fit: a count of 2 needs 12 bytes. The offsets themselves
    // are checked when an entry is looked up.
    if (4 * (nCount + 1) > nExtent)
        return;
    m_pTable = pTable;
    m_nExtent = nExtent;
}

uint32_t CTable::GetCount() const
{
    return m_pTable == nullptr ? 0 : ReadWord(m_pTable);
}

const uint8_t* CTable::EntryWithRoom(uint32_t nEntry, size_t& nRoom) const
{
    const uint32_t nCount = GetCount();
    if (nEntry < 1 || nEntry > nCount)
        return nullptr;
    const uint64_t nOffset = ReadWord(m_pTable + 4 * size_t(nEntry));
    // The lower bound rejects offsets into the count and offset words. With 2 entries and an
    // extent of 20, 12 and 16 are the offsets that pass.
    if (nOffset < 4 * (uint64_t(nCount) + 1) || nOffset % 4 != 0 || nOffset + 4 > m_nExtent)
        return nullptr;
    // The room runs to the end of the extent, not to the next entry, because the table stores no
    // entry lengths.
    nRoom = m_nExtent - size_t(nOffset);
    return m_pTable + nOffset;
}

const uint8_t* CTable::GetEntry(uint32_t nEntry) const
{
    size_t nRoom = 0;
    return EntryWithRoom(nEntry, nRoom);
}

CTable CTable::GetSubTable(uint32_t nEntry) const
{
    size_t nRoom = 0;
    const uint8_t* pEntry = EntryWithRoom(nEntry, nRoom);
    return pEntry == nullptr ? CTable() : CTable(pEntry, nRoom);
}

// nSkip is the number of bytes in front of the count word. The outputs are set only on success.
bool CTable::CountedElements(uint32_t nEntry, size_t nSkip, uint64_t nElementSize, const uint8_t*& pElements,
                             uint32_t& nCount) const
{
    size_t nRoom = 0;
    const uint8_t* pEntry = EntryWithRoom(nEntry, nRoom);
    if (pEntry == nullptr || nRoom < nSkip + 4)
        return false;
    const uint32_t nWord = ReadWord(pEntry + nSkip);
    if (nSkip + 4 + uint64_t(nWord) * nElementSize > nRoom)
        return false;
    nCount = nWord;
    pElements = pEntry + nSkip + 4;
    return true;
}

bool CTable::GetString(uint32_t nEntry, std::string& str) const
{
    const uint8_t* pText = nullptr;
    uint32_t nCount = 0;
    if (!CountedElements(nEntry, 0, 1, pText, nCount))
        return false;
    // The search stays within the stored count. Count 0 fails, since even an empty text is stored
    // with its NUL.
    const void* pNul = nCount == 0 ? nullptr : std::memchr(pText, 0, nCount);
    if (pNul == nullptr)
        return false;
    str.assign(reinterpret_cast<const char*>(pText), static_cast<const uint8_t*>(pNul) - pText);
    return true;
}

bool CTable::GetArray(uint32_t nEntry, uint32_t& nElementSize, std::vector<uint8_t>& vecBytes) const
{
    size_t nRoom = 0;
    const uint8_t* pEntry = EntryWithRoom(nEntry, nRoom);
    if (pEntry == nullptr || nRoom < 8)
        return false;
    // The product of two 32-bit words, plus the 8 below, still fits into 64 bits, so a damaged
    // size cannot wrap past the check.
    const uint64_t nBytes = uint64_t(ReadWord(pEntry)) * ReadWord(pEntry + 4);
    if (8 + nBytes > nRoom)
        return false;
    nElementSize = ReadWord(pEntry + 4);
    vecBytes.assign(pEntry + 8, pEntry + 8 + nBytes);
    return true;
}

CReader::~CReader()
{
    Release();
}

// Clears the table view along with the image it points into. Sub-tables and entry pointers taken
// from an owned image are dangling after this.
void CReader::Release()
{
    if (m_bOwnsData)
        delete[] m_pData;
    m_pData = nullptr;
    m_bOwnsData = false;
    m_pTable = nullptr;
    m_nExtent = 0;
}

bool CReader::Attach(const uint8_t* pData, size_t nSize, bool bOwnsData)
{
    // Attaching the same pointer again must not free the image about to be read; the new ownership
    // flag then replaces the old one.
    if (pData != m_pData)
        Release();
    m_pData = pData;
    m_bOwnsData = bOwnsData && pData != nullptr;
    m_pTable = nullptr;
    m_nExtent = 0;
    const char* szHeader = GetHeader();
    const size_t nHeader = std::strlen(szHeader);
    if (pData == nullptr || nSize <= nHeader || std::memcmp(pData, szHeader, nHeader) != 0)
    {
        // This frees an owned image, so the caller must not delete it after a false result.
        Release();
        return false;
    }
    // Assigns the base part alone. The result is true once the magic matches, even if the table's
    // count does not fit; IsValid tells the two apart.
    static_cast<CTable&>(*this) = CTable(pData + nHeader, nSize - nHeader);
    return true;
}
} // namespace GrovanithDataBuffer
