#pragma once
// CFbxBinaryWriter: streams the node records of a binary FBX file (versions 7.3 and 7.4) to a file.
//
// Layout written: the 23-byte magic "Kaydara FBX Binary  \0\x1a\0" and the version as uint32; then node records,
// each with its absolute end offset, property count and property list length (32-bit each), the name length
// (one byte) and the name, the typed properties and the nested records. A nested list, and a record without
// properties, is closed by the 13-byte null record; the top-level list too, followed by the footer.
//
// The file is written under a temporary name beside the target and renamed over the target only when every
// write and the close succeeded: a failure answers false and leaves an older file under the target name alone.
// A record's counts and end offset are patched once its contents are written, so each array is encoded once
// and streamed; only the unflushed tail of the file is held in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSaveFile;

class CFbxBinaryWriter
{
    public:
        CFbxBinaryWriter();
        ~CFbxBinaryWriter();
        CFbxBinaryWriter(const CFbxBinaryWriter&) = delete;
        CFbxBinaryWriter& operator=(const CFbxBinaryWriter&) = delete;

        // Opens the temporary file beside strPath and writes the magic and the version (7300 or 7400).
        bool Open(const std::string& strPath, uint32_t uiVersion);
        // Writes the closing null record and the footer, then renames the file onto the target.
        bool Finish(const uint8_t aFooterId[16]);
        // Drops the temporary file; the target is left as it was. Called by the destructor when not finished.
        void Abort();

        // A piece: records written into memory alone (on any thread), to be appended to a file's writer later.
        // Its end offsets count from the piece's start until AppendPiece moves them to where the piece lands.
        void OpenPiece(uint32_t uiVersion);
        // Appends a closed piece's records at this writer's end, as nested records of the open one (when any), and
        // empties the piece; a piece that failed fails this writer with its error.
        void AppendPiece(CFbxBinaryWriter& piece);

        // A record: BeginNode, its properties, its nested records, EndNode. Properties come before nested records.
        void BeginNode(const std::string& strName);
        void EndNode();

        void AddBool(bool b);                    // C
        void AddInt16(int16_t n);                // Y
        void AddInt32(int32_t n);                // I
        void AddFloat(float f);                  // F
        void AddDouble(double d);                // D
        void AddInt64(int64_t n);                // L
        void AddString(const std::string& str); // S (bytes as given; object names carry "\0\x01")
        void AddRaw(const void* pData, uint32_t uiSize); // R
        void AddInt32Array(const int32_t* p, size_t n);   // i
        void AddInt64Array(const int64_t* p, size_t n);   // l
        void AddFloatArray(const float* p, size_t n);     // f
        void AddDoubleArray(const double* p, size_t n);   // d
        void AddBoolArray(const uint8_t* p, size_t n);    // b
        void AddDoubleArray(const std::vector<double>& v) { AddDoubleArray(v.data(), v.size()); }
        void AddInt32Array(const std::vector<int32_t>& v) { AddInt32Array(v.data(), v.size()); }

        // Arrays of more bytes than this are zlib-compressed (encoding 1, at level 1, large ones in blocks deflated
        // side by side: the same bytes on any thread count); smaller ones are stored (encoding 0).
        static constexpr size_t COMPRESS_ABOVE_BYTES = 128;

        bool HasFailed() const { return !m_strError.empty(); }
        const std::string& GetError() const { return m_strError; }
        uint64_t Tell() const { return m_uiFlushed + m_aBuffer.size(); }

        // Test seam: every write fails once the file would pass this many bytes (a full disk).
        static void SetWriteLimitForTests(uint64_t uiBytes);
        // Test seam: the offset limit of 32-bit records, lowered to test the refusal without writing 4 GiB.
        static void SetOffsetLimitForTests(uint64_t uiBytes);

    private:
        struct SOpenNode
        {
            uint64_t uiStart = 0;
            uint32_t uiPropertyCount = 0;
            uint64_t uiPropertiesStart = 0;
            bool bPropertiesClosed = false;
            bool bHasChildren = false;
        };

        void Put(const void* pData, size_t n);
        template <class T> void PutValue(T value) { Put(&value, sizeof(T)); }
        void Patch(uint64_t uiAt, const void* pData, size_t n);
        void Flush();
        void Fail(const std::string& strError);
        void BeginProperty(char cType);
        void CloseProperties();
        void AddArray(char cType, const void* pData, size_t nCount, size_t nElementSize);

        std::unique_ptr<QSaveFile> m_pFile;
        std::vector<char> m_aBuffer;  // bytes from m_uiFlushed on, not yet written to the file
        uint64_t m_uiFlushed = 0;
        std::vector<SOpenNode> m_aOpen;
        std::string m_strError;
        uint32_t m_uiVersion = 7400;
        bool m_bPiece = false;
        std::vector<uint64_t> m_aEndFields; // of a piece: where each record's end offset lies
};
