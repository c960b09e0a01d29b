#pragma once
// CExportTextWriter: the text output of the text-format exporters. Everything goes through one buffer of
// about a megabyte, written with fwrite when full; numbers are formatted with std::to_chars, so neither a
// printf per number nor the process locale is involved. Every fwrite and the fclose are checked: once one
// fails the writer stops writing and Close answers false, so a full disk is never reported as success.
#include <cstdint>
#include <cstdio>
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
        // Closes a file still open; its result is lost, so callers close explicitly.
        ~CExportTextWriter();
        CExportTextWriter(const CExportTextWriter&) = delete;
        CExportTextWriter& operator=(const CExportTextWriter&) = delete;

        // Opens the path for writing in text mode (a file there is replaced); false when it cannot be opened.
        bool Open(const std::string& strPath);
        // Writes what is still buffered and closes the file; false when any write or the close failed.
        bool Close();
        bool IsOpen() const { return m_pFile != nullptr; }

        void Write(std::string_view strText);
        void Write(char c);
        void WriteFloat(float fValue);
        void WriteInt(int64_t nValue);

    private:
        void Reserve(size_t nBytes);
        void Flush();

        FILE* m_pFile = nullptr;
        std::vector<char> m_vecBuffer;
        size_t m_nUsed = 0;
        bool m_bFailed = false;
};
