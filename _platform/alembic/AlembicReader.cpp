#include "alembic/AlembicReader.h"

#include <Imath/half.h>

#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>

namespace AlembicReaderDetail
{
constexpr uint64_t DATA_FLAG = 0x8000000000000000ull;
constexpr uint64_t HEADER_BYTES = 16;
constexpr uint8_t NUM_PODS = 14;
constexpr uint8_t STRING_POD = 12;
constexpr uint8_t WSTRING_POD = 13;
constexpr uint64_t PRODUCT_OVERFLOW = std::numeric_limits<uint64_t>::max();

size_t PodBytes(uint8_t uiPod)
{
    static const uint8_t BYTES[NUM_PODS] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 2, 4, 8, 0, 0};
    return uiPod < NUM_PODS ? BYTES[uiPod] : 0;
}

template <class T> T Get(const char* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

std::string At(uint64_t uiPosition)
{
    return "at byte " + std::to_string(uiPosition & ~DATA_FLAG);
}

// Reads the numbers of a header one by one, never past the block.
class CHeaderCursor
{
    public:
        explicit CHeaderCursor(std::string_view sv) : m_sv(sv) {}
        bool AtEnd() const { return m_nPos >= m_sv.size(); }
        size_t Left() const { return m_sv.size() - m_nPos; }
        bool Number(uint32_t uiWidth, uint32_t& uiOut)
        {
            if (Left() < uiWidth)
                return false;
            const char* p = m_sv.data() + m_nPos;
            uiOut = uiWidth == 1 ? uint8_t(*p) : (uiWidth == 2 ? Get<uint16_t>(p) : Get<uint32_t>(p));
            m_nPos += uiWidth;
            return true;
        }
        bool Text(uint32_t uiLength, std::string& strOut)
        {
            if (Left() < uiLength)
                return false;
            strOut.assign(m_sv.data() + m_nPos, uiLength);
            m_nPos += uiLength;
            return true;
        }

    private:
        std::string_view m_sv;
        size_t m_nPos = 0;
};
} // namespace AlembicReaderDetail
using namespace AlembicReaderDetail;

const SAlembicProperty* SAlembicProperty::Child(const std::string& strChild) const
{
    for (const SAlembicProperty& child : aChildren)
        if (child.strName == strChild)
            return &child;
    return nullptr;
}

const SAlembicProperty* SAlembicProperty::Find(const std::string& strPath) const
{
    const SAlembicProperty* p = this;
    size_t nStart = 0;
    while (p && nStart <= strPath.size())
    {
        const size_t nEnd = std::min(strPath.find('/', nStart), strPath.size());
        p = p->Child(strPath.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return p;
}

size_t SAlembicProperty::StoredIndex(uint32_t uiSample) const
{
    if (uiSample < uiFirstChanged || IsConstant())
        return 0;
    if (uiSample >= uiLastChanged)
        return uiLastChanged - uiFirstChanged + 1;
    return uiSample - uiFirstChanged + 1;
}

std::vector<double> SAlembicProperty::Numbers(uint32_t uiSample) const
{
    std::vector<double> aOut;
    const size_t nBytes = PodBytes(uiPod);
    if (nBytes == 0 || uiSample >= uiNumSamples)
        return aOut;
    const std::string_view sv = Sample(uiSample).svValues;
    aOut.reserve(sv.size() / nBytes);
    for (size_t i = 0; i + nBytes <= sv.size(); i += nBytes)
    {
        const char* p = sv.data() + i;
        switch (uiPod)
        {
        case 0:
            aOut.push_back(*p != 0 ? 1.0 : 0.0);
            break;
        case 1:
            aOut.push_back(double(uint8_t(*p)));
            break;
        case 2:
            aOut.push_back(double(int8_t(*p)));
            break;
        case 3:
            aOut.push_back(double(Get<uint16_t>(p)));
            break;
        case 4:
            aOut.push_back(double(Get<int16_t>(p)));
            break;
        case 5:
            aOut.push_back(double(Get<uint32_t>(p)));
            break;
        case 6:
            aOut.push_back(double(Get<int32_t>(p)));
            break;
        case 7:
            aOut.push_back(double(Get<uint64_t>(p)));
            break;
        case 8:
            aOut.push_back(double(Get<int64_t>(p)));
            break;
        case 9: {
            half h;
            h.setBits(Get<uint16_t>(p));
            aOut.push_back(double(float(h)));
            break;
        }
        case 10:
            aOut.push_back(double(Get<float>(p)));
            break;
        case 11:
            aOut.push_back(Get<double>(p));
            break;
        default:
            break;
        }
    }
    return aOut;
}

std::vector<int64_t> SAlembicProperty::Integers(uint32_t uiSample) const
{
    std::vector<int64_t> aOut;
    if (uiPod > 8 || uiSample >= uiNumSamples)
        return aOut;
    const size_t nBytes = PodBytes(uiPod);
    const std::string_view sv = Sample(uiSample).svValues;
    for (size_t i = 0; i + nBytes <= sv.size(); i += nBytes)
    {
        const char* p = sv.data() + i;
        switch (uiPod)
        {
        case 0:
            aOut.push_back(*p != 0);
            break;
        case 1:
            aOut.push_back(uint8_t(*p));
            break;
        case 2:
            aOut.push_back(int8_t(*p));
            break;
        case 3:
            aOut.push_back(Get<uint16_t>(p));
            break;
        case 4:
            aOut.push_back(Get<int16_t>(p));
            break;
        case 5:
            aOut.push_back(Get<uint32_t>(p));
            break;
        case 6:
            aOut.push_back(Get<int32_t>(p));
            break;
        default:
            aOut.push_back(Get<int64_t>(p));
            break;
        }
    }
    return aOut;
}

std::vector<std::string> SAlembicProperty::Strings(uint32_t uiSample) const
{
    std::vector<std::string> aOut;
    if (uiPod != STRING_POD || uiSample >= uiNumSamples)
        return aOut;
    const std::string_view sv = Sample(uiSample).svValues;
    size_t nStart = 0;
    for (size_t i = 0; i < sv.size(); ++i)
        if (sv[i] == '\0')
        {
            aOut.emplace_back(sv.substr(nStart, i - nStart));
            nStart = i + 1;
        }
    return aOut;
}

std::vector<uint64_t> SAlembicProperty::Dimensions(uint32_t uiSample) const
{
    if (uiSample >= uiNumSamples)
        return {};
    const SAlembicSample& sample = Sample(uiSample);
    if (sample.svDimensions.empty())
        return {sample.uiElements};
    std::vector<uint64_t> aOut(sample.svDimensions.size() / 8);
    if (!aOut.empty())
        std::memcpy(aOut.data(), sample.svDimensions.data(), aOut.size() * 8);
    return aOut;
}

const SAlembicObject* SAlembicObject::Child(const std::string& strChild) const
{
    for (const SAlembicObject& child : aChildren)
        if (child.strName == strChild)
            return &child;
    return nullptr;
}

std::map<std::string, std::string> CAlembicReader::ParseMetaData(const std::string& strMetaData)
{
    std::map<std::string, std::string> mapOut;
    size_t nStart = 0;
    while (nStart < strMetaData.size())
    {
        const size_t nEnd = std::min(strMetaData.find(';', nStart), strMetaData.size());
        const std::string strPair = strMetaData.substr(nStart, nEnd - nStart);
        const size_t nEquals = strPair.find('=');
        if (nEquals == std::string::npos)
            break; // as the reference reader does: a pair without "=" ends the text
        mapOut.emplace(strPair.substr(0, nEquals), strPair.substr(nEquals + 1)); // the first value of a key stays
        nStart = nEnd + 1;
    }
    return mapOut;
}

const SAlembicObject* CAlembicReader::FindObject(const std::string& strFullName) const
{
    if (strFullName.empty() || strFullName[0] != '/')
        return nullptr;
    const SAlembicObject* p = &m_top;
    size_t nStart = 1;
    while (p && nStart < strFullName.size())
    {
        const size_t nEnd = std::min(strFullName.find('/', nStart), strFullName.size());
        p = p->Child(strFullName.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return p;
}

bool CAlembicReader::Fail(const std::string& strError)
{
    if (m_strError.empty())
        m_strError = strError;
    return false;
}

bool CAlembicReader::ReadFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
    {
        m_strError = "cannot open " + strPath + ": " + file.errorString().toStdString();
        return false;
    }
    const QByteArray aBytes = file.readAll();
    return ReadBytes(std::string(aBytes.constData(), size_t(aBytes.size())));
}

bool CAlembicReader::ReadGroup(uint64_t uiRef, std::vector<uint64_t>& aChildren, const std::string& strWhat)
{
    aChildren.clear();
    if (uiRef & DATA_FLAG)
        return Fail(strWhat + ": a data block stands where a group belongs (" + At(uiRef) + ")");
    if (uiRef == 0)
        return true; // the empty group
    const uint64_t uiSize = m_aData.size();
    if (uiRef < HEADER_BYTES || uiRef > uiSize || uiSize - uiRef < 8)
        return Fail(strWhat + ": the group " + At(uiRef) + " lies outside the file");
    if (!m_setGroupsSeen.insert(uiRef).second)
        return Fail(strWhat + ": the group " + At(uiRef) + " is reached a second time (a cycle or a shared group)");
    const uint64_t uiCount = Get<uint64_t>(m_aData.data() + uiRef);
    if (uiCount > (uiSize - uiRef - 8) / 8)
        return Fail(strWhat + ": the group " + At(uiRef) + " counts " + std::to_string(uiCount) +
                    " children, more than the file holds");
    aChildren.resize(size_t(uiCount));
    if (uiCount > 0)
        std::memcpy(aChildren.data(), m_aData.data() + uiRef + 8, size_t(uiCount) * 8);
    return true;
}

bool CAlembicReader::ReadData(uint64_t uiRef, std::string_view& svOut, const std::string& strWhat)
{
    svOut = {};
    if (!(uiRef & DATA_FLAG))
        return Fail(strWhat + ": a group stands where a data block belongs (" + At(uiRef) + ")");
    const uint64_t uiAt = uiRef & ~DATA_FLAG;
    if (uiAt == 0)
        return true; // the empty block
    const uint64_t uiSize = m_aData.size();
    if (uiAt < HEADER_BYTES || uiAt > uiSize || uiSize - uiAt < 8)
        return Fail(strWhat + ": the data block " + At(uiRef) + " lies outside the file");
    const uint64_t uiBytes = Get<uint64_t>(m_aData.data() + uiAt);
    if (uiBytes > uiSize - uiAt - 8)
        return Fail(strWhat + ": the data block " + At(uiRef) + " holds " + std::to_string(uiBytes) +
                    " bytes, more than the file has after it");
    svOut = std::string_view(m_aData.data() + uiAt + 8, size_t(uiBytes));
    return true;
}

bool CAlembicReader::ReadBytes(const std::string& aBytes)
{
    m_aData = aBytes;
    m_strError.clear();
    m_nArchiveVersion = m_nLibraryVersion = 0;
    m_strArchiveMetaData.clear();
    m_aTimeSamplings.clear();
    m_aIndexedMetaData.clear();
    m_top = SAlembicObject();
    m_setGroupsSeen.clear();
    m_mapStringCounts.clear();
    m_mapDimensionProducts.clear();

    if (m_aData.size() < HEADER_BYTES || m_aData.compare(0, 5, "Ogawa") != 0)
        return Fail("not an Ogawa archive (no \"Ogawa\" at its start)");
    const uint8_t uiFrozen = uint8_t(m_aData[5]);
    if (uiFrozen == 0)
        return Fail("the archive was not finished (its frozen byte is 0): its writer stopped before the end");
    if (uiFrozen != 0xFF)
        return Fail("the archive's frozen byte is " + std::to_string(uiFrozen) + ", neither 0 nor 255");
    if (m_aData[6] != 0 || m_aData[7] != 1)
        return Fail("the Ogawa version is " + std::to_string(uint8_t(m_aData[6])) + "." +
                    std::to_string(uint8_t(m_aData[7])) + ", not 0.1");
    std::vector<uint64_t> aRoot;
    if (!ReadGroup(Get<uint64_t>(m_aData.data() + 8), aRoot, "the root group"))
        return false;
    if (aRoot.size() < 6)
        return Fail("the root group has " + std::to_string(aRoot.size()) + " children, fewer than 6");
    std::string_view svVersion, svLibrary, svMetaData, svSamplings, svIndexed;
    if (!ReadData(aRoot[0], svVersion, "the archive version") ||
        !ReadData(aRoot[1], svLibrary, "the library version") ||
        !ReadData(aRoot[3], svMetaData, "the archive metadata") ||
        !ReadData(aRoot[4], svSamplings, "the time samplings") ||
        !ReadData(aRoot[5], svIndexed, "the indexed metadata"))
        return false;
    if (svVersion.size() != 4 || svLibrary.size() != 4)
        return Fail("the archive and library versions must be 4 bytes each");
    m_nArchiveVersion = Get<int32_t>(svVersion.data());
    m_nLibraryVersion = Get<int32_t>(svLibrary.data());
    if (m_nArchiveVersion != 0)
        return Fail("the archive version is " + std::to_string(m_nArchiveVersion) + ", not 0");
    if (m_nLibraryVersion < 9999)
        return Fail("the library version " + std::to_string(m_nLibraryVersion) + " is older than any known writer");
    m_strArchiveMetaData.assign(svMetaData);
    if (!ReadTimeSamplings(svSamplings) || !ReadIndexedMetaData(svIndexed))
        return false;
    m_top.strName = "ABC";
    m_top.strFullName = "/";
    m_top.strMetaData = m_strArchiveMetaData;
    m_top.mapMetaData = ParseMetaData(m_strArchiveMetaData);
    return ReadObject(aRoot[2], m_top, 1);
}

bool CAlembicReader::ReadTimeSamplings(std::string_view svBlock)
{
    size_t nPos = 0;
    while (nPos < svBlock.size())
    {
        if (svBlock.size() - nPos < 16)
            return Fail("time sampling " + std::to_string(m_aTimeSamplings.size()) + " is cut short");
        SAlembicTimeSampling sampling;
        sampling.uiMaxSamples = Get<uint32_t>(svBlock.data() + nPos);
        sampling.dTimePerCycle = Get<double>(svBlock.data() + nPos + 4);
        const uint32_t uiTimes = Get<uint32_t>(svBlock.data() + nPos + 12);
        nPos += 16;
        if (uiTimes == 0 || uiTimes > (svBlock.size() - nPos) / 8)
            return Fail("time sampling " + std::to_string(m_aTimeSamplings.size()) + " stores " +
                        std::to_string(uiTimes) + " times, which its block cannot hold");
        if (!(sampling.dTimePerCycle > 0.0) || !std::isfinite(sampling.dTimePerCycle))
            return Fail("time sampling " + std::to_string(m_aTimeSamplings.size()) +
                        " has a time per cycle that is not finite and above 0");
        sampling.aStoredTimes.resize(uiTimes);
        std::memcpy(sampling.aStoredTimes.data(), svBlock.data() + nPos, size_t(uiTimes) * 8);
        nPos += size_t(uiTimes) * 8;
        for (double dTime : sampling.aStoredTimes)
            if (!std::isfinite(dTime))
                return Fail("time sampling " + std::to_string(m_aTimeSamplings.size()) +
                            " stores a time that is not finite");
        m_aTimeSamplings.push_back(std::move(sampling));
    }
    if (m_aTimeSamplings.empty())
        return Fail("the archive has no time sampling, not even the default one");
    return true;
}

bool CAlembicReader::ReadIndexedMetaData(std::string_view svBlock)
{
    m_aIndexedMetaData.assign(1, std::string()); // index 0: no metadata
    size_t nPos = 0;
    while (nPos < svBlock.size())
    {
        const size_t nLength = uint8_t(svBlock[nPos++]);
        if (nLength > svBlock.size() - nPos)
            return Fail("indexed metadata " + std::to_string(m_aIndexedMetaData.size()) + " is cut short");
        if (m_aIndexedMetaData.size() > 254)
            return Fail("the indexed metadata holds more than 254 texts");
        m_aIndexedMetaData.emplace_back(svBlock.substr(nPos, nLength));
        nPos += nLength;
    }
    return true;
}

bool CAlembicReader::MetaDataByIndex(uint32_t uiIndex, std::string& strOut, const std::string& strWhere)
{
    if (uiIndex >= m_aIndexedMetaData.size())
        return Fail(strWhere + ": metadata index " + std::to_string(uiIndex) + " lies past the table of " +
                    std::to_string(m_aIndexedMetaData.size() - 1) + " texts");
    strOut = m_aIndexedMetaData[uiIndex];
    return true;
}

bool CAlembicReader::ReadObject(uint64_t uiRef, SAlembicObject& object, int nDepth)
{
    const std::string& strWhere = object.strFullName;
    if (nDepth > MAX_DEPTH)
        return Fail(strWhere + ": objects and properties nest deeper than " + std::to_string(MAX_DEPTH));
    std::vector<uint64_t> aChildren;
    if (!ReadGroup(uiRef, aChildren, "object " + strWhere))
        return false;
    if (aChildren.size() < 2)
        return Fail("object " + strWhere + ": its group has " + std::to_string(aChildren.size()) +
                    " children, fewer than its properties and headers");
    std::string_view svHeaders;
    if (!ReadData(aChildren.back(), svHeaders, "the child headers of " + strWhere))
        return false;
    if (svHeaders.size() < 32)
        return Fail("the child headers of " + strWhere + " lack their 32 digest bytes");
    std::memcpy(object.aPropertiesDigest.data(), svHeaders.data() + svHeaders.size() - 32, 16);
    std::memcpy(object.aChildrenDigest.data(), svHeaders.data() + svHeaders.size() - 16, 16);
    CHeaderCursor cursor(svHeaders.substr(0, svHeaders.size() - 32));
    const size_t nChildren = aChildren.size() - 2;
    std::set<std::string> setNames;
    while (!cursor.AtEnd())
    {
        if (object.aChildren.size() == nChildren)
            return Fail("the child headers of " + strWhere + " name more children than its group holds");
        SAlembicObject child;
        uint32_t uiLength = 0, uiMetaData = 0;
        if (!cursor.Number(4, uiLength) || uiLength == 0 || !cursor.Text(uiLength, child.strName) ||
            !cursor.Number(1, uiMetaData))
            return Fail("the child headers of " + strWhere + " are cut short or name a child with no name");
        if (uiMetaData == 0xFF)
        {
            if (!cursor.Number(4, uiLength) || !cursor.Text(uiLength, child.strMetaData))
                return Fail("the child headers of " + strWhere + " are cut short in the metadata of " + child.strName);
        }
        else if (!MetaDataByIndex(uiMetaData, child.strMetaData, "child " + child.strName + " of " + strWhere))
            return false;
        if (child.strName.find('/') != std::string::npos || !setNames.insert(child.strName).second)
            return Fail("object " + strWhere + ": the child name \"" + child.strName + "\" holds \"/\" or repeats");
        child.strFullName = (nDepth == 1 ? "/" : strWhere + "/") + child.strName;
        child.mapMetaData = ParseMetaData(child.strMetaData);
        object.aChildren.push_back(std::move(child));
    }
    if (object.aChildren.size() != nChildren)
        return Fail("the child headers of " + strWhere + " name " + std::to_string(object.aChildren.size()) +
                    " children, its group holds " + std::to_string(nChildren));
    for (size_t i = 0; i < nChildren; ++i)
        if (!ReadObject(aChildren[i + 1], object.aChildren[i], nDepth + 1))
            return false;
    return ReadCompound(aChildren[0], object.properties, strWhere, nDepth + 1);
}

bool CAlembicReader::ReadPropertyHeaders(std::string_view svBlock, std::vector<SAlembicProperty>& aOut,
                                         const std::string& strWhere)
{
    CHeaderCursor cursor(svBlock);
    std::set<std::string> setNames;
    while (!cursor.AtEnd())
    {
        SAlembicProperty property;
        uint32_t uiInfo = 0;
        if (!cursor.Number(4, uiInfo))
            return Fail("the property headers of " + strWhere + " are cut short");
        property.uiInfo = uiInfo;
        const uint32_t uiKind = uiInfo & 3;
        const uint32_t uiHint = (uiInfo >> 2) & 3;
        if (uiHint == 3)
            return Fail("a property header of " + strWhere + " has the size hint 3");
        const uint32_t uiWidth = 1u << uiHint;
        const uint32_t uiMetaData = (uiInfo >> 20) & 0xFF;
        const std::string strHeader = "a property header of " + strWhere;
        if (uiKind != 0)
        {
            property.eKind = uiKind == 1 ? EAlembicPropertyKind::Scalar : EAlembicPropertyKind::Array;
            property.uiPod = uint8_t((uiInfo >> 4) & 0xF);
            property.uiExtent = uint8_t((uiInfo >> 12) & 0xFF);
            if (property.uiPod >= NUM_PODS)
                return Fail(strHeader + " has the unknown data type " + std::to_string(property.uiPod));
            if (property.uiExtent == 0)
                return Fail(strHeader + " has extent 0");
            if (!cursor.Number(uiWidth, property.uiNumSamples))
                return Fail(strHeader + " is cut short");
            if (uiInfo & 0x200)
            {
                if (!cursor.Number(uiWidth, property.uiFirstChanged) || !cursor.Number(uiWidth, property.uiLastChanged))
                    return Fail(strHeader + " is cut short");
            }
            else if (!(uiInfo & 0x800))
            {
                if (property.uiNumSamples == 0)
                    return Fail(strHeader + " has no samples but is not marked as unchanging");
                property.uiFirstChanged = 1;
                property.uiLastChanged = property.uiNumSamples - 1;
            }
            if ((uiInfo & 0x100) && !cursor.Number(uiWidth, property.uiTimeSampling))
                return Fail(strHeader + " is cut short");
            if (property.uiTimeSampling >= m_aTimeSamplings.size())
                return Fail(strHeader + " names time sampling " + std::to_string(property.uiTimeSampling) + " of " +
                            std::to_string(m_aTimeSamplings.size()));
            const bool bConstant = property.uiFirstChanged == 0 && property.uiLastChanged == 0;
            if (!bConstant && !(property.uiFirstChanged >= 1 && property.uiFirstChanged <= property.uiLastChanged &&
                                property.uiLastChanged < property.uiNumSamples))
                return Fail(strHeader + " has the changed indices " + std::to_string(property.uiFirstChanged) + " to " +
                            std::to_string(property.uiLastChanged) + " for " + std::to_string(property.uiNumSamples) +
                            " samples");
        }
        uint32_t uiLength = 0;
        if (!cursor.Number(uiWidth, uiLength) || uiLength == 0 || !cursor.Text(uiLength, property.strName))
            return Fail(strHeader + " is cut short or names a property with no name");
        if (uiMetaData == 0xFF)
        {
            if (!cursor.Number(uiWidth, uiLength) || !cursor.Text(uiLength, property.strMetaData))
                return Fail(strHeader + " is cut short in the metadata of " + property.strName);
        }
        else if (!MetaDataByIndex(uiMetaData, property.strMetaData, "property " + property.strName + " of " + strWhere))
            return false;
        if (!setNames.insert(property.strName).second)
            return Fail(strWhere + " holds two properties named \"" + property.strName + "\"");
        property.mapMetaData = ParseMetaData(property.strMetaData);
        aOut.push_back(std::move(property));
    }
    return true;
}

bool CAlembicReader::ReadCompound(uint64_t uiRef, SAlembicProperty& compound, const std::string& strWhere, int nDepth)
{
    if (nDepth > MAX_DEPTH)
        return Fail(strWhere + ": objects and properties nest deeper than " + std::to_string(MAX_DEPTH));
    std::vector<uint64_t> aChildren;
    if (!ReadGroup(uiRef, aChildren, "the compound " + strWhere))
        return false;
    if (aChildren.empty())
        return true;
    if (!ReadData(aChildren.back(), compound.svHeaderBlock, "the property headers of " + strWhere) ||
        !ReadPropertyHeaders(compound.svHeaderBlock, compound.aChildren, strWhere))
        return false;
    if (compound.aChildren.size() + 1 != aChildren.size())
        return Fail("the compound " + strWhere + " has " + std::to_string(compound.aChildren.size()) +
                    " property headers for " + std::to_string(aChildren.size() - 1) + " property groups");
    for (size_t i = 0; i < compound.aChildren.size(); ++i)
    {
        SAlembicProperty& child = compound.aChildren[i];
        const std::string strChild = strWhere + (compound.strName.empty() ? " " : "/") + child.strName;
        if (child.eKind == EAlembicPropertyKind::Compound)
        {
            if (!ReadCompound(aChildren[i], child, strChild, nDepth + 1))
                return false;
        }
        else if (!ReadSamples(aChildren[i], child, strChild))
            return false;
    }
    return true;
}

void CAlembicReader::CountStrings(const SAlembicSample& sample, bool bWide, uint64_t& uiStrings)
{
    // One block may be read as texts and as wide texts: each count is kept apart.
    const uint64_t uiKey = sample.uiPosition ^ (bWide ? 1ull << 62 : 0);
    if (auto it = m_mapStringCounts.find(uiKey); it != m_mapStringCounts.end())
    {
        uiStrings = it->second;
        return;
    }
    uint64_t uiCount = 0;
    if (bWide)
    {
        for (size_t i = 0; i + 4 <= sample.svValues.size(); i += 4)
            uiCount += Get<uint32_t>(sample.svValues.data() + i) == 0;
    }
    else
        for (char c : sample.svValues)
            uiCount += c == '\0';
    m_mapStringCounts[uiKey] = uiCount;
    uiStrings = uiCount;
}

bool CAlembicReader::DimensionProduct(std::string_view svDimensions, uint64_t uiPosition, uint64_t& uiProduct)
{
    if (auto it = m_mapDimensionProducts.find(uiPosition); it != m_mapDimensionProducts.end())
    {
        uiProduct = it->second;
        return uiProduct != PRODUCT_OVERFLOW;
    }
    uint64_t uiResult = 1;
    for (size_t i = 0; i + 8 <= svDimensions.size(); i += 8)
    {
        const uint64_t uiDimension = Get<uint64_t>(svDimensions.data() + i);
        if (uiDimension != 0 && uiResult > PRODUCT_OVERFLOW / 2 / uiDimension)
        {
            uiResult = PRODUCT_OVERFLOW;
            break;
        }
        uiResult *= uiDimension;
    }
    m_mapDimensionProducts[uiPosition] = uiResult;
    uiProduct = uiResult;
    return uiResult != PRODUCT_OVERFLOW;
}

bool CAlembicReader::ReadSamples(uint64_t uiRef, SAlembicProperty& property, const std::string& strWhere)
{
    std::vector<uint64_t> aChildren;
    if (!ReadGroup(uiRef, aChildren, "the samples of " + strWhere))
        return false;
    const uint64_t uiStored = property.uiNumSamples == 0 ? 0
                              : property.IsConstant()    ? 1
                                                      : uint64_t(property.uiLastChanged) - property.uiFirstChanged + 2;
    const bool bArray = property.eKind == EAlembicPropertyKind::Array;
    if (aChildren.size() != uiStored * (bArray ? 2 : 1))
        return Fail(strWhere + ": its group holds " + std::to_string(aChildren.size()) + " children for " +
                    std::to_string(uiStored) + " stored samples");
    const bool bString = property.uiPod == STRING_POD || property.uiPod == WSTRING_POD;
    const uint64_t uiValueBytes = PodBytes(property.uiPod) * property.uiExtent;
    property.aStored.resize(size_t(uiStored));
    for (size_t i = 0; i < property.aStored.size(); ++i)
    {
        SAlembicSample& sample = property.aStored[i];
        const std::string strSample = strWhere + " sample " + std::to_string(i);
        std::string_view svBlock;
        sample.uiPosition = aChildren[bArray ? 2 * i : i];
        if (!ReadData(sample.uiPosition, svBlock, strSample))
            return false;
        if (bArray && !ReadData(aChildren[2 * i + 1], sample.svDimensions, "the dimensions of " + strSample))
            return false;
        if (!svBlock.empty() && svBlock.size() < 16)
            return Fail(strSample + ": a block of " + std::to_string(svBlock.size()) + " bytes cannot hold its key");
        if (!svBlock.empty())
        {
            std::memcpy(sample.aKey.data(), svBlock.data(), 16);
            sample.svValues = svBlock.substr(16);
        }
        if (!bArray && svBlock.empty())
            return Fail(strSample + ": a scalar sample cannot be empty");
        if (sample.svDimensions.size() % 8 != 0)
            return Fail(strSample + ": its dimensions are not whole 64-bit numbers");
        uint64_t uiValues = 0; // numbers: of the POD; texts: strings
        if (bString)
        {
            // Texts end in a 0 byte each; wide texts are 32-bit units ending in a 0 unit each.
            const bool bWide = property.uiPod == WSTRING_POD;
            const size_t nUnit = bWide ? 4 : 1;
            if (sample.svValues.size() % nUnit != 0 ||
                (!sample.svValues.empty() &&
                 sample.svValues.substr(sample.svValues.size() - nUnit) != std::string(nUnit, '\0')))
                return Fail(strSample + ": its texts do not end in a 0");
            CountStrings(sample, bWide, uiValues);
        }
        else
        {
            if (sample.svValues.size() % uiValueBytes != 0)
                return Fail(strSample + ": " + std::to_string(sample.svValues.size()) +
                            " bytes are no whole number of " + std::to_string(uiValueBytes) + "-byte elements");
            uiValues = sample.svValues.size() / PodBytes(property.uiPod);
        }
        if (uiValues % property.uiExtent != 0)
            return Fail(strSample + ": its values are no whole number of elements of extent " +
                        std::to_string(property.uiExtent));
        sample.uiElements = uiValues / property.uiExtent;
        if (!bArray)
        {
            if (sample.uiElements != 1)
                return Fail(strSample + ": a scalar sample holds " + std::to_string(uiValues) + " values, not " +
                            std::to_string(property.uiExtent));
            continue;
        }
        if (!sample.svDimensions.empty())
        {
            uint64_t uiProduct = 0;
            if (!DimensionProduct(sample.svDimensions, aChildren[2 * i + 1], uiProduct))
                return Fail(strSample + ": its dimensions overflow");
            if (uiProduct != sample.uiElements)
                return Fail(strSample + ": its dimensions make " + std::to_string(uiProduct) + " elements, its bytes " +
                            std::to_string(sample.uiElements));
        }
    }
    return true;
}
