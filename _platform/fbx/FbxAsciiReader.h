#pragma once
// CFbxAsciiReader: reads an ASCII FBX file (7.x) into the same tree of records as the binary reader gives.
//
// The text: comments from ";" to the end of the line; records "Name: value, value, ... { children }"; values are
// numbers (whole numbers as 64-bit integers "L", others as doubles "D"), quoted strings ("S"), the bare letters
// T and Y (true) or F and N (false) as bools ("C"), other bare words as strings, and arrays "*N { a: v, v, ... }"
// (whole numbers as "l", any other as "d"). A value list may continue on the next line after a comma.
// Object names "Class::Name" of the records under "Objects" become the binary form "Name\0\x01Class".
//
// The file is outside input: lines are at most 64 MiB, nesting at most 64 levels, an array's count must fit the
// bytes that follow it and match its values, and the records, values and array values of a file are capped
// (4 Mi, 4 Mi and 128 Mi), so that nothing is allocated beyond what the file can hold. Any fault ends the read with
// "damaged FBX file at line L (byte B):".
#include "fbx/FbxRecordReader.h"

class CFbxAsciiReader
{
    public:
        static constexpr uint64_t MAX_LINE_BYTES = uint64_t(64) << 20;
        // Array values (8 bytes each), other values and records (about a hundred bytes each) of one file.
        static constexpr uint64_t MAX_ARRAY_VALUES = uint64_t(1) << 27;
        static constexpr uint64_t MAX_VALUES = uint64_t(1) << 22;
        static constexpr uint64_t MAX_RECORDS = uint64_t(1) << 22;

        bool Read(const std::string& aText, std::vector<SFbxRecord>& aRecords);
        const std::string& GetError() const { return m_strError; }
        // FBXHeaderExtension's FBXVersion, or the header comment's "; FBX 7.4.0" as 7400; 0 without either.
        uint32_t GetVersion() const { return m_uiVersion; }

        // The version an ASCII file's first bytes declare ("; FBX 7.4.0 project file", or a first record
        // FBXHeaderExtension with its FBXVersion); false when they do not look like an ASCII FBX file.
        static bool DetectVersion(const std::string& aHead, uint32_t& uiVersion);

    private:
        bool ReadList(int nDepth, std::vector<SFbxRecord>& aOut, bool bTopLevel, const std::string* pParent);
        bool ReadValues(SFbxRecord& record);
        bool ReadValue(SFbxValue& value);
        bool ReadArray(SFbxValue& value);
        bool ReadNumber(SFbxValue& value, bool& bInteger, int64_t& nInt, double& dValue);
        // Skips blanks; with bLines also line ends and comments.
        bool Skip(bool bLines);
        bool Fail(const std::string& strError);
        bool AtEnd() const { return m_nPos >= m_nSize; }
        char Peek() const { return m_nPos < m_nSize ? m_pText[m_nPos] : '\0'; }
        bool NewLine();

        const char* m_pText = nullptr;
        size_t m_nSize = 0;
        size_t m_nPos = 0;
        size_t m_nLineStart = 0;
        uint64_t m_nLine = 1;
        uint64_t m_nValues = 0;
        uint64_t m_nArrayValues = 0;
        uint64_t m_nRecords = 0;
        uint32_t m_uiVersion = 0;
        std::string m_strError;
};
