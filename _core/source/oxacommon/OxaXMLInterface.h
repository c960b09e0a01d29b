#pragma once
// The XML layer every structured file and snapshot goes through. OxaXMLInterface is the cursor that savers
// and loaders work with: it stands on one element at a time, never climbs above the root or the scope a
// caller set, reads typed child values with defaults and carries binary arrays as base64 text.
// OxaMasterXMLInterface owns the document: it starts, loads (plain or gzip, cut at the end marker) and
// serialises it. Numbers are converted in the "C" conventions without touching the process locale.
#include <cstddef>
#include <string>
#include <vector>

namespace pugi
{
class xml_node;
} // namespace pugi

class OxaXMLInterfaceDef;

class OxaXMLInterface
{
    public:
        virtual ~OxaXMLInterface();
        OxaXMLInterface(const OxaXMLInterface&) = delete;
        OxaXMLInterface& operator=(const OxaXMLInterface&) = delete;

        // A document with a root element; every operation below does nothing (or answers its default) otherwise.
        bool IsUsable() const;
        // The element the cursor stands on, for savers and loaders that use pugixml directly (include pugixml.hpp).
        pugi::xml_node GetCurrentElement() const;

        // Name of the scope element while one is set, else of the root.
        std::string GetRootName() const;
        std::string GetElementName() const;
        // Moves up one level, except from the root or the scope element.
        void GoToParent();
        bool GoToChild(const char* szName);
        bool GoToChild(const std::string& strName) { return GoToChild(strName.c_str()); }
        // First child node of any kind.
        bool GoToFirstSubnode();
        // Next sibling node of any kind; never leaves the root or the scope element.
        bool GoToNextSibling();
        // Moves the cursor onto an element found through GetCurrentElement, for readers that visit elements out
        // of document order; false, with the cursor unchanged, for an element outside the root or the scope.
        bool GoToElement(const pugi::xml_node& element);
        // Appends a child element and makes it current.
        void AppendChild(const char* szName);
        // Whether the current element has this name, letter case ignored.
        bool IsElement(const char* szName) const;

        // The named child's value, or the default when there is no such child.
        bool ReadChildBool(const char* szName, bool bDefault) const; // "true" in any case; any other text is false
        int ReadChildInt(const char* szName, int nDefault) const;
        float ReadChildFloat(const char* szName, float fDefault) const;
        std::string ReadChildString(const char* szName, const std::string& strDefault) const;
        // Decodes exactly nByteCount bytes of the named child's base64 text. A missing, empty or too short text
        // leaves the buffer as it was (defaults filled in by the caller stay); a corrupt one leaves it zero past
        // the bytes decoded. A false answer means the array is missing, too short or corrupt.
        [[nodiscard]] bool ReadChildBinary(const char* szName, void* pBuffer, size_t nByteCount) const;

        std::string ReadAttributeString(const char* szName, const std::string& strDefault) const;
        float ReadAttributeFloat(const char* szName, float fDefault) const;
        int ReadAttributeInt(const char* szName, int nDefault) const;

        // Each appends one child element holding the value; the cursor stays. Floats carry 9 significant
        // digits, doubles 17, so both read back exactly.
        void WriteChildUInt(const char* szName, unsigned int uiValue);
        void WriteChildInt(const char* szName, int nValue);
        void WriteChildFloat(const char* szName, float fValue);
        void WriteChildDouble(const char* szName, double fValue);
        void WriteChildString(const char* szName, const std::string& strText);
        void WriteChildBool(const char* szName, bool bValue); // "true" or "false"
        void WriteChildBinary(const char* szName, const void* pBytes, size_t nByteCount);

        // While a scope is set the current element at BeginScope acts as the root, so a sub-reader cannot leave
        // it; EndScope returns the cursor to it and lifts the limit. Scopes do not nest: an inner BeginScope
        // changes nothing.
        void BeginScope();
        void EndScope();

        // Set while a model is written without its instance geometry (the root's "File:Embed geometry" off):
        // node savers then leave their geometry out.
        bool IsSmartSave() const;
        void SetSmartSave(bool bSmartSave);

    protected:
        // Takes ownership of the cursor state.
        explicit OxaXMLInterface(OxaXMLInterfaceDef* pDef);
        OxaXMLInterfaceDef* m_pDef;
};

class OxaMasterXMLInterface : public OxaXMLInterface
{
    public:
        OxaMasterXMLInterface();
        ~OxaMasterXMLInterface() override;

        // An empty document with the declaration (version 1.0, UTF-8, standalone no), the comment when given,
        // and the root element, which becomes current.
        void NewDocument(const std::string& strRootName, const std::string& strComment);
        // Reads a plain or gzip-compressed file, only up to the end marker "GVR 06.0.0" when it occurs. False
        // (and an empty document) when the file cannot be read, holds nothing before the marker or does not
        // parse; callers report those. A compressed file whose text grows past nMaxTextBytes is not read on (a
        // small file could otherwise inflate until memory runs out): that failure prints an error naming the
        // file, since only this reader knows the cause.
        static constexpr size_t c_nMaxFileText = size_t(1) << 30; // far above any real model
        bool LoadFile(const std::string& strPath, size_t nMaxTextBytes = c_nMaxFileText);
        // Writes the document gzip-compressed (zlib's default level), one tab per indentation level. The text
        // goes into a temporary file beside the target, which replaces the target only once every write, the
        // close and the flush to disk succeeded; on any failure the temporary file is removed, the target is
        // left as it was and the answer is false.
        bool SaveCompressedFile(const std::string& strPath) const;
        // Test seam of the compressed writer and of every other atomic file writer (OxaAtomicFile): when set,
        // asked before each block with the number of bytes written so far; false fails that write. Answers
        // the previous hook.
        using WriteBlockHook = bool (*)(size_t nBytesWritten);
        static WriteBlockHook SetWriteBlockHook(WriteBlockHook pfnHook);

        // The document as text, one tab per indentation level; empty when there is no document.
        std::string SaveToString() const;
        // SaveToString compressed with qCompress (big-endian length, then a zlib stream): the form of undo
        // snapshots. Empty when there is no document.
        std::vector<unsigned char> SaveToCompressedBuffer() const;
        // Parses a text such as SaveToString makes; false (and an empty document) when it does not parse or
        // has no root element.
        bool LoadFromString(const std::string& strText);
        bool LoadFromCompressedBuffer(const unsigned char* pBytes, size_t nLength);
};
