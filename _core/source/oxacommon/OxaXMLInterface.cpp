#include "oxacommon/OxaXMLInterface.h"

#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaBase64.h"
#include "oxacommon/OxaFileTextSize.h"
#include "oxacommon/OxaFormat.h"
#include "oxacommon/OxaNumberText.h"
#include "oxacommon/OxaQuietFileLoad.h"
#include "oxacommon/OxaSysApp.h"

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace
{
// Model files end their XML here; what follows (binary data) is not part of the document.
const char c_szEndMarker[] = "GVR 06.0.0";
const size_t c_nEndMarkerLength = sizeof(c_szEndMarker) - 1;
const unsigned c_uiReadChunk = 0x20000;
// The most one gzread call is asked for.
const unsigned c_uiMaxRead = 1u << 30;

// Indentation writes one tab per level on every line, so its text grows with the square of the nesting depth.
// A document whose elements nest more levels below its root than any this program writes (a damaged or hostile
// file read back) is saved without indentation or line breaks, which reads back as the same document.
constexpr int c_nMaxIndentedDepth = 128;

unsigned XmlSaveFormat(const pugi::xml_document& document)
{
    struct SDepthWalker : pugi::xml_tree_walker
    {
            bool m_bTooDeep = false;
            bool for_each(pugi::xml_node& node) override
            {
                m_bTooDeep = node.type() == pugi::node_element && depth() > c_nMaxIndentedDepth;
                return !m_bTooDeep;
            }
    } walker;
    pugi::xml_node(document).traverse(walker);
    return walker.m_bTooDeep ? pugi::format_raw : pugi::format_indent;
}

// Passes pugixml's output to an open gzip file; after the first failed write nothing more is written.
class GzipXmlWriter : public pugi::xml_writer
{
    public:
        explicit GzipXmlWriter(gzFile file) : m_file(file) {}
        void write(const void* pData, size_t nSize) override
        {
            if (m_bFailed || nSize == 0)
                return;
            if (!OxaMayWriteBlock(m_nWritten) ||
                gzwrite(m_file, pData, static_cast<unsigned>(nSize)) != static_cast<int>(nSize))
                m_bFailed = true;
            m_nWritten += nSize;
        }
        bool HasFailed() const { return m_bFailed; }

    private:
        gzFile m_file;
        size_t m_nWritten = 0;
        bool m_bFailed = false;
};

// Writes the text gzip-compressed through a temporary file beside strPath (OxaAtomicFile). A model that fails
// to save must not cost the user the file saved before.
bool WriteCompressedFileAtomically(const pugi::xml_document& document, const std::string& strPath)
{
    return WriteFileAtomically(strPath, [&document](int nFile) {
        // zlib closes the descriptor it is given; the atomic writer keeps its own open for the flush to disk.
        const int nZipFile = dup(nFile);
        gzFile file = nZipFile >= 0 ? gzdopen(nZipFile, "wb") : nullptr;
        if (file == nullptr)
        {
            if (nZipFile >= 0)
                close(nZipFile);
            return false;
        }
        GzipXmlWriter writer(file);
        document.save(writer, "\t", XmlSaveFormat(document), pugi::encoding_auto);
        const bool bClosed = gzclose(file) == Z_OK;
        return bClosed && !writer.HasFailed();
    });
}

// Collects pugixml's output in a string.
class StringXmlWriter : public pugi::xml_writer
{
    public:
        explicit StringXmlWriter(std::string& strOut) : m_strOut(strOut) {}
        void write(const void* pData, size_t nSize) override
        {
            m_strOut.append(static_cast<const char*>(pData), nSize);
        }

    private:
        std::string& m_strOut;
};
} // namespace

class OxaXMLInterfaceDef
{
    public:
        explicit OxaXMLInterfaceDef(OxaMasterXMLInterface* pOwner) : m_pOwner(pOwner) {}

        pugi::xml_node m_current;
        OxaMasterXMLInterface* m_pOwner;
        // The text a file's document was parsed from in place: its names and values point into it, so it lives
        // as long as the document (declared first, it is destroyed after it).
        std::vector<char> m_vecParsedText;
        pugi::xml_document m_document;
        pugi::xml_node m_root;
        // While set, replaces the root as the upper limit of the cursor.
        pugi::xml_node m_scope;
        bool m_bSmartSave = false;

        bool IsUsable() const { return !m_root.empty(); }
        bool HasCursor() const { return IsUsable() && !m_current.empty(); }
        bool IsUpperLimit(const pugi::xml_node& node) const { return node == m_root || (m_scope && node == m_scope); }

        void Reset()
        {
            m_document.reset();
            m_current = m_root = m_scope = pugi::xml_node();
            std::vector<char>().swap(m_vecParsedText);
        }

        // The named child element of the cursor, or none.
        pugi::xml_node Child(const char* szName) const
        {
            return HasCursor() ? m_current.child(szName) : pugi::xml_node();
        }

        void AppendTextChild(const char* szName, const char* szText)
        {
            if (HasCursor())
                m_current.append_child(szName).text().set(szText);
        }

        bool Parse(const char* pText, size_t nLength)
        {
            Reset();
            if (nLength == 0)
                return false;
            return Parsed(m_document.load_buffer(pText, nLength, pugi::parse_default, pugi::encoding_utf8));
        }

        // The same, parsing the text where it lies instead of a copy of it (a model file's text is tens of
        // megabytes); the document keeps the text.
        bool ParseInPlace(std::vector<char>&& vecText)
        {
            Reset();
            if (vecText.empty())
                return false;
            m_vecParsedText = std::move(vecText);
            return Parsed(m_document.load_buffer_inplace(m_vecParsedText.data(), m_vecParsedText.size(),
                                                         pugi::parse_default, pugi::encoding_utf8));
        }

        bool Parsed(const pugi::xml_parse_result& result)
        {
            if (!result || !m_document.document_element())
            {
                Reset();
                return false;
            }
            m_root = m_current = m_document.document_element();
            return true;
        }

        std::string Serialise() const
        {
            std::string strText;
            if (!IsUsable())
                return strText;
            StringXmlWriter writer(strText);
            m_document.save(writer, "\t", XmlSaveFormat(m_document), pugi::encoding_auto);
            return strText;
        }

        // Cursor operations.
        std::string GetRootName() const
        {
            if (!IsUsable())
                return std::string();
            return m_scope ? m_scope.name() : m_root.name();
        }
        std::string GetElementName() const { return HasCursor() ? m_current.name() : std::string(); }
        void GoToParent()
        {
            if (HasCursor() && !IsUpperLimit(m_current) && m_current.parent())
                m_current = m_current.parent();
        }
        bool GoToChild(const char* szName)
        {
            pugi::xml_node child = Child(szName);
            if (!child)
                return false;
            m_current = child;
            return true;
        }
        bool GoToFirstSubnode()
        {
            if (!HasCursor() || !m_current.first_child())
                return false;
            m_current = m_current.first_child();
            return true;
        }
        bool GoToNextSibling()
        {
            if (!HasCursor() || IsUpperLimit(m_current) || !m_current.next_sibling())
                return false;
            m_current = m_current.next_sibling();
            return true;
        }
        void AppendChild(const char* szName)
        {
            if (HasCursor())
                m_current = m_current.append_child(szName);
        }
        bool IsElement(const char* szName) const { return HasCursor() && EqualsIgnoringCase(m_current.name(), szName); }
        void BeginScope()
        {
            if (HasCursor() && !m_scope)
                m_scope = m_current;
        }
        void EndScope()
        {
            if (!m_scope)
                return;
            m_current = m_scope;
            m_scope = pugi::xml_node();
        }
};

OxaXMLInterface::OxaXMLInterface(OxaXMLInterfaceDef* pDef) : m_pDef(pDef) {}

OxaXMLInterface::~OxaXMLInterface()
{
    delete m_pDef;
}

bool OxaXMLInterface::IsUsable() const
{
    return m_pDef->IsUsable();
}

pugi::xml_node OxaXMLInterface::GetCurrentElement() const
{
    return m_pDef->HasCursor() ? m_pDef->m_current : pugi::xml_node();
}

std::string OxaXMLInterface::GetRootName() const
{
    return m_pDef->GetRootName();
}

std::string OxaXMLInterface::GetElementName() const
{
    return m_pDef->GetElementName();
}

void OxaXMLInterface::GoToParent()
{
    m_pDef->GoToParent();
}

bool OxaXMLInterface::GoToChild(const char* szName)
{
    return m_pDef->GoToChild(szName);
}

bool OxaXMLInterface::GoToFirstSubnode()
{
    return m_pDef->GoToFirstSubnode();
}

bool OxaXMLInterface::GoToNextSibling()
{
    return m_pDef->GoToNextSibling();
}

bool OxaXMLInterface::GoToElement(const pugi::xml_node& element)
{
    if (!m_pDef->HasCursor() || element.type() != pugi::node_element)
        return false;
    const pugi::xml_node limit = m_pDef->m_scope ? m_pDef->m_scope : m_pDef->m_root;
    for (pugi::xml_node ancestor = element; ancestor; ancestor = ancestor.parent())
        if (ancestor == limit)
        {
            m_pDef->m_current = element;
            return true;
        }
    return false;
}

void OxaXMLInterface::AppendChild(const char* szName)
{
    m_pDef->AppendChild(szName);
}

bool OxaXMLInterface::IsElement(const char* szName) const
{
    return m_pDef->IsElement(szName);
}

bool OxaXMLInterface::ReadChildBool(const char* szName, bool bDefault) const
{
    pugi::xml_node child = m_pDef->Child(szName);
    return child ? EqualsIgnoringCase(child.text().get(), "true") : bDefault;
}

int OxaXMLInterface::ReadChildInt(const char* szName, int nDefault) const
{
    pugi::xml_node child = m_pDef->Child(szName);
    return child ? ParseIntC(child.text().get()) : nDefault;
}

float OxaXMLInterface::ReadChildFloat(const char* szName, float fDefault) const
{
    pugi::xml_node child = m_pDef->Child(szName);
    return child ? static_cast<float>(ParseRealC(child.text().get())) : fDefault;
}

std::string OxaXMLInterface::ReadChildString(const char* szName, const std::string& strDefault) const
{
    pugi::xml_node child = m_pDef->Child(szName);
    return child ? std::string(child.text().get()) : strDefault;
}

bool OxaXMLInterface::ReadChildBinary(const char* szName, void* pBuffer, size_t nByteCount) const
{
    pugi::xml_node child = m_pDef->Child(szName);
    // No array (an empty text counts as missing even for no bytes) leaves the buffer as it was.
    if (!child || child.text().get()[0] == '\0')
        return false;
    return DecodeBase64(child.text().get(), pBuffer, nByteCount);
}

std::string OxaXMLInterface::ReadAttributeString(const char* szName, const std::string& strDefault) const
{
    pugi::xml_attribute attribute = GetCurrentElement().attribute(szName);
    return attribute ? std::string(attribute.value()) : strDefault;
}

float OxaXMLInterface::ReadAttributeFloat(const char* szName, float fDefault) const
{
    pugi::xml_attribute attribute = GetCurrentElement().attribute(szName);
    return attribute ? static_cast<float>(ParseRealC(attribute.value())) : fDefault;
}

int OxaXMLInterface::ReadAttributeInt(const char* szName, int nDefault) const
{
    pugi::xml_attribute attribute = GetCurrentElement().attribute(szName);
    return attribute ? ParseIntC(attribute.value()) : nDefault;
}

void OxaXMLInterface::WriteChildUInt(const char* szName, unsigned int uiValue)
{
    m_pDef->AppendTextChild(szName, std::to_string(uiValue).c_str());
}

void OxaXMLInterface::WriteChildInt(const char* szName, int nValue)
{
    m_pDef->AppendTextChild(szName, std::to_string(nValue).c_str());
}

void OxaXMLInterface::WriteChildFloat(const char* szName, float fValue)
{
    m_pDef->AppendTextChild(szName, FormatRealC(fValue, 9).c_str());
}

void OxaXMLInterface::WriteChildDouble(const char* szName, double fValue)
{
    m_pDef->AppendTextChild(szName, FormatRealC(fValue, 17).c_str());
}

void OxaXMLInterface::WriteChildString(const char* szName, const std::string& strText)
{
    m_pDef->AppendTextChild(szName, strText.c_str());
}

void OxaXMLInterface::WriteChildBool(const char* szName, bool bValue)
{
    WriteChildString(szName, bValue ? "true" : "false");
}

void OxaXMLInterface::WriteChildBinary(const char* szName, const void* pBytes, size_t nByteCount)
{
    if (m_pDef->HasCursor())
        m_pDef->AppendTextChild(szName, EncodeBase64(pBytes, nByteCount).c_str());
}

void OxaXMLInterface::BeginScope()
{
    m_pDef->BeginScope();
}

void OxaXMLInterface::EndScope()
{
    m_pDef->EndScope();
}

bool OxaXMLInterface::IsSmartSave() const
{
    return m_pDef->m_bSmartSave;
}

void OxaXMLInterface::SetSmartSave(bool bSmartSave)
{
    m_pDef->m_bSmartSave = bSmartSave;
}

OxaMasterXMLInterface::OxaMasterXMLInterface() : OxaXMLInterface(new OxaXMLInterfaceDef(this)) {}

OxaMasterXMLInterface::~OxaMasterXMLInterface() = default;

void OxaMasterXMLInterface::NewDocument(const std::string& strRootName, const std::string& strComment)
{
    m_pDef->Reset();
    pugi::xml_node declaration = m_pDef->m_document.prepend_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    declaration.append_attribute("standalone") = "no";
    if (!strComment.empty())
        m_pDef->m_document.append_child(pugi::node_comment).set_value(strComment.c_str());
    m_pDef->m_root = m_pDef->m_current = m_pDef->m_document.append_child(strRootName.c_str());
}

bool OxaMasterXMLInterface::LoadFile(const std::string& strPath, size_t nMaxTextBytes)
{
    m_pDef->Reset();
    // gzopen passes a file that is not gzip-compressed through unchanged.
    gzFile file = gzopen(strPath.c_str(), "rb");
    if (file == nullptr)
        return false;
    // The buffer doubles up to the limit and one byte past it, and never beyond: a small file that inflates to
    // gigabytes costs at most that much memory and is refused as soon as the limit is passed.
    const size_t nBufferLimit = std::max(nMaxTextBytes, nMaxTextBytes + 1);
    // Room for the whole text at once (and the read that finds its end) spares the copies of every doubling; the
    // guess keeps to forty times the file's length, so that a trailer that lies costs no more than that.
    std::vector<char> vecText;
    vecText.reserve(std::min(std::max(ExpectedFileTextBytes(strPath), size_t(c_uiReadChunk)) + 1, nBufferLimit));
    vecText.resize(std::min<size_t>(c_uiReadChunk, nBufferLimit));
    size_t nSize = 0;
    bool bReadError = false;
    for (;;)
    {
        if (nSize == vecText.size())
        {
            if (nSize >= nBufferLimit)
            {
                gzclose(file);
                if (g_pSysApp != nullptr && !OxaQuietFileLoadScope::IsQuiet())
                    g_pSysApp->Print("<error>'%s' expands to more than %zu MiB of text and was not loaded.\n",
                                     strPath.c_str(), nMaxTextBytes >> 20);
                return false;
            }
            // The room reserved is filled first; past it, a doubling that reaches the limit takes the last byte
            // with it (no second step of one byte), and reserve comes before resize, which alone would take twice
            // the size it is asked for.
            const size_t nGrown = vecText.capacity() > nSize ? vecText.capacity()
                                  : nSize * 2 >= nMaxTextBytes ? nBufferLimit
                                                               : nSize * 2;
            vecText.reserve(nGrown);
            vecText.resize(nGrown);
        }
        // gzread takes and answers an int-sized count.
        const unsigned uiWanted = static_cast<unsigned>(std::min<size_t>(vecText.size() - nSize, c_uiMaxRead));
        const int nRead = gzread(file, vecText.data() + nSize, uiWanted);
        if (nRead < 0)
        {
            bReadError = true;
            break;
        }
        if (nRead == 0)
            break;
        nSize += static_cast<size_t>(nRead);
    }
    vecText.resize(nSize);
    gzclose(file);
    // A damaged compressed file is not loaded from the part that happened to decompress.
    if (bReadError)
        return false;
    auto itMarker = std::search(vecText.begin(), vecText.end(), c_szEndMarker, c_szEndMarker + c_nEndMarkerLength);
    vecText.erase(itMarker, vecText.end());
    return m_pDef->ParseInPlace(std::move(vecText));
}

bool OxaMasterXMLInterface::SaveCompressedFile(const std::string& strPath) const
{
    return m_pDef->IsUsable() && WriteCompressedFileAtomically(m_pDef->m_document, strPath);
}

OxaMasterXMLInterface::WriteBlockHook OxaMasterXMLInterface::SetWriteBlockHook(WriteBlockHook pfnHook)
{
    return OxaSetWriteBlockHook(pfnHook);
}

std::string OxaMasterXMLInterface::SaveToString() const
{
    return m_pDef->Serialise();
}

std::vector<unsigned char> OxaMasterXMLInterface::SaveToCompressedBuffer() const
{
    std::string strText = m_pDef->Serialise();
    if (strText.empty())
        return {};
    // A fast level: a snapshot is written on every recorded edit and every undo and redo, and lives in memory
    // only. The default level took a quarter of an undo's time on a large tree for about a quarter fewer bytes.
    QByteArray aCompressed =
        qCompress(reinterpret_cast<const uchar*>(strText.data()), static_cast<qsizetype>(strText.size()), 3);
    return std::vector<unsigned char>(aCompressed.begin(), aCompressed.end());
}

bool OxaMasterXMLInterface::LoadFromCompressedBuffer(const unsigned char* pBytes, size_t nLength)
{
    m_pDef->Reset();
    if (pBytes == nullptr || nLength == 0)
        return false;
    QByteArray aText = qUncompress(pBytes, static_cast<qsizetype>(nLength));
    return m_pDef->Parse(aText.constData(), static_cast<size_t>(aText.size()));
}

bool OxaMasterXMLInterface::LoadFromString(const std::string& strText)
{
    m_pDef->Reset();
    if (strText.empty())
        return false;
    return m_pDef->Parse(strText.data(), strText.size());
}
