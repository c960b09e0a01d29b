#pragma once
// CExportTextWriter: the text output of the text-format exporters. Everything goes through one buffer of
// about a megabyte, written when full; numbers are formatted with std::to_chars, so neither a printf per
// number nor the process locale is involved. The file is written atomically (OxaAtomicFile): the text goes
// into a temporary beside the target, which replaces the target only when Close finds every write, the flush
// and the rename succeeded. So a full disk is never reported as success, and a failed or discarded export
// leaves no truncated file and an earlier file keeps its bytes.
#include "oxacommon/OxaAtomicFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes a float as printf's "%g" writes it in the C locale (six significant digits); answers the end of
// the text. The range must hold at least 16 characters.
char* FormatExportFloat(char* pBegin, char* pEnd, float fValue);

class CExportTextWriter
{
    public:
        CExportTextWriter() = default;
        // Discards a file still open: only Close writes the target.
        ~CExportTextWriter();
        CExportTextWriter(const CExportTextWriter&) = delete;
        CExportTextWriter& operator=(const CExportTextWriter&) = delete;

        // Starts the file that will replace the path's (a file there stays until Close); false when it cannot.
        bool Open(const std::string& strPath);
        // Writes what is still buffered and puts the file in place of the target; false when any write, the flush
        // or the rename failed, and then the target is as it was.
        bool Close();
        // Drops what was written: the target is as it was (a cancelled or incomplete export).
        void Discard();
        bool IsOpen() const { return m_file.IsOpen(); }

        void Write(std::string_view strText);
        void Write(char c);
        void WriteFloat(float fValue);
        void WriteInt(int64_t nValue);

    private:
        void Reserve(size_t nBytes);
        void Flush();
        void WriteBlocks(const char* pData, size_t nSize);

        OxaAtomicFileWriter m_file;
        std::vector<char> m_vecBuffer;
        size_t m_nUsed = 0;
        bool m_bFailed = false;
};
