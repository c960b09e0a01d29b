#include "render/ShaderCache.h"

#include "oxacommon/OxaGlContext.h"
#include "render/ShaderProgram.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>
#include <cstring>
#include <stdexcept>

const char* const c_szShaderCacheMagic = "GrovanithShaderCache";

namespace
{
std::atomic<bool> g_bShaderCacheRead{false};

// The fields of a record, in their order.
enum EShaderRecordField : uint32_t
{
    eShaderFieldKey = 1,
    eShaderFieldTimeStamp,
    eShaderFieldBinary,
    eShaderFieldFormat,
    eShaderFieldCount = eShaderFieldFormat,
};

struct SShaderCacheRecord
{
        std::string m_strKey;
        int64_t m_nTimeStamp = 0;
        std::vector<uint8_t> m_vecBinary;
        uint32_t m_uiFormat = 0;
};

// One record, read inside its own extent (up to the next record): false when a field is missing or does not fit.
bool ReadShaderCacheRecord(const GrovanithDataBuffer::CTable& record, SShaderCacheRecord& sRecord)
{
    if (!record.IsValid() || record.GetCount() != eShaderFieldCount)
        return false;
    // The key's length counts its terminator, which must be its last byte and its only zero.
    std::vector<char> vecKey;
    if (!record.GetVector(eShaderFieldKey, vecKey) || vecKey.empty() || vecKey.back() != '\0' ||
        std::memchr(vecKey.data(), 0, vecKey.size() - 1) != nullptr)
        return false;
    sRecord.m_strKey.assign(vecKey.data(), vecKey.size() - 1);
    return record.GetValue(eShaderFieldTimeStamp, sRecord.m_nTimeStamp) &&
           record.GetVector(eShaderFieldBinary, sRecord.m_vecBinary) &&
           record.GetValue(eShaderFieldFormat, sRecord.m_uiFormat);
}
} // namespace

QString ShaderCachePathFor(const QString& strApplicationFolder)
{
    const QString strFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(strFolder);
    const QByteArray aDigest = QCryptographicHash::hash(strApplicationFolder.toUtf8(), QCryptographicHash::Md5);
    return strFolder + "/" + QString::fromLatin1(aDigest.toBase64(QByteArray::Base64UrlEncoding)) + ".bin";
}

QString GetShaderCachePath()
{
    return ShaderCachePathFor(QCoreApplication::applicationDirPath());
}

CShaderWriter::CShaderWriter(const std::string& strKey, const SCachedShaderProgram& entry)
    : SCachedShaderProgram(entry), m_strKey(strKey)
{
}

void CShaderWriter::WriteTable()
{
    AddString(m_strKey);
    // A plain 64-bit count of milliseconds: the reader takes it back as a number and nothing else.
    const int64_t nTimeStamp = m_nTimeStamp;
    AddValue(nTimeStamp);
    AddVector(m_vecBinary);
    const uint32_t uiFormat = m_uiFormat;
    AddValue(uiFormat);
}

void CCacheWriter::WriteTable()
{
    AddTableArray(m_vecShaders);
}

const char* CCacheWriter::GetHeader() const
{
    return c_szShaderCacheMagic;
}

const char* CCacheReader::GetHeader() const
{
    return c_szShaderCacheMagic;
}

bool ReadShaderCacheImage(const uint8_t* pData, size_t nSize, std::map<std::string, SCachedShaderProgram>& mapTable)
{
    CCacheReader reader;
    if (!reader.Attach(pData, nSize, false) || reader.GetCount() != 1)
        return false;
    const GrovanithDataBuffer::CTable list = reader.GetSubTable(1);
    if (!list.IsValid())
        return false;
    const uint32_t nRecords = list.GetCount();
    const uint8_t* const pListEnd = list.m_pTable + list.m_nExtent;
    // Every record is read whole before anything reaches the table, so that a damaged file changes nothing.
    std::vector<SShaderCacheRecord> vecRecords;
    const uint8_t* pNext = list.GetEntry(1);
    for (uint32_t i = 1; i <= nRecords; ++i)
    {
        const uint8_t* pRecord = pNext;
        if (pRecord == nullptr)
            return false;
        // Records follow one another: each may reach only up to the next, so that no two share bytes and the
        // records together never hold more than the file.
        pNext = i < nRecords ? list.GetEntry(i + 1) : pListEnd;
        if (pNext == nullptr || pNext <= pRecord)
            return false;
        SShaderCacheRecord sRecord;
        if (!ReadShaderCacheRecord(GrovanithDataBuffer::CTable(pRecord, size_t(pNext - pRecord)), sRecord))
            return false;
        if (!sRecord.m_vecBinary.empty())
            vecRecords.push_back(std::move(sRecord));
    }
    for (SShaderCacheRecord& sRecord : vecRecords)
    {
        SCachedShaderProgram& entry = mapTable[sRecord.m_strKey];
        entry.m_nTimeStamp = sRecord.m_nTimeStamp;
        entry.m_uiFormat = sRecord.m_uiFormat;
        entry.m_vecBinary = std::move(sRecord.m_vecBinary);
    }
    return true;
}

void LoadShaderCache(SShaderProgram& program)
{
    program.m_uiProgram = 0;
    program.m_nCBLocation = -1;
    // Only a call with a context can ask the driver whether it takes binaries back; the first records are made
    // before any context exists (and in batch always), so the read waits for one.
    if (!IsGlContextCurrent() || g_bShaderCacheRead.exchange(true))
        return;
    if (!RenderModeProgramBinariesAvailable())
        return;
    QFile file(GetShaderCachePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray aImage = file.readAll();
    ReadShaderCacheImage(reinterpret_cast<const uint8_t*>(aImage.constData()), size_t(aImage.size()),
                         g_mapShaderProgramCache);
    g_bShaderProgramCacheChanged = false;
}

bool HasReadShaderCache()
{
    return g_bShaderCacheRead.load();
}

void ForgetShaderCacheRead()
{
    g_bShaderCacheRead.store(false);
}

void SaveShaderCache(bool bDelete)
{
    const QString strPath = GetShaderCachePath();
    if (bDelete)
    {
        QFile::remove(strPath);
        return;
    }
    if (!RenderModeProgramBinariesAvailable())
        return;
    CCacheWriter writer;
    writer.m_vecShaders.reserve(g_mapShaderProgramCache.size());
    for (const auto& [strKey, entry] : g_mapShaderProgramCache)
        writer.m_vecShaders.emplace_back(strKey, entry);
    // A cache that cannot be written costs the next run its compiles and nothing else: no message, and a table
    // too large for the container's 32-bit offsets is simply not kept.
    try
    {
        writer.Save(QFile::encodeName(strPath).constData());
    }
    catch (const std::length_error&)
    {
    }
}
