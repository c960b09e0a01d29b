#include "alembic/AlembicWriter.h"

#include "alembic/MurmurHash3.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little, "the archive is written in the machine's byte order");

namespace AlembicWriterDetail
{
using Alembic::Util::Exception;

template <class T> void Append(std::string& str, T value)
{
    str.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

// A header number in the width its size hint picks.
void AppendHinted(std::string& str, uint32_t uiHint, uint32_t uiValue)
{
    if (uiHint == 0)
        Append<uint8_t>(str, uint8_t(uiValue));
    else if (uiHint == 1)
        Append<uint16_t>(str, uint16_t(uiValue));
    else
        Append<uint32_t>(str, uiValue);
}

std::string Quoted(const std::string& str)
{
    return "\"" + str + "\"";
}
} // namespace AlembicWriterDetail
using namespace AlembicWriterDetail;

namespace Alembic
{
namespace Detail
{
SPropertyNode* SPropertyNode::Find(const std::string& strChild) const
{
    for (const auto& pChild : aChildren)
        if (pChild->strName == strChild)
            return pChild.get();
    return nullptr;
}

SObjectNode* SObjectNode::Find(const std::string& strChild) const
{
    for (const auto& pChild : aChildren)
        if (pChild->strName == strChild)
            return pChild.get();
    return nullptr;
}

CArchiveWriter::CArchiveWriter(const std::string& strPath, const AbcCoreAbstract::MetaData& metaData,
                               Abc::ErrorHandler::Policy ePolicy)
    : m_strPath(strPath)
{
    AbcCoreAbstract::MetaData archiveMetaData = metaData;
    archiveMetaData.set("_ai_AlembicVersion", "Alembic 1.8.3 (Grovanith Ogawa layer)");
    m_strArchiveMetaData = archiveMetaData.serialize();
    m_top.header = AbcCoreAbstract::ObjectHeader("ABC", "/", archiveMetaData);
    m_top.strName = "ABC";
    m_top.strFullName = "/";
    m_top.strMetaData = m_strArchiveMetaData;
    m_top.properties.strPath = "/";
    m_aTimeSamplings.emplace_back();
    if (!m_stream.Open(strPath))
    {
        if (ePolicy == Abc::ErrorHandler::kThrowPolicy)
            throw Exception(m_stream.GetError());
        return;
    }
    m_eState = EState::Open;
    m_uiArchiveVersion = m_stream.AddData(&ARCHIVE_VERSION, sizeof(ARCHIVE_VERSION));
    m_uiLibraryVersion = m_stream.AddData(&LIBRARY_VERSION, sizeof(LIBRARY_VERSION));
    ThrowIfStreamFailed();
}

CArchiveWriter::~CArchiveWriter()
{
    if (m_eState == EState::Open)
    {
        try
        {
            Finish();
        }
        catch (const Exception&)
        {
            // Nothing stands under the target name: the temporary is gone and an older file keeps its bytes.
        }
    }
    m_stream.Drop();
}

void CArchiveWriter::CheckWritable() const
{
    switch (m_eState)
    {
    case EState::Open:
        return;
    case EState::NotCreated:
        throw Exception("the archive " + Quoted(m_strPath) + " was not created");
    case EState::Finished:
        throw Exception("the archive " + Quoted(m_strPath) + " is finished: nothing more can be written");
    case EState::Dropped:
        throw Exception("the archive " + Quoted(m_strPath) + " was dropped: nothing more can be written");
    case EState::Failed:
        throw Exception("the archive " + Quoted(m_strPath) + " failed earlier: " + m_strFailure);
    }
}

void CArchiveWriter::ThrowIfStreamFailed()
{
    if (!m_stream.HasFailed())
        return;
    m_strFailure = m_stream.GetError();
    m_eState = EState::Failed;
    m_stream.Drop();
    throw Exception(m_strFailure);
}

void CArchiveWriter::CheckTimeSampling(uint32_t uiIndex) const
{
    if (uiIndex >= m_aTimeSamplings.size())
        throw Exception("the archive " + Quoted(m_strPath) + " has no time sampling " + std::to_string(uiIndex));
}

uint32_t CArchiveWriter::AddTimeSampling(const AbcCoreAbstract::TimeSampling& sampling)
{
    CheckWritable();
    const double dPerCycle = sampling.getTimePerCycle();
    if (!std::isfinite(dPerCycle) || dPerCycle <= 0.0 || !std::isfinite(sampling.getStoredTimes()[0]))
        throw Exception("a time sampling needs a finite, positive time per cycle and a finite start");
    for (size_t i = 0; i < m_aTimeSamplings.size(); ++i)
        if (m_aTimeSamplings[i] == sampling)
            return uint32_t(i);
    m_aTimeSamplings.push_back(sampling);
    return uint32_t(m_aTimeSamplings.size() - 1);
}

SObjectNode* CArchiveWriter::AddObject(SObjectNode& parent, const std::string& strName,
                                       const AbcCoreAbstract::MetaData& metaData)
{
    CheckWritable();
    if (strName.empty() || strName.find('/') != std::string::npos)
        throw Exception("the object name " + Quoted(strName) + " under " + Quoted(parent.strFullName) +
                        " is empty or holds \"/\"");
    if (parent.Find(strName))
        throw Exception("the object " + Quoted(parent.strFullName) + " already has a child named " + Quoted(strName));
    auto pChild = std::make_unique<SObjectNode>();
    pChild->strName = strName;
    pChild->strFullName = (parent.pParent ? parent.strFullName + "/" : std::string("/")) + strName;
    pChild->strMetaData = metaData.serialize();
    pChild->header = AbcCoreAbstract::ObjectHeader(strName, pChild->strFullName, metaData);
    pChild->pParent = &parent;
    pChild->properties.strPath = pChild->strFullName;
    parent.aChildren.push_back(std::move(pChild));
    return parent.aChildren.back().get();
}

SPropertyNode* CArchiveWriter::AddProperty(SPropertyNode& parent, EPropertyKind eKind, const std::string& strName,
                                           const std::string& strMetaData, Util::PlainOldDataType ePod, size_t nExtent,
                                           uint32_t uiTimeSampling)
{
    CheckWritable();
    if (strName.empty())
        throw Exception("a property of " + Quoted(parent.strPath) + " needs a name");
    if (parent.Find(strName))
        throw Exception(Quoted(parent.strPath) + " already has a property named " + Quoted(strName));
    if (eKind != EPropertyKind::Compound &&
        (ePod >= Util::kNumPlainOldDataTypes || ePod == Util::kWstringPOD || nExtent == 0 || nExtent > 255))
        throw Exception("the property " + Quoted(strName) + " of " + Quoted(parent.strPath) +
                        " has a data type or extent the archive cannot store");
    CheckTimeSampling(uiTimeSampling);
    auto pChild = std::make_unique<SPropertyNode>();
    pChild->eKind = eKind;
    pChild->strName = strName;
    pChild->strPath = parent.strPath + (parent.strName.empty() ? " " : "/") + strName;
    pChild->strMetaData = strMetaData;
    pChild->ePod = ePod;
    pChild->uiExtent = uint8_t(nExtent);
    pChild->uiTimeSampling = uiTimeSampling;
    parent.aChildren.push_back(std::move(pChild));
    return parent.aChildren.back().get();
}

void CArchiveWriter::SetTimeSampling(SPropertyNode& property, uint32_t uiTimeSampling)
{
    CheckWritable();
    CheckTimeSampling(uiTimeSampling);
    property.uiTimeSampling = uiTimeSampling;
}

void CArchiveWriter::SetSample(SPropertyNode& property, const void* pData, size_t nElements)
{
    CheckWritable();
    const size_t nValueBytes = Util::PODNumBytes(property.ePod) * property.uiExtent;
    if (property.eKind == EPropertyKind::Scalar)
        nElements = 1;
    if (nElements > std::numeric_limits<size_t>::max() / 2 / (nValueBytes ? nValueBytes : 1))
        throw Exception("the sample of " + Quoted(property.strPath) + " is too large");
    Store(property, pData, nElements * nValueBytes, nElements);
}

void CArchiveWriter::SetStrings(SPropertyNode& property, const std::string* pStrings, size_t nElements)
{
    CheckWritable();
    const size_t nStrings = (property.eKind == EPropertyKind::Scalar ? 1 : nElements) * property.uiExtent;
    std::string strBytes;
    for (size_t i = 0; i < nStrings; ++i)
    {
        if (pStrings[i].find('\0') != std::string::npos)
            throw Exception("a text of " + Quoted(property.strPath) + " holds a 0 byte, which cannot be stored");
        strBytes += pStrings[i];
        strBytes += '\0';
    }
    Store(property, strBytes.data(), strBytes.size(), property.eKind == EPropertyKind::Scalar ? 1 : nElements);
}

void CArchiveWriter::RepeatSample(SPropertyNode& property)
{
    CheckWritable();
    if (property.uiNumSamples == 0)
        throw Exception(Quoted(property.strPath) + " has no sample to repeat");
    if (property.uiNumSamples == std::numeric_limits<uint32_t>::max())
        throw Exception(Quoted(property.strPath) + " has as many samples as an archive can count");
    ++property.uiNumSamples;
}

void CArchiveWriter::AppendStored(SPropertyNode& property, uint64_t uiData, uint64_t uiElements)
{
    property.aStored.push_back(uiData);
    if (property.eKind != EPropertyKind::Array)
        return;
    // Arrays of numbers are one-dimensional: their element count follows from their size. A text's does not.
    property.aStored.push_back(property.ePod == Util::kStringPOD ? m_stream.AddData(&uiElements, sizeof(uiElements))
                                                                 : COgawaStream::EMPTY_DATA);
}

size_t CArchiveWriter::GetBufferedSampleCount()
{
    if (m_stream.GetFlushedBytes() != m_uiFlushedSeen)
    {
        m_uiFlushedSeen = m_stream.GetFlushedBytes();
        m_setBufferedSamples.clear();
    }
    return m_setBufferedSamples.size();
}

void CArchiveWriter::Store(SPropertyNode& property, const void* pData, size_t nBytes, size_t nElements)
{
    if (property.uiNumSamples == std::numeric_limits<uint32_t>::max())
        throw Exception(Quoted(property.strPath) + " has as many samples as an archive can count");
    std::array<uint8_t, 16> aDigest{};
    if (nBytes > 0)
        Util::MurmurHash3_x64_128(pData, nBytes, 0, aDigest.data());
    const bool bChanged =
        property.uiNumSamples == 0 || aDigest != property.aPrevDigest || nBytes != property.uiPrevBytes;
    if (bChanged)
    {
        // Repeats of the sample before since the last change stand in the group, pointing at its block.
        if (property.uiFirstChanged != 0)
            for (uint32_t i = property.uiLastChanged + 1; i < property.uiNumSamples; ++i)
                AppendStored(property, property.uiPrevData, property.uiPrevElements);
        const bool bString = property.ePod == Util::kStringPOD;
        std::string strKey(bString ? "s" : "n");
        Append<uint64_t>(strKey, nBytes);
        strKey.append(reinterpret_cast<const char*>(aDigest.data()), aDigest.size());
        SWritten written;
        if (nBytes == 0)
            written.uiPosition = COgawaStream::EMPTY_DATA;
        else if (auto it = m_mapWritten.find(strKey); it != m_mapWritten.end())
            written = it->second;
        else
        {
            const uint32_t uiSample = property.uiNumSamples;
            if (GetBufferedSampleCount() > 0 && m_setBufferedSamples.count(uiSample) == 0)
                m_stream.Flush();
            written.uiPosition = m_stream.AddData(aDigest.data(), aDigest.size(), pData, nBytes);
            GetBufferedSampleCount(); // forgets what a flush for room just handed over
            if (m_stream.Tell() > m_stream.GetFlushedBytes())
                m_setBufferedSamples.insert(uiSample);
            written.uiValues =
                bString ? uint64_t(nElements) * property.uiExtent : nBytes / Util::PODNumBytes(property.ePod);
            m_mapWritten[strKey] = written;
        }
        if (property.eKind == EPropertyKind::Array)
        {
            // As the reference writer does: the element count is held against the value count of the block's
            // first writer, so arrays of extent above 1 are not marked homogeneous unless empty.
            property.bHomogeneous = property.bHomogeneous && nElements == written.uiValues;
            property.bScalarLike = property.bScalarLike && nElements == 1;
        }
        AppendStored(property, written.uiPosition, nElements);
        if (property.uiNumSamples > 0)
        {
            if (property.uiFirstChanged == 0)
                property.uiFirstChanged = property.uiNumSamples;
            property.uiLastChanged = property.uiNumSamples;
        }
        property.aPrevDigest = aDigest;
        property.uiPrevBytes = nBytes;
        property.uiPrevData = written.uiPosition;
        property.uiPrevElements = nElements;
    }
    ++property.uiNumSamples;
    ThrowIfStreamFailed();
}

uint8_t CArchiveWriter::MetaDataIndex(const std::string& strMetaData)
{
    if (strMetaData.empty())
        return 0;
    if (auto it = m_mapMetaDataIndex.find(strMetaData); it != m_mapMetaDataIndex.end())
        return it->second;
    if (strMetaData.size() >= 256 || m_aIndexedMetaData.size() >= 254)
        return 0xFF;
    m_aIndexedMetaData.push_back(strMetaData);
    const uint8_t uiIndex = uint8_t(m_aIndexedMetaData.size());
    m_mapMetaDataIndex[strMetaData] = uiIndex;
    return uiIndex;
}

void CArchiveWriter::EncodePropertyHeader(const SPropertyNode& property, std::string& strOut)
{
    const uint8_t uiMetaData = MetaDataIndex(property.strMetaData);
    const bool bInline = uiMetaData == 0xFF;
    const bool bCompound = property.eKind == EPropertyKind::Compound;
    uint64_t uiLargest = std::max<uint64_t>(property.strName.size(), bInline ? property.strMetaData.size() : 0);
    if (!bCompound)
        uiLargest = std::max<uint64_t>({uiLargest, property.uiNumSamples, property.uiTimeSampling});
    if (uiLargest > std::numeric_limits<uint32_t>::max())
        throw Exception("the name or metadata of " + Quoted(property.strPath) + " is too long to store");
    const uint32_t uiHint = uiLargest < 256 ? 0 : (uiLargest < 65536 ? 1 : 2);
    uint32_t uiInfo = uiHint << 2 | uint32_t(uiMetaData) << 20;
    const bool bConstant = property.uiFirstChanged == 0 && property.uiLastChanged == 0;
    const bool bDefaultChanges = property.uiFirstChanged == 1 && property.uiLastChanged + 1 == property.uiNumSamples;
    if (!bCompound)
    {
        uiInfo |= property.eKind == EPropertyKind::Scalar ? 1 : (property.bScalarLike ? 3 : 2);
        uiInfo |= uint32_t(property.ePod) << 4;
        if (property.uiTimeSampling != 0)
            uiInfo |= 0x100;
        if (bConstant)
            uiInfo |= 0x800;
        else if (!bDefaultChanges)
            uiInfo |= 0x200;
        if (property.bHomogeneous)
            uiInfo |= 0x400;
        uiInfo |= uint32_t(property.uiExtent) << 12;
    }
    Append<uint32_t>(strOut, uiInfo);
    if (!bCompound)
    {
        AppendHinted(strOut, uiHint, property.uiNumSamples);
        if (uiInfo & 0x200)
        {
            AppendHinted(strOut, uiHint, property.uiFirstChanged);
            AppendHinted(strOut, uiHint, property.uiLastChanged);
        }
        if (uiInfo & 0x100)
            AppendHinted(strOut, uiHint, property.uiTimeSampling);
    }
    AppendHinted(strOut, uiHint, uint32_t(property.strName.size()));
    strOut += property.strName;
    if (bInline)
    {
        AppendHinted(strOut, uiHint, uint32_t(property.strMetaData.size()));
        strOut += property.strMetaData;
    }
}

uint64_t CArchiveWriter::WriteCompound(const SPropertyNode& compound)
{
    if (compound.aChildren.empty())
        return COgawaStream::EMPTY_GROUP;
    std::vector<uint64_t> aChildren;
    aChildren.reserve(compound.aChildren.size() + 1);
    for (const auto& pChild : compound.aChildren)
    {
        if (pChild->eKind == EPropertyKind::Compound)
        {
            aChildren.push_back(WriteCompound(*pChild));
            continue;
        }
        aChildren.push_back(m_stream.AddGroup(pChild->aStored));
        // A property whose samples are all equal counts as one sample of its time sampling.
        const uint32_t uiCount = (pChild->uiLastChanged == 0 && pChild->uiNumSamples > 0) ? 1 : pChild->uiNumSamples;
        uint32_t& uiMax = m_aMaxSamples[pChild->uiTimeSampling];
        uiMax = std::max(uiMax, uiCount);
    }
    std::string strHeaders;
    for (const auto& pChild : compound.aChildren)
        EncodePropertyHeader(*pChild, strHeaders);
    aChildren.push_back(m_stream.AddData(strHeaders.data(), strHeaders.size()));
    return m_stream.AddGroup(aChildren);
}

void CArchiveWriter::HashProperties(const SPropertyNode& compound, std::string& strOut)
{
    for (const auto& pChild : compound.aChildren)
    {
        strOut += pChild->strName;
        strOut += '\0';
        strOut += pChild->strMetaData;
        strOut += '\0';
        Append<uint8_t>(strOut, uint8_t(pChild->eKind));
        Append<uint8_t>(strOut, uint8_t(pChild->ePod));
        Append<uint8_t>(strOut, pChild->uiExtent);
        Append<uint32_t>(strOut, pChild->uiTimeSampling);
        Append<uint32_t>(strOut, pChild->uiNumSamples);
        Append<uint32_t>(strOut, pChild->uiFirstChanged);
        Append<uint32_t>(strOut, pChild->uiLastChanged);
        // Equal bytes share one block, so the positions stand for the sample values.
        for (uint64_t uiStored : pChild->aStored)
            Append<uint64_t>(strOut, uiStored);
        HashProperties(*pChild, strOut);
    }
}

uint64_t CArchiveWriter::WriteObject(const SObjectNode& object, SDigests& digests)
{
    std::vector<uint64_t> aChildren;
    aChildren.reserve(object.aChildren.size() + 2);
    aChildren.push_back(0); // the top compound, written after the headers below
    std::string strChildDigests;
    std::string strHeaders;
    for (const auto& pChild : object.aChildren)
    {
        SDigests childDigests;
        aChildren.push_back(WriteObject(*pChild, childDigests));
        strChildDigests += pChild->strName;
        strChildDigests.append(reinterpret_cast<const char*>(childDigests.aData.data()), 16);
        strChildDigests.append(reinterpret_cast<const char*>(childDigests.aChildren.data()), 16);
    }
    for (const auto& pChild : object.aChildren)
    {
        Append<uint32_t>(strHeaders, uint32_t(pChild->strName.size()));
        strHeaders += pChild->strName;
        const uint8_t uiMetaData = MetaDataIndex(pChild->strMetaData);
        Append<uint8_t>(strHeaders, uiMetaData);
        if (uiMetaData == 0xFF)
        {
            Append<uint32_t>(strHeaders, uint32_t(pChild->strMetaData.size()));
            strHeaders += pChild->strMetaData;
        }
    }
    // The digests readers may use to find equal objects; nothing checks them on reading.
    std::string strProperties;
    HashProperties(object.properties, strProperties);
    Util::MurmurHash3_x64_128(strProperties.data(), strProperties.size(), 0, digests.aData.data());
    Util::MurmurHash3_x64_128(strChildDigests.data(), strChildDigests.size(), 0, digests.aChildren.data());
    strHeaders.append(reinterpret_cast<const char*>(digests.aData.data()), 16);
    strHeaders.append(reinterpret_cast<const char*>(digests.aChildren.data()), 16);
    const uint64_t uiHeaders = m_stream.AddData(strHeaders.data(), strHeaders.size());
    aChildren[0] = WriteCompound(object.properties);
    aChildren.push_back(uiHeaders);
    return m_stream.AddGroup(aChildren);
}

void CArchiveWriter::RunBeforeFinish(SObjectNode& object)
{
    if (object.pSchema)
        object.pSchema->BeforeFinish(*this);
    for (const auto& pChild : object.aChildren)
        RunBeforeFinish(*pChild);
}

void CArchiveWriter::Finish()
{
    if (m_eState == EState::Finished)
        return;
    CheckWritable();
    RunBeforeFinish(m_top);
    m_aMaxSamples.assign(m_aTimeSamplings.size(), 0);
    SDigests digests;
    const uint64_t uiTop = WriteObject(m_top, digests);
    std::string strSamplings;
    for (size_t i = 0; i < m_aTimeSamplings.size(); ++i)
    {
        const AbcCoreAbstract::TimeSampling& sampling = m_aTimeSamplings[i];
        Append<uint32_t>(strSamplings, m_aMaxSamples[i]);
        Append<double>(strSamplings, sampling.getTimePerCycle());
        Append<uint32_t>(strSamplings, uint32_t(sampling.getStoredTimes().size()));
        for (double dTime : sampling.getStoredTimes())
            Append<double>(strSamplings, dTime);
    }
    std::string strIndexed;
    for (const std::string& strMetaData : m_aIndexedMetaData)
    {
        Append<uint8_t>(strIndexed, uint8_t(strMetaData.size()));
        strIndexed += strMetaData;
    }
    const std::vector<uint64_t> aRoot = {m_uiArchiveVersion,
                                         m_uiLibraryVersion,
                                         uiTop,
                                         m_stream.AddData(m_strArchiveMetaData.data(), m_strArchiveMetaData.size()),
                                         m_stream.AddData(strSamplings.data(), strSamplings.size()),
                                         m_stream.AddData(strIndexed.data(), strIndexed.size())};
    const uint64_t uiRoot = m_stream.AddGroup(aRoot);
    ThrowIfStreamFailed();
    if (!m_stream.Finish(uiRoot))
        ThrowIfStreamFailed();
    m_eState = EState::Finished;
}

void CArchiveWriter::Drop()
{
    if (m_eState == EState::Open || m_eState == EState::Failed)
        m_eState = EState::Dropped;
    m_stream.Drop();
}
} // namespace Detail
} // namespace Alembic
