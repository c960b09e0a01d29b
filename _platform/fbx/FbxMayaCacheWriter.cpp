#include "fbx/FbxMayaCacheWriter.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstring>

namespace FbxMayaCacheWriterDetail
{
std::string BigEndian32(uint32_t ui)
{
    const char a[4] = {char(ui >> 24), char(ui >> 16), char(ui >> 8), char(ui)};
    return std::string(a, 4);
}

std::string BigEndian64(uint64_t ui)
{
    return BigEndian32(uint32_t(ui >> 32)) + BigEndian32(uint32_t(ui));
}

std::string XmlEscaped(const std::string& str)
{
    std::string out;
    for (const char c : str)
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    return out;
}
} // namespace FbxMayaCacheWriterDetail
using namespace FbxMayaCacheWriterDetail;

CFbxMayaCacheWriter::CFbxMayaCacheWriter() = default;

CFbxMayaCacheWriter::~CFbxMayaCacheWriter()
{
    Abort();
}

bool CFbxMayaCacheWriter::Fail(const std::string& strError)
{
    if (m_strError.empty())
        m_strError = strError;
    Abort();
    return false;
}

void CFbxMayaCacheWriter::Abort()
{
    if (m_pData)
    {
        if (auto* pSave = dynamic_cast<QSaveFile*>(m_pData.get()))
            pSave->cancelWriting();
        else
        {
            // A file written in place is not left behind half written.
            m_pData->close();
            QFile::remove(m_pData->fileName());
        }
        m_pData.reset();
    }
    m_bOpen = false;
}

std::string CFbxMayaCacheWriter::Chunk(const char* szTag, const std::string& aData) const
{
    const size_t nAlign = m_b64 ? 8 : 4;
    std::string a(szTag, 4);
    if (m_b64)
        a += std::string(4, '\0') + BigEndian64(aData.size()); // the tag padded to 8 bytes, then the size
    else
        a += BigEndian32(uint32_t(aData.size()));
    a += aData;
    a.append((nAlign - aData.size() % nAlign) % nAlign, '\0');
    return a;
}

std::string CFbxMayaCacheWriter::Group(const char* szType, const std::string& aChunks) const
{
    if (m_b64)
        return std::string("FOR8") + std::string(4, '\0') + BigEndian64(aChunks.size() + 4) + szType + aChunks;
    return std::string("FOR4") + BigEndian32(uint32_t(aChunks.size() + 4)) + szType + aChunks;
}

std::string CFbxMayaCacheWriter::Header(int32_t nStart, int32_t nEnd) const
{
    return Group("CACH", Chunk("VRSN", std::string("0.1\0", 4)) + Chunk("STIM", BigEndian32(uint32_t(nStart))) +
                             Chunk("ETIM", BigEndian32(uint32_t(nEnd))));
}

std::string CFbxMayaCacheWriter::DataFileName(int nFrame) const
{
    const std::string strExtension = m_b64 ? ".mcx" : ".mc";
    if (!m_bPerFrame)
        return m_strStem + strExtension;
    return m_strStem + "Frame" + std::to_string(nFrame) + strExtension;
}

std::unique_ptr<QFileDevice> CFbxMayaCacheWriter::OpenFile(const std::string& strPath) const
{
    const QString strName = QString::fromStdString(strPath);
    if (m_bInPlace)
        return std::make_unique<QFile>(strName);
    auto pSave = std::make_unique<QSaveFile>(strName);
    pSave->setDirectWriteFallback(false);
    return pSave;
}

bool CFbxMayaCacheWriter::FinishFile(QFileDevice& file)
{
    if (auto* pSave = dynamic_cast<QSaveFile*>(&file))
        return pSave->commit();
    const bool bFlushed = file.flush();
    file.close();
    return bFlushed && file.error() == QFileDevice::NoError;
}

bool CFbxMayaCacheWriter::WriteWhole(const std::string& strPath, const std::string& aBytes)
{
    const std::unique_ptr<QFileDevice> pFile = OpenFile(strPath);
    if (!pFile->open(QIODevice::WriteOnly) ||
        pFile->write(aBytes.data(), qint64(aBytes.size())) != qint64(aBytes.size()) || !FinishFile(*pFile))
        return Fail("cannot write " + strPath + ": " + pFile->errorString().toStdString());
    return true;
}

bool CFbxMayaCacheWriter::Open(const std::string& strDescription, bool bFilePerFrame, bool b64Bit, double dFrameRate,
                               const std::string& strChannel, const std::string& strInterpretation)
{
    Abort();
    m_strError.clear();
    if (!(dFrameRate > 0.0) || !std::isfinite(dFrameRate))
        return Fail("the frame rate of a cache must be above 0");
    if (strDescription.empty())
        return Fail("the cache has no file name");
    m_strDescription = strDescription;
    const size_t nSlash = strDescription.find_last_of("/\\");
    const size_t nDot = strDescription.find_last_of('.');
    m_strStem = (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash)) ? strDescription.substr(0, nDot) : strDescription;
    m_bPerFrame = bFilePerFrame;
    m_b64 = b64Bit;
    m_dFrameRate = dFrameRate;
    m_strChannel = strChannel;
    m_strInterpretation = strInterpretation.empty() ? "positions" : strInterpretation;
    m_nSamples = 0;
    m_nStart = m_nEnd = 0;
    m_uiPointCount = 0;
    if (!m_bPerFrame)
    {
        m_pData = OpenFile(DataFileName(0));
        if (!m_pData->open(QIODevice::WriteOnly))
            return Fail("cannot create " + DataFileName(0) + ": " + m_pData->errorString().toStdString());
        const std::string aHeader = Header(0, 0);
        if (m_pData->write(aHeader.data(), qint64(aHeader.size())) != qint64(aHeader.size()))
            return Fail("cannot write " + DataFileName(0));
        m_nHeaderEndAt = qint64(aHeader.size()) - (m_b64 ? 8 : 4); // the end time is the last value of the header
    }
    m_bOpen = true;
    return true;
}

bool CFbxMayaCacheWriter::WriteSample(double dSeconds, const float* pPoints, uint32_t uiPointCount)
{
    if (!m_bOpen)
        return false;
    const int32_t nTime = int32_t(std::llround(dSeconds * TICKS_PER_SECOND));
    if (m_nSamples > 0 && nTime <= m_nEnd)
        return Fail("cache samples must come in increasing time");
    if (m_nSamples > 0 && uiPointCount != m_uiPointCount)
        return Fail("every sample of a cache channel holds the same number of points");
    std::string aValues(size_t(uiPointCount) * 12, '\0');
    char* pOut = aValues.data();
    for (size_t n = 0; n < size_t(uiPointCount) * 3; ++n, pOut += 4)
    {
        uint32_t ui;
        std::memcpy(&ui, pPoints + n, 4);
        pOut[0] = char(ui >> 24);
        pOut[1] = char(ui >> 16);
        pOut[2] = char(ui >> 8);
        pOut[3] = char(ui);
    }
    const std::string aSample = Group("MYCH", Chunk("TIME", BigEndian32(uint32_t(nTime))) + Chunk("CHNM", m_strChannel + std::string(1, '\0')) +
                                                  Chunk("SIZE", BigEndian32(uiPointCount)) + Chunk("FVCA", aValues));
    if (m_nSamples == 0)
        m_nStart = nTime;
    m_nEnd = nTime;
    m_uiPointCount = uiPointCount;
    ++m_nSamples;
    if (m_bPerFrame)
    {
        const int nFrame = int(std::lround(double(nTime) * m_dFrameRate / TICKS_PER_SECOND));
        return WriteWhole(DataFileName(nFrame), Header(nTime, nTime) + aSample);
    }
    if (m_pData->write(aSample.data(), qint64(aSample.size())) != qint64(aSample.size()))
        return Fail("cannot write " + DataFileName(0) + ": " + m_pData->errorString().toStdString());
    return true;
}

bool CFbxMayaCacheWriter::Close()
{
    if (!m_bOpen)
        return false;
    if (m_pData)
    {
        const std::string aEnd = BigEndian32(uint32_t(m_nEnd));
        if (!m_pData->seek(m_nHeaderEndAt) || m_pData->write(aEnd.data(), 4) != 4 || !FinishFile(*m_pData))
            return Fail("cannot write " + DataFileName(0) + ": " + m_pData->errorString().toStdString());
        m_pData.reset();
    }
    // Ticks per frame: 6000 / rate, rounded (200 at 30 frames per second, 200 at 29.97 too).
    const int nPerFrame = int(std::lround(TICKS_PER_SECOND / m_dFrameRate));
    std::string strXml = "<?xml version=\"1.0\"?>\n<Autodesk_Cache_File>\n";
    strXml += std::string("  <cacheType Type=\"") + (m_bPerFrame ? "OneFilePerFrame" : "OneFile") + "\" Format=\"" + (m_b64 ? "mcx" : "mcc") + "\"/>\n";
    strXml += "  <time Range=\"" + std::to_string(m_nStart) + "-" + std::to_string(m_nEnd) + "\"/>\n";
    strXml += "  <cacheTimePerFrame TimePerFrame=\"" + std::to_string(nPerFrame) + "\"/>\n";
    strXml += "  <cacheVersion Version=\"2.0\"/>\n  <Channels>\n";
    strXml += "    <channel0 ChannelName=\"" + XmlEscaped(m_strChannel) + "\" ChannelType=\"FloatVectorArray\" ChannelInterpretation=\"" +
              XmlEscaped(m_strInterpretation) + "\" SamplingType=\"Regular\" SamplingRate=\"" + std::to_string(nPerFrame) +
              "\" StartTime=\"" + std::to_string(m_nStart) + "\" EndTime=\"" + std::to_string(m_nEnd) + "\"/>\n";
    strXml += "  </Channels>\n</Autodesk_Cache_File>\n";
    m_bOpen = false;
    return WriteWhole(m_strDescription, strXml);
}
