#pragma once
// CFbxRecordReader: reads a binary FBX file (7.x, 32-bit or 64-bit records) into a tree of named records with
// typed, decompressed properties, plus views of its objects, connections and Properties70 entries. ReadAnyFile
// and ReadAnyBytes also read ASCII FBX (CFbxAsciiReader) into the same tree, choosing by the content: the binary
// magic, else an ASCII header; never by the file name.
//
// The file is outside input: every offset is checked against the record and the file, nesting is limited,
// array sizes must fit both the bytes present and what zlib can inflate them to (each array, and all of them
// together at most 64 times the file's size and 1 GiB), and any damage ends the read with an error text;
// nothing is allocated beyond what the file's size can justify.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SFbxValue
{
    char cType = 0; // Y C I F D L S R, or f d i l b for arrays
    int64_t nInt = 0;     // Y C I L
    double dValue = 0.0;  // F D
    std::string strBytes; // S R
    std::vector<int64_t> aInts;    // i l b
    std::vector<double> aDoubles;  // f d

    bool IsArray() const { return cType == 'f' || cType == 'd' || cType == 'i' || cType == 'l' || cType == 'b'; }
    double AsDouble() const { return (cType == 'F' || cType == 'D') ? dValue : double(nInt); }
    // The name part of an object name "Name\0\x01Class".
    std::string ObjectName() const;
    std::string ObjectClass() const;
};

struct SFbxRecord
{
    std::string strName;
    std::vector<SFbxValue> aProperties;
    std::vector<SFbxRecord> aChildren;
    uint64_t uiOffset = 0;   // where the record starts
    uint64_t uiEnd = 0;      // its end offset as stored
    bool bNullTerminated = false; // its nested list (or empty record) ended in a null record

    const SFbxRecord* Find(const std::string& strChild) const;
    std::vector<const SFbxRecord*> FindAll(const std::string& strChild) const;
    const SFbxValue* Property(size_t n) const { return n < aProperties.size() ? &aProperties[n] : nullptr; }
};

// One entry of a Properties70 block: P: name, type, label, flags, values...
struct SFbxP
{
    std::string strType;
    std::string strLabel;
    std::string strFlags;
    std::vector<SFbxValue> aValues;
};

struct SFbxConnection
{
    std::string strType; // "OO" or "OP"
    int64_t nSource = 0;
    int64_t nDestination = 0;
    std::string strProperty; // "OP" only
};

class CFbxRecordReader
{
    public:
        static constexpr int MAX_DEPTH = 64;
        static constexpr uint64_t MAX_INFLATED_BYTES = uint64_t(1) << 30;
        static constexpr uint64_t MAX_INFLATED_PER_FILE_BYTE = 64;

        enum EEncoding { eUnknownEncoding, eBinary, eAscii };
        // What the first bytes of a file are, and the version they declare (the binary header's; the ASCII header
        // comment's or first FBXVersion's).
        static EEncoding DetectEncoding(const std::string& aHead, uint32_t& uiVersion);

        // Binary only.
        bool ReadFile(const std::string& strPath);
        bool ReadBytes(const std::string& aBytes);
        // Binary or ASCII, by the content.
        bool ReadAnyFile(const std::string& strPath);
        bool ReadAnyBytes(const std::string& aBytes);
        EEncoding GetEncoding() const { return m_eEncoding; }

        const std::string& GetError() const { return m_strError; }
        uint32_t GetVersion() const { return m_uiVersion; }
        const std::vector<SFbxRecord>& GetRecords() const { return m_aRecords; }
        const SFbxRecord* Find(const std::string& strName) const;
        // Offset of the footer (just past the top-level null record).
        uint64_t GetFooterOffset() const { return m_uiFooterOffset; }

        // Objects under "Objects" by id; connections in file order.
        std::map<int64_t, const SFbxRecord*> Objects() const;
        std::vector<SFbxConnection> Connections() const;
        // The first object whose name part (before "\0\x01") is strName, optionally of the record type strType.
        const SFbxRecord* FindObject(const std::string& strName, const std::string& strType = "") const;
        static std::map<std::string, SFbxP> Properties70(const SFbxRecord& record);

    private:
        bool ReadList(uint64_t uiPos, uint64_t uiEnd, int nDepth, std::vector<SFbxRecord>& aOut, uint64_t& uiListEnd);
        bool ReadProperty(uint64_t& uiPos, uint64_t uiEnd, SFbxValue& value);
        bool Fail(const std::string& strError, uint64_t uiAt);
        bool ReadWholeFile(const std::string& strPath, std::string& aBytes);

        std::string m_aData;
        std::string m_strError;
        uint32_t m_uiVersion = 0;
        bool m_b64 = false;
        EEncoding m_eEncoding = eUnknownEncoding;
        uint64_t m_uiInflated = 0;
        uint64_t m_uiInflateLimit = 0;
        std::vector<SFbxRecord> m_aRecords;
        uint64_t m_uiFooterOffset = 0;
};
