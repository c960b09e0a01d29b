#include "DataBufferView.h"

#include <cstring>
#include <utility>

namespace DataBufferKinds
{
SDataBufferEntryKind Value(uint32_t nSize) { return {EDataBufferKind::Value, nSize, nullptr}; }
SDataBufferEntryKind Empty() { return {EDataBufferKind::Empty, 4, nullptr}; }
SDataBufferEntryKind Vector(uint32_t nElementSize) { return {EDataBufferKind::Vector, nElementSize, nullptr}; }
SDataBufferEntryKind String() { return {EDataBufferKind::String, 1, nullptr}; }
SDataBufferEntryKind Array() { return {EDataBufferKind::Array, 0, nullptr}; }
SDataBufferEntryKind Table(DataBufferSchemaPtr pSchema) { return {EDataBufferKind::Table, 0, std::move(pSchema)}; }
SDataBufferEntryKind TableArray(DataBufferSchemaPtr pSchema)
{
    return {EDataBufferKind::TableArray, 0, std::move(pSchema)};
}
DataBufferSchemaPtr Schema(const std::string& strName, std::vector<SDataBufferEntryKind> vecEntries)
{
    return std::make_shared<const SDataBufferSchema>(SDataBufferSchema{strName, std::move(vecEntries)});
}
} // namespace DataBufferKinds

uint32_t CDataBufferView::ReadU32(const uint8_t* pBytes)
{
    return uint32_t(pBytes[0]) | uint32_t(pBytes[1]) << 8 | uint32_t(pBytes[2]) << 16 | uint32_t(pBytes[3]) << 24;
}

uint32_t SDataBufferNode::U32() const
{
    // A shorter value (a bool's one byte) reads as its bytes extended with zeros.
    uint32_t nValue = 0;
    for (size_t i = 0; i < Bytes.size() && i < 4; ++i)
        nValue |= uint32_t(Bytes[i]) << (8 * i);
    return nValue;
}

float SDataBufferNode::F32() const
{
    const uint32_t nBits = U32();
    float f = 0.0f;
    std::memcpy(&f, &nBits, 4);
    return f;
}

std::vector<float> SDataBufferNode::Floats() const
{
    std::vector<float> vec;
    for (size_t i = 0; i + 4 <= Bytes.size(); i += 4)
    {
        const uint32_t nBits = CDataBufferView::ReadU32(Bytes.data() + i);
        float f = 0.0f;
        std::memcpy(&f, &nBits, 4);
        vec.push_back(f);
    }
    return vec;
}

std::string CDataBufferView::ProblemText() const
{
    std::string str;
    for (const std::string& strProblem : m_vecProblems)
        str += strProblem + "\n";
    return str;
}

bool CDataBufferView::WalkFile(const std::vector<uint8_t>& vecFile, const std::string& strMagic,
                               const DataBufferSchemaPtr& pSchema)
{
    m_pBytes = &vecFile;
    m_vecProblems.clear();
    m_sRoot = {};
    m_nMagic = strMagic.size();
    if (vecFile.size() < m_nMagic || std::memcmp(vecFile.data(), strMagic.data(), m_nMagic) != 0)
    {
        Problem("the file does not start with the magic " + strMagic);
        return false;
    }
    const uint64_t nEnd = WalkTableAt(m_nMagic, *pSchema, false, nullptr, m_sRoot, pSchema->Name);
    if (nEnd != 0 && nEnd != vecFile.size())
        Problem("the top-level table ends at " + std::to_string(nEnd) + " of " + std::to_string(vecFile.size()));
    return m_vecProblems.empty();
}

bool CDataBufferView::WalkTable(const std::vector<uint8_t>& vecTable, const DataBufferSchemaPtr& pSchema)
{
    m_pBytes = &vecTable;
    m_vecProblems.clear();
    m_sRoot = {};
    m_nMagic = 0;
    const uint64_t nEnd = WalkTableAt(0, *pSchema, false, nullptr, m_sRoot, pSchema->Name);
    if (nEnd != 0 && nEnd != vecTable.size())
        Problem("the table ends at " + std::to_string(nEnd) + " of " + std::to_string(vecTable.size()));
    return m_vecProblems.empty();
}

bool CDataBufferView::CheckZero(uint64_t nFrom, uint64_t nTo, const std::string& strPath)
{
    if (nTo > m_pBytes->size())
    {
        Problem(strPath + ": padding runs past the end");
        return false;
    }
    for (uint64_t i = nFrom; i < nTo; ++i)
        if ((*m_pBytes)[i] != 0)
        {
            Problem(strPath + ": padding byte " + std::to_string(i) + " is not zero");
            return false;
        }
    return true;
}

uint64_t CDataBufferView::WalkTableAt(uint64_t nStart, const SDataBufferSchema& sSchema, bool bArrayOf,
                                      const DataBufferSchemaPtr& pElement, SDataBufferNode& sNode,
                                      const std::string& strPath)
{
    const std::vector<uint8_t>& vecBytes = *m_pBytes;
    sNode.Kind = bArrayOf ? EDataBufferKind::TableArray : EDataBufferKind::Table;
    if (nStart % 4 != 0 || (nStart - m_nMagic) % 4 != 0)
        Problem(strPath + ": table not at a multiple of 4");
    if (nStart + 4 > vecBytes.size())
    {
        Problem(strPath + ": count word past the end");
        return 0;
    }
    const uint32_t nCount = ReadU32(&vecBytes[nStart]);
    sNode.Count = nCount;
    if (nStart + 4 * (uint64_t(nCount) + 1) > vecBytes.size())
    {
        Problem(strPath + ": offset words past the end");
        return 0;
    }
    if (!bArrayOf && nCount != sSchema.Entries.size())
    {
        Problem(strPath + ": " + std::to_string(nCount) + " entries, expected " +
                std::to_string(sSchema.Entries.size()));
        return 0;
    }
    uint64_t nExpected = nStart + 4 * (uint64_t(nCount) + 1);
    sNode.Children.resize(nCount);
    for (uint32_t i = 1; i <= nCount; ++i)
    {
        const std::string strEntry = strPath + "[" + std::to_string(i) + "]";
        const uint32_t nOffset = ReadU32(&vecBytes[nStart + 4 * i]);
        if (nOffset % 4 != 0 || nStart + nOffset != nExpected)
        {
            Problem(strEntry + ": offset " + std::to_string(nOffset) + ", expected " +
                    std::to_string(nExpected - nStart));
            return 0;
        }
        const SDataBufferEntryKind sKind =
            bArrayOf ? DataBufferKinds::Table(pElement) : sSchema.Entries[i - 1];
        const uint64_t nEnd = WalkEntry(nExpected, nStart, sKind, sNode.Children[i - 1], strEntry);
        if (nEnd == 0)
            return 0;
        const uint64_t nPadded = (nEnd + 3) & ~uint64_t(3);
        if (!CheckZero(nEnd, nPadded, strEntry))
            return 0;
        nExpected = nPadded;
    }
    return nExpected;
}

uint64_t CDataBufferView::WalkEntry(uint64_t nStart, uint64_t nTableStart, const SDataBufferEntryKind& sKind,
                                    SDataBufferNode& sNode, const std::string& strPath)
{
    const std::vector<uint8_t>& vecBytes = *m_pBytes;
    sNode.Kind = sKind.Kind;
    if ((nStart - nTableStart) % 4 != 0 || (nStart - m_nMagic) % 4 != 0)
        Problem(strPath + ": entry not at a multiple of 4");
    const auto Need = [&](uint64_t nBytes) {
        if (nStart + nBytes > vecBytes.size())
        {
            Problem(strPath + ": entry runs past the end");
            return false;
        }
        return true;
    };
    switch (sKind.Kind)
    {
        case EDataBufferKind::Value:
            if (!Need(sKind.Size))
                return 0;
            sNode.Bytes.assign(vecBytes.begin() + nStart, vecBytes.begin() + nStart + sKind.Size);
            return nStart + sKind.Size;
        case EDataBufferKind::Empty:
            if (!Need(4))
                return 0;
            if (ReadU32(&vecBytes[nStart]) != 0)
                Problem(strPath + ": empty entry is not zero");
            return nStart + 4;
        case EDataBufferKind::Vector:
        case EDataBufferKind::String:
        {
            if (!Need(4))
                return 0;
            sNode.Count = ReadU32(&vecBytes[nStart]);
            const uint64_t nBytes = uint64_t(sNode.Count) * sKind.Size;
            if (!Need(4 + nBytes))
                return 0;
            sNode.Bytes.assign(vecBytes.begin() + nStart + 4, vecBytes.begin() + nStart + 4 + nBytes);
            if (sKind.Kind == EDataBufferKind::String)
            {
                if (sNode.Count == 0 || sNode.Bytes.back() != 0)
                {
                    Problem(strPath + ": string without its NUL");
                    return 0;
                }
                sNode.Bytes.pop_back();
            }
            return nStart + 4 + nBytes;
        }
        case EDataBufferKind::Array:
        {
            if (!Need(8))
                return 0;
            sNode.Count = ReadU32(&vecBytes[nStart]);
            sNode.ElementSize = ReadU32(&vecBytes[nStart + 4]);
            const uint64_t nBytes = uint64_t(sNode.Count) * sNode.ElementSize;
            if (!Need(8 + nBytes))
                return 0;
            sNode.Bytes.assign(vecBytes.begin() + nStart + 8, vecBytes.begin() + nStart + 8 + nBytes);
            return nStart + 8 + nBytes;
        }
        case EDataBufferKind::Table:
            return WalkTableAt(nStart, *sKind.Sub, false, nullptr, sNode, strPath + "." + sKind.Sub->Name);
        case EDataBufferKind::TableArray:
            return WalkTableAt(nStart, *sKind.Sub, true, sKind.Sub, sNode, strPath + "." + sKind.Sub->Name + "s");
    }
    return 0;
}
