#include "oxacommon/OxaXMLFileWriter.h"

#include "oxacommon/OxaAtomicFile.h"
#include "oxacommon/OxaNumberText.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace
{
std::atomic<int> g_nPieceFailures{0};

// Takes one of the failures the tests asked for, if any is left.
bool TakePieceFailure()
{
    int nLeft = g_nPieceFailures.load();
    while (nLeft > 0 && !g_nPieceFailures.compare_exchange_weak(nLeft, nLeft - 1))
    {
    }
    return nLeft > 0;
}
} // namespace

std::string EscapeXmlText(const std::string& strText)
{
    std::string strResult;
    strResult.reserve(strText.size());
    for (char c : strText)
    {
        switch (c)
        {
        case '"':
            strResult += "&quot;";
            break;
        case '&':
            strResult += "&amp;";
            break;
        case '\'':
            strResult += "&apos;";
            break;
        case '<':
            strResult += "&lt;";
            break;
        case '>':
            strResult += "&gt;";
            break;
        default:
            strResult += c;
            break;
        }
    }
    return strResult;
}

class OxaXMLFileWriterDef
{
    public:
        // The text goes into memory; Close hands it to the atomic writer of the target, whose temporary Open made.
        FILE* m_pFile = nullptr;
        char* m_pText = nullptr;
        size_t m_nTextSize = 0;
        OxaAtomicFileWriter m_target;
        // The start tag of the innermost element still takes attributes: it has neither ">" nor " />" yet.
        bool m_bStartTagPending = false;
        // An element was just ended, so the enclosing element's end tag goes on a line of its own.
        bool m_bElementHasChildren = false;
        std::vector<std::string> m_vecOpenElements;
        // A piece: the text stays in memory, below m_nPieceDepth elements it does not write.
        bool m_bPiece = false;
        size_t m_nPieceDepth = 0;

        void WriteTabs(size_t nCount) const
        {
            for (size_t i = 0; i < nCount; ++i)
                fputc('\t', m_pFile);
        }
        void WriteAttribute(const char* szName, const std::string& strValue) const
        {
            fprintf(m_pFile, " %s=\"%s\"", szName, strValue.c_str());
        }
        bool CanWriteAttribute() const { return m_pFile != nullptr && m_bStartTagPending; }
};

OxaXMLFileWriter::OxaXMLFileWriter() : m_pDef(new OxaXMLFileWriterDef) {}

OxaXMLFileWriter::~OxaXMLFileWriter()
{
    Close();
    delete m_pDef;
}

bool OxaXMLFileWriter::Open(const char* szPath, const char* szComment, bool bNoDeclaration)
{
    Close();
    if (szPath == nullptr || !m_pDef->m_target.Open(szPath))
        return false;
    m_pDef->m_pFile = open_memstream(&m_pDef->m_pText, &m_pDef->m_nTextSize);
    if (m_pDef->m_pFile == nullptr)
    {
        m_pDef->m_target.Abandon();
        return false;
    }
    fputs("\xEF\xBB\xBF", m_pDef->m_pFile);
    if (!bNoDeclaration)
        fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", m_pDef->m_pFile);
    if (szComment != nullptr && szComment[0] != '\0')
        fprintf(m_pDef->m_pFile, "<!-- %s -->\n", EscapeXmlText(szComment).c_str());
    return true;
}

bool OxaXMLFileWriter::Close()
{
    if (m_pDef->m_pFile == nullptr)
        return false;
    if (m_pDef->m_bPiece)
    {
        Discard();
        return false;
    }
    while (!m_pDef->m_vecOpenElements.empty())
        EndElement();
    bool bWritten = fclose(m_pDef->m_pFile) == 0;
    m_pDef->m_pFile = nullptr;
    bWritten = bWritten && m_pDef->m_target.Write(m_pDef->m_pText, m_pDef->m_nTextSize) && m_pDef->m_target.Commit();
    m_pDef->m_target.Abandon();
    std::free(m_pDef->m_pText);
    m_pDef->m_pText = nullptr;
    m_pDef->m_nTextSize = 0;
    m_pDef->m_bStartTagPending = false;
    m_pDef->m_bElementHasChildren = false;
    return bWritten;
}

void OxaXMLFileWriter::Discard()
{
    if (m_pDef->m_pFile == nullptr)
        return;
    fclose(m_pDef->m_pFile);
    m_pDef->m_pFile = nullptr;
    m_pDef->m_target.Abandon();
    std::free(m_pDef->m_pText);
    m_pDef->m_pText = nullptr;
    m_pDef->m_nTextSize = 0;
    m_pDef->m_vecOpenElements.clear();
    m_pDef->m_bStartTagPending = false;
    m_pDef->m_bElementHasChildren = false;
    m_pDef->m_bPiece = false;
}

bool OxaXMLFileWriter::IsOpen() const
{
    return m_pDef->m_pFile != nullptr;
}

bool OxaXMLFileWriter::OpenPiece(int nDepth)
{
    Close();
    if (TakePieceFailure())
        return false;
    m_pDef->m_pFile = open_memstream(&m_pDef->m_pText, &m_pDef->m_nTextSize);
    if (m_pDef->m_pFile == nullptr)
        return false;
    m_pDef->m_bPiece = true;
    m_pDef->m_nPieceDepth = size_t(std::max(nDepth, 0));
    m_pDef->m_vecOpenElements.assign(m_pDef->m_nPieceDepth, std::string());
    return true;
}

void OxaXMLFileWriter::SetPieceFailuresForTests(int nCount)
{
    g_nPieceFailures.store(std::max(nCount, 0));
}

void OxaXMLFileWriter::AppendPiece(OxaXMLFileWriter& piece)
{
    OxaXMLFileWriterDef& sPiece = *piece.m_pDef;
    if (m_pDef->m_pFile != nullptr && sPiece.m_pFile != nullptr && sPiece.m_bPiece &&
        sPiece.m_vecOpenElements.size() == sPiece.m_nPieceDepth && fflush(sPiece.m_pFile) == 0 &&
        sPiece.m_nTextSize > 0)
    {
        // As the piece's first BeginElement would have done here.
        if (m_pDef->m_bStartTagPending)
            fputs(">\n", m_pDef->m_pFile);
        fwrite(sPiece.m_pText, 1, sPiece.m_nTextSize, m_pDef->m_pFile);
        // As after its last EndElement.
        m_pDef->m_bStartTagPending = false;
        m_pDef->m_bElementHasChildren = true;
    }
    piece.Discard();
}

void OxaXMLFileWriter::BeginElement(const char* szName)
{
    if (m_pDef->m_pFile == nullptr)
        return;
    if (m_pDef->m_bStartTagPending)
        fputs(">\n", m_pDef->m_pFile);
    m_pDef->WriteTabs(m_pDef->m_vecOpenElements.size());
    fprintf(m_pDef->m_pFile, "<%s", szName);
    m_pDef->m_vecOpenElements.emplace_back(szName);
    m_pDef->m_bStartTagPending = true;
    m_pDef->m_bElementHasChildren = false;
}

void OxaXMLFileWriter::AddAttribute(const char* szName, int nValue)
{
    if (m_pDef->CanWriteAttribute())
        m_pDef->WriteAttribute(szName, std::to_string(nValue));
}

void OxaXMLFileWriter::AddAttribute(const char* szName, const std::string& strValue)
{
    if (m_pDef->CanWriteAttribute())
        m_pDef->WriteAttribute(szName, EscapeXmlText(strValue));
}

void OxaXMLFileWriter::AddAttribute(const char* szName, double fValue)
{
    if (m_pDef->CanWriteAttribute())
        m_pDef->WriteAttribute(szName, FormatRealC(fValue, 6));
}

void OxaXMLFileWriter::WriteText(const std::string& strText)
{
    if (m_pDef->m_pFile == nullptr)
        return;
    if (m_pDef->m_bStartTagPending)
    {
        fputc('>', m_pDef->m_pFile);
        m_pDef->m_bStartTagPending = false;
    }
    fputs(EscapeXmlText(strText).c_str(), m_pDef->m_pFile);
}

void OxaXMLFileWriter::WriteTextElement(const char* szName, const std::string& strText)
{
    BeginElement(szName);
    WriteText(strText);
    EndElement();
}

void OxaXMLFileWriter::EndElement()
{
    if (m_pDef->m_pFile == nullptr || m_pDef->m_vecOpenElements.empty())
        return;
    const std::string& strName = m_pDef->m_vecOpenElements.back();
    if (m_pDef->m_bStartTagPending)
        fputs(" />\n", m_pDef->m_pFile);
    else
    {
        if (m_pDef->m_bElementHasChildren)
            m_pDef->WriteTabs(m_pDef->m_vecOpenElements.size() - 1);
        fprintf(m_pDef->m_pFile, "</%s>\n", strName.c_str());
    }
    m_pDef->m_vecOpenElements.pop_back();
    m_pDef->m_bStartTagPending = false;
    m_pDef->m_bElementHasChildren = true;
}

FILE* OxaXMLFileWriter::GetFile() const
{
    return m_pDef->m_pFile;
}

bool OxaXMLFileWriter::IsStartTagPending() const
{
    return m_pDef->m_bStartTagPending;
}

int OxaXMLFileWriter::GetDepth() const
{
    return static_cast<int>(m_pDef->m_vecOpenElements.size());
}
