#include "fbx/FbxRecordReader.h"
#include "fbx/FbxAsciiReader.h"

#include <QFile>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace FbxRecordReaderDetail
{
const char READER_MAGIC[23] = {'K', 'a', 'y', 'd', 'a', 'r', 'a', ' ', 'F', 'B', 'X', ' ', 'B', 'i', 'n', 'a', 'r', 'y', ' ', ' ', 0, 0x1a, 0};
// zlib's deflate cannot shrink data by more than about this factor; a stored size beyond it is a lie.
constexpr uint64_t MAX_INFLATE_RATIO = 1032;
// No array of a real file comes near this; a larger one would only be an allocation attack.
constexpr uint64_t MAX_ARRAY_BYTES = uint64_t(1) << 31;

template <class T> T Load(const std::string& aData, uint64_t uiAt)
{
    T value;
    std::memcpy(&value, aData.data() + uiAt, sizeof(T));
    return value;
}

size_t ElementSize(char cType)
{
    switch (cType)
    {
        case 'f': case 'i': return 4;
        case 'd': case 'l': return 8;
        case 'b': return 1;
        default: return 0;
    }
}
} // namespace FbxRecordReaderDetail
using namespace FbxRecordReaderDetail;

std::string SFbxValue::ObjectName() const
{
    const size_t nSplit = strBytes.find(std::string("\0\x01", 2));
    return nSplit == std::string::npos ? strBytes : strBytes.substr(0, nSplit);
}

std::string SFbxValue::ObjectClass() const
{
    const size_t nSplit = strBytes.find(std::string("\0\x01", 2));
    return nSplit == std::string::npos ? std::string() : strBytes.substr(nSplit + 2);
}

const SFbxRecord* SFbxRecord::Find(const std::string& strChild) const
{
    for (const SFbxRecord& child : aChildren)
        if (child.strName == strChild)
            return &child;
    return nullptr;
}

std::vector<const SFbxRecord*> SFbxRecord::FindAll(const std::string& strChild) const
{
    std::vector<const SFbxRecord*> aFound;
    for (const SFbxRecord& child : aChildren)
        if (child.strName == strChild)
            aFound.push_back(&child);
    return aFound;
}

bool CFbxRecordReader::Fail(const std::string& strError, uint64_t uiAt)
{
    if (m_strError.empty())
        m_strError = "damaged FBX file at byte " + std::to_string(uiAt) + ": " + strError;
    return false;
}

bool CFbxRecordReader::ReadWholeFile(const std::string& strPath, std::string& aBytes)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
    {
        m_aRecords.clear();
        m_strError = "cannot open " + strPath + ": " + file.errorString().toStdString();
        return false;
    }
    const QByteArray a = file.readAll();
    aBytes.assign(a.constData(), size_t(a.size()));
    return true;
}

bool CFbxRecordReader::ReadFile(const std::string& strPath)
{
    std::string aBytes;
    return ReadWholeFile(strPath, aBytes) && ReadBytes(aBytes);
}

CFbxRecordReader::EEncoding CFbxRecordReader::DetectEncoding(const std::string& aHead, uint32_t& uiVersion)
{
    uiVersion = 0;
    if (aHead.size() >= sizeof(READER_MAGIC) && std::memcmp(aHead.data(), READER_MAGIC, sizeof(READER_MAGIC)) == 0)
    {
        if (aHead.size() >= sizeof(READER_MAGIC) + 4)
            uiVersion = Load<uint32_t>(aHead, sizeof(READER_MAGIC));
        return eBinary;
    }
    return CFbxAsciiReader::DetectVersion(aHead, uiVersion) ? eAscii : eUnknownEncoding;
}

bool CFbxRecordReader::ReadAnyFile(const std::string& strPath)
{
    std::string aBytes;
    return ReadWholeFile(strPath, aBytes) && ReadAnyBytes(aBytes);
}

bool CFbxRecordReader::ReadAnyBytes(const std::string& aBytes)
{
    uint32_t uiVersion = 0;
    m_eEncoding = DetectEncoding(aBytes.substr(0, 4096), uiVersion);
    if (m_eEncoding == eBinary)
        return ReadBytes(aBytes);
    m_strError.clear();
    m_aRecords.clear();
    m_uiFooterOffset = 0;
    m_uiVersion = 0;
    if (m_eEncoding == eUnknownEncoding)
    {
        m_strError = "not an FBX file (neither the binary magic nor an ASCII FBX header)";
        return false;
    }
    CFbxAsciiReader ascii;
    if (!ascii.Read(aBytes, m_aRecords))
    {
        m_strError = ascii.GetError();
        return false;
    }
    m_uiVersion = ascii.GetVersion();
    return true;
}

bool CFbxRecordReader::ReadBytes(const std::string& aBytes)
{
    m_aData = aBytes;
    m_strError.clear();
    m_aRecords.clear();
    m_uiFooterOffset = 0;
    m_uiVersion = 0;
    m_eEncoding = eBinary;
    m_uiInflated = 0;
    m_uiInflateLimit = std::min<uint64_t>(MAX_INFLATED_BYTES, uint64_t(aBytes.size()) * MAX_INFLATED_PER_FILE_BYTE);
    if (m_aData.size() < sizeof(READER_MAGIC) + 4 || std::memcmp(m_aData.data(), READER_MAGIC, sizeof(READER_MAGIC)) != 0)
    {
        m_strError = "not a binary FBX file (wrong magic)";
        return false;
    }
    m_uiVersion = Load<uint32_t>(m_aData, sizeof(READER_MAGIC));
    if (m_uiVersion < 7000 || m_uiVersion >= 8000)
        return Fail("unsupported version " + std::to_string(m_uiVersion), sizeof(READER_MAGIC));
    m_b64 = m_uiVersion >= 7500;
    uint64_t uiListEnd = 0;
    const bool bOk = ReadList(sizeof(READER_MAGIC) + 4, m_aData.size(), 0, m_aRecords, uiListEnd);
    m_aData.clear(); // the records hold copies of everything they need
    m_aData.shrink_to_fit();
    if (!bOk)
    {
        m_aRecords.clear();
        return false;
    }
    m_uiFooterOffset = uiListEnd;
    return true;
}

bool CFbxRecordReader::ReadList(uint64_t uiPos, uint64_t uiEnd, int nDepth, std::vector<SFbxRecord>& aOut,
                                uint64_t& uiListEnd)
{
    const uint64_t uiHeader = m_b64 ? 25 : 13;
    for (;;)
    {
        if (uiEnd - uiPos < uiHeader)
            return Fail("the file ends inside a record list (truncated, or a list without its closing null record)", uiPos);
        uint64_t uiRecordEnd, uiCount, uiListLength;
        if (m_b64)
        {
            uiRecordEnd = Load<uint64_t>(m_aData, uiPos);
            uiCount = Load<uint64_t>(m_aData, uiPos + 8);
            uiListLength = Load<uint64_t>(m_aData, uiPos + 16);
        }
        else
        {
            uiRecordEnd = Load<uint32_t>(m_aData, uiPos);
            uiCount = Load<uint32_t>(m_aData, uiPos + 4);
            uiListLength = Load<uint32_t>(m_aData, uiPos + 8);
        }
        const uint8_t uiNameLength = Load<uint8_t>(m_aData, uiPos + uiHeader - 1);
        if (uiRecordEnd == 0 && uiCount == 0 && uiListLength == 0 && uiNameLength == 0)
        {
            uiListEnd = uiPos + uiHeader;
            return true;
        }
        if (uiRecordEnd <= uiPos || uiRecordEnd > uiEnd)
            return Fail("a record's end offset " + std::to_string(uiRecordEnd) + " lies outside its enclosing list", uiPos);
        const uint64_t uiPropStart = uiPos + uiHeader + uiNameLength;
        if (uiPropStart > uiRecordEnd || uiListLength > uiRecordEnd - uiPropStart)
            return Fail("a record's name or property list runs past its end offset", uiPos);
        if (uiCount > uiListLength)
            return Fail("a record claims more properties than its property list can hold", uiPos);
        SFbxRecord& record = aOut.emplace_back();
        record.strName.assign(m_aData.data() + uiPos + uiHeader, uiNameLength);
        record.uiOffset = uiPos;
        record.uiEnd = uiRecordEnd;
        const uint64_t uiPropEnd = uiPropStart + uiListLength;
        uint64_t uiAt = uiPropStart;
        record.aProperties.reserve(size_t(uiCount));
        for (uint64_t n = 0; n < uiCount; ++n)
            if (!ReadProperty(uiAt, uiPropEnd, record.aProperties.emplace_back()))
                return false;
        if (uiAt != uiPropEnd)
            return Fail("a record's property list length does not match its properties", uiPos);
        if (uiAt < uiRecordEnd)
        {
            if (nDepth + 1 >= MAX_DEPTH)
                return Fail("records are nested deeper than " + std::to_string(MAX_DEPTH) + " levels", uiPos);
            uint64_t uiChildEnd = 0;
            if (!ReadList(uiAt, uiRecordEnd, nDepth + 1, record.aChildren, uiChildEnd))
                return false;
            if (uiChildEnd != uiRecordEnd)
                return Fail("a nested list does not end at its record's end offset", uiChildEnd);
            record.bNullTerminated = true;
        }
        uiPos = uiRecordEnd;
    }
}

bool CFbxRecordReader::ReadProperty(uint64_t& uiPos, uint64_t uiEnd, SFbxValue& value)
{
    auto need = [&](uint64_t n) { return uiEnd - uiPos >= n; };
    if (!need(1))
        return Fail("a property runs past its property list", uiPos);
    value.cType = m_aData[uiPos++];
    switch (value.cType)
    {
        case 'Y':
            if (!need(2)) break;
            value.nInt = Load<int16_t>(m_aData, uiPos);
            uiPos += 2;
            return true;
        case 'C':
            if (!need(1)) break;
            value.nInt = Load<uint8_t>(m_aData, uiPos);
            uiPos += 1;
            return true;
        case 'I':
            if (!need(4)) break;
            value.nInt = Load<int32_t>(m_aData, uiPos);
            uiPos += 4;
            return true;
        case 'L':
            if (!need(8)) break;
            value.nInt = Load<int64_t>(m_aData, uiPos);
            uiPos += 8;
            return true;
        case 'F':
            if (!need(4)) break;
            value.dValue = Load<float>(m_aData, uiPos);
            uiPos += 4;
            return true;
        case 'D':
            if (!need(8)) break;
            value.dValue = Load<double>(m_aData, uiPos);
            uiPos += 8;
            return true;
        case 'S':
        case 'R':
        {
            if (!need(4)) break;
            const uint32_t uiLength = Load<uint32_t>(m_aData, uiPos);
            uiPos += 4;
            if (!need(uiLength)) break;
            value.strBytes.assign(m_aData.data() + uiPos, uiLength);
            uiPos += uiLength;
            return true;
        }
        case 'f': case 'd': case 'i': case 'l': case 'b':
        {
            if (!need(12)) break;
            const uint64_t uiCount = Load<uint32_t>(m_aData, uiPos);
            const uint32_t uiEncoding = Load<uint32_t>(m_aData, uiPos + 4);
            const uint64_t uiStored = Load<uint32_t>(m_aData, uiPos + 8);
            const uint64_t uiArrayAt = uiPos;
            uiPos += 12;
            if (!need(uiStored)) break;
            const uint64_t uiBytes = uiCount * ElementSize(value.cType);
            std::string aRaw;
            if (uiEncoding == 0)
            {
                if (uiStored != uiBytes)
                    return Fail("an array's stored size does not match its length", uiArrayAt);
                aRaw.assign(m_aData.data() + uiPos, uiBytes);
            }
            else if (uiEncoding == 1)
            {
                if (uiBytes > uiStored * MAX_INFLATE_RATIO + 64 || uiBytes > MAX_ARRAY_BYTES)
                    return Fail("an array's length is more than its compressed data can hold", uiArrayAt);
                if (uiBytes > m_uiInflateLimit - m_uiInflated)
                    return Fail("the compressed arrays inflate to more than 64 times the file's size or 1 GiB", uiArrayAt);
                m_uiInflated += uiBytes;
                aRaw.resize(uiBytes);
                uLongf nInflated = uLongf(uiBytes);
                if (uncompress(reinterpret_cast<Bytef*>(aRaw.data()), &nInflated,
                               reinterpret_cast<const Bytef*>(m_aData.data() + uiPos), uLong(uiStored)) != Z_OK ||
                    nInflated != uiBytes)
                    return Fail("an array's zlib data is damaged or of the wrong size", uiArrayAt);
            }
            else
                return Fail("an array has the unknown encoding " + std::to_string(uiEncoding), uiArrayAt);
            uiPos += uiStored;
            const size_t nCount = size_t(uiCount);
            if (value.cType == 'f' || value.cType == 'd')
                value.aDoubles.resize(nCount);
            else
                value.aInts.resize(nCount);
            for (size_t n = 0; n < nCount; ++n)
                switch (value.cType)
                {
                    case 'f': value.aDoubles[n] = Load<float>(aRaw, n * 4); break;
                    case 'd': value.aDoubles[n] = Load<double>(aRaw, n * 8); break;
                    case 'i': value.aInts[n] = Load<int32_t>(aRaw, n * 4); break;
                    case 'l': value.aInts[n] = Load<int64_t>(aRaw, n * 8); break;
                    default: value.aInts[n] = Load<uint8_t>(aRaw, n); break;
                }
            return true;
        }
        default:
        {
            std::string strText = "unknown property type code '";
            strText += value.cType;
            strText += '\'';
            return Fail(strText, uiPos - 1);
        }
    }
    return Fail("a property runs past its property list", uiPos);
}

const SFbxRecord* CFbxRecordReader::Find(const std::string& strName) const
{
    for (const SFbxRecord& record : m_aRecords)
        if (record.strName == strName)
            return &record;
    return nullptr;
}

std::map<int64_t, const SFbxRecord*> CFbxRecordReader::Objects() const
{
    std::map<int64_t, const SFbxRecord*> mapObjects;
    if (const SFbxRecord* pObjects = Find("Objects"))
        for (const SFbxRecord& object : pObjects->aChildren)
            if (!object.aProperties.empty() && object.aProperties[0].cType == 'L')
                mapObjects[object.aProperties[0].nInt] = &object;
    return mapObjects;
}

std::vector<SFbxConnection> CFbxRecordReader::Connections() const
{
    std::vector<SFbxConnection> aConnections;
    if (const SFbxRecord* pConnections = Find("Connections"))
        for (const SFbxRecord& c : pConnections->aChildren)
        {
            if (c.strName != "C" || c.aProperties.size() < 3)
                continue;
            SFbxConnection& connection = aConnections.emplace_back();
            connection.strType = c.aProperties[0].strBytes;
            connection.nSource = c.aProperties[1].nInt;
            connection.nDestination = c.aProperties[2].nInt;
            if (c.aProperties.size() > 3)
                connection.strProperty = c.aProperties[3].strBytes;
        }
    return aConnections;
}

const SFbxRecord* CFbxRecordReader::FindObject(const std::string& strName, const std::string& strType) const
{
    if (const SFbxRecord* pObjects = Find("Objects"))
        for (const SFbxRecord& object : pObjects->aChildren)
            if (object.aProperties.size() > 1 && object.aProperties[1].ObjectName() == strName &&
                (strType.empty() || object.strName == strType))
                return &object;
    return nullptr;
}

std::map<std::string, SFbxP> CFbxRecordReader::Properties70(const SFbxRecord& record)
{
    std::map<std::string, SFbxP> mapP;
    const SFbxRecord* pBlock = record.strName == "Properties70" ? &record : record.Find("Properties70");
    if (!pBlock)
        return mapP;
    for (const SFbxRecord& p : pBlock->aChildren)
    {
        if (p.strName != "P" || p.aProperties.size() < 4)
            continue;
        SFbxP& entry = mapP[p.aProperties[0].strBytes];
        entry.strType = p.aProperties[1].strBytes;
        entry.strLabel = p.aProperties[2].strBytes;
        entry.strFlags = p.aProperties[3].strBytes;
        entry.aValues.assign(p.aProperties.begin() + 4, p.aProperties.end());
    }
    return mapP;
}
