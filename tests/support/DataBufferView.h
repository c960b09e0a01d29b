#pragma once
// CDataBufferView: a reader of data-buffer container files written for the tests from the file layout alone.
// It includes no writer class or record struct of the core: bytes are decoded explicitly as little-endian and
// each record is described by a schema, the list of its entry kinds. Walking a file checks every count and
// offset against the bytes, that entries follow each other at multiples of 4 from their table and from the
// file start, that every padding byte is zero and that every string's count includes its one trailing NUL.
// Problems are collected as texts; the decoded tree lets tests compare values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDataBufferSchema;

enum class EDataBufferKind
{
    Value,      // nSize raw bytes
    Empty,      // one zero word
    Vector,     // count, then count elements of nSize bytes
    String,     // a byte vector ending in its NUL
    Array,      // count, element size, count × element size bytes
    Table,      // a table of the schema pSub
    TableArray, // a table whose every entry is a table of the schema pSub
};

struct SDataBufferEntryKind
{
        EDataBufferKind Kind = EDataBufferKind::Value;
        uint32_t Size = 4;                          // value size, vector element size
        std::shared_ptr<const SDataBufferSchema> Sub; // tables and arrays of tables
};

struct SDataBufferSchema
{
        std::string Name;
        std::vector<SDataBufferEntryKind> Entries;
};
using DataBufferSchemaPtr = std::shared_ptr<const SDataBufferSchema>;

// Shorthands for schemas.
namespace DataBufferKinds
{
SDataBufferEntryKind Value(uint32_t nSize);
SDataBufferEntryKind Empty();
SDataBufferEntryKind Vector(uint32_t nElementSize);
SDataBufferEntryKind String();
SDataBufferEntryKind Array();
SDataBufferEntryKind Table(DataBufferSchemaPtr pSchema);
SDataBufferEntryKind TableArray(DataBufferSchemaPtr pSchema);
DataBufferSchemaPtr Schema(const std::string& strName, std::vector<SDataBufferEntryKind> vecEntries);
} // namespace DataBufferKinds

// One decoded entry.
struct SDataBufferNode
{
        EDataBufferKind Kind = EDataBufferKind::Value;
        uint32_t Count = 0;           // elements of a vector, array or string (with its NUL); entries of a table
        uint32_t ElementSize = 0;     // of an array
        std::vector<uint8_t> Bytes;   // a value's bytes; the elements of a vector or array; a string's text
        std::vector<SDataBufferNode> Children; // a table's entries; the tables of an array of tables

        std::string Text() const { return std::string(Bytes.begin(), Bytes.end()); }
        uint32_t U32() const;  // the first four bytes, little-endian
        float F32() const;
        std::vector<float> Floats() const; // the bytes as little-endian floats
};

class CDataBufferView
{
    public:
        // Walks a whole file: the magic, then one table of the schema, which must end the file.
        bool WalkFile(const std::vector<uint8_t>& vecFile, const std::string& strMagic, const DataBufferSchemaPtr& pSchema);
        // Walks a bare table (as a table writer holds it after Finish) that must fill the bytes.
        bool WalkTable(const std::vector<uint8_t>& vecTable, const DataBufferSchemaPtr& pSchema);

        const SDataBufferNode& Root() const { return m_sRoot; }
        const std::vector<std::string>& Problems() const { return m_vecProblems; }
        std::string ProblemText() const;

        static uint32_t ReadU32(const uint8_t* pBytes);

    private:
        // Walks the table at nStart of the current bytes; answers its end (padded) or 0 after a problem.
        uint64_t WalkTableAt(uint64_t nStart, const SDataBufferSchema& sSchema, bool bArrayOf,
                             const DataBufferSchemaPtr& pElement, SDataBufferNode& sNode, const std::string& strPath);
        uint64_t WalkEntry(uint64_t nStart, uint64_t nTableStart, const SDataBufferEntryKind& sKind,
                           SDataBufferNode& sNode, const std::string& strPath);
        bool CheckZero(uint64_t nFrom, uint64_t nTo, const std::string& strPath);
        void Problem(const std::string& strText) { m_vecProblems.push_back(strText); }

        const std::vector<uint8_t>* m_pBytes = nullptr;
        uint64_t m_nMagic = 0;
        SDataBufferNode m_sRoot;
        std::vector<std::string> m_vecProblems;
};
