#include "geoexport/ExportTextWriter.h"

#include <charconv>
#include <cstring>

namespace
{
constexpr size_t c_nExportTextBufferSize = size_t(1) << 20;
// The buffer goes to the file in one write, counted in blocks of this size (each one a block of the atomic
// writer, asked of its hook).
constexpr size_t c_nExportTextBlockSize = size_t(64) << 10;
// Room for the longest number text: a "%g" float needs 13 characters, an int64 20.
constexpr size_t c_nExportNumberRoom = 32;
} // namespace

char* FormatExportFloat(char* pBegin, char* pEnd, float fValue)
{
    // The C standard defines to_chars with a precision as printf in the C locale; "%g" takes a double.
    return std::to_chars(pBegin, pEnd, double(fValue), std::chars_format::general, 6).ptr;
}

CExportTextWriter::~CExportTextWriter()
{
    Discard();
}

bool CExportTextWriter::Open(const std::string& strPath)
{
    Discard();
    if (!m_file.Open(strPath))
        return false;
    m_vecBuffer.resize(c_nExportTextBufferSize);
    m_nUsed = 0;
    m_bFailed = false;
    return true;
}

bool CExportTextWriter::Close()
{
    if (!m_file.IsOpen())
        return false;
    Flush();
    const bool bWritten = !m_bFailed && m_file.Commit();
    m_file.Abandon();
    m_vecBuffer.clear();
    m_vecBuffer.shrink_to_fit();
    return bWritten;
}

void CExportTextWriter::Discard()
{
    m_file.Abandon();
    m_nUsed = 0;
    m_vecBuffer.clear();
    m_vecBuffer.shrink_to_fit();
}

void CExportTextWriter::WriteBlocks(const char* pData, size_t nSize)
{
    if (!m_file.WriteBlocks(pData, nSize, c_nExportTextBlockSize))
        m_bFailed = true;
}

void CExportTextWriter::Flush()
{
    if (m_nUsed > 0 && !m_bFailed)
        WriteBlocks(m_vecBuffer.data(), m_nUsed);
    m_nUsed = 0;
}

void CExportTextWriter::Reserve(size_t nBytes)
{
    if (m_vecBuffer.size() - m_nUsed < nBytes)
        Flush();
}

void CExportTextWriter::Write(std::string_view strText)
{
    if (!m_file.IsOpen())
        return;
    if (strText.size() > m_vecBuffer.size())
    {
        Flush();
        if (!m_bFailed)
            WriteBlocks(strText.data(), strText.size());
        return;
    }
    Reserve(strText.size());
    std::memcpy(m_vecBuffer.data() + m_nUsed, strText.data(), strText.size());
    m_nUsed += strText.size();
}

void CExportTextWriter::Write(char c)
{
    if (!m_file.IsOpen())
        return;
    Reserve(1);
    m_vecBuffer[m_nUsed++] = c;
}

void CExportTextWriter::WriteFloat(float fValue)
{
    if (!m_file.IsOpen())
        return;
    Reserve(c_nExportNumberRoom);
    char* pBegin = m_vecBuffer.data() + m_nUsed;
    m_nUsed = size_t(FormatExportFloat(pBegin, pBegin + c_nExportNumberRoom, fValue) - m_vecBuffer.data());
}

void CExportTextWriter::WriteInt(int64_t nValue)
{
    if (!m_file.IsOpen())
        return;
    Reserve(c_nExportNumberRoom);
    char* pBegin = m_vecBuffer.data() + m_nUsed;
    m_nUsed = size_t(std::to_chars(pBegin, pBegin + c_nExportNumberRoom, nValue).ptr - m_vecBuffer.data());
}
