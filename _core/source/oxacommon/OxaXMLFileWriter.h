#pragma once
// OxaXMLFileWriter: writes an XML text in one pass as it is produced, without a document in memory, and puts
// it in place of its file atomically when closed (OxaAtomicFile): a write that fails leaves no partial file
// and an earlier file keeps its bytes. Output is UTF-8 with a byte-order mark, one element per line indented
// with tabs, empty elements in the short form; whatever is still open is ended when the writer is closed or
// destroyed.
#include <cstdio>
#include <string>

class OxaXMLFileWriterDef;

// The text with " & ' < > replaced by their XML entities; every other byte unchanged.
std::string EscapeXmlText(const std::string& strText);

class OxaXMLFileWriter
{
    public:
        OxaXMLFileWriter();
        ~OxaXMLFileWriter();
        OxaXMLFileWriter(const OxaXMLFileWriter&) = delete;
        OxaXMLFileWriter& operator=(const OxaXMLFileWriter&) = delete;

        // Closes a file still open, then starts the new one with the byte-order mark, the declaration (unless
        // bNoDeclaration) and the escaped comment on a line of its own (when not empty). False when the file
        // cannot be created; every later write then does nothing.
        bool Open(const char* szPath, const char* szComment, bool bNoDeclaration);
        // Ends every open element and writes the file; false when nothing was open or the file could not be written
        // (the target is then as it was).
        bool Close();
        // Drops the document written so far without writing it (a cancelled export): the target stays as it
        // was, an older file with its bytes. Nothing happens while closed.
        void Discard();
        bool IsOpen() const;

        // A piece: elements written into memory alone (on any thread) as if nDepth elements were open around them,
        // to be appended to a document later. It never becomes a file.
        bool OpenPiece(int nDepth);
        // Test seam: the next nCount pieces cannot be opened, as when there is no memory for them.
        static void SetPieceFailuresForTests(int nCount);
        // Appends a piece whose own elements are all ended as children of this writer's innermost element, the
        // same text as writing them here, and empties the piece.
        void AppendPiece(OxaXMLFileWriter& piece);

        void BeginElement(const char* szName);
        // Attributes go into the start tag of the element just begun (before any child or text); the value is
        // written with "%d", escaped, or with "%g".
        void AddAttribute(const char* szName, int nValue);
        void AddAttribute(const char* szName, const std::string& strValue);
        void AddAttribute(const char* szName, double fValue);
        // Escaped text content of the innermost element, on the line of its start tag.
        void WriteText(const std::string& strText);
        void WriteTextElement(const char* szName, const std::string& strText);
        void EndElement();

        // Callers that format attributes themselves write them straight into this stream (the text in memory)
        // while IsStartTagPending() is true. Null while closed.
        FILE* GetFile() const;
        bool IsStartTagPending() const;
        // Number of open elements.
        int GetDepth() const;

    private:
        OxaXMLFileWriterDef* m_pDef;
};
