#pragma once

// The data-buffer container behind the game and runtime binary formats and the shader program cache: a magic
// text, then one table. A table is its entry count N, N offsets (from the table's own first byte) and the
// entries, each padded with zero bytes to a multiple of 4. Nothing in the bytes tells an entry's kind: each
// format fixes the order and kind of its records' entries, and its reader knows them.
//
// Writers build tables in memory (CTableWriter, one per record; CWriter for a whole file). Readers (CTable,
// CReader) check every count and offset against the image before they follow it, so a damaged or truncated
// file gives "no entry" rather than a read outside the image.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace GrovanithDataBuffer
{
// Values are written as their raw bytes, and the files are little-endian.
static_assert(std::endian::native == std::endian::little, "the container writes native bytes as little-endian");

class CTableWriter
{
    public:
        CTableWriter() = default;
        CTableWriter(const CTableWriter&) = default;
        CTableWriter& operator=(const CTableWriter&) = default;
        CTableWriter(CTableWriter&&) = default;
        CTableWriter& operator=(CTableWriter&&) = default;
        virtual ~CTableWriter() = default;

        // Adds the record's entries in the order its format fixes; the base adds nothing.
        virtual void WriteTable() {}

        // Appends nSize zero bytes to the data and answers the offset where they start. Capacity doubles as
        // the data grows. Throws std::length_error, changing nothing, when the table with one more entry of
        // this size (padded) would reach 4 GiB, which 32-bit offsets cannot express.
        uint32_t Reserve(uint64_t nSize);

        // One entry holding the raw bytes of a plain value (bool 1 byte, int32 and float 4, vectors of floats
        // 12 and 16, boxes 24, time stamps 8, larger records their size), then zero padding.
        template <class T>
        void AddValue(const T& value)
        {
            static_assert(std::is_trivially_copyable_v<T>, "values are written as their raw bytes");
            AddBytes(&value, sizeof(T));
        }
        // One entry of a 32-bit zero, where a format always leaves the entry empty.
        void AddEmptyEntry();
        // One entry: the element count, then the elements' raw bytes.
        template <class T>
        void AddVector(const std::vector<T>& vec)
        {
            static_assert(std::is_trivially_copyable_v<T>, "elements are written as their raw bytes");
            AddCounted(vec.data(), vec.size(), sizeof(T));
        }
        // One entry: the text's characters (all of them, an embedded NUL included) and a NUL, as a byte vector.
        void AddString(const std::string& str);
        // One entry: the count, the element size, then count × size bytes from pData.
        void AddArray(const void* pData, uint32_t nCount, uint32_t nElementSize);
        // One entry holding the sub-writer's whole table (Reset, WriteTable, Finish); the sub-writer is Reset
        // afterwards, also when this throws.
        void AddTable(CTableWriter& cSubWriter);
        // One entry: a table whose entry k is the table of element k. An empty vector gives an empty table.
        template <class TWriter>
        void AddTableArray(std::vector<TWriter>& vecWriters)
        {
            static_assert(std::is_base_of_v<CTableWriter, TWriter>, "elements must be table writers");
            CTableWriter cArray;
            cArray.Reset();
            for (TWriter& cElement : vecWriters)
                cArray.AddTable(cElement);
            cArray.Finish();
            AddFinishedTable(cArray);
        }

        // Empties the data and makes the offsets the single placeholder word; both keep their capacity.
        void Reset();
        // Stores the entry count in word 0 and turns the data offsets into offsets from the table start.
        void Finish();
        // Pads the data with zero bytes to a multiple of 4.
        void Align();

        std::vector<uint32_t> m_vecOffsets;
        std::vector<uint8_t> m_vecData;

    private:
        void AddBytes(const void* pData, size_t nSize);
        void AddCounted(const void* pData, uint64_t nCount, uint64_t nElementSize);
        // Adds a finished table (words then data) as one entry.
        void AddFinishedTable(const CTableWriter& cFinished);
        // Reserves the entry's bytes and records its offset as the next word.
        uint32_t AddEntry(uint64_t nSize);
};

// A whole file: the magic text, then this writer's table.
class CWriter : public CTableWriter
{
    public:
        // The magic text of the file, without NUL in the file.
        virtual const char* GetHeader() const = 0;
        // Writes the file through a temporary beside it: false, with an existing file left as it was, when the
        // file cannot be created or any write, the flush or the close fails. The writer is Reset afterwards
        // on every path.
        bool Save(const char* szPath);
};

// The reading view of one table: its first byte and the bytes it may reach (up to the end of the image).
// Every read checks against that extent; a check that fails answers "no entry".
class CTable
{
    public:
        CTable() = default;
        // A view of the table at pTable; no table when its count and offsets do not fit into nExtent bytes.
        CTable(const uint8_t* pTable, size_t nExtent);

        bool IsValid() const { return m_pTable != nullptr; }
        // The entry count; 0 without a table.
        uint32_t GetCount() const;
        // The first byte of entry i (from 1), or null when i is out of range or its offset is not at least
        // 4 (N + 1), a multiple of 4 and leaves room for a word inside the extent.
        const uint8_t* GetEntry(uint32_t nEntry) const;
        // The table that starts at entry i; empty when there is none.
        CTable GetSubTable(uint32_t nEntry) const;

        // Checked typed reads; false (and the target untouched) when the entry or its contents do not fit.
        template <class T>
        bool GetValue(uint32_t nEntry, T& value) const
        {
            static_assert(std::is_trivially_copyable_v<T>);
            size_t nRoom = 0;
            const uint8_t* pEntry = EntryWithRoom(nEntry, nRoom);
            if (pEntry == nullptr || nRoom < sizeof(T))
                return false;
            std::memcpy(&value, pEntry, sizeof(T));
            return true;
        }
        template <class T>
        bool GetVector(uint32_t nEntry, std::vector<T>& vec) const
        {
            static_assert(std::is_trivially_copyable_v<T>);
            const uint8_t* pElements = nullptr;
            uint32_t nCount = 0;
            if (!CountedElements(nEntry, 0, sizeof(T), pElements, nCount))
                return false;
            vec.resize(nCount);
            if (nCount > 0)
                std::memcpy(vec.data(), pElements, size_t(nCount) * sizeof(T));
            return true;
        }
        // The text before the first NUL; false without a NUL inside the string's count and the extent.
        bool GetString(uint32_t nEntry, std::string& str) const;
        // A sized array: its element size and its count × size bytes.
        bool GetArray(uint32_t nEntry, uint32_t& nElementSize, std::vector<uint8_t>& vecBytes) const;

        const uint8_t* m_pTable = nullptr;
        size_t m_nExtent = 0;

    private:
        const uint8_t* EntryWithRoom(uint32_t nEntry, size_t& nRoom) const;
        bool CountedElements(uint32_t nEntry, size_t nSkip, uint64_t nElementSize, const uint8_t*& pElements,
                             uint32_t& nCount) const;
};

// A whole file image: accepted when it is longer than the magic and starts with it.
class CReader : public CTable
{
    public:
        CReader() = default;
        CReader(const CReader&) = delete;
        CReader& operator=(const CReader&) = delete;
        // Frees an owned image.
        virtual ~CReader();
        // The magic text the image must start with.
        virtual const char* GetHeader() const = 0;

        // Takes the image (allocated with new[] when owned). On rejection the table is null, an owned image is
        // freed, m_pData null and m_bOwnsData false. A previously attached owned image is freed first.
        bool Attach(const uint8_t* pData, size_t nSize, bool bOwnsData);

        const uint8_t* m_pData = nullptr;
        bool m_bOwnsData = false;

    private:
        void Release();
};
} // namespace GrovanithDataBuffer
