/*
 * Finishes a packed level by rewriting its index and vertex bytes in place, in three passes that
 * must run in order. RegroupDrawRecords leaves indices that are known to be in range,
 * CompactVertexStreams relies on that and lowers the vertex count, and NarrowIndices decides by
 * the lowered count. The first two passes treat an index size other than 4 as no indices at all,
 * so compacting after narrowing would empty every vertex stream.
 */
#include "geoexport/RuntimeSdkLevelPacking.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace GrovanithDataBuffer::GrovanithSDK
{
namespace
{
// Copies the bytes because the buffer is not typed as integers. There is no bounds check: callers
// keep nIndex below the byte size divided by 4.
uint32_t ReadLevelIndex(const std::vector<uint8_t>& vecData, size_t nIndex)
{
    uint32_t uiIndex = 0;
    std::memcpy(&uiIndex, vecData.data() + 4 * nIndex, 4);
    return uiIndex;
}

void WriteLevelIndex(std::vector<uint8_t>& vecData, size_t nIndex, uint32_t uiIndex)
{
    std::memcpy(vecData.data() + 4 * nIndex, &uiIndex, 4);
}

// The key of a draw record: material index in the high word, batch type in the low one, so that the keys'
// order is that of the pair compared as unsigned numbers.
uint64_t DrawRecordKey(uint32_t uiMaterialIndex, uint32_t uiBatchType)
{
    // Material 2 with batch type 1 gives 0x200000001. A batch type of -1 becomes 0xFFFFFFFF and
    // sorts last within its material.
    return (uint64_t(uiMaterialIndex) << 32) | uiBatchType;
}
} // namespace

uint32_t CountLevelVertices(const CLodDataWriter& cData)
{
    if (cData.m_vecStreamData.empty())
        return 0;
    // Streams of 100 bytes at stride 20 and 64 bytes at stride 16 hold 5 and 4 vertices, so the
    // level has 4. One stream with stride 0 makes the whole level count as 0.
    uint64_t nFewest = std::numeric_limits<uint32_t>::max();
    for (const CVertexStreamDataWriter& cStream : cData.m_vecStreamData)
        nFewest = std::min<uint64_t>(nFewest, cStream.m_uiStride == 0 ? 0 : cStream.m_vecVertexData.size() / cStream.m_uiStride);
    return uint32_t(nFewest);
}

void RegroupDrawRecords(CLodInfoWriter& cInfo, CLodDataWriter& cData, const std::vector<SVertexBatchChoice>& vecChoices)
{
    const size_t nIndices = cData.m_uiIndexSize == 4 ? cData.m_vecIndexData.size() / 4 : 0;
    // Limited by the choices as well as by the streams, so that a corner below this number can be
    // looked up in both.
    const uint32_t uiVertices = uint32_t(std::min<uint64_t>(CountLevelVertices(cData), vecChoices.size()));
    std::map<uint64_t, std::vector<uint32_t>> mapGroups;
    // Neighbouring triangles mostly share their key: the last group found is tried first.
    auto itLast = mapGroups.end();
    for (const SDrawRecord& sRecord : cInfo.m_vecDrawRecords)
    {
        const size_t nFirst = sRecord.m_uiFirstIndex;
        // Adding 2 on the left avoids an unsigned underflow for counts below 2. Leftover indices
        // are dropped: a count of 7 gives the triangles at 0 and 3.
        for (size_t t = 0; t + 2 < sRecord.m_uiIndexCount && nFirst + t + 2 < nIndices; t += 3)
        {
            const uint32_t auiCorners[3] = {ReadLevelIndex(cData.m_vecIndexData, nFirst + t),
                                            ReadLevelIndex(cData.m_vecIndexData, nFirst + t + 1),
                                            ReadLevelIndex(cData.m_vecIndexData, nFirst + t + 2)};
            bool bDropped = false;
            // The range test has to come first, since it guards the lookup after it.
            for (uint32_t uiCorner : auiCorners)
                bDropped = bDropped || uiCorner >= uiVertices || vecChoices[uiCorner].m_bKilled;
            if (bDropped)
                continue;
            int nDecider = 0;
            // Priorities 1, 3, 3 choose corner 1: the strict comparison keeps the earlier corner.
            for (int c = 1; c < 3; ++c)
                if (vecChoices[auiCorners[c]].m_fPriority > vecChoices[auiCorners[nDecider]].m_fPriority)
                    nDecider = c;
            const uint64_t uiKey =
                DrawRecordKey(sRecord.m_uiMaterialIndex, uint32_t(vecChoices[auiCorners[nDecider]].m_nBatchType));
            // Inserting into a std::map leaves its iterators valid, so the remembered group
            // survives new ones.
            if (itLast == mapGroups.end() || itLast->first != uiKey)
                itLast = mapGroups.try_emplace(uiKey).first;
            itLast->second.insert(itLast->second.end(), std::begin(auiCorners), std::end(auiCorners));
        }
    }

    // Never more indices than were packed: the data is rewritten from its start.
    cInfo.m_vecDrawRecords.clear();
    // The groups hold copies of the indices, so the source may be overwritten now. Groups of 6 and
    // 3 indices start at 0 and 6.
    size_t nWritten = 0;
    for (const auto& [uiKey, vecIndices] : mapGroups)
    {
        SDrawRecord& sRecord = cInfo.m_vecDrawRecords.emplace_back();
        sRecord.m_uiMaterialIndex = uint32_t(uiKey >> 32);
        sRecord.m_uiBatchType = uint32_t(uiKey);
        sRecord.m_uiFirstIndex = uint32_t(nWritten);
        sRecord.m_uiIndexCount = uint32_t(vecIndices.size());
        std::memcpy(cData.m_vecIndexData.data() + 4 * nWritten, vecIndices.data(), 4 * vecIndices.size());
        nWritten += vecIndices.size();
    }
    if (cData.m_uiIndexSize == 4)
        cData.m_vecIndexData.resize(4 * nWritten);
}

void CompactVertexStreams(CLodInfoWriter& cInfo, CLodDataWriter& cData)
{
    const uint32_t uiVertices = CountLevelVertices(cData);
    const size_t nIndices = cData.m_uiIndexSize == 4 ? cData.m_vecIndexData.size() / 4 : 0;
    // Cannot clash with a real number, because new numbers stay below uiVertices.
    constexpr uint32_t c_uiUnseen = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> vecNewNumber(uiVertices, c_uiUnseen);
    std::vector<std::vector<uint8_t>> vecNewBytes(cData.m_vecStreamData.size());
    for (size_t s = 0; s < vecNewBytes.size(); ++s)
        vecNewBytes[s].reserve(cData.m_vecStreamData[s].m_vecVertexData.size());
    uint32_t uiNext = 0;
    for (size_t i = 0; i < nIndices; ++i)
    {
        const uint32_t uiOld = ReadLevelIndex(cData.m_vecIndexData, i);
        if (uiOld >= uiVertices)
            continue; // not left by the regrouping; nothing to copy from
        // On first use the vertex is copied from every stream at once, which keeps the streams
        // aligned. Indices 5, 2, 5 become 0, 1, 0, and each stream then holds old vertex 5
        // followed by old vertex 2.
        if (vecNewNumber[uiOld] == c_uiUnseen)
        {
            vecNewNumber[uiOld] = uiNext++;
            for (size_t s = 0; s < vecNewBytes.size(); ++s)
            {
                const CVertexStreamDataWriter& cStream = cData.m_vecStreamData[s];
                const uint8_t* pVertex = cStream.m_vecVertexData.data() + size_t(uiOld) * cStream.m_uiStride;
                vecNewBytes[s].insert(vecNewBytes[s].end(), pVertex, pVertex + cStream.m_uiStride);
            }
        }
        WriteLevelIndex(cData.m_vecIndexData, i, vecNewNumber[uiOld]);
    }
    for (size_t s = 0; s < vecNewBytes.size(); ++s)
    {
        cData.m_vecStreamData[s].m_vecVertexData.swap(vecNewBytes[s]);
        // Descriptions are matched to streams by position, and the count uses the description's
        // own stride, so both lists must agree in order and stride.
        if (s < cInfo.m_vecStreamInfos.size())
        {
            CVertexStreamInfoWriter& cStreamInfo = cInfo.m_vecStreamInfos[s];
            const size_t nBytes = cData.m_vecStreamData[s].m_vecVertexData.size();
            cStreamInfo.m_uiVertexCount = cStreamInfo.m_uiStride == 0 ? 0 : uint32_t(nBytes / cStreamInfo.m_uiStride);
        }
    }
}

void NarrowIndices(CLodDataWriter& cData, bool bForce32bitIndices)
{
    if (cData.m_uiIndexSize != 4 || bForce32bitIndices || CountLevelVertices(cData) > c_uiMaxNarrowVertexCount)
        return;
    const size_t nIndices = cData.m_vecIndexData.size() / 4;
    // Index i moves from byte 4i to byte 2i: every write lands on bytes already read.
    for (size_t i = 0; i < nIndices; ++i)
    {
        // The cast loses nothing: with at most 0xFFFE vertices the highest index is 0xFFFD.
        const uint16_t uiIndex = uint16_t(ReadLevelIndex(cData.m_vecIndexData, i));
        std::memcpy(cData.m_vecIndexData.data() + 2 * i, &uiIndex, 2);
    }
    cData.m_vecIndexData.resize(2 * nIndices);
    cData.m_uiIndexSize = 2;
}
} // namespace GrovanithDataBuffer::GrovanithSDK
